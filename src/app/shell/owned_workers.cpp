/*
 * Runs threads that belong to one owner and waits for them when it stops. Each worker raises a
 * flag as its function ends, and spawn uses the flags to join finished ones without waiting for
 * the rest. spawn and stop share a mutex, so a worker is either in the list stop collects or
 * refused.
 */
#include "app/shell/owned_workers.h"

#include <algorithm>
#include <utility>

#include "app/shell/crash_guard.h"

namespace quelvar::app {

bool OwnedWorkers::spawn(const std::string& name, std::function<void()> fn) {
    std::lock_guard lock(mutex_);
    if (cancel_->load()) return false;
    join_finished();
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread = spawn_joinable_worker(name, [fn = std::move(fn), done] {
        struct MarkDone {
            std::atomic<bool>& flag;
            // Raising the flag in a destructor covers an exception unwinding out of fn as well as
            // a normal return.
            ~MarkDone() { flag.store(true); }
        } mark{*done};
        if (fn) fn();
    });
    running_.push_back({std::move(thread), std::move(done)});
    return true;
}

// Must be called with mutex_ held, as spawn does, because it reorders and shrinks the list.
void OwnedWorkers::join_finished() {
    const auto finished = std::stable_partition(running_.begin(), running_.end(),
                                                [](const Running& worker) { return !worker.done->load(); });
    for (auto it = finished; it != running_.end(); ++it) {
        if (it->thread.joinable()) it->thread.join();
    }
    running_.erase(finished, running_.end());
}

void OwnedWorkers::stop() {
    std::vector<Running> workers;
    {
        // The lock is dropped before the joins, so a worker calling spawn meanwhile gets false
        // instead of a deadlock.
        std::lock_guard lock(mutex_);
        cancel_->store(true);
        workers = std::move(running_);
        running_.clear();
    }
    for (Running& worker : workers) {
        if (worker.thread.joinable() && worker.thread.get_id() != std::this_thread::get_id()) worker.thread.join();
        // Only the calling thread itself can still be joinable here; it cannot join itself, and
        // destroying a joinable std::thread terminates the program.
        if (worker.thread.joinable()) worker.thread.detach();
    }
}

}  // namespace quelvar::app
