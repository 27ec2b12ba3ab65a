/*
 * Checks the scoring rules: reading the points table, formatting times, building a stage's result
 * entry, deriving session limits and DNF times, and reading the overlay's restart count and race
 * time. The functions take loosely typed JSON or text, so most tests are tables that pair an input
 * with its exact result. Two policies for bad input are kept apart. Balance values and overlay
 * settings fall back to a default, while an unreadable position or time for a result entry throws.
 */
#include "services/rules/scoring.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace rules = quelvar::rules;

namespace {

using nlohmann::ordered_json;
using rules::PointsMap;

// Entries are judged one at a time, and the fallback is used only if not a single one is usable.
TEST(PointsMap, ReadsTheBalanceTableEntryByEntry) {
    struct Case {
        const char* name;
        ordered_json points;
        PointsMap expected;
    };
    const PointsMap fallback = {{1, 10}, {2, 8}, {3, 6}, {4, 5}, {5, 4}, {6, 3}, {7, 2}, {8, 1}};
    // In the mixed row " 3 " is trimmed and 9.9 truncated to 9, while the bad key and the null are
    // skipped without discarding the rest. In the duplicate row "01" is also place 1, so its 20
    // replaces the 15 but stays ahead of place 2. PointsMap compares in order, so that position is
    // part of the result.
    const std::vector<Case> cases = {
        {"shipped",
         {{"1", 15}, {"2", 12}, {"3", 9}, {"4", 7}, {"5", 6}, {"6", 5}, {"7", 4}, {"8", 3}, {"9", 2}, {"10", 1}},
         {{1, 15}, {2, 12}, {3, 9}, {4, 7}, {5, 6}, {6, 5}, {7, 4}, {8, 3}, {9, 2}, {10, 1}}},
        {"empty map", ordered_json::object(), fallback},
        {"list", ordered_json::array({15, 12}), fallback},
        {"text", "15,12", fallback},
        {"every entry fails", {{"first", 10}, {"2", "many"}}, fallback},
        {"mixed forms", {{"2", "12"}, {" 3 ", 9.9}, {"abc", 4}, {"4", nullptr}}, {{2, 12}, {3, 9}}},
        {"same place twice keeps the first position", {{"1", 15}, {"2", 12}, {"01", 20}}, {{1, 20}, {2, 12}}},
        {"no range check", {{"0", 5}, {"-1", -2}}, {{0, 5}, {-1, -2}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rules::points_map_from_balance(c.points), c.expected) << c.name;
    }
    // Changes one returned map and asks again, which would expose a fallback handed out as shared,
    // writable data.
    PointsMap first = rules::points_map_from_balance(ordered_json::array());
    first[0].second = 99;
    EXPECT_EQ(rules::points_map_from_balance(ordered_json::array()), fallback) << "each call owns its map";
    // A place outside the table scores 0 instead of failing.
    EXPECT_EQ(rules::points_for_place(cases[0].expected, 11), 0);
}

TEST(FormatTime, MinutesSecondsAndHalfEvenMilliseconds) {
    struct Case {
        ordered_json seconds;
        bool show_ms;
        const char* expected;
    };
    // Ties go to the even millisecond: 0.0025 and 0.0015 both give 2 and 0.0005 gives 0. Rounding
    // happens before the split into minutes, so 59.9996 carries to 01:00.000 and the output cannot
    // read 60 seconds. Without milliseconds the same value is cut to 00:59. Minutes are not folded
    // into hours, so 3725.25 is 62:05.250.
    const std::vector<Case> cases = {
        {610.0, true, "10:10.000"},
        {3725.25, true, "62:05.250"},
        {75.4, true, "01:15.400"},
        {12.3456, true, "00:12.346"},
        {"83.5", true, "01:23.500"},
        {59.9996, true, "01:00.000"},
        {5999.9999, true, "100:00.000"},
        {0.0025, true, "00:00.002"},
        {0.0015, true, "00:00.002"},
        {0.0005, true, "00:00.000"},
        {-5, true, "00:00.000"},
        {nullptr, true, "00:00.000"},
        {"letters", true, "00:00.000"},
        {ordered_json::array({1}), true, "00:00.000"},
        {std::numeric_limits<double>::quiet_NaN(), true, "00:00.000"},
        {59.9996, false, "00:59"},
        {610.0, false, "10:10"},
        {7, false, "00:07"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rules::format_time(c.seconds, c.show_ms), c.expected) << c.seconds.dump();
    }
    // Infinity is treated like NaN, and leaving out the second argument shows the milliseconds.
    EXPECT_EQ(rules::format_time(std::numeric_limits<double>::infinity()), "00:00.000");
}

TEST(StageResultEntry, BuiltFromRowsWithOnlyTheGivenValues) {
    const ordered_json track = {{"ID", "monza"}, {"ID_layout", ""}, {"Name", "Monza"}, {"Type", "track"}};
    // The position and time come as text and are stored as numbers. std::nullopt for the restarts
    // leaves that key out entirely, and the empty damage text becomes 0.0. A null car row gives
    // empty names instead of missing keys.
    const ordered_json entry =
        rules::build_stage_result_entry_from_rows(2, "3", track, nullptr, ordered_json("95.5"), std::nullopt, "");
    EXPECT_EQ(entry.dump(), ordered_json({{"stage", 2},
                                          {"position", 3},
                                          {"track_id", "monza"},
                                          {"track_layout", ""},
                                          {"track_name", "Monza"},
                                          {"car_id", ""},
                                          {"car_name", ""},
                                          {"max_body_damage_percent", 0.0},
                                          {"time", 95.5}})
                                .dump());

    // A given zero is data and has to be stored. Testing the values for truth would drop both keys
    // and make them look as if they were not supplied.
    const ordered_json zeros =
        rules::build_stage_result_entry_from_rows(1, 1, nullptr, nullptr, ordered_json(0.0), ordered_json(0), "12.5");
    EXPECT_EQ(zeros.at("restarts"), 0);
    EXPECT_EQ(zeros.at("time"), 0.0);
    EXPECT_EQ(zeros.at("max_body_damage_percent"), 12.5);

    // "3" is accepted as a position but "3.5" is refused, not truncated to 3.
    EXPECT_THROW(rules::build_stage_result_entry_from_rows(1, "3.5", nullptr, nullptr), std::invalid_argument);
    EXPECT_THROW(rules::build_stage_result_entry_from_rows(1, 1, nullptr, nullptr, ordered_json("soon")),
                 std::invalid_argument);
}

TEST(StageTimes, SessionMaximumPenaltyAndDnfTime) {
    struct MaxCase {
        ordered_json raw;
        double expected;
    };
    // Minutes become seconds after truncation, so 12.7 gives 12 * 60 = 720. As text only whole
    // numbers count, and "15.5" falls back to 600. Zero and negative limits pass through
    // unclamped.
    for (const auto& c : std::vector<MaxCase>{{10, 600.0},
                                              {12.7, 720.0},
                                              {"15", 900.0},
                                              {" 15 ", 900.0},
                                              {"15.5", 600.0},
                                              {ordered_json::array(), 600.0},
                                              {0, 0.0},
                                              {-5, -300.0}}) {
        EXPECT_DOUBLE_EQ(rules::stage_max_session_seconds(c.raw), c.expected) << c.raw.dump();
    }
    struct PenaltyCase {
        ordered_json raw;
        std::int64_t expected;
    };
    // A negative penalty is returned as it is; the stage time deals with it later. "1e400" is too
    // large for a double and gives the default of 10.
    for (const auto& c : std::vector<PenaltyCase>{
             {10, 10}, {10.9, 10}, {"10.9", 10}, {"letters", 10}, {-3, -3}, {nullptr, 10}, {"1e400", 10}}) {
        EXPECT_EQ(rules::dnf_penalty_seconds(c.raw), c.expected) << c.raw.dump();
    }
    EXPECT_DOUBLE_EQ(rules::dnf_stage_time(600.0, 10), 610.0);
    // A negative penalty must not make a DNF faster than the session limit, so 600 - 3 stays at
    // 600.
    EXPECT_DOUBLE_EQ(rules::dnf_stage_time(600.0, -3), 600.0);
}

TEST(OverlayWriteBack, RestartCountAndRaceTime) {
    struct Case {
        rules::ModSettings settings;
        std::int64_t restarts;
        double race_time;
    };
    // Negative values are raised to zero. A restart count must be a whole number in text, so " 4 "
    // is read but "2.0" counts as 0, and absent settings give zeros.
    const std::vector<Case> cases = {
        {{{"RESTART_COUNT", "3"}, {"RACE_TIME", "95.25"}}, 3, 95.25},
        {{{"RESTART_COUNT", "-2"}, {"RACE_TIME", "-1"}}, 0, 0.0},
        {{{"RESTART_COUNT", "2.0"}, {"RACE_TIME", "fast"}}, 0, 0.0},
        {{{"RESTART_COUNT", " 4 "}}, 4, 0.0},
        {{}, 0, 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rules::mod_restart_count(c.settings), c.restarts);
        EXPECT_DOUBLE_EQ(rules::mod_race_time(c.settings), c.race_time);
    }
}

}  // namespace
