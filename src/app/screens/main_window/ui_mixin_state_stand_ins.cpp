// Stand-ins for the main window's state operations and view-state updaters that are built
// beside this work (preset switch, tab bar and screen updaters), with the least behaviour the
// menu, the content switch and the localization pass need of them.
#include "app/hub/quelvar_app.h"
#include "app/screens/main_window/state_rules.h"

namespace quelvar::app {

void UIMixin::select_preset(std::string_view preset_id, bool /*manual*/) {
    // awaiting main_window: the preset's progress swapped in and saved; its screens only marked dirty
    QuelvarApp& app = self();
    if (main_window::select_preset_refused(app.tournament.awaiting_race_result, app.tournament.spin_animation_active))
        return;
    app.store_current_preset_progress();
    app.progress.selected_preset = std::string(preset_id);
    app.apply_preset_progress(preset_id);
    app.mode_screens.custom_tk_knockout_dirty = true;
    app.mode_screens.custom_tk_high_stakes_dirty = true;
    refresh_global_difficulty_dropdown();
    refresh_mode_tab_bar();
    app.save_tournament();
}

void UIMixin::update_score_table() {
    // awaiting main_window: the tournament screen marked dirty and refreshed forced
    custom_tk_dirty("tournament") = true;
    refresh_custom_tk_tournament_frame(true);
}

void UIMixin::update_tournament_side_panel_visibility() {
    // awaiting main_window: the tournament screen marked dirty and refreshed forced
    custom_tk_dirty("tournament") = true;
    refresh_custom_tk_tournament_frame(true);
}

void UIMixin::update_knockout_test_shell() {
    // awaiting main_window: the knockout screen marked dirty and refreshed forced; no gold overlay state
    custom_tk_dirty("knockout") = true;
    refresh_custom_tk_knockout_frame(true);
    update_main_menu_buttons();
}

void UIMixin::refresh_mode_tab_bar() {
    // awaiting main_window: the window's tab bar refresh when it has registered one
    QuelvarApp& app = self();
    if (app.mode_screens.refresh_mode_tab_bar) app.mode_screens.refresh_mode_tab_bar();
}

void UIMixin::sync_competition_leaderboard_notebook() {
    // awaiting main_window: nothing; there is no competition leaderboard view
}

void QuelvarApp::_coop_show_setup_hint() {
    // awaiting modes/coop: nothing; there is no co-op set-up phase to hint at
}

void QuelvarApp::update_competition_submission_status() {
    // awaiting competition: nothing; there is no submission status
}

void QuelvarApp::load_competition_leaderboard_for_selected_view() {
    // awaiting competition: nothing; there is no competition leaderboard to load
}

}  // namespace quelvar::app
