// A mode click: the refusals that change and save nothing, and the follow-ups each mode runs.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/screens/main_window/mode_selection_rules.h"

namespace quelvar::testing::mode_selection_test {

namespace mw = ::quelvar::app::main_window;
using Outcome = mw::ModeSelectionOutcome;
using Competition = mw::CompetitionFollowUps;

// Checks plan_mode_selection as a mapping from a state to a plan of follow-ups. A case names a
// mode, changes a few flags on an otherwise default state through this helper, and compares the
// whole plan returned with the one expected. The default state passes both the gate and the spin
// check, so whatever a case changes is what brings about its result. Accepted plans start from one
// shared base and add the follow-ups of their mode, while refusals hold nothing but the outcome.
mw::ModeSelectionState choosing(std::string mode_id, const std::function<void(mw::ModeSelectionState&)>& with = {}) {
    mw::ModeSelectionState state;
    state.mode_id = std::move(mode_id);
    // A default std::function is empty and would throw when called, so a case without changes
    // skips this step and keeps the default state.
    if (with) with(state);
    return state;
}

// Only what a selection asks besides storing the mode, saving and the deferred scan.
mw::ModeSelectionPlan selected(const std::function<void(mw::ModeSelectionPlan&)>& with) {
    mw::ModeSelectionPlan plan;
    plan.outcome = Outcome::selected;
    // Part of the shared base because the selected modes refresh the competition's access state.
    // The two competition cases turn it off again and expect competition_follow_ups instead.
    plan.update_competition_access_state = true;
    // Called without a check for emptiness, so a case with nothing to add still passes a lambda
    // with an empty body.
    with(plan);
    return plan;
}

// Several follow-ups need two conditions at once. The academy counts as shown only when it is both
// active and visible, and then it is refreshed; with just one of the flags set, a lesson is
// completed instead. The co-op hint likewise needs co-op to be active and its phase to be "setup".
TEST(ModeSelection, RefusalsAndFollowUps) {
    struct Case {
        const char* name;
        mw::ModeSelectionState state;
        mw::ModeSelectionPlan expected;
    };
    // Aggregate initialisation sets the outcome and leaves the other members at their defaults, so
    // a refusal also expects that no follow-up was asked for.
    const mw::ModeSelectionPlan gate_refusal{Outcome::refused_by_gate};
    const mw::ModeSelectionPlan spin_refusal{Outcome::refused_by_spin};
    const std::vector<Case> cases = {
        {"the gate flag refuses", choosing("tournament", [](auto& s) { s.gate.check_overlay_gate_active = true; }),
         gate_refusal},
        {"an unfinished set-up refuses", choosing("tournament", [](auto& s) { s.gate.is_overlay_setup_completed = false; }),
         gate_refusal},
        {"the gate is asked before the spin",
         choosing("academy",
                  [](auto& s) {
                      // Both reasons to refuse hold here, and the gate's outcome must win. With
                      // the spin flag alone the result would be refused_by_spin.
                      s.gate.check_overlay_gate_active = true;
                      s.spins.spin_animation_active = true;
                  }),
         gate_refusal},
        {"a tournament spin refuses", choosing("knockout", [](auto& s) { s.spins.spin_animation_active = true; }),
         spin_refusal},
        {"a high-stakes spin refuses",
         choosing("knockout", [](auto& s) { s.spins.high_stakes_spin_animation_active = true; }), spin_refusal},
        {"a knockout spin refuses", choosing("academy", [](auto& s) { s.spins.knockout_spin_animation_active = true; }),
         spin_refusal},
        {"the academy from elsewhere completes a met lesson first",
         choosing("academy", [](auto& s) { s.is_custom_tk_academy_active = true; }),
         selected([](auto& p) { p.auto_complete_academy_lesson = true; })},
        {"the academy chosen again while shown refreshes after",
         choosing("academy",
                  [](auto& s) {
                      // Either flag alone belongs to the neighbouring cases and leads to
                      // auto_complete_academy_lesson; only the pair asks for the refresh.
                      s.is_custom_tk_academy_active = true;
                      s.custom_tk_academy_visible = true;
                  }),
         selected([](auto& p) { p.refresh_academy_state = true; })},
        {"a visible flag without a built academy is not on show",
         choosing("academy", [](auto& s) { s.custom_tk_academy_visible = true; }),
         selected([](auto& p) { p.auto_complete_academy_lesson = true; })},
        {"co-op in its set-up phase shows the hint",
         choosing("tournament",
                  [](auto& s) {
                      // The phase counts only together with this flag: the solo case below has the
                      // same "setup" phase and gets no hint.
                      s.coop_mode_active = true;
                      s.coop_phase = "setup";
                  }),
         selected([](auto& p) { p.show_coop_setup_hint = true; })},
        {"co-op past set-up: no hint",
         choosing("tournament",
                  [](auto& s) {
                      s.coop_mode_active = true;
                      s.coop_phase = "racing";
                  }),
         selected([](auto&) {})},
        {"solo: no hint", choosing("tournament", [](auto& s) { s.coop_phase = "setup"; }), selected([](auto&) {})},
        {"the built achievements screen redraws when dirty",
         choosing("achievements", [](auto& s) { s.is_custom_tk_achievements_active = true; }),
         selected([](auto& p) { p.refresh_achievements_frame = true; })},
        {"achievements without a screen", choosing("achievements"), selected([](auto&) {})},
        {"the competition screen defers its three follow-ups",
         choosing("competition", [](auto& s) { s.is_custom_tk_competition_active = true; }),
         selected([](auto& p) {
             // Whether the competition screen is built decides only between deferred and
             // immediate. The separate access update stays off both ways.
             p.competition_follow_ups = Competition::deferred;
             p.update_competition_access_state = false;
         })},
        {"without it they run at once", choosing("competition"), selected([](auto& p) {
             p.competition_follow_ups = Competition::immediate;
             p.update_competition_access_state = false;
         })},
        {"high stakes", choosing("high_stakes"), selected([](auto&) {})},
        {"knockout", choosing("knockout"), selected([](auto&) {})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mw::plan_mode_selection(c.state), c.expected);
    }
}

}  // namespace quelvar::testing::mode_selection_test
