// Exclusions from a draw: the columns an edit sets, which rows it writes, the spin refund, and the
// repair of the tournament draw with its joker locks after the pools were reloaded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/selection/exclusions.h"

namespace selection = quelvar::selection;
using nlohmann::ordered_json;

namespace {

// The result depends on which flags are present, not on how they are listed: columns come out as
// Exclude, no_night, no_rain, no_snow, each at most once.
TEST(ExclusionColumns, EachFlagSetsItsColumnsOnceInTheFixedOrder) {
    struct Case {
        ordered_json flags;
        ordered_json columns;
    };
    // The braces matter: {"Exclude"} builds a list with one flag, while the bare "Exclude" of the
    // last row is a string and gives no columns. The flag no_rain_snow expands into two columns,
    // so together with no_rain it still yields one no_rain and one no_snow.
    const std::vector<Case> cases = {
        {{"Exclude"}, {{"Exclude", "TRUE"}}},
        {{"no_night", "Exclude"}, {{"Exclude", "TRUE"}, {"no_night", "TRUE"}}},
        {{"no_rain_snow"}, {{"no_rain", "TRUE"}, {"no_snow", "TRUE"}}},
        // Rain named twice is one column; snow follows it.
        {{"no_rain_snow", "no_rain"}, {{"no_rain", "TRUE"}, {"no_snow", "TRUE"}}},
        {{"no_snow", "no_rain"}, {{"no_rain", "TRUE"}, {"no_snow", "TRUE"}}},
        {{"exclude", "no_fog"}, ordered_json::object()},  // unknown flags, and case counts
        {ordered_json::array(), ordered_json::object()},
        {"Exclude", ordered_json::object()},  // not a list
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags.dump());
        const ordered_json got = selection::exclusion_column_updates(c.flags);
        EXPECT_EQ(got, c.columns);
        EXPECT_EQ(got.dump(), c.columns.dump());  // member order too
    }
}

TEST(ExclusionWrites, OneWritePerSlotWithADrawnRowInTheEditsOrder) {
    // The members are in another order than in the edit below, so the test can tell which of the
    // two sets the order of the writes. The sun is plain text, not a row that could be written to.
    const ordered_json draw = {
        {"car", {{"ID", "abarth500"}, {"Name", "Abarth"}}},
        {"track", {{"ID", "spa"}, {"ID_layout", "  gp "}}},
        {"weather", {{"ID", "3_clear"}}},
        {"sun", "10:00"},
    };
    const ordered_json edit = {
        {"Weather", {"Exclude"}},
        {"Time", {"Exclude"}},  // not a slot an edit can touch
        {"Car", {"no_night", "no_rain_snow"}},
        {"Track", {"no_rain"}},
    };
    const auto writes = selection::plan_exclusion_writes(edit, draw);
    // An ASSERT, because the lines below index the writes and would read past the end if one were
    // missing. Four entries in the edit give three writes, as Time is dropped.
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[0].slot, "Weather");
    EXPECT_EQ(writes[0].content_type, "weather");
    EXPECT_EQ(writes[0].content_id, "3_clear");
    EXPECT_EQ(writes[0].layout_id, "");
    EXPECT_EQ(writes[1].content_type, "car");
    // Two flags on one slot merge into a single write with three columns, not one write per flag.
    EXPECT_EQ(writes[1].updates.dump(), R"({"no_night":"TRUE","no_rain":"TRUE","no_snow":"TRUE"})");
    EXPECT_EQ(writes[2].content_type, "track");
    EXPECT_EQ(writes[2].layout_id, "gp");  // the drawn layout, trimmed
    EXPECT_EQ(writes[2].updates.dump(), R"({"no_rain":"TRUE"})");
}

TEST(ExclusionWrites, SlotsWithoutARowOrFlagsAreSkippedSilently) {
    struct Case {
        const char* what;
        ordered_json edit;
        ordered_json draw;
    };
    // Two kinds of cases lead to no write: an edit that yields no column, and a draw that offers
    // no usable row, be it null, no record or without an ID. None of them may throw or leave a
    // partly filled write.
    const std::vector<Case> cases = {
        {"empty edit", ordered_json::object(), {{"car", {{"ID", "a"}}}}},
        {"empty flags", {{"Car", ordered_json::array()}}, {{"car", {{"ID", "a"}}}}},
        {"no resulting column", {{"Car", {"bogus"}}}, {{"car", {{"ID", "a"}}}}},
        {"no drawn row", {{"Car", {"Exclude"}}}, {{"car", nullptr}}},
        {"row without ID", {{"Car", {"Exclude"}}}, {{"car", {{"Name", "a"}}}}},
        {"row with an empty ID", {{"Car", {"Exclude"}}}, {{"car", {{"ID", ""}}}}},
        {"row not a record", {{"Car", {"Exclude"}}}, {{"car", "abarth500"}}},
        {"no draw at all", {{"Car", {"Exclude"}}}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(selection::plan_exclusion_writes(c.edit, c.draw).empty());
    }
    // A track drawn without a layout passes an empty one.
    const auto writes =
        selection::plan_exclusion_writes({{"Track", {"Exclude"}}}, {{"track", {{"ID", "spa"}}}});
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].layout_id, "");
}

TEST(SpinRefund, OneSpinBackUpToTheModesMaximum) {
    struct Case {
        const char* mode;
        int remaining;
        int max;
        int after;
    };
    // The new count is the remaining spins plus one, capped at the mode's maximum: triple goes
    // from 1 to 2 but stays at 3, and single goes from 0 to 1. An unknown mode has a maximum of 0,
    // so 0 stays 0.
    const std::vector<Case> cases = {
        {"single", 0, 1, 1}, {"single", 1, 1, 1}, {"triple", 1, 3, 2},
        {"triple", 3, 3, 3}, {"joker", 2, 3, 3},  {"unknown", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.remaining));
        const auto refund = selection::decide_spin_refund(c.mode, c.remaining);
        EXPECT_EQ(refund.max_spins, c.max);
        EXPECT_EQ(refund.remaining_spins, c.after);
        // refunded reports whether the count really changed, so at the cap it is false.
        EXPECT_EQ(refund.refunded, c.after != c.remaining);
    }
}

// The reloaded list: "mod_gt3" and the "gp" layout of "ring" were excluded.
const ordered_json kPool = {
    {"car", {{{"ID", "abarth500"}}}},
    {"track", {{{"ID", "ring"}, {"ID_layout", "nords"}}, {{"ID", "spa"}, {"ID_layout", ""}}}},
    {"weather", {{{"ID", "7_heavy_clouds"}}}},
};

// Against kPool this race covers both outcomes: the weather is still listed, while the car is gone
// and the track survives only with another layout. The weather row has a Weather_Type that the
// listed row lacks, so a match must go by ID and not by the whole row.
const ordered_json kOld = {
    {"car", {{"ID", "mod_gt3"}}},
    {"track", {{"ID", "ring"}, {"ID_layout", "gp"}}},
    {"weather", {{"ID", "7_heavy_clouds"}, {"Weather_Type", "19"}}},
    {"sun", "14:30"},
    {"date", "2026-10-01"},
    {"season_date_profile", "autumn_rain"},
};

// The first six members after the label are the state before the repair or the input that steers
// it; the rest is the state expected afterwards, including the exact log lines in their order.
struct RepairCase {
    const char* what;
    std::string spin_mode;
    ordered_json old_selection;
    ordered_json locked;
    ordered_json committed;
    int joker_remaining;
    // expected
    ordered_json selection;
    ordered_json locked_after;
    ordered_json committed_after;
    int joker_after;
    std::vector<std::string> log;
};

TEST(SelectionRepair, OnlyLockedItemsTheListStillHoldsSurvive) {
    // A cleared slot stays in the selection as a null member, while season_date_profile is left
    // out altogether when no weather is kept.
    const ordered_json none = nullptr;
    // Outside joker mode all slots are cleared but locks, commits and charges stay as they were.
    // In joker mode an unlocked slot is cleared, and a locked one survives only if its row is
    // still listed; the time has no list and stays if filled. Losing a locked row removes the slot
    // from both lists and returns one charge, committed or not, up to the cap: 1 becomes 2, 3
    // stays 3. A locked but empty slot is released with neither a refund nor a log line.
    const std::vector<RepairCase> cases = {
        {"triple mode clears everything", "triple", kOld, {"weather", "car"}, {"weather"}, 2,
         {{"car", none}, {"track", none}, {"weather", none}, {"sun", none}, {"date", none}},
         {"weather", "car"}, {"weather"}, 2, {}},
        {"locked weather and time stay with the old date and key", "joker", kOld, {"weather", "sun"}, {"sun"}, 1,
         {{"car", none}, {"track", none}, {"weather", kOld["weather"]}, {"sun", "14:30"}, {"date", "2026-10-01"},
          {"season_date_profile", "autumn_rain"}},
         {"weather", "sun"}, {"sun"}, 1, {}},
        {"an excluded locked car is unlocked and refunds", "joker", kOld, {"car", "sun"}, {"car"}, 1,
         {{"car", none}, {"track", none}, {"weather", none}, {"sun", "14:30"}, {"date", none}},
         {"sun"}, ordered_json::array(), 2,
         {"Locked slot 'car' item 'mod_gt3' was excluded. Unlocking slot.",
          "Refunded 1 joker charge for excluded locked slot 'car'. New joker_remaining=2"}},
        {"at the cap the car is unlocked without a refund", "joker", kOld, {"car"}, ordered_json::array(), 3,
         {{"car", none}, {"track", none}, {"weather", none}, {"sun", none}, {"date", none}},
         ordered_json::array(), ordered_json::array(), 3,
         {"Locked slot 'car' item 'mod_gt3' was excluded. Unlocking slot."}},
        {"another layout of the track stays, the drawn one does not", "joker", kOld, {"track"}, {"track"}, 0,
         {{"car", none}, {"track", none}, {"weather", none}, {"sun", none}, {"date", none}},
         ordered_json::array(), ordered_json::array(), 1,
         {"Locked slot 'track' item 'ring' was excluded. Unlocking slot.",
          "Refunded 1 joker charge for excluded locked slot 'track'. New joker_remaining=1"}},
        {"a locked empty slot leaves both lists quietly", "joker", {{"car", nullptr}, {"sun", ""}}, {"car", "sun"},
         {"sun", "car"}, 0,
         {{"car", none}, {"track", none}, {"weather", none}, {"sun", none}, {"date", none}},
         ordered_json::array(), ordered_json::array(), 0, {}},
        {"IDs compare with their case", "joker", {{"weather", {{"ID", "7_HEAVY_CLOUDS"}}}}, {"weather"},
         ordered_json::array(), 0,
         {{"car", none}, {"track", none}, {"weather", none}, {"sun", none}, {"date", none}},
         ordered_json::array(), ordered_json::array(), 1,
         {"Locked slot 'weather' item '7_HEAVY_CLOUDS' was excluded. Unlocking slot.",
          "Refunded 1 joker charge for excluded locked slot 'weather'. New joker_remaining=1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        selection::SelectionRepairInput input;
        input.old_selection = c.old_selection;
        input.spin_mode = c.spin_mode;
        input.joker_locked_slots = c.locked;
        input.joker_committed_slots = c.committed;
        input.joker_remaining = c.joker_remaining;
        // The cap is supplied by the caller. Three matches the case that starts at 3 and must get
        // no refund.
        input.joker_max_charges = [] { return std::int64_t{3}; };
        input.pool = &kPool;
        // A kept weather in these cases still has its date and profile key, so asking for a season
        // would be needless work that could overwrite them. ADD_FAILURE marks the test as failed
        // but lets the case run to its end.
        input.season_profile = [](const ordered_json&) -> ordered_json {
            ADD_FAILURE() << "the old date and key were there";
            return nullptr;
        };
        const auto repair = selection::repair_selection_after_exclusion(input);
        // Comparing the dumped text also pins the member order and tells a null member from a
        // missing one.
        EXPECT_EQ(repair.selection.dump(), c.selection.dump());
        EXPECT_EQ(repair.joker_locked_slots, c.locked_after);
        EXPECT_EQ(repair.joker_committed_slots, c.committed_after);
        EXPECT_EQ(repair.joker_remaining, c.joker_after);
        EXPECT_EQ(repair.log_lines, c.log);
    }
}

TEST(SelectionRepair, AKeptWeatherWithoutADateTakesItsSeasonProfile) {
    selection::SelectionRepairInput input;
    // An empty date counts as missing, while the profile key is present. The two are filled in
    // separately, so only the date may come from the season.
    input.old_selection = {{"weather", {{"ID", "7_heavy_clouds"}}}, {"date", ""}, {"season_date_profile", "custom"}};
    input.spin_mode = "joker";
    input.joker_locked_slots = {"weather"};
    input.pool = &kPool;
    // Counts the calls, since a season lookup that never ran, or ran twice, could go unnoticed in
    // the result.
    int calls = 0;
    input.season_profile = [&](const ordered_json& row) -> ordered_json {
        ++calls;
        EXPECT_EQ(row.at("ID"), "7_heavy_clouds");
        return {{"key", "autumn_rain"}, {"date", "2026-10-15"}};
    };
    const auto repair = selection::repair_selection_after_exclusion(input);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(repair.selection.at("date"), "2026-10-15");
    EXPECT_EQ(repair.selection.at("season_date_profile"), "custom");  // the old key was there
}

// The answer is empty when the stage is already right, and otherwise holds the stage to use, so a
// caller can tell whether anything has to change.
TEST(TournamentStage, FollowsTheRacedStages) {
    struct Case {
        ordered_json results;
        int stage;
        std::optional<int> corrected;
    };
    // The right stage is one above the number of results: two results mean stage 3, so 3 needs no
    // correction and 4 becomes 3. Null and an empty list both count as no results and lead to
    // stage 1, also from a stage of 0.
    const std::vector<Case> cases = {
        {ordered_json::array({1, 2}), 3, std::nullopt},
        {ordered_json::array({1, 2}), 4, 3},
        {nullptr, 1, std::nullopt},
        {nullptr, 2, 1},
        {ordered_json::array(), 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.results.dump() + " " + std::to_string(c.stage));
        EXPECT_EQ(selection::corrected_tournament_stage(c.results, c.stage), c.corrected);
    }
}

}  // namespace
