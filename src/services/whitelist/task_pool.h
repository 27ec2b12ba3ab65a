#pragma once
// A few threads that run the list build's fixed list of tasks (one per car, one per track
// layout). Tasks start in the order of their index, and each result is taken on the calling
// thread by its index: the rows come back in the order the build found the items, however the
// tasks finish, and the calling thread reports progress while the others work.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace quelvar::whitelist {

template <typename Result>
class TaskPool {
public:
    using Task = std::function<Result(std::size_t)>;

    TaskPool(std::size_t count, Task task) : task_(std::move(task)), slots_(count) {
        unsigned processors = std::thread::hardware_concurrency();
        if (processors == 0) processors = 4;
        const std::size_t threads = std::min<std::size_t>({kMaxThreads, processors, count});
        for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { run(); });
    }
    ~TaskPool() { close(); }
    TaskPool(const TaskPool&) = delete;
    TaskPool& operator=(const TaskPool&) = delete;

    // Waits for task `index` and gives its result, once; what the task threw is thrown here.
    Result take(std::size_t index) {
        std::unique_lock lock(mutex_);
        awaited_ = index;
        finished_.wait(lock, [&] { return slots_[index].done; });
        awaited_ = kNone;
        Slot& slot = slots_[index];
        if (slot.error) std::rethrow_exception(slot.error);
        return std::move(*slot.result);
    }

    // Lets the running tasks finish and starts no more.
    void close() {
        stop_ = true;
        for (auto& thread : threads_)
            if (thread.joinable()) thread.join();
        threads_.clear();
    }

private:
    static constexpr std::size_t kMaxThreads = 8;
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    struct Slot {
        std::optional<Result> result;
        std::exception_ptr error;
        bool done = false;
    };

    void run() {
        for (;;) {
            if (stop_) return;
            const std::size_t index = next_.fetch_add(1);
            if (index >= slots_.size()) return;
            std::optional<Result> result;
            std::exception_ptr error;
            try {
                result.emplace(task_(index));
            } catch (...) {
                error = std::current_exception();
            }
            bool awaited = false;
            {
                std::lock_guard lock(mutex_);
                slots_[index].result = std::move(result);
                slots_[index].error = error;
                slots_[index].done = true;
                awaited = awaited_ == index;
            }
            // Only the result being waited for wakes the taker: thousands of short tasks, and
            // a wake-up for each would cost more than most of them.
            if (awaited) finished_.notify_one();
        }
    }

    Task task_;
    std::vector<Slot> slots_;
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable finished_;
    std::size_t awaited_ = kNone;  // the index take() waits for, under mutex_
    std::vector<std::thread> threads_;
};

}  // namespace quelvar::whitelist
