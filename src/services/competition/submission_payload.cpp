/*
 * Picks out a finished tournament that may be sent and wraps it, with the video address, into the
 * submission record. A null from get_active_competition_result makes build_competition_payload
 * return null too, so the first result can be passed straight to the second.
 */
#include "services/competition/submission_payload.h"

#include "config/constants.h"
#include "core/values.h"
#include "services/competition/video_proxy.h"

namespace quelvar::competition {

ordered_json get_active_competition_result(std::string_view app_whitelist_mode, const ordered_json& tournament,
                                           std::int64_t min_score) {
    if (app_whitelist_mode != "default") return nullptr;
    if (!tournament.is_object() || tournament.empty()) return nullptr;
    const ordered_json& list_mode = values::member(tournament, "whitelist_mode");
    if (!list_mode.is_string() || list_mode.get<std::string>() != "default") return nullptr;
    // An unreadable or non-finite score counts as 0.0, which passes when `min_score` is 0 or
    // lower.
    const double score = values::to_finite_real(values::member(tournament, "score")).value_or(0.0);
    if (score < static_cast<double>(min_score)) return nullptr;
    return tournament;
}

bool is_competition_video_url_format_valid(const std::string& video_url) {
    return !extract_video_id(video_url).empty();
}

ordered_json build_competition_payload(const ordered_json& active_result, const std::string& video_url,
                                       const ordered_json& public_avatar, const std::string& generated_at) {
    if (!active_result.is_object() || active_result.empty()) return nullptr;
    // The trimmed address is both checked and stored, so outer blanks neither fail the check nor
    // reach the payload.
    const std::string address = values::trim(video_url);
    if (address.empty() || !is_competition_video_url_format_valid(address)) return nullptr;
    ordered_json payload = ordered_json::object();
    payload["stage"] = COMPETITION_PAYLOAD_STAGE;
    payload["generated_at"] = generated_at;
    payload["video_url"] = address;
    payload["result"] = active_result;
    payload["public_avatar"] = public_avatar;
    payload["app_version"] = config::VERSION;
    return payload;
}

}  // namespace quelvar::competition
