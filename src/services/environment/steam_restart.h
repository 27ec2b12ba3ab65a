#pragma once
// The two ways out of an elevation conflict: Steam restarted from this program, so that it runs
// with our rights, and this program restarted with administrator rights.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process_list.h"
#include "platform/registry.h"

namespace quelvar::environment {

inline constexpr std::string_view STEAM_STATUS_CLOSING = "closing";
inline constexpr std::string_view STEAM_STATUS_STARTING = "starting";
inline constexpr std::string_view WAIT_FOR_PID_OPTION = "--wait-for-pid";

using SteamStatusCallback = std::function<void(std::string_view status)>;

// Asks Steam to shut down, waits up to `timeout` seconds (looking every `check_interval`) until
// no "steam.exe" is left, starts it again and waits (bounded) until it runs. True when it ended
// in time, was started and runs without administrator rights; false otherwise, logged. Reports
// "closing" and "starting" to `status_callback` on the calling thread (whatever it throws is
// ignored). Blocks for seconds: for worker threads. Never throws.
bool restart_steam_cleanly(double timeout = 7.0, double check_interval = 0.25,
                           const SteamStatusCallback& status_callback = {},
                           const platform::ProcessFinder& find_pids = {},
                           const std::filesystem::path& registry = platform::registry_file());

// A start of this program with administrator rights: the executable, its arguments (argv[0]
// left out), and the folder to start it in.
struct ElevatedStart {
    std::filesystem::path target;
    std::vector<std::string> parameters;
    std::filesystem::path working_dir;
};

// Our own command line (argv[0] first) made into the elevated start: every "--wait-for-pid"
// pair is dropped and one naming `own_pid` added last, so that the new instance waits for
// this one to end before it takes the single-instance guard.
ElevatedStart build_elevated_start(const std::vector<std::string>& command_line,
                                   const std::filesystem::path& own_executable,
                                   const std::filesystem::path& working_dir, std::int64_t own_pid);

// Starts an elevated instance; answers a code above ELEVATION_STARTED_ABOVE when it was started.
using ElevatedRelauncher = std::function<int(const ElevatedStart& start)>;
inline constexpr int ELEVATION_STARTED_ABOVE = 32;
// What the system's relauncher answers: this program never asks for rights on its own here
// (no sudo, no pkexec); the user starts it with them.
inline constexpr int ELEVATION_NOT_SUPPORTED = 0;

// Installs `relauncher` (an empty one restores the system's) and returns the one it replaced.
ElevatedRelauncher set_elevated_relauncher(ElevatedRelauncher relauncher);

// Starts this program again with administrator rights. False, with a warning, when the start
// did not happen (always, with the system's relauncher). When it did: with `exit_on_success`
// `close_program` is called, which must end this instance through its regular close (so that
// pending saves are written), and true is answered either way. Never throws.
bool relaunch_quelvar_as_admin(bool exit_on_success = true, const std::function<void()>& close_program = {});

}  // namespace quelvar::environment
