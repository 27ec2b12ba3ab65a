#pragma once
// The object names of the tournament screen's status panel, for the widgets that set them and
// the click suites that find them (QObject::findChild).
#include <string_view>

namespace quelvar::ui::tournament::names {

inline constexpr std::string_view STATUS_PANEL = "tournament_status_panel";
inline constexpr std::string_view RESULT_TITLE = "tournament_result_title";
inline constexpr std::string_view COOP_PLAYER_MENU = "tournament_coop_player_menu";
inline constexpr std::string_view STATUS_STACK = "tournament_status_stack";
// The four co-op result cards (the frame that holds them), and each card's parts by key:
// "tournament_result_card_<key>", "tournament_result_caption_<key>", "tournament_result_value_<key>".
inline constexpr std::string_view RESULT_CARDS = "tournament_result_cards";
inline constexpr std::string_view RESULT_CARD_PREFIX = "tournament_result_card_";
inline constexpr std::string_view RESULT_CAPTION_PREFIX = "tournament_result_caption_";
inline constexpr std::string_view RESULT_VALUE_PREFIX = "tournament_result_value_";
// The solo standings: the table, its header strip with one label per shown column
// ("tournament_standings_header_<key>") and the painted rows.
inline constexpr std::string_view STANDINGS_TABLE = "tournament_standings_table";
inline constexpr std::string_view STANDINGS_HEADER = "tournament_standings_header";
inline constexpr std::string_view STANDINGS_HEADER_PREFIX = "tournament_standings_header_";
inline constexpr std::string_view STANDINGS_CANVAS = "tournament_standings_canvas";
inline constexpr std::string_view STATUS_BUTTONS = "tournament_status_buttons";
inline constexpr std::string_view RESET_BUTTON = "tournament_reset_button";
// Only in a build with the developer tools.
inline constexpr std::string_view FAKE_RESULT_BUTTON = "tournament_fake_result_button";

}  // namespace quelvar::ui::tournament::names
