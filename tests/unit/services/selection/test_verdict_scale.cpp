// The difficulty scale as the commentary reads it: older words mapped, rows read through their
// older column, start times judged by the night of their season, and the numbers of the words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/weather_tables.h"
#include "services/selection/verdict_scale.h"

namespace selection = quelvar::selection;
using quelvar::testing::shipped_content_rules;
using selection::ordered_json;

TEST(SelectionVerdicts, WordsAreMappedOntoTheScale) {
    // The older words very_bad and best become very_hard and very_easy. Case and outer blanks do
    // not matter, but the underscore does: "very hard" is unknown and reads as normal, like values
    // that are not text.
    const std::vector<std::pair<ordered_json, std::string>> cases = {
        {nullptr, "normal"},        {"", "normal"},       {false, "normal"},
        {"tough", "normal"},        {5, "normal"},        {" Very_Bad ", "very_hard"},
        {"BEST", "very_easy"},      {"Hard", "hard"},     {" easy\t", "easy"},
        {"very_easy", "very_easy"}, {"NORMAL", "normal"}, {"very hard", "normal"},
    };
    for (const auto& [value, verdict] : cases) EXPECT_EQ(selection::normalize_verdict(value), verdict) << value.dump();
}

TEST(SelectionVerdicts, ARowReadsItsVerdictThenItsOlderColumn) {
    struct Case {
        const char* label;
        ordered_json row;
        const char* verdict;
    };
    // Only an empty, null or absent verdict opens the way to grade_phrase. A filled but unknown
    // one stays in charge and becomes normal, even when the older column holds a valid word.
    const std::vector<Case> cases = {
        {"verdict column", {{"verdict", "hard"}, {"grade_phrase", "best"}}, "hard"},
        {"empty verdict reads the older column", {{"verdict", ""}, {"grade_phrase", "best"}}, "very_easy"},
        {"null verdict reads the older column", {{"verdict", nullptr}, {"grade_phrase", "very_bad"}}, "very_hard"},
        {"only the older column", {{"grade_phrase", "Easy"}}, "easy"},
        {"an unknown verdict is not replaced by the older column",
         {{"verdict", "odd"}, {"grade_phrase", "hard"}},
         "normal"},
        {"neither column", {{"ID", "car"}}, "normal"},
        {"not a record", "very_hard", "normal"},
        {"nothing", nullptr, "normal"},
    };
    for (const auto& c : cases) EXPECT_EQ(selection::get_content_verdict(c.row), c.verdict) << c.label;
}

TEST(SelectionVerdicts, StartTimesAreJudgedByTheNightOfTheirSeason) {
    const ordered_json& rules = shipped_content_rules();
    // The season records are passed whole, so their own dawn and dusk decide the verdict.
    const ordered_json summer = rules["season_date_rules"]["summer_rain"];
    const ordered_json snow = rules["season_date_rules"]["snow"];
    // The same evening start: still light in summer, dark in winter.
    EXPECT_EQ(selection::get_time_verdict("17:30", rules, summer), "very_easy");
    // 17:30 is minute 1050, past the snow dusk at 970, and a night start gets the hardest word.
    EXPECT_EQ(selection::get_time_verdict("17:30", rules, snow), "very_hard");
    // Without a profile the default window holds (dusk 20:20).
    EXPECT_EQ(selection::get_time_verdict("20:10", rules), "very_easy");
    EXPECT_EQ(selection::get_time_verdict("20:30", rules), "very_hard");
    // A null profile acts like an omitted one, and 03:00 lies before the default dawn at 05:20.
    EXPECT_EQ(selection::get_time_verdict("03:00", rules, nullptr), "very_hard");
}

TEST(SelectionVerdicts, NumbersOfTheWords) {
    // The words are trimmed and read in any case, but the older ones are not mapped here: very_bad
    // gives 0, not -2. Text that may hold them must pass through normalize_verdict first. A number
    // is not taken as a score either, so 2 gives 0.
    const std::vector<std::pair<ordered_json, std::int64_t>> cases = {
        {"very_hard", -2}, {"hard", -1}, {"normal", 0}, {" Easy ", 1}, {"VERY_EASY", 2},
        {"very_bad", 0},   {"best", 0},  {nullptr, 0},  {"", 0},       {2, 0},
    };
    for (const auto& [verdict, number] : cases) {
        EXPECT_EQ(selection::get_verdict_numeric_value(verdict), number) << verdict.dump();
    }
}
