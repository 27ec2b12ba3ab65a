// The co-op session's queries the tournament screen reads, and the way from the hub's co-op
// operations to the screen's hint line: the hub holds no widget, only the calls the screen
// registered while it lives.
#include "app/hub/quelvar_app.h"
#include "services/modes/coop/coop_session_rules.h"

namespace quelvar::app {

bool CoopTournamentMixin::coop_all_results_received(const ordered_json& session) const {
    return modes::coop::coop_all_results_received(session);
}

bool CoopTournamentMixin::is_coop_participant_ready_to_finish() const {
    const QuelvarApp& app = self();
    return modes::coop::is_coop_participant_ready_to_finish(app.coop.coop_mode_active, app.get_coop_role(),
                                                            app.get_coop_phase(), app.progress.coop_progress,
                                                            app.get_tournament_stage_count());
}

std::pair<std::string, ordered_json> CoopTournamentMixin::get_coop_setup_hint_spec() const {
    const QuelvarApp& app = self();
    modes::coop::CoopHintSpec hint = modes::coop::get_coop_setup_hint_spec(
        app.get_coop_role(), app.get_coop_phase(), app.progress.coop_progress, app.get_other_preset_with_active_coop());
    return {std::move(hint.key), std::move(hint.kwargs)};
}

void QuelvarApp::_coop_show_hint(std::string_view key, const ordered_json& kwargs) {
    log_event("Co-op hint: " + std::string(key));
    if (tournament_screen.show_coop_hint) tournament_screen.show_coop_hint(std::string(key), kwargs);
}

void CoopTournamentMixin::_coop_clear_hint() {
    QuelvarApp& app = self();
    if (app.progress.coop_progress.is_object()) {
        app.progress.coop_progress.erase("last_hint");
        app.save_tournament();
    }
    if (app.tournament_screen.clear_coop_hint) app.tournament_screen.clear_coop_hint();
}

void CoopTournamentMixin::_restore_coop_hint_on_startup() {
    QuelvarApp& app = self();
    if (app.coop.coop_mode_active && app.tournament_screen.refresh_coop_hint) app.tournament_screen.refresh_coop_hint();
}

}  // namespace quelvar::app
