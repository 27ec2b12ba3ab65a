#pragma once
// The notifications about the player's channel rather than one submission: a strike and a ban,
// each with the key it is remembered under once told.
#include <nlohmann/json.hpp>

namespace quelvar::competition {

using ordered_json = nlohmann::ordered_json;

// The row's "id" when set, else its "created_at" as found; null for an empty row.
ordered_json get_strike_notification_key(const ordered_json& strike);
// {"event_type": "strike", "strike_id", "notification_key", "reason", "reason_note",
// "created_at", "youtube_channel_title"}; null for an empty row.
ordered_json build_strike_notification(const ordered_json& strike);

// The row's "id", else its "created_at", else "<channel id>|<reason>|<note>" with a missing part
// read "None"; null for an empty row.
ordered_json get_ban_notification_key(const ordered_json& ban_row);
// {"event_type": "ban", "notification_key", "reason", "reason_note", "youtube_channel_title"};
// null for an empty row.
ordered_json build_ban_notification(const ordered_json& ban_row);

}  // namespace quelvar::competition
