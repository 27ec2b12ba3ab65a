// The developer balance actions: their labels per layer and what a step does to the wallet.
#include <gtest/gtest.h>

#include <string>

#include "high_stakes_fixture.h"
#include "services/modes/high_stakes/cheats.h"

namespace high_stakes_cheats_test {

using namespace high_stakes_fixture;

// Checks the developer balance actions from their button texts to their effect on a stored record.
// A key and a layer give a signed amount, and the balance step reads the stored record, applies
// that amount and returns the new progress with the flags as they stood before, or nothing when
// the balance can't move. The helper joins the action texts in their order, each followed by a
// space, which is why the expected strings end in one.
std::string labels(LayerId layer) {
    std::string text;
    for (const HighStakesCheatAction& action : get_high_stakes_cheat_actions(layer)) text += action.text + " ";
    return text;
}

TEST(HighStakesCheats, ActionsPerLayer) {
    EXPECT_EQ(labels(LayerId::silver), "reset HS +5k +10k -5k -10k ");
    EXPECT_EQ(labels(LayerId::gold), "reset HS +50k +100k -50k -100k ");
    // The amount depends on the layer as well as the key: the small step is 5000 on silver, the
    // large one 100000 on gold, and the minus keys give negative amounts.
    EXPECT_EQ(high_stakes_cheat_delta("  PLUS_SMALL ", LayerId::silver), 5000);
    EXPECT_EQ(high_stakes_cheat_delta("minus_large", LayerId::gold), -100000);
    // reset is a listed action but not a balance step, so it has no amount, just like an unknown
    // key.
    for (const char* key : {"reset", "unknown", ""})
        EXPECT_EQ(high_stakes_cheat_delta(key, LayerId::silver), std::nullopt);
}

TEST(HighStakesCheats, BalanceStepsRecapTheStakeAndKeepTheFlags) {
    struct Row {
        const char* name;
        const char* stored;
        std::int64_t delta;
        std::optional<std::int64_t> balance;  // none: nothing changes
        std::int64_t stake;
        std::int64_t total_earned;
    };
    // A loss stops at 0: 3000 - 5000 gives 0, and the stake of 2000 falls with it. A stake that
    // still fits stays, as 4000 does under 10000. Gains add to the earned total, 7 + 10000 =
    // 10007, while losses leave it alone.
    const Row rows[] = {
        {"down to 0", R"({"balance": 3000, "silver": {"balance": 3000, "stake_value": 2000}})", -5000, 0, 0, 0},
        {"nothing below 0", R"({"balance": 0})", -5000, std::nullopt, 0, 0},
        {"stake above the new balance", R"({"balance": 5000, "silver": {"balance": 5000, "stake_value": 4000}})", -5000,
         0, 0, 0},
        {"stake kept", R"({"balance": 20000, "silver": {"balance": 20000, "stake_value": 4000}})", -10000, 10000, 4000,
         0},
        {"a gain is earned", R"({"balance": 95000, "silver": {"balance": 95000, "total_earned": 7}})", 10000, 105000, 0,
         10007},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Context ctx;
        const auto outcome = adjust_high_stakes_balance_by_cheat(parse(row.stored), row.delta, ctx.read);
        ASSERT_EQ(outcome.has_value(), row.balance.has_value());
        if (!outcome) continue;
        const ordered_json& silver = outcome->progress["silver"];
        EXPECT_EQ(outcome->new_balance, *row.balance);
        // The wallet is held in three places, and a step on one layer has to move all of them,
        // with the bust flag and its stamp.
        for (const ordered_json* holder : {&outcome->progress, &silver, &outcome->progress["gold"]}) {
            EXPECT_EQ((*holder)["balance"], *row.balance);
            EXPECT_EQ((*holder)["is_busted"], *row.balance == 0);
            EXPECT_EQ((*holder)["last_busted_at"], *row.balance == 0 ? ordered_json(kNowText) : ordered_json());
        }
        EXPECT_EQ(silver["stake_value"], row.stake);
        EXPECT_EQ(silver["total_earned"], row.total_earned);
    }
    const Context ctx;
    // 95000 + 10000 passes the 100000 that unlocks the chip. The previous flag holds the state
    // before the step, so a caller can tell a fresh unlock from an old one.
    const auto chip = adjust_high_stakes_balance_by_cheat(parse(R"({"balance": 95000})"), 10000, ctx.read);
    ASSERT_TRUE(chip);
    EXPECT_FALSE(chip->previous_chip_unlocked);
    EXPECT_EQ(chip->progress["silver"]["chip_unlocked"], true);

    // 950000 + 50000 lands exactly on the goal of 1000000, which counts as reached.
    const auto goal =
        adjust_high_stakes_balance_by_cheat(parse(R"({"balance": 950000, "active_layer": "gold"})"), 50000, ctx.read);
    ASSERT_TRUE(goal);
    EXPECT_EQ(goal->layer, LayerId::gold);
    EXPECT_FALSE(goal->previous_gold_goal_reached);
    EXPECT_EQ(goal->progress["gold"]["gold_goal_reached"], true);
    // Falling back to 900000 doesn't take the goal away, and the previous flag now reports it as
    // already reached.
    const auto fallen = adjust_high_stakes_balance_by_cheat(goal->progress, -100000, ctx.read);
    ASSERT_TRUE(fallen);
    EXPECT_TRUE(fallen->previous_gold_goal_reached);
    EXPECT_EQ(fallen->progress["gold"]["gold_goal_reached"], true);
    EXPECT_EQ(fallen->new_balance, 900000);
}

}  // namespace high_stakes_cheats_test
