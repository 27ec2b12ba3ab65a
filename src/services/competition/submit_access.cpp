/*
 * Decides whether a submission may go ahead and, if not, which blocker kind stands in its way. The
 * blocker function applies its tests in a fixed order and returns at the first that holds; the
 * readiness test takes a kind as input, where an empty one means nothing blocks. The network test
 * is separate and works on error text alone.
 */
#include "services/competition/submit_access.h"

#include "core/values.h"
#include "services/competition/submission_payload.h"

namespace quelvar::competition {
namespace submit_access {

bool says_maintenance(const ordered_json& state) {
    const auto is_maintenance = [&state](std::string_view key) {
        const ordered_json& value = values::member(state, key);
        return value.is_string() && value.get<std::string>() == "maintenance";
    };
    // Either member is enough, but its value must be exactly "maintenance", letter case included.
    return is_maintenance("reason") || is_maintenance("status");
}

CompetitionSubmitBlocker refusal(const ordered_json& state) {
    return {says_maintenance(state) ? "maintenance" : "server_unavailable", state};
}

}  // namespace submit_access

bool is_competition_network_error_response(const ordered_json& response) {
    // Lower-cased because the markers are lower case and find is case-sensitive: "Read Timed Out"
    // matches "timed out".
    const std::string text = response.is_null() ? std::string() : values::trim_lower(values::to_text(response));
    if (text.empty()) return false;
    for (const std::string_view marker : COMPETITION_NETWORK_ERROR_MARKERS) {
        if (text.find(marker) != std::string::npos) return true;
    }
    return false;
}

CompetitionSubmitBlocker get_competition_submit_server_blocker(std::string_view leaderboard_last_error_key,
                                                               bool access_check_in_progress,
                                                               const ordered_json& access_state) {
    if (leaderboard_last_error_key == "competition_status_maintenance") {
        // access_state plays no part here, even one that allows submitting, so the returned state
        // is a record made on the spot.
        ordered_json state = ordered_json::object();
        state["reason"] = "maintenance";
        state["status"] = "maintenance";
        state["server_ok"] = false;
        return {"maintenance", state};
    }
    // A running check wins over an answer already held, so that answer is not acted on until the
    // check ends.
    if (access_check_in_progress) return {"checking", nullptr};
    if (!access_state.is_object()) return {"missing_check", nullptr};
    // server_ok comes before the ban: while the server is not ok, a banned channel is still
    // reported as maintenance or server_unavailable.
    if (!values::is_truthy(values::member(access_state, "server_ok"))) return submit_access::refusal(access_state);
    if (values::is_truthy(values::member(access_state, "channel_banned"))) return {"channel_banned", access_state};
    if (!values::is_truthy(values::member(access_state, "competition_submit_allowed"))) {
        return submit_access::refusal(access_state);
    }
    return {"", access_state};
}

bool is_competition_submit_dialog_ready(const SubmitReadinessInputs& in) {
    if (in.submission_running || !in.has_completed_tournament || !in.has_active_result) return false;
    const std::string address = values::trim(in.video_url);
    if (address.empty() || !is_competition_video_url_format_valid(address)) return false;
    return in.blocker_kind.empty();
}

CompetitionUserText competition_user_text(const std::string& channel_id, const std::string& channel_title) {
    if (channel_id.empty()) return {"competition_user_none", ""};
    return {"competition_user_value", channel_title.empty() ? channel_id : channel_title};
}

}  // namespace quelvar::competition
