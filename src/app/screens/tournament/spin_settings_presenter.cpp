/*
 * Carries state from the hub to the panel and clicks from the panel back to the hub. On each
 * refresh the hub's fields are copied into a plain input, the free rule functions decide on it,
 * and the resulting looks are written to the panel. Texts travel separately through the localize
 * methods, so a language change leaves enabled flags and colours alone.
 */
#include "app/screens/tournament/spin_settings_presenter.h"

#include "app/hub/quelvar_app.h"
#include "config/constants.h"
#include "ui/screens/tournament/spin_settings_panel.h"

namespace quelvar::app::tournament {

SpinControlsInput spin_controls_input(const QuelvarApp& app) {
    SpinControlsInput input;
    input.coop_mode_active = app.coop.coop_mode_active;
    input.spin_mode = app.tournament.spin_mode;
    input.selected_preset = app.progress.selected_preset;
    input.tournament_started = app.tournament.tournament_started;
    input.awaiting_race_result = app.tournament.awaiting_race_result;
    input.spin_animation_active = app.tournament.spin_animation_active;
    return input;
}

bool _is_coop_participant_racing(const QuelvarApp& app) {
    // Outside co-op this returns before the role and phase are asked for, which is why the rule
    // below can be passed a plain true.
    if (!app.coop.coop_mode_active) return false;
    return is_coop_participant_racing(true, app.get_coop_role(), app.get_coop_phase());
}

SpinResultInput spin_result_input(const QuelvarApp& app) {
    SpinResultInput input;
    input.coop_participant_racing = _is_coop_participant_racing(app);
    input.tournament_started = app.tournament.tournament_started;
    input.spin_mode = app.tournament.spin_mode;
    input.remaining_spins = app.tournament.remaining_spins;
    input.spin_animation_active = app.tournament.spin_animation_active;
    return input;
}

bool _has_spin_result(const QuelvarApp& app) { return has_spin_result(spin_result_input(app)); }

SpinSettingsPresenter::SpinSettingsPresenter(QuelvarApp& app, ui::tournament::SpinSettingsPanel& panel,
                                             TournamentViewState& view)
    : app_(app), panel_(panel), view_(view) {
    panel_.set_on_spin_mode([this](const std::string& mode) { on_spin_mode(mode); });
    panel_.set_on_start_tournament([this] { on_start_tournament(); });
}

void SpinSettingsPresenter::refresh() {
    const SpinControlsState state = spin_controls_state(spin_controls_input(app_));
    for (const SpinModeButtonState& button : state.buttons) {
        // Starts from the panel's current look, so whatever the rules do not decide survives the
        // write. In co-op hover is empty and the last solo hover colour stays.
        ui::ButtonLook look = panel_.mode_look(button.mode);
        look.enabled = button.enabled;
        look.fill = button.fg;
        if (button.hover) look.hover = *button.hover;
        look.text_color = button.text;
        panel_.set_mode_look(button.mode, look);
    }
    panel_.set_start_shown(state.start.shown);
    // A hidden start button has an empty fg, so stopping here keeps that from being written as its
    // fill; the next solo refresh sets the look again.
    if (!state.start.shown) return;
    ui::ButtonLook start = panel_.start_look();
    start.enabled = state.start.enabled;
    start.fill = state.start.fg;
    panel_.set_start_look(start);
}

void SpinSettingsPresenter::refresh_localization() {
    localize_title();
    localize_start_button();
    localize_mode_buttons();
}

void SpinSettingsPresenter::localize_title() { panel_.set_title(app_.tr("spin_settings")); }

void SpinSettingsPresenter::localize_start_button() { panel_.set_start_text(app_.tr("btn_start_tour")); }

void SpinSettingsPresenter::localize_mode_buttons() {
    for (const config::SpinMode& mode : config::SPIN_MODES) panel_.set_mode_text(mode.key, app_.tr(mode.text_key));
}

// The click changes no look itself: refresh() reads the hub again and shows the new choice.
void SpinSettingsPresenter::on_spin_mode(const std::string& mode) { app_.select_spin_mode(mode); }

void SpinSettingsPresenter::on_start_tournament() { app_.start_tournament(); }

}  // namespace quelvar::app::tournament
