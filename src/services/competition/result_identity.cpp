/*
 * Compares a finished result or an outgoing payload with the tracked submission, and picks the
 * channel identity to use for the player. Both comparisons end in is_same_result, with the video
 * id tried first when a whole payload is checked. The functions share no state and read just the
 * records passed in.
 */
#include "services/competition/result_identity.h"

#include "core/values.h"
#include "services/competition/competition_rules.h"

namespace quelvar::competition {
namespace result_identity {

bool is_present(const ordered_json& record) { return record.is_object() && !record.empty(); }

}  // namespace result_identity

std::string submission_result_mode(const ordered_json& payload) {
    const ordered_json& mode = values::member(values::member(payload, "result"), "mode_id");
    // A mode that is not a string gives the empty text, where get would throw.
    return mode.is_string() ? mode.get<std::string>() : std::string();
}

bool is_result_already_submitted(const ordered_json& finished, const ordered_json& tracked) {
    if (!result_identity::is_present(finished) || !result_identity::is_present(tracked)) return false;
    return is_same_result(finished, values::member(tracked, "result"));
}

bool is_duplicate_competition_submission(const ordered_json& payload, const ordered_json& tracked) {
    if (!result_identity::is_present(tracked)) return false;
    const ordered_json& tracked_video = values::member(tracked, "video_id");
    const ordered_json& new_video = values::member(values::member(payload, "youtube"), "video_id");
    // Both ids must be set, or two records without a video would count as the same video.
    if (values::is_truthy(tracked_video) && values::is_truthy(new_video) && tracked_video == new_video) return true;
    const ordered_json& result = values::member(payload, "result");
    // Different video ids do not settle it: the same result sent again with a new video is still a
    // duplicate.
    return is_same_result(result.is_object() ? result : ordered_json::object(), values::member(tracked, "result"));
}

std::pair<std::string, std::string> known_competition_channel(const ordered_json& tracked,
                                                              const std::pair<std::string, std::string>& primary) {
    const ordered_json& id = values::member(tracked, "youtube_channel_id");
    if (!values::is_truthy(id)) return primary;
    const ordered_json& title = values::member(tracked, "youtube_channel_title");
    // An untitled tracked channel gives an empty title and does not borrow the primary one, which
    // may belong to another id.
    return {values::to_text(id), title.is_null() ? std::string() : values::to_text(title)};
}

ordered_json competition_report_debug_snapshot(const std::string& selected_preset, const ordered_json& tracked,
                                               const std::pair<std::string, std::string>& primary) {
    ordered_json snapshot = ordered_json::object();
    snapshot["selected_preset"] = selected_preset;
    snapshot["current_submission_channel_id"] = values::member(tracked, "youtube_channel_id");
    snapshot["current_submission_channel_title"] = values::member(tracked, "youtube_channel_title");
    // The id decides for both fields: a primary title without an id is reported as null, while an
    // id with an empty title keeps the empty text.
    const bool has_primary = !primary.first.empty();
    snapshot["primary_channel_id"] = has_primary ? ordered_json(primary.first) : ordered_json(nullptr);
    snapshot["primary_channel_title"] = has_primary ? ordered_json(primary.second) : ordered_json(nullptr);
    return snapshot;
}

}  // namespace quelvar::competition
