#pragma once
// The notification check as plain rules: what its worker asks the backend and how it files the
// answers, and what its finish makes of them (the four steps a tracked submission can take, the
// ban and strikes of the channel, and the notifications to queue). The hub carries the plan out.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/competition/backend_calls.h"

namespace quelvar::competition {

using ordered_json = nlohmann::ordered_json;

// One tracked submission, by preset and spin mode, as the check found it at its start.
struct CheckSlot {
    std::string preset_id;
    std::string mode_id;
    ordered_json submission;
};
using CheckSnapshot = std::vector<CheckSlot>;

// The ids to look up on the board, in slot order (the client trims and de-duplicates them).
ordered_json snapshot_submission_ids(const CheckSnapshot& snapshot);
// Some tracked submission still awaits review: only then is the rejected list worth asking.
bool snapshot_has_pending(const CheckSnapshot& snapshot);

// The backend's answers; a channel's three are asked only when a channel is tracked, the
// rejected list only when something is pending as well.
struct NotificationCheckAnswers {
    BackendAnswer leaderboard;
    std::optional<BackendAnswer> channel_status;
    std::optional<BackendAnswer> strikes;
    std::optional<BackendAnswer> rejected;
};

struct CheckSlotResult {
    std::string preset_id;
    std::string mode_id;
    ordered_json old_submission;
    ordered_json leaderboard_entry;  // the submission's public row, or null
    // The lookup succeeded for an id: only then does a missing row mean "not on the board".
    bool leaderboard_searched = false;
};

struct NotificationCheckResults {
    std::vector<CheckSlotResult> preset_results;
    std::string tracked_channel_id;
    bool channel_success = false;
    ordered_json channel_response;                        // the access answer, or null
    ordered_json active_strikes = ordered_json::array();  // rows whose status is exactly "active"
    ordered_json rejected_map = ordered_json::object();   // submission id -> rejection reason
};

// Files the answers; rows that are not records are passed over.
NotificationCheckResults assemble_notification_check_results(const CheckSnapshot& snapshot,
                                                             const std::string& tracked_channel_id,
                                                             const NotificationCheckAnswers& answers);

enum class SubmissionTransition { None, PendingToRejected, PendingToAccepted, AcceptedToHidden, HiddenToRestored };

// The first step that applies to a slot; a rejection wins over a row on the board.
SubmissionTransition classify_submission_transition(const CheckSlotResult& slot, const ordered_json& rejected_map);
// A new record: the old one with the step's changes.
ordered_json apply_submission_transition(SubmissionTransition transition, const CheckSlotResult& slot,
                                         const ordered_json& rejected_map);
// Every step but a rejection changes what the public board shows.
bool transition_affects_leaderboard(SubmissionTransition transition);

struct SlotUpdate {
    std::string preset_id;
    std::string mode_id;
    SubmissionTransition transition = SubmissionTransition::None;
    ordered_json old_submission;
    ordered_json updated_submission;
};

// What the finish reads from the hub.
struct NotificationCheckContext {
    // The state last told for a submission, or null (looked up by its id, else submission id).
    std::function<ordered_json(const ordered_json& submission)> notified_state_for;
    // The record the slot tracks now; a slot that moved on to another submission is left alone.
    std::function<ordered_json(const std::string& preset_id, const std::string& mode_id)> tracked_now;
    ordered_json saved_ban_state;
    ordered_json notified_strike_ids = ordered_json::array();
    // The notification whose box is open (it has left the queue but is not recorded yet), or
    // null: the same news is not queued a second time behind it.
    ordered_json notification_on_show;
};

struct NotificationCheckPlan {
    std::vector<SlotUpdate> updates;  // to apply in order, the history entry with each
    // Submission news in slot order (a step's, or one still untold from an earlier run), then a
    // ban, then strikes in the backend's order.
    ordered_json notifications = ordered_json::array();
    std::vector<std::string> affected_modes;  // distinct, first seen first
    bool clear_ban_state = false;
    std::vector<std::string> log_lines;
};

NotificationCheckPlan plan_notification_check_finish(const NotificationCheckResults& results,
                                                     const NotificationCheckContext& context);

}  // namespace quelvar::competition
