#pragma once
// How worker threads hand work to the UI thread: a locked queue of (due time, callback) that
// the UI thread drains when it is woken. The first entry that finds no drain on its way posts
// one queued call to the main thread; an entry that is not yet due arms one timer for its due
// time. An idle program therefore never wakes for the queue. On the UI thread itself a request
// becomes a plain timer and never touches the queue.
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

class QTimer;

namespace quelvar::app {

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
    // Asks the consumer for a drain. Called on the adding thread with no lock held, once for
    // the first entry added while no drain is due to take it; the entries after it ride along.
    using WakeConsumer = std::function<void()>;

    explicit DispatchQueue(MonotonicClock clock = &steady_seconds, WakeConsumer wake = {});

    void push(Callback callback, int delay_ms);
    // One tick: every entry due at the tick's single clock reading runs, in the order taken,
    // those added while the tick is still taking included; entries not yet due go back in
    // the order they were taken, ahead of anything added after the tick stopped taking. A
    // callback's failure goes to `on_failure` and the tick goes on. Returns the earliest due
    // time of what is left waiting, if anything is.
    std::optional<double> drain(const FailureHandler& on_failure);

    std::size_t size() const;

private:
    struct Entry {
        double due_at;
        Callback callback;
    };
    std::optional<Entry> take_front();

    MonotonicClock clock_;
    WakeConsumer wake_;
    mutable std::mutex mutex_;
    std::deque<Entry> entries_;
    // A wake was asked for and the drain it leads to has not yet found the queue empty: an
    // entry added meanwhile is taken by that drain and needs no wake of its own.
    bool wake_pending_ = false;
};

// The queue together with the UI thread's identity and the consumer on the main window's
// timer context. Shared (std::shared_ptr) so that a worker still holding it after the window
// has gone can keep queuing harmlessly: nothing drains it any more, and nothing is woken.
class UiDispatcher : public std::enable_shared_from_this<UiDispatcher> {
public:
    using Callback = DispatchQueue::Callback;
    using FailureHandler = DispatchQueue::FailureHandler;

    // Must be made on the UI thread: it records the calling thread as that thread.
    // `on_failure` defaults to the crash guard's main-thread report.
    static std::shared_ptr<UiDispatcher> create(QObject* timer_context, MonotonicClock clock = &steady_seconds,
                                                FailureHandler on_failure = {});
    ~UiDispatcher();

    // From the UI thread: a timer on the main window (a window that is gone is reported
    // through the failure handler and the callback is dropped). From any other thread: queued
    // with its due time; the first entry of a batch wakes the UI thread.
    void run_on_ui_thread(Callback callback, double delay_ms = 0);

    // Starts handing queued entries over (what was queued before runs at the next turn of the
    // event loop); later calls while it is active do nothing.
    void start_pump();
    // One tick: the due entries run, and a timer is armed for the next entry still waiting.
    // Asked again while a tick is running (an entry's own modal loop), it does nothing: the
    // running tick goes on taking once that entry returns, so no entry overtakes another.
    void drain();
    // The window is going away with its owner: no tick runs after this.
    void stop();

    // Whether queued entries are handed over: started, not stopped, the window still there.
    bool pump_active() const { return pump_active_ && !stopped_ && waker_; }
    std::thread::id ui_thread_id() const { return ui_thread_id_; }
    bool on_ui_thread() const { return std::this_thread::get_id() == ui_thread_id_; }
    DispatchQueue& queue() { return queue_; }

private:
    struct WakeTarget;
    class Waker;

    UiDispatcher(QObject* timer_context, MonotonicClock clock, FailureHandler on_failure);
    void attach_waker();
    void retire_waker() const;
    void post_wake();
    void wake_up();
    void arm_due_timer(double due_at);
    void run_reporting(const Callback& callback) const;
    void report(std::exception_ptr error) const;

    std::thread::id ui_thread_id_;
    QPointer<QObject> context_;  // the main window's timers live on it
    MonotonicClock clock_;
    std::shared_ptr<WakeTarget> wake_target_;  // shared with the waker, which may outlive us
    DispatchQueue queue_;
    FailureHandler on_failure_;
    QPointer<QObject> waker_;    // UI thread only; a child of the context
    QPointer<QTimer> due_timer_;  // UI thread only; the waker's child
    bool pump_active_ = false;   // UI thread only
    bool stopped_ = false;       // UI thread only
    bool draining_ = false;      // UI thread only
};

}  // namespace quelvar::app
