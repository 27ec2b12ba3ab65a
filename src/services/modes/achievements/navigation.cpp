/*
 * Turns a rule's type text into a menu mode by its prefix, then builds a small navigation record
 * for a few exact types. Facts held elsewhere, such as which layer to open or whether a lesson is
 * unlocked, arrive as callbacks. Each callback is tested before it is called, so an empty one
 * leads to a fallback value instead of an exception. The lesson lookup drives the diploma
 * walk-back, and the star counts come as a pair that the menu suffix prints.
 */
#include "services/modes/achievements/navigation.h"

#include <algorithm>

#include "services/modes/achievements/definitions.h"
#include "services/modes/achievements/readings.h"

namespace quelvar::modes::achievements {

std::string achievement_target_mode(const ordered_json& rule) {
    const std::string type = rule_type_of(rule);
    if (type.empty()) return {};
    // Matched whole because it starts with none of the prefixes below.
    if (type == "early_wins_count") return "tournament";
    static const std::pair<const char*, const char*> prefixes[] = {
        {"academy_", "academy"},         {"coop_", "tournament"},   {"tournament_", "tournament"},
        {"high_stakes_", "high_stakes"}, {"knockout_", "knockout"}, {"competition_", "competition"},
    };
    for (const auto& [prefix, mode] : prefixes) {
        // Searching from position 0 backwards can only match at the start, so this is a
        // starts-with test. No prefix begins another one, so the table's order does not affect the
        // result.
        if (type.rfind(prefix, 0) == 0) return mode;
    }
    return {};
}

// Having a mode does not guarantee a record: "early_wins_count" maps to "tournament" but gives
// null here.
ordered_json achievement_target_navigation(const ordered_json& rule, const NavigationInputs& in) {
    const std::string target = achievement_target_mode(rule);
    if (target.empty()) return nullptr;
    const std::string type = rule_type_of(rule);
    if (type == "academy_graduation_progress") {
        const std::optional<ordered_json> nav = in.diploma_navigation ? in.diploma_navigation() : std::nullopt;
        return nav ? *nav : ordered_json(nullptr);
    }
    if (type == "coop_tournament_points_sum" && target == "tournament") return {{"mode", "tournament"}, {"coop", true}};
    const bool milestone = type == "high_stakes_credits_earned_milestone" || type == "knockout_credits_earned_milestone";
    if (!milestone || (target != "high_stakes" && target != "knockout")) return nullptr;
    return {{"mode", target}, {"layer", in.layer_for_mode ? in.layer_for_mode(target) : std::string("silver")}};
}

std::string gold_layer_target(bool gold_enabled, const std::function<bool()>& gold_unlocked) {
    // The unlock check runs only while the switch is on.
    return gold_enabled && gold_unlocked && gold_unlocked() ? "gold" : "silver";
}

std::optional<std::int64_t> academy_lesson_list_index(const ordered_json& lesson_id, const ordered_json& lessons) {
    const std::string id = loose_text(lesson_id);
    // An empty id would otherwise match the first lesson that has no id.
    if (id.empty()) return std::nullopt;
    std::int64_t index = 0;
    for (const ordered_json& lesson : as_list(lessons)) {
        if (loose_text(field(lesson, "lesson_id")) == id) return index;
        // Lessons without an id are counted too, so the index stays usable on the original list.
        ++index;
    }
    return std::nullopt;
}

std::string diploma_walk_back_lesson_id(const std::string& diploma_id, const ordered_json& lessons,
                                        const std::function<bool(const ordered_json& lesson)>& is_unlocked) {
    const std::optional<std::int64_t> position = academy_lesson_list_index(diploma_id, lessons);
    if (!position) return diploma_id;
    // A found position proves that `lessons` is a list and the index is inside it. The counter is
    // signed so that the loop can end at -1: a diploma at 2 asks lessons 2, 1, 0.
    for (std::int64_t i = *position; i >= 0; --i) {
        const ordered_json& lesson = lessons[static_cast<std::size_t>(i)];
        if (is_unlocked && is_unlocked(lesson)) return loose_text(field(lesson, "lesson_id"));
    }
    return diploma_id;
}

std::pair<std::int64_t, std::int64_t> menu_progress_counts(const ordered_json& authored_list,
                                                           const ordered_json& star_counts) {
    std::int64_t earned = 0;
    const std::int64_t total = static_cast<std::int64_t>(as_list(authored_list).size()) * 3;
    for (const ordered_json& row : as_list(authored_list)) {
        const std::string id = loose_key(field(row, "achievement_id"));
        // Stored counts of 5, 2 and none over three rows add 3, 2 and 0, which gives 5 of 9.
        earned += std::clamp<std::int64_t>(whole_or(field(star_counts, id.c_str())), 0, 3);
    }
    return {earned, total};
}

std::string menu_progress_text(const std::pair<std::int64_t, std::int64_t>& counts) {
    return "(" + std::to_string(counts.first) + "/" + std::to_string(counts.second) + ")";
}

}  // namespace quelvar::modes::achievements
