// Qt's single-shot timers, each kept by id until it fires or is cancelled.
#include "app/screens/main_window/scheduler.h"

#include <algorithm>
#include <chrono>

#include <QTimer>
#include <QWidget>

#include "app/shell/crash_guard.h"

namespace quelvar::app::main_window {

QtScheduler::QtScheduler(QObject* context, QWidget* paint_target) : context_(context), paint_target_(paint_target) {}

QtScheduler::~QtScheduler() {
    for (auto& [id, timer] : pending_) delete timer.data();
}

Scheduler::Id QtScheduler::after(int delay_ms, std::function<void()> callback) {
    if (!context_) return 0;
    const Id id = next_++;
    auto* timer = new QTimer(context_.data());
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, timer, callback = std::move(callback)] {
        pending_.erase(id);
        timer->deleteLater();
        run_guarded(callback);
    });
    pending_[id] = timer;
    timer->start(std::max(0, delay_ms));
    return id;
}

Scheduler::Id QtScheduler::when_idle(std::function<void()> callback) {
    // The repaint is posted before the timer is armed, so Qt delivers it first: the callback
    // runs once the window has drawn what was pending.
    if (paint_target_) paint_target_->update();
    return after(0, std::move(callback));
}

void QtScheduler::cancel(Id id) {
    const auto found = pending_.find(id);
    if (found == pending_.end()) return;
    if (QTimer* timer = found->second.data()) {
        timer->stop();
        timer->deleteLater();
    }
    pending_.erase(found);
}

double monotonic_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace quelvar::app::main_window
