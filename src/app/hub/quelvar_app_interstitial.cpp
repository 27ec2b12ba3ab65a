// The main window's face during a launch: the full-window cover with its waiting text, and the
// cancellable one-shot timers the launch road arms.
#include <QMainWindow>
#include <QTimer>

#include "app/hub/quelvar_app.h"
#include "app/screens/main_window/caption_rules.h"
#include "app/shell/crash_guard.h"
#include "ui/main_window/waiting_overlay.h"

namespace quelvar::app {

void QuelvarApp::update_interstitial_visibility() {
    main_window::InterstitialState state;
    state.awaiting_race_result = tournament.awaiting_race_result;
    state.pending_stage_start = launch.pending_stage_start;
    state.prelaunch_steam_check_in_progress = launch.prelaunch_steam_check_in_progress;
    state.academy_launch_active = academy.academy_launch_active;
    state.check_overlay_launch_active = overlay.check_overlay_launch_active;
    state.result_dialog_exit_pending = launch.result_dialog_exit_pending;
    state.interstitial_message_key = launch.interstitial_message_key;
    const main_window::InterstitialLook look = main_window::interstitial_look(state);
    QMainWindow* root = threads.root;
    if (!look.shown) {
        if (launch.interstitial_overlay) launch.interstitial_overlay->hide();
        return;
    }
    if (!root) return;
    auto* overlay = dynamic_cast<ui::main_window::WaitingOverlay*>(launch.interstitial_overlay.data());
    if (!overlay) {
        overlay = new ui::main_window::WaitingOverlay(root);
        launch.interstitial_overlay = overlay;
    }
    overlay->show_text(tr(look.message_key));
}

void QuelvarApp::set_all_spin_buttons_state(bool /*enabled*/) {
    // The screen derives its buttons from the launch state; the value only asks for a redraw.
    refresh_custom_tk_tournament_frame(true);
}

QPointer<QTimer> QuelvarApp::after_cancellable(int delay_ms, std::function<void()> callback) {
    if (!timer_context_) return nullptr;
    auto* timer = new QTimer(timer_context_.data());
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, callback = std::move(callback)] {
        timer->deleteLater();
        run_guarded(callback);
    });
    timer->start(std::max(0, delay_ms));
    return timer;
}

void QuelvarApp::after_cancel(QPointer<QTimer>& timer) {
    if (timer) {
        timer->stop();
        timer->deleteLater();
    }
    timer = nullptr;
}

}  // namespace quelvar::app
