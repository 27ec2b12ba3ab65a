#pragma once
// What the player has been told about a submission: the state a notification is built from,
// the key it is filed under, and whether a new record is news.
#include <nlohmann/json.hpp>

namespace quelvar::competition {

using ordered_json = nlohmann::ordered_json;

// {"status", "reason", "reason_note", "hidden_reason"}: "hidden" when the row is hidden, else
// the record's status as stored, else "pending". Null for an empty record.
ordered_json build_submission_state(const ordered_json& record);
// Two notified states agree on "status", "reason", "reason_note" and "hidden_reason" (a missing
// key counts as null); false when `left` is not a record.
bool is_same_submission_state(const ordered_json& left, const ordered_json& right);
// The first non-empty of "id", "submission_id", "video_id", "video_url"; null when none.
ordered_json get_submission_notification_key(const ordered_json& record);
// The notification for a record whose state is accepted, rejected or hidden and differs from
// `old_state`; null otherwise.
ordered_json build_status_change_notification_from_state(const ordered_json& preset_id, const ordered_json& old_state,
                                                         const ordered_json& record);

}  // namespace quelvar::competition
