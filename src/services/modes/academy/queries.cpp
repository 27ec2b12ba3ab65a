/*
 * Answers questions about a player's progress by reading the catalogue and the record together,
 * changing neither. A lesson id from a caller is first reduced to a trimmed key that the catalogue
 * recognises, and an empty key then stands for an unknown lesson. Completion is the base the rest
 * builds on: unlocks and the graduation state test it, and the progress ratio combines that state
 * with the count of completions. The record's ids are compared as exact strings, so it should have
 * been normalised beforehand.
 */
#include "services/modes/academy/queries.h"

#include <algorithm>
#include <string>

#include "core/values.h"
#include "services/modes/academy/catalogue.h"

namespace quelvar::academy {

namespace {

// The trimmed key of a lesson the catalogue knows; empty otherwise.
std::string known_key(const ordered_json& catalogue, const ordered_json& lesson_id) {
    const std::string key = read_as_text(lesson_id);
    if (key.empty() || get_academy_lesson_by_id(catalogue, ordered_json(key)) == nullptr) return {};
    return key;
}

// Compares without trimming, which suits the ids normalisation leaves behind. The test for an
// empty key keeps an unknown lesson from matching a stored empty string.
bool completed_key(const ordered_json& progress, const std::string& key) {
    const ordered_json& completed = values::member(progress, "completed_lesson_ids");
    if (key.empty() || !completed.is_array()) return false;
    return std::any_of(completed.begin(), completed.end(),
                       [&key](const ordered_json& id) { return id.is_string() && id.get_ref<const std::string&>() == key; });
}

}  // namespace

// The returned pointer leads into the catalogue's lesson list, so the catalogue must stay alive
// and unchanged while it is used.
const ordered_json* get_current_academy_lesson(const ordered_json& catalogue, const ordered_json& progress) {
    const ordered_json& lessons = academy_lessons_list(catalogue);
    if (lessons.empty()) return nullptr;
    const ordered_json& raw = values::member(progress, "current_lesson_index");
    const std::int64_t index = values::is_truthy(raw) ? values::to_int(raw).value_or(0) : 0;
    // The comparison is made in signed numbers before the cast, as a negative index would turn
    // into a huge unsigned one. With five lessons, index 7 selects the first lesson, not the last.
    const std::size_t at =
        index < 0 || index >= static_cast<std::int64_t>(lessons.size()) ? 0 : static_cast<std::size_t>(index);
    return &lessons[at];
}

bool is_academy_lesson_completed(const ordered_json& catalogue, const ordered_json& progress,
                                 const ordered_json& lesson_id) {
    return completed_key(progress, known_key(catalogue, lesson_id));
}

std::int64_t get_academy_lesson_star_count(const ordered_json& catalogue, const ordered_json& progress,
                                           const ordered_json& lesson_id) {
    const std::string key = known_key(catalogue, lesson_id);
    // Stars kept in the record for a lesson the catalogue lacks are reported as 0.
    if (key.empty()) return 0;
    const ordered_json& stored = values::member(values::member(progress, "lesson_star_counts"), key);
    const std::int64_t stars = values::is_truthy(stored) ? values::to_int(stored).value_or(0) : 0;
    return std::clamp<std::int64_t>(stars, 0, 3);
}

// Gives a copy, so later changes to the record do not reach it. An empty optional means no usable
// result, which differs from a stored result full of zeros.
std::optional<ordered_json> get_academy_lesson_result(const ordered_json& catalogue, const ordered_json& progress,
                                                      const ordered_json& lesson_id) {
    const std::string key = known_key(catalogue, lesson_id);
    if (key.empty()) return std::nullopt;
    const ordered_json& stored = values::member(values::member(progress, "lesson_results"), key);
    if (!stored.is_object()) return std::nullopt;
    return stored;
}

// A lesson without requirements is open, a single id needs that one lesson, and a list needs each
// of its lessons. With "a" and "b" required and just "a" completed, it stays locked. A required id
// the catalogue does not know counts as not completed, so it also keeps the lesson locked.
bool is_academy_lesson_unlocked(const ordered_json& catalogue, const ordered_json& progress,
                                const ordered_json& lesson) {
    if (!lesson.is_object()) return false;
    const ordered_json& requires_ = values::member(lesson, "unlock_requires");
    if (!values::is_truthy(requires_)) return true;
    if (!requires_.is_array()) return is_academy_lesson_completed(catalogue, progress, requires_);
    return std::all_of(requires_.begin(), requires_.end(), [&](const ordered_json& id) {
        return is_academy_lesson_completed(catalogue, progress, id);
    });
}

bool is_academy_finalize_lesson(const ordered_json& lesson) {
    if (!lesson.is_object()) return false;
    return values::to_lower(read_as_text(values::member(lesson, "lesson_type"))) == "academy_finalize";
}

// Lessons without an id are included here, while academy_graduation_lesson_ids leaves them out, so
// the two lengths can differ.
ordered_json get_academy_required_graduation_lessons(const ordered_json& catalogue) {
    ordered_json out = ordered_json::array();
    for (const ordered_json& lesson : academy_lessons_list(catalogue)) {
        if (lesson.is_object() && !is_academy_finalize_lesson(lesson)) out.push_back(lesson);
    }
    return out;
}

std::vector<std::string> academy_graduation_lesson_ids(const ordered_json& catalogue) {
    std::vector<std::string> ids;
    for (const ordered_json& lesson : academy_lessons_list(catalogue)) {
        if (!lesson.is_object() || is_academy_finalize_lesson(lesson)) continue;
        std::string key = read_as_text(values::member(lesson, "lesson_id"));
        if (!key.empty()) ids.push_back(std::move(key));
    }
    return ids;
}

bool get_academy_lessons_completed_state(const ordered_json& catalogue, const ordered_json& progress) {
    const std::vector<std::string> ids = academy_graduation_lesson_ids(catalogue);
    // std::all_of is true for an empty range, so without the first test a catalogue with no
    // graduation lessons would count as completed.
    return !ids.empty() &&
           std::all_of(ids.begin(), ids.end(), [&](const std::string& id) { return completed_key(progress, id); });
}

// Counts list entries, not distinct lessons, and so relies on normalisation having removed
// duplicates. A completed diploma lesson is counted too.
std::int64_t get_completed_academy_lessons_count(const ordered_json& catalogue, const ordered_json& progress) {
    const ordered_json& completed = values::member(progress, "completed_lesson_ids");
    if (!completed.is_array()) return 0;
    return std::count_if(completed.begin(), completed.end(),
                         [&](const ordered_json& id) { return !known_key(catalogue, id).empty(); });
}

double get_academy_progress_ratio(const ordered_json& catalogue, const ordered_json& progress) {
    const ordered_json& lessons = academy_lessons_list(catalogue);
    if (lessons.empty()) return 0.0;
    const ordered_json* current = get_current_academy_lesson(catalogue, progress);
    // The track is full once the diploma lesson is current or each graduation lesson is done. The
    // division below could not show this, since its total includes the diploma lesson: four of
    // four graduation lessons plus an open diploma would give 4 / 5 = 0.8. With two of them done
    // it gives 0.4.
    if ((current != nullptr && is_academy_finalize_lesson(*current)) ||
        get_academy_lessons_completed_state(catalogue, progress)) {
        return 1.0;
    }
    const double ratio = static_cast<double>(get_completed_academy_lessons_count(catalogue, progress)) /
                         static_cast<double>(lessons.size());
    return std::clamp(ratio, 0.0, 1.0);
}

}  // namespace quelvar::academy
