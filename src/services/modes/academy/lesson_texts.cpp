/*
 * Turns a lesson record into display text in two steps, a key built from the lesson id and field
 * name, then a lookup that falls back to the record's own wording. A lesson without an id yields
 * an empty key and so goes straight to that wording. Star conditions need a step before this: the
 * star numbers come from the star rules, or from the count of stored texts, and one text is then
 * resolved for each number.
 */
#include "services/modes/academy/lesson_texts.h"

#include <set>

#include "core/values.h"
#include "services/modes/academy/catalogue.h"

namespace quelvar::academy {

namespace {

std::string lesson_text_key(const ordered_json& lesson, const char* field, std::optional<std::int64_t> index = {}) {
    return get_academy_lesson_localization_key(values::member(lesson, "lesson_id"), field, index);
}

// Entries that read as empty are dropped, so later texts move down: "a", an empty entry and "b"
// give two texts, and "b" then answers for star 2.
std::vector<std::string> stored_star_conditions(const ordered_json& lesson) {
    std::vector<std::string> out;
    const ordered_json& stored = values::member(lesson, "star_conditions");
    if (!stored.is_array()) return out;
    for (const ordered_json& entry : stored) {
        std::string text = read_as_text(entry);
        if (!text.empty()) out.push_back(std::move(text));
    }
    return out;
}

}  // namespace

// An id of " Intro " with the field "star_condition" and index 2 gives
// "academy_intro_star_condition_2".
std::string get_academy_lesson_localization_key(const ordered_json& lesson_id, const ordered_json& field,
                                                std::optional<std::int64_t> index) {
    const std::string id = values::to_lower(read_as_text(lesson_id));
    const std::string name = values::to_lower(read_as_text(field));
    if (id.empty() || name.empty()) return {};
    std::string key = "academy_" + id + "_" + name;
    if (index) key += "_" + std::to_string(*index);
    return key;
}

std::string tr_fallback(const Translate& tr, const std::string& key, const std::string& fallback) {
    const std::string trimmed = values::trim(key);
    // Calling an empty std::function would throw, so a missing translator is treated like a
    // missing key.
    if (trimmed.empty() || !tr) return fallback;
    std::string text = tr(trimmed);
    // The translator hands back the key it was given when it has no entry, so the comparison must
    // use the trimmed key that was passed, not the original.
    return text == trimmed ? fallback : text;
}

std::vector<std::int64_t> get_academy_lesson_star_condition_indexes(const ordered_json& lesson) {
    // The set both sorts and removes duplicates: awards of 3, 1 and 3 come out as 1, 3.
    std::set<std::int64_t> awarded;
    const ordered_json& rules = values::member(lesson, "star_rules");
    if (rules.is_array()) {
        for (const ordered_json& rule : rules) {
            if (!rule.is_object()) continue;
            const ordered_json& raw = values::member(rule, "awards_stars");
            // A falsy award counts as 0 and one that does not convert has no value; the next check
            // drops both.
            const std::optional<std::int64_t> stars = values::is_truthy(raw) ? values::to_int(raw) : std::int64_t{0};
            if (stars && *stars > 0) awarded.insert(*stars);
        }
    }
    if (!awarded.empty()) return {awarded.begin(), awarded.end()};
    std::vector<std::int64_t> indexes;
    const std::size_t count = stored_star_conditions(lesson).size();
    for (std::size_t n = 1; n <= count; ++n) indexes.push_back(static_cast<std::int64_t>(n));
    return indexes;
}

std::string get_academy_lesson_title(const Translate& tr, const ordered_json& lesson) {
    const ordered_json& title = values::member(lesson, "title");
    const std::string fallback = values::is_truthy(title) ? read_as_text(title) : "Academy";
    return tr_fallback(tr, lesson_text_key(lesson, "title"), fallback);
}

std::string get_academy_lesson_description(const Translate& tr, const ordered_json& lesson, bool completed) {
    const char* field = completed ? "completed_description" : "description";
    std::string fallback = read_as_text(values::member(lesson, field));
    // Just the stored wording falls back to the plain description; the key below stays that of the
    // completed description.
    if (completed && fallback.empty()) fallback = read_as_text(values::member(lesson, "description"));
    return tr_fallback(tr, lesson_text_key(lesson, field), fallback);
}

std::string get_academy_lesson_goal_text(const Translate& tr, const ordered_json& lesson) {
    return tr_fallback(tr, lesson_text_key(lesson, "goal_text"), read_as_text(values::member(lesson, "goal_text")));
}

std::vector<std::string> get_academy_lesson_star_conditions(const Translate& tr, const ordered_json& lesson) {
    const std::vector<std::string> fallbacks = stored_star_conditions(lesson);
    std::vector<std::string> out;
    for (const std::int64_t n : get_academy_lesson_star_condition_indexes(lesson)) {
        // Star numbers start at 1 and the texts at 0. With awards 1 and 3 but two stored texts,
        // star 3 gets the placeholder. The test for n >= 1 comes before the cast to an unsigned
        // index.
        const std::string fallback = n >= 1 && static_cast<std::size_t>(n) <= fallbacks.size()
                                         ? fallbacks[static_cast<std::size_t>(n - 1)]
                                         : std::string(ACADEMY_MISSING_STAR_CONDITION);
        out.push_back(tr_fallback(tr, lesson_text_key(lesson, "star_condition", n), fallback));
    }
    return out;
}

}  // namespace quelvar::academy
