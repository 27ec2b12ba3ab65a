#pragma once
// The main window's decisions, kept apart from its widgets and from the hub so that tables can
// test them: this header holds what they share (the menu's modes and the two navigation locks);
// the decisions themselves are in menu_rules.h, mode_selection_rules.h, content_switch_rules.h,
// caption_rules.h and state_rules.h. Each takes a small record filled from hub state, field
// names as the hub names them, and answers a plain record the presenter applies.
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "config/constants.h"

namespace quelvar::app::main_window {

// The text of a translation key in the current language (the hub's tr without fields).
using Translate = std::function<std::string(std::string_view key)>;

// The mode buttons, in menu order; the competition has none.
inline constexpr const auto& MENU_MODE_IDS = config::MAIN_MENU_MODE_IDS;

// A slot spin animation of any mode.
struct SpinAnimations {
    bool spin_animation_active = false;
    bool high_stakes_spin_animation_active = false;
    bool knockout_spin_animation_active = false;
};
bool spin_lock(const SpinAnimations& spins);

// The one-time overlay set-up holds the window while its flag is up or while the set-up has not
// been completed.
struct OverlayGateState {
    bool check_overlay_gate_active = false;
    bool is_overlay_setup_completed = true;
};
bool overlay_gate_holds(const OverlayGateState& gate);

// Mode navigation (the mode buttons, the difficulty list) is locked by either.
bool global_difficulty_nav_locked(const SpinAnimations& spins, const OverlayGateState& gate);

}  // namespace quelvar::app::main_window
