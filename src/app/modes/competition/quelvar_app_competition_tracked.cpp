// The submissions the competition tracks per preset: the last one, the last one of each spin mode,
// the state last announced for the preset, and what the player was told of each submission.
#include <string>

#include "app/hub/quelvar_app.h"
#include "config/constants.h"
#include "core/values.h"
#include "services/competition/notified_state.h"
#include "services/rules/presets.h"

namespace quelvar::app {
namespace quelvar_app_competition_tracked {

using ordered_json = nlohmann::ordered_json;

// Handed back by value, so a caller can alter one field freely; the career's own record changes
// only when the result is stored again.
ordered_json preset_record(const QuelvarApp& app, std::string_view preset_id) {
    return app.get_normalized_preset_progress(values::member(app.progress.preset_progress, preset_id));
}

// Every slot write stores the whole normalised record, so a missing preset comes out complete.
void store_slot(QuelvarApp& app, std::string_view preset_id, const char* field, ordered_json value) {
    // `value` was taken by value, so it stays intact while the record it may have been read from
    // is rebuilt and replaced. The other fields of the preset go back as the normaliser returned
    // them.
    ordered_json record = preset_record(app, preset_id);
    record[field] = std::move(value);
    app.progress.preset_progress[std::string(preset_id)] = std::move(record);
}

// A tracked member as the normalised record holds it: the normaliser keeps each of them as it is
// stored (a null default that nothing rewrites), so it is read without normalising the rest of
// the record, which a long career makes large and every refresh of the board reads through the
// player's own channel.
const ordered_json& stored_member(const QuelvarApp& app, std::string_view preset_id, std::string_view field) {
    // The reference leads into the career's own JSON: copy what must outlast the next store_slot
    // call, which replaces the preset's record.
    return values::member(values::member(app.progress.preset_progress, preset_id), field);
}

// A text, number or array left in a slot reads as null, so callers have just two cases to handle:
// an object or nothing.
ordered_json record_or_null(const ordered_json& value) { return value.is_object() ? value : ordered_json(); }

// An id made only of blanks comes out empty, just as a missing one does, so callers need a single
// test for "no id".
std::string trimmed_id(const ordered_json& record, std::string_view key) {
    const ordered_json& value = values::member(record, key);
    return values::is_truthy(value) ? values::trim(values::to_text(value)) : std::string();
}

}  // namespace quelvar_app_competition_tracked

namespace tracked = quelvar_app_competition_tracked;

ordered_json CompetitionModeMixin::get_last_competition_submission_for_preset(std::string_view preset_id) const {
    return tracked::record_or_null(tracked::stored_member(self(), preset_id, "last_competition_submission"));
}

// The record is stored as given, with no check of its shape; the getter is what turns a non-object
// into null.
void CompetitionModeMixin::set_last_competition_submission_for_preset(std::string_view preset_id,
                                                                      const ordered_json& record) {
    QuelvarApp& app = self();
    tracked::store_slot(app, preset_id, "last_competition_submission", record);
    // The career also keeps a last submission outside the preset records, which stands for the
    // active preset. Both copies are written here so they agree; a record for another preset must
    // not touch it.
    if (preset_id == app.get_active_tournament_preset()) app.progress.last_competition_submission = record;
}

// Unlike the single-record getters this answers an empty object, not null, so a caller can index
// it by mode at once.
ordered_json CompetitionModeMixin::get_last_competition_submissions_by_mode_for_preset(
    std::string_view preset_id) const {
    const ordered_json& by_mode = tracked::stored_member(self(), preset_id, "last_competition_submissions_by_mode");
    return by_mode.is_object() ? by_mode : ordered_json::object();
}

// Replaces the records of all modes together: a caller changing one mode has to read the object,
// edit it and pass it back whole. Anything but an object empties the slot.
void CompetitionModeMixin::set_last_competition_submissions_by_mode_for_preset(std::string_view preset_id,
                                                                               const ordered_json& by_mode) {
    tracked::store_slot(self(), preset_id, "last_competition_submissions_by_mode",
                        by_mode.is_object() ? by_mode : ordered_json::object());
}

// The mode's entry is replaced in every case, the preset's last submission only when the ids
// agree. With a last id of "a1", a record "b2" changes its mode's entry alone, while a newer state
// of "a1" changes both.
void CompetitionModeMixin::_update_tracked_submission_for_preset(std::string_view preset_id, std::string_view mode_id,
                                                                 const ordered_json& record) {
    ordered_json by_mode = get_last_competition_submissions_by_mode_for_preset(preset_id);
    by_mode[std::string(mode_id)] = record;
    set_last_competition_submissions_by_mode_for_preset(preset_id, by_mode);
    // Only the same submission replaces the last one: a record of another mode leaves it alone.
    const ordered_json last = get_last_competition_submission_for_preset(preset_id);
    const std::string last_id = tracked::trimmed_id(last, "id");
    // Without the test for an empty id, two records that both lack one would compare equal and the
    // last submission would be overwritten.
    if (last.empty() || last_id.empty() || last_id != tracked::trimmed_id(record, "id")) return;
    set_last_competition_submission_for_preset(preset_id, record);
}

ordered_json CompetitionModeMixin::get_last_competition_notified_state_for_preset(std::string_view preset_id) const {
    return tracked::record_or_null(tracked::stored_member(self(), preset_id, "last_competition_notified_state"));
}

// Passing null, or anything but an object, clears what was announced.
void CompetitionModeMixin::set_last_competition_notified_state_for_preset(std::string_view preset_id,
                                                                          const ordered_json& state) {
    tracked::store_slot(self(), preset_id, "last_competition_notified_state", tracked::record_or_null(state));
}

std::optional<ordered_json> CompetitionModeMixin::get_competition_submission_record() const {
    ordered_json record = get_last_competition_submission_for_preset(rules::COMPETITION_PRESET_ID);
    if (record.is_null()) return std::nullopt;
    return record;
}

void CompetitionModeMixin::set_competition_submission_record(const ordered_json& record) {
    set_last_competition_submission_for_preset(rules::COMPETITION_PRESET_ID, record);
}

// Looks in the mode's own slot first, then at the preset's last submission, and answers null when
// neither belongs to the mode. An unknown preset falls back to the competition's preset, an
// unknown mode to the spin mode now selected.
ordered_json CompetitionModeMixin::get_competition_submission_record_for_mode(std::string_view mode_id,
                                                                              std::string_view preset_id) const {
    const std::string preset(rules::is_preset_id(preset_id) ? preset_id : rules::COMPETITION_PRESET_ID);
    const std::string mode =
        config::find_spin_mode(mode_id) ? std::string(mode_id) : self().competition.competition_spin_mode;
    const ordered_json by_mode = get_last_competition_submissions_by_mode_for_preset(preset);
    const ordered_json& of_mode = values::member(by_mode, mode);
    if (of_mode.is_object()) return of_mode;
    const ordered_json last = get_last_competition_submission_for_preset(preset);
    const ordered_json& result = values::member(last, "result");
    // The last submission may answer for a mode without an entry, but only if its result names
    // that very mode; otherwise another mode's submission would be shown for this one.
    if (result.is_object() && values::member(result, "mode_id") == mode) return last;
    return nullptr;
}

// "id" wins when both are present. A record with a blank "id" and a "submission_id" of "s7" gives
// "s7"; with neither the answer is empty, which callers take as untrackable.
std::string CompetitionModeMixin::get_competition_submission_id(const ordered_json& record) {
    std::string id = tracked::trimmed_id(record, "id");
    return id.empty() ? tracked::trimmed_id(record, "submission_id") : id;
}

ordered_json CompetitionModeMixin::get_competition_notified_state_for_submission(const ordered_json& record) const {
    const std::string id = get_competition_submission_id(record);
    if (id.empty()) return nullptr;
    return tracked::record_or_null(values::member(self().competition.competition_notified_submissions, id));
}

// True only when the stored state really changed. It is false for a record without an id, for one
// that yields no state, and for a state equal to the one already kept. Nothing is saved to disk
// here.
bool CompetitionModeMixin::set_competition_notified_state_for_submission(const ordered_json& record) {
    const std::string id = get_competition_submission_id(record);
    if (id.empty()) return false;
    ordered_json state = competition::build_submission_state(record);
    if (state.is_null()) return false;
    ordered_json& notified = self().competition.competition_notified_submissions;
    // Indexing by a text key throws on a JSON array or plain value, so anything but an object
    // starts over as an empty one.
    if (!notified.is_object()) notified = ordered_json::object();
    if (competition::is_same_submission_state(values::member(notified, id), state)) return false;
    notified[id] = std::move(state);
    return true;
}

}  // namespace quelvar::app
