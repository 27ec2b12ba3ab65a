/*
 * Answers from plain flags whether mode navigation is locked, by a running spin or by the overlay
 * set-up.
 */
#include "app/screens/main_window/main_window_rules.h"

namespace quelvar::app::main_window {

bool spin_lock(const SpinAnimations& spins) {
    return spins.spin_animation_active || spins.high_stakes_spin_animation_active || spins.knockout_spin_animation_active;
}

bool overlay_gate_holds(const OverlayGateState& gate) {
    // Open only with the flag down and the set-up completed; default values therefore leave it
    // open.
    return gate.check_overlay_gate_active || !gate.is_overlay_setup_completed;
}

bool global_difficulty_nav_locked(const SpinAnimations& spins, const OverlayGateState& gate) {
    return spin_lock(spins) || overlay_gate_holds(gate);
}

}  // namespace quelvar::app::main_window
