#pragma once
// What the leaderboard's actions show and decide: the display text of a moderation reason, the
// report's reason and stage choices, the status line of the current view, whether a report may
// start, and the only address the watch link opens.
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace quelvar::competition {

using ordered_json = nlohmann::ordered_json;
// The main window's `tr`: the key itself when no table has it, fields filled when given.
using Translate = std::function<std::string(std::string_view key, const std::map<std::string, std::string>& fields)>;

struct ReportReason {
    std::string_view code;
    std::string_view label_key;
    // The video itself is at fault: the report always covers the whole run.
    bool whole_run_only;
};
inline constexpr ReportReason REPORT_REASONS[] = {
    {"cutting_corner", "competition_report_reason_cutting_corner", false},
    {"implausible_physics", "competition_report_reason_implausible_physics", false},
    {"abuse_ai_bug", "competition_report_reason_abuse_ai_bug", false},
    {"no_full_video", "competition_report_reason_no_full_video", true},
    {"dead_video", "competition_report_reason_dead_video", true},
};
inline constexpr std::string_view WHOLE_RUN_STAGE_SCOPE = "all";
inline constexpr std::pair<std::string_view, std::string_view> REPORT_STAGE_SCOPES[] = {
    {"1", "competition_report_stage_1"}, {"2", "competition_report_stage_2"}, {"3", "competition_report_stage_3"},
    {"4", "competition_report_stage_4"}, {"5", "competition_report_stage_5"}, {"all", "competition_report_stage_all"},
};

// (code, translated label) in the order the report dialog offers them.
using OptionList = std::vector<std::pair<std::string, std::string>>;
OptionList get_competition_report_reason_options(const Translate& tr);
OptionList get_competition_report_stage_options(const Translate& tr);
// A reason whose report always covers the whole run ("no_full_video", "dead_video").
bool report_reason_covers_whole_run(std::string_view reason_code);

// The report reason's text, else the submission reason's, else the code itself; empty for an
// empty reason. A number shows as its digits.
std::string get_competition_reason_display(const Translate& tr, const ordered_json& reason);
// The reason a ban names, as the player reads it: the access answer's default "valid", a dash or
// nothing say only that no reason was given.
std::string get_competition_ban_reason_display(const Translate& tr, const std::string& reason);

// The leaderboard status line for the rows the current view shows.
struct LeaderboardViewStatus {
    std::string key;
    std::map<std::string, std::string> fields;
    // A view with rows has nothing left to report about the last failed load.
    bool clear_last_error = false;
};
LeaderboardViewStatus leaderboard_status_for_view(std::size_t visible_rows, std::string_view last_error_key,
                                                  std::string_view view);

// Why a report on a row cannot start, or nothing when its dialog may open.
struct ReportRefusal {
    std::string_view title_key;
    std::string_view message_key;
    bool error_box;
};
std::optional<ReportRefusal> competition_report_refusal(const ordered_json& row_actions,
                                                        std::string_view reporter_channel_id);

// The watch page of the video a row links to: only an https address naming a video, opened as
// the video site's own watch address for that id. Nothing for any other address.
std::optional<std::string> competition_watch_address(const ordered_json& video_url);

}  // namespace quelvar::competition
