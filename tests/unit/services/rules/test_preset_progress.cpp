// The per-preset tournament record: defaults, normalisation of stored records and of the saved
// draw, and the competition notification state, over tables of stored records.
#include "services/rules/preset_progress.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using nlohmann::ordered_json;
namespace rules = quelvar::rules;

// A balance table holding only what the record reads.
rules::PresetProgressSources sources_with(ordered_json table, std::string name = "Ada") {
    // Only the three members set here are filled, so a source is exactly a nickname, a balance
    // lookup and a season date.
    rules::PresetProgressSources sources;
    sources.name = std::move(name);
    // The table is captured by value, so the lookup stays usable after this function's parameter
    // is gone. A missing key throws std::out_of_range instead of giving null, and the tests with
    // an empty table depend on that exception reaching the code under test.
    sources.balance_value = [table](std::string_view key) -> ordered_json {
        const auto it = table.find(std::string(key));
        if (it == table.end()) throw std::out_of_range("missing " + std::string(key));
        return *it;
    };
    sources.season_date = [](const ordered_json& weather) -> std::string {
        return weather.value("ID", "") == "snow_light" ? "2024-01-15" : "2024-07-01";
    };
    return sources;
}

// Both charges are 3, the same as the spin count of triple mode, so a 3 expected in a table below
// does not by itself show which source it came from. The co-op test uses a charge of 5 for that
// purpose.
const rules::PresetProgressSources kShippedSources = sources_with({{"joker_max_charges", 3}, {"COOP_SPIN_CHARGES", 3}});

// ordered_json iterates in insertion order, so the result shows the order in which a record was
// built. A plain nlohmann::json would give the keys alphabetically and make the order checks
// meaningless.
std::vector<std::string> keys_of(const ordered_json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.push_back(key);
    return keys;
}

// The expected order of a record's keys. Vectors compare element by element, so moving a key fails
// the tests as surely as dropping one. The unknown-key test copies this list and appends to it, so
// a new default key has to be entered here at its exact position.
const std::vector<std::string> kDefaultKeys = {"name",
                                               "points",
                                               "stage",
                                               "total_time",
                                               "total_restarts",
                                               "tournament_started",
                                               "awaiting_race_result",
                                               "last_completed_tournament",
                                               "last_completed_tournaments_by_mode",
                                               "best_completed_tournament",
                                               "best_completed_tournaments_by_mode",
                                               "last_competition_submission",
                                               "last_competition_notified_state",
                                               "last_finished_status",
                                               "stage_results",
                                               "spin_mode",
                                               "remaining_spins",
                                               "joker_remaining",
                                               "joker_locked_slots",
                                               "joker_committed_slots",
                                               "current_selection",
                                               "gacha_comment_entry",
                                               "whitelist_mode",
                                               "coop_progress"};

// All five slots are filled, which makes this a finished draw. That matters for a started run with
// 0 spins: with this selection the 0 is kept, while a draw lacking weather gets its spins back.
const ordered_json kFullDraw = {{"car", {{"ID", "ks_abarth"}}},
                                {"track", {{"ID", "monza"}}},
                                {"weather", {{"ID", "sunny"}}},
                                {"sun", "14:00"},
                                {"date", "2024-05-01"}};

// Calls the builder with the shipped sources and then with no sources, checking order, values and
// number kinds separately.
TEST(PresetProgressDefaults, HasTheTwentyFourKeysInOrderWithTheNicknameAndKindsKeptApart) {
    const ordered_json record = rules::get_default_preset_progress(kShippedSources);
    EXPECT_EQ(keys_of(record), kDefaultKeys);
    EXPECT_EQ(record["name"], "Ada");
    // nlohmann compares numbers by value across kinds, so 0 == 0.0 holds and an equality check
    // would not notice a changed kind. The kind therefore has to be asked for directly.
    EXPECT_TRUE(record["total_time"].is_number_float());
    EXPECT_TRUE(record["points"].is_number_integer());
    EXPECT_EQ(record["spin_mode"], "triple");
    EXPECT_EQ(record["remaining_spins"], 3);
    EXPECT_EQ(record["joker_remaining"], 0);
    // The selection starts with its five keys already present, in the same order that the
    // selection normaliser gives back.
    EXPECT_EQ(keys_of(record["current_selection"]),
              (std::vector<std::string>{"car", "track", "weather", "sun", "date"}));
    // Written out, a real stays a real and an integer an integer.
    EXPECT_NE(record.dump().find("\"total_time\":0.0"), std::string::npos);
    // The trailing comma is part of the check: it matches 0 followed by the next key and rejects
    // 0.0.
    EXPECT_NE(record.dump().find("\"points\":0,"), std::string::npos);
    // Without sources the name falls back to a fixed nickname, so the call works with no balance
    // table at all.
    EXPECT_EQ(rules::get_default_preset_progress()["name"], "Player 1");
}

// One stored record and what normalising it must give. locked_slots is a count, since the table
// checks only how many locks survive and not which ones.
struct SpinCase {
    const char* what;
    ordered_json stored;
    ordered_json spin_mode, remaining_spins, joker_remaining;
    std::size_t locked_slots;
};

// Covers how the stored mode, the started flag, the draw and co-op together decide the spins and
// jokers. A run that has not started gets fresh counts for its mode, while a started one keeps
// what it stored as far as that is usable.
TEST(PresetProgressNormalise, SpinsAndJokersFollowTheModeAndWhetherTheRunIsGoing) {
    // A car and a track but no weather, so the draw counts as unfinished. With 0 spins left the
    // run could not complete it, and the row using it expects 3 spins again.
    const ordered_json no_weather = {{"car", {{"ID", "c"}}}, {"track", {{"ID", "t"}}}};
    // Reading the joker rows against a maximum of 3: a stored 5 is cut to 3, -2 is raised to 0,
    // the text " 2 " is read as 2, and 2.9 is truncated to 2. A stored null gives the maximum, but
    // a key that is absent gives 0, so null and absent must not be merged. Spins are stricter
    // about text: "0" counts as missing and gives 3, even in single mode, whereas a single run not
    // yet started gets 1.
    const std::vector<SpinCase> cases = {
        {"no spin mode, not started", ordered_json::object(), "triple", 3, 0, 0},
        {"unknown spin mode", {{"spin_mode", "quad"}, {"remaining_spins", 9}}, "triple", 3, 0, 0},
        {"spin mode given as a list", {{"spin_mode", ordered_json::array({"joker"})}}, "triple", 3, 0, 0},
        {"single, not started, no spins", {{"spin_mode", "single"}, {"remaining_spins", 0}}, "single", 1, 0, 0},
        {"started, no spins, full draw",
         {{"tournament_started", true}, {"remaining_spins", 0}, {"current_selection", kFullDraw}},
         "triple",
         0,
         0,
         0},
        {"started, no spins, draw without weather",
         {{"tournament_started", true}, {"remaining_spins", 0}, {"current_selection", no_weather}},
         "triple",
         3,
         0,
         0},
        {"started single keeps more spins than the mode has",
         {{"tournament_started", true}, {"spin_mode", "single"}, {"remaining_spins", 7}},
         "single",
         7,
         0,
         0},
        {"co-op not started", {{"spin_mode", "single"}, {"coop_progress", {{"phase", "setup"}}}}, "single", 3, 0, 0},
        {"started joker above the maximum",
         {{"tournament_started", true},
          {"spin_mode", "joker"},
          {"joker_remaining", 5},
          {"joker_locked_slots", ordered_json::array({"car"})}},
         "joker",
         3,
         3,
         1},
        {"started joker below zero",
         {{"tournament_started", true}, {"spin_mode", "joker"}, {"joker_remaining", -2}},
         "joker",
         3,
         0,
         0},
        {"started joker as text",
         {{"tournament_started", true}, {"spin_mode", "joker"}, {"joker_remaining", " 2 "}},
         "joker",
         3,
         2,
         0},
        {"started joker as a real",
         {{"tournament_started", true}, {"spin_mode", "joker"}, {"joker_remaining", 2.9}},
         "joker",
         3,
         2,
         0},
        {"started joker null",
         {{"tournament_started", true}, {"spin_mode", "joker"}, {"joker_remaining", nullptr}},
         "joker",
         3,
         3,
         0},
        {"started joker never stored keeps none",
         {{"tournament_started", true}, {"spin_mode", "joker"}},
         "joker",
         3,
         0,
         0},
        {"joker not started gets the maximum and no locks",
         {{"spin_mode", "joker"}, {"joker_remaining", 1}, {"joker_locked_slots", {"car", "track"}}},
         "joker",
         3,
         3,
         0},
        {"triple drops jokers and locks",
         {{"tournament_started", true},
          {"joker_remaining", 2},
          {"joker_locked_slots", ordered_json::array({"car"})},
          {"joker_committed_slots", ordered_json::array({"car"})}},
         "triple",
         3,
         0,
         0},
        {"started, spins as text count as missing",
         {{"tournament_started", true}, {"remaining_spins", "0"}, {"spin_mode", "single"}},
         "single",
         3,
         0,
         0},
        {"a list instead of a record", ordered_json::array({1, 2}), "triple", 3, 0, 0},
    };
    for (const auto& c : cases) {
        // Names the row in every failure of this iteration, since the expectations themselves show
        // only values.
        SCOPED_TRACE(c.what);
        const ordered_json record = rules::get_normalized_preset_progress(c.stored, kShippedSources);
        EXPECT_EQ(record["spin_mode"], c.spin_mode);
        EXPECT_EQ(record["remaining_spins"], c.remaining_spins);
        EXPECT_EQ(record["joker_remaining"], c.joker_remaining);
        // size() is 0 for an empty list and also for null, so this checks the number of locks and
        // not the kind of the value.
        EXPECT_EQ(record["joker_locked_slots"].size(), c.locked_slots);
        // Committed slots belong to joker mode alone. The row that stores one is the started
        // triple run, which shows that leaving joker mode clears them even in mid-run.
        if (c.spin_mode != "joker") {
            EXPECT_TRUE(record["joker_committed_slots"].empty());
        }
    }
}

// A coop_progress map is enough to make the record a co-op one here; no run has to be started. The
// spins then come from COOP_SPIN_CHARGES instead of from the spin mode.
TEST(PresetProgressNormalise, CoopSpinsComeFromTheBalanceTableWithThreeWhenItCannotSay) {
    const ordered_json coop = {{"coop_progress", {{"phase", "setup"}}}};
    // The charge is given as text and must be read as a number. 5 differs from the fallback of 3,
    // so this is the check that proves the table is consulted.
    EXPECT_EQ(
        rules::get_normalized_preset_progress(coop, sources_with({{"COOP_SPIN_CHARGES", "5"}}))["remaining_spins"], 5);
    EXPECT_EQ(
        rules::get_normalized_preset_progress(coop, sources_with({{"COOP_SPIN_CHARGES", "x"}}))["remaining_spins"], 3);
    // Here the lookup itself throws std::out_of_range. The normaliser has to absorb that and use
    // 3, as it does for text that is not a number.
    EXPECT_EQ(rules::get_normalized_preset_progress(coop, sources_with(ordered_json::object()))["remaining_spins"], 3);
}

// The joker maximum is unavailable because the lookup throws, and the record must still come back.
TEST(PresetProgressNormalise, AMissingJokerChargeNeverThrowsAndKeepsAStartedRunsCount) {
    const auto no_table = sources_with(ordered_json::object());
    const ordered_json started = {{"tournament_started", true}, {"spin_mode", "joker"}, {"joker_remaining", 2}};
    // With no maximum to cut against, the stored 2 stands.
    EXPECT_EQ(rules::get_normalized_preset_progress(started, no_table)["joker_remaining"], 2);
    // A run that has not started would be given the maximum, 3 with the shipped table. With none
    // to be had it gets 0 jokers.
    EXPECT_EQ(rules::get_normalized_preset_progress({{"spin_mode", "joker"}}, no_table)["joker_remaining"], 0);
}

TEST(PresetProgressNormalise, KeepsKeyOrderAppendsUnknownKeysAndKeepsStoredValuesAsTheyAre) {
    // The unknown keys stand first and third on purpose, so that the record can pass only if known
    // keys are put in default order and unknown ones moved to the end. The values are odd but
    // usable JSON: a negative score, stage 0, a number as name. None of them may be replaced by a
    // default or converted.
    const ordered_json stored = {{"zz_extra", {1, 2}},
                                 {"coop_progress", nullptr},
                                 {"last_competition_submissions_by_mode", {{"joker", {{"id", 1}}}}},
                                 {"points", -5},
                                 {"stage", 0},
                                 {"name", 42},
                                 {"total_time", 12},
                                 {"total_restarts", 2.5},
                                 {"whitelist_mode", "anything"}};
    const ordered_json record = rules::get_normalized_preset_progress(stored, kShippedSources);
    std::vector<std::string> expected = kDefaultKeys;
    // Unknown keys follow the defaults in the order in which they were stored, so zz_extra comes
    // before the submissions map.
    expected.push_back("zz_extra");
    expected.push_back("last_competition_submissions_by_mode");
    EXPECT_EQ(keys_of(record), expected);
    EXPECT_EQ(record["points"], -5);
    EXPECT_EQ(record["stage"], 0);
    EXPECT_EQ(record["name"], 42);
    // Integers and reals are kept apart: the stored kind survives a round trip through text.
    EXPECT_TRUE(record["total_time"].is_number_integer());
    // total_time defaults to a real and total_restarts arrives as one here, so both checks
    // together show that the stored kind wins over the default's kind.
    EXPECT_TRUE(record["total_restarts"].is_number_float());
    // The dumps are compared as text because 12 and 12.0 are equal as JSON values but differ when
    // written.
    const ordered_json reread = ordered_json::parse(record.dump());
    EXPECT_EQ(reread.dump(), record.dump());
    EXPECT_EQ(record["zz_extra"], (ordered_json{1, 2}));
    EXPECT_EQ(record["whitelist_mode"], "anything");
    // Normalising twice changes nothing more.
    EXPECT_EQ(rules::get_normalized_preset_progress(record, kShippedSources).dump(), record.dump());
}

// Normalises one damaged record twice, first as stopped and then as running, to separate what
// depends on the value's kind from what depends on the run.
TEST(PresetProgressNormalise, CompletedTournamentsCommentAndCoopKeepOnlyMaps) {
    // In the by-mode map, triple is a known mode with a map and stays, double is dropped although
    // its value is a map, and joker is dropped because its value is a list.
    const ordered_json stored = {
        {"tournament_started", false},
        {"last_completed_tournaments_by_mode",
         {{"triple", {{"score", 40}}}, {"double", {{"score", 1}}}, {"joker", {1, 2}}}},
        {"best_completed_tournaments_by_mode", "broken"},
        {"best_completed_tournament", {1, 2}},
        {"last_completed_tournament", {1, 2}},
        {"gacha_comment_entry", {{"key", "line_1"}}},
        {"coop_progress", "text"},
        {"stage_results", ordered_json::array({ordered_json{{"stage", 1}}})},
    };
    const ordered_json record = rules::get_normalized_preset_progress(stored, kShippedSources);
    EXPECT_EQ(record["last_completed_tournaments_by_mode"], (ordered_json{{"triple", {{"score", 40}}}}));
    // A by-mode field that is not a map becomes an empty map and not null, so readers can look up
    // a mode without a null check.
    EXPECT_EQ(record["best_completed_tournaments_by_mode"], ordered_json::object());
    EXPECT_TRUE(record["best_completed_tournament"].is_null());
    // The two single-tournament fields differ: the same list is replaced by null under
    // best_completed_tournament but kept under last_completed_tournament.
    EXPECT_EQ(record["last_completed_tournament"], (ordered_json{1, 2}));
    // The stored entry is a proper map. It is cleared because the run is not started, as the
    // second half of the test shows.
    EXPECT_TRUE(record["gacha_comment_entry"].is_null());
    EXPECT_TRUE(record["coop_progress"].is_null());
    EXPECT_EQ(record["stage_results"].size(), 1u);

    // Only the flag and the co-op value change in this copy. The comment entry is the same as
    // before, so its survival below is due to tournament_started alone.
    ordered_json running = stored;
    running["tournament_started"] = true;
    running["coop_progress"] = {{"phase", "racing"}};
    const ordered_json live = rules::get_normalized_preset_progress(running, kShippedSources);
    EXPECT_EQ(live["gacha_comment_entry"], (ordered_json{{"key", "line_1"}}));
    EXPECT_EQ(live["coop_progress"], (ordered_json{{"phase", "racing"}}));
}

// Covers cleaning a saved draw into its five fixed slots, with null for whatever is absent or
// unusable.
TEST(PresetProgressSelection, RowsLoseTheirListColumnsTimesArePaddedAndDatesComeFromTheSeason) {
    struct Case {
        const char* what;
        ordered_json stored;
        ordered_json expected;
    };
    // mod_url, Exclude and Votes are the columns to be stripped; ID and Name have to survive in
    // this order, as clean_car shows.
    const ordered_json car = {
        {"ID", "ks_abarth"}, {"mod_url", "u"}, {"Name", "Abarth"}, {"Exclude", "1"}, {"Votes", 3}};
    const ordered_json clean_car = {{"ID", "ks_abarth"}, {"Name", "Abarth"}};
    const ordered_json snow = {{"ID", "snow_light"}, {"Votes", 1}};
    // An absent time stays null, whereas a time that is present but unreadable, such as "noon" or
    // the number 930, becomes "12:00". A date is filled in from the weather only if none is
    // stored: snow_light alone gives 2024-01-15, but a stored "2023-03-03  " is trimmed and kept.
    // Keys outside the five slots, like season, are dropped.
    const std::vector<Case> cases = {
        {"not a map",
         "car",
         {{"car", nullptr}, {"track", nullptr}, {"weather", nullptr}, {"sun", nullptr}, {"date", nullptr}}},
        {"columns dropped, car as text emptied, blank-led time padded",
         {{"car", car}, {"track", "monza"}, {"sun", " 9:05"}, {"season", "x"}},
         {{"car", clean_car}, {"track", nullptr}, {"weather", nullptr}, {"sun", "09:05"}, {"date", nullptr}}},
        {"a time that is not one",
         {{"sun", "noon"}},
         {{"car", nullptr}, {"track", nullptr}, {"weather", nullptr}, {"sun", "12:00"}, {"date", nullptr}}},
        {"a number as time",
         {{"sun", 930}},
         {{"car", nullptr}, {"track", nullptr}, {"weather", nullptr}, {"sun", "12:00"}, {"date", nullptr}}},
        {"date from the weather's season",
         {{"weather", snow}},
         {{"car", nullptr},
          {"track", nullptr},
          {"weather", {{"ID", "snow_light"}}},
          {"sun", nullptr},
          {"date", "2024-01-15"}}},
        {"stored date trimmed wins over the season",
         {{"weather", snow}, {"date", "2023-03-03  "}},
         {{"car", nullptr},
          {"track", nullptr},
          {"weather", {{"ID", "snow_light"}}},
          {"sun", nullptr},
          {"date", "2023-03-03"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Comparing dumps also checks key order, which operator== on the values would not explain
        // as clearly when it fails.
        EXPECT_EQ(rules::get_normalized_progress_selection(c.stored, kShippedSources).dump(), c.expected.dump());
    }
    // The braces build the JSON list [1,2], not a row, and anything that is not a row is emptied
    // to null.
    EXPECT_TRUE(rules::sanitize_progress_selection_row({1, 2}).is_null());
}

// The check is on the shape only: one or two hour digits, a colon and two minute digits, after
// trimming. "99:99" therefore passes unchanged.
TEST(PresetProgressTimes, SessionTimesAreTwoDigitHoursAndMinutes) {
    EXPECT_EQ(rules::normalize_session_time("7:30"), "07:30");
    EXPECT_EQ(rules::normalize_session_time(" 18:05 "), "18:05");
    EXPECT_EQ(rules::normalize_session_time("99:99"), "99:99");
    // Each value breaks the shape in one way: too many hour digits, one minute digit, no hour,
    // empty text, a real, null, and trailing letters. All of them give noon.
    for (const ordered_json& bad : {ordered_json("123:00"), ordered_json("7:3"), ordered_json(":30"), ordered_json(""),
                                    ordered_json(7.5), ordered_json(nullptr), ordered_json("7:30pm")}) {
        EXPECT_EQ(rules::normalize_session_time(bad), "12:00") << bad.dump();
    }
}

}  // namespace
