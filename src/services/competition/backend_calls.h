#pragma once
// The backend's endpoints: the public leaderboard view, the channel access check, the result,
// report and restore functions and the three per-channel lists. Each blocks (worker threads
// only) and answers an outcome; none throws.
#include <optional>
#include <string>
#include <vector>

#include "services/competition/backend_channel.h"

namespace quelvar::competition {

// success with the shaped answer, or the error text (a client code, the server's error body,
// or the failure's own words).
struct [[nodiscard]] BackendAnswer {
    bool success = false;
    ordered_json data;
    // What is shown and logged of a failure: an error body's first line or two.
    std::string error;
    // The failure as it came when `error` is cut from it (an error body within its cap); empty
    // when `error` is the whole of it.
    std::string whole_error{};

    // The failure whole: a code may stand on any line of a pretty-printed error, or past the cut.
    const std::string& error_as_received() const { return whole_error.empty() ? error : whole_error; }
    // The answer as the hub hands it on: the data, or the failure as received.
    ordered_json response() const { return success ? data : ordered_json(error_as_received()); }
};

// A failed call's answer from its failure text as received: shown and logged cut, read whole.
BackendAnswer failed_answer(std::string received);

inline constexpr std::string_view LEADERBOARD_FULL_COLUMNS =
    "id,created_at,status,season_id,preset_id,mode_id,score,time_seconds,restarts,video_url,video_id,video_title,"
    "youtube_channel_id,youtube_channel_title,channel_subscriber_count,channel_subscriber_count_hidden,"
    "is_verified_video,is_subscriber_badged,is_trusted,app_version,leaderboard_visibility,public_avatar_id,"
    "public_avatar_source,youtube_channel_thumbnail_url,youtube_avatar_storage_path,youtube_avatar_cache_key,"
    "youtube_avatar_cached_at,youtube_avatar_content_type,avatar_updated_at";
inline constexpr std::string_view LEADERBOARD_LOOKUP_COLUMNS =
    "id,status,season_id,preset_id,mode_id,score,time_seconds,restarts,video_url,video_id,youtube_channel_id,"
    "youtube_channel_title,public_avatar_id,public_avatar_source,youtube_channel_thumbnail_url,avatar_updated_at,"
    "leaderboard_visibility";
inline constexpr std::string_view LEADERBOARD_ORDER = "score.desc,restarts.asc,time_seconds.asc";
inline constexpr int LEADERBOARD_DEFAULT_LIMIT = 200;

// The view's query: select, order, limit, then each non-empty filter as "eq.<value>".
std::string leaderboard_query(int limit, const std::string& preset_id, const std::string& mode_id,
                              const std::string& youtube_channel_id);
// The lookup's query, or nothing when no id survives trimming and de-duplication.
std::optional<std::string> leaderboard_lookup_query(const ordered_json& submission_ids);

BackendAnswer fetch_competition_leaderboard(const BackendClient& client, int limit = LEADERBOARD_DEFAULT_LIMIT,
                                            const std::string& preset_id = {}, const std::string& mode_id = {},
                                            const std::string& youtube_channel_id = {},
                                            double timeout = DEFAULT_REQUEST_TIMEOUT);
BackendAnswer fetch_competition_leaderboard_by_submission_ids(const BackendClient& client,
                                                              const ordered_json& submission_ids,
                                                              double timeout = DEFAULT_REQUEST_TIMEOUT);

BackendAnswer fetch_channel_status(const BackendClient& client, const ordered_json& channel_id);
// The payload travels as it is built, members in its own order.
BackendAnswer submit_result_to_server(const BackendClient& client, const ordered_json& payload,
                                      double timeout = DEFAULT_REQUEST_TIMEOUT);
BackendAnswer submit_report_to_server(const BackendClient& client, const ordered_json& submission_id,
                                      const ordered_json& reporter_channel_id, const ordered_json& reason,
                                      const ordered_json& stage_scope, double timeout = DEFAULT_REQUEST_TIMEOUT);
BackendAnswer submit_restore_request_to_server(const BackendClient& client, const ordered_json& submission_id,
                                               const ordered_json& requester_channel_id,
                                               double timeout = DEFAULT_REQUEST_TIMEOUT);
BackendAnswer fetch_restorable_submissions(const BackendClient& client, const ordered_json& channel_id,
                                           double timeout = DEFAULT_REQUEST_TIMEOUT);
BackendAnswer fetch_rejected_submissions(const BackendClient& client, const ordered_json& channel_id,
                                         double timeout = DEFAULT_REQUEST_TIMEOUT);
BackendAnswer fetch_strikes(const BackendClient& client, const ordered_json& channel_id,
                            double timeout = DEFAULT_REQUEST_TIMEOUT);

// A success answer's body as JSON: strict UTF-8, an empty body giving `empty`. Shared with the
// video functions.
BackendAnswer decode_answer_body(const std::string& body, ordered_json empty);

}  // namespace quelvar::competition
