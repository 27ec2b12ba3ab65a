/*
 * Checks the made-up tournament results, and is compiled only when the developer tools are built
 * in. The tests draw many results from a shared random source and check bounds and relations, not
 * exact values. A result is consistent when its score equals the points of the places in its
 * stages, so the tests add these up again from the same points table. Special inputs cover an
 * unreachable minimum score, tied or worthless places, and pools with nothing to pick.
 */
#include "services/rules/generated.h"

#if QUELVAR_DEV_TOOLS_BUILT

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "services/rules/completed.h"

namespace rules = quelvar::rules;

namespace {

using nlohmann::ordered_json;

// Place on the left, points on the right. The bounds below follow from this table: over five
// stages the score runs from 5 x 1 = 5 to 5 x 15 = 75.
const rules::PointsMap kShipped = {{1, 15}, {2, 12}, {3, 9}, {4, 7}, {5, 6}, {6, 5}, {7, 4}, {8, 3}, {9, 2}, {10, 1}};

// Five stages, the points table, a stage time of 600 seconds and the pools. One track and no cars
// are offered on purpose, so the track of every stage is known and the car must come from the
// fallback.
rules::GeneratedResultInputs shipped_inputs() {
    return {5,
            kShipped,
            600.0,
            {{"track", ordered_json::array({{{"ID", "spa"}, {"ID_layout", ""}, {"Name", "Spa"}}})},
             {"car", ordered_json::array()}}};
}

bool has_decimals_at_most(double value, int digits) {
    const double scaled = value * std::pow(10.0, digits);
    return std::fabs(scaled - std::round(scaled)) < 1e-6;
}

TEST(GeneratedResults, ShippedBalanceBounds) {
    rules::TestRandom random(7);
    for (int run = 0; run < 200; ++run) {
        const ordered_json result = rules::build_generated_tournament_result(
            "pro", "triple", std::nullopt, shipped_inputs(), "2024-05-01T10:00:00", random);
        EXPECT_EQ(result.at("source"), "generated");
        EXPECT_TRUE(rules::is_generated_result(result));
        const auto score = result.at("score").get<std::int64_t>();
        EXPECT_GE(score, 5);
        EXPECT_LE(score, 75);
        ASSERT_EQ(result.at("stages").size(), 5u);
        std::int64_t sum = 0;
        for (const auto& stage : result.at("stages")) {
            const auto place = stage.at("position").get<std::int64_t>();
            const double time = stage.at("time").get<double>();
            EXPECT_GE(place, 1);
            EXPECT_LE(place, 10);
            // A first place ends early, between 50% and 95% of the 600 seconds. The other places
            // run the full time exactly.
            if (place == 1) {
                EXPECT_GE(time, 300.0);
                EXPECT_LE(time, 570.0);
                EXPECT_TRUE(has_decimals_at_most(time, 1)) << time;
            } else {
                EXPECT_EQ(time, 600.0);
            }
            EXPECT_LE(stage.at("restarts").get<int>(), 2);
            const double damage = stage.at("max_body_damage_percent").get<double>();
            EXPECT_GE(damage, 0.0);
            EXPECT_LE(damage, 4.0);
            EXPECT_TRUE(has_decimals_at_most(damage, 3)) << damage;
            EXPECT_EQ(stage.at("track_id"), "spa");
            EXPECT_EQ(stage.at("car_id"), "");
            EXPECT_EQ(stage.at("car_name"), "Car " + std::to_string(stage.at("stage").get<int>()));
            sum += rules::points_for_place(kShipped, place);
        }
        // Ties the score to the stages: it must be the sum of their points, not a number drawn
        // separately.
        EXPECT_EQ(sum, score);
    }
}

TEST(GeneratedResults, MinimumScoreAndItsLastResort) {
    rules::TestRandom random(11);
    for (int run = 0; run < 50; ++run) {
        const ordered_json result = rules::build_generated_tournament_result("pro", "joker", 20, shipped_inputs(),
                                                                             "2024-05-01T10:00:00", random);
        EXPECT_GE(result.at("score").get<int>(), 20);
    }
    // Out of reach: five first places, each with an early-win time, stored although short.
    const ordered_json top =
        rules::build_generated_tournament_result("pro", "joker", 80, shipped_inputs(), "2024-05-01T10:00:00", random);
    EXPECT_EQ(top.at("score"), 75);
    for (const auto& stage : top.at("stages")) {
        EXPECT_EQ(stage.at("position"), 1);
        EXPECT_LT(stage.at("time").get<double>(), 600.0);
    }
}

TEST(GeneratedResults, TiedTopPlacesAndTablesWithoutPoints) {
    rules::TestRandom random(3);
    // Places 1 and 2 share the highest points, so both count as a win and get a time below 600,
    // while place 3 does not.
    const rules::PointsMap tied = {{2, 10}, {1, 10}, {3, 1}};
    EXPECT_LT(rules::generate_test_stage_time(1, tied, 600.0, random), 600.0);
    EXPECT_LT(rules::generate_test_stage_time(2, tied, 600.0, random), 600.0);
    EXPECT_EQ(rules::generate_test_stage_time(3, tied, 600.0, random), 600.0);
    auto inputs = shipped_inputs();
    inputs.points = tied;
    // Five stages give at most 50 points here, so 1000 forces the last resort.
    const ordered_json forced = rules::build_generated_tournament_result("pro", "triple", 1000, inputs, "t", random);
    EXPECT_EQ(forced.at("stages")[0].at("position"), 1);  // the lower place among equals

    inputs.points = {{1, 0}, {2, -1}};
    std::set<std::int64_t> places;
    // 30 runs of five stages make 150 draws, enough for a place above 2 to turn up in practice.
    for (int run = 0; run < 30; ++run) {
        const auto stages = rules::build_random_test_stage_results(inputs, random);
        // Each stage scores the table's own value for its place: -1 for place 2, else 0.
        std::int64_t expected = 0;
        for (const auto& stage : stages.entries) {
            const auto place = stage.at("position").get<std::int64_t>();
            places.insert(place);
            expected += place == 2 ? -1 : 0;
            // Without positive points no place counts as a win, so even place 1 gets the full
            // time.
            EXPECT_EQ(stage.at("time"), 600.0);
        }
        EXPECT_EQ(stages.score, expected);
    }
    EXPECT_GT(*places.rbegin(), 2);  // the fixed list draws places 1 to 8
    EXPECT_LE(*places.rbegin(), 8);
}

// The row made up for an empty pool depends on its kind: a track has an ID, a layout and a name, a
// car has no layout, and another kind such as weather has just the name. A map without the pool
// and a null value both lead here.
TEST(GeneratedResults, FallbackRows) {
    rules::TestRandom random(1);
    EXPECT_EQ(rules::pick_random_pool_item(ordered_json::object(), "track", "Track 3", random),
              ordered_json({{"ID", ""}, {"ID_layout", ""}, {"Name", "Track 3"}}));
    EXPECT_EQ(rules::pick_random_pool_item(nullptr, "car", "Car 1", random),
              ordered_json({{"ID", ""}, {"Name", "Car 1"}}));
    EXPECT_EQ(rules::pick_random_pool_item(nullptr, "weather", "W", random), ordered_json({{"Name", "W"}}));
}

}  // namespace

#endif
