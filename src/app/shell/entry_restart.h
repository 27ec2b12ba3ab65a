#pragma once
// Replacing the running program by a fresh instance of itself (the settings dialog's restart):
// the successor is started detached with our arguments and the hand-over pair, then our event
// loop ends and with it the process. The successor waits for us before taking the lock.
#include <functional>

#include "app/shell/entry_handover.h"
#include "platform/process.h"

class QWidget;

namespace quelvar::app {

// Runs first when the program of `window` restarts, before the successor starts: each
// application object registers under its own window the flush of its deferred career save,
// which the successor would otherwise never see, and takes it away (an empty hook) when it goes.
// Two objects in one process (the tests run two machines in one) each keep their own. A failure
// it throws stops the restart, and the program keeps running with its state.
void set_before_restart(const QWidget* window, std::function<void()> hook);

struct RestartEnvironment {
    RelaunchInputs inputs;
    std::function<platform::SpawnResult(const RelaunchCommand&)> spawn;
    // Ends every running event loop with status 0 (QCoreApplication::exit). Tests end only
    // their own loop: Qt's exit leaves later loops of the thread unable to start.
    std::function<void()> quit;
};

// This process: the arguments it was started with (hand-over pair removed), its executable, the
// install folder of the installed configuration, its working folder and id, the detached spawn
// and Qt's exit.
RestartEnvironment restart_environment();

// Logs "Restarting application...", runs the before-restart hook of `root`, starts the successor, hides
// `root` (when given) and ends the event loops with status 0. A successor that
// cannot be started throws std::runtime_error before the window is touched.
void restart_application(QWidget* root, const RestartEnvironment& environment);
void restart_application(QWidget* root);

}  // namespace quelvar::app
