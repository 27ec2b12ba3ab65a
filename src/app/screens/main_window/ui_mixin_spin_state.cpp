// The difficulty preset, the spin mode and the joker selection of the stage: the hub's fields
// gathered, the rule asked, its answer applied, the screens told and the career saved.
#include <cstdint>
#include <string>

#include "app/hub/quelvar_app.h"
#include "app/screens/main_window/state_rules.h"
#include "core/values.h"
#include "services/rules/preset_progress.h"

namespace quelvar::app {

namespace mw = main_window;

namespace {

// The stage's actions share one shape: a snapshot of hub fields goes to a rule, and the hub
// changes only when the caller writes the answer back. Choosing a preset or spin mode, opening or
// closing the joker panel and toggling a slot each end with a save; the clear and reset helpers
// neither save nor redraw, which is left to their callers. This helper reads the joker limit from
// the balance values, and a value that gives no integer counts as 0.
std::int64_t joker_max_charges(const QuelvarApp& app) {
    return values::to_int(app.get_balance_value("joker_max_charges")).value_or(0);
}

// Reads the hub at the moment of the call, so a new spin mode must already be stored there before
// the counters are worked out.
mw::SpinCountersState spin_counters(const QuelvarApp& app) {
    mw::SpinCountersState state;
    state.coop_mode_active = app.coop.coop_mode_active;
    state.spin_mode = app.tournament.spin_mode;
    state.remaining_spins = app.tournament.remaining_spins;
    state.coop_spin_charges =
        rules::get_coop_spin_charges([&app](std::string_view key) { return app.get_balance_value(key); });
    state.joker_max_charges = joker_max_charges(app);
    return state;
}

// Shared by the panel and slot actions, so both rules judge the same facts: mode, pending result,
// charges, spins, locks and the drawn selection.
mw::JokerState joker_state(const QuelvarApp& app) {
    mw::JokerState state;
    state.spin_mode = app.tournament.spin_mode;
    state.awaiting_race_result = app.tournament.awaiting_race_result;
    state.joker_panel_active = app.tournament.joker_panel_active;
    state.joker_remaining = app.tournament.joker_remaining;
    state.remaining_spins = app.tournament.remaining_spins;
    state.joker_locked_slots = app.tournament.joker_locked_slots;
    state.joker_committed_slots = app.tournament.joker_committed_slots;
    state.current_selection = app.tournament.current_selection;
    return state;
}

}  // namespace

void UIMixin::select_preset(std::string_view preset_id, bool /*manual*/) {
    QuelvarApp& app = self();
    if (mw::select_preset_refused(app.tournament.awaiting_race_result, app.tournament.spin_animation_active)) return;

    // The preset being left keeps its run, locks and charges included, for when it is chosen again.
    app.store_current_preset_progress();
    // The id changes only after the store call, which takes no id and works on whatever preset is
    // current.
    app.progress.selected_preset = std::string(preset_id);
    app.apply_preset_progress(preset_id);
    // These two screens are only marked here; the redraw waits for their next refresh or show.
    app.mode_screens.custom_tk_knockout_dirty = true;
    app.mode_screens.custom_tk_high_stakes_dirty = true;
    app.sync_ai_level_from_selected_preset();

    app.update_preset_buttons();
    update_spin_buttons();
    app.refresh_leaderboard();
    app.update_stats_label();
    update_start_tournament_button();
    update_start_race_visibility();
    app.update_competition_access_state();
    app.update_competition_leaderboard_table();
    // Loaded only while the competition mode is up; in other modes the access state and table
    // updates above are enough.
    if (app.tournament.main_menu_mode == "competition") app.load_competition_leaderboard_for_selected_view();
    if (app.tournament.main_menu_mode == "tournament" && app.coop.coop_mode_active && app.get_coop_phase() == "setup")
        app._coop_show_setup_hint();
    refresh_global_difficulty_dropdown();
    refresh_mode_tab_bar();
    // Saved last, so the save holds the new preset id together with the progress applied for it.
    app.save_tournament();
}

// Resets mode, spins and joker charges together from one rule answer, then drops the locks. The
// drawn selection is not touched, unlike in reset_stage_spins.
void UIMixin::clear_spin_state() {
    QuelvarApp& app = self();
    const mw::SpinCounters counters = mw::cleared_spin_state(spin_counters(app));
    app.tournament.spin_mode = counters.spin_mode;
    app.tournament.remaining_spins = static_cast<int>(counters.remaining_spins);
    app.tournament.joker_remaining = static_cast<int>(counters.joker_remaining);
    clear_joker_selection();
    app.clear_gacha_comment();
}

// Works out the spin count from the stored mode and co-op state and leaves the joker charges as
// they are.
void UIMixin::reset_stage_spins() {
    QuelvarApp& app = self();
    app.tournament.remaining_spins = static_cast<int>(mw::reset_stage_spin_count(spin_counters(app)));
    // The five keys stay present with null values, so a reader finds every slot, just without a
    // draw.
    app.tournament.current_selection = {
        {"car", nullptr}, {"track", nullptr}, {"weather", nullptr}, {"sun", nullptr}, {"date", nullptr}};
    clear_joker_selection();
    app.clear_gacha_comment();
}

// Closes the panel and empties both slot lists, but leaves joker_remaining alone: with 2 charges
// left before the call, 2 are left after it.
void UIMixin::clear_joker_selection() {
    QuelvarApp& app = self();
    app.tournament.joker_panel_active = false;
    app.tournament.joker_locked_slots = ordered_json::array();
    app.tournament.joker_committed_slots = ordered_json::array();
}

void UIMixin::select_spin_mode(std::string_view mode) {
    QuelvarApp& app = self();
    mw::SpinModeChoice choice;
    choice.awaiting_race_result = app.tournament.awaiting_race_result;
    choice.tournament_started = app.tournament.tournament_started;
    choice.selected_preset = app.progress.selected_preset;
    choice.spin_mode = app.tournament.spin_mode;
    choice.mode = std::string(mode);
    choice.joker_max_charges = joker_max_charges(app);
    const std::optional<mw::SpinModeChange> change = mw::select_spin_mode_change(choice);
    // No change from the rule means nothing is reset, redrawn or saved, so the stage keeps its
    // spins and selection.
    if (!change) return;

    app.tournament.spin_mode = change->spin_mode;
    app.tournament.selected_leaderboard_mode = change->selected_leaderboard_mode;
    app.tournament.joker_remaining = static_cast<int>(change->joker_remaining);
    // Must follow the spin_mode assignment, because the count is derived from the hub's mode;
    // called earlier, it would give the old mode's spins.
    reset_stage_spins();
    update_spin_buttons();
    app.refresh_leaderboard();
    app.update_stats_label();
    app.save_tournament();
}

// One action both opens and closes the panel. The lock list is replaced either way, and no charge
// is spent here.
void UIMixin::activate_joker() {
    QuelvarApp& app = self();
    const mw::JokerPanelChange change = mw::activate_joker_change(joker_state(app));
    if (change.action == mw::JokerPanelAction::nothing) return;
    app.tournament.joker_locked_slots = change.joker_locked_slots;
    // True only for the open action; the other action that gets this far closes the panel.
    app.tournament.joker_panel_active = change.action == mw::JokerPanelAction::open;
    update_spin_buttons();
    app.save_tournament();
}

// Replaces the whole lock list with the rule's answer; committed slots, charges and the panel stay
// as they were. A toggle the rule turns down returns before the redraw and the save.
void UIMixin::toggle_save_slot(std::string_view slot_name) {
    QuelvarApp& app = self();
    const mw::SlotToggleChange change = mw::toggle_save_slot_change(joker_state(app), slot_name);
    if (change.action == mw::SlotToggleAction::nothing) return;
    app.tournament.joker_locked_slots = change.joker_locked_slots;
    update_spin_buttons();
    app.save_tournament();
}

}  // namespace quelvar::app
