#pragma once
// The history dialog's data as plain rules: the channel's four lists filed as the dialog reads
// them, and the reconciliation of the local history and the tracked submissions with them.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/competition/backend_calls.h"

namespace quelvar::competition {

using ordered_json = nlohmann::ordered_json;

// A history entry's or tracked submission's status as the history and the check compare it: its
// text, "pending" when empty, trimmed and lower-cased.
std::string competition_record_status(const ordered_json& record);
// A history entry's id: its `submission_id` as trimmed text, empty when it has none.
std::string history_entry_id(const ordered_json& entry);

struct HistoryLoad {
    bool lb_lookup_success = false;
    // The channel's public rows by id (as text): an id among them is on the board.
    ordered_json lb_records_by_id = ordered_json::object();
    ordered_json rejected_map = ordered_json::object();  // submission id -> rejected row
    ordered_json restore_rows = ordered_json::array();
    ordered_json strikes_list = ordered_json::array();
};
// A failed call files as an empty list; only the board's failure is told apart.
HistoryLoad assemble_history_load(const BackendAnswer& leaderboard, const BackendAnswer& rejected,
                                  const BackendAnswer& restorable, const BackendAnswer& strikes);

// The board's answer holds a channel's best rows only up to its limit; accepted entries past it
// are looked up by id before anything is hidden, this many ids a request.
inline constexpr std::size_t HISTORY_BOARD_LOOKUP_BATCH = 50;
// Ids of accepted history entries the load did not find on the board, in history order, each
// once, in batches.
std::vector<ordered_json> off_board_accepted_id_batches(const ordered_json& history, const HistoryLoad& load);
// Files the rows a lookup found as on the board.
void add_board_rows(HistoryLoad& load, const ordered_json& rows);

struct TrackedSubmissionUpdate {
    std::string preset_id;
    std::string mode_id;
    ordered_json old_submission;
    ordered_json updated_submission;  // to store with its state recorded as told
};

struct HistoryReconciliation {
    ordered_json history = ordered_json::array();  // newest first
    bool history_changed = false;
    ordered_json restore_map = ordered_json::object();  // replaces the restore requests
    std::vector<TrackedSubmissionUpdate> tracked_updates;
    // An entry changed its status or arrived hidden: the board on show is out of date.
    bool refresh_leaderboard = false;
};

// A preset's tracked submissions by spin mode (a copy; the reconciliation keeps its own).
using TrackedByMode = std::function<ordered_json(const std::string& preset_id)>;

HistoryReconciliation reconcile_competition_history(const HistoryLoad& load, const ordered_json& history,
                                                    const TrackedByMode& tracked_by_mode);

}  // namespace quelvar::competition
