#pragma once
// Starts the game without Content Manager, follows it through a relaunch by Steam, watches it
// to its end and puts the player's settings back. One race at a time: its state lives in one
// object that the exit watcher shares, so a watcher outliving its launcher still finds it.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "platform/child_process.h"
#include "platform/game_command.h"
#include "platform/process_list.h"
#include "services/ai_guard/isolation.h"
#include "services/session/close_requests.h"

namespace quelvar::session {

using ordered_json = nlohmann::ordered_json;

using OnStarted = std::function<void(std::int64_t pid)>;
using OnExit = std::function<void(std::int64_t exit_code)>;

inline constexpr std::string_view RACE_INI_NAME = "race.ini";
inline constexpr std::string_view ASSISTS_INI_NAME = "assists.ini";
// The fixed waits, each shortened by the test time scale in a test build.
inline constexpr double CM_CLOSE_TIMEOUT_SECONDS = 5.0;
inline constexpr double RELAUNCH_WINDOW_SECONDS = 2.0;
inline constexpr double TERMINATION_CLOSE_SECONDS = 1.0;

// What the launcher reaches outside itself. Every empty member means the real thing.
struct LauncherDeps {
    // The process enumeration (empty: the /proc scan).
    platform::ProcessFinder find_pids;
    // The configured game folder, read when a launch needs it.
    std::function<std::filesystem::path()> configured_ac_path;
    // The game's configuration folder when nobody names one (empty: the discovery).
    std::function<std::optional<std::filesystem::path>()> find_cfg_dir;
    ai_guard::GuardContext guard;
    // How the game is started (empty: platform::build_game_command).
    std::function<platform::GameCommand(const std::filesystem::path& exe, const std::filesystem::path& game_folder,
                                        platform::Environment environment)>
        build_command;
    // The environment the game's own is made from (empty: this process's).
    std::function<platform::Environment()> base_environment;
    // Creates the process (empty: platform::spawn_child).
    std::function<platform::ChildSpawn(const std::filesystem::path& program, const std::vector<std::string>& argv,
                                       const std::filesystem::path& working_dir,
                                       const platform::Environment& environment)>
        spawn;
    // Runs the exit watcher's body on a thread of its own (empty: a detached thread); may throw
    // when no thread can be had.
    std::function<void(std::function<void()> body)> start_monitor;
};

// The code word of a failure raised where the launch has no handling of its own (the outcome's
// `error` then holds the error's words); every other failure has a code word of its step.
inline constexpr std::string_view LAUNCH_ERROR_CODE = "launch_error";

// The answer of a launch. Every failure carries a code word; the four that carry a cause have it
// after the word ("spawn_failed: <words>"). `error` holds the words of an error that no step's
// word names, under LAUNCH_ERROR_CODE (the caller logs it and reports a launch failure).
struct [[nodiscard]] LaunchOutcome {
    bool ok = false;
    std::string error_code;
    // The game's id for "ok" and "already_running", the isolation's answer for
    // "ai_isolation_failed", nothing otherwise.
    std::variant<std::monostate, std::int64_t, ai_guard::IsolationResult> details;
    std::string error;
};

// The failure of an error that no step's word names, with the error's words.
LaunchOutcome launch_error(std::string text);

// The answer of a termination: whether a race was tracked, and the text of a failure that
// stopped it halfway (the race then stays tracked and the settings are left to the exit
// watcher or the next start).
struct [[nodiscard]] TerminationOutcome {
    bool terminated = false;
    std::string error;
};

class DirectLauncher {
public:
    struct State;

    explicit DirectLauncher(LauncherDeps deps = {});

    // One blocking launch on the caller's thread. `race_context`: the race's record (only
    // "ac_path", "cfg_dir" and "assists" are read; anything but an object counts as empty);
    // `race_laps` goes to race.ini unchanged; a non-empty `ac_path` wins over the context and
    // the configuration. `on_started` and `on_exit` may run on any thread and in either order;
    // `pump_events` keeps the window alive during the waits and answers false to abandon.
    LaunchOutcome launch_race_direct(const ordered_json& race_context, const ordered_json& race_laps,
                                     const std::filesystem::path& ac_path = {}, OnStarted on_started = {},
                                     OnExit on_exit = {}, PumpEvents pump_events = {}, bool skip_ai_isolation = false);

    std::optional<std::int64_t> get_active_simulator_pid() const;
    bool is_race_active() const;

    // Asks the tracked game to close, ends it by force after a second, puts the assists and the
    // AI mods back and stops tracking it. Without a tracked race it only restores from the
    // folders of the last successful launch, and answers false.
    TerminationOutcome terminate_active_race();

    // The folders of the last successful launch, kept after its race has ended.
    std::filesystem::path active_cfg_dir() const;
    std::filesystem::path active_ac_path() const;

    const LauncherDeps& deps() const { return deps_; }

private:
    LauncherDeps deps_;
    std::shared_ptr<State> state_;
};

}  // namespace quelvar::session
