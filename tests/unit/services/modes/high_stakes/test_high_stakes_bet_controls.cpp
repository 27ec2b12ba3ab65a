// The bet panel's changes: stake steps and their cap, target choice, clearing, and the lock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "high_stakes_fixture.h"
#include "services/modes/high_stakes/bet_controls.h"

namespace high_stakes_bet_controls_test {

using namespace high_stakes_fixture;

// Drives the bet panel's functions with small layer records and with whole progress records, and
// checks what they hand back. A change comes back as a copy of the layer, and an empty result
// means there is nothing to write, so a test that makes several changes has to feed each result
// into the next call. The lock is passed in as a flag by the first two tests and worked out from
// the progress record in the last.
ordered_json layer_with(std::int64_t balance, std::int64_t stake) {
    return {{"balance", balance}, {"stake_value", stake}, {"selected_target", "top10"}};
}

TEST(HighStakesBetControls, StakeStepsStopAtTheCap) {
    const HighStakesTuning tuning;
    struct Row {
        const char* name;
        LayerId layer;
        std::int64_t balance;
        std::int64_t stake;
        std::vector<const char*> presses;
        // Runs parallel to presses and is read with the same index, so both lists of a row need
        // the same length.
        std::vector<std::optional<std::int64_t>> stakes;  // after each press; none: nothing to write
    };
    // Gold steps are ten times the silver ones: "10" adds 100 and "1000" adds 10000. The cap is
    // the smaller of the balance and the layer's largest stake, 5000 for silver and 50000 for
    // gold. A step that overshoots lands on the cap: gold at 5000 plus 10000 with a balance of
    // 12000 gives 12000. "MAX " shows that keys are trimmed and read in any case.
    const Row rows[] = {
        {"silver steps", LayerId::silver, 10000, 0, {"10", "1000", "max", "10"}, {10, 1010, 5000, std::nullopt}},
        {"capped by the balance", LayerId::silver, 800, 750, {"100", "10"}, {800, std::nullopt}},
        {"gold steps", LayerId::gold, 200000, 0, {"10", "1000", "MAX ", "100"}, {100, 10100, 50000, std::nullopt}},
        {"gold below its largest stake", LayerId::gold, 12000, 5000, {"1000", "max"}, {12000, std::nullopt}},
        {"an empty wallet", LayerId::silver, 0, 0, {"10", "max"}, {std::nullopt, std::nullopt}},
        {"keys that are no step",
         LayerId::silver,
         10000,
         0,
         {"step_10", "25", ""},
         {std::nullopt, std::nullopt, std::nullopt}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ordered_json layer = layer_with(row.balance, row.stake);
        for (std::size_t i = 0; i < row.presses.size(); ++i) {
            const auto changed = adjust_high_stakes_stake(layer, row.layer, row.presses[i], false, tuning);
            EXPECT_EQ(
                changed ? std::optional<std::int64_t>((*changed)["stake_value"].get<std::int64_t>()) : std::nullopt,
                row.stakes[i])
                << row.presses[i];
            // Carry the new stake into the next press; after an empty result the layer stays as it
            // was.
            if (changed) layer = *changed;
        }
    }
    // The balance is the limit here, well under the silver largest stake of 5000: 800 of 800
    // leaves no room, 750 of 800 still does.
    const ordered_json at_cap = layer_with(800, 800);
    EXPECT_FALSE(can_increase_high_stakes_stake(at_cap, LayerId::silver, tuning));
    EXPECT_TRUE(can_increase_high_stakes_stake(layer_with(800, 750), LayerId::silver, tuning));
    EXPECT_FALSE(can_increase_high_stakes_stake(layer_with(0, 0), LayerId::silver, tuning));
    // The lock stops the buttons, not the question.
    EXPECT_FALSE(adjust_high_stakes_stake(layer_with(800, 750), LayerId::silver, "10", true, tuning));
    // The stake is 750, so without the lock there would be something to clear.
    EXPECT_FALSE(clear_high_stakes_stake(layer_with(800, 750), true));
}

TEST(HighStakesBetControls, TargetsAndClearing) {
    const HighStakesTuning tuning;
    const ordered_json layer = layer_with(10000, 500);
    const auto top3 = select_high_stakes_target(layer, LayerId::silver, "  TOP3 ", false, tuning);
    ASSERT_TRUE(top3);
    EXPECT_EQ((*top3)["selected_target"], "top3");
    EXPECT_FALSE(select_high_stakes_target(layer, LayerId::silver, "top7", false, tuning));
    // top10 is already the layer's target, so choosing it again is no change.
    EXPECT_FALSE(select_high_stakes_target(layer, LayerId::silver, "top10", false, tuning));
    EXPECT_FALSE(select_high_stakes_target(layer, LayerId::silver, "first", true, tuning));
    const auto cleared = clear_high_stakes_stake(layer, false);
    ASSERT_TRUE(cleared);
    EXPECT_EQ((*cleared)["stake_value"], 0);
    // The stake is already 0 after the first clearing, so a second one has nothing to write.
    EXPECT_FALSE(clear_high_stakes_stake(*cleared, false));
}

TEST(HighStakesBetControls, TheLockHoldsUntilARaceIsDrawnAndWhileAnyRoundIsOpen) {
    Context ctx;
    const auto progress = [&ctx](const char* raw) { return get_normalized_high_stakes_progress(parse(raw), ctx.read); };
    ordered_json drawn = progress("{}");
    // Put in after the read, so the lock is asked about exactly this package.
    drawn["silver"]["race_package"] = ready_package();
    EXPECT_TRUE(are_high_stakes_bet_controls_locked(progress("{}"), false, ctx.tuning));
    EXPECT_FALSE(are_high_stakes_bet_controls_locked(drawn, false, ctx.tuning));
    EXPECT_TRUE(are_high_stakes_bet_controls_locked(drawn, true, ctx.tuning));
    ordered_json other_round = drawn;
    // Silver is the layer shown and its race is drawn; the open round on gold alone is enough to
    // lock the panel.
    other_round["gold"]["active_round"] = get_default_high_stakes_active_round();
    EXPECT_TRUE(are_high_stakes_bet_controls_locked(other_round, false, ctx.tuning));
    ordered_json gold = drawn;
    gold["active_layer"] = "gold";
    gold["gold"]["race_package"] = ready_package();
    EXPECT_FALSE(are_high_stakes_bet_controls_locked(gold, false, ctx.tuning));
    // The same record that was open a line ago locks once gold is switched off in the tuning.
    ctx.tuning.gold_enabled = false;
    EXPECT_TRUE(are_high_stakes_bet_controls_locked(gold, false, ctx.tuning));
}

}  // namespace high_stakes_bet_controls_test
