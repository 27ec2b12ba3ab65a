#pragma once
// Workers whose work reaches into their owner (the application object's state, its logs and
// hand-backs) for as long as they run. The owner starts them here and, before it goes, stops
// them: the flag their transfers watch is set, which cuts a transfer in flight at once, and
// every one of them is joined. A worker that reads only copies needs none of this.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quelvar::app {

class OwnedWorkers {
public:
    OwnedWorkers() = default;
    OwnedWorkers(const OwnedWorkers&) = delete;
    OwnedWorkers& operator=(const OwnedWorkers&) = delete;
    ~OwnedWorkers() { stop(); }

    // Starts `fn` through the crash guard's worker start. Once stopped nothing starts, and the
    // answer is false; a thread that cannot be started throws as spawn_worker does.
    bool spawn(const std::string& name, std::function<void()> fn);
    // Set by stop(): what a transfer of these workers watches (a backend client carries it).
    std::shared_ptr<const std::atomic<bool>> cancel_flag() const { return cancel_; }
    bool stopping() const { return cancel_->load(); }
    // Sets the flag and joins every worker. The owner's thread waits for the workers here, so
    // none of them may wait for that thread. Safe to call again.
    void stop();

private:
    struct Running {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    // Those already done are joined on the way, so the list holds only the running ones.
    void join_finished();

    std::shared_ptr<std::atomic<bool>> cancel_ = std::make_shared<std::atomic<bool>>(false);
    std::mutex mutex_;
    std::vector<Running> running_;
};

}  // namespace quelvar::app
