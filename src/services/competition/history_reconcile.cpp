/*
 * Merges a channel's board, rejected and restorable rows into its local history and carries status
 * changes over to the tracked submissions. assemble_history_load files the answers;
 * off_board_accepted_id_batches then names the accepted entries the board lacks, and rows found
 * for them must go in through add_board_rows before reconcile_competition_history runs, which
 * takes a still absent id as hidden. The reconciliation works on copies: it moves the status of
 * known entries, adds unknown rows, then turns the transitions into tracked updates. Storing the
 * results is left to the caller.
 */
#include "services/competition/history_reconcile.h"

#include <map>
#include <set>

#include "core/values.h"
#include "services/profile/channel_icon.h"

namespace quelvar::competition {

std::string history_entry_id(const ordered_json& entry) { return profile::record_text(entry, "submission_id"); }

std::string competition_record_status(const ordered_json& record) {
    const ordered_json& status = values::member(record, "status");
    return values::trim_lower(values::is_truthy(status) ? values::to_text(status) : std::string("pending"));
}

namespace history_reconcile {

// Nineteen characters hold a date and time down to the second, as in YYYY-MM-DDTHH:MM:SS; a
// fraction or zone after that is cut off.
constexpr std::size_t kDateTextLength = 19;

// Both passes over the restore rows take their id from here, so the restore map and the added
// entries agree on which submission a row stands for.
std::string restorable_row_id(const ordered_json& row) {
    const std::string id = profile::record_text(row, "submission_id");
    return id.empty() ? profile::record_text(row, "id") : id;
}

std::string date_text(const ordered_json& value) {
    return values::is_truthy(value) ? values::truncate_code_points(values::to_text(value), kDateTextLength)
                                    : std::string();
}

// Returns a reference, either into the answer or to the static empty list, so the answer must
// outlive its use. A successful answer whose data is no array also reads as empty.
const ordered_json& list_or_empty(const BackendAnswer& answer) {
    static const ordered_json empty = ordered_json::array();
    return answer.success && answer.data.is_array() ? answer.data : empty;
}

ordered_json board_row(const HistoryLoad& load, const std::string& id) {
    // The contains check has to come first: operator[] on a const JSON object must not be given an
    // absent key.
    return load.lb_records_by_id.is_object() && load.lb_records_by_id.contains(id) ? load.lb_records_by_id[id]
                                                                                   : ordered_json();
}

bool on_board(const HistoryLoad& load, const std::string& id) {
    return load.lb_records_by_id.is_object() && load.lb_records_by_id.contains(id);
}

// The status pass over one entry: the pair it adds to the transitions, when a rule applied.
bool move_entry_status(ordered_json& entry, const HistoryLoad& load, const ordered_json& restore_map,
                       ordered_json& transition_row) {
    const std::string id = history_entry_id(entry);
    if (id.empty()) return false;
    const std::string status = competition_record_status(entry);
    const bool restorable = restore_map.contains(id);
    // Only the two moves to "accepted" fill this in, because only then is there a board row whose
    // avatar fields can be passed on to the tracked submission.
    transition_row = nullptr;
    // At most one branch applies, and their order settles conflicts: a pending id that is on the
    // board and also rejected or restorable becomes accepted, because the board is asked first.
    if (status == "pending" && on_board(load, id)) {
        entry["status"] = "accepted";
        entry.erase("hidden_reason");
        transition_row = board_row(load, id);
    } else if (status == "pending" && load.rejected_map.is_object() && load.rejected_map.contains(id)) {
        entry["status"] = "rejected";
        entry["reason_code"] = values::member(load.rejected_map[id], "reason");
        entry.erase("hidden_reason");
    } else if (status == "accepted" && load.lb_lookup_success && !on_board(load, id)) {
        // This move needs a successful board lookup. After a failed one the board is empty and
        // every accepted entry would look absent. Without a restore row the reason is stored as
        // null.
        entry["status"] = "hidden";
        entry["hidden_reason"] = restorable ? values::member(restore_map[id], "hidden_reason") : ordered_json();
    } else if (status == "hidden" && on_board(load, id)) {
        entry["status"] = "accepted";
        entry.erase("hidden_reason");
        transition_row = board_row(load, id);
    } else if (restorable && status != "hidden") {
        // Reached by restorable entries that no earlier rule moved, such as a rejected one.
        // Entries already hidden are kept out, so loading the same lists again reports no new
        // transition for them.
        entry["status"] = "hidden";
        entry["hidden_reason"] = values::member(restore_map[id], "hidden_reason");
    } else {
        return false;
    }
    return true;
}

// Fields the row lacks are written as null. The caller adds the status and whatever else belongs
// to it, and rejected rows go without the time and restarts keys.
ordered_json new_entry(const std::string& id, const ordered_json& row, bool with_run_fields) {
    ordered_json entry = ordered_json::object();
    entry["submission_id"] = id;
    for (const char* field : {"preset_id", "mode_id", "score"}) entry[field] = values::member(row, field);
    if (with_run_fields) {
        for (const char* field : {"time_seconds", "restarts"}) entry[field] = values::member(row, field);
    }
    return entry;
}

// Splits the history's single status in two for the tracked record: a "hidden" entry is stored as
// status "accepted" with visibility "hidden" and its reason, and any other status is copied with
// visibility "public". Fields not named here survive through the copy.
ordered_json updated_tracked_submission(const ordered_json& tracked, const ordered_json& entry,
                                        const ordered_json& row) {
    ordered_json updated = tracked;
    const std::string status = competition_record_status(entry);
    if (status == "hidden") {
        updated["status"] = "accepted";
        updated["leaderboard_visibility"] = "hidden";
        updated["leaderboard_hidden_reason"] = values::member(entry, "hidden_reason");
    } else {
        updated["status"] = status;
        updated["leaderboard_visibility"] = "public";
        updated["leaderboard_hidden_reason"] = nullptr;
        updated["reason"] = status == "rejected" ? values::member(entry, "reason_code") : ordered_json();
    }
    if (values::is_truthy(row)) {
        for (const char* field :
             {"public_avatar_id", "public_avatar_source", "youtube_channel_thumbnail_url", "avatar_updated_at"}) {
            const ordered_json& value = values::member(row, field);
            // An empty avatar field in the board row leaves the stored value in place instead of
            // wiping it.
            if (values::is_truthy(value)) updated[field] = value;
        }
    }
    return updated;
}

}  // namespace history_reconcile

HistoryLoad assemble_history_load(const BackendAnswer& leaderboard, const BackendAnswer& rejected,
                                  const BackendAnswer& restorable, const BackendAnswer& strikes) {
    HistoryLoad load;
    load.lb_lookup_success = leaderboard.success;
    add_board_rows(load, history_reconcile::list_or_empty(leaderboard));
    for (const ordered_json& row : history_reconcile::list_or_empty(rejected)) {
        const ordered_json& submission_id = values::member(row, "submission_id");
        const ordered_json& id = values::is_truthy(submission_id) ? submission_id : values::member(row, "id");
        // When several rows share an id, the last one stays.
        if (values::is_truthy(id)) load.rejected_map[values::to_text(id)] = row;
    }
    load.restore_rows = history_reconcile::list_or_empty(restorable);
    load.strikes_list = history_reconcile::list_or_empty(strikes);
    return load;
}

void add_board_rows(HistoryLoad& load, const ordered_json& rows) {
    if (!rows.is_array()) return;
    // Writing by text key into a JSON array or plain value would throw, so anything but an object
    // is replaced first.
    if (!load.lb_records_by_id.is_object()) load.lb_records_by_id = ordered_json::object();
    for (const ordered_json& row : rows) {
        const ordered_json& id = values::member(row, "id");
        if (values::is_truthy(id)) load.lb_records_by_id[values::to_text(id)] = row;
    }
}

std::vector<ordered_json> off_board_accepted_id_batches(const ordered_json& history, const HistoryLoad& load) {
    std::vector<ordered_json> batches;
    // After a failed board lookup no entry is hidden for being absent, so there is nothing to look
    // up.
    if (!load.lb_lookup_success || !history.is_array()) return batches;
    std::set<std::string> seen;
    for (const ordered_json& entry : history) {
        const std::string id = history_entry_id(entry);
        if (id.empty() || competition_record_status(entry) != "accepted") continue;
        if (history_reconcile::on_board(load, id) || !seen.insert(id).second) continue;
        // A batch is opened only when an id is waiting to go in, so none is ever empty: 120 ids
        // give batches of 50, 50 and 20.
        if (batches.empty() || batches.back().size() >= HISTORY_BOARD_LOOKUP_BATCH) {
            batches.push_back(ordered_json::array());
        }
        batches.back().push_back(id);
    }
    return batches;
}

HistoryReconciliation reconcile_competition_history(const HistoryLoad& load, const ordered_json& history,
                                                    const TrackedByMode& tracked_by_mode) {
    HistoryReconciliation out;
    if (load.restore_rows.is_array()) {
        for (const ordered_json& row : load.restore_rows) {
            const std::string id = history_reconcile::restorable_row_id(row);
            if (id.empty()) continue;
            // The map has to be complete before the status pass below, which reads the hidden
            // reasons from it.
            out.restore_map[id] = ordered_json{{"status", values::member(row, "restore_status")},
                                               {"hidden_reason", values::member(row, "leaderboard_hidden_reason")}};
        }
    }
    if (history.is_array()) out.history = history;

    // Entries whose status moved, with the board row that moved them there (or null).
    std::vector<std::pair<std::size_t, ordered_json>> moved;
    for (std::size_t i = 0; i < out.history.size(); ++i) {
        ordered_json& entry = out.history[i];
        // An entry that is no object is skipped here but still carried over into the result.
        if (!entry.is_object()) continue;
        ordered_json row;
        if (history_reconcile::move_entry_status(entry, load, out.restore_map, row)) moved.emplace_back(i, row);
    }

    // Holds the ids already in the history and takes in each one as it is added, so an id found in
    // several lists gives one entry. The list read first wins: restorable, then board, then
    // rejected.
    std::set<std::string> history_ids;
    for (const ordered_json& entry : out.history) history_ids.insert(history_entry_id(entry));
    // Everything new goes to the front: the newest additions end up first.
    std::vector<ordered_json> added;
    // Hidden arrivals are added before the other kinds, so they are exactly the first
    // arrived_hidden elements of added. The transitions rely on that; adding anything ahead of
    // this loop would break it.
    std::size_t arrived_hidden = 0;
    for (const ordered_json& row : load.restore_rows.is_array() ? load.restore_rows : ordered_json::array()) {
        const std::string id = history_reconcile::restorable_row_id(row);
        if (id.empty() || !history_ids.insert(id).second) continue;
        ordered_json entry = history_reconcile::new_entry(id, row, true);
        entry["status"] = "hidden";
        entry["hidden_reason"] = values::member(row, "leaderboard_hidden_reason");
        entry["created_at"] = history_reconcile::date_text(values::member(row, "created_at"));
        added.push_back(std::move(entry));
        ++arrived_hidden;
    }
    if (load.lb_records_by_id.is_object()) {
        for (const auto& [id, row] : load.lb_records_by_id.items()) {
            if (id.empty() || !history_ids.insert(id).second) continue;
            ordered_json entry = history_reconcile::new_entry(id, row, true);
            entry["status"] = "accepted";
            entry["created_at"] = history_reconcile::date_text(values::member(row, "created_at"));
            added.push_back(std::move(entry));
        }
    }
    if (load.rejected_map.is_object()) {
        for (const auto& [id, row] : load.rejected_map.items()) {
            if (id.empty() || !history_ids.insert(id).second) continue;
            ordered_json entry = history_reconcile::new_entry(id, row, false);
            entry["status"] = "rejected";
            entry["reason_code"] = values::member(row, "reason");
            added.push_back(std::move(entry));
        }
    }
    out.history_changed = !moved.empty() || !added.empty();
    // Transitions in their order: the moved entries, then the ones that arrived hidden. Both
    // are read before the new entries shift the old ones back.
    std::vector<std::pair<ordered_json, ordered_json>> transitions;
    for (const auto& [index, row] : moved) transitions.emplace_back(out.history[index], row);
    for (std::size_t i = 0; i < arrived_hidden; ++i) transitions.emplace_back(added[i], nullptr);
    ordered_json reconciled = ordered_json::array();
    // With H1, H2, A1 and R1 added in that order and E1 already there, the result is R1, A1, H2,
    // H1, E1.
    for (auto it = added.rbegin(); it != added.rend(); ++it) reconciled.push_back(*it);
    for (ordered_json& entry : out.history) reconciled.push_back(std::move(entry));
    out.history = std::move(reconciled);
    // New accepted or rejected entries make no transition, so on their own they change the history
    // without asking for a board refresh.
    out.refresh_leaderboard = !transitions.empty();

    // Each preset is asked for once and its modes are then kept here with the updates applied, so
    // a second transition of the same preset and mode builds on the first.
    std::map<std::string, ordered_json> tracked_by_preset;
    for (const auto& [entry, row] : transitions) {
        const ordered_json& preset_value = values::member(entry, "preset_id");
        const ordered_json& mode_value = values::member(entry, "mode_id");
        if (!values::is_truthy(preset_value) || !values::is_truthy(mode_value)) continue;
        const std::string preset_id = values::to_text(preset_value);
        const std::string mode_id = values::to_text(mode_value);
        auto found = tracked_by_preset.find(preset_id);
        if (found == tracked_by_preset.end()) {
            // Calling an empty std::function throws, so without a callback every preset simply has
            // nothing tracked.
            ordered_json modes = tracked_by_mode ? tracked_by_mode(preset_id) : ordered_json();
            found = tracked_by_preset.emplace(preset_id, modes.is_object() ? modes : ordered_json::object()).first;
        }
        ordered_json& modes = found->second;
        // This must be a copy: the slot in modes is overwritten below, while the old submission
        // still has to go into the update.
        const ordered_json tracked = values::member(modes, mode_id);
        if (!values::is_truthy(tracked) || !tracked.is_object()) continue;
        // A mode holds one tracked submission, so a transition of a different submission in the
        // same mode must leave it alone.
        if (profile::record_text(tracked, "id") != history_entry_id(entry)) continue;
        ordered_json updated = history_reconcile::updated_tracked_submission(tracked, entry, row);
        modes[mode_id] = updated;
        out.tracked_updates.push_back({preset_id, mode_id, tracked, std::move(updated)});
    }
    return out;
}

}  // namespace quelvar::competition
