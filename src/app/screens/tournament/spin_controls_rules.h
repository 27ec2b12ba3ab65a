#pragma once
// The spin settings card's decisions: which spin mode buttons can be pressed and how each
// looks, whether the start button shows and can be pressed, and whether the current stage
// already shows a spin result (which the preview slots ask). Free functions over plain values.
#include <optional>
#include <string>
#include <vector>

namespace quelvar::app::tournament {

// What the card's state is decided from, as the hub holds it.
struct SpinControlsInput {
    bool coop_mode_active = false;
    std::string spin_mode;        // empty: none chosen
    std::string selected_preset;  // empty: none chosen
    bool tournament_started = false;
    bool awaiting_race_result = false;
    bool spin_animation_active = false;
};

// One mode button. The colours are theme tokens or colour names; a hover of none leaves the
// button's hover colour as it is (the co-op look does not touch it).
struct SpinModeButtonState {
    std::string mode;
    bool enabled = false;
    std::string fg;
    std::optional<std::string> hover;
    std::string text;
    bool operator==(const SpinModeButtonState&) const = default;
};

struct StartTourButtonState {
    bool shown = false;
    bool enabled = false;
    std::string fg;
    bool operator==(const StartTourButtonState&) const = default;
};

struct SpinControlsState {
    std::vector<SpinModeButtonState> buttons;  // in the spin-mode table's order
    StartTourButtonState start;
    bool operator==(const SpinControlsState&) const = default;
};

// In co-op the modes only show the running session's mode and the start button is hidden;
// in solo the modes can be changed while a preset is chosen and nothing runs, and a tournament
// can be started once a mode and a preset are chosen and none runs (a spin animation or an
// awaited race does not stop the start).
SpinControlsState spin_controls_state(const SpinControlsInput& input);

// The local co-op player races now: co-op is on, the role is "participant" and the phase is
// "racing" or "awaiting_next".
bool is_coop_participant_racing(bool coop_mode_active, const std::string& coop_role, const std::string& coop_phase);

struct SpinResultInput {
    bool coop_participant_racing = false;
    bool tournament_started = false;
    std::string spin_mode;
    int remaining_spins = 0;
    bool spin_animation_active = false;
};

// The stage shows a spin result: a co-op participant races, or a tournament runs in a known
// spin mode and a spin of the stage was used (or the first one is still turning).
bool has_spin_result(const SpinResultInput& input);

}  // namespace quelvar::app::tournament
