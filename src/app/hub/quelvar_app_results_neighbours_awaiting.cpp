// What result processing asks of the achievement subsystem. Each stands in until its work item
// replaces it, its body marked "awaiting" and listed in AWAITING.md.
#include <string>

#include <nlohmann/json.hpp>

#include "app/hub/quelvar_app.h"

namespace quelvar::app {

// ---------------------------------------------------------------- achievements

void QuelvarApp::credit_condition_tournament_points(std::int64_t /*points*/) {
    // awaiting modes/achievements: nothing; no statistics are kept
}

void QuelvarApp::add_achievement_early_win(std::string_view /*preset_id*/) {
    // awaiting modes/achievements: nothing; no statistics are kept
}

void QuelvarApp::update_achievement_top_step_best_single_run(std::int64_t /*first_places*/) {
    // awaiting modes/achievements: nothing; no statistics are kept
}

void QuelvarApp::apply_achievement_progress_from_coop_stage_result(std::int64_t /*position*/,
                                                                   std::string_view /*reason*/) {
    // awaiting modes/achievements: nothing; no statistics are kept
}

}  // namespace quelvar::app
