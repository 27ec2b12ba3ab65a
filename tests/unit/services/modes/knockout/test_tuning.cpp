// The knockout tuning read from the balance table, and the stage economics.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "services/modes/knockout/tuning.h"
#include "unit/services/modes/knockout/knockout_fixture.h"

namespace knockout_tuning_test {

using namespace knockout_fixture;
using namespace quelvar::modes::knockout;

// Reads tuning out of a JSON balance table and checks the prizes and grid sizes that follow from
// it. Most tests take a copy of the table from shipped_balance(), change or erase single keys, and
// run a reader over it. A reader gives a result that tests true and holds a value, or tests false
// and holds an error text. The stage functions take one layer's tuning, so the saturation test can
// fill that struct by hand and skip the table.
TEST(KnockoutTuning, ShippedTableGivesTheWorkedPrizesAndGrids) {
    const auto read = read_knockout_tuning(shipped_balance());
    ASSERT_TRUE(read) << read.error;
    const KnockoutTuning& tuning = *read.value;
    struct Row {
        std::int64_t stage, silver_prize, gold_prize, silver_grid, gold_grid;
    };
    // Stage 1 pays the base and each later stage doubles it, while the grid grows by 2: silver
    // stage 4 pays 1000 * 2^3 = 8000 on a grid of 10 + 3 * 2 = 16. Stages 0 and -3 must give the
    // stage 1 row, so numbers below 1 are raised to 1.
    const Row rows[] = {{1, 1000, 10000, 10, 14},   {2, 2000, 20000, 12, 16},   {3, 4000, 40000, 14, 18},
                        {4, 8000, 80000, 16, 20},   {5, 16000, 160000, 18, 22}, {6, 32000, 320000, 20, 24},
                        {7, 64000, 640000, 22, 26}, {0, 1000, 10000, 10, 14},   {-3, 1000, 10000, 10, 14}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stage);
        EXPECT_EQ(get_knockout_stage_reward(row.stage, tuning.silver), row.silver_prize);
        EXPECT_EQ(get_knockout_stage_reward(row.stage, tuning.gold), row.gold_prize);
        EXPECT_EQ(get_knockout_stage_grid_size(row.stage, tuning.silver), row.silver_grid);
        EXPECT_EQ(get_knockout_stage_grid_size(row.stage, tuning.gold), row.gold_grid);
    }
    EXPECT_EQ(tuning.silver.joker_charges, 0);
    EXPECT_EQ(tuning.gold.joker_charges, 3);
    EXPECT_EQ(tuning.silver.victory_goal, 200000);
    EXPECT_EQ(tuning.gold.victory_goal, 2000000);
}

TEST(KnockoutTuning, PrizeAndGridSaturateInsteadOfWrapping) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    KnockoutLayerTuning huge;
    huge.stage_reward_base = 1000;
    huge.stage_reward_growth = 1'000'000;
    // Two growth steps give 10^15, which still fits, so the exact product is expected and not the
    // cap.
    EXPECT_EQ(get_knockout_stage_reward(3, huge), 1000LL * 1'000'000 * 1'000'000);
    EXPECT_EQ(get_knockout_stage_reward(20, huge), kMax);
    // The result is already pinned after a few steps, so the calculation has to stop there;
    // multiplying once per stage up to kMax would never finish.
    EXPECT_EQ(get_knockout_stage_reward(kMax, huge), kMax);
    huge.stage_reward_growth = 1;
    // With a growth of 1 the prize never reaches the cap, so stopping on saturation alone would
    // not end this call in any useful time.
    EXPECT_EQ(get_knockout_stage_reward(kMax, huge), 1000);
    huge.stage_start_grid_size = 10;
    huge.stage_grid_increment = kMax / 2;
    // Three increments of kMax / 2 pass the range before the starting 10 is even added, so the
    // multiplication has to saturate as well as the sum.
    EXPECT_EQ(get_knockout_stage_grid_size(4, huge), kMax);
}

TEST(KnockoutTuning, ClampsStoredValues) {
    struct Row {
        const char* key;
        ordered_json stored;
        // A pointer to member lets each row name the field its key ends up in; the loop applies it
        // to the silver layer.
        std::int64_t KnockoutLayerTuning::*field;
        std::int64_t expected;
    };
    // The stage count is held within 1 to 20, so 25 becomes 20 and 0 becomes 1. Text is trimmed
    // and converted, and a fraction is cut off, so 2.5 becomes 2.
    const Row rows[] = {
        {"KNOCKOUT_SILVER_STAGE_COUNT", 25, &KnockoutLayerTuning::stage_count, 20},
        {"KNOCKOUT_SILVER_STAGE_COUNT", 0, &KnockoutLayerTuning::stage_count, 1},
        {"KNOCKOUT_SILVER_STAGE_COUNT", " 4 ", &KnockoutLayerTuning::stage_count, 4},
        {"KNOCKOUT_SILVER_STAGE_START_GRID_SIZE", 1, &KnockoutLayerTuning::stage_start_grid_size, 2},
        {"KNOCKOUT_SILVER_STAGE_GRID_INCREMENT", -2, &KnockoutLayerTuning::stage_grid_increment, 0},
        {"KNOCKOUT_SILVER_STAGE_REWARD_GROWTH", 2.5, &KnockoutLayerTuning::stage_reward_growth, 2},
        {"KNOCKOUT_SILVER_STAGE_REWARD_BASE", -100, &KnockoutLayerTuning::stage_reward_base, 0},
        {"KNOCKOUT_SILVER_SPIN_CHARGES", 0, &KnockoutLayerTuning::spin_charges, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.key) + "=" + row.stored.dump());
        // A fresh table for each row keeps one row's stored value from reaching the next.
        ordered_json table = shipped_balance();
        table[row.key] = row.stored;
        const auto read = read_knockout_tuning(table);
        ASSERT_TRUE(read) << read.error;
        EXPECT_EQ(read.value->silver.*row.field, row.expected);
    }
    ordered_json table = shipped_balance();
    table["KNOCKOUT_SILVER_STAGE_REWARD_BASE"] = -5;
    // The base is raised to 0 before any growth is applied, so stage 4 pays 0 and not a negative
    // prize.
    EXPECT_EQ(get_knockout_stage_reward(4, read_knockout_tuning(table).value->silver), 0);
    table["KNOCKOUT_SILVER_STAGE_REWARD_BASE"] = 700;
    table["KNOCKOUT_SILVER_STAGE_REWARD_GROWTH"] = 1;
    // Both changes are in the table by now: 700 * 1^5 stays 700.
    EXPECT_EQ(get_knockout_stage_reward(6, read_knockout_tuning(table).value->silver), 700);
}

TEST(KnockoutTuning, EnabledIsATruthValue) {
    struct Row {
        ordered_json stored;
        bool enabled;
    };
    // Text counts as true when it is not empty, whatever it says, so "false" switches the layer on
    // and only the empty text switches it off. Numbers and booleans follow their own value.
    const Row rows[] = {{"false", true}, {0, false}, {false, false}, {true, true}, {"", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored.dump());
        ordered_json table = shipped_balance();
        table["KNOCKOUT_SILVER_ENABLED"] = row.stored;
        EXPECT_EQ(read_knockout_tuning(table).value->silver.enabled, row.enabled);
    }
}

TEST(KnockoutTuning, MissingOrBrokenKeysAreOutcomesNamingTheKey) {
    ordered_json table = shipped_balance();
    table.erase("KNOCKOUT_GOLD_JOKER_CHARGES");
    auto read = read_knockout_tuning(table);
    EXPECT_FALSE(read);
    // The quoted key and the wording are both checked here, since a missing key has its own
    // message. The unconvertible "six" further down only has to name its key.
    EXPECT_NE(read.error.find("'KNOCKOUT_GOLD_JOKER_CHARGES' not found in balance settings"), std::string::npos)
        << read.error;

    table = shipped_balance();
    table["KNOCKOUT_SILVER_STAGE_COUNT"] = "six";
    read = read_knockout_tuning(table);
    EXPECT_FALSE(read);
    EXPECT_NE(read.error.find("KNOCKOUT_SILVER_STAGE_COUNT"), std::string::npos) << read.error;

    // The silver jokers are never read: silver has none.
    table = shipped_balance();
    table["KNOCKOUT_SILVER_JOKER_CHARGES"] = 9;
    EXPECT_EQ(read_knockout_tuning(table).value->silver.joker_charges, 0);
}

TEST(KnockoutTuning, RaceSettingsFallBackToTournamentKeysOnSilverOnly) {
    auto silver = read_knockout_race_settings(shipped_balance(), LayerId::silver);
    ASSERT_TRUE(silver) << silver.error;
    EXPECT_EQ(*silver.value, (KnockoutRaceSettings{20, 10, 24.0, 2.0, 100.0, 30}));

    ordered_json table = shipped_balance();
    // Both layers lose the same key, to show the difference: silver goes on to the fallback and
    // gets 70, gold fails and names its key.
    table.erase("KNOCKOUT_SILVER_MAX_DAMAGE_PERCENT");
    table.erase("KNOCKOUT_GOLD_MAX_DAMAGE_PERCENT");
    table["ai_aggression"] = 150;
    // The 150 stored under the shared key is only reached once silver's own key is gone. The clamp
    // to 100 therefore applies to fallback values too.
    table.erase("KNOCKOUT_SILVER_AI_AGGRESSION");
    // This has no effect on the first gold read, which fails on the missing damage key; it is
    // checked further down, once that key is back.
    table["KNOCKOUT_GOLD_TIME_MULT"] = 0;
    silver = read_knockout_race_settings(table, LayerId::silver);
    ASSERT_TRUE(silver) << silver.error;
    EXPECT_DOUBLE_EQ(silver.value->max_damage_percent, 70.0);
    EXPECT_EQ(silver.value->ai_aggression, 100);
    const auto gold = read_knockout_race_settings(table, LayerId::gold);
    EXPECT_FALSE(gold);
    EXPECT_NE(gold.error.find("'KNOCKOUT_GOLD_MAX_DAMAGE_PERCENT' not found"), std::string::npos) << gold.error;

    // A silver key that is present counts, even as null: it no longer converts.
    table["KNOCKOUT_SILVER_MAX_DAMAGE_PERCENT"] = nullptr;
    EXPECT_FALSE(read_knockout_race_settings(table, LayerId::silver));
    // Gold needs this key again before its value can be used: the two reads below dereference the
    // result without testing it.
    table["KNOCKOUT_GOLD_MAX_DAMAGE_PERCENT"] = 50;
    table["KNOCKOUT_GOLD_AI_AGGRESSION"] = -10;
    // The stored 0 is raised to the lower bound of 0.1.
    EXPECT_DOUBLE_EQ(read_knockout_race_settings(table, LayerId::gold).value->time_mult, 0.1);
    EXPECT_EQ(read_knockout_race_settings(table, LayerId::gold).value->ai_aggression, 0);
}

TEST(KnockoutTuning, LayerIdsAndStageNumbersResolve) {
    struct LayerRow {
        ordered_json value;
        LayerId fallback;
        LayerId expected;
    };
    // Names are trimmed and compared without regard to case. Only null and the empty text take the
    // fallback; an unknown name or another JSON type gives silver. Those rows pass gold as the
    // fallback, so a silver result proves that the fallback was not used.
    const LayerRow layers[] = {
        {" GOLD ", LayerId::silver, LayerId::gold}, {"bronze", LayerId::gold, LayerId::silver},
        {"", LayerId::gold, LayerId::gold},         {nullptr, LayerId::gold, LayerId::gold},
        {7, LayerId::gold, LayerId::silver},        {true, LayerId::gold, LayerId::silver},
        {ordered_json::array({"gold"}), LayerId::gold, LayerId::silver},
    };
    for (const LayerRow& row : layers) {
        SCOPED_TRACE(row.value.dump());
        EXPECT_EQ(resolve_layer_id(row.value, row.fallback), row.expected);
    }
    EXPECT_EQ(layer_name(LayerId::gold), "gold");
    EXPECT_EQ(layer_name(LayerId::silver), "silver");

    struct StageRow {
        ordered_json value;
        std::optional<std::int64_t> expected;
    };
    // Null, empty text and anything below 1 mean stage 1, and 2.9 is cut to 2. Text that is no
    // number gives no stage at all, so a caller can tell it from a real stage 1.
    const StageRow stages[] = {{0, 1}, {nullptr, 1}, {"", 1}, {-3, 1}, {2.9, 2}, {" 4 ", 4}, {"abc", std::nullopt}};
    for (const StageRow& row : stages) {
        SCOPED_TRACE(row.value.dump());
        EXPECT_EQ(normalize_stage_number(row.value), row.expected);
    }
}

}  // namespace knockout_tuning_test
