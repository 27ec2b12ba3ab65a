// The achievement notification queue on the hub: star and insignia items queued once each, one
// celebration box at a time when nothing blocks it (one 1000 ms retry while blocked, the next
// popup from a 0 ms timer, never a flush from inside a flush), the tiers a closed popup records,
// and the gold insignia.
#include <exception>
#include <string>
#include <tuple>

#include <QMainWindow>

#include "app/hub/quelvar_app.h"
#include "core/values.h"
#include "services/modes/achievements/progress_record.h"
#include "services/modes/achievements/queue.h"
#include "services/modes/achievements/readings.h"
#include "ui/foundation/messagebox.h"

namespace quelvar::app {

namespace ach = modes::achievements;

namespace achievements_notifications {

// The queueing methods ask for a flush through the UI thread instead of calling it themselves,
// since a flush may open a box. The callback holds `app` by reference, so the hub must still exist
// when it runs.
void schedule_flush(QuelvarApp& app) {
    app.run_on_ui_thread([&app] { app.flush_achievement_notifications_if_safe(); });
}

// The flag keeps a single timer alive: three blocked flushes within one second leave one retry,
// not three. `retry_achievement_notifications_flush` clears it when the timer fires.
void schedule_retry(QuelvarApp& app) {
    bool& scheduled = app.achievement_notifications.achievement_notification_retry_scheduled;
    if (scheduled) return;
    scheduled = true;
    app.after(1000, [&app] { app.retry_achievement_notifications_flush(); });
}

// A `show_popup` function set in the notification state replaces the celebration box. Either way
// the flush takes a normal return to mean that the popup was displayed, and an exception to mean
// that it was not.
void show_popup(QuelvarApp& app, const std::string& title, const std::string& message) {
    if (const auto& show = app.achievement_notifications.show_popup) {
        show(title, message);
        return;
    }
    std::ignore = ui::showcelebration(title, message, app.threads.root.data());
}

}  // namespace achievements_notifications

// The append builds a new queue with its log lines, and the result replaces the pending one. A
// flush is requested even if the append added nothing new.
void AchievementsModeMixin::queue_achievement_notifications(const ordered_json& notifications) {
    QuelvarApp& app = self();
    if (!notifications.is_array() || notifications.empty()) return;
    ordered_json& pending = app.achievement_notifications.pending_achievement_notifications;
    ach::QueueAppend append = ach::append_achievement_notifications(pending, notifications);
    pending = std::move(append.queue);
    for (const std::string& line : append.log_lines) app.log_event(line);
    achievements_notifications::schedule_flush(app);
}

// Does nothing when the level and key yield no item, or when the queue already holds the same
// `notification_key`; such a duplicate is neither logged nor flushed.
void AchievementsModeMixin::queue_achievement_insignia_notification(std::string_view level,
                                                                    std::string_view insignia_key) {
    QuelvarApp& app = self();
    const std::optional<ordered_json> item = ach::achievement_insignia_notification(level, insignia_key);
    if (!item) return;
    ordered_json& pending = app.achievement_notifications.pending_achievement_notifications;
    // The key search and the push below work on an array, so a queue of another type starts again
    // as an empty one.
    if (!pending.is_array()) pending = ordered_json::array();
    const std::string key = (*item)["notification_key"].get<std::string>();
    if (ach::queue_holds_notification_key(pending, key)) return;
    pending.push_back(*item);
    app.log_event("Achievement notifications queue: enqueued notification_key=" + key +
                  " | queue_size=" + std::to_string(pending.size()));
    achievements_notifications::schedule_flush(app);
}

bool AchievementsModeMixin::_is_result_dialog_pending() const { return self().is_result_dialog_pending(); }

ach::BlockerState AchievementsModeMixin::get_notification_blocker_state() const {
    const QuelvarApp& app = self();
    ach::BlockerState state;
    state.dialog_active = ui::is_dialog_active();
    state.result_dialog_pending = _is_result_dialog_pending();
    // The flush sets this flag around its own popup. A timer that fires while the box is open then
    // finds a blocker and retries later, instead of opening a second box.
    state.popup_active = app.achievement_notifications.achievement_notification_popup_active;
    state.competition_popup_active = app.competition.competition_notification_popup_active;
    state.startup_steam_check = app.launch.startup_steam_check_in_progress;
    state.prelaunch_steam_check = app.launch.prelaunch_steam_check_in_progress;
    state.pending_stage_start = app.launch.pending_stage_start;
    state.awaiting_race_result = app.tournament.awaiting_race_result;
    state.ac_running = app.is_ac_running();
    state.submit_dialog_open = !app.competition.competition_submit_dialog.isNull();
    return state;
}

std::vector<std::string> AchievementsModeMixin::get_achievement_notification_blockers() const {
    return ach::notification_blockers(get_notification_blocker_state());
}

bool AchievementsModeMixin::can_show_achievement_notifications() const {
    return get_achievement_notification_blockers().empty();
}

// Handles at most one item per call and leaves the rest to a later timer. An empty queue reports
// itself drained, a blocked one gets a retry, and otherwise the front item is shown.
void AchievementsModeMixin::flush_achievement_notifications_if_safe() {
    QuelvarApp& app = self();
    auto& queue_state = app.achievement_notifications;
    ordered_json& pending = queue_state.pending_achievement_notifications;
    // The drained hook runs on any flush that finds the queue empty, even if no popup came before
    // it, so it has to bear repeated calls.
    if (!pending.is_array() || pending.empty()) {
        app.on_achievement_notifications_drained();
        return;
    }
    const std::vector<std::string> blockers = get_achievement_notification_blockers();
    if (!blockers.empty()) {
        app.log_event("Achievement notifications flush: postponed | blockers=" + ach::blockers_text(blockers) +
                      " | queue_size=" + std::to_string(pending.size()));
        achievements_notifications::schedule_retry(app);
        return;
    }
    // The item is copied and taken off the queue before the box opens. Code that runs while the
    // box is up may append and replace the queue's contents, which would leave a reference to the
    // front dangling.
    ordered_json item = pending.front();
    pending.erase(pending.begin());
    const std::string type = ach::notification_type(item);
    const ordered_json& competition_queue = app.competition.pending_competition_notifications;
    // Insignia wait until the competition queue is empty; star items do not. The item goes back to
    // the front, so it keeps its turn, and the stars queued behind it wait too.
    if (type == "insignia" && competition_queue.is_array() && !competition_queue.empty()) {
        pending.insert(pending.begin(), item);
        app.log_event(
            "Achievement notifications flush: postponed insignia until competition notifications are drained | "
            "competition_queue_size=" +
            std::to_string(competition_queue.size()));
        // The competition queue is asked to flush at once, and this queue looks again after the
        // retry delay.
        app.after(0, [&app] { app.flush_competition_notifications_if_safe(); });
        achievements_notifications::schedule_retry(app);
        return;
    }
    // Set before the box opens, because `get_notification_blocker_state` reads it to hold back any
    // flush that starts meanwhile.
    queue_state.achievement_notification_popup_active = true;
    bool shown = false;
    try {
        if (type == "insignia") {
            achievements_notifications::show_popup(app, app.tr(ach::loose_text(item["title_key"])),
                                                   app.tr(ach::loose_text(item["message_key"])));
        } else {
            const ach::StarPopupFields fields = ach::star_popup_fields(item);
            achievements_notifications::show_popup(
                app, app.tr("achievement_received_title"),
                app.tr("achievement_received_message",
                       {{"stars", std::to_string(fields.stars)}, {"stars_icons", fields.stars_icons}, {"name", fields.name}}));
        }
        // Reached only when the popup returned without throwing. An item whose popup failed is
        // dropped, but its tier is not recorded as notified.
        shown = true;
    } catch (const std::exception& e) {
        // The `replace` handler matters inside this catch: with the strict default, `dump` throws
        // on invalid UTF-8, and that exception would leave the flush with the popup flag still
        // set.
        app.log_event("Achievement notifications flush: dropped " +
                      item.dump(-1, ' ', false, ordered_json::error_handler_t::replace) + " | error=" + e.what());
    }
    // Cleared on the success and the failure path alike; left set, it would block later flushes
    // for good.
    queue_state.achievement_notification_popup_active = false;
    // Whatever the box did, the next item gets its turn: a failed popup never stalls the queue.
    if (shown && type != "insignia") handle_displayed_achievement_notification(item);
    // Scheduled even when that was the last item: the next flush then finds the queue empty and
    // makes the drained call.
    app.after(0, [&app] { app.flush_achievement_notifications_if_safe(); });
}

// The flag must be cleared before the flush. If the flush is blocked again it asks for another
// retry, and with the flag still set `schedule_retry` would return without a timer and the queue
// would stand still.
void AchievementsModeMixin::retry_achievement_notifications_flush() {
    self().achievement_notifications.achievement_notification_retry_scheduled = false;
    flush_achievement_notifications_if_safe();
}

// Records the shown tier as notified. A notification that is not an object, has no id or has a
// tier outside 1 to 3 changes nothing.
void AchievementsModeMixin::handle_displayed_achievement_notification(const ordered_json& notification) {
    QuelvarApp& app = self();
    if (!notification.is_object()) return;
    const std::string id = ach::loose_key(values::member(notification, "achievement_id"));
    if (id.empty()) return;
    const std::int64_t tier = ach::whole_or(values::member(notification, "stars"));
    if (tier < 1 || tier > 3) return;
    // The getter returns a copy, so the changed entry has to be put back level by level, entry
    // into achievements and achievements into record, before the record is stored.
    ordered_json record = get_current_achievements_progress();
    ordered_json achievements = ach::as_record(record["achievements"]);
    ordered_json entry = ach::normalize_progress_entry(values::member(achievements, id));
    const ordered_json tiers =
        ach::notified_tiers_after_popup(entry["notified_star_tiers"], tier, should_achievement_emit_sequential_tier_catchup(id));
    // Storing and saving happen only if the tiers changed; a tier that was already recorded costs
    // no write.
    if (tiers != entry["notified_star_tiers"]) {
        entry["notified_star_tiers"] = tiers;
        achievements[id] = entry;
        record["achievements"] = achievements;
        set_current_achievements_progress(record);
        app.save_tournament();
    }
    // Runs even without a change above, so a gold insignia still due is caught after a repeated
    // popup as well.
    sync_achievements_gold_insignia_if_needed();
}

// The announcement and the refreshes follow only the call that sets the flag, and by then
// `unlock_achievements_insignia_flag` has already saved it.
bool AchievementsModeMixin::sync_achievements_gold_insignia_if_needed() {
    QuelvarApp& app = self();
    if (!unlock_achievements_insignia_flag("gold_insignia_unlocked", are_all_achievements_completed())) return false;
    app.log_event("Achievements gold insignia unlocked");
    app.render_profile_medal_strip();
    app.show_gold_insignia_unlocked_message("achievements");
    if (app.tournament.main_menu_mode == "competition") app.refresh_competition_state();
    return true;
}

}  // namespace quelvar::app
