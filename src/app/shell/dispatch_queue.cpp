#include "app/shell/dispatch_queue.h"

#include <algorithm>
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

DispatchQueue::DispatchQueue(MonotonicClock clock, WakeConsumer wake)
    : clock_(std::move(clock)), wake_(std::move(wake)) {}

void DispatchQueue::push(Callback callback, int delay_ms) {
    Entry entry{clock_() + delay_ms / 1000.0, std::move(callback)};
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        entries_.push_back(std::move(entry));
        wake = !std::exchange(wake_pending_, true);
    }
    if (wake && wake_) wake_();
}

std::optional<DispatchQueue::Entry> DispatchQueue::take_front() {
    std::lock_guard lock(mutex_);
    if (entries_.empty()) {
        // Seen empty under the lock: from here on an added entry must ask for a drain itself.
        wake_pending_ = false;
        return std::nullopt;
    }
    Entry entry = std::move(entries_.front());
    entries_.pop_front();
    return entry;
}

std::optional<double> DispatchQueue::drain(const FailureHandler& on_failure) {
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
    if (deferred.empty()) return std::nullopt;
    // Back in front of anything a producer added after the last take: a producer's own
    // entries must keep their order, and one added meanwhile came later than these.
    std::lock_guard lock(mutex_);
    entries_.insert(entries_.begin(), std::make_move_iterator(deferred.begin()),
                    std::make_move_iterator(deferred.end()));
    double earliest = entries_.front().due_at;
    for (const auto& waiting : entries_) earliest = std::min(earliest, waiting.due_at);
    return earliest;
}

std::size_t DispatchQueue::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

// Where a worker posts its wake: the waker while it lives. The waker clears it in its
// destructor under the same lock, so a post never reaches a waker being destroyed.
struct UiDispatcher::WakeTarget {
    std::mutex mutex;
    QObject* waker = nullptr;
};

// Lives on the UI thread as a child of the timer context, so it goes with the window: the
// queued calls and the due timer it receives go with it.
class UiDispatcher::Waker final : public QObject {
public:
    Waker(QObject* parent, std::shared_ptr<WakeTarget> target) : QObject(parent), target_(std::move(target)) {
        std::lock_guard lock(target_->mutex);
        target_->waker = this;
    }
    ~Waker() override {
        std::lock_guard lock(target_->mutex);
        if (target_->waker == this) target_->waker = nullptr;
    }

private:
    std::shared_ptr<WakeTarget> target_;
};

std::shared_ptr<UiDispatcher> UiDispatcher::create(QObject* timer_context, MonotonicClock clock,
                                                   FailureHandler on_failure) {
    auto dispatcher =
        std::shared_ptr<UiDispatcher>(new UiDispatcher(timer_context, std::move(clock), std::move(on_failure)));
    dispatcher->attach_waker();
    return dispatcher;
}

UiDispatcher::UiDispatcher(QObject* timer_context, MonotonicClock clock, FailureHandler on_failure)
    : ui_thread_id_(std::this_thread::get_id()),
      context_(timer_context),
      clock_(clock),
      wake_target_(std::make_shared<WakeTarget>()),
      queue_(std::move(clock), [this] { post_wake(); }),
      on_failure_(on_failure ? std::move(on_failure) : FailureHandler(&log_unhandled_exception)) {}

UiDispatcher::~UiDispatcher() { retire_waker(); }

void UiDispatcher::retire_waker() const {
    // Under the lock the waker cannot be mid-destruction; its deletion belongs to the UI thread,
    // and the last holder of the dispatcher may be a worker.
    std::lock_guard lock(wake_target_->mutex);
    if (wake_target_->waker) wake_target_->waker->deleteLater();
}

void UiDispatcher::attach_waker() {
    if (!context_) return;
    waker_ = new Waker(context_.data(), wake_target_);
    due_timer_ = new QTimer(waker_.data());
    due_timer_->setSingleShot(true);
    due_timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(due_timer_.data(), &QTimer::timeout, waker_.data(), [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->wake_up();
    });
}

void UiDispatcher::post_wake() {
    std::lock_guard lock(wake_target_->mutex);
    if (!wake_target_->waker) return;
    QMetaObject::invokeMethod(
        wake_target_->waker,
        [weak = weak_from_this()] {
            if (auto self = weak.lock()) self->wake_up();
        },
        Qt::QueuedConnection);
}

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
    if (pump_active_ || stopped_ || !waker_) return;
    pump_active_ = true;
    // Whatever workers queued before now waits for a wake that was not answered.
    post_wake();
}

void UiDispatcher::wake_up() {
    // Wakes asked for before the start are answered by the start's own.
    if (pump_active()) drain();
}

void UiDispatcher::drain() {
    if (stopped_ || draining_) return;
    draining_ = true;
    const auto next_due = queue_.drain([this](std::exception_ptr error) { report(error); });
    draining_ = false;
    // An entry may have stopped us, or taken the window with it.
    if (next_due && pump_active()) arm_due_timer(*next_due);
}

void UiDispatcher::arm_due_timer(double due_at) {
    const double wait_ms = std::ceil((due_at - clock_()) * 1000.0);
    // Every waiting entry is in the queue after a tick, so its earliest due time replaces
    // whatever the timer was set for.
    due_timer_->start(wait_ms <= 0 ? 0 : normalize_delay_ms(wait_ms));
}

void UiDispatcher::stop() {
    stopped_ = true;
    pump_active_ = false;
    if (due_timer_) due_timer_->stop();
    retire_waker();
}

}  // namespace quelvar::app
