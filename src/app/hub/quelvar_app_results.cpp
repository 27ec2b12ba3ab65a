// The results poll and the routing of the overlay's verified output to the career.
#include <string>

#include "app/hub/quelvar_app.h"
#include "config/config.h"
#include "services/race_config/overlay_settings.h"
#include "services/results/mod_integrity.h"
#include "services/results/new_results.h"

namespace quelvar::app {

std::pair<bool, bool> QuelvarApp::check_mod_integrity() const {
    const results::ModIntegrity verdict = results::check_mod_integrity(
        results::mod_integrity_inputs(cfg()), [this](const std::string& line) { log_event(line); });
    return {verdict.ok, verdict.missing};
}

std::optional<std::int64_t> QuelvarApp::get_results_line_count() const {
    return results::get_results_line_count(cfg().RESULTS_FILE, [this](const std::string& line) { log_event(line); });
}

void QuelvarApp::_close_race_for_result(const results::RaceResultValues& values, bool start_visibility) {
    tournament.awaiting_race_result = false;
    launch.pending_stage_start = false;
    launch.ac_close_requested = false;
    if (const auto count = get_results_line_count()) launch.last_results_count = *count;
    if (start_visibility) update_start_race_visibility();
    request_ac_close_after_delay(
        get_ac_close_delay_for_result(values.parsed ? std::string_view(values.parsed->reason) : std::string_view()));
    schedule_weather_restore_after_ac_exit();
}

void QuelvarApp::check_for_new_results(bool from_kernel_exit) {
    after_cancel(launch._results_check_after_id);
    if (launch._ac_exit_handled && !from_kernel_exit) return;
    if (launch.pending_stage_start && !tournament.awaiting_race_result &&
        race_config::read_race_started(cfg().MOD_SETTINGS)) {
        mark_stage_started();
    }
    const bool game_gone = from_kernel_exit || !is_ac_running();
    if (game_gone) {
        if (launch.pending_stage_start) {
            _log_csp_tail();
            log_event("ACS process exited before race start on track, launch cancelled without DNF");
            cancel_pending_race_launch();
        } else if (tournament.awaiting_race_result) {
            finish_stage_without_result(true);
        }
        return;
    }
    if (launch.pending_stage_start || tournament.awaiting_race_result) {
        launch._results_check_after_id = after_cancellable(1500, [this] { check_for_new_results(); });
    }
}

void QuelvarApp::process_last_result(const std::string& /*text*/) {}

void QuelvarApp::_apply_exclusion_batch(const std::string& /*text*/) {}

void QuelvarApp::_process_tournament_result(const results::RaceResultValues& /*values*/) {}

void QuelvarApp::finalize_tournament() {}

}  // namespace quelvar::app
