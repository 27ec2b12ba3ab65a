#include "app/shell/dispatch_queue.h"

#include <chrono>
#include <cmath>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

#include <QTimer>

#include "app/shell/crash_guard.h"

namespace quelvar::app {

double steady_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

int normalize_delay_ms(double delay_ms) {
    if (!std::isfinite(delay_ms) || delay_ms <= 0) {
        // An endless delay would never run; the largest timer Qt accepts stands in for it.
        return (std::isinf(delay_ms) && delay_ms > 0) ? std::numeric_limits<int>::max() : 0;
    }
    if (delay_ms >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(std::trunc(delay_ms));
}

DispatchQueue::DispatchQueue(MonotonicClock clock) : clock_(std::move(clock)) {}

void DispatchQueue::push(Callback callback, int delay_ms) {
    Entry entry{clock_() + delay_ms / 1000.0, std::move(callback)};
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
}

std::optional<DispatchQueue::Entry> DispatchQueue::take_front() {
    std::lock_guard lock(mutex_);
    if (entries_.empty()) return std::nullopt;
    Entry entry = std::move(entries_.front());
    entries_.pop_front();
    return entry;
}

void DispatchQueue::drain(const FailureHandler& on_failure) {
    const double now = clock_();
    std::vector<Entry> deferred;
    while (auto entry = take_front()) {
        if (entry->due_at > now) {
            deferred.push_back(std::move(*entry));
            continue;
        }
        // Callbacks run with no lock held: they may well queue more work.
        try {
            if (entry->callback) entry->callback();
        } catch (...) {
            if (on_failure) on_failure(std::current_exception());
        }
    }
    if (deferred.empty()) return;
    // Back in front of anything a producer added after the last take: a producer's own
    // entries must keep their order, and one added meanwhile came later than these.
    std::lock_guard lock(mutex_);
    entries_.insert(entries_.begin(), std::make_move_iterator(deferred.begin()),
                    std::make_move_iterator(deferred.end()));
}

std::size_t DispatchQueue::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

std::shared_ptr<UiDispatcher> UiDispatcher::create(QObject* timer_context, MonotonicClock clock,
                                                   FailureHandler on_failure) {
    return std::shared_ptr<UiDispatcher>(new UiDispatcher(timer_context, std::move(clock), std::move(on_failure)));
}

UiDispatcher::UiDispatcher(QObject* timer_context, MonotonicClock clock, FailureHandler on_failure)
    : ui_thread_id_(std::this_thread::get_id()),
      context_(timer_context),
      queue_(std::move(clock)),
      on_failure_(on_failure ? std::move(on_failure) : FailureHandler(&log_unhandled_exception)) {}

void UiDispatcher::report(std::exception_ptr error) const {
    try {
        on_failure_(error);
    } catch (...) {
        // The report is the last resort; nothing may escape it into the event loop.
    }
}

void UiDispatcher::run_reporting(const Callback& callback) const {
    try {
        if (callback) callback();
    } catch (...) {
        report(std::current_exception());
    }
}

void UiDispatcher::run_on_ui_thread(Callback callback, double delay_ms) {
    const int delay = normalize_delay_ms(delay_ms);
    if (!on_ui_thread()) {
        queue_.push(std::move(callback), delay);
        return;
    }
    if (!context_ || stopped_) {
        report(std::make_exception_ptr(std::runtime_error("cannot schedule a callback: the main window is gone")));
        return;
    }
    QTimer::singleShot(delay, context_.data(), [weak = weak_from_this(), callback = std::move(callback)] {
        // A dispatcher that is gone or stopped means its owner is gone: the callback would
        // reach into freed state.
        if (auto self = weak.lock(); self && !self->stopped_) self->run_reporting(callback);
    });
}

void UiDispatcher::start_pump() {
    if (pump_active_) return;
    pump_active_ = true;
    arm_next_tick();
}

void UiDispatcher::arm_next_tick() {
    if (!context_ || stopped_) {
        pump_active_ = false;
        return;
    }
    QTimer::singleShot(UI_DISPATCH_PUMP_INTERVAL_MS, context_.data(), [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->drain();
    });
}

void UiDispatcher::drain() {
    if (stopped_) return;
    queue_.drain([this](std::exception_ptr error) { report(error); });
    arm_next_tick();
}

void UiDispatcher::stop() {
    stopped_ = true;
    pump_active_ = false;
}

}  // namespace quelvar::app
