#pragma once
// Every error text the competition recognises: the client's own short codes, and the codes the
// backend writes into its error answers with the status text each one shows.
#include <array>
#include <string_view>

namespace quelvar::competition {

// The client's own error texts; any other error text is the server's body or the failure's words.
namespace error_code {
inline constexpr std::string_view NOT_CONFIGURED = "supabase_not_configured";
inline constexpr std::string_view SERVER_MAINTENANCE = "server_maintenance";
inline constexpr std::string_view CIRCUIT_OPEN = "supabase_circuit_open";
inline constexpr std::string_view INVALID_REPORT_PAYLOAD = "invalid_report_payload";
inline constexpr std::string_view INVALID_RESTORE_REQUEST_PAYLOAD = "invalid_restore_request_payload";
inline constexpr std::string_view YOUTUBE_NOT_CONFIGURED = "youtube_not_configured";
inline constexpr std::string_view YOUTUBE_INVALID_URL = "youtube_invalid_url";
inline constexpr std::string_view MISSING_CHANNEL_ID = "missing_channel_id";
}  // namespace error_code

// How a server code is recognised: the whole error text of a failed video validation, or a
// part of the lower-cased error text of a failed submission.
enum class ServerCodeMatch { Exact, Contained, ExactOrContained };

struct CompetitionServerErrorCode {
    std::string_view code;
    ServerCodeMatch match;
    std::string_view status_key;
};

inline constexpr std::array<CompetitionServerErrorCode, 14> SERVER_ERROR_CODES{{
    {"youtube_video_not_found", ServerCodeMatch::Exact, "competition_status_video_not_found"},
    {"youtube_video_too_short", ServerCodeMatch::Exact, "competition_status_video_too_short"},
    {"youtube_video_too_short_rate_limited", ServerCodeMatch::Exact,
     "competition_status_video_too_short_rate_limited"},
    {"youtube_required_tag_missing", ServerCodeMatch::Exact, "competition_status_required_tag_missing"},
    {"youtube_required_tag_rate_limited", ServerCodeMatch::Exact, "competition_status_required_tag_rate_limited"},
    {"youtube_rate_limited", ServerCodeMatch::ExactOrContained, "competition_status_youtube_rate_limited"},
    {"competition_video_exists", ServerCodeMatch::Contained, "competition_status_video_exists"},
    {"submission_video_rate_limited", ServerCodeMatch::Contained, "competition_status_video_exists"},
    {"channel_banned", ServerCodeMatch::Contained, "competition_status_channel_banned"},
    {"submission_rate_limited", ServerCodeMatch::Contained, "competition_status_server_unavailable"},
    {"submission_channel_rate_limited", ServerCodeMatch::Contained, "competition_status_server_unavailable"},
    {"submission_unavailable", ServerCodeMatch::Contained, "competition_status_server_unavailable"},
    {"competition_score_too_low", ServerCodeMatch::Contained, "competition_status_score_too_low"},
    {"competition_result_not_better", ServerCodeMatch::Contained, "competition_status_not_better"},
}};

}  // namespace quelvar::competition
