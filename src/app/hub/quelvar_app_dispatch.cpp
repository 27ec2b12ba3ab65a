// The hub's side of the UI-thread hand-over: workers queue, and the UI thread is woken to drain.
#include "app/hub/quelvar_app.h"

namespace quelvar::app {

void QuelvarApp::run_on_ui_thread(std::function<void()> callback, double delay_ms) {
    threads.ui_dispatch->run_on_ui_thread(std::move(callback), delay_ms);
}

void QuelvarApp::start_ui_dispatch_pump() { threads.ui_dispatch->start_pump(); }

void QuelvarApp::drain_ui_dispatch_queue() { threads.ui_dispatch->drain(); }

}  // namespace quelvar::app
