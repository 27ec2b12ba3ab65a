/*
 * Rebuilds a stored academy record into a fresh one with a fixed layout, leaving the input as it
 * was. The ids found in the catalogue decide the treatment of each stored entry: known ones are
 * cleaned, unknown ones are set aside and appended afterwards. Completions are read before stars
 * are finished, because a completed lesson must hold at least one star. Members absent from the
 * input come from the default record, and extra top-level members are added last so that they
 * cannot displace the normalised ones.
 */
#include "services/modes/academy/progress.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "core/json_ordered.h"
#include "core/values.h"
#include "services/modes/academy/catalogue.h"

namespace quelvar::academy {

namespace {

// Ids are held in the form read_as_text gives, so stored ids must go through the same conversion
// before they are looked up. An empty set makes every stored entry unknown, which means carried
// along rather than lost.
std::set<std::string> known_lesson_ids(const ordered_json& catalogue) {
    std::set<std::string> ids;
    for (const ordered_json& lesson : academy_lessons_list(catalogue)) {
        if (!lesson.is_object()) continue;
        std::string id = read_as_text(values::member(lesson, "lesson_id"));
        if (!id.empty()) ids.insert(std::move(id));
    }
    return ids;
}

// A value that is falsy or does not convert becomes 0, so one bad field does not spoil the rest of
// the record.
std::int64_t whole_or_zero(const ordered_json& value) {
    return values::is_truthy(value) ? values::to_int(value).value_or(0) : 0;
}

double real_or_zero(const ordered_json& value) {
    return values::is_truthy(value) ? values::to_finite_real(value).value_or(0.0) : 0.0;
}

std::int64_t star_clamp(std::int64_t stars) { return std::clamp<std::int64_t>(stars, 0, 3); }

// Two lists are kept so that known ids come first while each group keeps its stored order. With
// "a" known, the stored list "x", " a ", "a" becomes "a", "x".
ordered_json completed_ids(const ordered_json& stored, const std::set<std::string>& known) {
    ordered_json known_out = ordered_json::array();
    ordered_json unknown_out = ordered_json::array();
    if (!stored.is_array()) return known_out;
    std::set<std::string> seen;
    for (const ordered_json& entry : stored) {
        const std::string id = read_as_text(entry);
        // The insert doubles as the duplicate test: its second member is false when the id was
        // seen before, so the first occurrence is the one kept.
        if (id.empty() || !seen.insert(id).second) continue;
        if (known.count(id) != 0) {
            known_out.push_back(id);
        } else {
            // The stored entry is kept here instead of its trimmed text, so an unknown id survives
            // in its original form and type.
            unknown_out.push_back(entry);
        }
    }
    for (ordered_json& entry : unknown_out) known_out.push_back(std::move(entry));
    return known_out;
}

// Walks a stored per-lesson record: known trimmed keys through `clean` (a later entry with the
// same trimmed key wins, nothing stored when `clean` gives null), unknown keys kept as stored.
template <typename Clean>
std::pair<ordered_json, ordered_json> split_by_lesson(const ordered_json& stored, const std::set<std::string>& known,
                                                      Clean clean) {
    ordered_json known_out = ordered_json::object();
    ordered_json unknown_out = ordered_json::object();
    if (!stored.is_object()) return {known_out, unknown_out};
    values::MemberIndex known_members(known_out);
    values::MemberIndex unknown_members(unknown_out);
    for (const auto& [key, value] : stored.items()) {
        const std::string id = read_as_text(ordered_json(key));
        if (id.empty()) continue;
        if (known.count(id) == 0) {
            // Stored under the original key, not the trimmed one, so the entry is carried along
            // exactly as it was.
            unknown_members[key] = value;
            continue;
        }
        ordered_json cleaned = clean(value);
        // A null from the cleaner stores nothing, and an earlier entry with the same trimmed key
        // then stays in place.
        if (!cleaned.is_null()) known_members[id] = std::move(cleaned);
    }
    return {std::move(known_out), std::move(unknown_out)};
}

// The members of `tail` that `into` lacks, after its own.
void append(ordered_json& into, const ordered_json& tail) {
    // Iterating over a JSON array yields its positions as keys, so without this check an array
    // given as the record would add members named "0", "1" and so on.
    if (!tail.is_object()) return;
    values::MemberIndex members(into);
    for (const auto& [key, value] : tail.items()) {
        if (!members.contains(key)) members[key] = value;
    }
}

// The same, moving the members out of `tail`.
void append(ordered_json& into, ordered_json&& tail) {
    values::MemberIndex members(into);
    // The pointer is null for anything but an object, so the caller must pass an object. Both
    // results of split_by_lesson are objects even when the stored value was not.
    for (auto& [key, value] : *tail.get_ptr<ordered_json::object_t*>()) {
        if (!members.contains(key)) members[key] = std::move(value);
    }
}

}  // namespace

ordered_json get_default_academy_insignia_progress() {
    return {{"endpoint_sent", false}, {"bound_channel_id", nullptr}, {"bound_channel_title", nullptr}};
}

ordered_json get_default_academy_progress() {
    // An ordered_json object keeps insertion order, so the order of these assignments is the order
    // of the keys in the record.
    ordered_json progress;
    progress["version"] = 1;
    progress["current_lesson_index"] = 0;
    progress["completed_lesson_ids"] = ordered_json::array();
    progress["lesson_star_counts"] = ordered_json::object();
    progress["lesson_results"] = ordered_json::object();
    progress["diploma_page_reached"] = false;
    progress["insignia"] = get_default_academy_insignia_progress();
    return progress;
}

ordered_json get_normalized_academy_insignia_progress(const ordered_json& data) {
    ordered_json insignia = get_default_academy_insignia_progress();
    // The defaults go in first and the given members over them, so the fields read below exist
    // even when the data lacks them.
    values::overlay_members(insignia, data);
    insignia["endpoint_sent"] = values::is_truthy(insignia["endpoint_sent"]);
    for (const char* key : {"bound_channel_id", "bound_channel_title"}) {
        const std::string text = read_as_text(insignia[key]);
        // Blank text is stored as null, which is also the default for an unset channel field.
        insignia[key] = text.empty() ? ordered_json() : ordered_json(text);
    }
    return insignia;
}

// The result is built from nothing, so members other than these are dropped. A stored star_count
// of 7 becomes 3 and a missing position becomes 0.
ordered_json normalize_stored_lesson_result(const ordered_json& result) {
    ordered_json out;
    out["reason"] = read_as_text(values::member(result, "reason"));
    out["position"] = whole_or_zero(values::member(result, "position"));
    out["restarts"] = whole_or_zero(values::member(result, "restarts"));
    out["time_seconds"] = real_or_zero(values::member(result, "time_seconds"));
    out["max_damage_percent"] = real_or_zero(values::member(result, "max_damage_percent"));
    out["goal_completed"] = values::is_truthy(values::member(result, "goal_completed"));
    out["star_count"] = star_clamp(whole_or_zero(values::member(result, "star_count")));
    out["finished_at"] = read_as_text(values::member(result, "finished_at"));
    return out;
}

ordered_json get_normalized_academy_progress(const ordered_json& raw_progress, const ordered_json& catalogue) {
    // Each stored member is read where it stands, its default where it is missing: a copy of the
    // record onto its defaults would copy every stored lesson result once more.
    const ordered_json defaults = get_default_academy_progress();
    const values::MemberLookup raw(raw_progress);
    // Returns a reference into either the raw record or the local defaults, so both must outlive
    // each use of it.
    const auto stored = [&](std::string_view key) -> const ordered_json& {
        const ordered_json* value = raw.find(key);
        return value ? *value : values::member(defaults, key);
    };
    const std::int64_t lesson_total = static_cast<std::int64_t>(academy_lessons_list(catalogue).size());
    const std::set<std::string> known = known_lesson_ids(catalogue);

    ordered_json progress;
    progress["version"] = 1;
    const std::int64_t index = whole_or_zero(stored("current_lesson_index"));
    // std::clamp needs its lower bound not to exceed the upper one, so an empty catalogue is
    // handled apart. With five lessons, index 9 becomes 4 and -2 becomes 0.
    progress["current_lesson_index"] = lesson_total > 0 ? std::clamp<std::int64_t>(index, 0, lesson_total - 1) : 0;

    ordered_json completed = completed_ids(stored("completed_lesson_ids"), known);

    auto [stars, unknown_stars] = split_by_lesson(stored("lesson_star_counts"), known, [](const ordered_json& value) {
        return ordered_json(star_clamp(whole_or_zero(value)));
    });
    // Brings stars into line with completions: a completed lesson without a star entry gets 3, a
    // stored 0 is raised to 1, and a stored 2 stays 2. Lessons with stars but no completion are
    // left alone.
    for (const ordered_json& id : completed) {
        const std::string& key = id.is_string() ? id.get_ref<const std::string&>() : std::string();
        // Unknown ids are skipped, and so is a non-string entry, whose empty key is not in the
        // known set.
        if (known.count(key) == 0) continue;
        const std::int64_t current = stars.contains(key) ? stars[key].get<std::int64_t>() : 3;
        stars[key] = std::max<std::int64_t>(1, current);
    }
    // Comes after the loop above so that unknown lessons follow the known ones, including those
    // the loop has just added.
    append(stars, std::move(unknown_stars));

    auto [results, unknown_results] =
        split_by_lesson(stored("lesson_results"), known, [](const ordered_json& value) {
            // A result that is not an object becomes null, which makes split_by_lesson leave that
            // known lesson out.
            return value.is_object() ? normalize_stored_lesson_result(value) : ordered_json();
        });
    append(results, std::move(unknown_results));

    progress["completed_lesson_ids"] = std::move(completed);
    progress["lesson_star_counts"] = std::move(stars);
    progress["lesson_results"] = std::move(results);
    progress["diploma_page_reached"] = values::is_truthy(stored("diploma_page_reached"));
    progress["insignia"] = get_normalized_academy_insignia_progress(stored("insignia"));
    // Keys beyond the seven, in stored order.
    append(progress, raw_progress);
    return progress;
}

}  // namespace quelvar::academy
