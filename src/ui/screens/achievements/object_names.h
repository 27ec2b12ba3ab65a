#pragma once
// Object names of the achievements screen's parts, for the click suites and the pictures.
#include <string>
#include <string_view>

namespace quelvar::ui::achievements_screen::names {

inline constexpr std::string_view SCREEN = "achievements_screen";
inline constexpr std::string_view LEFT_PANEL = "achievements_left_panel";
inline constexpr std::string_view TILES = "achievements_tiles_container";
inline constexpr std::string_view RIGHT_PANEL = "achievements_right_panel";
inline constexpr std::string_view TITLE = "lbl_achievements_title";
inline constexpr std::string_view DESCRIPTION_HEADING = "lbl_achievements_description_heading";
inline constexpr std::string_view DESCRIPTION = "lbl_achievements_description";
inline constexpr std::string_view DETAIL_ROWS = "achievements_detail_rows";
inline constexpr std::string_view PROGRESS = "lbl_achievements_progress";
inline constexpr std::string_view GO_TO_BUTTON = "btn_achievements_go_to";

// A tile and its parts, by achievement id.
inline std::string tile(std::string_view id) { return "achievements_tile_" + std::string(id); }
inline std::string tile_title(std::string_view id) { return "lbl_achievements_tile_title_" + std::string(id); }
inline std::string tile_stars(std::string_view id) { return "achievements_tile_stars_" + std::string(id); }
// A detail row's parts, by tier (1 to 3).
inline std::string tier_stars(int tier) { return "achievements_tier_stars_" + std::to_string(tier); }
inline std::string tier_check(int tier) { return "lbl_achievements_tier_check_" + std::to_string(tier); }
inline std::string tier_text(int tier) { return "lbl_achievements_tier_text_" + std::to_string(tier); }
// A developer button, by the achievement it serves.
inline std::string developer_button(std::string_view id) { return "btn_achievements_dev_" + std::string(id); }

}  // namespace quelvar::ui::achievements_screen::names
