// Closing the main window in order, and the deferred career save that closing and restarting
// must write rather than drop.
#include <algorithm>
#include <exception>

#include <QMainWindow>
#include <QTimer>

#include "app/hub/quelvar_app.h"
#include "app/shell/crash_guard.h"
#include "app/shell/entry_restart.h"
#include "core/log/logger.h"

namespace quelvar::app {
namespace {

// Runs one step; a failure is handed to `on_failure` (or ignored without one).
template <class OnFailure>
void guarded_step(const std::function<void()>& step, const OnFailure& on_failure) {
    try {
        if (step) step();
    } catch (...) {
        on_failure(std::current_exception());
    }
}

}  // namespace

void run_shutdown(const ShutdownSteps& steps) {
    const auto log = [&steps](const std::string& line) {
        try {
            if (steps.log_event) steps.log_event(line);
        } catch (...) {
            // The log is the report of last resort.
        }
    };
    const auto ignore = [](const std::exception_ptr&) {};
    const auto log_as = [&log](const char* prefix) {
        return [&log, prefix](const std::exception_ptr& error) { log(prefix + logging::exception_text(error)); };
    };

    guarded_step(steps.set_abort_flag, ignore);
    guarded_step(steps.hide_window, ignore);
    // Before anything slow: destroying the window would discard the pending save's timer.
    guarded_step(steps.flush_pending_save, log_as("[APP CLOSE] Error writing the pending career save: "));
    guarded_step(steps.restore_ai_mods, log_as("[APP CLOSE] Error during exit cleanup: "));
    guarded_step(
        [&steps] {
            if (steps.is_race_active && steps.is_race_active() && steps.terminate_active_race)
                steps.terminate_active_race();
        },
        log_as("[APP CLOSE] Error terminating active race: "));
    // What the steps above may have asked to save is written too.
    guarded_step(steps.flush_pending_save, log_as("[APP CLOSE] Error writing the pending career save: "));
    guarded_step(steps.destroy_window, ignore);
}

void QuelvarApp::on_app_close() {
    ShutdownSteps steps;
    steps.set_abort_flag = [this] { launch._abort_launch_in_progress = true; };
    steps.hide_window = [this] {
        if (threads.root) threads.root->hide();
    };
    steps.flush_pending_save = [this] { flush_pending_save(); };
    steps.restore_ai_mods = [this] { restore_conflicting_ai_mods(); };
    steps.is_race_active = [this] { return is_race_active(); };
    steps.terminate_active_race = [this] { terminate_active_race(); };
    steps.destroy_window = [this] {
        // Destroying the window discards its timers and the dispatch queue's waker, and ends the
        // event loop; the deletion waits for the event that is being handled right now.
        if (threads.ui_dispatch) threads.ui_dispatch->stop();
        if (threads.root) threads.root->deleteLater();
    };
    steps.log_event = [this](const std::string& line) { log_event(line); };
    run_shutdown(steps);
}

void QuelvarApp::restart_application() { app::restart_application(threads.root.data()); }

void QuelvarApp::schedule_deferred_tournament_save(int delay_ms) {
    // At most one is pending: a new request replaces the old one.
    if (QTimer* pending = progress._deferred_tournament_save_id.data()) {
        pending->stop();
        pending->deleteLater();
    }
    progress._deferred_tournament_save_id = nullptr;
    if (!timer_context_) return;
    auto* timer = new QTimer(timer_context_.data());
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, timer, [this, timer] {
        if (progress._deferred_tournament_save_id.data() == timer) progress._deferred_tournament_save_id = nullptr;
        timer->deleteLater();
        run_guarded([this] { save_tournament(); });
    });
    progress._deferred_tournament_save_id = timer;
    timer->start(std::max(0, delay_ms));
}

void QuelvarApp::flush_pending_save() {
    QTimer* pending = progress._deferred_tournament_save_id.data();
    if (!pending || !pending->isActive()) return;
    pending->stop();
    pending->deleteLater();
    progress._deferred_tournament_save_id = nullptr;
    log_event("Writing the pending career save now");
    save_tournament();
}

}  // namespace quelvar::app
