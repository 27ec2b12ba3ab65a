#pragma once
// The object names of the overlay set-up screen's parts, one list for the widget that sets them
// and for the click suites that find them (QObject::findChild).
#include <string_view>

namespace quelvar::ui::overlay_setup::names {

inline constexpr std::string_view SCREEN = "overlay_setup_screen";
inline constexpr std::string_view TITLE = "overlay_setup_title";
inline constexpr std::string_view EXAMPLE_FRAME = "overlay_setup_example_frame";
inline constexpr std::string_view EXAMPLE_LABEL = "overlay_setup_example_label";  // the picture, or its notice
inline constexpr std::string_view DETAILS = "overlay_setup_details";
inline constexpr std::string_view DESCRIPTION = "overlay_setup_description";
inline constexpr std::string_view STATUS = "overlay_setup_status";
inline constexpr std::string_view SUCCESS = "overlay_setup_success";
inline constexpr std::string_view BUTTONS_ROW = "overlay_setup_buttons_row";
inline constexpr std::string_view START_BUTTON = "overlay_setup_start_button";
inline constexpr std::string_view DONE_BUTTON = "overlay_setup_done_button";
inline constexpr std::string_view SKIP_BUTTON = "overlay_setup_skip_button";  // developer builds only

}  // namespace quelvar::ui::overlay_setup::names
