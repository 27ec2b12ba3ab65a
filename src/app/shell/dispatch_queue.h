#pragma once
// How worker threads hand work to the UI thread: a locked queue of (due time, callback)
// that a 50 ms pump on the main window drains. On the UI thread itself a request becomes a
// plain timer and never touches the queue.
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <QObject>
#include <QPointer>

namespace quelvar::app {

inline constexpr int UI_DISPATCH_PUMP_INTERVAL_MS = 50;

// Seconds on the process's monotonic clock: a due time must not move when the wall clock does.
using MonotonicClock = std::function<double()>;
double steady_seconds();

// A requested delay as whole milliseconds: fractions cut toward zero, negatives and
// non-numbers count as 0.
int normalize_delay_ms(double delay_ms);

// Producers on any thread, one consumer (the UI thread). Adding never waits on the consumer
// for longer than one push or pop; the consumer never waits for producers at all.
class DispatchQueue {
public:
    using Callback = std::function<void()>;
    using FailureHandler = std::function<void(std::exception_ptr)>;

    explicit DispatchQueue(MonotonicClock clock = &steady_seconds);

    void push(Callback callback, int delay_ms);
    // One tick: every entry due at the tick's single clock reading runs, in the order taken,
    // those added while the tick is still taking included; entries not yet due go back in
    // the order they were taken, ahead of anything added after the tick stopped taking. A callback's failure goes to
    // `on_failure` and the tick goes on.
    void drain(const FailureHandler& on_failure);

    std::size_t size() const;

private:
    struct Entry {
        double due_at;
        Callback callback;
    };
    std::optional<Entry> take_front();

    MonotonicClock clock_;
    mutable std::mutex mutex_;
    std::deque<Entry> entries_;
};

// The queue together with the UI thread's identity and the pump that runs on the main
// window's timers. Shared (std::shared_ptr) so that a worker still holding it after the
// window has gone can keep queuing harmlessly: nothing drains it any more.
class UiDispatcher : public std::enable_shared_from_this<UiDispatcher> {
public:
    using Callback = DispatchQueue::Callback;
    using FailureHandler = DispatchQueue::FailureHandler;

    // Must be made on the UI thread: it records the calling thread as that thread.
    // `on_failure` defaults to the crash guard's main-thread report.
    static std::shared_ptr<UiDispatcher> create(QObject* timer_context, MonotonicClock clock = &steady_seconds,
                                                FailureHandler on_failure = {});

    // From the UI thread: a timer on the main window (a window that is gone is reported
    // through the failure handler and the callback is dropped). From any other thread: queued
    // with its due time, for the pump.
    void run_on_ui_thread(Callback callback, double delay_ms = 0);

    // Arms the pump once; later calls while it is armed do nothing.
    void start_pump();
    // One tick of the pump, then the next one is armed (or the pump stops for good when the
    // window is gone).
    void drain();
    // The window is going away with its owner: no tick runs after this.
    void stop();

    bool pump_active() const { return pump_active_; }
    std::thread::id ui_thread_id() const { return ui_thread_id_; }
    bool on_ui_thread() const { return std::this_thread::get_id() == ui_thread_id_; }
    DispatchQueue& queue() { return queue_; }

private:
    UiDispatcher(QObject* timer_context, MonotonicClock clock, FailureHandler on_failure);
    void arm_next_tick();
    void run_reporting(const Callback& callback) const;
    void report(std::exception_ptr error) const;

    std::thread::id ui_thread_id_;
    QPointer<QObject> context_;  // the main window's timers live on it
    DispatchQueue queue_;
    FailureHandler on_failure_;
    bool pump_active_ = false;  // UI thread only
    bool stopped_ = false;      // UI thread only
};

}  // namespace quelvar::app
