// The competition's notification queue on the hub: news queued once while it waits, one box at
// a time when nothing blocks it (one 1000 ms retry while blocked, the next box from a 0 ms
// timer), what the player closed recorded as told and saved, and the hand-over from the
// achievement popups.
#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <utility>

#include "app/hub/quelvar_app.h"
#include "config/config.h"
#include "core/values.h"
#include "services/competition/notification_blockers.h"
#include "services/competition/notification_messages.h"
#include "ui/foundation/messagebox.h"
#include "ui/foundation/messagebox_markup.h"

namespace quelvar::app {
namespace quelvar_app_competition_notify_queue {

using ordered_json = nlohmann::ordered_json;

// Moves notifications from a JSON array on the hub to message boxes in arrival order. Enqueuing
// drops repeats and schedules a flush; a flush shows at most one entry, records it as told, saves,
// and schedules the next flush, so the queue drains through the event loop instead of through
// recursion. When blockers exist, the entry stays in the queue and a single retry timer brings the
// flush back. The popup flag, the entry on show and the retry flag are shared hub state that keep
// these steps from overlapping.
std::string text_of(const ordered_json& notification, const char* key) {
    return values::to_text(values::member(notification, key));
}

// "event_type=strike | preset=None | mode=None | status=None", the head every queue line shares.
std::string head_of(const ordered_json& notification) {
    return "event_type=" + competition::notification_event_type(notification) +
           " | preset=" + text_of(notification, "preset_id") + " | mode=" + text_of(notification, "mode_id") +
           " | status=" + text_of(notification, "status");
}

// The backend's words may carry the box's markup characters: they are shown as written.
ordered_json with_outside_text_escaped(ordered_json notification) {
    // The notification is taken by value, so only the displayed copy is escaped; the queue and the
    // told records keep the original words.
    if (!notification.is_object()) return notification;
    for (const char* key : {"reason", "reason_note", "hidden_reason"}) {
        // Null and other non-string values are left alone, since get<std::string>() would throw on
        // them.
        if (notification.contains(key) && notification[key].is_string()) {
            notification[key] = ui::markup::escape_markup(notification[key].get<std::string>());
        }
    }
    return notification;
}

// Clears the open box's flags however the box ends, a failure to show it included.
struct OnShow {
    state::Competition& competition;
    // Stores a copy of the entry, because it has already left the queue. The notification check
    // reads it as notification_on_show when it plans its own news.
    OnShow(state::Competition& c, const ordered_json& notification) : competition(c) {
        competition.competition_notification_popup_active = true;
        competition.competition_notification_on_show = notification;
    }
    ~OnShow() {
        competition.competition_notification_popup_active = false;
        competition.competition_notification_on_show = nullptr;
    }
    // A copy would clear both fields in its destructor while the box is still open.
    OnShow(const OnShow&) = delete;
    OnShow& operator=(const OnShow&) = delete;
};

}  // namespace quelvar_app_competition_notify_queue

namespace notify_queue = quelvar_app_competition_notify_queue;

// Appends what is not yet waiting and returns before any box opens, so callers can finish their
// own work first.
void CompetitionModeMixin::queue_competition_notifications(const ordered_json& notifications) {
    QuelvarApp& app = self();
    if (!notifications.is_array() || notifications.empty()) {
        app.log_event("Competition notifications queue: nothing to enqueue");
        return;
    }
    ordered_json& queue = app.competition.pending_competition_notifications;
    // Anything but an array, such as null, is replaced, since the loops and push_back below rely
    // on one.
    if (!queue.is_array()) queue = ordered_json::array();
    // Holds the keys of waiting entries and grows with each one added, so repeats inside a batch
    // are caught too. With A waiting, a batch of A, B, B adds one B.
    ordered_json known = ordered_json::array();
    for (const ordered_json& waiting : queue) known.push_back(competition::notification_duplicate_key(waiting));
    for (const ordered_json& notification : notifications) {
        ordered_json key = competition::notification_duplicate_key(notification);
        if (std::find(known.begin(), known.end(), key) != known.end()) {
            app.log_event("Competition notifications queue: duplicate skipped " + notify_queue::head_of(notification));
            continue;
        }
        queue.push_back(notification);
        known.push_back(std::move(key));
        app.log_event("Competition notifications queue: enqueued " + notify_queue::head_of(notification) +
                      " | notification_key=" + notify_queue::text_of(notification, "notification_key") +
                      " | video_id=" + notify_queue::text_of(notification, "video_id") +
                      " | video_url=" + notify_queue::text_of(notification, "video_url") +
                      " | submission_key=" + notify_queue::text_of(notification, "submission_key"));
    }
    // Scheduled even if all entries were duplicates, which gives those already waiting another
    // chance to be shown.
    app.after(0, [&app] { app.flush_competition_notifications_if_safe(); });
}

std::vector<std::string> CompetitionModeMixin::get_competition_notification_blockers() const {
    return competition::competition_notification_blockers(self().get_notification_blocker_state());
}

bool CompetitionModeMixin::can_show_competition_notifications() const {
    return get_competition_notification_blockers().empty();
}

std::optional<std::string> CompetitionModeMixin::format_competition_notification_message(
    const ordered_json& notification) const {
    const QuelvarApp& app = self();
    // The translator refers to the hub and is used within this call.
    const competition::Translate tr = [&app](std::string_view key, const std::map<std::string, std::string>& fields) {
        return app.tr(key, fields);
    };
    return competition::format_competition_notification_message(tr,
                                                                notify_queue::with_outside_text_escaped(notification));
}

// Each call ends in one of four ways: nothing waiting, postponed, entry dropped for lack of a
// message, or one box shown and recorded.
void CompetitionModeMixin::flush_competition_notifications_if_safe() {
    QuelvarApp& app = self();
    state::Competition& c = app.competition;
    ordered_json& queue = c.pending_competition_notifications;
    if (!queue.is_array() || queue.empty()) {
        app.log_event("Competition notifications flush: queue empty");
        return;
    }
    // Checked before the entry is taken out, so a postponed notification keeps its place at the
    // front.
    if (const auto blockers = get_competition_notification_blockers(); !blockers.empty()) {
        app.log_event("Competition notifications flush: postponed | blockers=" +
                      competition::competition_blockers_text(blockers) + " | queue_size=" + std::to_string(queue.size()));
        // Several flushes may arrive while blocked, for instance from the timer and from the
        // achievement popups; the flag lets the first one start the timer and the others just
        // return.
        if (c.competition_notification_retry_scheduled) return;
        c.competition_notification_retry_scheduled = true;
        app.after(1000, [&app] { app.retry_competition_notifications_flush(); });
        return;
    }
    // Copied because the erase on the next line would leave a reference to the front invalid.
    const ordered_json notification = queue.front();
    queue.erase(queue.begin());
    app.log_event("Competition notifications flush: showing " + notify_queue::head_of(notification) +
                  " | notification_key=" + notify_queue::text_of(notification, "notification_key") +
                  " | new_state=" + notify_queue::text_of(notification, "new_state"));
    const std::optional<std::string> message = format_competition_notification_message(notification);
    // The entry is already out of the queue and is dropped here without being recorded as told;
    // the flush scheduled below moves on to the next one.
    if (!message || message->empty()) {
        app.log_event("Competition notifications flush: message formatting returned None");
        app.after(0, [&app] { app.flush_competition_notifications_if_safe(); });
        return;
    }
    {
        // The box runs its own event loop: a flush that comes meanwhile finds the box service
        // active and this box's flag set, and waits for its retry.
        const notify_queue::OnShow on_show(c, notification);
        std::ignore = ui::showinfo(app.tr("competition_title"), *message);
    }

    // Read after the box has closed, so that changes made to the told state while its event loop
    // ran are carried over and not overwritten by older copies.
    competition::NotifiedRecords records;
    records.submissions = c.competition_notified_submissions;
    records.strike_ids = c.competition_notified_strike_ids;
    records.ban_state = c.competition_notified_ban_state;
    competition::record_competition_notification_told(notification, records);
    c.competition_notified_submissions = std::move(records.submissions);
    c.competition_notified_strike_ids = std::move(records.strike_ids);
    // Has to be compared before the move below, which overwrites the old ban state and empties the
    // new one.
    const bool ban_told = records.ban_state != c.competition_notified_ban_state;
    c.competition_notified_ban_state = std::move(records.ban_state);
    // The screen keeps the ban in view after its box has closed.
    if (ban_told) app.update_competition_user_display();
    // Set when the rules also want the preset's last told state replaced; otherwise the stored one
    // stays.
    if (records.preset_state) {
        set_last_competition_notified_state_for_preset(records.preset_state->first, records.preset_state->second);
    }
    // Saved per box, before the next is scheduled, so a program closed between two boxes does not
    // repeat the first.
    app.save_tournament();
    app.log_event("Competition notifications flush: acknowledged event_type=" +
                  competition::notification_event_type(notification) +
                  " | preset=" + notify_queue::text_of(notification, "preset_id") +
                  " | status=" + notify_queue::text_of(notification, "status") +
                  " | submission_key=" + notify_queue::text_of(notification, "submission_key") +
                  " | notification_key=" + notify_queue::text_of(notification, "notification_key") +
                  " | saved_state=" + notify_queue::text_of(notification, "new_state"));
    // A timer and not a direct call, so this call returns before the next box opens and a long
    // queue does not nest.
    app.after(0, [&app] { app.flush_competition_notifications_if_safe(); });
}

void CompetitionModeMixin::retry_competition_notifications_flush() {
    QuelvarApp& app = self();
    // Lowered before the flush: if something still blocks, the flush must be able to schedule the
    // next tick, and with the flag still up the retries would stop here.
    app.competition.competition_notification_retry_scheduled = false;
    app.log_event("Competition notifications flush: retry tick");
    flush_competition_notifications_if_safe();
}

// Does not cancel a pending retry tick; that tick later runs an ordinary flush, which copes with
// an empty queue.
void QuelvarApp::on_achievement_notifications_drained() { flush_competition_notifications_if_safe(); }

}  // namespace quelvar::app
