// The knockout cash-out: its guard, the one-time warning and the banking.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "services/modes/knockout/cash_out.h"
#include "unit/services/modes/knockout/knockout_fixture.h"

namespace knockout_cash_out_test {

using namespace knockout_fixture;
using namespace quelvar::modes::knockout;

// A run with `cleared` stages cleared, the next in progress with `spins` left.
ordered_json after_clearing(LayerId layer, std::int64_t cleared, std::int64_t spins) {
    const KnockoutTuning tuning = shipped_tuning();
    ordered_json record = get_default_knockout_layer_progress(layer, tuning);
    record["tournament_active"] = true;
    record["tournament_winnings"] = cleared > 0 ? get_knockout_stage_reward(cleared, tuning.of(layer)) : 0;
    record["current_stage_index"] = std::min<std::int64_t>(cleared + 1, 6);
    record["remaining_spins"] = spins;
    for (ordered_json& row : record["stages"]) {
        const auto number = row["stage"].get<std::int64_t>();
        row["status"] = number <= cleared ? "success" : number == cleared + 1 ? "in_progress" : "upcoming";
    }
    return record;
}

// The sequence over one state, which it changes as the program does: a confirmed warning is
// stored in the silver record, and the next look sees it.
KnockoutCashOutRun run_over(ordered_json layer, LayerId layer_id, ordered_json silver, const KnockoutBusyFlags& busy,
                            const KnockoutTuning& tuning, std::function<bool()> ask) {
    KnockoutCashOutSteps steps;
    steps.look = [&] { return KnockoutCashOutLook{layer, layer_id, silver, busy}; };
    steps.ask_warning = std::move(ask);
    steps.store_warning_seen = [&](const ordered_json& marked) {
        silver = marked;
        if (layer_id == LayerId::silver) layer = marked;
    };
    return run_knockout_cash_out(steps, tuning);
}

bool may(const ordered_json& layer, LayerId layer_id, const KnockoutBusyFlags& busy = {}) {
    return can_cash_out_knockout(layer, shipped_tuning().of(layer_id), busy);
}

TEST(KnockoutCashOut, GuardOpensBetweenStagesAndAfterTheLast) {
    ordered_json spun = after_clearing(LayerId::silver, 3, 2);
    ordered_json launched = after_clearing(LayerId::silver, 3, 3);
    launched["active_round"] = {{"stage_index", 4}};
    ordered_json text_zero = after_clearing(LayerId::silver, 3, 3);
    text_zero["tournament_winnings"] = "0";
    ordered_json null_winnings = after_clearing(LayerId::silver, 3, 3);
    null_winnings["tournament_winnings"] = nullptr;
    ordered_json finished = after_clearing(LayerId::silver, 3, 3);
    finished["tournament_finished"] = true;
    KnockoutBusyFlags busy;
    busy.prelaunch_steam_check_in_progress = true;
    struct Row {
        const char* name;
        ordered_json layer;
        KnockoutBusyFlags busy;
        bool allowed;
    };
    const Row rows[] = {
        {"stage 3 cleared, stage 4 not spun", after_clearing(LayerId::silver, 3, 3), {}, true},
        {"stage 4 spun once", spun, {}, false},
        {"all six cleared, no spins", after_clearing(LayerId::silver, 6, 0), {}, true},
        {"round open", launched, {}, false},
        {"winnings stored as text 0", text_zero, {}, false},
        {"winnings null", null_winnings, {}, false},
        {"run finished", finished, {}, false},
        {"no stage cleared", after_clearing(LayerId::silver, 0, 3), {}, false},
        {"busy", after_clearing(LayerId::silver, 3, 3), busy, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(may(row.layer, LayerId::silver, row.busy), row.allowed);
    }
    EXPECT_FALSE(did_win_all_knockout_stages(ordered_json{{"stages", ordered_json::array()}}));
    EXPECT_TRUE(did_win_all_knockout_stages(after_clearing(LayerId::gold, 6, 0)));
}

TEST(KnockoutCashOut, WarningIsAskedOnceAndNoChangesNothing) {
    const KnockoutTuning tuning = shipped_tuning();
    const ordered_json silver = after_clearing(LayerId::silver, 3, 3);
    int asked = 0;
    const KnockoutCashOutRun no = run_over(silver, LayerId::silver, silver, {}, tuning, [&] {
        ++asked;
        return false;
    });
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(no.asked);
    EXPECT_FALSE(no.silver_marked);
    EXPECT_FALSE(no.cash_out);

    const KnockoutCashOutRun yes = run_over(silver, LayerId::silver, silver, {}, tuning, [&] {
        ++asked;
        return true;
    });
    ASSERT_TRUE(yes.silver_marked);
    EXPECT_EQ((*yes.silver_marked)["cashout_warning_seen"], true);
    ASSERT_TRUE(yes.cash_out);
    const ordered_json& banked = yes.cash_out->banking.layer;
    EXPECT_EQ(banked["cashout_warning_seen"], true) << "the banked silver record keeps the confirmation";
    EXPECT_EQ(banked["balance"], 4000);
    EXPECT_EQ(banked["tournament_result"], "cashed");
    EXPECT_EQ(banked["history_rows"].dump(), R"([{"result":"cashed","stage":3,"amount":4000}])");
    EXPECT_EQ(banked["tournament_winnings"], 0);
    EXPECT_EQ(banked["tournament_active"], false);
    EXPECT_EQ(banked["tournament_finished"], true);
    EXPECT_EQ(banked["remaining_spins"], 0);
    EXPECT_EQ(banked["current_stage_index"], 4) << "left for the next run's start";

    // Confirmed once, on either layer: no second question.
    const ordered_json gold = after_clearing(LayerId::gold, 2, 3);
    const KnockoutCashOutRun again = run_over(gold, LayerId::gold, *yes.silver_marked, {}, tuning, [&] {
        ++asked;
        return false;
    });
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(again.asked);
    ASSERT_TRUE(again.cash_out);
    EXPECT_EQ(again.cash_out->amount, 20000);
    EXPECT_FALSE(mark_knockout_cashout_warning_seen(*yes.silver_marked)) << "already seen: nothing to store";
}

TEST(KnockoutCashOut, AllClearedIsClaimedAsAWinWithoutWarning) {
    const ordered_json gold = after_clearing(LayerId::gold, 6, 0);
    const ordered_json silver = get_default_knockout_layer_progress(LayerId::silver, shipped_tuning());
    const KnockoutCashOutRun run = run_over(gold, LayerId::gold, silver, {}, shipped_tuning(), {});
    EXPECT_FALSE(run.asked);
    ASSERT_TRUE(run.cash_out);
    EXPECT_EQ(run.cash_out->result, "win");
    EXPECT_EQ(run.cash_out->banking.layer["history_rows"].dump(), R"([{"result":"win","stage":6,"amount":320000}])");
    // A refused guard asks nothing.
    KnockoutBusyFlags busy;
    busy.awaiting_race_result = true;
    EXPECT_FALSE(run_over(gold, LayerId::gold, silver, busy, shipped_tuning(), {}).cash_out);
}

TEST(KnockoutCashOut, BankingLatchesTheLayersGoal) {
    const KnockoutTuning tuning = shipped_tuning();
    struct Row {
        const char* name;
        LayerId layer;
        ordered_json before;
        std::int64_t amount, balance;
        bool chip, goal;
    };
    const Row rows[] = {
        {"silver reaches its goal", LayerId::silver, {{"balance", 198000}}, 4000, 202000, true, false},
        {"silver stays below", LayerId::silver, {{"balance", 1000}}, 4000, 5000, false, false},
        {"a flag once set stays", LayerId::silver, {{"balance", 0}, {"chip_unlocked", true}}, 10, 10, true, false},
        {"a negative balance counts as 0", LayerId::silver, {{"balance", -500}}, 1000, 1000, false, false},
        {"gold reaches its goal", LayerId::gold, {{"balance", 1990000}}, 10000, 2000000, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const KnockoutBanking banking = bank_knockout_credits(row.before, row.layer, row.amount, tuning);
        EXPECT_EQ(banking.new_balance, row.balance);
        EXPECT_EQ(banking.layer["balance"], row.balance);
        EXPECT_EQ(banking.layer.value("chip_unlocked", false), row.chip);
        EXPECT_EQ(banking.layer.value("gold_goal_reached", false), row.goal);
        EXPECT_EQ(banking.chip_unlocked_before, row.before.value("chip_unlocked", false));
    }
    EXPECT_EQ(bank_knockout_credits({{"balance", std::numeric_limits<std::int64_t>::max() - 1}}, LayerId::gold, 50, tuning)
                  .new_balance,
              std::numeric_limits<std::int64_t>::max());
    EXPECT_FALSE(cash_out_knockout_layer(after_clearing(LayerId::silver, 0, 3), LayerId::silver, tuning));
}

TEST(KnockoutCashOut, HistoryStageFallsBackToTheCurrentStage) {
    ordered_json layer = after_clearing(LayerId::silver, 0, 3);
    layer["tournament_winnings"] = 500;
    layer["current_stage_index"] = 0;
    for (int i = 0; i < 16; ++i) layer["history_rows"].push_back({{"result", "loss"}, {"stage", 2}});
    const auto cash_out = cash_out_knockout_layer(layer, LayerId::silver, shipped_tuning());
    ASSERT_TRUE(cash_out);
    EXPECT_EQ(cash_out->stage, 1);
    EXPECT_EQ(cash_out->banking.layer["history_rows"].size(), 16u);
    EXPECT_EQ(cash_out->banking.layer["history_rows"][0]["result"], "cashed");
}

}  // namespace knockout_cash_out_test
