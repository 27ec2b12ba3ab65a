/*
 * Gives a queued notification its identity, its box text and its trace in the saved records. These
 * rules go by notification_event_type, so a notification without a type is handled as a submission
 * throughout. Recording belongs after the box is closed, since a later check takes what is
 * recorded as already told.
 */
#include "services/competition/notification_messages.h"

#include <algorithm>

#include "config/constants.h"
#include "core/values.h"

namespace quelvar::competition {
namespace notification_messages {

// Both sides of a comparison are built in this order. Adding a field makes fewer notifications
// count as the same news, removing one makes more of them merge.
constexpr const char* kDuplicateKeyFields[] = {"preset_id",      "mode_id",         "status",   "reason",
                                               "reason_note",    "hidden_reason",   "video_id", "video_url",
                                               "submission_key", "notification_key"};

// Without a translator the key itself is returned and the fields are dropped, so a box still has
// some text.
std::string text(const Translate& tr, std::string_view key, const std::map<std::string, std::string>& fields = {}) {
    return tr ? tr(key, fields) : std::string(key);
}

// The first line, then the reason and note lines a strike, a ban and a rejection carry.
std::string with_reason_lines(const Translate& tr, std::string first_line, const ordered_json& notification) {
    // A reason goes through the display lookup, while a note is shown as it was written. Each adds
    // its line only when set, so a notification with neither keeps just its first line.
    const ordered_json& reason = values::member(notification, "reason");
    if (values::is_truthy(reason)) {
        first_line +=
            "\n" + text(tr, "competition_submission_reason", {{"reason", get_competition_reason_display(tr, reason)}});
    }
    const ordered_json& note = values::member(notification, "reason_note");
    if (values::is_truthy(note)) {
        first_line += "\n" + text(tr, "competition_submission_reason_note", {{"note", values::to_text(note)}});
    }
    return first_line;
}

}  // namespace notification_messages

std::string notification_event_type(const ordered_json& notification) {
    const ordered_json& type = values::member(notification, "event_type");
    return values::is_truthy(type) ? values::to_text(type) : std::string("submission");
}

// An absent field is stored as null to keep every value at its place. A missing reason therefore
// equals a null one, but not an empty string.
ordered_json notification_duplicate_key(const ordered_json& notification) {
    ordered_json key = ordered_json::array({notification_event_type(notification)});
    for (const char* field : notification_messages::kDuplicateKeyFields) {
        key.push_back(values::member(notification, field));
    }
    return key;
}

std::string notification_mode_label(const Translate& tr, const ordered_json& mode_id) {
    // Only a string is looked up, because get<std::string>() throws on any other JSON type. Null
    // and numbers take the fallback label.
    const config::SpinMode* mode = mode_id.is_string() ? config::find_spin_mode(mode_id.get<std::string>()) : nullptr;
    return notification_messages::text(tr, mode ? mode->text_key : std::string_view("spin_mode_single"));
}

std::optional<std::string> format_competition_notification_message(const Translate& tr,
                                                                   const ordered_json& notification) {
    const std::string type = notification_event_type(notification);
    // Strikes and bans concern the channel, so they return before mode and status are read.
    if (type == "strike" || type == "ban") {
        return notification_messages::with_reason_lines(
            tr,
            notification_messages::text(
                tr, type == "strike" ? "competition_notification_strike" : "competition_notification_ban"),
            notification);
    }
    // The pointer tells a missing mode from a null one: a missing mode is looked up as "single", a
    // null one gets the fallback in notification_mode_label.
    const ordered_json* mode_id = values::find_member(notification, "mode_id");
    const std::map<std::string, std::string> mode{
        {"mode", notification_mode_label(tr, mode_id ? *mode_id : ordered_json("single"))}};
    const ordered_json& status = values::member(notification, "status");
    // "restored" is set by the notification check in place of "accepted", which is why it has its
    // own text.
    if (status == "restored") return notification_messages::text(tr, "competition_notification_restored", mode);
    if (status == "accepted") return notification_messages::text(tr, "competition_notification_accepted", mode);
    if (status == "rejected") {
        return notification_messages::with_reason_lines(
            tr, notification_messages::text(tr, "competition_notification_rejected", mode), notification);
    }
    // Hiding has its own reason field and its own line text; "reason" and "reason_note" are not
    // shown here.
    if (status == "hidden") {
        std::string text = notification_messages::text(tr, "competition_notification_hidden", mode);
        const ordered_json& hidden_reason = values::member(notification, "hidden_reason");
        if (values::is_truthy(hidden_reason)) {
            text += "\n" + notification_messages::text(tr, "competition_submission_hidden_reason",
                                                       {{"reason", get_competition_reason_display(tr, hidden_reason)}});
        }
        return text;
    }
    // An unfamiliar event type also gets this far and is judged by its status, so it yields a text
    // if the status is one of those above.
    return std::nullopt;
}

// Each event type touches only its own part of the records, and an unfamiliar type changes
// nothing.
void record_competition_notification_told(const ordered_json& notification, NotifiedRecords& records) {
    const std::string type = notification_event_type(notification);
    if (type == "submission") {
        const ordered_json& new_state = values::member(notification, "new_state");
        const ordered_json& key = values::member(notification, "submission_key");
        if (values::is_truthy(key)) {
            // Indexing by a string throws on a JSON value that is neither object nor null, so a
            // damaged saved value is replaced with an empty object first.
            if (!records.submissions.is_object()) records.submissions = ordered_json::object();
            // A state that is not an object is stored as {}, so the submission still has an entry
            // under its key.
            records.submissions[values::to_text(key)] = new_state.is_object() ? new_state : ordered_json::object();
        }
        const ordered_json& preset = values::member(notification, "preset_id");
        if (preset.is_string() && std::find(config::PRESET_IDS.begin(), config::PRESET_IDS.end(),
                                            preset.get<std::string>()) != config::PRESET_IDS.end()) {
            // Only known presets are passed on. Unlike the entry above, the state is handed over
            // as found, null included.
            records.preset_state.emplace(preset.get<std::string>(), new_state);
        }
        return;
    }
    if (type == "strike") {
        const ordered_json& raw = values::member(notification, "strike_id");
        // Stored as trimmed text, the form in which the check compares strike ids.
        const std::string id = raw.is_null() ? std::string() : values::trim(values::to_text(raw));
        if (id.empty()) return;
        if (!records.strike_ids.is_array()) records.strike_ids = ordered_json::array();
        // Closing a second box for the same strike leaves the list and its order unchanged.
        if (std::find(records.strike_ids.begin(), records.strike_ids.end(), ordered_json(id)) ==
            records.strike_ids.end()) {
            records.strike_ids.push_back(id);
        }
        return;
    }
    if (type == "ban") {
        const ordered_json& raw = values::member(notification, "notification_key");
        const std::string key = raw.is_null() ? std::string() : values::trim(values::to_text(raw));
        // A blank key leaves an earlier ban record in place.
        if (key.empty()) return;
        // The whole record is replaced, so the reason and note of an earlier ban cannot linger
        // beside the new key. plan_ban reads "notification_key" from a saved state of this shape.
        records.ban_state = ordered_json{{"notification_key", key},
                                         {"reason", values::member(notification, "reason")},
                                         {"reason_note", values::member(notification, "reason_note")}};
    }
}

}  // namespace quelvar::competition
