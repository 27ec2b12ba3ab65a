/*
 * Turns plain values into button states and yes/no answers, keeping nothing between calls. Co-op
 * is decided first: it locks the mode buttons and leaves the start button at its hidden default,
 * while solo derives both from the preset, the chosen mode and the running flags. The answer of
 * is_coop_participant_racing comes back as an input field of has_spin_result, where it outranks
 * the tournament checks.
 */
#include "app/screens/tournament/spin_controls_rules.h"

#include "config/constants.h"
#include "ui/foundation/theme.h"

namespace quelvar::app::tournament {

namespace theme = ui::theme;

namespace spin_controls_rules_detail {

std::string token(std::string_view value) { return std::string(value); }

}  // namespace spin_controls_rules_detail

SpinControlsState spin_controls_state(const SpinControlsInput& input) {
    using spin_controls_rules_detail::token;
    SpinControlsState state;
    for (const config::SpinMode& mode : config::SPIN_MODES) {
        SpinModeButtonState button;
        button.mode = std::string(mode.key);
        const bool active = mode.key == input.spin_mode;
        button.text = active ? "black" : "white";
        if (input.coop_mode_active) {
            button.enabled = false;
            button.fg = token(active ? theme::ACCENT : theme::BTN_DISABLED);
        } else {
            button.enabled = !input.selected_preset.empty() && !input.tournament_started &&
                             !input.awaiting_race_result && !input.spin_animation_active;
            // The active mode keeps the accent colour even while locked, so the choice stays
            // visible during a run.
            button.fg = token(active ? theme::ACCENT : (button.enabled ? theme::BTN_BLUE : theme::BTN_DISABLED));
            button.hover = token(active ? theme::ACCENT : theme::BTN_BLUE_HOVER);
        }
        state.buttons.push_back(std::move(button));
    }
    if (input.coop_mode_active) return state;
    state.start.shown = true;
    state.start.enabled = !input.spin_mode.empty() && !input.selected_preset.empty() && !input.tournament_started;
    state.start.fg = token(state.start.enabled ? theme::BTN_BLUE : theme::BTN_DISABLED);
    return state;
}

bool is_coop_participant_racing(bool coop_mode_active, const std::string& coop_role, const std::string& coop_phase) {
    if (!coop_mode_active || coop_role != "participant") return false;
    return coop_phase == "racing" || coop_phase == "awaiting_next";
}

bool has_spin_result(const SpinResultInput& input) {
    if (input.coop_participant_racing) return true;
    // An unknown mode must return before max_spins is read. With max_spins 3, remaining 2 gives
    // true, while remaining 3 gives true only during the animation.
    const config::SpinMode* mode = config::find_spin_mode(input.spin_mode);
    if (!input.tournament_started || !mode) return false;
    return input.remaining_spins < mode->max_spins || input.spin_animation_active;
}

}  // namespace quelvar::app::tournament
