// What result processing asks of the co-op, high-stakes, knockout and achievement subsystems,
// standing in until their work items replace them. Each body is marked "awaiting" and listed
// in AWAITING.md.
#include "app/hub/quelvar_app.h"

namespace quelvar::app {

std::string QuelvarApp::get_coop_phase() const { return "setup"; }
void QuelvarApp::_coop_refresh_ui() {}
void QuelvarApp::_coop_show_hint(std::string_view /*key*/) {}
std::string QuelvarApp::_coop_organizer_stage_hint_key(const ordered_json& /*session*/) const {
    return "coop_hint_organizer_race_done";
}
ordered_json QuelvarApp::settle_high_stakes_round(std::optional<std::int64_t>, std::optional<double>,
                                                  std::optional<std::int64_t>, bool) {
    return false;
}
ordered_json QuelvarApp::settle_knockout_round(std::optional<std::int64_t>, std::optional<double>,
                                               std::optional<std::int64_t>, bool) {
    return false;
}
void QuelvarApp::credit_condition_tournament_points(std::int64_t /*points*/) {}
void QuelvarApp::add_achievement_early_win(std::string_view /*preset_id*/) {}
void QuelvarApp::update_achievement_top_step_best_single_run(std::int64_t /*first_places*/) {}
void QuelvarApp::apply_achievement_progress_from_coop_stage_result(std::int64_t, std::string_view) {}

}  // namespace quelvar::app
