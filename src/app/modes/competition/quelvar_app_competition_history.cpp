// The per-channel history of the player's submissions, newest first, and the one way a status
// change reaches the tracked records, the notified states and that history.
#include <cstddef>
#include <string>

#include "app/hub/quelvar_app.h"
#include "core/values.h"

namespace quelvar::app {
namespace quelvar_app_competition_history {

using ordered_json = nlohmann::ordered_json;

// Adding an entry keeps this many per channel; the oldest fall off.
constexpr std::size_t HISTORY_ENTRIES_PER_CHANNEL = 200;

// Null becomes empty text, so the callers can test for a missing id with empty().
std::string text_of(const ordered_json& value) {
    return value.is_null() ? std::string() : values::to_text(value);
}

// Ids are compared and used as keys in this form where stray blanks must not matter: " abc " and
// "abc" then name the same submission.
std::string trimmed_text_of(const ordered_json& value) {
    return values::trim(text_of(value));
}

// The map for writing. A stored value of another kind is replaced by an empty object first,
// because indexing an array or a text with a string key throws. The reference points into the
// hub's state, so changes through it take effect at once.
ordered_json& history_map(QuelvarApp& app) {
    ordered_json& history = app.competition.competition_submission_history;
    if (!history.is_object()) history = ordered_json::object();
    return history;
}

// The channel's list; anything stored that is not a list reads as none.
ordered_json list_of(const QuelvarApp& app, const std::string& channel) {
    // The result is a copy: editing it changes nothing until it is stored back through
    // history_map.
    const ordered_json& list = values::member(app.competition.competition_submission_history, channel);
    return list.is_array() ? list : ordered_json::array();
}

// Only the entry's id is trimmed here; the caller must pass submission_id already trimmed. Entries
// that are not objects simply do not match.
bool belongs_to(const ordered_json& entry, const std::string& submission_id) {
    return entry.is_object() && trimmed_text_of(values::member(entry, "submission_id")) == submission_id;
}

// Returns an iterator into the caller's list, or end() when nothing matches. With duplicate ids
// the one nearest the front is found and the others stay as they are.
ordered_json::iterator first_entry_of(ordered_json& list, const std::string& submission_id) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (belongs_to(*it, submission_id)) return it;
    }
    return list.end();
}

// With 200 entries stored, the insert makes 201 and the erase from position 200 drops the last
// one. A stored list of 250 grows to 251 and loses 51, so an overlong list is cut back on the next
// addition.
void push_front_trimmed(QuelvarApp& app, const std::string& channel, const ordered_json& entry) {
    ordered_json list = list_of(app, channel);
    list.insert(list.begin(), entry);
    if (list.size() > HISTORY_ENTRIES_PER_CHANNEL) {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(HISTORY_ENTRIES_PER_CHANNEL), list.end());
    }
    history_map(app)[channel] = std::move(list);
}

}  // namespace quelvar_app_competition_history

namespace history = quelvar_app_competition_history;

ordered_json CompetitionModeMixin::get_competition_submission_history(const ordered_json& channel_id) const {
    return history::list_of(self(), history::text_of(channel_id));
}

// Adds without looking for an existing entry, so the same submission added twice appears twice.
// The upsert below is the way to avoid that.
void CompetitionModeMixin::append_competition_submission_history(const ordered_json& channel_id,
                                                                 const ordered_json& entry) {
    history::push_front_trimmed(self(), history::text_of(channel_id), entry);
}

// Erasing a channel that has no history does nothing.
void CompetitionModeMixin::clear_competition_submission_history(const ordered_json& channel_id) {
    history::history_map(self()).erase(history::text_of(channel_id));
}

// Merges the updates into an entry that already exists and never creates one. If an entry has
// status "pending" and reason_code "x", the updates {status: "approved", reason_code: null}
// overwrite the first, remove the second and return true; repeating them returns false. Empty ids,
// updates that are not an object and unknown submissions also return false.
bool CompetitionModeMixin::update_competition_submission_history_entry(const ordered_json& channel_id,
                                                                       const ordered_json& submission_id,
                                                                       const ordered_json& updates) {
    const std::string channel = history::trimmed_text_of(channel_id);
    const std::string id = history::trimmed_text_of(submission_id);
    if (channel.empty() || id.empty() || !updates.is_object()) return false;
    ordered_json list = history::list_of(self(), channel);
    // The iterator points into the local copy, so the edits below reach the hub only when the list
    // is stored at the end.
    const auto entry = history::first_entry_of(list, id);
    if (entry == list.end()) return false;
    bool changed = false;
    for (const auto& [key, value] : updates.items()) {
        if (value.is_null()) {
            // Null takes the key away; the empty text is a value like any other.
            changed = entry->erase(key) > 0 || changed;
        } else if (!entry->contains(key) || (*entry)[key] != value) {
            (*entry)[key] = value;
            changed = true;
        }
    }
    // Moving the list out ends the use of the entry iterator, so nothing may read through it
    // afterwards.
    if (changed) history::history_map(self())[channel] = std::move(list);
    return changed;
}

// Puts an unknown submission at the front and merges a known one where it stands, without moving
// it. Unlike the update above, a null is stored as a value here, and keys the new entry lacks are
// kept. Returns true only when something was added or altered.
bool CompetitionModeMixin::upsert_competition_submission_history_entry(const ordered_json& channel_id,
                                                                       const ordered_json& entry) {
    const std::string channel = history::trimmed_text_of(channel_id);
    const std::string id = history::trimmed_text_of(values::member(entry, "submission_id"));
    if (channel.empty() || id.empty()) return false;
    ordered_json list = history::list_of(self(), channel);
    const auto known = history::first_entry_of(list, id);
    if (known == list.end()) {
        history::push_front_trimmed(self(), channel, entry);
        return true;
    }
    bool changed = false;
    for (const auto& [key, value] : entry.items()) {
        // The contains test must come first: operator[] would insert a null for a missing key, and
        // a null value would then look unchanged and go unreported.
        if (known->contains(key) && (*known)[key] == value) continue;
        (*known)[key] = value;
        changed = true;
    }
    if (changed) history::history_map(self())[channel] = std::move(list);
    return changed;
}

// Writes the tracked record first, then the notified state if asked, then the history entry if
// asked. The result covers only the last two: a change to the tracked record alone returns false.
bool CompetitionModeMixin::apply_competition_submission_status_update(std::string_view preset_id,
                                                                      std::string_view mode_id,
                                                                      const ordered_json& old_record,
                                                                      const ordered_json& updated_record,
                                                                      bool mark_notified, bool update_history) {
    _update_tracked_submission_for_preset(preset_id, mode_id, updated_record);
    // With mark_notified false the call is short-circuited and the notified state stays untouched.
    const bool notified_changed = mark_notified && set_competition_notified_state_for_submission(updated_record);
    if (!update_history) return notified_changed;

    const std::string id = get_competition_submission_id(updated_record);
    std::string channel = history::trimmed_text_of(values::member(updated_record, "youtube_channel_id"));
    // The updated record may come without a channel id, so the earlier record supplies it; without
    // either, the history step is skipped.
    if (channel.empty()) channel = history::trimmed_text_of(values::member(old_record, "youtube_channel_id"));
    if (id.empty() || channel.empty()) return notified_changed;

    const ordered_json& stored_status = values::member(updated_record, "status");
    // A missing or empty status counts as "pending".
    const std::string status =
        values::trim_lower(values::is_truthy(stored_status) ? values::to_text(stored_status) : std::string("pending"));
    // Being hidden overrides the review status in the history: a record with status "approved" and
    // visibility "hidden" is stored as "hidden".
    const bool hidden = values::member(updated_record, "leaderboard_visibility") == "hidden";
    // A null reason is meaningful here, as the update removes that key and so clears a reason left
    // from an earlier state.
    const ordered_json updates = {{"status", hidden ? std::string("hidden") : status},
                                  {"reason_code", values::member(updated_record, "reason")},
                                  {"hidden_reason", values::member(updated_record, "leaderboard_hidden_reason")}};
    // Changes only an entry already in the history; a submission not listed there is not added by
    // a status update.
    const bool history_changed = update_competition_submission_history_entry(channel, id, updates);
    return notified_changed || history_changed;
}

void CompetitionModeMixin::update_competition_history_button() {
    // Nothing while there is no competition screen to refresh.
    const auto& refresh = self().mode_screens.refresh_custom_tk_competition_frame;
    if (refresh) refresh("submission", false);
}

}  // namespace quelvar::app
