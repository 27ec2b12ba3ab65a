// The commentary on a draw: grades at their bounds and from real verdicts and start times, the
// buckets of every spin state, the text in the player's language with its fallbacks, the pick
// that does not repeat itself, and documents of the wrong shape.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/values.h"
#include "fixtures/weather_tables.h"
#include "services/selection/commentary.h"
#include "core/build_paths.h"

namespace selection = quelvar::selection;
namespace values = quelvar::values;
using quelvar::testing::weather_row;
using quelvar::testing::WeatherTables;
using selection::ordered_json;

namespace {

// A draw whose rows carry the given verdicts.
ordered_json drawn(const char* car, ordered_json weather, const char* track, ordered_json sun) {
    // Weather and sun are passed as JSON, so a case can put null or an empty record in their
    // place, while the verdicts of car and track are always text.
    return {{"car", {{"ID", "car_a"}, {"verdict", car}}},
            {"track", {{"ID", "track_a"}, {"verdict", track}}},
            {"weather", std::move(weather)},
            {"sun", std::move(sun)}};
}

// The type decides the weather class and through it the season, while the verdict is set
// separately. This lets a case pair any type with any verdict.
ordered_json judged_weather(const char* type, const char* verdict) {
    ordered_json row = weather_row("w_" + std::string(type), type);
    row["verdict"] = verdict;
    return row;
}

// Picks with their own history and generator over one document.
struct Picker {
    // The members carry over from one pick to the next, so a test that needs a fresh history or
    // index has to make a new Picker.
    ordered_json comments;
    std::string language = "en";
    // Empty until a look-up by English text first needs it, then kept for the later ones.
    std::optional<selection::GachaCommentIndex> index;
    ordered_json history = ordered_json::object();
    values::Mt19937 rng = values::Mt19937::from_text_key("commentary");

    std::optional<ordered_json> pick(std::string_view bucket, std::string_view grade) {
        // The options are put together on each call, so a change of language between two picks
        // takes effect. The index, history and generator go in by pointer, which is how a pick
        // leaves its trace in this Picker.
        return selection::select_gacha_comment_entry(bucket, grade, comments, {language, &index, &history, &rng});
    }
    // The entry is taken by reference because the look-up may write a borrowed translation into
    // it.
    std::string text(ordered_json& entry) {
        return selection::get_gacha_comment_text(entry, language, comments, index);
    }
};

}  // namespace

// The bounds mirror each other around zero: up to -40 is very_bad, -39 to -16 bad, -15 to 15
// normal, 16 to 39 good, and 40 or more best. Both sides of each bound are listed, so a shift by
// one fails a case.
TEST(DrawCommentary, ScoresAreGradedAtTheirBounds) {
    const std::vector<std::pair<std::int64_t, const char*>> cases = {
        {-60, "very_bad"}, {-45, "very_bad"}, {-40, "very_bad"}, {-39, "bad"},  {-35, "bad"},   {-20, "bad"},
        {-16, "bad"},      {-15, "normal"},   {0, "normal"},     {15, "normal"}, {16, "good"},  {20, "good"},
        {35, "good"},      {39, "good"},      {40, "best"},      {60, "best"},
    };
    for (const auto& [score, grade] : cases) EXPECT_EQ(selection::grade_for_score(score), grade) << score;
}

// Car and weather give 10 per step of their verdict, the track 5, and the start time adds 10 by
// day or takes 10 by night. The hardest draw is -20 - 20 - 10 - 10 = -60. An easy car on a hard
// track by day gives 10 - 5 + 10 = 15. The older words count like the new ones: best is +20 and
// very_bad is -20, which leaves the 10 for the day.
TEST(DrawCommentary, ADrawIsScoredFromItsVerdictsAndTheNightOfItsSeason) {
    const WeatherTables tables;
    struct Case {
        const char* label;
        ordered_json selection;
        // No value means that the draw cannot be judged, which differs from a score of 0. An empty
        // weather record still gets a score, with nothing added for its verdict, while a null
        // weather does not.
        std::optional<std::int64_t> score;
    };
    // Snow ends the day at 16:10, the default season at 20:20.
    const std::vector<Case> cases = {
        {"hardest", drawn("very_hard", judged_weather("9", "very_hard"), "very_hard", "02:00"), -60},
        {"easiest", drawn("very_easy", judged_weather("15", "very_easy"), "very_easy", "12:00"), 60},
        {"car weighs ten, track five", drawn("easy", judged_weather("15", "normal"), "hard", "12:00"), 15},
        {"weather weighs ten", drawn("normal", judged_weather("15", "hard"), "normal", "12:00"), 0},
        {"older words", drawn("best", judged_weather("15", "very_bad"), "normal", "12:00"), 10},
        {"a snow evening is night", drawn("normal", judged_weather("9", "normal"), "normal", "17:00"), -10},
        {"an empty weather judges by the default night", drawn("normal", ordered_json::object(), "normal", "17:00"),
         10},
        {"an empty weather at 20:30", drawn("normal", ordered_json::object(), "normal", "20:30"), -10},
        {"no start time", drawn("normal", judged_weather("15", "normal"), "normal", ""), std::nullopt},
        {"null start time", drawn("normal", judged_weather("15", "normal"), "normal", nullptr), std::nullopt},
        {"no weather", drawn("normal", nullptr, "normal", "12:00"), std::nullopt},
        {"not a record", ordered_json::array({1, 2}), std::nullopt},
        {"nothing", nullptr, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(selection::get_gacha_comment_score(c.selection, tables.content_rules, tables.classifier()), c.score)
            << c.label;
    }
    // Each pass builds a full draw and removes one part. The full draw would score 10, so a
    // missing grade can only come from the part that was erased.
    for (const char* key : {"car", "track", "weather", "sun"}) {
        ordered_json partial = drawn("normal", judged_weather("15", "normal"), "normal", "12:00");
        partial.erase(key);
        EXPECT_FALSE(selection::get_gacha_comment_grade(partial, tables.content_rules, tables.classifier())) << key;
    }
    // Ties the grade to the score: the first case is the hardest draw at -60, far below the bound
    // of -40.
    EXPECT_EQ(selection::get_gacha_comment_grade(cases[0].selection, tables.content_rules, tables.classifier()),
              "very_bad");
}

// "single" ignores the spins left. "triple" and "joker" are in progress while at least one spin
// remains, and final at 0 or below, so a count of -1 does no harm. Modes are matched exactly:
// "Triple" gets no bucket.
TEST(DrawCommentary, BucketsFollowTheSpinsLeft) {
    struct Case {
        const char* mode;
        std::int64_t remaining;
        std::optional<std::string> bucket;
    };
    const std::vector<Case> cases = {
        {"single", 1, "single"},         {"single", 0, "single"},       {"triple", 3, "multi_progress"},
        {"triple", 1, "multi_progress"}, {"triple", 0, "multi_final"},  {"joker", 2, "multi_progress"},
        {"joker", 0, "multi_final"},     {"joker", -1, "multi_final"},  {"", 1, std::nullopt},
        {"Triple", 1, std::nullopt},     {"double", 1, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(selection::get_gacha_comment_bucket(c.mode, c.remaining), c.bucket) << c.mode << " " << c.remaining;
    }
}

// The player's own text comes first, then the translation of an entry with the same English line,
// then the English itself, and at last an empty text.
TEST(DrawCommentary, TextFollowsTheLanguageWithTheEnglishFallback) {
    // Two entries share an English line once it is trimmed, and the later one wins, so "Geteilte
    // Zeile" is expected and not "erste". The text under "bad" and "multi_final" stands where
    // lists and records belong, and the look-up has to pass over it.
    const ordered_json comments = {
        {"single",
         {{"good",
           {{{"en", "Shared line"}, {"de", "erste"}},
            {{"en", " Shared line "}, {"de", "  Geteilte Zeile "}},
            {{"en", "Blank twin"}, {"de", "   "}}}},
          {"bad", "not a list"}}},
        {"multi_final", "not a record"},
    };
    struct Case {
        const char* label;
        const char* language;
        ordered_json entry;
        const char* text;
        // The entry as the call leaves it. A borrowed translation is stored with its blanks
        // although the returned text is trimmed; in the cases that borrow nothing the entry stays
        // as it was.
        ordered_json entry_after;
    };
    const std::vector<Case> cases = {
        {"own text, trimmed", "de", {{"en", "x"}, {"de", " Eigene "}}, "Eigene", {{"en", "x"}, {"de", " Eigene "}}},
        {"borrowed from the later twin and kept untrimmed",
         "de",
         {{"en", "Shared line  "}},
         "Geteilte Zeile",
         {{"en", "Shared line  "}, {"de", "  Geteilte Zeile "}}},
        {"a blank own text borrows too",
         "de",
         {{"en", "Shared line"}, {"de", " "}},
         "Geteilte Zeile",
         {{"en", "Shared line"}, {"de", "  Geteilte Zeile "}}},
        {"a blank twin leaves the English", "de", {{"en", " Blank twin "}}, "Blank twin", {{"en", " Blank twin "}}},
        {"no twin: English", "fr", {{"en", " Hello "}}, "Hello", {{"en", " Hello "}}},
        {"English alone never borrows", "en", {{"de", "nur Deutsch"}}, "", {{"de", "nur Deutsch"}}},
        {"no English and no own text", "de", {{"fr", "seulement"}}, "", {{"fr", "seulement"}}},
        {"a number is text", "en", {{"en", 42}}, "42", {{"en", 42}}},
        {"not a record", "en", "Shared line", "", "Shared line"},
        {"nothing", "de", nullptr, "", nullptr},
    };
    for (const auto& c : cases) {
        // A new index for each case, so no case can pass on what an earlier one has built.
        std::optional<selection::GachaCommentIndex> index;
        ordered_json entry = c.entry;
        EXPECT_EQ(selection::get_gacha_comment_text(entry, c.language, comments, index), c.text) << c.label;
        EXPECT_EQ(entry, c.entry_after) << c.label;
    }
}

// The index is filled by the first look-up that needs it and is not compared with the document
// again. A caller that changes its comments has to reset the index itself.
TEST(DrawCommentary, TheEnglishIndexIsBuiltOnceAndKept) {
    ordered_json comments = {{"single", {{"good", {{{"en", "Line"}, {"de", "Zeile"}}}}}}};
    std::optional<selection::GachaCommentIndex> index;
    ordered_json entry = {{"en", "Line"}};
    EXPECT_EQ(selection::get_gacha_comment_text(entry, "de", comments, index), "Zeile");
    // The document is read once: a later change of it is not seen by the look-up.
    comments["single"]["good"][0]["de"] = "Neu";
    // A new entry is needed, because the first call has written "Zeile" into the old one. With
    // that one the second call would find its own text and never ask the index.
    ordered_json again = {{"en", "Line"}};
    EXPECT_EQ(selection::get_gacha_comment_text(again, "de", comments, index), "Zeile");
    // An index that stayed empty is kept as well.
    std::optional<selection::GachaCommentIndex> empty;
    // Can be used for both calls: no translation is found, so nothing is written into it.
    ordered_json lonely = {{"en", "Line"}};
    EXPECT_EQ(selection::get_gacha_comment_text(lonely, "de", ordered_json::object(), empty), "Line");
    // Having a value and being empty are separate states: the first says that the index was built,
    // the second that it found no lines.
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
    // The document passed now does hold a translation of this line, "Neu". Getting the English
    // back proves that the empty index was kept and not built again.
    EXPECT_EQ(selection::get_gacha_comment_text(lonely, "de", comments, empty), "Line");
}

// The history keeps one line for each pair of bucket and grade, under a key such as
// "multi_final:good". Only the line picked last is avoided, so A may return after B.
TEST(DrawCommentary, PicksDoNotRepeatThePreviousLineOfTheirBucketAndGrade) {
    Picker picker;
    picker.comments = {
        {"multi_final", {{"good", {{{"en", "A"}}, {{"en", "B"}}, {{"en", "C"}}}}, {"bad", {{{"en", "Only"}}}}}},
        {"single", {{"good", {{{"en", "A"}}, {{"en", "B"}}}}}},
        {"multi_progress", {{"good", {{{"de", "eins"}}, {{"de", "zwei"}}}}}},
    };
    // Collects the lines over 30 picks, so a picker that only switched between two of the three
    // would fail as well.
    std::set<std::string> seen;
    std::string previous;
    for (int i = 0; i < 30; ++i) {
        const auto entry = picker.pick("multi_final", "good");
        ASSERT_TRUE(entry);
        const std::string text = entry->at("en");
        // The first pass compares with an empty text and cannot fail; the rule takes hold from the
        // second pick on.
        EXPECT_NE(text, previous) << "pick " << i;
        seen.insert(text);
        previous = text;
    }
    EXPECT_EQ(seen, (std::set<std::string>{"A", "B", "C"}));
    EXPECT_EQ(picker.history["multi_final:good"], previous);

    // Another bucket with the same grade keeps its own history.
    const auto single = picker.pick("single", "good");
    // This bucket has lines with the same words, A and B, so a history shared by grade or by text
    // would show in the checks that follow.
    ASSERT_TRUE(single);
    EXPECT_EQ(picker.history["multi_final:good"], previous);
    EXPECT_EQ(picker.history["single:good"], single->at("en"));
    const auto next_single = picker.pick("single", "good");
    EXPECT_NE(next_single->at("en"), single->at("en"));

    // A single line is picked every time.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(picker.pick("multi_final", "bad")->at("en"), "Only");

    // Entries without English text are told apart by their whole form.
    picker.language = "de";
    // These entries have only German text, which is why the language is switched before they are
    // picked. With two entries and no repeats, the six picks have to alternate.
    std::string last_german;
    for (int i = 0; i < 6; ++i) {
        const auto entry = picker.pick("multi_progress", "good");
        ASSERT_TRUE(entry);
        EXPECT_NE(entry->at("de"), last_german);
        last_german = entry->at("de");
    }
}

// An entry counts only if it is a record that gives text in the player's language. Text, a number,
// null, a list, a blank line and a line in German alone are all passed over when the language is
// English.
TEST(DrawCommentary, EntriesWithoutTextAreNeverPicked) {
    Picker picker;
    picker.comments = {{"single",
                        {{"good",
                          {"a text", 7, nullptr, ordered_json::array({"x"}), {{"en", "  "}}, {{"de", "nur"}},
                           {{"en", "Speakable"}}}}}}};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(picker.pick("single", "good")->at("en"), "Speakable");
    // With the history pointing at the only line, it is still picked.
    picker.history["single:good"] = "Speakable";
    // Leaving out the previous line would empty the choice here, so the rule against repeats gives
    // way when only one line can be used.
    EXPECT_EQ(picker.pick("single", "good")->at("en"), "Speakable");
}

// The documents break at a different depth each: the root, the bucket, the grade or the entries.
// Each has to end in no entry and not in an exception.
TEST(DrawCommentary, MalformedDocumentsGiveNoEntryAndLeaveTheHistory) {
    const std::vector<std::pair<const char*, ordered_json>> documents = {
        {"empty", ordered_json::object()},
        {"not a record", ordered_json::array({{{"en", "x"}}})},
        {"text", "single"},
        {"bucket is a list", {{"single", ordered_json::array({{{"en", "x"}}})}}},
        {"grade is a record", {{"single", {{"good", {{"en", "x"}}}}}}},
        {"grade is a text", {{"single", {{"good", "x"}}}}},
        {"other grade only", {{"single", {{"bad", {{{"en", "x"}}}}}}}},
        {"no entry with text", {{"single", {{"good", {{{"en", ""}}, {{"de", "nur"}}}}}}}},
    };
    for (const auto& [label, document] : documents) {
        Picker picker;
        picker.comments = document;
        // The history starts with a line that is in none of the documents, so clearing or
        // overwriting the key on a failed pick would be seen.
        picker.history = {{"single:good", "before"}};
        EXPECT_FALSE(picker.pick("single", "good")) << label;
        EXPECT_EQ(picker.history, (ordered_json{{"single:good", "before"}})) << label;
    }
}

TEST(DrawCommentary, TheShippedCommentsSpeakForEveryBucketAndGrade) {
    Picker picker;
    // The path starts at the source directory, so the test does not depend on the directory it is
    // run from.
    picker.comments = *values::read_json_file(
        std::filesystem::path(quelvar::build_paths::source_dir()) / "assets" / "gacha_comments.json", values::Bom::Allow);
    // Walks through every pair of bucket and grade, so a pair added to the lists fails here until
    // the comments have a line for it.
    for (const auto bucket : selection::GACHA_COMMENT_BUCKETS) {
        for (const auto grade : selection::GACHA_COMMENT_GRADES) {
            auto entry = picker.pick(bucket, grade);
            // Stops the test at the first gap, since the next line reads the entry and needs it to
            // be there.
            ASSERT_TRUE(entry) << bucket << ":" << grade;
            EXPECT_FALSE(picker.text(*entry).empty()) << bucket << ":" << grade;
        }
    }
}
