/*
 * Checks that the competition query follows the build constant by default, follows a scoped
 * override while one is alive, and returns to the constant afterwards, with the tab bar's state
 * and view agreeing.
 */
#include <gtest/gtest.h>

#include "config/competition_gate.h"
#include "config/constants.h"
#include "fixtures/competition_switch.h"
#include "ui/widgets/mode_tab_bar_rules.h"

namespace quelvar::config {

TEST(CompetitionGate, AnswersTheBuildFlagUnlessATestOverridesIt) {
    EXPECT_EQ(competition_enabled(), COMPETITION_MODE_ENABLED);
    if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
    for (const bool on : {true, false}) {
        // Its lifetime is one pass, so the override must be gone again by the final check.
        const quelvar::testing::ScopedCompetitionSwitch scoped(on);
        EXPECT_EQ(competition_enabled(), on);
        // The gates read it when they are made, not the constant.
        EXPECT_EQ(ui::ModeTabBarState{}.competition_built, on);
        const ui::ModeTabBarView view =
            ui::decide_mode_tab_bar_view(ui::ModeTabBarState{}, [](const std::string& key) { return key; });
        EXPECT_EQ(view.competition.has_value(), on);
    }
    EXPECT_EQ(competition_enabled(), COMPETITION_MODE_ENABLED);
}

}  // namespace quelvar::config
