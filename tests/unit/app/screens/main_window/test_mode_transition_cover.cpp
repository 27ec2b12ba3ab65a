// The transition cover's timing on a scheduler the test drives: quick switches, forced
// removals, stale tokens; and the throttled diagnostics on a clock the test moves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/screens/main_window/mode_transition_cover.h"
#include "app/screens/main_window/ui_diagnostics.h"
#include "fixtures/manual_clock.h"
#include "fixtures/manual_scheduler.h"

namespace quelvar::testing::transition_cover_test {

namespace mw = ::quelvar::app::main_window;

// The cover as a flag, and the finish steps that ran, by name.
struct Column {
    // Has to be declared before cover, because members are initialised in order of declaration and
    // the cover's initialiser takes this scheduler. It keeps idle and timed callbacks in separate
    // queues, and a removal passes through both.
    ManualScheduler scheduler;
    bool covered = false;
    // Counts calls of the take-down callback, including one made when the cover is already down.
    int takedowns = 0;
    std::vector<std::string> finished;
    // The first callback puts the cover up, the second takes it down. Both capture this, so a
    // Column has to stay where it was constructed; in a copy they would still change the original.
    mw::ModeTransitionCover cover{scheduler, {[this] { covered = true; }, [this] {
                                                  covered = false;
                                                  ++takedowns;
                                              }}};

    // A covered show of `screen`: cover up, flag set, removal planned with its finish step.
    void covered_show(const std::string& screen) {
        cover.show();
        cover.set_showing_mode_transition(screen, true);
        // The screen's name is captured by value, because the finish step runs long after this
        // function has returned.
        cover.schedule_hide([this, screen] {
            finished.push_back(screen);
            // Clearing the flag is the finish step's job, so a removal that is cancelled never
            // reaches this line.
            cover.set_showing_mode_transition(screen, false);
        });
    }
};

// A removal has two stages: an idle step, which starts the timer, and then the full delay. Time
// that passes before the idle step does not count, so even a slow redraw is followed by the whole
// delay.
TEST(ModeTransitionCover, ComesDownOnlyAfterIdleAndTheDelay) {
    Column column;
    column.covered_show("tournament");
    EXPECT_TRUE(column.covered);
    column.scheduler.advance(1000);  // no idle moment yet: nothing counts
    EXPECT_TRUE(column.covered);
    column.scheduler.run_idle();
    // The idle step must leave exactly one timer, and it must carry the full delay although 1000
    // ms have already gone by.
    EXPECT_EQ(column.scheduler.timed_delays(), std::vector<long long>{mw::MODE_TRANSITION_COVER_DELAY_MS});
    // Checked one millisecond before the end and again at the end, which pins the moment at which
    // the cover, the flag and the finish step change together.
    column.scheduler.advance(mw::MODE_TRANSITION_COVER_DELAY_MS - 1);
    EXPECT_TRUE(column.covered);
    EXPECT_TRUE(column.cover.showing_mode_transition("tournament"));
    column.scheduler.advance(1);
    EXPECT_FALSE(column.covered);
    EXPECT_EQ(column.finished, std::vector<std::string>{"tournament"});
    EXPECT_FALSE(column.cover.showing_mode_transition("tournament"));
    EXPECT_FALSE(column.cover.removal_pending());
}

TEST(ModeTransitionCover, TwoSwitchesWithinTheDelayLeaveOnlyTheSecondRemoval) {
    for (const bool second_before_idle : {true, false}) {
        SCOPED_TRACE(second_before_idle ? "second switch before the idle step" : "second switch in the delay");
        Column column;
        column.covered_show("tournament");
        if (!second_before_idle) {
            // In this variant the first removal is already a timer with 100 ms elapsed when the
            // second switch comes; in the other it is still an idle callback. The second show has
            // to cancel it in either stage.
            column.scheduler.run_idle();
            column.scheduler.advance(100);
        }
        column.covered_show("academy");
        EXPECT_FALSE(column.cover.showing_mode_transition("tournament")) << "the new cover clears the old flag";
        // The sum covers both queues, so it holds one removal whichever stage it is in. Two would
        // mean the first one survived.
        EXPECT_EQ(column.scheduler.idle_pending() + column.scheduler.timed_pending(), 1u);
        column.scheduler.run_idle();
        // Time is counted from the second removal's idle step. A surviving timer from the first
        // switch would be due 100 ms sooner and would uncover the column here.
        column.scheduler.advance(mw::MODE_TRANSITION_COVER_DELAY_MS - 1);
        EXPECT_TRUE(column.covered) << "the first removal's time has passed and it did nothing";
        column.scheduler.advance(1);
        EXPECT_FALSE(column.covered);
        EXPECT_EQ(column.finished, std::vector<std::string>{"academy"});
    }
}

TEST(ModeTransitionCover, ForcedHideWhilePendingCancelsTheRemovalAndItsFinish) {
    for (const bool in_delay : {false, true}) {
        SCOPED_TRACE(in_delay ? "pending the delay" : "pending the idle step");
        Column column;
        column.covered_show("knockout");
        if (in_delay) column.scheduler.run_idle();
        const int before = column.cover.token();
        // Without arguments the hide is forced: it takes the cover down, raises the token, clears
        // the flag and empties both queues of the removal.
        column.cover.hide();
        EXPECT_FALSE(column.covered);
        EXPECT_GT(column.cover.token(), before);
        EXPECT_FALSE(column.cover.showing_mode_transition("knockout"));
        EXPECT_EQ(column.scheduler.idle_pending() + column.scheduler.timed_pending(), 0u);
        // Both queues are driven on to show that nothing comes back. A surviving removal would add
        // "knockout" to finished or raise takedowns above 1.
        column.scheduler.run_idle();
        column.scheduler.advance(1000);
        EXPECT_TRUE(column.finished.empty());
        EXPECT_EQ(column.takedowns, 1);
    }
}

TEST(ModeTransitionCover, StaleTokenLeavesTheCoverAlone) {
    Column column;
    column.cover.show();
    const int old = column.cover.token();
    column.cover.show();
    // The second show has made the old token stale, and a stale token outweighs even a forced
    // hide. The current token works below although that hide is not forced.
    column.cover.hide(true, old);
    EXPECT_TRUE(column.covered);
    EXPECT_EQ(column.takedowns, 0);
    column.cover.hide(false, column.cover.token());
    EXPECT_FALSE(column.covered);
}

TEST(ModeTransitionCover, UnforcedHideOnlyTakesTheCoverDownAndThePlanStillRuns) {
    Column column;
    column.covered_show("achievements");
    // Unlike a forced hide, this leaves the flag and the pending removal in place, so the screen's
    // finish step still runs at its time.
    column.cover.hide(false);
    EXPECT_FALSE(column.covered);
    EXPECT_TRUE(column.cover.showing_mode_transition("achievements"));
    EXPECT_TRUE(column.cover.removal_pending());
    column.scheduler.run_idle();
    column.scheduler.advance(mw::MODE_TRANSITION_COVER_DELAY_MS);
    EXPECT_EQ(column.finished, std::vector<std::string>{"achievements"});
    // One take-down comes from the unforced hide and one from the planned removal, which calls it
    // although the cover is already down. The callback therefore has to tolerate a repeated call.
    EXPECT_EQ(column.takedowns, 2);
}

TEST(ModeTransitionCover, ScreensWithoutAFlagAreNeverFlagged) {
    Column column;
    // Setting a flag for these ids is ignored without an error, so a caller may pass them like the
    // others.
    column.cover.set_showing_mode_transition("competition", true);
    column.cover.set_showing_mode_transition("check_overlay", true);
    EXPECT_FALSE(column.cover.showing_mode_transition("competition"));
    EXPECT_FALSE(column.cover.showing_mode_transition("check_overlay"));
}

TEST(UiDiagnosticLog, OneLinePerNamePerSecondCarryingEveryCount) {
    ManualClock clock;
    std::vector<std::string> lines;
    mw::UiDiagnosticLog diagnostics(clock.steady(), [&](const std::string& line) { lines.push_back(line); });

    diagnostics.log("root_22", "width=1812 height=1125 x=235 y=90");
    // Nine calls within 0.45 s of the first line are counted but write nothing.
    for (int i = 0; i < 9; ++i) {
        clock.advance(0.05);
        diagnostics.log("root_22", "width=1812 height=1125 x=235 y=90");
    }
    diagnostics.log("root_19");  // another name has its own second
    // This makes 0.45 + 0.6 = 1.05 s since the last root_22 line, so the next call writes again.
    // Its count is 1 + 9 + 1 = 11, and its details are those of the latest call.
    clock.advance(0.6);
    diagnostics.log("root_22", "width=1800 height=1100 x=0 y=0");
    EXPECT_EQ(lines, (std::vector<std::string>{"diagnostic UI root_22: count=1 width=1812 height=1125 x=235 y=90",
                                               "diagnostic UI root_19: count=1",
                                               "diagnostic UI root_22: count=11 width=1800 height=1100 x=0 y=0"}));
    EXPECT_EQ(diagnostics.count("root_22"), 11);
}

}  // namespace quelvar::testing::transition_cover_test
