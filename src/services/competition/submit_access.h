#pragma once
// Whether the submit dialog may send now: the server's answer on the player's channel, the
// leaderboard's last failure, and what in an error text means the network failed. Pure.
#include <array>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quelvar::competition {

using ordered_json = nlohmann::ordered_json;

// What stops a submission now: kind "maintenance", "checking", "missing_check",
// "server_unavailable", "channel_banned", or empty when nothing does; `state` is the access
// state (or the maintenance record) the answer came from, null when none.
struct CompetitionSubmitBlocker {
    std::string kind;
    ordered_json state;
    bool operator==(const CompetitionSubmitBlocker&) const = default;
};

// A failure text holding one of these (in any letter case) is the network's, not the server's.
inline constexpr std::array<std::string_view, 14> COMPETITION_NETWORK_ERROR_MARKERS = {
    "youtube_proxy_unavailable", "urlopen error",          "timed out",      "timeout",
    "connection refused",        "connection reset",       "connection aborted",
    "failed to establish",       "network is unreachable", "temporary failure",
    "getaddrinfo",               "no such host",           "name resolution", "supabase_circuit_open"};

bool is_competition_network_error_response(const ordered_json& response);

// `access_state` null while no check has answered. A maintenance answer of the leaderboard
// blocks before anything else is looked at.
CompetitionSubmitBlocker get_competition_submit_server_blocker(std::string_view leaderboard_last_error_key,
                                                               bool access_check_in_progress,
                                                               const ordered_json& access_state);

struct SubmitReadinessInputs {
    bool submission_running = false;
    bool has_completed_tournament = false;
    bool has_active_result = false;
    std::string video_url;
    std::string blocker_kind;
};
bool is_competition_submit_dialog_ready(const SubmitReadinessInputs& in);

// The competition user line's key and its channel field: the title, else the id; the "none"
// key without a channel.
struct CompetitionUserText {
    std::string key;
    std::string channel;
};
CompetitionUserText competition_user_text(const std::string& channel_id, const std::string& channel_title);

}  // namespace quelvar::competition
