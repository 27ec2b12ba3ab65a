/*
 * Turns a strike or ban row into a notification with a key to remember it by. Each build function
 * calls its key function on the same row, so a key asked for separately and the one inside the
 * notification agree. Reason and note are passed on as stored, not translated.
 */
#include "services/competition/moderation_notifications.h"

#include "core/values.h"

namespace quelvar::competition {
namespace moderation_notifications {

// Null, arrays and other non-objects count as empty too, so the functions below read members only
// from an object that has some.
bool is_empty_row(const ordered_json& row) { return !row.is_object() || row.empty(); }

}  // namespace moderation_notifications

ordered_json get_strike_notification_key(const ordered_json& strike) {
    if (moderation_notifications::is_empty_row(strike)) return nullptr;
    const ordered_json& id = values::member(strike, "id");
    // An unset id can be null, 0 or empty text; created_at is then returned unchecked, so the key
    // can be null.
    return values::is_truthy(id) ? id : values::member(strike, "created_at");
}

ordered_json build_strike_notification(const ordered_json& strike) {
    if (moderation_notifications::is_empty_row(strike)) return nullptr;
    return ordered_json{{"event_type", "strike"},
                        {"strike_id", values::member(strike, "id")},
                        {"notification_key", get_strike_notification_key(strike)},
                        {"reason", values::member(strike, "reason")},
                        {"reason_note", values::member(strike, "note")},
                        {"created_at", values::member(strike, "created_at")},
                        {"youtube_channel_title", values::member(strike, "youtube_channel_title")}};
}

ordered_json get_ban_notification_key(const ordered_json& ban_row) {
    if (moderation_notifications::is_empty_row(ban_row)) return nullptr;
    for (const char* key : {"id", "created_at"}) {
        const ordered_json& value = values::member(ban_row, key);
        if (values::is_truthy(value)) return value;
    }
    // With neither id nor time the content becomes the key, for example "UC1|cheating|None" for a
    // ban without a note; two such rows alike in these three parts share it.
    return values::to_text(values::member(ban_row, "youtube_channel_id")) + "|" +
           values::to_text(values::member(ban_row, "reason")) + "|" + values::to_text(values::member(ban_row, "note"));
}

ordered_json build_ban_notification(const ordered_json& ban_row) {
    if (moderation_notifications::is_empty_row(ban_row)) return nullptr;
    return ordered_json{{"event_type", "ban"},
                        {"notification_key", get_ban_notification_key(ban_row)},
                        {"reason", values::member(ban_row, "reason")},
                        {"reason_note", values::member(ban_row, "note")},
                        {"youtube_channel_title", values::member(ban_row, "youtube_channel_title")}};
}

}  // namespace quelvar::competition
