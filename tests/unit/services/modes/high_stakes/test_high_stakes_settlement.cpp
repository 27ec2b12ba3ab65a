// Settling a round: win and loss at the target's edge, DNFs, places that are no places, the
// payout's rounding, a bust, the history's limit, the deferred values of a race return and the
// unlock flags.
#include <gtest/gtest.h>

#include <string>

#include "high_stakes_fixture.h"
#include "services/modes/high_stakes/settlement.h"

namespace high_stakes_settlement_test {

using namespace high_stakes_fixture;

// Balance `balance` and a round of `stake` on `target` open on `layer`.
ordered_json with_round(std::int64_t balance, std::int64_t stake, const char* target, const Context& ctx,
                        LayerId layer = LayerId::silver, const char* shown = "silver") {
    // `shown` is separate from `layer`, so a round can be open on a layer that is not on screen.
    ordered_json raw = {{"balance", balance}, {"active_layer", shown}};
    // The race package is stored twice, on the layer and inside the round, since settling has to
    // clear the layer's copy as well.
    raw[std::string(layer_name(layer))] = {{"balance", balance},
                                           {"race_package", ready_package()},
                                           {"active_round",
                                            {{"target_key", target},
                                             {"stake_value", stake},
                                             {"race_package", ready_package()},
                                             {"session_key", 7},
                                             {"started", true}}}};
    // Normalizing fills in the other layer and the missing fields, which the tests then read from
    // the outcome.
    return get_normalized_high_stakes_progress(raw, ctx.read);
}

// Looks up the open round first and hands that context to the settlement, the order the settlement
// call needs. No layer is named in the lookup, and a gold round is still found while silver is
// shown.
HighStakesSettlementOutcome settle(const ordered_json& progress, const ordered_json& place, bool abandoned,
                                   const Context& ctx, bool game_up = false) {
    const auto context = get_high_stakes_active_round_context(progress, std::nullopt, ctx.read);
    auto outcome = settle_high_stakes_round(progress, context, place, abandoned, game_up, ctx.read);
    EXPECT_TRUE(outcome);
    // EXPECT_TRUE does not stop the function, so a missing outcome is replaced by a default one
    // instead of dereferencing an empty optional.
    return outcome ? std::move(*outcome) : HighStakesSettlementOutcome{};
}

TEST(HighStakesSettlement, PlacesAgainstTheTarget) {
    struct Row {
        const char* name;
        const char* target;
        std::int64_t stake;
        // Held as JSON because a place may be null, text or a real number as well as an integer.
        ordered_json place;
        bool abandoned;
        bool win;
        std::int64_t balance;
        const char* payout_text;
        const char* finish;
        // Filled only for a number below 1, such as 0 or -3. A missing place and the text "third"
        // also lose, but leave it empty.
        std::optional<std::int64_t> refused;
    };
    // A win returns the payout after the stake is taken: 1000 on top5 gives 10000 - 1000 + 1500 =
    // 10500. For the rounding rows, 25 x 1.5 = 37.5 becomes 38 and 35 x 1.5 = 52.5 becomes 52,
    // leaving 10013 and 10017.
    const Row rows[] = {
        {"P5 on top5", "top5", 1000, 5, false, true, 10500, "+1,500 cr", "#5", std::nullopt},
        {"P6 on top5", "top5", 1000, 6, false, false, 9000, "-1,000 cr", "#6", std::nullopt},
        {"P1 abandoned", "top5", 1000, 1, true, false, 9000, "-1,000 cr", "DNF", std::nullopt},
        {"no place, abandoned", "top5", 1000, nullptr, true, false, 9000, "-1,000 cr", "DNF", std::nullopt},
        {"a place as text", "top3", 1000, "3", false, true, 11000, "+2,000 cr", "#3", std::nullopt},
        {"a text that is no place", "top10", 1000, "third", false, false, 9000, "-1,000 cr", "-", std::nullopt},
        {"a real place is cut", "first", 1000, 1.9, false, true, 12000, "+3,000 cr", "#1", std::nullopt},
        // A place below 1 is none a race gives: lost as without a place, and reported.
        {"P0", "top10", 1000, 0, false, false, 9000, "-1,000 cr", "-", 0},
        {"P-3", "first", 1000, -3, false, false, 9000, "-1,000 cr", "-", -3},
        {"25 x 1.5 rounds up to even", "top5", 25, 1, false, true, 10013, "+38 cr", "#1", std::nullopt},
        {"35 x 1.5 rounds down to even", "top5", 35, 1, false, true, 10017, "+52 cr", "#1", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Context ctx;
        const ordered_json before = with_round(10000, row.stake, row.target, ctx);
        const HighStakesSettlementOutcome outcome = settle(before, row.place, row.abandoned, ctx);
        const HighStakesSettlement& s = outcome.settlement;
        EXPECT_EQ(s.is_win, row.win);
        EXPECT_EQ(s.abandoned, row.abandoned);
        EXPECT_EQ(s.new_balance, row.balance);
        // The net change of the wallet, not the payout: P5 on top5 has a delta of 500 while its
        // payout text says +1,500 cr.
        EXPECT_EQ(s.net_delta, row.balance - 10000);
        EXPECT_EQ(s.payout_text, row.payout_text);
        // The place is kept in the form it came in, so "3" stays text and 1.9 stays 1.9; only the
        // shown finish is cut to a whole place.
        EXPECT_EQ(s.finish_position, row.place);
        EXPECT_EQ(s.normalized_layer_id, LayerId::silver);
        EXPECT_EQ(outcome.refused_finish_value, row.refused);
        EXPECT_FALSE(outcome.race_return);

        const ordered_json& silver = outcome.progress["silver"];
        EXPECT_EQ(outcome.progress["balance"], row.balance);
        // Both layers mirror one wallet, so gold's balance moves with a round settled on silver.
        EXPECT_EQ(outcome.progress["gold"]["balance"], row.balance);
        // Earnings count the whole payout, stake included: 10500 - 10000 + 1000 = 1500. A loss
        // adds nothing and does not subtract.
        EXPECT_EQ(silver["total_earned"], row.win ? row.balance - 10000 + row.stake : 0);
        EXPECT_TRUE(silver["active_round"].is_null());
        // Package and stake are cleared with the round, so the next round needs a new draw and a
        // new bet.
        EXPECT_FALSE(is_high_stakes_race_package_ready(silver["race_package"]));
        EXPECT_EQ(silver["stake_value"], 0);
        // Must be an ASSERT: indexing a const JSON array past its end is undefined, and the next
        // line reads row 0.
        ASSERT_EQ(silver["history_rows"].size(), 1u);
        const ordered_json& row0 = silver["history_rows"][0];
        EXPECT_EQ(row0["finish"], row.finish);
        EXPECT_EQ(row0["positive"], row.win);
        EXPECT_EQ(row0["abandoned"], row.abandoned);
        EXPECT_EQ(row0["delta"], row.payout_text);
        EXPECT_EQ(row0["stake_value"], row.stake);
        const ordered_json& last = silver["last_result"];
        EXPECT_EQ(last["finished"], row.finish);
        EXPECT_EQ(last["payout"], row.payout_text);
        EXPECT_EQ(last["abandoned"], row.abandoned);
        EXPECT_EQ(last["time"], "14:30");
        EXPECT_EQ(last["track"], "Monza");
        EXPECT_EQ(last["target_key"], row.target);
    }
}

TEST(HighStakesSettlement, NoRoundSettlesNothing) {
    const Context ctx;
    const ordered_json progress = get_normalized_high_stakes_progress(parse("{}"), ctx.read);
    // Calls the settlement directly, because the settle helper would report the expected empty
    // result as a failure.
    EXPECT_FALSE(settle_high_stakes_round(progress, std::nullopt, 1, false, false, ctx.read));
}

TEST(HighStakesSettlement, LosingTheWholeWalletStampsTheBust) {
    const Context ctx;
    // The stake equals the balance, so a lost round leaves exactly 0.
    const HighStakesSettlementOutcome outcome = settle(with_round(1000, 1000, "first", ctx), 4, false, ctx);
    EXPECT_EQ(outcome.settlement.new_balance, 0);
    // The bust mark and its time are written to the top level and to both layers, as they share
    // the wallet. The time is that of the clock passed in.
    for (const ordered_json* holder : {&outcome.progress, &outcome.progress["silver"], &outcome.progress["gold"]}) {
        EXPECT_EQ((*holder)["is_busted"], true);
        EXPECT_EQ((*holder)["last_busted_at"], kNowText);
    }
    // A stake above the wallet still leaves it at 0, not below.
    EXPECT_EQ(settle(with_round(300, 1000, "first", ctx), 4, false, ctx).settlement.new_balance, 0);
}

TEST(HighStakesSettlement, TheSeventeenthRowDropsTheOldest) {
    const Context ctx;
    ordered_json progress = with_round(10000, 100, "top10", ctx);
    ordered_json rows = ordered_json::array();
    // Each seeded row carries its index as its stake, which shows afterwards which rows survived
    // and in what order.
    for (int i = 1; i <= 16; ++i) rows.push_back({{"finish", "#" + std::to_string(i)}, {"stake_value", i}});
    progress["silver"]["history_rows"] = rows;
    // Copied by value, since the outcome it is read from is a temporary that ends with this
    // statement.
    const ordered_json history = settle(progress, 2, false, ctx).progress["silver"]["history_rows"];
    ASSERT_EQ(history.size(), 16u);
    // New rows go to the front: the settled one (stake 100) is first, seeds 1 to 15 move down one
    // place, and seed 16, the last in the list, is dropped.
    EXPECT_EQ(history[0]["finish"], "#2");
    EXPECT_EQ(history[0]["stake_value"], 100);
    EXPECT_EQ(history[1]["stake_value"], 1);
    EXPECT_EQ(history[15]["stake_value"], 15);
}

TEST(HighStakesSettlement, AProfitableWinWhileTheGameRunsDefersTheShownValues) {
    const Context ctx;
    // The last argument says the game is still running.
    const HighStakesSettlementOutcome win = settle(with_round(10000, 1000, "top5", ctx), 2, false, ctx, true);
    EXPECT_TRUE(win.race_return);
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces. The values are the balance and stake from before the payout.
    EXPECT_EQ(win.deferred, (HighStakesDeferredValues{10000, 1000}));
    // Only the shown values wait; the settled balance is already 10000 - 1000 + 1500 = 10500.
    EXPECT_EQ(win.settlement.new_balance, 10500);
    const HighStakesSettlementOutcome loss = settle(with_round(10000, 1000, "top5", ctx), 9, false, ctx, true);
    EXPECT_FALSE(loss.race_return);
    EXPECT_EQ(loss.deferred, HighStakesDeferredValues{});
    // The same win with the game closed defers nothing, so both conditions are needed.
    const HighStakesSettlementOutcome later = settle(with_round(10000, 1000, "top5", ctx), 2, false, ctx, false);
    EXPECT_FALSE(later.race_return);
    EXPECT_EQ(later.deferred, HighStakesDeferredValues{});
}

TEST(HighStakesSettlement, GoalFlagsRiseOnTheirOwnLayerOnly) {
    const Context ctx;
    // 99000 - 5000 + 15000 = 109000, which carries the wallet past silver's goal of 100,000.
    const HighStakesSettlementOutcome first = settle(with_round(99000, 5000, "first", ctx), 1, false, ctx);
    // Holds the flag as it was before this round, so the round that raised it can be told from
    // later ones.
    EXPECT_FALSE(first.settlement.previous_chip_unlocked);
    EXPECT_EQ(first.progress["silver"]["chip_unlocked"], true);
    ordered_json again = first.progress;
    // Settling closed the round, so a new one is put in by hand to settle the same progress again
    // with the flag already up.
    again["silver"]["active_round"] = {{"target_key", "top10"}, {"stake_value", 10}};
    EXPECT_TRUE(settle(again, 1, false, ctx).settlement.previous_chip_unlocked);

    // A gold round is settled on gold while silver is shown; silver's own records stay as they were.
    const ordered_json gold = with_round(990000, 5000, "first", ctx, LayerId::gold, "silver");
    const HighStakesSettlementOutcome rich = settle(gold, 1, false, ctx);
    EXPECT_EQ(rich.settlement.normalized_layer_id, LayerId::gold);
    EXPECT_FALSE(rich.settlement.previous_gold_goal_reached);
    // 990000 - 5000 + 15000 is exactly 1,000,000, so meeting the goal is enough to raise the flag.
    EXPECT_EQ(rich.progress["gold"]["gold_goal_reached"], true);
    EXPECT_EQ(rich.progress["gold"]["total_earned"], 15000);
    EXPECT_EQ(rich.progress["silver"]["total_earned"], 0);
    EXPECT_EQ(rich.progress["silver"]["history_rows"].size(), 0u);
    EXPECT_EQ(rich.progress["active_layer"], "silver");
    // The balance is shared and follows the gold win, while silver's earnings and history do not.
    EXPECT_EQ(rich.progress["silver"]["balance"], 1000000);
}

}  // namespace high_stakes_settlement_test
