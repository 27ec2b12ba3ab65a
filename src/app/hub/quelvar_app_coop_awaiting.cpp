// The co-op session's operations that the tournament screen's controls call. Until the co-op
// work item builds them, each changes nothing and leaves a log line saying what was asked; the
// copy answers that it copied nothing, so the screen shows no hint for it.
#include "app/hub/quelvar_app.h"
#include "services/modes/coop/coop_session_rules.h"

namespace quelvar::app {

void CoopTournamentMixin::on_coop_apply_code(std::string_view code) {
    // awaiting modes/coop: the code is not read; its length is logged
    self().log_event("Co-op code not applied (" + std::to_string(code.size()) + " characters); codes are not read yet");
}

bool CoopTournamentMixin::on_coop_sync_code() {
    QuelvarApp& app = self();
    const bool available = modes::coop::coop_sync_code_available(
        app.get_coop_role(), app.get_coop_phase(), app.progress.coop_progress, app.tournament.current_selection,
        !app.get_other_preset_with_active_coop().empty());
    // awaiting modes/coop: no code is built or copied (answers false); the step is logged
    app.log_event(available ? "Co-op code not copied: codes are not built yet"
                            : "Co-op code not copied: this step has no code to hand over");
    return false;
}

void CoopTournamentMixin::on_coop_start_tournament() {
    // awaiting modes/coop: nothing is started; the press is logged
    self().log_event("Co-op tournament not started: the session cannot be started yet");
}

void CoopTournamentMixin::on_coop_restart_tournament() {
    // awaiting modes/coop: nothing is restarted; the press is logged
    self().log_event("Co-op tournament not restarted: the session cannot be restarted yet");
}

void CoopTournamentMixin::on_coop_next_stage() {
    // awaiting modes/coop: the stage does not move on; the press is logged
    self().log_event("Co-op stage not advanced: the session cannot move on yet");
}

void CoopTournamentMixin::select_coop_result_view_player(std::string_view nickname) {
    // awaiting modes/coop: the choice is not kept; the nickname is logged
    self().log_event("Co-op results of '" + std::string(nickname) + "' not shown: the choice is not kept yet");
}

void CoopTournamentMixin::on_coop_exclude_participant(std::string_view nickname) {
    // awaiting modes/coop: nobody is removed; the nickname is logged
    self().log_event("Co-op participant '" + std::string(nickname) + "' not removed: the roster cannot change yet");
}

void CoopTournamentMixin::_coop_reset_to_setup(std::string_view role) {
    // awaiting modes/coop: the record is kept as it is; the role asked for is logged
    self().log_event("Co-op session not reset to set-up as '" + std::string(role.empty() ? "organizer" : role) +
                     "': the session cannot be reset yet");
}

}  // namespace quelvar::app
