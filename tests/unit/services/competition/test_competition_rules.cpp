/*
 * Checks the rules for comparing competition results and ranking them on a leaderboard, along with
 * small helpers for names, board keys, cache age and settings. Identity and ranking are separate
 * questions: the first compares stored values key by key, the second converts score, restarts and
 * time to numbers and weighs them in that order. Picking the best records uses the ranking twice
 * in effect, within a channel and then between channels. The functions get all their input as
 * arguments, including the current time and the known modes.
 */
#include <gtest/gtest.h>

#include <array>
#include <tuple>
#include <string>
#include <vector>

#include "services/competition/competition_rules.h"

namespace quelvar::competition {
namespace test_competition_rules {

// The three values are JSON and not numbers, so that cases can pass texts and reals through the
// same helper.
ordered_json result(ordered_json score, ordered_json restarts, ordered_json time) {
    return {{"preset_id", "pro"},  {"mode_id", "joker"},   {"score", std::move(score)},
            {"restarts", std::move(restarts)}, {"time_seconds", std::move(time)}, {"finished_at", "2025-03-01T18:04:05"}};
}

ordered_json row(const ordered_json& channel, const char* id, int score, int restarts, double time) {
    return {{"youtube_channel_id", channel}, {"id", id}, {"score", score}, {"restarts", restarts}, {"time_seconds", time}};
}

// Reduces rows to their ids, which makes the expected order easy to read. A row without an id
// shows up as "?", so it is still counted.
std::vector<std::string> ids_of(const ordered_json& rows) {
    std::vector<std::string> ids;
    for (const auto& r : rows) ids.push_back(r.value("id", std::string("?")));
    return ids;
}


TEST(CompetitionRules, SameResultComparesTheSixKeysAsStored) {
    const ordered_json base = result(1200, 1, 600.5);
    ordered_json later = base;
    later["finished_at"] = "2025-03-01T18:04:06";
    ordered_json real_score = base;
    real_score["score"] = 1200.0;
    ordered_json text_score = base;
    text_score["score"] = "1200";
    ordered_json missing = base;
    missing.erase("finished_at");
    ordered_json null_finish = base;
    null_finish["finished_at"] = nullptr;
    ordered_json extra = base;
    extra["whitelist_mode"] = "custom";
    const struct {
        const char* what;
        ordered_json left, right;
        bool same;
    } cases[] = {
        {"itself", base, base, true},
        {"finished a second later", base, later, false},
        {"left empty", ordered_json::object(), base, false},
        {"right absent", base, nullptr, false},
        {"both empty", ordered_json::object(), ordered_json::object(), false},
        {"1200 against 1200.0", base, real_score, true},
        {"1200 against the text 1200", base, text_score, false},
        {"a key missing against null", missing, null_finish, true},
        {"other keys do not count", base, extra, true},
    };
    for (const auto& c : cases) EXPECT_EQ(is_same_result(c.left, c.right), c.same) << c.what;
}

// Restarts matter when the scores are equal, and time when the restarts are equal too. Conversion
// comes first: 10.7 is cut to 10 and ties with 10, and the text "95.5" beats 96.0. The comparison
// is strict, so equal results are not better. Anything present beats an empty baseline, even a
// score of 0, while an empty candidate never wins.
TEST(CompetitionRules, BetterIsHigherScoreThenFewerRestartsThenLessTime) {
    const struct {
        const char* what;
        ordered_json candidate, baseline;
        bool better;
    } cases[] = {
        {"equal", result(100, 1, 300.0), result(100, 1, 300.0), false},
        {"more score beats fewer restarts", result(100, 5, 900.0), result(99, 0, 100.0), true},
        {"fewer restarts beat any time", result(100, 1, 900.0), result(100, 2, 100.0), true},
        {"more restarts lose", result(100, 2, 100.0), result(100, 1, 900.0), false},
        {"shorter time", result(100, 1, 300.5), result(100, 1, 301.0), true},
        {"longer time", result(100, 1, 301.0), result(100, 1, 300.5), false},
        {"score truncated toward zero", result(10.7, 0, 0.0), result(10, 0, 0.0), false},
        {"texts are parsed", result("12", "0", "95.5"), result(12, 0, 96.0), true},
        {"missing values count as zero", ordered_json{{"score", 1}}, result(1, 0, 0.0), false},
        {"empty candidate", ordered_json::object(), result(1, 0, 0.0), false},
        {"empty candidate, empty baseline", nullptr, ordered_json::object(), false},
        {"present candidate, empty baseline", result(0, 9, 999.0), nullptr, true},
    };
    for (const auto& c : cases) EXPECT_EQ(is_result_better(c.candidate, c.baseline), c.better) << c.what;
}

// Rows are grouped by channel id, then title, then row id, and each group keeps its best row. Ids
// and titles share one key space: t1 and t2 group under the title "Me", t3 joins them through the
// id "Me", and t2 wins with 20. Group keys aren't trimmed or lowercased, so "UC1", " UC1" and
// "uc1" are three channels. On a tie within a group the earlier row stays.
TEST(CompetitionRules, BestRecordOfEachChannelBestFirst) {
    const struct {
        const char* what;
        ordered_json rows;
        std::vector<std::string> ids;
    } cases[] = {
        {"one channel: the first of the best wins a tie",
         {row("UC1", "a", 90, 0, 1.0), row("UC1", "b", 100, 0, 1.0), row("UC1", "c", 100, 0, 1.0)}, {"b"}},
        {"three channels in order",
         {row("UC1", "a", 100, 1, 500.0), row("UC2", "b", 100, 0, 600.0), row("UC3", "c", 120, 3, 900.0)},
         {"c", "b", "a"}},
        {"equal rows keep the order their channels first came in",
         {row("UC2", "b", 50, 0, 1.0), row("UC1", "a", 50, 0, 1.0), row("UC2", "b2", 60, 0, 1.0)},
         {"b2", "a"}},
        {"a title groups without an id, and shares the key space with ids",
         {{{"youtube_channel_title", "Me"}, {"id", "t1"}, {"score", 10}},
          {{"youtube_channel_id", ""}, {"youtube_channel_title", "Me"}, {"id", "t2"}, {"score", 20}},
          {{"youtube_channel_id", "Me"}, {"id", "t3"}, {"score", 15}}},
         {"t2"}},
        {"neither id nor title: the row id",
         {{{"id", "r1"}, {"score", 5}}, {{"id", "r1"}, {"score", 7}}, {{"id", "r2"}, {"score", 6}}}, {"r1", "r2"}},
        {"none of the three: only identical rows group",
         {{{"score", 5}}, {{"score", 6}}, {{"score", 5}}}, {"?", "?"}},
        {"channel ids are taken as they are",
         {row("UC1", "a", 1, 0, 1.0), row(" UC1", "b", 2, 0, 1.0), row("uc1", "c", 3, 0, 1.0)}, {"c", "b", "a"}},
        {"not a list", ordered_json::object(), {}},
    };
    for (const auto& c : cases) EXPECT_EQ(test_competition_rules::ids_of(get_best_records(c.rows)), c.ids) << c.what;

    const ordered_json input = {row("UC1", "a", 1, 0, 1.0), row("UC2", "b", 2, 0, 1.0)};
    // The copy is taken before the call, to show that grouping and sorting leave the caller's rows
    // and their order alone.
    const ordered_json kept = input;
    std::ignore = get_best_records(input);
    EXPECT_EQ(input, kept);
}

// Names are trimmed before the check for emptiness, so a title of spaces gives "-" just like a
// null or missing one.
TEST(CompetitionRules, DisplayNameAndLeaderboardKey) {
    EXPECT_EQ(get_record_display_name({{"youtube_channel_title", "   "}}), "-");
    EXPECT_EQ(get_record_display_name({{"youtube_channel_title", "  Racer  "}}), "Racer");
    EXPECT_EQ(get_record_display_name({{"youtube_channel_title", nullptr}}), "-");
    EXPECT_EQ(get_record_display_name(ordered_json::object()), "-");

    // Modes are matched exactly, so "Joker" is unknown and falls back to "triple" like an empty or
    // null mode. The preset is "pro" in every case.
    const struct {
        ordered_json mode;
        const char* spin_mode;
    } cases[] = {{"joker", "joker"}, {"single", "single"}, {"Joker", "triple"},
                 {"sprint", "triple"}, {"", "triple"}, {nullptr, "triple"}};
    for (const auto& c : cases) {
        // The parentheses around the braced key are needed, because the macro would otherwise
        // split its arguments at the comma inside the braces.
        EXPECT_EQ(get_leaderboard_key(c.mode), (LeaderboardKey{"pro", c.spin_mode})) << c.mode.dump();
    }
    // The known modes are the caller's.
    const std::array<config::SpinMode, 1> only_single{{{"single", 1, "spin_mode_single"}}};
    // The fallback doesn't have to be in the list passed in: "joker" becomes "triple" although the
    // list holds just "single".
    EXPECT_EQ(get_leaderboard_key("joker", only_single).spin_mode, "triple");
}

// With the time at 1000 and a lifetime of 60, an entry from 940.5 is 59.5 seconds old and fresh,
// while one from 940.0 has reached the limit and is not. An entry from 1010 has a negative age and
// so counts as fresh.
TEST(CompetitionRules, CacheIsFreshWhileYoungerThanItsLifetime) {
    const struct {
        const char* what;
        ordered_json entry;
        bool fresh;
    } cases[] = {
        {"59.5 s old", {{"fetched_at", 940.5}}, true},
        {"exactly the lifetime", {{"fetched_at", 940.0}}, false},
        {"in the future", {{"fetched_at", 1010.0}}, true},
        {"a number as text", {{"fetched_at", "990"}}, true},
        {"no fetched_at", {{"records", ordered_json::array()}}, false},
        {"empty entry", ordered_json::object(), false},
        {"absent entry", nullptr, false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_leaderboard_cache_fresh(c.entry, 1000.0, 60), c.fresh) << c.what;
}

// Words are trimmed and matched in any case. Running "maybe" with both defaults shows that an
// unknown word returns the default, while "OFF" with a default of true shows that a known word
// overrides it.
TEST(CompetitionRules, SettingWords) {
    const struct {
        ordered_json value;
        bool default_value;
        bool expected;
    } cases[] = {
        {"  Yes ", false, true}, {"OFF", true, false}, {"maybe", true, true}, {"maybe", false, false},
        {nullptr, false, false}, {"", false, false}, {"", true, true}, {true, false, true},
        {false, true, false},    {1, false, true},   {0, true, false},   {2, true, true},
        {"On", false, true},     {"no", true, false},
    };
    for (const auto& c : cases) {
        // The label joins the value and the default, because the same value occurs in the table
        // with different defaults.
        EXPECT_EQ(parse_setting_bool(c.value, c.default_value), c.expected) << c.value.dump() << c.default_value;
    }
    // Called without a default, an empty setting reads as false.
    EXPECT_FALSE(parse_setting_bool(""));
}

}  // namespace test_competition_rules
}  // namespace quelvar::competition
