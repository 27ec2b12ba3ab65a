/*
 * Reduces a stored submission record to the four values a player is told about, compares them with
 * what was told before, and builds a notification when the two differ.
 * build_status_change_notification_from_state drives the rest: it derives the new state, filters
 * it by status, compares it with `old_state` and returns it inside the notification as
 * "new_state". Nothing is stored here, so remembering the new state is left to the caller.
 */
#include "services/competition/notified_state.h"

#include <array>
#include <string_view>

#include "core/values.h"

namespace quelvar::competition {
namespace notified_state {

// build_submission_state writes exactly these keys. A key added there and not here could change
// without counting as news.
constexpr std::array<std::string_view, 4> kStateKeys{"status", "reason", "reason_note", "hidden_reason"};

bool is_empty_record(const ordered_json& record) {
    return !record.is_object() || record.empty();
}

ordered_json member(const ordered_json& record, std::string_view key) {
    if (!record.is_object()) return nullptr;
    const auto it = record.find(key);
    return it == record.end() ? ordered_json() : *it;
}

}  // namespace notified_state

bool is_same_submission_state(const ordered_json& left, const ordered_json& right) {
    // `right` is not checked: a non-record there reads as four nulls, so an empty record on the
    // left equals null on the right.
    if (!left.is_object()) return false;
    for (const auto key : notified_state::kStateKeys) {
        if (notified_state::member(left, key) != notified_state::member(right, key)) return false;
    }
    return true;
}

ordered_json build_submission_state(const ordered_json& record) {
    if (notified_state::is_empty_record(record)) return nullptr;
    ordered_json status = notified_state::member(record, "status");
    // Hiding outranks the stored status: an "accepted" record whose "leaderboard_visibility" is
    // "hidden" becomes "hidden".
    if (notified_state::member(record, "leaderboard_visibility") == "hidden") {
        status = "hidden";
    } else if (!values::is_truthy(status)) {
        status = "pending";
    }
    return ordered_json{{"status", status},
                        {"reason", notified_state::member(record, "reason")},
                        {"reason_note", notified_state::member(record, "reason_note")},
                        {"hidden_reason", notified_state::member(record, "leaderboard_hidden_reason")}};
}

ordered_json get_submission_notification_key(const ordered_json& record) {
    if (notified_state::is_empty_record(record)) return nullptr;
    for (const std::string_view key : {"id", "submission_id", "video_id", "video_url"}) {
        ordered_json value = notified_state::member(record, key);
        if (values::is_truthy(value)) return value;
    }
    return nullptr;
}

ordered_json build_status_change_notification_from_state(const ordered_json& preset_id, const ordered_json& old_state,
                                                         const ordered_json& record) {
    const ordered_json state = build_submission_state(record);
    if (state.is_null()) return nullptr;
    // Reading a const record with [] requires the key to exist; build_submission_state writes
    // "status" in each non-null state.
    const ordered_json& status = state["status"];
    // A "pending" state ends here, so a submission still waiting for a decision raises no
    // notification.
    if (status != "accepted" && status != "rejected" && status != "hidden") return nullptr;
    // A null `old_state` equals nothing, so the first decided state of a record is reported.
    if (is_same_submission_state(old_state, state)) return nullptr;
    const ordered_json result = notified_state::member(record, "result");
    ordered_json mode = notified_state::member(record, "mode_id");
    if (!values::is_truthy(mode)) mode = notified_state::member(result, "mode_id");
    if (!values::is_truthy(mode)) mode = "single";
    // Presence decides here, not truth: a record with "score" null and a result score of 50 yields
    // 0, because the null is taken and then replaced.
    ordered_json score = record.contains("score") ? record["score"] : notified_state::member(result, "score");
    if (score.is_null()) score = 0;
    return ordered_json{{"preset_id", preset_id},
                        {"mode_id", mode},
                        {"score", score},
                        {"status", status},
                        {"new_state", state},
                        {"reason", notified_state::member(record, "reason")},
                        {"reason_note", notified_state::member(record, "reason_note")},
                        {"hidden_reason", notified_state::member(record, "leaderboard_hidden_reason")},
                        {"youtube_channel_title", notified_state::member(record, "youtube_channel_title")},
                        {"video_id", notified_state::member(record, "video_id")},
                        {"video_url", notified_state::member(record, "video_url")}};
}

}  // namespace quelvar::competition
