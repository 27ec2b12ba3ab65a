/*
 * Gives the names as compile-time views of string literals, which last as long as the program, so
 * a view can be kept without copying its text.
 */
#pragma once
// Object names of the academy screen's parts, for the click suites and the pictures.
#include <string_view>

namespace quelvar::ui::academy_screen::names {

inline constexpr std::string_view SCREEN = "academy_screen";
inline constexpr std::string_view TITLE = "lbl_academy_title";
inline constexpr std::string_view ILLUSTRATION = "academy_img_canvas";
inline constexpr std::string_view DETAILS = "academy_details";
inline constexpr std::string_view DESCRIPTION = "academy_description_text";
inline constexpr std::string_view GOAL_HEADING = "lbl_academy_goal_heading";
inline constexpr std::string_view GOAL_TEXT = "lbl_academy_goal_text";
inline constexpr std::string_view STAR_HEADING = "lbl_academy_star_heading";
// The one incomplete name here: the label's index is appended to the trailing underscore, so the
// first condition is lbl_academy_star_condition_0 and the third lbl_academy_star_condition_2.
inline constexpr std::string_view STAR_CONDITION = "lbl_academy_star_condition_";  // + 0, 1, 2
inline constexpr std::string_view STARS = "academy_stars_canvas";
inline constexpr std::string_view PREV_BUTTON = "btn_academy_prev";
inline constexpr std::string_view RESET_BUTTON = "btn_academy_reset";
inline constexpr std::string_view START_BUTTON = "btn_academy_start";
inline constexpr std::string_view SKIP_BUTTON = "btn_academy_skip";
inline constexpr std::string_view NEXT_BUTTON = "btn_academy_next";

}  // namespace quelvar::ui::academy_screen::names
