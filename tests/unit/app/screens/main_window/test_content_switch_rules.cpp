// The content column: the switch by mode, gate and built screens; one screen's show; and the
// refresh rule that redraws a visible screen and only marks a hidden one.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/screens/main_window/content_switch_rules.h"

namespace quelvar::testing::content_switch_test {

namespace mw = ::quelvar::app::main_window;
using Strings = std::vector<std::string>;

// Gives a writable reference to one screen's presence inside the state, so the helpers below can
// address screens by name. The reference is valid as long as the state it was taken from.
mw::ScreenPresence& presence_of(mw::ContentSwitchState& state, std::string_view screen) {
    using Field = mw::ScreenPresence mw::ContentSwitchState::*;
    const std::map<std::string_view, Field> fields = {
        {"tournament", &mw::ContentSwitchState::tournament},   {"competition", &mw::ContentSwitchState::competition},
        {"achievements", &mw::ContentSwitchState::achievements}, {"academy", &mw::ContentSwitchState::academy},
        {"high_stakes", &mw::ContentSwitchState::high_stakes}, {"knockout", &mw::ContentSwitchState::knockout},
        {"check_overlay", &mw::ContentSwitchState::check_overlay},
    };
    // at() throws std::out_of_range for a name not in the map, so a misspelled screen stops the
    // test instead of changing nothing.
    return state.*fields.at(screen);
}

// `built` screens exist; `on_show` is the one flagged visible and placed.
mw::ContentSwitchState window(std::string mode, bool gated, const std::set<std::string>& built,
                              const std::string& on_show = {}) {
    // A screen named in on_show should also be in built: the loop over built is what marks a
    // screen as existing, while on_show adds just the visible and placed flags. The remaining gate
    // fields keep their defaults, under which the set-up counts as completed; the ungated cases
    // rely on that.
    mw::ContentSwitchState state;
    state.main_menu_mode = std::move(mode);
    state.gate.check_overlay_gate_active = gated;
    for (const std::string& screen : built) presence_of(state, screen) = {true, false, true};
    if (!on_show.empty()) {
        presence_of(state, on_show).visible = true;
        presence_of(state, on_show).placed = true;
    }
    return state;
}

// The competition is not in this set, so its case below runs without a built competition screen.
// The expected hide lists still name it, since they do not depend on what is built.
const std::set<std::string> kEveryScreen = {"tournament", "achievements", "academy",      "high_stakes",
                                            "knockout",   "check_overlay"};

TEST(ContentSwitch, ModeGateAndBuiltScreensDecideWhatShows) {
    struct Case {
        const char* name;
        mw::ContentSwitchState state;
        mw::ContentSwitchPlan expected;
    };
    // Expected fields by position: target, cover first, hides, show, placeholder, tab bar. Target
    // is the mode's own screen, empty if not built; show is what comes up, and differs under the
    // gate: target "tournament", show "check_overlay". The cover is wanted when the target exists
    // and is not on show. The hide list leaves out the mode's own screen even if unbuilt, and
    // names the set-up screen when the gate is open. Under the gate the tournament is hidden as
    // well, listed last, while the academy is not.
    const std::vector<Case> cases = {
        {"tournament, not on show yet: covered, with its tab bar",
         window("tournament", false, kEveryScreen),
         {"tournament", true, {"competition", "achievements", "academy", "high_stakes", "knockout", "check_overlay"},
          "tournament", false, true}},
        {"tournament already on show: no cover",
         window("tournament", false, kEveryScreen, "tournament"),
         {"tournament", false, {"competition", "achievements", "academy", "high_stakes", "knockout", "check_overlay"},
          "tournament", false, true}},
        {"the academy: no tab bar",
         window("academy", false, kEveryScreen, "tournament"),
         {"academy", true, {"competition", "tournament", "achievements", "high_stakes", "knockout", "check_overlay"},
          "academy", false, false}},
        {"a mode without a screen: the placeholder, no cover",
         window("knockout", false, {"tournament"}),
         {"", false, {"competition", "tournament", "achievements", "academy", "high_stakes", "check_overlay"}, "",
          true, false}},
        {"the competition switched off: the placeholder under the tab bar",
         window("competition", false, kEveryScreen, "tournament"),
         {"", false, {"tournament", "achievements", "academy", "high_stakes", "knockout", "check_overlay"}, "", true,
          true}},
        {"the tournament without a screen keeps its tab bar",
         window("tournament", false, {}),
         {"", false, {"competition", "achievements", "academy", "high_stakes", "knockout", "check_overlay"}, "", true,
          true}},
        {"the gate shows the set-up screen over the tournament; the cover stays beneath",
         window("tournament", true, kEveryScreen),
         {"tournament", true, {"competition", "achievements", "academy", "high_stakes", "knockout", "tournament"},
          "check_overlay", false, false}},
        {"the gate with the academy on show: the academy stays, no cover",
         window("academy", true, kEveryScreen, "academy"),
         {"academy", false, {"competition", "tournament", "achievements", "high_stakes", "knockout"}, "check_overlay",
          false, false}},
        {"the gate before the set-up screen is built: the placeholder",
         window("academy", true, {"academy"}),
         {"academy", true, {"competition", "tournament", "achievements", "high_stakes", "knockout"}, "", true, false}},
        {"no mode: every mode screen goes down",
         window("", false, kEveryScreen),
         {"", false,
          {"competition", "tournament", "achievements", "academy", "high_stakes", "knockout", "check_overlay"}, "", true,
          false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const mw::ContentSwitchPlan plan = mw::plan_content_switch(c.state);
        // The plan is compared field by field, so a failure names the part of the rule that moved.
        EXPECT_EQ(plan.target, c.expected.target);
        EXPECT_EQ(plan.show_cover_first, c.expected.show_cover_first);
        EXPECT_EQ(plan.hides, c.expected.hides);
        EXPECT_EQ(plan.show, c.expected.show);
        EXPECT_EQ(plan.placeholder, c.expected.placeholder);
        EXPECT_EQ(plan.tab_bar_wanted, c.expected.tab_bar_wanted);
    }
}

TEST(ContentSwitch, AnUnfinishedSetUpHoldsTheWindowLikeTheGateFlag) {
    mw::ContentSwitchState state = window("tournament", false, kEveryScreen);
    // The gate flag itself stays false here, so the unfinished set-up has to hold the window
    // without its help.
    state.gate.is_overlay_setup_completed = false;
    const mw::ContentSwitchPlan plan = mw::plan_content_switch(state);
    EXPECT_EQ(plan.show, "check_overlay");
    EXPECT_FALSE(plan.tab_bar_wanted);
}

// A screen that is placed but not flagged visible (or the reverse) is not on show: it is covered.
TEST(ContentSwitch, OnShowMeansVisibleAndPlaced) {
    // Both values have the first flag set, so the screen exists and just one half of "on show" is
    // missing. Existence matters: a missing screen gets no cover, and the test would then fail for
    // another reason.
    for (const mw::ScreenPresence tournament : {mw::ScreenPresence{true, true, false}, mw::ScreenPresence{true, false, true}}) {
        mw::ContentSwitchState state = window("tournament", false, {});
        state.tournament = tournament;
        EXPECT_TRUE(mw::plan_content_switch(state).show_cover_first);
    }
}

// Checks how one screen is brought up: not at all if it does not exist, lifted if it is already
// visible and placed, and otherwise shown under the cover, with placing and redrawing decided
// separately.
TEST(ScreenShow, AScreenOnShowIsOnlyLifted) {
    using Kind = mw::ScreenShowKind;
    struct Case {
        const char* name;
        mw::ScreenShowState state;
        mw::ScreenShowPlan expected;
    };
    // The state reads exists, visible, placed, dirty; the plan reads kind, place it, redraw it. So
    // {true, true, false, false} is covered and placed but not redrawn, and {true, false, true,
    // true} is covered and redrawn but not placed again. A screen on show is not redrawn here even
    // when dirty. The last case leaves the dirty flag out, which must differ from an explicit
    // false: it redraws.
    const std::vector<Case> cases = {
        {"no screen", {false, false, false, true}, {Kind::nothing, false, false}},
        {"on show: lifted, cover down, nothing redrawn", {true, true, true, true}, {Kind::lift_only, false, false}},
        {"flagged visible but unplaced: placed under the cover", {true, true, false, false}, {Kind::covered, true, false}},
        {"hidden and dirty: redrawn under the cover", {true, false, true, true}, {Kind::covered, false, true}},
        {"hidden and clean: shown as it is", {true, false, true, false}, {Kind::covered, false, false}},
        {"a flag never recorded counts as dirty", {true, false, true}, {Kind::covered, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mw::plan_screen_show(c.state), c.expected);
    }
}

// The checks rank in this order: a missing screen does nothing; a suspended, unplaced or hidden
// one is marked dirty, and force cannot override that; a screen on show is redrawn if it is dirty,
// forced or given a context.
TEST(ScreenRefresh, VisibleScreensRedrawHiddenOnesAreMarked) {
    using Action = mw::ScreenRefreshAction;
    // exists, suspended, placed, visible, dirty, force, context, current mode, in transition
    struct Case {
        const char* name;
        mw::ScreenRefreshState state;
        mw::ScreenRefreshPlan expected;
    };
    // The plan's second field says whether a redraw also takes the cover down. That needs the
    // screen to belong to the current mode with no transition running: the same forced redraw
    // gives true for {..., true, false} at the end of the state, and false for {..., true, true}
    // or {..., false, false}. Taking it down during a covered show would uncover the content too
    // early.
    const std::vector<Case> cases = {
        {"no screen", {false, false, true, true, true, true, false, true, false}, {Action::nothing, false}},
        {"hidden, even forced: only marked", {true, false, true, false, false, true, false, true, false},
         {Action::mark_dirty, false}},
        {"flagged visible but unplaced: marked", {true, false, false, true, true, true, false, true, false},
         {Action::mark_dirty, false}},
        {"suspended, visible and forced: marked", {true, true, true, true, false, true, false, true, false},
         {Action::mark_dirty, false}},
        {"visible and clean, not forced: nothing", {true, false, true, true, false, false, false, true, false},
         {Action::nothing, false}},
        {"visible and dirty: redrawn, a leftover cover down", {true, false, true, true, true, false, false, true, false},
         {Action::redraw, true}},
        {"visible, clean, forced: redrawn", {true, false, true, true, false, true, false, true, false},
         {Action::redraw, true}},
        {"during a covered show the cover stays", {true, false, true, true, true, true, false, true, true},
         {Action::redraw, false}},
        {"another mode's screen leaves the cover alone", {true, false, true, true, true, true, false, false, false},
         {Action::redraw, false}},
        {"a context redraws the clean academy", {true, false, true, true, false, false, true, true, false},
         {Action::redraw, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Action and cover flag are compared together, so the right action with the wrong cover
        // decision still fails.
        EXPECT_EQ(mw::plan_screen_refresh(c.state), c.expected);
    }
}

}  // namespace quelvar::testing::content_switch_test
