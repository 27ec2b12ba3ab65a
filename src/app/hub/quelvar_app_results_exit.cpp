// A race that ends without a valid result: the DNF booking, or the rollback after a crash.
#include <string>

#include "app/hub/quelvar_app.h"

namespace quelvar::app {

void QuelvarApp::_handle_ac_exit_without_valid_result() { finish_stage_without_result(true); }

void QuelvarApp::finish_stage_without_result(bool /*show_message*/) {
    tournament.current_session_key.reset();
    tournament.awaiting_race_result = false;
    launch.pending_stage_start = false;
    launch.ac_close_requested = false;
    deactivate_lua_runtime_session();
    schedule_weather_restore_after_ac_exit();
    update_interstitial_visibility();
}

void QuelvarApp::_finish_tournament_without_result(bool /*show_message*/) {}

void QuelvarApp::handle_race_crash(std::string_view /*reason*/) { finish_stage_without_result(); }

void QuelvarApp::clear_spin_state() {}
void QuelvarApp::clear_joker_selection() {}
void QuelvarApp::update_competition_summary() {}
void QuelvarApp::update_competition_access_state() {}
void QuelvarApp::refresh_competition_status_context() {}

}  // namespace quelvar::app
