// What result processing asks of the co-op and achievement subsystems. The co-op queries are
// whole; the rest stand in until their work items replace them, each
// body marked "awaiting" and listed in AWAITING.md.
#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "app/hub/quelvar_app.h"
#include "core/values.h"

namespace quelvar::app {

namespace {

using values::member;

}  // namespace

// ---------------------------------------------------------------- co-op

std::string QuelvarApp::get_coop_phase() const {
    const ordered_json& phase = member(progress.coop_progress, "phase");
    if (phase.is_null()) return "setup";
    return phase.is_string() ? phase.get<std::string>() : values::to_text(phase);
}

void QuelvarApp::_coop_refresh_ui() {
    tournament_screen.custom_tk_tournament_dirty = true;
    refresh_custom_tk_tournament_frame(true);
}

void QuelvarApp::_coop_show_setup_hint() {
    // awaiting modes/coop: nothing; there is no co-op set-up phase to hint at
}

std::string QuelvarApp::_coop_organizer_stage_hint_key(const ordered_json& session) const {
    const std::int64_t current_stage = values::to_int(member(session, "current_stage")).value_or(0);
    const std::int64_t stage_count = values::to_int(member(session, "stage_count")).value_or(0);
    const bool last_stage = current_stage >= stage_count;
    if (coop_all_results_received(session)) {
        return last_stage ? "coop_hint_organizer_finish_ready" : "coop_hint_organizer_stage_complete";
    }
    return last_stage ? "coop_hint_organizer_final_stage_waiting" : "coop_hint_organizer_race_done";
}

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
