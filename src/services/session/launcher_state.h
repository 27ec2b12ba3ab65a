#pragma once
// The direct launcher's tracked race, shared by the launch, the exit watcher and the
// termination. Internal to the launcher.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/child_process.h"
#include "services/ai_guard/isolation.h"
#include "services/session/direct_launcher.h"

namespace quelvar::session {

inline std::chrono::milliseconds seconds_ms(double seconds) {
    return std::chrono::milliseconds(static_cast<std::int64_t>(seconds * 1000.0));
}

// Keeps every other restore off one launch's AI-mod isolation from just before the isolation
// until that launch's race is over, and knows which isolation is the launch's own.
class AiHold {
public:
    AiHold() { hold_.emplace(); }
    void set_generation(std::string generation) {
        std::lock_guard lock(mutex_);
        generation_ = std::move(generation);
    }
    // Lets go of the hold; the first call does, later ones find nothing left.
    void release() {
        std::lock_guard lock(mutex_);
        hold_.reset();
    }
    // The launch's own isolation; nothing when it isolated nothing (or skipped the isolation).
    std::optional<std::string> generation() const {
        std::lock_guard lock(mutex_);
        return generation_.empty() ? std::nullopt : std::optional<std::string>(generation_);
    }

private:
    mutable std::mutex mutex_;
    std::optional<ai_guard::LaunchInProgress> hold_;
    std::string generation_;
};

struct DirectLauncher::State {
    // Held only for short reads and updates, never during waits, file work or callbacks.
    mutable std::recursive_mutex _launcher_lock;
    // Held by a launch from its first look at the tracked race until the new race is tracked, and
    // by a watcher while it decides whether the files are still its race's and puts them back:
    // a watcher finishing late never undoes the files a newer launch is setting up. Taken before
    // `_launcher_lock`, never after it.
    std::recursive_mutex _files_lock;
    std::optional<std::int64_t> _active_ac_pid;
    std::shared_ptr<platform::ChildProcess> _active_ac_proc;  // the first process; nothing reads it
    std::filesystem::path _active_cfg_dir;                    // of the last successful launch, kept
    std::filesystem::path _active_ac_path;                    // of the last successful launch, kept
    std::thread::id _exit_monitor_thread;                     // the last watcher, detached, never joined
    std::shared_ptr<AiHold> active_hold;                      // the tracked race's hold on its isolation
    // Which launch the tracked race is (0: none), so that a watcher finishing late, after a
    // termination and a newer launch, leaves the newer race and its files alone.
    std::uint64_t tracked_launch = 0;
    std::uint64_t launches = 0;
};

// Undoes the isolation of the launch that `hold` belongs to (every isolation when there is
// none), after letting go of the hold. May throw what the restore throws.
void restore_race_ai_mods(const std::filesystem::path& ac_path, const std::filesystem::path& cfg_dir,
                          const ai_guard::GuardContext& guard, AiHold* hold);

// The exit watcher's body (runs on its own thread): waits for the game, follows one later
// replacement, restores, stops tracking, reports the exit code.
void _monitor_ac_exit(const std::shared_ptr<DirectLauncher::State>& state, std::int64_t pid,
                      const std::filesystem::path& cfg_dir, const std::filesystem::path& ac_path,
                      const OnStarted& on_started, const OnExit& on_exit, const platform::ProcessFinder& finder,
                      const ai_guard::GuardContext& guard, const std::shared_ptr<AiHold>& hold, std::uint64_t launch);

}  // namespace quelvar::session
