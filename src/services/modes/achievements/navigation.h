#pragma once
// Where an achievement's Go-to takes the player (the main-menu mode and what goes with it: the
// academy lesson, the co-op tournament, the high-stakes or knockout layer), the diploma's
// walk-back to the nearest open lesson, and the menu button's star count.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace quelvar::modes::achievements {

using ordered_json = nlohmann::ordered_json;

// "" for none.
std::string achievement_target_mode(const ordered_json& rule);

struct NavigationInputs {
    // The layer a milestone of that mode ("high_stakes", "knockout") opens: "gold" or "silver".
    std::function<std::string(const std::string& mode)> layer_for_mode;
    // The academy's record for the diploma walk-back, when the catalogue has a diploma lesson.
    std::function<std::optional<ordered_json>()> diploma_navigation;
};
// {mode, lesson_index, lesson_id} / {mode "tournament", coop true} / {mode, layer}, or null.
ordered_json achievement_target_navigation(const ordered_json& rule, const NavigationInputs& in);
// "gold" when the mode's gold switch is on and gold is unlocked, else "silver".
std::string gold_layer_target(bool gold_enabled, const std::function<bool()>& gold_unlocked);

// The position of the lesson of that id (trimmed, exact case), or nothing.
std::optional<std::int64_t> academy_lesson_list_index(const ordered_json& lesson_id, const ordered_json& lessons);
// The diploma lesson when it is open, else the nearest open lesson before it; the diploma's id
// when none is open or it is not in the list.
std::string diploma_walk_back_lesson_id(const std::string& diploma_id, const ordered_json& lessons,
                                        const std::function<bool(const ordered_json& lesson)>& is_unlocked);

// (earned, total) stars over the authored list; and the "(earned/total)" suffix.
std::pair<std::int64_t, std::int64_t> menu_progress_counts(const ordered_json& authored_list,
                                                           const ordered_json& star_counts);
std::string menu_progress_text(const std::pair<std::int64_t, std::int64_t>& counts);

}  // namespace quelvar::modes::achievements
