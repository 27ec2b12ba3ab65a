// The updaters that keep the mode screens in step with the hub: a flow that changed what a
// screen shows marks it dirty and forces its refresh, so a visible screen redraws at once and a
// hidden one when next shown (the other modes' screens: ui_mixin_mode_shells.cpp). The side
// panel's switch and the mode tab bar live here too.
#include "app/hub/quelvar_app.h"
#include "app/screens/main_window/state_rules.h"

namespace quelvar::app {

namespace {

void refresh_tournament_screen(QuelvarApp& app) {
    app.tournament_screen.custom_tk_tournament_dirty = true;
    app.refresh_custom_tk_tournament_frame(true);
}

}  // namespace

void UIMixin::update_save_buttons() { refresh_tournament_screen(self()); }

void UIMixin::update_start_tournament_button() { refresh_tournament_screen(self()); }

void UIMixin::update_start_race_visibility() { refresh_tournament_screen(self()); }

void UIMixin::update_score_table() { refresh_tournament_screen(self()); }

void UIMixin::update_tournament_side_panel_visibility() { refresh_tournament_screen(self()); }

void UIMixin::update_spin_buttons() {
    update_save_buttons();
    update_start_tournament_button();
    update_start_race_visibility();
}

void UIMixin::refresh_mode_tab_bar() {
    QuelvarApp& app = self();
    if (app.mode_screens.refresh_mode_tab_bar) app.mode_screens.refresh_mode_tab_bar();
}

void UIMixin::toggle_tournament_side_panel_mode() {
    QuelvarApp& app = self();
    const std::optional<main_window::SidePanelModes> toggled = main_window::toggled_side_panel_modes(
        {app.tournament.tournament_side_panel_mode, app.coop.coop_side_panel_mode}, app.coop.coop_mode_active,
        app.tournament.spin_animation_active);
    if (!toggled) return;
    app.tournament.tournament_side_panel_mode = toggled->tournament_side_panel_mode;
    app.coop.coop_side_panel_mode = toggled->coop_side_panel_mode;
    update_tournament_side_panel_visibility();
}

}  // namespace quelvar::app
