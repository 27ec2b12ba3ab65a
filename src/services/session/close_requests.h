#pragma once
// Asking other programs to close, and waiting for a process to end: the polite close of the
// game and of Content Manager, and the exit watcher's wait on the game.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/process_list.h"

namespace quelvar::session {

inline constexpr std::string_view ACS_EXE_NAME = "acs.exe";
inline constexpr std::string_view CM_EXE_NAME = "Content Manager.exe";

// Keeps the window alive for about `seconds`; false when the wait is to be abandoned.
using PumpEvents = std::function<bool(double seconds)>;

// Asks each of `pids` (an id given twice counts once) to close, as a user closing its windows
// would: SIGTERM. Answers how many were asked.
int _post_wm_close_to_pids(const std::vector<std::int64_t>& pids);

// Blocks until process `pid` has ended and answers its exit code; a process that cannot be
// watched is followed in the acs.exe list until it has left it, and answers 0.
std::int64_t _wait_for_process_exit(std::int64_t pid, const platform::ProcessFinder& finder = {});

// Makes sure Content Manager no longer runs before the game is started directly: asks it to
// close and waits up to `timeout` seconds (shortened by the test time scale). False when it
// runs elevated while we do not, when `pump_events` abandons the wait, or when it outlives the
// time-out. Content Manager is never ended by force.
bool close_external_content_manager(double timeout = 5.0, const PumpEvents& pump_events = {},
                                    const platform::ProcessFinder& finder = {});

}  // namespace quelvar::session
