#pragma once
// The content column's decisions: which screen belongs on top for the mode and the overlay gate
// (with the placeholder, the tab bar and the transition cover), what a show of one screen does,
// and whether a refresh request redraws a screen or only marks it dirty.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "app/screens/main_window/main_window_rules.h"

namespace quelvar::app::main_window {

// The mode screens in the order the content switch looks for its target; the overlay set-up
// screen ("check_overlay") belongs to no mode.
inline constexpr std::array<std::string_view, 6> SCREEN_MODES = {"tournament", "competition", "achievements",
                                                                 "academy",    "high_stakes", "knockout"};
inline constexpr std::string_view CHECK_OVERLAY_SCREEN = "check_overlay";

// A screen as the switch sees it: built (is_custom_tk_<mode>_active), flagged visible, placed.
struct ScreenPresence {
    bool active = false;
    bool visible = false;
    bool placed = false;
};

struct ContentSwitchState {
    std::string main_menu_mode;
    OverlayGateState gate;
    ScreenPresence tournament;
    ScreenPresence competition;
    ScreenPresence achievements;
    ScreenPresence academy;
    ScreenPresence high_stakes;
    ScreenPresence knockout;
    ScreenPresence check_overlay;
    // The presence of a mode's screen (or of "check_overlay"); an unknown name has none.
    const ScreenPresence& presence(std::string_view screen) const;
};

struct ContentSwitchPlan {
    // The current mode's screen when it is built; empty when there is none. The gate plays no
    // part in choosing it.
    std::string target;
    // Cover the column before anything is lowered: the target is not on show yet.
    bool show_cover_first = false;
    // Screens to hide, in call order.
    std::vector<std::string> hides;
    // The screen to show; empty when the placeholder page is shown instead.
    std::string show;
    bool placeholder = false;
    // The mode tab bar over the tournament and the competition, never under the gate.
    bool tab_bar_wanted = false;
    bool operator==(const ContentSwitchPlan&) const = default;
};

// Under the gate the set-up screen is shown, or the placeholder while it has not been built.
ContentSwitchPlan plan_content_switch(const ContentSwitchState& state);

// ---------------------------------------------------------------- one screen's show

enum class ScreenShowKind {
    nothing,    // the screen was not built
    lift_only,  // already on show: lifted, the cover taken down at once, no timing line
    covered,    // placed if needed, shown under the cover, refreshed there when dirty
};

struct ScreenShowState {
    bool exists = false;
    bool visible = false;
    bool placed = false;
    bool dirty = true;  // a screen that never recorded the flag counts as dirty
};

struct ScreenShowPlan {
    ScreenShowKind kind = ScreenShowKind::nothing;
    bool place = false;
    bool refresh = false;
    bool operator==(const ScreenShowPlan&) const = default;
};

ScreenShowPlan plan_screen_show(const ScreenShowState& state);

// ---------------------------------------------------------------- a refresh request

struct ScreenRefreshState {
    bool exists = false;
    // _tournament_refresh_suspended; only the tournament screen reads it.
    bool refresh_suspended = false;
    bool placed = false;
    bool visible = false;
    bool dirty = true;
    bool force = false;
    // The academy screen redraws whenever it is handed a context record.
    bool context_given = false;
    // main_menu_mode names this screen's mode.
    bool mode_is_current = false;
    bool showing_mode_transition = false;
};

enum class ScreenRefreshAction {
    nothing,     // no screen, or a clean visible one asked without force
    mark_dirty,  // hidden or suspended: it redraws when next shown
    redraw,      // then the dirty flag is cleared
};

struct ScreenRefreshPlan {
    ScreenRefreshAction action = ScreenRefreshAction::nothing;
    // After a redraw outside a transition a leftover cover comes down at once; during a
    // covered show it stays for its timed removal.
    bool hide_cover = false;
    bool operator==(const ScreenRefreshPlan&) const = default;
};

ScreenRefreshPlan plan_screen_refresh(const ScreenRefreshState& state);

}  // namespace quelvar::app::main_window
