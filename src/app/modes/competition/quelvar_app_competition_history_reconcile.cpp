// The history window's loaded lists brought into the hub: the channel's history stored back
// (the history read is a copy), the tracked submissions of the entries that moved, their state
// recorded as told so that the notification check does not tell it again, the channel icon the
// profile may adopt, one save, and the restore requests as the backend now reports them.
#include <string>

#include "app/hub/quelvar_app.h"

namespace quelvar::app {

competition::HistoryReconciliation CompetitionModeMixin::reconcile_competition_history_with_backend(
    const std::string& channel_id, const competition::HistoryLoad& load) {
    QuelvarApp& app = self();
    state::Competition& c = app.competition;
    competition::HistoryReconciliation reconciled = competition::reconcile_competition_history(
        load, get_competition_submission_history(channel_id),
        [this](const std::string& preset_id) { return get_last_competition_submissions_by_mode_for_preset(preset_id); });
    if (reconciled.history_changed) {
        if (!c.competition_submission_history.is_object()) {
            c.competition_submission_history = nlohmann::ordered_json::object();
        }
        c.competition_submission_history[channel_id] = reconciled.history;
    }
    for (const competition::TrackedSubmissionUpdate& update : reconciled.tracked_updates) {
        apply_competition_submission_status_update(update.preset_id, update.mode_id, update.old_submission,
                                                   update.updated_submission, /*mark_notified=*/true,
                                                   /*update_history=*/false);
        nlohmann::ordered_json records = nlohmann::ordered_json::array({update.updated_submission});
        if (!app.maybe_auto_select_youtube_icon_from_records(records)) continue;
        // The profile now shows the channel icon, and the record says so.
        _update_tracked_submission_for_preset(update.preset_id, update.mode_id, records[0]);
        app.update_profile_block();
        app.queue_youtube_avatar_downloads_for_records(records);
    }
    // The screen shows the tracked submission too: it reads what the window reads, and a "sent, it
    // waits for review" line goes once the moderators' decision is known.
    if (!reconciled.tracked_updates.empty()) app.update_competition_submission_status();
    if (reconciled.history_changed) app.save_tournament();
    c.competition_restore_requests_by_submission = reconciled.restore_map;
    return reconciled;
}

}  // namespace quelvar::app
