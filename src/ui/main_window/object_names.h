#pragma once
// The object names of the main window's parts, one list for the widgets that set them and for
// the click suites that find them (QObject::findChild). A name here never changes lightly:
// tests and people reading a widget dump rely on it.
#include <array>
#include <string_view>

#include "ui/profile/profile_block.h"

namespace quelvar::ui::main_window::names {

// The frame of the two columns.
inline constexpr std::string_view HOST = "paned";

// The menu column, top to bottom.
inline constexpr std::string_view MENU_PANEL = "main_menu_panel";
inline constexpr std::string_view APP_TITLE = "lbl_app_title";
inline constexpr std::string_view STATUS_FRAME = "app_status_frame";
inline constexpr std::string_view VERSION_CURRENT = "lbl_app_version_current";
inline constexpr std::string_view VERSION_LATEST = "lbl_app_version_latest";  // the update line; clickable
inline constexpr std::string_view PROFILE_BLOCK = profile::PROFILE_BLOCK_NAME;
inline constexpr std::string_view PROFILE_AVATAR = profile::PROFILE_AVATAR_NAME;
inline constexpr std::string_view PROFILE_NICKNAME = profile::PROFILE_NICKNAME_NAME;
inline constexpr std::string_view PROFILE_CHANNEL = profile::PROFILE_CHANNEL_NAME;
inline constexpr std::string_view MENU_BUTTONS_FRAME = "main_menu_buttons_frame";
inline constexpr std::string_view MODE_BUTTON_ACADEMY = "main_menu_button_academy";
inline constexpr std::string_view MODE_BUTTON_TOURNAMENT = "main_menu_button_tournament";
inline constexpr std::string_view MODE_BUTTON_HIGH_STAKES = "main_menu_button_high_stakes";
inline constexpr std::string_view MODE_BUTTON_KNOCKOUT = "main_menu_button_knockout";
inline constexpr std::string_view MODE_BUTTON_ACHIEVEMENTS = "main_menu_button_achievements";
inline constexpr std::string_view SETTINGS_BUTTON = "btn_settings";
inline constexpr std::string_view DIFFICULTY_FRAME = "global_difficulty_frame";
inline constexpr std::string_view DIFFICULTY_CAPTION = "lbl_global_difficulty";
inline constexpr std::string_view DIFFICULTY_MENU = "global_difficulty_menu";
inline constexpr std::string_view DIFFICULTY_INFO_BUTTON = "global_difficulty_info_button";
inline constexpr std::string_view MENU_BOTTOM = "main_menu_bottom";
inline constexpr std::string_view SYNC_BUTTON = "btn_sync";  // only in a build with the developer tools

// The content column and what it stacks.
inline constexpr std::string_view CONTENT_PANEL = "left_panel";
inline constexpr std::string_view PLACEHOLDER_PAGE = "placeholder_frame";
inline constexpr std::string_view PLACEHOLDER_LABEL = "placeholder_label";
inline constexpr std::string_view TRANSITION_COVER = "mode_transition_cover";

// Over the whole window.
inline constexpr std::string_view STARTUP_COVER = "startup_cover";
inline constexpr std::string_view STARTUP_COVER_LABEL = "startup_cover_label";
inline constexpr std::string_view WAITING_OVERLAY = "interstitial_overlay";
inline constexpr std::string_view WAITING_LABEL = "interstitial_label";

// The mode buttons' names in menu order (see menu_column.h, MENU_MODE_IDS).
inline constexpr std::array<std::string_view, 5> MODE_BUTTONS = {
    MODE_BUTTON_ACADEMY, MODE_BUTTON_TOURNAMENT, MODE_BUTTON_HIGH_STAKES, MODE_BUTTON_KNOCKOUT,
    MODE_BUTTON_ACHIEVEMENTS};

}  // namespace quelvar::ui::main_window::names
