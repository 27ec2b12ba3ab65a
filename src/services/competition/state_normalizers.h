#pragma once
// Loosely shaped competition data made fixed before the program keeps or acts on it: the answer
// of a channel's access check, the notification bookkeeping the career save carries, and the
// trusted channels file. Pure: every malformed input gives the empty or default shape.
#include <nlohmann/json.hpp>

namespace quelvar::competition {

using ordered_json = nlohmann::ordered_json;

// The access state of a channel, always these ten keys in this order: "status", "reason",
// "channel_id", "server_ok", "has_any_submission", "has_accepted_submission", "channel_banned",
// "competition_submit_allowed", "error", "raw_response". `response` is the call's answer when
// `success`, else its error text.
ordered_json normalize_user_access_response(const ordered_json& channel_id, bool success,
                                            const ordered_json& response);

// Submission id -> {"status", "reason", "reason_note", "hidden_reason"}; entries with an empty
// id or a value that is not a record are dropped.
ordered_json get_normalized_notified_submissions(const ordered_json& data);
// Distinct trimmed strike ids in their first order; null, false, 0 and blanks are no id.
ordered_json get_normalized_notified_strike_ids(const ordered_json& data);
// {"notification_key", "reason", "reason_note"}, or null when there is no key.
ordered_json get_normalized_notified_ban_state(const ordered_json& data);
// Channel id (trimmed) -> {"title", "trusted": true, "added_at"} from the document's "channels".
ordered_json get_normalized_trusted_channels(const ordered_json& data);

}  // namespace quelvar::competition
