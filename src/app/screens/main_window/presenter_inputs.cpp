/*
 * Copies hub state into the plain records the rules take, each call a snapshot of that moment. The
 * menu and the content switch read the mode and the overlay gate from the same sources, so both
 * rule sets judge the same situation.
 */
#include "app/screens/main_window/presenter_inputs.h"

#include "app/hub/quelvar_app.h"

namespace quelvar::app::main_window {

Translate translator(const QuelvarApp& app) {
    // The app is captured by reference and asked on each lookup, so the translator must not
    // outlive it.
    return [&app](std::string_view key) { return app.tr(key); };
}

SpinAnimations spin_animations_of(const QuelvarApp& app) {
    // Filled by position: the order here must match the field order of SpinAnimations.
    return {app.tournament.spin_animation_active, app.high_stakes.high_stakes_spin_animation_active,
            app.knockout.knockout_spin_animation_active};
}

OverlayGateState overlay_gate_of(const QuelvarApp& app) {
    return {app.overlay.check_overlay_gate_active, app.is_overlay_setup_completed()};
}

MainMenuState main_menu_state_of(const QuelvarApp& app) {
    MainMenuState state;
    state.main_menu_mode = app.tournament.main_menu_mode;
    state.spins = spin_animations_of(app);
    state.gate = overlay_gate_of(app);
    state.achievements_menu_progress_text = app.get_achievements_menu_progress_text();
    return state;
}

ContentSwitchState content_switch_state_of(const QuelvarApp& app) {
    ContentSwitchState state;
    state.main_menu_mode = app.tournament.main_menu_mode;
    state.gate = overlay_gate_of(app);
    const auto presence = [&app](std::string_view id) {
        const auto found = app.main_window.screens.find(id);
        // A screen without an entry counts as absent, with every presence field at its default.
        if (found == app.main_window.screens.end()) return ScreenPresence{};
        const bool active = app.is_custom_tk_active(id);
        // A screen is a full-size child of the content column for good once built, and is built
        // when it is shown: always placed.
        return ScreenPresence{active, found->second.visible, active};
    };
    state.tournament = presence("tournament");
    state.competition = presence("competition");
    state.achievements = presence("achievements");
    state.academy = presence("academy");
    state.high_stakes = presence("high_stakes");
    state.knockout = presence("knockout");
    state.check_overlay = presence(CHECK_OVERLAY_SCREEN);
    return state;
}

}  // namespace quelvar::app::main_window
