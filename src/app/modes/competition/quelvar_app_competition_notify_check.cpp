// The notification check on the hub: one at a time, a snapshot of the tracked submissions and
// the channel handed to a worker that asks the backend, and a finish on the UI thread that
// carries out the rules' plan (tracked records and history, the leaderboard cache, the ban
// state, one save) and queues what the player has not been told.
#include <exception>
#include <string>
#include <utility>

#include "app/hub/quelvar_app.h"
#include "app/hub/steam_readiness.h"
#include "app/shell/crash_guard.h"
#include "config/constants.h"
#include "core/values.h"
#include "services/competition/backend_calls.h"
#include "services/competition/competition_rules.h"
#include "services/competition/leaderboard_cache.h"

namespace quelvar::app {
namespace quelvar_app_competition_notify_check {

using ordered_json = nlohmann::ordered_json;

// Gathers news about tracked submissions in three steps: the entry method copies what it needs out
// of the hub, the worker step turns that copy into results without touching hub state, and the
// finish step applies a plan computed from those results. An in-progress flag, raised just before
// the worker starts and lowered by the finish, ties the steps together. The finish changes records
// first, then the leaderboard cache and ban state, then saves, and queues notifications last.
std::string tracked_channel_of(const QuelvarApp& app) {
    return values::trim(app.competition.primary_competition_channel_id.value_or(""));
}

// Drops the cached rows of every board the changes touched; the board on show loads afresh.
void drop_affected_boards(QuelvarApp& app, const std::vector<std::string>& affected_modes) {
    if (affected_modes.empty()) return;
    state::Competition& c = app.competition;
    // Keys are compared rather than mode names, since the cache and the board on show are both
    // addressed by key.
    const competition::LeaderboardKey on_show = competition::get_leaderboard_key(c.competition_spin_mode);
    bool refresh_on_show = false;
    for (const std::string& mode : affected_modes) {
        const competition::LeaderboardKey key = competition::get_leaderboard_key(mode);
        if (c.competition_leaderboard_cache) std::ignore = c.competition_leaderboard_cache->erase(key);
        refresh_on_show = refresh_on_show || key == on_show;
    }
    // Reloading waits until the loop has erased every affected key, and happens once however many
    // modes match. With modes A and B affected and B on show, both are erased and one refresh
    // follows.
    if (refresh_on_show) app.refresh_competition_leaderboard(true);
}

}  // namespace quelvar_app_competition_notify_check

namespace notify_check = quelvar_app_competition_notify_check;

// Runs up to the worker start and returns without waiting. Both skip paths return before the flag
// is raised, so a skipped check leaves nothing to undo.
void CompetitionModeMixin::check_competition_notifications_for_all_presets() {
    QuelvarApp& app = self();
    state::Competition& c = app.competition;
    if (c.competition_notification_check_in_progress) {
        app.log_event("Competition notifications check: skipped because a check is already in progress");
        return;
    }
    const std::string channel = notify_check::tracked_channel_of(app);
    competition::CheckSnapshot snapshot;
    bool any_tracked = false;
    for (const std::string_view preset : config::PRESET_IDS) {
        // The map needs a name here: items() refers to it, and the loop below would otherwise walk
        // a destroyed temporary.
        const ordered_json by_mode = get_last_competition_submissions_by_mode_for_preset(preset);
        // Looks at the map and not at its records, so a preset whose only entry is null still
        // counts as tracked while adding nothing to the snapshot.
        any_tracked = any_tracked || !by_mode.empty();
        for (const auto& [mode, record] : by_mode.items()) {
            if (values::is_truthy(record)) snapshot.push_back({std::string(preset), mode, record});
        }
    }
    // A channel alone is enough to go on, because its status and strikes are asked for by channel
    // id and need no submission.
    if (!any_tracked && channel.empty()) {
        app.log_event("Competition notifications check: skipped because there are no saved submissions or tracked channel");
        return;
    }
    c.competition_notification_check_in_progress = true;
    app.log_event("Competition notifications check: started | tracked_channel_id=" +
                  (channel.empty() ? std::string("None") : channel) +
                  " | snapshot_entries=" + std::to_string(snapshot.size()));
    // Everything the worker reads is captured by value, so changes to the hub during the requests
    // do not reach it. The hub itself is reached through hand_back.
    spawn_worker("CompetitionNotificationCheck", [hand_back = HubHandBack(app, app.lifetime_context()),
                                                  snapshot = std::move(snapshot), channel,
                                                  client = get_competition_backend_client()] {
        // Stays default-constructed when gathering throws, and the finish then plans from these
        // empty results.
        competition::NotificationCheckResults results;
        // Whatever goes wrong while gathering, the finish runs: it is what frees the guard, and
        // without it every later check would be skipped until the program restarts.
        try {
            results = _check_competition_notifications_async(snapshot, channel, client);
        } catch (const std::exception& error) {
            app::log_event(std::string("Competition notifications check: gathering failed | error=") + error.what());
        } catch (...) {
            app::log_event("Competition notifications check: gathering failed | error=unknown");
        }
        hand_back.post([results = std::move(results)](QuelvarApp& hub) {
            hub.finish_competition_notifications_check(results);
        });
    });
}

// Runs on the worker, hence everything it needs comes in as parameters. The requests go out one
// after another, and their answers are combined with the snapshot at the end.
competition::NotificationCheckResults CompetitionModeMixin::_check_competition_notifications_async(
    const competition::CheckSnapshot& snapshot, const std::string& tracked_channel_id,
    const competition::BackendClient& client) {
    competition::NotificationCheckAnswers answers{
        competition::fetch_competition_leaderboard_by_submission_ids(client,
                                                                     competition::snapshot_submission_ids(snapshot)),
        std::nullopt, std::nullopt, std::nullopt};
    // Without a channel these three answers remain nullopt, which marks them as not asked, as
    // opposed to asked and failed.
    if (!tracked_channel_id.empty()) {
        answers.channel_status = competition::fetch_channel_status(client, tracked_channel_id);
        answers.strikes = competition::fetch_strikes(client, tracked_channel_id);
        // Rejected submissions are requested only while the snapshot holds a pending one, which
        // saves a request otherwise.
        if (competition::snapshot_has_pending(snapshot)) {
            answers.rejected = competition::fetch_rejected_submissions(client, tracked_channel_id);
        }
    }
    return competition::assemble_notification_check_results(snapshot, tracked_channel_id, answers);
}

void CompetitionModeMixin::finish_competition_notifications_check(const competition::NotificationCheckResults& results) {
    QuelvarApp& app = self();
    state::Competition& c = app.competition;
    // Lowered before any other work, so an exception further down cannot leave later checks locked
    // out.
    c.competition_notification_check_in_progress = false;

    // The callbacks read the hub's records as they are now, not as they were in the snapshot, so
    // the plan can take into account what changed while the worker ran.
    competition::NotificationCheckContext context;
    context.notified_state_for = [this](const ordered_json& submission) {
        return get_competition_notified_state_for_submission(submission);
    };
    context.tracked_now = [this](const std::string& preset_id, const std::string& mode_id) {
        return ordered_json(values::member(get_last_competition_submissions_by_mode_for_preset(preset_id), mode_id));
    };
    context.saved_ban_state = c.competition_notified_ban_state;
    context.notified_strike_ids = c.competition_notified_strike_ids;
    context.notification_on_show = c.competition_notification_on_show;
    // The whole plan is made before the first update is applied, so no decision in it sees a
    // half-updated hub.
    const competition::NotificationCheckPlan plan = competition::plan_notification_check_finish(results, context);

    for (const std::string& line : plan.log_lines) app.log_event(line);
    for (const competition::SlotUpdate& update : plan.updates) {
        apply_competition_submission_status_update(update.preset_id, update.mode_id, update.old_submission,
                                                   update.updated_submission);
        // The remaining steps concern the channel icon and apply just to a submission that went
        // from pending to accepted; other transitions end with the status update.
        if (update.transition != competition::SubmissionTransition::PendingToAccepted) continue;
        // The call below may edit the array in place, which is why records[0] is stored afterwards
        // and not update.updated_submission.
        ordered_json records = ordered_json::array({update.updated_submission});
        if (!app.maybe_auto_select_youtube_icon_from_records(records)) continue;
        // The profile now shows the channel icon, and the record says so.
        _update_tracked_submission_for_preset(update.preset_id, update.mode_id, records[0]);
        app.update_profile_block();
        app.queue_youtube_avatar_downloads_for_records(records);
    }
    notify_check::drop_affected_boards(app, plan.affected_modes);
    if (plan.clear_ban_state) {
        c.competition_notified_ban_state = nullptr;
        app.update_competition_user_display();  // the lifted ban leaves the screen
    }

    const bool progress_changed = !plan.updates.empty();
    if (progress_changed) {
        app.update_competition_submission_status();
        app.log_event("Competition notifications check: progress saved after status updates");
    }
    // A lifted ban must be saved even if no submission changed. With zero updates and
    // clear_ban_state set, this save runs while the status and achievement refreshes are skipped.
    if (progress_changed || plan.clear_ban_state) app.save_tournament();
    if (progress_changed) app.update_achievement_competition_accepted_results();
    // Comes after the save, so the new statuses are already stored when the player is told. An
    // empty list is fine and just logs that there is nothing to enqueue.
    queue_competition_notifications(plan.notifications);
}

}  // namespace quelvar::app
