#pragma once
// The object names of the tournament screen's co-op settings panel, for the panel that sets
// them and the click suites that find them.
#include <string_view>

namespace quelvar::ui::tournament::names {

inline constexpr std::string_view COOP_PANEL = "tournament_coop_panel";
inline constexpr std::string_view COOP_TITLE = "tournament_coop_title";
inline constexpr std::string_view COOP_ROLE_MENU = "tournament_coop_role_menu";
inline constexpr std::string_view COOP_PLAYER_COUNT_MENU = "tournament_coop_player_count_menu";
inline constexpr std::string_view COOP_CODE_LABEL = "tournament_coop_code_label";
inline constexpr std::string_view COOP_CODE_ENTRY = "tournament_coop_code_entry";
inline constexpr std::string_view COOP_START_BUTTON = "tournament_coop_start_button";
inline constexpr std::string_view COOP_RESTART_BUTTON = "tournament_coop_restart_button";
inline constexpr std::string_view COOP_SYNC_BUTTON = "tournament_coop_sync_button";
inline constexpr std::string_view COOP_APPLY_BUTTON = "tournament_coop_apply_button";
inline constexpr std::string_view COOP_MESSAGE_LABEL = "tournament_coop_message_label";

}  // namespace quelvar::ui::tournament::names
