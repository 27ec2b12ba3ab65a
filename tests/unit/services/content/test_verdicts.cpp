// Difficulty verdicts from track lengths and car power-to-weight figures as mods state them.
#include <gtest/gtest.h>

#include "fixtures/game_folder.h"
#include "fixtures/temp_dir.h"
#include "services/content/verdicts.h"

namespace content = quelvar::content;
using content::ordered_json;

namespace {

// The upper bound of each step belongs to the easier verdict: 2500, 4000, 7000 and 10000 metres
// are the last values of very_easy, easy, normal and hard. Zero, negative, blank and unreadable
// lengths fall back to "normal".
TEST(ContentTrackVerdict, ClimbsTheLengthLadder) {
    struct Case {
        ordered_json length;
        const char* verdict;
    };
    // Small figures count as kilometres: 99.9 is very_hard only as 99,900 m. "20,832" gives the
    // same verdict whether its comma marks thousands of metres or decimals of a kilometre. A
    // boolean is not read as the number 1, and sixty nines, far beyond a 64-bit integer, must
    // still end as very_hard rather than overflow.
    const std::vector<Case> cases = {
        {2500, "very_easy"},
        {2501, "easy"},
        {4000, "easy"},
        {4001, "normal"},
        {7000, "normal"},
        {7001, "hard"},
        {10000, "hard"},
        {10001, "very_hard"},
        {"2.5 km", "very_easy"},
        {"20,832", "very_hard"},
        {"5793 m", "normal"},
        {99.9, "very_hard"},
        {0, "normal"},
        {-1, "normal"},
        {-5.5, "normal"},
        {"-5", "normal"},
        {"", "normal"},
        {"  ", "normal"},
        {nullptr, "normal"},
        {"abc", "normal"},
        {true, "normal"},
        {"0.0004", "normal"},
        {std::string(60, '9'), "very_hard"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length.dump());
        EXPECT_EQ(content::compute_track_verdict(c.length), c.verdict);
    }
}

// The verdict rests on kilograms per horsepower, where less is harder. Values from 0.3 to 30 are
// plausible, with inclusive upper bounds at 1.8, 2.6, 4.5, 6.0 and 30.
TEST(ContentCarVerdict, ReadsTheRatioAnyWayRound) {
    struct Case {
        const char* label;
        ordered_json specs;
        const char* verdict;
    };
    // A ratio stated as power per tonne is inverted: 387 hp/t is 1000 / 387 = 2.58, hard. An
    // unmarked 45 is above 30, so it becomes 22.2, very_easy, but 30.5 would become 32.8 and ends
    // as "normal". With weight and power, 1250 / 250 = 5.0 is easy. "2800-lb" converts to 1270 kg
    // and gives 2.54, hard, whereas "2800lbs" stays 2800 and gives 5.6, easy. "1,25 t" is read as
    // 1.25, and 1.25 / 300 is far below 0.3, hence "normal".
    const std::vector<Case> cases = {
        {"stated kg/hp", {{"pwratio", "2.58kg/hp"}}, "hard"},
        {"stated hp per tonne", {{"pwratio", "387 hp/t"}}, "hard"},
        {"large ratio without marker is inverted", {{"pwratio", "45"}}, "very_easy"},
        {"neither way plausible", {{"pwratio", "30.5"}}, "normal"},
        {"too small", {{"pwratio", "0.2"}}, "normal"},
        {"bound 0.3", {{"pwratio", "0.3"}}, "very_hard"},
        {"bound 1.8", {{"pwratio", 1.8}}, "very_hard"},
        {"bound 2.6", {{"pwratio", "2.6"}}, "hard"},
        {"bound 4.5", {{"pwratio", "4.5"}}, "normal"},
        {"bound 6.0", {{"pwratio", "6.0"}}, "easy"},
        {"bound 30", {{"pwratio", 30}}, "very_easy"},
        {"decimal comma", {{"pwratio", "2,58"}}, "hard"},
        {"weight and power", {{"weight", "1,250 kg"}, {"bhp", "250 bhp"}}, "easy"},
        {"pounds and kilowatts", {{"weight", "2755 lbs"}, {"bhp", "184 kW"}}, "easy"},
        {"pounds joined to the digits are kilograms", {{"weight", "2800lbs"}, {"bhp", "500"}}, "easy"},
        {"hyphenated pound unit", {{"weight", "2800-lb"}, {"bhp", "500"}}, "hard"},
        {"marker skips the stated ratio", {{"pwratio", "25 hp/tonne"}, {"weight", 1000}, {"bhp", 100}}, "very_easy"},
        {"tonnes are not converted", {{"weight", "1,25 t"}, {"bhp", "300"}}, "normal"},
        {"zero power", {{"weight", 1200}, {"bhp", 0}}, "normal"},
        {"zero stated ratio reads as none", {{"pwratio", 0}, {"weight", 1200}, {"bhp", 500}}, "hard"},
        {"nothing usable", {{"pwratio", "fast"}}, "normal"},
        {"no specs", ordered_json::object(), "normal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(content::compute_car_verdict(ordered_json{{"specs", c.specs}}), c.verdict);
        // A record without "specs" is taken as the specs themselves.
        if (!c.specs.empty()) {
            EXPECT_EQ(content::compute_car_verdict(c.specs), c.verdict);
        }
    }
}

TEST(ContentCarVerdict, AcceptsRecordsPathsAndNothingElse) {
    quelvar::testing::TempDir dir;
    quelvar::testing::GameFolder game(dir.path());
    // The install has to exist before the verdicts are computed, because the cases hold only path
    // text and the files are read during the call.
    quelvar::testing::build_small_install(game);
    struct Case {
        const char* label;
        ordered_json input;
        const char* verdict;
    };
    // Text is taken as a path, which may name the car folder, its ui folder or the ui file itself.
    // A path that leads nowhere and input of the wrong type both give "normal" instead of
    // throwing.
    const std::vector<Case> cases = {
        {"car folder", (game.cars() / "mod_gt3").string(), "hard"},
        {"ui folder", (game.cars() / "abarth500" / "ui").string(), "very_easy"},
        {"broken ui file through the patterns", (game.cars() / "mod_formula" / "ui" / "ui_car.json").string(),
         "very_hard"},
        {"missing folder", (dir / "absent").string(), "normal"},
        {"specs that are a list", {{"specs", ordered_json::array({1, 2})}}, "normal"},
        {"nothing", ordered_json(), "normal"},
        {"empty text", "", "normal"},
        {"a number", 3.5, "normal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(content::compute_car_verdict(c.input), c.verdict);
    }
    // Reading the metadata first and passing on the record must give the same verdict as passing
    // the folder path, as in the first case above.
    const auto record = content::read_car_ui_metadata(game.cars() / "mod_gt3");
    EXPECT_EQ(content::compute_car_verdict(record), "hard");
}

// The weight and power flags change how the same text is read. With the weight flag a comma before
// exactly three digits marks thousands, so "1,250 kg" is 1250, but without it the value is 1.25.
// "1,2500" has four digits after the comma and stays 1.25 either way.
TEST(ContentCarVerdict, ParsesSpecNumbersLeniently) {
    struct Case {
        ordered_json raw;
        bool weight;
        bool power;
        std::optional<double> value;
    };
    // Units convert only under their own flag: 2755 lbs is about 1249.7 as a weight but stays 2755
    // as a power, and 184 kW becomes about 246.7 hp. A JSON zero gives the value 0.0, while null,
    // blank text and text without digits give no value, so callers can tell zero from unknown.
    const std::vector<Case> cases = {
        {"1,250 kg", true, false, 1250.0},
        {"1,250 kg", false, false, 1.25},
        {"1,2500", true, false, 1.25},
        {"2755 lbs", true, false, 2755 * 0.4536},
        {"2755 lbs", false, true, 2755.0},
        {"184 kW", false, true, 184 * 1.341},
        {"-3.5", false, false, -3.5},
        {"+.5", false, false, 0.5},
        {"approx 12.5 kg", true, false, 12.5},
        {"none", false, false, std::nullopt},
        {"  ", false, false, std::nullopt},
        {nullptr, false, false, std::nullopt},
        {0, true, false, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw.dump());
        const auto got = content::_parse_spec_number(c.raw, c.weight, c.power);
        // An assertion that ends the test is needed here, because the lines below dereference both
        // optionals and rely on the two agreeing about having a value.
        ASSERT_EQ(got.has_value(), c.value.has_value());
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *c.value);
        }
    }
}

}  // namespace
