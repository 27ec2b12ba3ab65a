/*
 * Checks how the standings table is built from a tournament's stage results. Inputs choose between
 * a running tournament, which uses the live results, the stage counter and the current draw, and a
 * completed one, which uses its own stage list. Each case builds a fresh input with common points
 * and labels, alters the fields that matter and compares the rows as texts. The table has one row
 * per stage whatever the results hold, and its totals are read from the input instead of being
 * added up from the rows.
 */
#include "services/rules/standings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rules = quelvar::rules;

namespace {

using nlohmann::ordered_json;

// Covers ten places, so a P11 finish is shown but scores 0.
const rules::PointsMap kStandingsPoints = {{1, 15}, {2, 12}, {3, 9}, {4, 7}, {5, 6}, {6, 5}, {7, 4}, {8, 3}, {9, 2}, {10, 1}};
// Marks a value that does not apply or was not recorded, and is distinct from TBD: a DNF has no
// finish, and an old entry has no time.
const char* const kDash = "\u2014";

rules::StandingsInputs inputs(std::int64_t stages = 5) {
    rules::StandingsInputs in;
    in.stage_count = stages;
    in.points = kStandingsPoints;
    // Plain label texts in the order finished, not finished, current and unknown, so the expected
    // rows can be written literally.
    in.labels = {"OK", "DNF", "LIVE", "TBD"};
    return in;
}

ordered_json entry(ordered_json stage, ordered_json position, ordered_json time = 100.5, ordered_json restarts = 1) {
    ordered_json e = {
        {"stage", std::move(stage)}, {"position", std::move(position)}, {"track_name", "Monza"}, {"car_name", "Miata"}};
    // Passing null leaves the key out instead of storing null, which is how an entry without time
    // and restarts is made.
    if (!time.is_null()) e["time"] = time;
    if (!restarts.is_null()) e["restarts"] = restarts;
    return e;
}

// The texts of one row, in column order, and the active flag.
std::vector<std::string> texts(const ordered_json& row) {
    std::vector<std::string> out;
    // at() and get<std::string>() throw for a missing column or one that is not text, so this also
    // checks that numbers such as the score arrive already formatted.
    for (const char* key : {"stage", "status", "finish", "track", "car", "score", "time", "restarts"}) {
        out.push_back(row.at(key).get<std::string>());
    }
    out.push_back(row.at("active").get<bool>() ? "active" : "-");
    return out;
}

using Row = std::vector<std::string>;
// A stage not yet reached has its number and nothing else, not TBD in every column.
const Row kBlank4 = {"4", "", "", "", "", "", "", "", "-"};
const Row kBlank5 = {"5", "", "", "", "", "", "", "", "-"};

TEST(StandingsRows, LiveTournamentWithACurrentStage) {
    auto in = inputs();
    in.started = true;
    in.stage_results = ordered_json::array({entry(1, 3, 100.5, 0), entry(2, 1, 90.0, 2)});
    in.stage_counter = 3;
    // The current row takes its names from the draw slot by slot: the track is drawn and shown as
    // Spa, the car is still null and shown as TBD.
    in.current_selection = {{"car", nullptr}, {"track", {{"Name", "Spa"}}}};
    // The rows score 9 + 15 = 24, so a total of 27 can come only from this field.
    in.points_total = 27;
    in.total_time = 190.5;
    in.total_restarts = 2;
    const auto table = rules::build_standings_rows(in);
    ASSERT_EQ(table.rows.size(), 5u);
    EXPECT_EQ(texts(table.rows[0]), (Row{"1", "OK", "P3", "Monza", "Miata", "9", "01:40.500", "0", "-"}));
    EXPECT_EQ(texts(table.rows[1]), (Row{"2", "OK", "P1", "Monza", "Miata", "15", "01:30.000", "2", "-"}));
    EXPECT_EQ(texts(table.rows[2]), (Row{"3", "LIVE", "TBD", "Spa", "TBD", "TBD", "TBD", "TBD", "active"}));
    EXPECT_EQ(texts(table.rows[3]), kBlank4);
    EXPECT_EQ(texts(table.rows[4]), kBlank5);
    EXPECT_EQ(table.totals.dump(), R"({"score":27,"time":190.5,"restarts":2})");
    EXPECT_EQ(table.rows[0].dump().substr(0, 10), R"({"stage":")");  // keys in their fixed order
}

TEST(StandingsRows, EntryKinds) {
    struct Case {
        const char* name;
        ordered_json entry;
        Row expected;
    };
    // Position 0 alone is shown as TBD with status OK. It is the abandoned flag that turns the
    // entry into a DNF, with a dash as its finish.
    ordered_json dnf = entry(1, 0, 610.0, 2);
    dnf["abandoned"] = true;
    ordered_json unnamed = entry(1, 4);
    unnamed.erase("track_name");
    unnamed["car_name"] = "";
    const std::vector<Case> cases = {
        {"dnf", dnf, {"1", "DNF", kDash, "Monza", "Miata", "0", "10:10.000", "2", "-"}},
        {"place without points", entry(1, 11), {"1", "OK", "P11", "Monza", "Miata", "0", "01:40.500", "1", "-"}},
        {"place 0", entry(1, 0), {"1", "OK", "TBD", "Monza", "Miata", "0", "01:40.500", "1", "-"}},
        {"old entry without time and restarts",
         entry(1, 2, nullptr, nullptr),
         {"1", "OK", "P2", "Monza", "Miata", "12", kDash, kDash, "-"}},
        {"time 0.0", entry(1, 2, 0.0, 0), {"1", "OK", "P2", "Monza", "Miata", "12", "00:00.000", "0", "-"}},
        {"names missing", unnamed, {"1", "OK", "P4", "TBD", "TBD", "7", "01:40.500", "1", "-"}},
    };
    for (const auto& c : cases) {
        auto in = inputs(1);
        in.awaiting = true;
        // The stage already has a result, and a result wins over the current-stage marker, so the
        // row is not active even while a race is awaited.
        in.stage_counter = 5;  // clamped to the one stage, which has its entry
        in.stage_results = ordered_json::array({c.entry});
        EXPECT_EQ(texts(rules::build_standings_rows(in).rows[0]), c.expected) << c.name;
    }
}

TEST(StandingsRows, NumberingDuplicatesAndTheCounterClamp) {
    auto in = inputs();
    in.started = true;
    ordered_json fourth = entry(nullptr, 5);
    // Two entries claim stage 2 and the later one wins. The text is skipped but still takes up a
    // place in the list, so the entry without a number counts as the fourth and lands in row 4.
    in.stage_results = ordered_json::array({entry(2, 8), entry(2, 1), "junk", fourth, entry(9, 1)});
    in.stage_counter = 99;
    const auto table = rules::build_standings_rows(in);
    EXPECT_EQ(table.rows[1].at("finish"), "P1");  // the later entry for stage 2
    EXPECT_EQ(table.rows[3].at("finish"), "P5");  // the fourth entry, unnumbered
    EXPECT_TRUE(table.rows[4].at("active"));      // the counter above N makes stage N current
    EXPECT_EQ(table.rows.size(), 5u);             // stage 9 is never shown

    in.stage_results = ordered_json::array();
    // Below the range the counter is raised to 1, which makes the first stage current.
    in.stage_counter = -4;
    EXPECT_TRUE(rules::build_standings_rows(in).rows[0].at("active"));
}

TEST(StandingsRows, CompletedTournamentWhenNothingRuns) {
    auto in = inputs(3);
    // Stages 1 and 3 have results and 2 has none, so row 2 must stay blank instead of being filled
    // by the next entry.
    ordered_json done = {
        {"score", 24}, {"restarts", 1}, {"time", 777.0}, {"stages", ordered_json::array({entry(1, 2), entry(3, 3)})}};
    in.completed = done;
    // Neither started nor awaiting is set, so this result for stage 2 must leave no trace in the
    // table.
    in.stage_results = ordered_json::array({entry(2, 1)});  // live state is not read
    auto table = rules::build_standings_rows(in);
    EXPECT_EQ(table.rows[0].at("finish"), "P2");
    EXPECT_EQ(table.rows[1].at("status"), "");
    EXPECT_EQ(table.rows[2].at("finish"), "P3");
    for (const auto& row : table.rows) EXPECT_FALSE(row.at("active"));
    // Only time_seconds counts for the total time.
    EXPECT_EQ(table.totals.dump(), R"({"score":24,"time":0.0,"restarts":1})");

    // With neither a run nor a completed tournament the table keeps its rows, all blank, and the
    // totals are zeros, with the time still a real.
    in.completed = nullptr;
    table = rules::build_standings_rows(in);
    for (const auto& row : table.rows) EXPECT_EQ(row.at("status"), "");
    EXPECT_EQ(table.totals.dump(), R"({"score":0,"time":0.0,"restarts":0})");
}

// Text holding a number is accepted. Other text gives a plain hyphen here, not the long dash that
// the table rows use.
TEST(StandingsRows, FormatPosition) {
    EXPECT_EQ(rules::format_position(3), "P3");
    EXPECT_EQ(rules::format_position("4"), "P4");
    EXPECT_EQ(rules::format_position("first"), "-");
}

}  // namespace
