// The settlement of a knockout stage race.
#include <gtest/gtest.h>

#include <string>

#include "services/modes/knockout/settlement.h"
#include "unit/services/modes/knockout/knockout_fixture.h"

namespace knockout_settlement_test {

using namespace knockout_fixture;
using namespace quelvar::modes::knockout;

// An open run on `layer` racing `stage`, the stages before it cleared, its round open.
ordered_json racing(LayerId layer, std::int64_t stage) {
    const KnockoutRecordContext context = shipped_context();
    ordered_json record = get_default_knockout_layer_progress(layer, context.tuning);
    record["tournament_active"] = true;
    record["current_stage_index"] = stage;
    // Winnings hold the reward of the last cleared stage, not a sum of all of them, so a run on
    // stage 3 starts with the reward of stage 2. On stage 1 nothing has been won yet.
    record["tournament_winnings"] = stage > 1 ? get_knockout_stage_reward(stage - 1, context.tuning.of(layer)) : 0;
    for (ordered_json& row : record["stages"]) {
        const auto number = row["stage"].get<std::int64_t>();
        // For stage 3 this gives success on 1 and 2, in_progress on 3 and upcoming on 4 to 6.
        row["status"] = number < stage ? "success" : number == stage ? "in_progress" : "upcoming";
    }
    record["race_package"] = drawn_package();
    record["joker_locked_slots"] = parse(R"(["car"])");
    record["joker_committed_slots"] = parse(R"(["car"])");
    record["gacha_comment_entry"] = ordered_json::object({{"text", "x"}});
    // The round carries its own copy of the draw and the stage number, which is what the
    // settlement reads first.
    record["active_round"] = {{"stage_index", stage}, {"race_package", drawn_package()}, {"session_key", 1}, {"started", true}};
    return record;
}

// Settles the layer's own open round. If there is no outcome the failure is recorded and an empty
// one returned, so the caller's checks still run instead of reading an empty optional.
KnockoutSettlementOutcome settle(const ordered_json& layer, LayerId layer_id, const ordered_json& position,
                                 bool abandoned = false) {
    auto outcome = settle_knockout_round(layer, layer_id, layer["active_round"], position, abandoned, shipped_context());
    EXPECT_TRUE(outcome.has_value());
    return outcome.value_or(KnockoutSettlementOutcome{});
}

TEST(KnockoutSettlement, ThirdPlaceClearsStageTwo) {
    const auto outcome = settle(racing(LayerId::silver, 2), LayerId::silver, 3);
    const ordered_json& layer = outcome.layer;
    // The values stand in the same order as the JSON keys below: stage, position, prize, prize
    // text, success, abandoned, final stage.
    EXPECT_EQ(outcome.settlement, (KnockoutSettlement{2, 3, 2000, "2,000 cr", true, false, false}));
    EXPECT_EQ(outcome.settlement.to_json().dump(),
              R"({"stage":2,"position":3,"prize_amount":2000,"prize_text":"2,000 cr","stage_success":true,)"
              R"("abandoned":false,"is_final_stage":false})");
    // The prize replaces the winnings: the 1,000 held from stage 1 becomes 2,000 and not 3,000.
    EXPECT_EQ(layer["tournament_winnings"], 2000);
    EXPECT_EQ(layer["stages"][0]["status"], "success");
    EXPECT_EQ(layer["stages"][1]["status"], "success");
    EXPECT_EQ(layer["stages"][1]["finish_position"], 3);
    EXPECT_EQ(layer["stages"][1]["started"], true);
    // The cleared row keeps the draw it was raced with, although the layer's own draw is emptied
    // for the next stage.
    EXPECT_EQ(layer["stages"][1]["race_package"]["car"]["Name"], "Miata");
    EXPECT_EQ(layer["stages"][2]["status"], "in_progress");
    EXPECT_EQ(layer["stages"][3]["status"], "upcoming");
    // Clearing a stage that is not the last moves the run on: the next row opens and the spins are
    // back at 3.
    EXPECT_EQ(layer["current_stage_index"], 3);
    EXPECT_EQ(layer["remaining_spins"], 3);
    EXPECT_EQ(layer["tournament_active"], true);
    EXPECT_EQ(layer["tournament_finished"], false);
    EXPECT_TRUE(layer["tournament_result"].is_null());
    EXPECT_TRUE(layer["active_round"].is_null());
    EXPECT_TRUE(layer["gacha_comment_entry"].is_null());
    EXPECT_EQ(layer["race_package"], quelvar::modes::get_default_high_stakes_race_package());
    EXPECT_EQ(layer["joker_locked_slots"], ordered_json::array());
    // A history row is written when a run ends, and this one goes on.
    EXPECT_EQ(layer["history_rows"], ordered_json::array());
    EXPECT_FALSE(outcome.ignored_position);
}

TEST(KnockoutSettlement, FailuresEndTheRunLost) {
    struct Row {
        const char* name;
        ordered_json position;
        bool abandoned;
        // The place kept in the stage row. It is apart from the settlement's position because the
        // row uses JSON null for no place and the settlement an empty optional.
        ordered_json row_position;
        std::optional<std::int64_t> record_position;
        std::optional<std::int64_t> ignored;
    };
    // Giving up loses even from first place, though the place itself is still recorded. Text must
    // be a whole number, so "2.5" and "P2" are no result. False reads as 0 and is reported as
    // ignored just like a real 0, while unreadable text is not reported.
    const Row rows[] = {
        {"fourth place", 4, false, 4, 4, std::nullopt},
        {"abandoned in first", 1, true, 1, 1, std::nullopt},
        {"no result", nullptr, true, nullptr, std::nullopt, std::nullopt},
        {"a real as text", "2.5", false, nullptr, std::nullopt, std::nullopt},
        {"a label", "P2", false, nullptr, std::nullopt, std::nullopt},
        // Places count from 1: 0 and below are no place, reported for the log.
        {"place zero", 0, false, nullptr, std::nullopt, 0},
        {"a negative place", -2, false, nullptr, std::nullopt, -2},
        {"false as a place", false, false, nullptr, std::nullopt, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Stage 4 has cleared rows before it and open ones after it, so the checks can show that
        // the loss touches its own row alone.
        ordered_json before = racing(LayerId::silver, 4);
        const auto outcome = settle(before, LayerId::silver, row.position, row.abandoned);
        const ordered_json& layer = outcome.layer;
        EXPECT_FALSE(outcome.settlement.stage_success);
        EXPECT_FALSE(outcome.settlement.is_final_stage);
        EXPECT_EQ(outcome.settlement.abandoned, row.abandoned);
        EXPECT_EQ(outcome.settlement.position, row.record_position);
        EXPECT_EQ(outcome.settlement.prize_text, "0 cr");
        EXPECT_EQ(outcome.ignored_position, row.ignored);
        EXPECT_EQ(layer["tournament_winnings"], 0) << "stages 1 to 3 had paid before";
        EXPECT_EQ(layer["tournament_result"], "loss");
        EXPECT_EQ(layer["tournament_active"], false);
        EXPECT_EQ(layer["tournament_finished"], true);
        EXPECT_EQ(layer["remaining_spins"], 0);
        // The index stays on the lost stage, which is also the stage named in the history row.
        EXPECT_EQ(layer["current_stage_index"], 4);
        EXPECT_EQ(layer["stages"][3]["status"], "defeat");
        EXPECT_EQ(layer["stages"][3]["finish_position"], row.row_position);
        EXPECT_EQ(layer["stages"][2]["status"], "success") << "rows before are untouched";
        EXPECT_EQ(layer["stages"][4]["status"], "upcoming");
        EXPECT_EQ(layer["history_rows"].dump(), R"([{"result":"loss","stage":4,"amount":0}])");
    }
    // The text of a whole number counts as that number.
    EXPECT_TRUE(settle(racing(LayerId::silver, 4), LayerId::silver, " 2 ").settlement.stage_success);
    // A real number is accepted as a place, whereas the text of one, such as "2.5" above, is not.
    EXPECT_TRUE(settle(racing(LayerId::silver, 4), LayerId::silver, 1.9).settlement.stage_success);
}

TEST(KnockoutSettlement, HistoryKeepsSixteenWithTheLossFirst) {
    ordered_json layer = racing(LayerId::gold, 2);
    // Eighteen older runs, more than are kept. The loss goes in front and fifteen of the old ones
    // follow, which makes sixteen.
    for (int i = 0; i < 18; ++i) layer["history_rows"].push_back({{"result", "cashed"}, {"stage", 1}, {"amount", 10000}});
    const auto outcome = settle(layer, LayerId::gold, 9);
    ASSERT_EQ(outcome.layer["history_rows"].size(), 16u);
    EXPECT_EQ(outcome.layer["history_rows"][0]["result"], "loss");
    EXPECT_EQ(outcome.layer["history_rows"][1]["result"], "cashed");
}

TEST(KnockoutSettlement, LastGoldStagePaysTheFinalPrizeAndStaysOpen) {
    const auto outcome = settle(racing(LayerId::gold, 6), LayerId::gold, 1);
    const ordered_json& layer = outcome.layer;
    // The last stage pays in place of the earlier rewards, so the winnings below are 320,000
    // exactly.
    EXPECT_EQ(outcome.settlement, (KnockoutSettlement{6, 1, 320000, "320,000 cr", true, false, true}));
    EXPECT_EQ(layer["tournament_winnings"], 320000);
    EXPECT_EQ(layer["remaining_spins"], 0);
    EXPECT_EQ(layer["current_stage_index"], 6);
    // Clearing the last stage does not close the run: it stays active with no result and no
    // history outcome set here, and the index stays at 6 as there is no stage 7.
    EXPECT_EQ(layer["tournament_active"], true);
    EXPECT_EQ(layer["tournament_finished"], false);
    EXPECT_TRUE(layer["tournament_result"].is_null());
    for (const ordered_json& row : layer["stages"]) EXPECT_EQ(row["status"], "success");

    const auto lost = settle(racing(LayerId::gold, 6), LayerId::gold, 5);
    // The flag means that the final stage was cleared, not that it was raced, so a loss on stage 6
    // leaves it false.
    EXPECT_FALSE(lost.settlement.is_final_stage);
    EXPECT_EQ(lost.layer["tournament_result"], "loss");
}

TEST(KnockoutSettlement, StageComesFromTheRoundElseTheLayer) {
    const KnockoutRecordContext context = shipped_context();
    ordered_json layer = racing(LayerId::silver, 3);
    // An empty object still counts as an open round. It names no stage, so the layer's current
    // stage, 3, is used.
    auto outcome = settle_knockout_round(layer, LayerId::silver, ordered_json::object(), 2, false, context);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->settlement.stage, 3);
    // With the stage in neither the round nor the layer, the settlement falls back to stage 1 and
    // its prize of 1,000.
    layer.erase("current_stage_index");
    outcome = settle_knockout_round(layer, LayerId::silver, ordered_json::object(), 2, false, context);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->settlement.stage, 1);
    EXPECT_EQ(outcome->settlement.prize_amount, 1000);
    // No open round: nothing to settle.
    EXPECT_FALSE(settle_knockout_round(layer, LayerId::silver, nullptr, 1, false, context));
    // Text is no round either, so the result is an empty optional rather than a loss.
    EXPECT_FALSE(settle_knockout_round(layer, LayerId::silver, "round", 1, false, context));
}

}  // namespace knockout_settlement_test
