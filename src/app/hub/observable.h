#pragma once
// A value that widgets bind to and that tells its watchers about every write, equal values
// included (screens count on being told even when nothing changed). A write made by a watcher
// while the watchers are being told is stored but tells nobody again, so two watchers that
// normalise each other's input cannot ping-pong. UI thread only.
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace quelvar::app {

template <class T>
class Observable {
public:
    using Watcher = std::function<void()>;

    Observable() = default;
    explicit Observable(T value) : value_(std::move(value)) {}
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;

    const T& get() const { return value_; }

    void set(T value) {
        value_ = std::move(value);
        if (notifying_) return;
        notifying_ = true;
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{notifying_};
        // Watchers may add watchers; those hear from the next write on.
        const std::size_t count = watchers_.size();
        for (std::size_t i = 0; i < count; ++i) {
            // A copy: the list may grow (and move) while this watcher runs.
            const Watcher watcher = watchers_[i].second;
            if (watcher) watcher();
        }
    }

    // Returns an id for remove_watcher.
    int add_watcher(Watcher watcher) {
        watchers_.emplace_back(next_id_, std::move(watcher));
        return next_id_++;
    }
    void remove_watcher(int id) {
        for (auto& [watcher_id, watcher] : watchers_) {
            if (watcher_id == id) watcher = nullptr;
        }
    }

private:
    T value_{};
    std::vector<std::pair<int, Watcher>> watchers_;
    int next_id_ = 1;
    bool notifying_ = false;
};

}  // namespace quelvar::app
