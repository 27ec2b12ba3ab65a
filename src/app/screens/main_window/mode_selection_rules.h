#pragma once
// Whether a click on a mode may switch the window, and which follow-ups the chosen mode runs.
#include <array>
#include <string>

#include "app/screens/main_window/main_window_rules.h"

namespace quelvar::app::main_window {

struct ModeSelectionState {
    std::string mode_id;
    OverlayGateState gate;
    SpinAnimations spins;
    bool is_custom_tk_academy_active = false;
    bool custom_tk_academy_visible = false;
    bool coop_mode_active = false;
    std::string coop_phase;  // get_coop_phase; empty when there is none
    bool is_custom_tk_achievements_active = false;
    bool is_custom_tk_competition_active = false;
};

enum class ModeSelectionOutcome {
    // The overlay gate holds: the menu and the content are applied again (the set-up screen
    // stays), the mode is kept and nothing is saved.
    refused_by_gate,
    // A slot spin runs: nothing at all happens.
    refused_by_spin,
    // The mode is stored, the menu and the content follow, then the follow-ups below, the save
    // and the deferred content scan.
    selected,
};

enum class CompetitionFollowUps {
    none,
    // The access state, the notification check and the leaderboard load, on timers.
    deferred,
    // The same three at once, in the same order.
    immediate,
};
// The timers of the deferred competition follow-ups, in their call order.
inline constexpr std::array<int, 3> COMPETITION_FOLLOW_UP_DELAYS_MS = {80, 100, 120};

struct ModeSelectionPlan {
    ModeSelectionOutcome outcome = ModeSelectionOutcome::refused_by_spin;
    // Before the content changes, so that a lesson met elsewhere is completed when shown.
    bool auto_complete_academy_lesson = false;
    // After the content changes, each in this order.
    bool refresh_academy_state = false;  // the academy chosen again while on show
    bool show_coop_setup_hint = false;
    bool refresh_achievements_frame = false;  // not forced: it redraws only when dirty
    CompetitionFollowUps competition_follow_ups = CompetitionFollowUps::none;
    bool update_competition_access_state = false;  // at once, every mode but the competition
    bool operator==(const ModeSelectionPlan&) const = default;
};

ModeSelectionPlan plan_mode_selection(const ModeSelectionState& state);

}  // namespace quelvar::app::main_window
