/*
 * Runs one launch from start to finish: it resolves the folders, prepares the game's files and
 * environment, starts the process, records the race and hands it to an exit watcher. The steps
 * that look things up or may refuse come before the AI isolation and the assists backup, so their
 * failures have neither to put back; later failed steps call `undo` before they report.
 * `_files_lock` spans the file work and the waits, while `_launcher_lock` is taken briefly inside
 * it to check or publish the tracked race. The queries take only the second lock, so a slow launch
 * does not block them.
 */
#include "services/session/direct_launcher.h"

#include <pthread.h>

#include <chrono>
#include <exception>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <utility>

#include "config/constants.h"
#include "core/log/logger.h"
#include "platform/game_fs.h"
#include "platform/test_hooks.h"
#include "services/environment/steam.h"
#include "services/race_config/cfg_folder.h"
#include "services/race_config/race_ini.h"
#include "services/session/game_files.h"
#include "services/session/launcher_state.h"

namespace quelvar::session {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
// The same 50 ms in two units: seconds for `pump_events`, a chrono duration for `sleep_for`.
// Change both together, or the relaunch wait runs at a different pace with and without a pump.
constexpr double kRelaunchSliceSeconds = 0.05;
constexpr std::chrono::milliseconds kRelaunchSlice{50};

// The thread's own name is cut to 15 characters by the system; the watcher is the
// DirectLauncherExitMonitor of the log and of a debugger's thread list.
constexpr const char* kMonitorThreadName = "DLExitMonitor";

// A text member of the context when it is a non-empty text.
std::string context_text(const ordered_json& context, const char* name) {
    const auto it = context.find(name);
    // A member of another type counts as absent, so a number under "ac_path" falls through to the
    // next source instead of throwing in `get`.
    if (it == context.end() || !it->is_string()) return {};
    return it->get<std::string>();
}

LaunchOutcome failure(std::string code) { return LaunchOutcome{false, std::move(code), std::monostate{}, {}}; }

// A code word with the words of what went wrong after it; a log line must never end at the colon.
LaunchOutcome failure(std::string_view code, const std::string& cause) {
    // With code "spawn_failed" and an empty cause the result is "spawn_failed: unknown error".
    // Callers that compare code words must therefore expect text after the word.
    return failure(std::string(code) + ": " + (cause.empty() ? std::string("unknown error") : cause));
}

// Nobody joins this thread, so `body` has to own everything it touches. The `std::thread`
// constructor throws when the system has no thread to give, and the launch relies on that
// exception to roll back.
void start_detached_monitor(std::function<void()> body) { std::thread(std::move(body)).detach(); }

}  // namespace

LaunchOutcome launch_error(std::string text) {
    // The words go into `error` and not behind the code word, unlike the failures that carry a
    // cause.
    return LaunchOutcome{false, std::string(LAUNCH_ERROR_CODE), std::monostate{}, std::move(text)};
}

void restore_race_ai_mods(const fs::path& ac_path, const fs::path& cfg_dir, const ai_guard::GuardContext& guard,
                          AiHold* hold) {
    std::optional<std::string> generation;
    if (hold) {
        // The hold exists to keep restores away from the isolated mods, so it is let go before
        // this function's own restore. The generation is read after the release and names the
        // isolation to undo; without a hold the restore gets none.
        hold->release();
        generation = hold->generation();
    }
    // An empty folder is passed on as "no folder", not as an empty path text.
    const auto cfg = cfg_dir.empty() ? std::nullopt : std::optional<std::string>(cfg_dir.string());
    std::ignore = ai_guard::restore_conflicting_ai_mods(ac_path, cfg, guard, generation);
}

DirectLauncher::DirectLauncher(LauncherDeps deps) : deps_(std::move(deps)), state_(std::make_shared<State>()) {}

std::optional<std::int64_t> DirectLauncher::get_active_simulator_pid() const {
    // A launch on another thread writes this member under the same lock. The answer is a snapshot:
    // the race may end right after the return.
    std::lock_guard lock(state_->_launcher_lock);
    return state_->_active_ac_pid;
}

bool DirectLauncher::is_race_active() const {
    std::lock_guard lock(state_->_launcher_lock);
    // The pid marks a race as active, not `_active_ac_proc`: after a relaunch by Steam that handle
    // belongs to the first process, which has already ended.
    return state_->_active_ac_pid.has_value();
}

fs::path DirectLauncher::active_cfg_dir() const {
    std::lock_guard lock(state_->_launcher_lock);
    return state_->_active_cfg_dir;
}

fs::path DirectLauncher::active_ac_path() const {
    std::lock_guard lock(state_->_launcher_lock);
    return state_->_active_ac_path;
}

LaunchOutcome DirectLauncher::launch_race_direct(const ordered_json& race_context, const ordered_json& race_laps,
                                                 const fs::path& ac_path, OnStarted on_started, OnExit on_exit,
                                                 PumpEvents pump_events, bool skip_ai_isolation) {
    const auto log = logging::logger();
    const platform::ProcessFinder& finder = deps_.find_pids;
    try {
        // Held until the race is published, and released by each early return. Where both locks
        // are needed this one comes first; code that took them the other way round could deadlock
        // with a launch. `pump_events` runs while it is held.
        std::unique_lock files(state_->_files_lock);
        {
            std::lock_guard lock(state_->_launcher_lock);
            if (state_->_active_ac_pid) {
                log->warn("[DIRECT LAUNCHER] Race already active with PID " + std::to_string(*state_->_active_ac_pid) +
                          ".");
                return LaunchOutcome{false, "already_running", *state_->_active_ac_pid, {}};
            }
        }
        // The check above knows only races tracked by this launcher; this scan also finds a game
        // started in some other way. The first pid found is the one reported.
        if (const auto running = platform::find_pids(finder, ACS_EXE_NAME); !running.empty()) {
            log->warn("[DIRECT LAUNCHER] acs.exe already running in system with PID " +
                      std::to_string(running.front()) + ".");
            return LaunchOutcome{false, "already_running", running.front(), {}};
        }

        // Writing `race_copy["ac_path"]` further down would throw on an array or a text, so
        // anything but an object becomes an empty object here.
        const ordered_json context = race_context.is_object() ? race_context : ordered_json::object();

        fs::path game_folder = ac_path;
        if (game_folder.empty()) game_folder = context_text(context, "ac_path");
        if (game_folder.empty() && deps_.configured_ac_path) {
            try {
                game_folder = deps_.configured_ac_path();
            } catch (...) {
                // A configuration that cannot be read counts as one that names no folder, so the
                // launch ends with "ac_path_missing" rather than a general launch error.
                game_folder.clear();
            }
        }
        if (game_folder.empty() || !platform::is_directory(game_folder)) return failure("ac_path_missing");

        const auto exe = platform::find_child(game_folder, ACS_EXE_NAME);
        if (!exe || !platform::is_regular_file(*exe)) return failure("acs_missing");

        fs::path cfg_dir = context_text(context, "cfg_dir");
        if (cfg_dir.empty()) {
            // Asked only when the context names no folder. A folder that is named but does not
            // exist is not replaced by the discovered one: the launch then fails just below.
            const auto found = deps_.find_cfg_dir ? deps_.find_cfg_dir() : race_config::find_assetto_corsa_cfg_dir();
            if (found) cfg_dir = *found;
        }
        if (cfg_dir.empty() || !platform::is_directory(cfg_dir)) return failure("cfg_dir_missing");

        if (!environment::is_steam_running(finder)) {
            log->warn("[DIRECT LAUNCHER] Steam is not running. Direct launch blocked.");
            return failure("steam_not_running");
        }
        // A failure here does not stop the launch; the same id also reaches the game through its
        // environment.
        std::ignore = environment::ensure_steam_appid_file(game_folder, config::ASSETTO_CORSA_STEAM_APP_ID);

        if (!close_external_content_manager(CM_CLOSE_TIMEOUT_SECONDS, pump_events, finder))
            return failure("cm_running");

        // The switch stays set after the race: the game needs it for every car it may load.
        try {
            const ExtendedPhysicsOutcome physics = configure_extended_physics(cfg_dir, true);
            if (!physics.ok())
                log->warn("[DIRECT LAUNCHER] Could not configure general.ini extended physics: " + physics.error);
        } catch (...) {
            log->warn("[DIRECT LAUNCHER] Could not configure general.ini extended physics: " +
                      logging::exception_text(std::current_exception()));
        }

        // Taken before the isolation and kept for the race when there is an isolation to
        // protect: no other restore may undo it while the game runs.
        std::shared_ptr<AiHold> hold;
        if (!skip_ai_isolation) {
            hold = std::make_shared<AiHold>();
            try {
                // There are three ways out: a result that reports failure stops the launch, an
                // exception is only logged and the race starts without isolation, and a success
                // leaves its generation in the hold.
                ai_guard::IsolationResult isolation =
                    ai_guard::isolate_conflicting_ai_mods(game_folder, cfg_dir.string(), deps_.guard);
                if (!isolation.success()) {
                    log->warn("[DIRECT LAUNCHER] AI mod isolation failed: " + isolation.rollback_error().value_or(""));
                    return LaunchOutcome{false, "ai_isolation_failed", std::move(isolation), {}};
                }
                hold->set_generation(isolation.generation());
            } catch (...) {
                log->warn("[DIRECT LAUNCHER] AI mod isolation warning: " +
                          logging::exception_text(std::current_exception()));
            }
            // No generation means there is nothing to protect, as after an exception, where
            // `set_generation` was not reached. `undo` and the watcher then work with a null hold.
            if (!hold->generation()) hold.reset();
        }

        // Captures by reference, so it must not outlive this call; the watcher gets copies
        // instead. It may run before assists.ini has been touched, because the assists restore
        // does nothing when there is no backup. race.ini and general.ini stay as written.
        const auto undo = [&] {
            std::ignore = restore_assists_config(cfg_dir);
            restore_race_ai_mods(game_folder, cfg_dir, deps_.guard, hold.get());
        };

        // The player's own assists must be safe before they are overwritten.
        std::ignore = backup_assists_config(cfg_dir);
        // The backup's own answer cannot decide this: it is false both when the copy failed and
        // when there was no assists.ini to copy. Only a file that exists without a backup beside
        // it is a failure.
        if (platform::is_regular_file(cfg_dir / ASSISTS_INI_NAME) &&
            !platform::is_regular_file(cfg_dir / ASSISTS_BACKUP_FILENAME)) {
            undo();
            return failure("assists_backup_failed");
        }

        const auto assists_it = context.find("assists");
        // Without an "assists" member a JSON null is passed, and the writer then uses the default
        // of each key.
        const ordered_json assists = assists_it != context.end() ? *assists_it : ordered_json(nullptr);
        // An assist given as the text "1e400" ends here: it reads as infinite, has no integer
        // form, and the code becomes "assists_write_failed: cannot write ..." with the key's name.
        if (AssistsWrite written = write_deterministic_assists(cfg_dir, assists); !written) {
            undo();
            return failure("assists_write_failed", written.error);
        }

        // race.ini is made from the folders chosen above, which may differ from the caller's
        // context or be missing in it.
        ordered_json race_copy = context;
        race_copy["ac_path"] = game_folder.string();
        race_copy["cfg_dir"] = cfg_dir.string();
        if (race_config::RaceIniOutcome race_ini =
                race_config::generate_race_ini(race_copy, race_laps, cfg_dir / RACE_INI_NAME);
            !race_ini) {
            undo();
            return failure("race_ini_failed", race_ini.error);
        }

        platform::Environment environment =
            deps_.base_environment ? deps_.base_environment() : platform::current_environment();
        for (const char* name : {"SteamAppId", "SteamGameId"})
            platform::set_environment_entry(environment, name, config::ASSETTO_CORSA_STEAM_APP_ID);
        for (const char* name : {"AC_LAUNCHED_BY_CM", "AC_CM_LAUNCHED"})
            platform::set_environment_entry(environment, name, "1");
        // A Python interpreter reads these at its start, so values inherited from this process
        // would steer one running inside the game.
        for (const char* name : {"PYTHONHOME", "PYTHONPATH", "PYTHONOPTIMIZE"})
            platform::remove_environment_entry(environment, name);

        // `environment` is moved into whichever builder runs and must not be read afterwards; the
        // spawn uses `command.environment`.
        const platform::GameCommand command =
            deps_.build_command ? deps_.build_command(*exe, game_folder, std::move(environment))
                                : platform::build_game_command(*exe, game_folder, std::move(environment));
        if (!command) {
            undo();
            return failure("spawn_failed", command.error);
        }
        const platform::ChildSpawn spawned =
            deps_.spawn ? deps_.spawn(command.program, command.argv, game_folder, command.environment)
                        : platform::spawn_child(command.program, command.argv, game_folder, command.environment);
        if (!spawned) {
            undo();
            return failure("spawn_failed", spawned.error);
        }

        std::int64_t active_pid = spawned.process->pid();
        // No exit code yet means the game is running and the spawned pid stands. A code of 3 gives
        // "process_exited: 3"; a code of 0 starts the search for the relaunched game.
        if (const auto ended = spawned.process->exit_code()) {
            if (*ended != 0) {
                undo();
                return failure("process_exited: " + std::to_string(*ended));
            }
            // Code 0 at once: the game handed itself to Steam, which starts it again.
            log->info("[DIRECT LAUNCHER] Initial proc exited immediately with code 0; checking DRM replacement PID...");
            std::optional<std::int64_t> replacement;
            // The steady clock keeps the window right if the system time is changed. At full
            // length, 2 s in slices of 50 ms allow about 40 scans when sleeping, the first one
            // before any wait.
            const auto deadline = Clock::now() + platform::scaled_wait(seconds_ms(RELAUNCH_WINDOW_SECONDS));
            while (Clock::now() < deadline) {
                if (const auto pids = platform::find_pids(finder, ACS_EXE_NAME); !pids.empty()) {
                    replacement = pids.front();
                    break;
                }
                if (pump_events) {
                    if (!pump_events(kRelaunchSliceSeconds)) {
                        undo();
                        return failure("launch_aborted");
                    }
                } else {
                    std::this_thread::sleep_for(kRelaunchSlice);
                }
            }
            if (!replacement) {
                undo();
                return failure("drm_respawn_timeout");
            }
            // From here the race is followed by pid, since the process handle belongs to the game
            // that has exited. That is why the watcher receives the pid and the finder.
            active_pid = *replacement;
            log->info("[DIRECT LAUNCHER] Replacement acs.exe PID detected: " + std::to_string(active_pid));
        }

        {
            // Pid, folders and hold change under one lock, so a reader never sees the new pid next
            // to a half-written path. The previous folders are kept for the rollback below.
            std::lock_guard lock(state_->_launcher_lock);
            const fs::path previous_cfg_dir = state_->_active_cfg_dir;
            const fs::path previous_ac_path = state_->_active_ac_path;
            state_->_active_ac_proc = spawned.process;
            state_->_active_ac_pid = active_pid;
            state_->_active_cfg_dir = cfg_dir;
            state_->_active_ac_path = game_folder;
            state_->active_hold = hold;
            const std::uint64_t previous_launch = state_->tracked_launch;
            // `launches` only goes up, even when the launch is rolled back. If launch 4 gets no
            // watcher, `tracked_launch` returns to 3 and the next launch is number 5, so a number
            // is not handed out twice.
            const std::uint64_t launch = ++state_->launches;
            state_->tracked_launch = launch;
            // The watcher's first use of the lock waits until this block is done.
            auto body = [state = state_, active_pid, cfg_dir, game_folder, on_started, on_exit, finder,
                         guard = deps_.guard, hold, launch] {
                pthread_setname_np(pthread_self(), kMonitorThreadName);
                {
                    std::lock_guard lock(state->_launcher_lock);
                    state->_exit_monitor_thread = std::this_thread::get_id();
                }
                _monitor_ac_exit(state, active_pid, cfg_dir, game_folder, on_started, on_exit, finder, guard, hold,
                                 launch);
            };
            try {
                // `start_monitor` must not run the body in place: its first step takes
                // `_launcher_lock`, which this thread still holds.
                if (deps_.start_monitor) {
                    deps_.start_monitor(std::move(body));
                } else {
                    start_detached_monitor(std::move(body));
                }
            } catch (...) {
                // Without a watcher nobody would ever stop tracking this race, and every later
                // launch would be refused: the launch fails as a whole instead.
                const std::string text = logging::exception_text(std::current_exception());
                // Pid, process and hold are cleared because no race was tracked when this launch
                // began, while the folders return to those of the last successful launch. The
                // local `hold` still keeps the object alive for `undo`, which needs its
                // generation.
                state_->_active_ac_proc.reset();
                state_->_active_ac_pid.reset();
                state_->_active_cfg_dir = previous_cfg_dir;
                state_->_active_ac_path = previous_ac_path;
                state_->active_hold.reset();
                state_->tracked_launch = previous_launch;
                // Nothing would watch the game or put its files back at its end: it goes too.
                std::ignore = platform::force_process_end(active_pid);
                // Runs after the game has been ended, and with `_launcher_lock` still held, so the
                // restore functions must not take that lock.
                undo();
                return launch_error("could not start the exit monitor: " + text);
            }
        }
        // Released before the callback, so `on_started` runs with neither lock held and may query
        // the launcher.
        files.unlock();

        if (on_started) {
            try {
                on_started(active_pid);
            } catch (...) {
                // The game is already running and tracked, so an error in the caller's callback is
                // logged and the launch still answers "ok".
                log->error("[DIRECT LAUNCHER] on_started callback error: " +
                           logging::exception_text(std::current_exception()));
            }
        }
        return LaunchOutcome{true, "ok", active_pid, {}};
    } catch (...) {
        return launch_error(logging::exception_text(std::current_exception()));
    }
}

}  // namespace quelvar::session
