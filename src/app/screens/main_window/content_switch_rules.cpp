/*
 * Plans what the main window does with its screens and returns the plans as values; the caller
 * carries them out. One plan covers a switch of content (what to lower, what to show, whether a
 * cover comes first), one the showing of a single screen, and one its refresh. The last two meet
 * in the dirty flag: a refresh that cannot draw now asks for the mark, and a later show passes it
 * on.
 */
#include "app/screens/main_window/content_switch_rules.h"

namespace quelvar::app::main_window {

const ScreenPresence& ContentSwitchState::presence(std::string_view screen) const {
    // An unknown name gets this default record, so callers can read its flags without a null
    // check.
    static const ScreenPresence none;
    if (screen == "tournament") return tournament;
    if (screen == "competition") return competition;
    if (screen == "achievements") return achievements;
    if (screen == "academy") return academy;
    if (screen == "high_stakes") return high_stakes;
    if (screen == "knockout") return knockout;
    if (screen == CHECK_OVERLAY_SCREEN) return check_overlay;
    return none;
}

ContentSwitchPlan plan_content_switch(const ContentSwitchState& state) {
    ContentSwitchPlan plan;
    const bool gated = overlay_gate_holds(state.gate);
    for (const std::string_view mode : SCREEN_MODES) {
        // The target stays empty when the current mode has no screen here or its screen is not
        // active; ungated, that leads to the placeholder.
        if (mode == state.main_menu_mode && state.presence(mode).active) {
            plan.target = std::string(mode);
            break;
        }
    }
    if (!plan.target.empty()) {
        const ScreenPresence& target = state.presence(plan.target);
        // Worked out from the mode's own target even while the gate holds and the set-up screen is
        // shown instead.
        plan.show_cover_first = !(target.visible && target.placed);
    }

    // Lowered in this order; the current mode's screen stays where it is until it is shown.
    constexpr std::array<std::string_view, 6> kHideOrder = {"competition", "tournament", "achievements",
                                                            "academy",     "high_stakes", "knockout"};
    for (const std::string_view mode : kHideOrder) {
        if (mode != state.main_menu_mode) plan.hides.emplace_back(mode);
    }
    if (!gated) plan.hides.emplace_back(CHECK_OVERLAY_SCREEN);

    if (gated) {
        // The set-up screen is lifted over what is left; a current tournament screen is lowered first.
        if (state.main_menu_mode == "tournament") plan.hides.emplace_back("tournament");
        // Without an active set-up screen `show` stays empty and the placeholder appears, even if
        // a target was found.
        if (state.check_overlay.active) plan.show = std::string(CHECK_OVERLAY_SCREEN);
    } else {
        plan.show = plan.target;
    }
    plan.placeholder = plan.show.empty();
    plan.tab_bar_wanted = !gated && (state.main_menu_mode == "tournament" || state.main_menu_mode == "competition");
    return plan;
}

ScreenShowPlan plan_screen_show(const ScreenShowState& state) {
    if (!state.exists) return {};
    // A screen already up and in place is only lifted; its dirty state is not passed on in this
    // case.
    if (state.visible && state.placed) return {ScreenShowKind::lift_only, false, false};
    return {ScreenShowKind::covered, !state.placed, state.dirty};
}

ScreenRefreshPlan plan_screen_refresh(const ScreenRefreshState& state) {
    if (!state.exists) return {};
    // Tested before `force`, so even a forced refresh of a hidden, unplaced or suspended screen
    // only marks it dirty.
    if (state.refresh_suspended || !state.placed || !state.visible) return {ScreenRefreshAction::mark_dirty, false};
    if (!state.force && !state.dirty && !state.context_given) return {};
    return {ScreenRefreshAction::redraw, state.mode_is_current && !state.showing_mode_transition};
}

}  // namespace quelvar::app::main_window
