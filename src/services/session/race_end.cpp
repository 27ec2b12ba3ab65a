// The two ways a launched race ends: the exit watcher sees the game go, or the application
// ends it on shutdown. Both put the player's settings back and stop tracking the race.
#include <algorithm>
#include <chrono>
#include <exception>
#include <string>
#include <thread>
#include <tuple>

#include "core/log/logger.h"
#include "platform/child_process.h"
#include "platform/test_hooks.h"
#include "services/session/game_files.h"
#include "services/session/launcher_state.h"

namespace quelvar::session {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kReplacementPoll{100};
constexpr std::chrono::milliseconds kClosePoll{50};

bool is_listed(const platform::ProcessFinder& finder, std::int64_t pid) {
    const auto pids = platform::find_pids(finder, ACS_EXE_NAME);
    return std::find(pids.begin(), pids.end(), pid) != pids.end();
}

}  // namespace

void _monitor_ac_exit(const std::shared_ptr<DirectLauncher::State>& state, std::int64_t pid, const fs::path& cfg_dir,
                      const fs::path& ac_path, const OnStarted& on_started, const OnExit& on_exit,
                      const platform::ProcessFinder& finder, const ai_guard::GuardContext& guard,
                      const std::shared_ptr<AiHold>& hold, std::uint64_t launch) {
    const auto log = logging::logger();
    // True once this watcher's race is no longer the tracked one: it was terminated (which put
    // its files back) and a newer launch may be starting, or already tracks, a game of its own.
    const auto superseded = [&] {
        std::lock_guard lock(state->_launcher_lock);
        return state->tracked_launch != launch;
    };
    std::int64_t exit_code = 0;
    std::int64_t current_pid = pid;
    try {
        exit_code = _wait_for_process_exit(current_pid, finder);
        if (exit_code == 0) {
            // A clean end may be the game handing itself to Steam late: one replacement is
            // followed, never a second.
            std::optional<std::int64_t> replacement;
            const auto deadline = Clock::now() + platform::scaled_wait(seconds_ms(RELAUNCH_WINDOW_SECONDS));
            // A game that a newer launch started is that launch's, not a replacement of ours.
            // A newer launch can start one only once this race is no longer tracked, so a game
            // found while it still is, checked after the scan, is ours.
            while (Clock::now() < deadline && !superseded()) {
                std::optional<std::int64_t> candidate;
                for (const std::int64_t pid_found : platform::find_pids(finder, ACS_EXE_NAME)) {
                    if (pid_found != current_pid) {
                        candidate = pid_found;
                        break;
                    }
                }
                if (candidate) {
                    std::lock_guard lock(state->_launcher_lock);
                    if (state->tracked_launch != launch) break;
                    state->_active_ac_pid = *candidate;
                    replacement = candidate;
                    break;
                }
                std::this_thread::sleep_for(kReplacementPoll);
            }
            if (replacement) {
                log->info("[DIRECT LAUNCHER] Replacement acs.exe PID detected in monitor: " +
                          std::to_string(*replacement));
                if (on_started) {
                    try {
                        on_started(*replacement);
                    } catch (...) {
                        log->error("[DIRECT LAUNCHER] on_started callback error on replacement PID: " +
                                   logging::exception_text(std::current_exception()));
                    }
                }
                exit_code = _wait_for_process_exit(*replacement, finder);
                current_pid = *replacement;
            }
        }
    } catch (...) {
        log->error("[DIRECT LAUNCHER] Exception in simulator exit monitor: " +
                   logging::exception_text(std::current_exception()));
    }

    // A terminated race's files were put back by the termination; a newer race's assists backup
    // and isolation are its own, and its watcher restores them.
    std::unique_lock files(state->_files_lock);
    const bool newer_race = superseded();
    try {
        if (!newer_race) std::ignore = restore_assists_config(cfg_dir);
    } catch (...) {
        log->error("[DIRECT LAUNCHER] Exception in simulator exit monitor: " +
                   logging::exception_text(std::current_exception()));
    }
    if (!ac_path.empty() && !newer_race) {
        try {
            restore_race_ai_mods(ac_path, cfg_dir, guard, hold.get());
        } catch (...) {
            log->error("[DIRECT LAUNCHER] Failed to restore AI mods on exit: " +
                       logging::exception_text(std::current_exception()));
        }
    }
    // Also without a game folder to restore in, the race no longer needs its hold.
    if (hold) hold->release();
    {
        std::lock_guard lock(state->_launcher_lock);
        if (state->tracked_launch == launch) {
            state->_active_ac_proc.reset();
            state->_active_ac_pid.reset();
            state->tracked_launch = 0;
        }
        if (state->active_hold == hold) state->active_hold.reset();
    }
    files.unlock();
    log->info("[DIRECT LAUNCHER] Simulator (PID " + std::to_string(current_pid) + ") exited with code " +
              std::to_string(exit_code) + ".");
    if (on_exit) {
        try {
            on_exit(exit_code);
        } catch (...) {
            log->error("[DIRECT LAUNCHER] Error executing on_exit callback: " +
                       logging::exception_text(std::current_exception()));
        }
    }
}

TerminationOutcome DirectLauncher::terminate_active_race() {
    const auto log = logging::logger();
    std::optional<std::int64_t> pid;
    fs::path cfg_dir;
    fs::path ac_path;
    std::shared_ptr<AiHold> hold;
    {
        std::lock_guard lock(state_->_launcher_lock);
        pid = state_->_active_ac_pid;
        cfg_dir = state_->_active_cfg_dir;
        ac_path = state_->_active_ac_path;
        hold = state_->active_hold;
    }

    const auto restore = [&] {
        try {
            if (!cfg_dir.empty()) std::ignore = restore_assists_config(cfg_dir);
            if (!ac_path.empty()) {
                try {
                    restore_race_ai_mods(ac_path, cfg_dir, deps_.guard, hold.get());
                } catch (...) {
                    // A second line of defence: the exit watcher and the next start restore too.
                }
            }
        } catch (...) {
            return logging::exception_text(std::current_exception());
        }
        return std::string();
    };

    if (!pid || *pid == 0) return TerminationOutcome{false, restore()};

    log->info("[DIRECT LAUNCHER] Terminating active race session (PID " + std::to_string(*pid) + ")...");
    try {
        std::ignore = _post_wm_close_to_pids({*pid});
        const auto deadline = Clock::now() + platform::scaled_wait(seconds_ms(TERMINATION_CLOSE_SECONDS));
        while (Clock::now() < deadline) {
            if (!is_listed(deps_.find_pids, *pid)) break;
            std::this_thread::sleep_for(kClosePoll);
        }
        if (is_listed(deps_.find_pids, *pid)) {
            log->warn("[DIRECT LAUNCHER] acs.exe (PID " + std::to_string(*pid) +
                      ") did not exit on WM_CLOSE; forcing termination...");
            // SIGKILL reaches any process we may signal at all; there is no second way to try
            // (no taskkill here), and nothing waits for the end: the exit watcher sees it.
            std::ignore = platform::force_process_end(*pid);
        }
    } catch (...) {
        return TerminationOutcome{true, logging::exception_text(std::current_exception())};
    }

    if (std::string error = restore(); !error.empty()) return TerminationOutcome{true, error};
    if (hold) hold->release();
    {
        std::lock_guard lock(state_->_launcher_lock);
        state_->_active_ac_proc.reset();
        state_->_active_ac_pid.reset();
        state_->tracked_launch = 0;
        state_->active_hold.reset();
    }
    return TerminationOutcome{true, {}};
}

}  // namespace quelvar::session
