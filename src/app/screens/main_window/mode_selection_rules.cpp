/*
 * Turns a snapshot of the window's state into a plan and changes nothing itself. Both refusals
 * return early, so a refused plan carries its outcome and otherwise only default follow-ups; the
 * gate is asked first and wins when a spin runs too.
 */
#include "app/screens/main_window/mode_selection_rules.h"

namespace quelvar::app::main_window {

ModeSelectionPlan plan_mode_selection(const ModeSelectionState& state) {
    ModeSelectionPlan plan;
    if (overlay_gate_holds(state.gate)) {
        plan.outcome = ModeSelectionOutcome::refused_by_gate;
        return plan;
    }
    if (spin_lock(state.spins)) {
        plan.outcome = ModeSelectionOutcome::refused_by_spin;
        return plan;
    }
    plan.outcome = ModeSelectionOutcome::selected;
    const std::string& mode = state.mode_id;
    // The academy flags below are never both set: an active but hidden academy gets the
    // auto-completion, an active and visible one gets the refresh instead.
    const bool academy_already_shown =
        mode == "academy" && state.is_custom_tk_academy_active && state.custom_tk_academy_visible;
    plan.auto_complete_academy_lesson = mode == "academy" && !academy_already_shown;
    plan.refresh_academy_state = academy_already_shown;
    plan.show_coop_setup_hint = mode == "tournament" && state.coop_mode_active && state.coop_phase == "setup";
    plan.refresh_achievements_frame = mode == "achievements" && state.is_custom_tk_achievements_active;
    if (mode == "competition") {
        plan.competition_follow_ups =
            state.is_custom_tk_competition_active ? CompetitionFollowUps::deferred : CompetitionFollowUps::immediate;
    }
    plan.update_competition_access_state = mode != "competition";
    return plan;
}

}  // namespace quelvar::app::main_window
