// The hub's side of the game session: the direct launcher wired to the configuration, the
// start-up repair, and the race's end at shutdown.
#include <stdexcept>

#include "app/hub/quelvar_app.h"
#include "config/config.h"
#include "services/ai_guard/isolation.h"
#include "services/session/preflight.h"

namespace quelvar::app {

session::LauncherDeps QuelvarApp::session_launcher_deps() const {
    session::LauncherDeps deps;
    const config::Config* config = cfg_;
    deps.configured_ac_path = [config] { return config->AC_PATH; };
    deps.guard = ai_guard::guard_context(cfg());
    return deps;
}

void QuelvarApp::preflight_recovery() { session::preflight_recovery(cfg().AC_PATH, {}, game_session.launcher.deps()); }

bool QuelvarApp::is_race_active() const { return game_session.launcher.is_race_active(); }

void QuelvarApp::terminate_active_race() {
    const session::TerminationOutcome outcome = game_session.launcher.terminate_active_race();
    // The shutdown logs a failure and goes on closing.
    if (!outcome.error.empty()) throw std::runtime_error(outcome.error);
}

}  // namespace quelvar::app
