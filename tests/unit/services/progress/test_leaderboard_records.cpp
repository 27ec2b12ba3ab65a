/*
 * Exercises the functions that turn loose JSON into ordered leaderboards. The first tests pin down
 * how single values are read, since ranking rests on those readings. Later tests build on that:
 * filtering and sorting, comparing two co-op records, bringing one co-op record to a fixed form,
 * merging co-op lists, and finally repairing a whole document that holds both kinds of list. Most
 * tests run a table of named cases through one function and compare the result with a literal JSON
 * value. The JSON type keeps insertion order, so key order is part of what several cases check.
 */
#include "services/progress/leaderboard_records.h"

#include <QDate>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/constants.h"

namespace progress = quelvar::progress;

namespace {

using nlohmann::ordered_json;

// NaN compares unequal to everything, itself included, so it serves only as an input here and not
// as an expected value.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfiniteTime = std::numeric_limits<double>::infinity();

// Co-op records that have neither their own date nor a default are expected to carry the current
// local day. It is therefore computed, in the same yyyy-MM-dd form as the literal dates.
std::string today() { return QDate::currentDate().toString(Qt::ISODate).toStdString(); }

// Score, restarts and time are JSON values rather than numbers so that a case can pass text or
// null, such as a score of "12" or a missing time given as nullptr.
ordered_json solo(const char* name, ordered_json score, ordered_json restarts = 0, ordered_json time = 100.0) {
    return {{"name", name},
            {"score", std::move(score)},
            {"time", std::move(time)},
            {"restarts", std::move(restarts)},
            {"date", "2024-05-01"}};
}

// The keys are listed in the order that normalized co-op records are expected to have: name,
// score, restarts, time, date. Expected values built here are also compared as dumped text, so
// reordering the keys breaks those checks.
ordered_json coop(const std::string& name, std::int64_t score, std::int64_t restarts, double time,
                  const std::string& date) {
    return {{"name", name}, {"score", score}, {"restarts", restarts}, {"time", time}, {"date", date}};
}

// Reduces a result to its names, which is enough to check both order and membership. A record
// without a name shows up as "?" instead of vanishing. An entry that is not an object makes
// value() throw, so stray entries surface as a failure. A null value yields an empty list, just as
// an empty array does.
std::vector<std::string> names_of(const ordered_json& records) {
    std::vector<std::string> names;
    for (const auto& record : records) names.push_back(record.value("name", std::string("?")));
    return names;
}

TEST(LeaderboardSafeConversions, IntReadsLooseValuesAndFallsBackOnBrokenOnes) {
    struct Case {
        const char* name;
        ordered_json value;
        std::int64_t expected;
    };
    // The fallback is -99 so that "empty reads as 0" and "broken gives the fallback" differ.
    const std::vector<Case> cases = {
        {"null", nullptr, 0},
        {"false", false, 0},
        {"zero", 0, 0},
        {"empty text", "", 0},
        {"empty list", ordered_json::array(), 0},
        {"empty object", ordered_json::object(), 0},
        {"integer", 42, 42},
        {"true", true, 1},
        {"real truncates", 3.9, 3},
        {"negative real truncates toward zero", -3.9, -3},
        {"text with blanks and sign", " -12 ", -12},
        {"text with plus", "+5", 5},
        {"decimal text", "3.5", -99},
        {"word", "abc", -99},
        {"blank text", "  ", -99},
        {"nan", kNaN, -99},
        {"infinity", kInfiniteTime, -99},
        {"list with content", ordered_json::array({1}), -99},
        {"object with content", ordered_json{{"a", 1}}, -99},
    };
    for (const auto& c : cases) {
        // All cases share one assertion, so the trace is what names the failing row in the output.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(progress::_safe_int(c.value, -99), c.expected);
    }
    EXPECT_EQ(progress::_safe_int("abc"), 0) << "the default fallback is 0";
}

// Follows the same split as the integer reading, but decimal and exponent text are valid here:
// "1e3" gives 1000. Infinity is refused both as a number and as the text "inf", so the result
// stays finite and can be used for ordering.
TEST(LeaderboardSafeConversions, FloatReadsLooseValuesAndFallsBackOnBrokenOnes) {
    struct Case {
        const char* name;
        ordered_json value;
        double expected;
    };
    const std::vector<Case> cases = {
        {"null", nullptr, 0.0},
        {"empty text", "", 0.0},
        {"empty object", ordered_json::object(), 0.0},
        {"integer", 7, 7.0},
        {"real", 12.25, 12.25},
        {"true", true, 1.0},
        {"decimal text", " 2.5 ", 2.5},
        {"exponent text", "1e3", 1000.0},
        {"word", "abc", -1.5},
        {"infinity text", "inf", -1.5},
        {"nan", kNaN, -1.5},
        {"infinity", kInfiniteTime, -1.5},
        {"list with content", ordered_json::array({1.0}), -1.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Exact comparison works because values such as 12.25, 2.5 and -1.5 have exact binary
        // forms. The fallback -1.5 cannot be mistaken for the 0.0 of an empty value.
        EXPECT_EQ(progress::_safe_float(c.value, -1.5), c.expected);
    }
}

// Ranks by higher score, then fewer restarts, then shorter time, and drops entries that are not
// objects or whose score does not read as above 0.
TEST(LeaderboardSortAndLimit, KeepsScoredRecordsBestFirst) {
    struct Case {
        const char* name;
        ordered_json records;
        // Zero and negative limits mean no cut at all, not an empty result.
        int limit;
        std::vector<std::string> expected_names;
    };
    // Scores are compared as numbers: "12" ranks above 7, although as text it would sort below
    // "7". A null time reads as 0 and so comes before 99.5. In the equal-keys case "third" holds
    // "1" and "50" as text yet ties with "first" and "second", so the three must keep their input
    // order behind "better".
    const std::vector<Case> cases = {
        {"object is not a list", ordered_json{{"a", solo("A", 5)}}, 20, {}},
        {"null is not a list", nullptr, 20, {}},
        {"unscored and broken scores dropped, order by score",
         ordered_json::array(
             {solo("text12", "12"), solo("zero", 0), solo("negative", -3), solo("abc", "abc"), solo("seven", 7)}),
         20,
         {"text12", "seven"}},
        {"non-objects dropped",
         ordered_json::array({5, "x", nullptr, ordered_json::array({solo("in list", 9)}), solo("kept", 1)}),
         20,
         {"kept"}},
        {"fewer restarts first on equal score",
         ordered_json::array({solo("three", 10, 3), solo("one", 10, 1), solo("text two", 10, "2")}),
         20,
         {"one", "text two", "three"}},
        {"shorter time first on equal score and restarts",
         ordered_json::array(
             {solo("slow", 10, 1, 200.5), solo("fast", 10, 1, "99.5"), solo("untimed", 10, 1, nullptr)}),
         20,
         {"untimed", "fast", "slow"}},
        {"equal keys keep input order",
         ordered_json::array({solo("first", 10, 1, 50.0), solo("better", 11), solo("second", 10, 1, 50.0),
                              solo("third", 10, "1", "50")}),
         20,
         {"better", "first", "second", "third"}},
        {"limit cuts the worst", ordered_json::array({solo("c", 1), solo("a", 3), solo("b", 2)}), 2, {"a", "b"}},
        {"limit 0 keeps all", ordered_json::array({solo("c", 1), solo("a", 3), solo("b", 2)}), 0, {"a", "b", "c"}},
        {"negative limit keeps all", ordered_json::array({solo("c", 1), solo("a", 3)}), -4, {"a", "c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json result = progress::sort_and_limit_leaderboard_records(c.records, c.limit);
        // Needed before the names are compared: a null result would also give an empty name list,
        // and the cases that expect no records would pass by mistake.
        ASSERT_TRUE(result.is_array());
        EXPECT_EQ(names_of(result), c.expected_names);
    }
}

// Covers what a comparison of names cannot show: the content of the kept records, and which ones a
// limit removes from a longer list.
TEST(LeaderboardSortAndLimit, KeptRecordsAreUnchangedAndTheBestOfManySurvive) {
    // The text score must be read as 12 to pass the filter and the unreadable time must not get
    // the record dropped, but neither reading may be written back. The nested extra key has to
    // survive as well.
    const ordered_json odd = {{"name", "odd"}, {"score", "12"}, {"extra", {{"k", 1}}}, {"time", "abc"}};
    const ordered_json result = progress::sort_and_limit_leaderboard_records(ordered_json::array({odd}));
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0], odd);
    EXPECT_EQ(result[0]["score"], "12") << "a score stored as text stays text";

    ordered_json many = ordered_json::array();
    // Scores go in from worst to best, so cutting the list before sorting it would keep the wrong
    // end.
    for (int score = 1; score <= 30; ++score) many.push_back(solo(std::to_string(score).c_str(), score));
    const ordered_json best = progress::sort_and_limit_leaderboard_records(many, 25);
    // With 30 records and a limit of 25, scores 30 down to 6 remain and 1 to 5 are cut. The size
    // is asserted first because front() and back() are undefined on an empty array.
    ASSERT_EQ(best.size(), 25u);
    EXPECT_EQ(best.front()["score"], 30);
    EXPECT_EQ(best.back()["score"], 6);
}

// Better means strictly better, so a tie gives false. Merging depends on this to leave a stored
// record in place when an equal one arrives.
TEST(LeaderboardCoopBetter, StrictlyBetterByScoreThenRestartsThenTime) {
    struct Case {
        const char* name;
        ordered_json candidate;
        ordered_json baseline;
        bool expected;
    };
    // Candidates mostly carry the date "x" instead of this one, which shows that the date has no
    // say in the comparison.
    const ordered_json base = coop("A", 10, 2, 100.0, "2024-01-01");
    // Each key decides only when the ones before it are equal: 11 points beat 10 despite 9
    // restarts and 900 seconds, and one restart beats two despite the longer time. If either side
    // is not an object the answer is false, so a null baseline does not count as beaten.
    const std::vector<Case> cases = {
        {"identical", base, base, false},
        {"higher score despite more restarts", coop("A", 11, 9, 900.0, "x"), base, true},
        {"lower score", coop("A", 9, 0, 1.0, "x"), base, false},
        {"fewer restarts", coop("A", 10, 1, 500.0, "x"), base, true},
        {"more restarts", coop("A", 10, 3, 1.0, "x"), base, false},
        {"shorter time", coop("A", 10, 2, 99.999, "x"), base, true},
        {"longer time", coop("A", 10, 2, 100.001, "x"), base, false},
        {"text fields read safely", ordered_json{{"score", "10"}, {"restarts", "2"}, {"time", "99"}}, base, true},
        {"candidate not an object", ordered_json::array({base}), base, false},
        {"baseline not an object", base, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(progress::is_coop_record_better(c.candidate, c.baseline), c.expected);
    }
}

// Two key styles lead to the same result: the short wire keys p, pts, r, t and the stored keys
// name, score, restarts, time.
TEST(LeaderboardCoopRecord, BringsStoredAndWireRecordsToTheNormalForm) {
    struct Case {
        const char* name;
        ordered_json raw;
        // Used when the record's own date is absent or blank. If this is empty too, the current
        // day is taken.
        std::string default_date;
        // No value means the record is refused, which happens for a non-object, a name that is
        // empty after trimming, or a score that is not above 0.
        std::optional<ordered_json> expected;
    };
    const std::string name40(40, 'x');
    // 35 letters take 70 bytes. Cutting to 30 characters must leave 60 bytes, whereas a cut at 30
    // bytes would leave only 15 letters.
    std::string accented;
    for (int i = 0; i < 35; ++i) accented += "\xC3\xA9";  // é, two bytes each
    std::string accented30;
    for (int i = 0; i < 30; ++i) accented30 += "\xC3\xA9";
    // A stored key wins by being present, even when empty or null, so {"name": "", "p": "Ann"} is
    // refused rather than read as Ann. Time is rounded to three decimals: 301.23456 becomes
    // 301.235. Each line-break character turns into one space, so "\r\n" leaves two. Trimming
    // comes before the cut: 29 letters, a space and "z" make 31 characters, and the cut to 30
    // leaves the space at the end.
    const std::vector<Case> cases = {
        {"wire row", ordered_json{{"p", "Ann"}, {"pts", 12}, {"t", 301.23456}, {"r", 2}}, "",
         coop("Ann", 12, 2, 301.235, today())},
        {"wire row takes the default date", ordered_json{{"p", "Ann"}, {"pts", 12}}, "2023-03-04",
         coop("Ann", 12, 0, 0.0, "2023-03-04")},
        {"canonical keys with text numbers",
         ordered_json{{"name", "Bo"}, {"score", "7"}, {"restarts", "1"}, {"time", "12.5"}, {"date", " 2024-01-02 "}},
         "2000-01-01", coop("Bo", 7, 1, 12.5, "2024-01-02")},
        {"stored date kept whatever its form", ordered_json{{"name", "Bo"}, {"score", 7}, {"date", "02/01/2024"}}, "",
         coop("Bo", 7, 0, 0.0, "02/01/2024")},
        {"empty date falls back", ordered_json{{"name", "Bo"}, {"score", 7}, {"date", "  "}}, "2023-03-04",
         coop("Bo", 7, 0, 0.0, "2023-03-04")},
        {"restarts not clamped", ordered_json{{"name", "Bo"}, {"score", 7}, {"restarts", -4}, {"date", "d"}}, "",
         coop("Bo", 7, -4, 0.0, "d")},
        {"canonical empty name wins over wire name", ordered_json{{"name", ""}, {"p", "Ann"}, {"score", 5}}, "",
         std::nullopt},
        {"canonical null score wins over wire score", ordered_json{{"name", "Ann"}, {"score", nullptr}, {"pts", 5}}, "",
         std::nullopt},
        {"score 0", ordered_json{{"name", "Ann"}, {"score", 0}}, "", std::nullopt},
        {"negative score", ordered_json{{"name", "Ann"}, {"pts", -2}}, "", std::nullopt},
        {"blank name", ordered_json{{"name", " \r\n "}, {"score", 5}}, "", std::nullopt},
        {"not an object", ordered_json::array({"Ann", 5}), "", std::nullopt},
        {"long name cut to 30", ordered_json{{"name", name40}, {"score", 1}, {"date", "d"}}, "",
         coop(std::string(30, 'x'), 1, 0, 0.0, "d")},
        {"cut counts characters, not bytes", ordered_json{{"name", accented}, {"score", 1}, {"date", "d"}}, "",
         coop(accented30, 1, 0, 0.0, "d")},
        {"line breaks become spaces", ordered_json{{"name", " A\nB\r\nC "}, {"score", 1}, {"date", "d"}}, "",
         coop("A B  C", 1, 0, 0.0, "d")},
        {"no trim after the cut", ordered_json{{"name", std::string(29, 'y') + " z"}, {"score", 1}, {"date", "d"}}, "",
         coop(std::string(29, 'y') + " ", 1, 0, 0.0, "d")},
        {"number as name", ordered_json{{"name", 42}, {"score", 1}, {"date", "d"}}, "", coop("42", 1, 0, 0.0, "d")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = progress::normalize_coop_record(c.raw, c.default_date);
        // Stops the test on a mismatch, so the expected value below is only dereferenced when it
        // exists.
        ASSERT_EQ(result.has_value(), c.expected.has_value());
        if (result) {
            EXPECT_EQ(*result, *c.expected) << result->dump();
            // The stored form fixes the key order.
            EXPECT_EQ(result->dump(), c.expected->dump());
        }
    }
}

// Nicknames are matched without regard to case. A challenger replaces the held record only if it
// is strictly better, and the winner brings its own spelling and date.
TEST(LeaderboardConsolidate, KeepsOnePersonalBestPerNickname) {
    struct Case {
        const char* name;
        // Records already in stored form, usually with dates of their own. Duplicates among them
        // are merged as well.
        ordered_json existing;
        // Rows in wire form without a date, so those that win are stamped with the current day.
        ordered_json incoming;
        int limit;
        ordered_json expected;
    };
    // Serves as both the stored input and the expected output in several cases, which proves that
    // a losing row changes neither spelling nor date.
    const ordered_json bob = coop("Bob", 50, 1, 300.0, "2024-05-01");
    // "BOB" with 50 points, 1 restart and 300 seconds only equals the stored record and is
    // dropped; with 51 points it wins despite 4 restarts and 999 seconds. In the tie case Amy
    // leads with 7, then Zed, Cat and Ann follow at 5 points in order of appearance, not by
    // alphabet. An argument that is not a list counts as empty, and so does null.
    const std::vector<Case> cases = {
        {"equal incoming leaves the stored record", ordered_json::array({bob}),
         ordered_json::array({{{"p", "BOB"}, {"pts", 50}, {"r", 1}, {"t", 300.0}}}), 25, ordered_json::array({bob})},
        {"better incoming replaces it with its spelling and today's date", ordered_json::array({bob}),
         ordered_json::array({{{"p", "BOB"}, {"pts", 51}, {"r", 4}, {"t", 999.0}}}), 25,
         ordered_json::array({coop("BOB", 51, 4, 999.0, today())})},
        {"worse incoming is dropped", ordered_json::array({bob}),
         ordered_json::array({{{"p", "bob"}, {"pts", 50}, {"r", 2}, {"t", 1.0}}}), 25, ordered_json::array({bob})},
        {"stored duplicates collapse to the better",
         ordered_json::array({coop("ann", 10, 3, 1.0, "d1"), coop("ANN", 10, 2, 9.0, "d2")}), nullptr, 25,
         ordered_json::array({coop("ANN", 10, 2, 9.0, "d2")})},
        {"equal stored duplicates keep the earlier",
         ordered_json::array({coop("Ann", 10, 2, 9.0, "d1"), coop("ann", 10, 2, 9.0, "d2")}), nullptr, 25,
         ordered_json::array({coop("Ann", 10, 2, 9.0, "d1")})},
        {"nicknames compare without case beyond ASCII", ordered_json::array({coop("\xC3\x89mile", 5, 0, 1.0, "d1")}),
         ordered_json::array({{{"p", "\xC3\xA9MILE"}, {"pts", 6}}}), 25,
         ordered_json::array({coop("\xC3\xA9MILE", 6, 0, 0.0, today())})},
        {"ties keep first appearance, stored before incoming",
         ordered_json::array({coop("Zed", 5, 0, 1.0, "d1"), coop("Amy", 7, 0, 1.0, "d1")}),
         ordered_json::array({{{"p", "Cat"}, {"pts", 5}, {"t", 1.0}}, {{"p", "Ann"}, {"pts", 5}, {"t", 1.0}}}), 25,
         ordered_json::array({coop("Amy", 7, 0, 1.0, "d1"), coop("Zed", 5, 0, 1.0, "d1"),
                              coop("Cat", 5, 0, 1.0, today()), coop("Ann", 5, 0, 1.0, today())})},
        {"undated stored record is dated today", ordered_json::array({{{"name", "Old"}, {"score", 3}}}), nullptr, 25,
         ordered_json::array({coop("Old", 3, 0, 0.0, today())})},
        {"invalid entries skipped", ordered_json::array({5, {{"name", "x"}, {"score", 0}}, bob}),
         ordered_json::array({nullptr, {{"p", ""}, {"pts", 9}}}), 25, ordered_json::array({bob})},
        {"arguments that are not lists are empty", ordered_json{{"name", "Bob"}, {"score", 5}}, "rows", 25,
         ordered_json::array()},
        {"limit cuts the worst", ordered_json::array({coop("a", 1, 0, 1.0, "d"), coop("b", 2, 0, 1.0, "d")}), nullptr,
         1, ordered_json::array({coop("b", 2, 0, 1.0, "d")})},
        {"limit 0 keeps all", ordered_json::array({coop("a", 1, 0, 1.0, "d"), coop("b", 2, 0, 1.0, "d")}), nullptr, 0,
         ordered_json::array({coop("b", 2, 0, 1.0, "d"), coop("a", 1, 0, 1.0, "d")})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(progress::consolidate_coop_leaderboard_records(c.existing, c.incoming, c.limit), c.expected);
    }
}

// Both co-op entry points are called without a limit here, so a change to either default shows up.
TEST(LeaderboardConsolidate, DefaultLimitKeepsTwentyFive) {
    ordered_json records = ordered_json::array();
    // Restarts and time are the same throughout, so the score alone sets the order, and the
    // distinct names keep the records from merging.
    for (int i = 1; i <= 30; ++i) records.push_back(coop("driver" + std::to_string(i), i, 0, 1.0, "d"));
    const ordered_json consolidated = progress::consolidate_coop_leaderboard_records(ordered_json::array(), records);
    ASSERT_EQ(consolidated.size(), 25u);
    EXPECT_EQ(consolidated.front()["name"], "driver30");
    // Scores 30 down to 6 fill the 25 places, which makes driver6 the last one kept.
    EXPECT_EQ(consolidated.back()["name"], "driver6");
    EXPECT_EQ(progress::normalize_coop_leaderboard_data(records).size(), 25u);
}

// Only the named season and the listed presets and modes are repaired; everything else in the
// document must come through untouched. Broken containers are replaced at the level where they
// break, not by discarding the whole document, unless the root or "seasons" itself is unusable.
TEST(LeaderboardNormalizeDocument, RepairsTheTreeForTheNamedSeasonAndPresets) {
    // The order matters, because missing presets and modes are appended in the order given here
    // and the results are compared as text.
    constexpr std::array<std::string_view, 2> kPresets = {"beginner", "pro"};
    constexpr std::array<std::string_view, 2> kModes = {"single", "joker"};
    // The extra "fallback" entry is a marker. It appears in a result only if this document was
    // really used, as opposed to an empty tree being built from nothing.
    const ordered_json fallback = {{"version", 1}, {"seasons", {{"default", {{"presets", {{"fallback", true}}}}}}}};
    const ordered_json empty_preset = {
        {"leaderboards", {{"single", ordered_json::array()}, {"joker", ordered_json::array()}}},
        {"coop_leaderboard", ordered_json::array()}};
    // The default document repaired for the two presets.
    ordered_json repaired_fallback = fallback;
    // Assigning through a missing key appends it, so both presets land after the "fallback"
    // marker, the same order the repair is expected to produce.
    repaired_fallback["seasons"]["default"]["presets"]["beginner"] = empty_preset;
    repaired_fallback["seasons"]["default"]["presets"]["pro"] = empty_preset;
    // Wraps a season, valid or broken, in an otherwise sound document, so that a case differs only
    // in the part it is about.
    const auto document_with = [&](ordered_json season) {
        return ordered_json{{"version", 1}, {"seasons", {{"default", std::move(season)}}}};
    };
    const auto presets_with = [&](ordered_json beginner, ordered_json pro) {
        return ordered_json{{"presets", {{"beginner", std::move(beginner)}, {"pro", std::move(pro)}}}};
    };

    struct Case {
        const char* name;
        ordered_json data;
        ordered_json expected;
    };
    // The first three cases lose "version" and "keep" because the fallback replaces the document
    // entirely. With usable seasons, the version stays even as the text "2". In the last case
    // "single" holds an object and becomes an empty list, "joker" is appended after the unknown
    // "triple", "coop_leaderboard" after "mine", and "pro" after the untouched "amateur".
    const std::vector<Case> cases = {
        {"document is a list", ordered_json::array({1}), repaired_fallback},
        {"seasons is a list", ordered_json{{"version", 3}, {"keep", 1}, {"seasons", ordered_json::array()}},
         repaired_fallback},
        {"seasons missing", ordered_json{{"version", 3}}, repaired_fallback},
        {"text version kept, other seasons and keys untouched",
         ordered_json{{"version", "2"}, {"note", "x"}, {"seasons", {{"old", ordered_json::array({1})}}}},
         ordered_json{
             {"version", "2"},
             {"note", "x"},
             {"seasons", {{"old", ordered_json::array({1})}, {"default", presets_with(empty_preset, empty_preset)}}}}},
        {"missing version becomes 1 at the end", ordered_json{{"seasons", ordered_json::object()}},
         ordered_json{{"seasons", {{"default", presets_with(empty_preset, empty_preset)}}}, {"version", 1}}},
        {"season that is a list becomes an object",
         ordered_json{{"version", 1}, {"seasons", {{"default", ordered_json::array({5})}}}},
         document_with(presets_with(empty_preset, empty_preset))},
        {"season that is null becomes an object", ordered_json{{"version", 1}, {"seasons", {{"default", nullptr}}}},
         document_with(presets_with(empty_preset, empty_preset))},
        {"presets that is text becomes an object", document_with({{"presets", "broken"}}),
         document_with(presets_with(empty_preset, empty_preset))},
        {"preset entry that is a list becomes an object",
         document_with({{"presets", {{"beginner", ordered_json::array({solo("A", 5)})}, {"pro", empty_preset}}}}),
         document_with(presets_with(empty_preset, empty_preset))},
        {"leaderboards that is a list becomes an object",
         document_with({{"presets", {{"beginner", {{"leaderboards", ordered_json::array({solo("A", 5)})}}}}}}),
         document_with(presets_with(empty_preset, empty_preset))},
        {"missing leaderboards gets every spin mode; mapping list emptied; unknown mode and keys kept",
         document_with({{"presets",
                         {{"beginner", {{"leaderboards", {{"triple", "as is"}, {"single", {{"a", 1}}}}}, {"mine", 1}}},
                          {"amateur", "not ours"}}}}),
         document_with(
             {{"presets",
               {{"beginner",
                 {{"leaderboards",
                   {{"triple", "as is"}, {"single", ordered_json::array()}, {"joker", ordered_json::array()}}},
                  {"mine", 1},
                  {"coop_leaderboard", ordered_json::array()}}},
                {"amateur", "not ours"},
                {"pro", empty_preset}}}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every expected list for the repaired modes and co-op boards is empty, so the limit of 2
        // cuts nothing in these cases.
        const ordered_json result =
            progress::normalize_leaderboard_data(c.data, fallback, "default", kPresets, kModes, 2);
        EXPECT_EQ(result, c.expected) << result.dump();
        EXPECT_EQ(result.dump(), c.expected.dump()) << "key order";
    }
}

// Shows that the repair also passes the lists it finds through the sorting and merging checked
// above, with one limit for both kinds.
TEST(LeaderboardNormalizeDocument, SortsCutsAndConsolidatesTheListsWithTheLimit) {
    constexpr std::array<std::string_view, 1> kPresets = {"pro"};
    constexpr std::array<std::string_view, 1> kModes = {"single"};
    // Of the solo records, "x" has score 0 and is dropped, then "c" falls to the limit of 2. Of
    // the co-op records, Ann and ANN merge into the one with 4 points, Bo follows with 3, and Cy
    // with 2 is cut.
    const ordered_json data = {
        {"seasons",
         {{"default",
           {{"presets",
             {{"pro",
               {{"leaderboards",
                 {{"single", ordered_json::array({solo("c", 1), solo("x", 0), solo("a", 3), solo("b", 2)})}}},
                {"coop_leaderboard",
                 ordered_json::array({coop("Ann", 1, 0, 1.0, "d1"), coop("ANN", 4, 0, 1.0, "d2"),
                                      coop("Bo", 3, 0, 1.0, "d3"), coop("Cy", 2, 0, 1.0, "d4")})}}}}}}}}}};
    const ordered_json result =
        progress::normalize_leaderboard_data(data, ordered_json::object(), "default", kPresets, kModes, 2);
    // Refers into the result, which must outlive it. Looking up a missing key in a const JSON
    // object is undefined, so the lookups rely on the repair having kept this path.
    const ordered_json& pro = result["seasons"]["default"]["presets"]["pro"];
    EXPECT_EQ(names_of(pro["leaderboards"]["single"]), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(pro["coop_leaderboard"],
              ordered_json::array({coop("ANN", 4, 0, 1.0, "d2"), coop("Bo", 3, 0, 1.0, "d3")}));

    // The co-op board is an object here, and there are no leaderboards at all. The board must
    // become an empty list instead of being read as a single record.
    const ordered_json not_a_list = {
        {"seasons", {{"default", {{"presets", {{"pro", {{"coop_leaderboard", {{"a", 1}}}}}}}}}}}};
    const ordered_json emptied =
        progress::normalize_leaderboard_data(not_a_list, ordered_json::object(), "default", kPresets, kModes);
    EXPECT_EQ(emptied["seasons"]["default"]["presets"]["pro"]["coop_leaderboard"], ordered_json::array());
}

// Passing the real configuration ties the default document to the constants: it must already hold
// each listed preset and mode, or the repair would add something and the text would differ.
TEST(LeaderboardNormalizeDocument, DefaultDocumentSurvivesTheProgramsOwnCall) {
    namespace config = quelvar::config;
    const ordered_json fresh = config::get_default_leaderboard_data();
    // A default-built JSON value is null, which stands for having no document, so the result has
    // to come from the fallback.
    const ordered_json result =
        progress::normalize_leaderboard_data(ordered_json(), fresh, config::DEFAULT_SEASON_ID, config::PRESET_IDS,
                                             config::SPIN_MODES, config::LEADERBOARD_LIMIT);
    EXPECT_EQ(result.dump(), fresh.dump());
}

}  // namespace
