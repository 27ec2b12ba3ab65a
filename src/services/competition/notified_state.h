#pragma once
// What the player has been told about a submission: the state a notification is built from,
// the key it is filed under, and whether a new record is news.
#include <string_view>

#include <nlohmann/json.hpp>

namespace quelvar::competition {

using ordered_json = nlohmann::ordered_json;

// The statuses whose arrival is told to the player.
inline constexpr std::string_view IMPORTANT_COMPETITION_STATUSES[] = {"accepted", "rejected", "hidden"};
bool is_important_competition_status(std::string_view status);

// "hidden" when the row is hidden (exactly that word), else the record's status as stored, else
// "pending". Null for an empty record.
ordered_json get_effective_submission_status(const ordered_json& record);
// {"status", "reason", "reason_note", "hidden_reason"} with the effective status. Null for an
// empty record.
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
// The same, against the state `old_submission` had.
ordered_json build_status_change_notification(const ordered_json& preset_id, const ordered_json& old_submission,
                                              const ordered_json& new_submission);

}  // namespace quelvar::competition
