#pragma once
// Object names of the competition screen's parts, for the hub's control look-ups, the click
// suites and the pictures. A row's part is named by its position among the shown rows.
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
inline constexpr std::string_view ROWS = "competition_leaderboard_rows";
inline constexpr std::string_view EMPTY_TABLE_LABEL = "lbl_competition_leaderboard_empty";

// The view and mode switches' buttons, by option id ("all", "trusted"; "single", ...).
inline std::string view_button(std::string_view id) { return "btn_competition_view_" + std::string(id); }
inline std::string mode_button(std::string_view id) { return "btn_competition_mode_" + std::string(id); }
// A shown row and its parts, by position from 0.
inline std::string row(int index) { return "competition_row_" + std::to_string(index); }
inline std::string row_name(int index) { return "lbl_competition_row_name_" + std::to_string(index); }
inline std::string row_avatar(int index) { return "lbl_competition_row_avatar_" + std::to_string(index); }
inline std::string row_trust(int index) { return "btn_competition_row_trust_" + std::to_string(index); }
inline std::string row_watch(int index) { return "btn_competition_row_watch_" + std::to_string(index); }
inline std::string row_report(int index) { return "btn_competition_row_report_" + std::to_string(index); }

}  // namespace quelvar::ui::competition_screen::names
