#pragma once
// The object names of the tournament screen's frame and of its spin settings card, for the
// widgets that set them and the click suites that find them (QObject::findChild).
#include <string>
#include <string_view>

namespace quelvar::ui::tournament::names {

// The screen and its two columns.
inline constexpr std::string_view FRAME = "tournament_frame";
inline constexpr std::string_view MAIN_COLUMN = "tournament_main_column";
inline constexpr std::string_view SIDE_COLUMN = "tournament_side_column";
// The cells the sections go into.
inline constexpr std::string_view SETTINGS_STACK = "tournament_settings_stack";
inline constexpr std::string_view COOP_CELL = "tournament_coop_cell";
inline constexpr std::string_view PREVIEW_CELL = "tournament_preview_cell";
inline constexpr std::string_view STATUS_CELL = "tournament_status_cell";
inline constexpr std::string_view SIDE_CELL = "tournament_side_cell";
// The cover laid over the whole screen while the co-op switch swaps its content.
inline constexpr std::string_view LAYER_TRANSITION_COVER = "tournament_layer_transition_cover";

// The spin settings card.
inline constexpr std::string_view SPIN_PANEL = "tournament_spin_panel";
inline constexpr std::string_view SPIN_TITLE = "tournament_spin_title";
inline constexpr std::string_view SPIN_ROW = "tournament_spin_row";
inline constexpr std::string_view START_TOUR_BUTTON = "tournament_start_tour_button";
// One per spin mode: "tournament_spin_mode_button_<mode>".
inline constexpr std::string_view SPIN_MODE_BUTTON_PREFIX = "tournament_spin_mode_button_";
inline std::string spin_mode_button(std::string_view mode) {
    return std::string(SPIN_MODE_BUTTON_PREFIX) + std::string(mode);
}

}  // namespace quelvar::ui::tournament::names
