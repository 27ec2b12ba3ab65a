#pragma once
// The object names of the tournament screen's side panel, for the widgets that set them and for
// the click suites that find them (QObject::findChild). A name here never changes lightly.
#include <string_view>

namespace quelvar::ui::tournament::names {

inline constexpr std::string_view SIDE_PANEL = "tournament_side_panel";
inline constexpr std::string_view SIDE_TITLE = "tournament_side_title";
inline constexpr std::string_view SIDE_COOP_STAGE = "tournament_side_coop_stage_label";
inline constexpr std::string_view SIDE_CANVAS = "tournament_side_canvas";
inline constexpr std::string_view SIDE_CANVAS_SCROLL = "tournament_side_canvas_scroll";
inline constexpr std::string_view SIDE_TOGGLE = "tournament_side_toggle_button";

}  // namespace quelvar::ui::tournament::names
