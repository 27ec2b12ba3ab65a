// What result processing asks of the co-op subsystem. The co-op queries are whole; the rest
// stand in until their work item replaces them, each body marked "awaiting" and listed in
// AWAITING.md.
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

}  // namespace quelvar::app
