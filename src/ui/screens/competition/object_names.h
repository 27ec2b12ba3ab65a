#pragma once
// Object names of the competition screen's parts, for the hub's control look-ups, the click
// suites and the pictures. The rows are painted by one table (ROWS): a row's parts are found
// through CompetitionScreen::row_part_rect, not by name.
#include <string>
#include <string_view>

namespace quelvar::ui::competition_screen::names {

inline constexpr std::string_view SCREEN = "competition_screen";
inline constexpr std::string_view USER_LABEL = "lbl_competition_user";
inline constexpr std::string_view BAN_LABEL = "lbl_competition_ban";
inline constexpr std::string_view RESET_CHANNEL_BUTTON = "btn_competition_reset_channel";
inline constexpr std::string_view STATUS_LABEL = "lbl_competition_status";
inline constexpr std::string_view SUMMARY_LABEL = "lbl_competition_summary";
inline constexpr std::string_view SUBMISSION_LABEL = "lbl_competition_submission";
inline constexpr std::string_view SUBMIT_BUTTON = "btn_competition_submit";
inline constexpr std::string_view REFRESH_BUTTON = "btn_competition_refresh";
inline constexpr std::string_view HISTORY_BUTTON = "btn_competition_history";
inline constexpr std::string_view GENERATE_TEST_BUTTON = "btn_competition_generate_test";
inline constexpr std::string_view LEADERBOARD_STATUS_LABEL = "lbl_competition_leaderboard_status";
inline constexpr std::string_view ROWS = "competition_leaderboard_rows";  // the table of rows
inline constexpr std::string_view EMPTY_TABLE_LABEL = "lbl_competition_leaderboard_empty";

// The view and mode switches' buttons, by option id ("all", "trusted"; "single", ...).
inline std::string view_button(std::string_view id) { return "btn_competition_view_" + std::string(id); }
inline std::string mode_button(std::string_view id) { return "btn_competition_mode_" + std::string(id); }

}  // namespace quelvar::ui::competition_screen::names
