#pragma once
// The main window's timers behind one small interface, so that the covers' timing and the
// diagnostics' throttle can be driven step by step in tests. Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include <QPointer>

class QObject;
class QTimer;
class QWidget;

namespace quelvar::app::main_window {

class Scheduler {
public:
    using Id = std::uint64_t;  // 0 is never handed out
    virtual ~Scheduler() = default;

    // `callback` once, `delay_ms` from now.
    virtual Id after(int delay_ms, std::function<void()> callback) = 0;
    // `callback` once the window has drawn what is pending: a repaint, then a zero-delay timer.
    virtual Id when_idle(std::function<void()> callback) = 0;
    // A pending callback never runs; an id that already ran or is unknown is ignored.
    virtual void cancel(Id id) = 0;
};

// Qt's timers on `context` (a callback dies with it); the repaint goes to `paint_target`. Every
// callback runs through the crash guard, so an error in one reaches the crash dialog and not
// the event loop.
class QtScheduler : public Scheduler {
public:
    QtScheduler(QObject* context, QWidget* paint_target);
    ~QtScheduler() override;

    Id after(int delay_ms, std::function<void()> callback) override;
    Id when_idle(std::function<void()> callback) override;
    void cancel(Id id) override;

private:
    QPointer<QObject> context_;
    QPointer<QWidget> paint_target_;
    Id next_ = 1;
    std::map<Id, QPointer<QTimer>> pending_;
};

// Seconds on the process's monotonic clock.
using MonotonicClock = std::function<double()>;
double monotonic_seconds();

}  // namespace quelvar::app::main_window
