// The one way the window moves from one mode to another.
#include "app/hub/quelvar_app.h"
#include "app/screens/main_window/mode_selection_rules.h"
#include "app/screens/main_window/presenter_inputs.h"

namespace quelvar::app {

namespace mw = main_window;

// Gathers the gate, spin, academy, co-op and competition facts into one state and asks a rule for
// a plan. The mode changes only after both refusals are passed; the redraws come next, then the
// plan's follow-ups, and the save and content scan come last.
void UIMixin::select_main_menu_mode(const std::string& mode_id) {
    QuelvarApp& app = self();
    mw::ModeSelectionState state;
    state.mode_id = mode_id;
    state.gate = mw::overlay_gate_of(app);
    state.spins = mw::spin_animations_of(app);
    state.is_custom_tk_academy_active = is_custom_tk_academy_active();
    state.custom_tk_academy_visible = app.main_window.screens["academy"].visible;
    state.coop_mode_active = app.coop.coop_mode_active;
    // The phase is asked for only while co-op is on; otherwise the rule sees an empty string.
    state.coop_phase = app.coop.coop_mode_active ? app.get_coop_phase() : std::string();
    state.is_custom_tk_achievements_active = is_custom_tk_achievements_active();
    state.is_custom_tk_competition_active = is_custom_tk_competition_active();
    const mw::ModeSelectionPlan plan = mw::plan_mode_selection(state);

    // The mode is still the old one here, so both redraws put the menu and content back to it
    // after the click. A refusal by a running spin returns without redrawing anything.
    if (plan.outcome == mw::ModeSelectionOutcome::refused_by_gate) {
        update_main_menu_buttons();
        update_main_content_mode();
        return;
    }
    if (plan.outcome == mw::ModeSelectionOutcome::refused_by_spin) return;

    // Written before the redraws below, because screen refreshes compare their id with this field
    // to tell whether their mode is current.
    app.tournament.main_menu_mode = mode_id;
    if (plan.auto_complete_academy_lesson) app.maybe_auto_complete_current_academy_lesson();
    update_main_menu_buttons();
    update_main_content_mode();

    if (plan.refresh_academy_state) app.refresh_academy_state();
    if (plan.show_coop_setup_hint) app._coop_show_setup_hint();
    if (plan.refresh_achievements_frame) refresh_custom_tk_achievements_frame(false);
    // Deferred follow-ups go through timers with one delay each, so this call returns before they
    // run; the immediate branch makes the same three calls in the same order.
    if (plan.competition_follow_ups == mw::CompetitionFollowUps::deferred) {
        app.after(mw::COMPETITION_FOLLOW_UP_DELAYS_MS[0], [&app] { app.update_competition_access_state(); });
        app.after(mw::COMPETITION_FOLLOW_UP_DELAYS_MS[1],
                  [&app] { app.check_competition_notifications_for_all_presets(); });
        app.after(mw::COMPETITION_FOLLOW_UP_DELAYS_MS[2],
                  [&app] { app.load_competition_leaderboard_for_selected_view(); });
    } else if (plan.competition_follow_ups == mw::CompetitionFollowUps::immediate) {
        app.update_competition_access_state();
        app.check_competition_notifications_for_all_presets();
        app.load_competition_leaderboard_for_selected_view();
    }
    if (plan.update_competition_access_state) app.update_competition_access_state();

    // The save's own stats refresh would redraw the tournament screen for nothing.
    app.tournament_screen._suppress_tournament_stats_refresh = true;
    // The flag is lowered on both paths, or a failed save would leave later stats refreshes
    // suppressed. The rethrow also skips the content scan.
    try {
        app.save_tournament();
    } catch (...) {
        app.tournament_screen._suppress_tournament_stats_refresh = false;
        throw;
    }
    app.tournament_screen._suppress_tournament_stats_refresh = false;
    app.schedule_deferred_content_scan_for_mode(mode_id);
}

// The status is brought up to date first, since the redraw shows it. While the screen has no
// frame, only the status changes.
void UIMixin::refresh_check_overlay_screen() {
    QuelvarApp& app = self();
    app.refresh_check_overlay_status();
    const state::ModeScreenSlot& screen = app.main_window.screens["check_overlay"];
    if (screen.frame && screen.refresh_all) screen.refresh_all();
}

}  // namespace quelvar::app
