// What the tournament rules call on other subsystems' behalf: the content-list mode and check,
// the effective player name, the stage's spins, the leaderboard view, the tournament screen's
// refresh, the co-op role, the local leaderboard and the achievement statistics. Those whose
// subsystem is not built yet carry their "awaiting" mark.
#include "app/hub/career_support.h"
#include "app/hub/quelvar_app.h"
#include "config/constants.h"
#include "core/values.h"
#include "services/progress/career.h"
#include "services/rules/preset_progress.h"

namespace quelvar::app {

std::string QuelvarApp::get_effective_player_name() const { return progress::effective_player_name(vars.name.get()); }

void QuelvarApp::reset_stage_spins() {
    // awaiting main_window: spins, draw, joker slots and comment reset; there is no joker panel or comment label
    if (coop.coop_mode_active) {
        const auto lookup = [this](std::string_view key) { return get_balance_value(key); };
        tournament.remaining_spins = static_cast<int>(rules::get_coop_spin_charges(lookup));
    } else if (!tournament.spin_mode.empty()) {
        const auto* mode = config::find_spin_mode(tournament.spin_mode);
        tournament.remaining_spins = mode ? mode->max_spins : 0;
    }
    tournament.current_selection = {
        {"car", nullptr}, {"track", nullptr}, {"weather", nullptr}, {"sun", nullptr}, {"date", nullptr}};
    tournament.joker_panel_active = false;
    tournament.joker_locked_slots = ordered_json::array();
    tournament.joker_committed_slots = ordered_json::array();
    clear_gacha_comment();
}

void QuelvarApp::sync_leaderboard_notebook() {
    // awaiting main_window: follows the spin mode of a started tournament; there is no leaderboard notebook
    if (!tournament.tournament_started) return;
    tournament.selected_leaderboard_mode =
        config::find_spin_mode(tournament.spin_mode) ? tournament.spin_mode : std::string("triple");
}

std::string QuelvarApp::get_coop_role() const {
    const auto& session = progress.coop_progress;
    if (!session.is_object()) return {};
    const auto it = session.find("role");
    if (it == session.end() || !it->is_string()) return {};
    const std::string role = it->get<std::string>();
    return role == "organizer" || role == "participant" ? role : std::string();
}

void QuelvarApp::apply_achievement_progress_from_completed_tournament(const ordered_json&) {
    // awaiting modes/achievements: nothing; there are no achievement statistics
}

}  // namespace quelvar::app
