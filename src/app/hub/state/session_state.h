#pragma once
// The game session as the hub holds it: the direct launcher with its tracked race.
#include "services/session/direct_launcher.h"

namespace quelvar::app::state {

struct GameSession {
    // Built in the constructor from the configuration, before the start-up repair uses its
    // seams; its race state outlives the hub in a watcher still running.
    session::DirectLauncher launcher;
};

}  // namespace quelvar::app::state
