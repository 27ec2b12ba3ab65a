// The mode's tuning as read from the balance table: the shipped values, each value's bounds and
// fallbacks, the refusals, and the finish threshold of each target.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/build_paths.h"
#include "services/modes/high_stakes/tuning.h"

namespace high_stakes_tuning_test {

using nlohmann::ordered_json;
using namespace quelvar::modes::high_stakes;

ordered_json shipped_table() {
    std::ifstream in(std::string(quelvar::build_paths::source_dir()) + "/assets/balance_settings.json");
    return ordered_json::parse(in);
}

HighStakesTuning read_with(const char* key, const ordered_json& value) {
    ordered_json table = shipped_table();
    if (value.is_discarded())
        table.erase(key);
    else
        table[key] = value;
    const HighStakesTuningRead read = read_high_stakes_tuning(table);
    EXPECT_TRUE(read.tuning) << read.error;
    return read.tuning.value_or(HighStakesTuning{});
}

TEST(HighStakesTuning, ShippedTableGivesTheDocumentedValues) {
    const HighStakesTuningRead read = read_high_stakes_tuning(shipped_table());
    ASSERT_TRUE(read.tuning) << read.error;
    EXPECT_EQ(*read.tuning, HighStakesTuning{});
    for (LayerId layer : {LayerId::silver, LayerId::gold}) {
        const auto& targets = get_high_stakes_target_definitions(*read.tuning, layer);
        EXPECT_EQ(targets,
                  (HighStakesTargetDefinitions{{{"top10", 1.2}, {"top5", 1.5}, {"top3", 2.0}, {"first", 3.0}}}));
    }
    EXPECT_EQ(get_high_stakes_bet_step_values_for_layer(*read.tuning, LayerId::gold),
              (HighStakesBetSteps{100, 1000, 10000}));
    EXPECT_EQ(get_high_stakes_max_bet_for_layer(*read.tuning, LayerId::gold), 50000);
    EXPECT_EQ(get_high_stakes_goal_for_layer(*read.tuning, LayerId::silver), 100000);
}

TEST(HighStakesTuning, EachValueIsBoundedAndConvertedAsItsRowSays) {
    const ordered_json absent = ordered_json::value_t::discarded;
    struct Row {
        const char* key;
        ordered_json value;
        std::function<double(const HighStakesTuning&)> field;
        double expected;
    };
    const Row rows[] = {
        {"HIGH_STAKES_SILVER_AI_AGGRESSION", 150, [](const auto& t) { return double(t.silver_ai_aggression); }, 100},
        {"HIGH_STAKES_SILVER_AI_AGGRESSION", -5, [](const auto& t) { return double(t.silver_ai_aggression); }, 0},
        {"HIGH_STAKES_SILVER_TIME_MULT", 0.0, [](const auto& t) { return t.silver_time_mult; }, 0.1},
        {"HIGH_STAKES_SILVER_EARLY_WIN_GAP", "0.05", [](const auto& t) { return t.silver_early_win_gap; }, 0.1},
        {"HIGH_STAKES_SILVER_MAX_DAMAGE_PERCENT", -3.0, [](const auto& t) { return t.silver_max_damage_percent; }, 0.0},
        {"HIGH_STAKES_SILVER_CHIP_UNLOCK_TOTAL", 0, [](const auto& t) { return double(t.silver_chip_unlock_total); },
         1},
        {"HIGH_STAKES_GOLD_ENDPOINT_TOTAL", -9, [](const auto& t) { return double(t.gold_goal_total); }, 1},
        {"HIGH_STAKES_SILVER_MAX_BET", "7000", [](const auto& t) { return double(t.silver_max_bet); }, 7000},
        {"HIGH_STAKES_SILVER_START_BALANCE", 2500.9, [](const auto& t) { return double(t.silver_start_balance); },
         2500},
        {"HIGH_STAKES_SILVER_START_BALANCE", -1, [](const auto& t) { return double(t.silver_start_balance); }, 0},
        {"HIGH_STAKES_SILVER_OPPONENT", 0, [](const auto& t) { return double(t.silver_opponent_count); }, 1},
        // Without its own key a race setting reads the tournament's: opponent 17 is shipped.
        {"HIGH_STAKES_SILVER_OPPONENT", absent, [](const auto& t) { return double(t.silver_opponent_count); }, 17},
        {"HIGH_STAKES_SILVER_TIME_MULT", absent, [](const auto& t) { return t.silver_time_mult; }, 24.0},
        {"HIGH_STAKES_SILVER_MAX_DAMAGE_PERCENT", absent, [](const auto& t) { return t.silver_max_damage_percent; },
         70.0},
        // Step buttons: empty reads 0, negative reads 0, reals are cut.
        {"HIGH_STAKES_SILVER_BET_STEP_10", 0, [](const auto& t) { return double(t.silver_bet_steps.step_10); }, 0},
        {"HIGH_STAKES_SILVER_BET_STEP_10", nullptr, [](const auto& t) { return double(t.silver_bet_steps.step_10); },
         0},
        {"HIGH_STAKES_SILVER_BET_STEP_100", -50, [](const auto& t) { return double(t.silver_bet_steps.step_100); }, 0},
        {"HIGH_STAKES_GOLD_BET_STEP_1000", 250.9, [](const auto& t) { return double(t.gold_bet_steps.step_1000); },
         250},
        // Payouts: empty reads the target's built-in factor; both layers stop at 0.1, so a
        // configured negative factor cannot make a win cost credits.
        {"HIGH_STAKES_SILVER_PAYOUT_TOP10", 0, [](const auto& t) { return t.silver_targets[0].multiplier; }, 1.2},
        {"HIGH_STAKES_SILVER_PAYOUT_TOP1", "", [](const auto& t) { return t.silver_targets[3].multiplier; }, 3.0},
        {"HIGH_STAKES_SILVER_PAYOUT_TOP5", -1.0, [](const auto& t) { return t.silver_targets[1].multiplier; }, 0.1},
        {"HIGH_STAKES_SILVER_PAYOUT_TOP3", "2.5", [](const auto& t) { return t.silver_targets[2].multiplier; }, 2.5},
        {"HIGH_STAKES_GOLD_PAYOUT_TOP3", -1.0, [](const auto& t) { return t.gold_targets[2].multiplier; }, 0.1},
        {"HIGH_STAKES_GOLD_PAYOUT_TOP5", 0.05, [](const auto& t) { return t.gold_targets[1].multiplier; }, 0.1},
        {"HIGH_STAKES_GOLD_ENABLED", "", [](const auto& t) { return double(t.gold_enabled); }, 0},
        {"HIGH_STAKES_SILVER_ENABLED", "false", [](const auto& t) { return double(t.silver_enabled); }, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.key) + " = " + row.value.dump());
        EXPECT_DOUBLE_EQ(row.field(read_with(row.key, row.value)), row.expected);
    }
}

TEST(HighStakesTuning, AMissingKeyOrAnUnconvertibleValueIsReportedNotThrown) {
    struct Row {
        const char* key;
        ordered_json value;  // discarded: the key is removed
        const char* named;   // the key the error names
    };
    const Row rows[] = {
        {"HIGH_STAKES_SILVER_MAX_BET", ordered_json::value_t::discarded, "HIGH_STAKES_SILVER_MAX_BET"},
        {"HIGH_STAKES_GOLD_PAYOUT_TOP1", ordered_json::value_t::discarded, "HIGH_STAKES_GOLD_PAYOUT_TOP1"},
        {"HIGH_STAKES_SILVER_PAYOUT_TOP5", "lots", "HIGH_STAKES_SILVER_PAYOUT_TOP5"},
        {"HIGH_STAKES_SILVER_BET_STEP_10", "ten", "HIGH_STAKES_SILVER_BET_STEP_10"},
        {"HIGH_STAKES_SILVER_START_BALANCE", ordered_json::array(), "HIGH_STAKES_SILVER_START_BALANCE"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        ordered_json table = shipped_table();
        if (row.value.is_discarded())
            table.erase(row.key);
        else
            table[row.key] = row.value;
        const HighStakesTuningRead read = read_high_stakes_tuning(table);
        EXPECT_FALSE(read.tuning);
        EXPECT_NE(read.error.find(row.named), std::string::npos) << read.error;
    }
    // A race setting missing under both its keys names the tournament key it fell back to.
    ordered_json table = shipped_table();
    table.erase("HIGH_STAKES_SILVER_OPPONENT");
    table.erase("opponent");
    const HighStakesTuningRead read = read_high_stakes_tuning(table);
    EXPECT_FALSE(read.tuning);
    EXPECT_NE(read.error.find("'opponent'"), std::string::npos) << read.error;
    EXPECT_FALSE(read_high_stakes_tuning(ordered_json::array()).tuning);
}

TEST(HighStakesTuning, LayerTextsAndTargetThresholds) {
    EXPECT_EQ(layer_from_text(" Gold "), LayerId::gold);
    for (const char* other : {"", "bronze", "golden", "silver"}) EXPECT_EQ(layer_from_text(other), LayerId::silver);
    EXPECT_EQ(layer_from_json(nullptr), LayerId::silver);
    struct Row {
        ordered_json key;
        std::int64_t threshold;
    };
    const Row rows[] = {{"top10", 10}, {"TOP5 ", 5},  {" top3", 3}, {"first", 1}, {"First", 1},
                        {"", 10},      {nullptr, 10}, {"top7", 10}, {5, 10}};
    for (const Row& row : rows) EXPECT_EQ(get_high_stakes_target_finish_threshold(row.key), row.threshold) << row.key;
    EXPECT_EQ(normalize_high_stakes_target_key(" TOP5 "), "top5");
    EXPECT_EQ(normalize_high_stakes_target_key("top7"), "top10");
    EXPECT_EQ(bet_step_for_key(HighStakesBetSteps{10, 100, 1000}, "step_10"), std::nullopt);
    EXPECT_EQ(bet_step_for_key(HighStakesBetSteps{10, 100, 1000}, "1000"), 1000);
}

}  // namespace high_stakes_tuning_test
