/*
 * Reduces loosely written difficulty words to a fixed scale. Row columns are picked first, then
 * cleaned and mapped; the numeric score uses the same cleaning but skips the mapping of older
 * words. Start times bypass both and get one of the two extremes from the night test.
 */
#include "services/selection/verdict_scale.h"

#include <algorithm>

#include "services/selection/time_of_day.h"

namespace quelvar::selection {

namespace {

// The text of a value, empty for any empty or false value, trimmed and lower-cased.
std::string verdict_text(const ordered_json& value) {
    if (!values::is_truthy(value)) return {};
    return values::trim_lower(value.is_string() ? value.get<std::string>() : values::to_text(value));
}

}  // namespace

std::string normalize_verdict(const ordered_json& value) {
    std::string text = verdict_text(value);
    for (const auto& [legacy, verdict] : VERDICT_LEGACY_ALIASES) {
        // Replaced before the scale check, so "best" ends as "very_easy" instead of falling
        // through to "normal".
        if (text == legacy) text = verdict;
    }
    const bool on_scale = std::find(VERDICT_VALUES.begin(), VERDICT_VALUES.end(), text) != VERDICT_VALUES.end();
    return on_scale ? text : "normal";
}

std::string get_content_verdict(const ordered_json& row) {
    if (!row.is_object()) return "normal";
    const auto verdict = row.find("verdict");
    // A filled verdict settles it even when off the scale: "unknown" gives "normal" without
    // consulting grade_phrase.
    if (verdict != row.end() && values::is_truthy(*verdict)) return normalize_verdict(*verdict);
    const auto older = row.find("grade_phrase");
    return normalize_verdict(older == row.end() ? ordered_json(nullptr) : *older);
}

std::string get_time_verdict(const ordered_json& time_value, const ordered_json& content_rules,
                             const ordered_json& season_profile) {
    return is_night_hour(time_value, content_rules, season_profile) ? "very_hard" : "very_easy";
}

std::int64_t get_verdict_numeric_value(const ordered_json& verdict) {
    const std::string text = verdict_text(verdict);
    for (std::size_t i = 0; i < VERDICT_VALUES.size(); ++i) {
        // The score comes from the array position, so "hard" at index 1 gives -1; reordering the
        // scale would change the scores.
        if (VERDICT_VALUES[i] == text) return static_cast<std::int64_t>(i) - 2;
    }
    return 0;
}

}  // namespace quelvar::selection
