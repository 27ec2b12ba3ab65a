// After the game's exit: the result boxes that waited for it, the main window raised over the
// game, and the restore of the weather settings and AI mods.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <string>
#include <tuple>
#include <utility>

#include <QMainWindow>
#include <QTimer>

#include "app/hub/quelvar_app.h"
#include "core/log/logger.h"
#include "ui/foundation/messagebox.h"
#include "ui/foundation/window_stack.h"

namespace quelvar::app {

namespace {

constexpr int AC_EXIT_POLL_MS = 100;
constexpr int AC_EXIT_BOX_GAP_MS = 50;
constexpr double AC_EXIT_DEFAULT_TIMEOUT_S = 25.0;
constexpr double AC_EXIT_MIN_TIMEOUT_S = 1.0;
constexpr int AC_EXIT_DEFAULT_DELAY_MS = 100;
constexpr int WEATHER_RESTORE_POLL_MS = 1500;

double wall_seconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// The queue back at rest: no drain running, no timer armed, delay and deadline at their start.
void reset_ac_exit_dialog_state(QuelvarApp& app) {
    auto& launch = app.launch;
    launch._ac_exit_drain_in_progress = false;
    launch._ac_exit_poller_active = false;
    QuelvarApp::after_cancel(launch._ac_exit_poller_after_id);
    QuelvarApp::after_cancel(launch._ac_exit_drain_after_id);
    launch._ac_exit_delay_ms = AC_EXIT_DEFAULT_DELAY_MS;
    launch._ac_exit_poller_deadline = 0.0;
}

void show_in_game_cover_text(QuelvarApp& app) {
    app.launch.interstitial_message_key = "overlay_in_game";
    app.update_interstitial_visibility();
}

// One look of the restore poll: the player's weather and AI mods go back only once no launch
// is under way and the game is gone, so that a poll left from the last race cannot undo what
// the next one has just set up.
void weather_restore_poll(QuelvarApp& app) {
    app.launch._weather_restore_after_id = nullptr;
    if (app.is_launch_under_way() || app.is_ac_running()) {
        app.launch._weather_restore_after_id =
            app.after_cancellable(WEATHER_RESTORE_POLL_MS, [&app] { weather_restore_poll(app); });
        return;
    }
    app.restore_weather_snapshot();
    std::ignore = app.restore_conflicting_ai_mods();
}

}  // namespace

void QuelvarApp::show_result_message_after_ac_exit(std::string title, std::string message,
                                                   std::function<void()> callback, double timeout_sec,
                                                   state::MessageBoxFn messagebox_fn, int delay_after_exit_ms) {
    launch.result_dialog_pending += 1;
    if (!launch._ac_exit_drain_in_progress) {
        launch.result_dialog_exit_pending = true;
        launch.interstitial_message_key = "high_stakes_loading";
        update_interstitial_visibility();
    }
    launch._pending_ac_exit_dialogs.push_back(
        {std::move(title), std::move(message), std::move(callback), std::move(messagebox_fn)});

    double timeout = (timeout_sec == 0.0 || std::isnan(timeout_sec)) ? AC_EXIT_DEFAULT_TIMEOUT_S : timeout_sec;
    timeout = std::max(timeout, AC_EXIT_MIN_TIMEOUT_S);
    // An entry only ever moves the deadline later.
    launch._ac_exit_poller_deadline = std::max(launch._ac_exit_poller_deadline, wall_seconds() + timeout);
    const int current_delay = launch._ac_exit_delay_ms == 0 ? AC_EXIT_DEFAULT_DELAY_MS : launch._ac_exit_delay_ms;
    const int asked_delay = delay_after_exit_ms == 0 ? AC_EXIT_DEFAULT_DELAY_MS : delay_after_exit_ms;
    launch._ac_exit_delay_ms = std::max(current_delay, asked_delay);

    // A running drain shows the new entry itself; a running poller finds it.
    if (launch._ac_exit_drain_in_progress || launch._ac_exit_poller_active) return;
    launch._ac_exit_poller_active = true;
    launch._ac_exit_poller_after_id = after_cancellable(AC_EXIT_POLL_MS, [this] { _check_ac_exit_for_dialogs(); });
    if (!launch._ac_exit_poller_after_id) launch._ac_exit_poller_active = false;
}

void QuelvarApp::_check_ac_exit_for_dialogs() {
    if (launch._pending_ac_exit_dialogs.empty()) {
        reset_ac_exit_dialog_state(*this);
        launch.result_dialog_exit_pending = false;
        show_in_game_cover_text(*this);
        return;
    }
    if (is_ac_running() && wall_seconds() < launch._ac_exit_poller_deadline) {
        launch._ac_exit_poller_after_id = after_cancellable(AC_EXIT_POLL_MS, [this] { _check_ac_exit_for_dialogs(); });
        if (!launch._ac_exit_poller_after_id) launch._ac_exit_poller_active = false;
        return;
    }
    // The game is gone, or it stayed past the deadline: the boxes open now either way.
    launch._ac_exit_poller_active = false;
    launch._ac_exit_poller_after_id = nullptr;
    const int delay = std::max(0, launch._ac_exit_delay_ms == 0 ? AC_EXIT_DEFAULT_DELAY_MS : launch._ac_exit_delay_ms);
    if (delay > 0) {
        launch._ac_exit_drain_after_id = after_cancellable(delay, [this] { _drain_pending_ac_exit_dialogs(); });
        if (launch._ac_exit_drain_after_id) return;
    }
    launch._ac_exit_drain_after_id = nullptr;
    _drain_pending_ac_exit_dialogs();
}

void QuelvarApp::_drain_pending_ac_exit_dialogs() {
    // Called directly by the exit handling too: a drain step still armed would only repeat it.
    after_cancel(launch._ac_exit_drain_after_id);
    if (launch.result_dialog_exit_pending) {
        launch.result_dialog_exit_pending = false;
        show_in_game_cover_text(*this);
    }
    if (launch._pending_ac_exit_dialogs.empty()) {
        reset_ac_exit_dialog_state(*this);
        return;
    }
    launch._ac_exit_drain_in_progress = true;
    const state::PendingAcExitDialog entry = std::move(launch._pending_ac_exit_dialogs.front());
    launch._pending_ac_exit_dialogs.pop_front();

    bring_to_front(false);
    // The box waits in a nested event loop: timers (the poller, the results poll, the restore
    // poll) run meanwhile, so everything below reads the queue afresh.
    std::exception_ptr box_failure;
    try {
        if (entry.messagebox_fn) {
            std::ignore = entry.messagebox_fn(entry.title, entry.message, threads.root.data());
        } else {
            std::ignore = ui::showinfo(entry.title, entry.message, threads.root.data());
        }
    } catch (...) {
        box_failure = std::current_exception();
    }

    launch.result_dialog_pending = std::max(0, launch.result_dialog_pending - 1);
    if (launch._pending_ac_exit_dialogs.empty()) reset_ac_exit_dialog_state(*this);
    if (!is_result_dialog_pending()) show_in_game_cover_text(*this);
    if (entry.callback) {
        try {
            entry.callback();
        } catch (...) {
            logging::logger()->error("Error in ac exit dialog callback: " +
                                     logging::exception_text(std::current_exception()));
        }
    }
    // A box that failed counts as shown: the entries after it are not held back for it.
    if (box_failure) logging::logger()->error("Error in ac exit dialog box: " + logging::exception_text(box_failure));

    if (launch._pending_ac_exit_dialogs.empty()) return;
    launch._ac_exit_drain_after_id =
        after_cancellable(AC_EXIT_BOX_GAP_MS, [this] { _drain_pending_ac_exit_dialogs(); });
    if (!launch._ac_exit_drain_after_id) _drain_pending_ac_exit_dialogs();
}

bool QuelvarApp::is_result_dialog_pending() const {
    return launch.result_dialog_pending > 0 || !launch._pending_ac_exit_dialogs.empty() ||
           launch._ac_exit_drain_in_progress;
}

void QuelvarApp::bring_to_front(bool focus) {
    try {
        QMainWindow* root = threads.root.data();
        if (!root) return;
        if (root->isMinimized()) root->setWindowState(root->windowState() & ~Qt::WindowMinimized);
        if (!root->isVisible()) root->show();
        // Window managers here let a program raise its own window; the short always-on-top
        // phase other desktops need to get past the game is left out. The boxes and dialogs of
        // the window go back over it: without a window manager nothing else would put them
        // there, and a modal box left under the window would take its clicks unseen.
        ui::raise_under_its_dialogs(*root);
        if (focus && !ui::is_dialog_active() && !is_result_dialog_pending()) root->activateWindow();
    } catch (...) {
        // Raising is a courtesy; nothing depends on it.
    }
}

void QuelvarApp::schedule_weather_restore_after_ac_exit() {
    // One poll at a time: a second request replaces the first instead of starting a chain.
    cancel_weather_restore_poll();
    weather_restore_poll(*this);
}

void QuelvarApp::cancel_weather_restore_poll() { after_cancel(launch._weather_restore_after_id); }

void QuelvarApp::flush_all_notifications_if_safe() {
    flush_achievement_notifications_if_safe();
    flush_competition_notifications_if_safe();
}

}  // namespace quelvar::app
