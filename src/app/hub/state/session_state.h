#pragma once
// The game session as the hub holds it: the direct launcher with its tracked race, and the
// seams through which the launch road sees processes and starts its workers.
#include <functional>

#include "platform/process_list.h"
#include "services/session/direct_launcher.h"

namespace quelvar::app::state {

struct GameSession {
    // Built in the constructor from the configuration, before the start-up repair uses its
    // seams; its race state outlives the hub in a watcher still running.
    session::DirectLauncher launcher;
    // The process enumeration behind every running and elevation check of the launch road
    // (empty: the /proc scan). Tests narrow it to their sandbox.
    platform::ProcessFinder find_pids;
    // Runs a worker's body on a thread of its own (empty: a detached thread).
    std::function<void(std::function<void()> body)> start_worker;
};

}  // namespace quelvar::app::state
