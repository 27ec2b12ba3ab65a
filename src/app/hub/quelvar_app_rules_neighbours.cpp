// What the tournament rules call on other subsystems' behalf: the content-list mode and check,
// the effective player name, the stage's spins, the leaderboard view, the tournament screen's
// refresh, the co-op role, and the local leaderboard. Those whose
// subsystem is not built yet carry their "awaiting" mark.
#include "app/hub/career_support.h"
#include "app/hub/quelvar_app.h"
#include "config/constants.h"
#include "core/values.h"
#include "services/progress/career.h"
#include "services/rules/preset_progress.h"

namespace quelvar::app {

std::string QuelvarApp::get_effective_player_name() const { return progress::effective_player_name(vars.name.get()); }

std::string QuelvarApp::get_coop_role() const {
    const auto& session = progress.coop_progress;
    if (!session.is_object()) return {};
    const auto it = session.find("role");
    if (it == session.end() || !it->is_string()) return {};
    const std::string role = it->get<std::string>();
    return role == "organizer" || role == "participant" ? role : std::string();
}

}  // namespace quelvar::app
