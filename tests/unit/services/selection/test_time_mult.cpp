// The time multiplier a launch runs with: a stored one as it is, the base for ordinary cars, and
// for a car that must not race in the dark the largest whole multiplier that ends before dusk.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fixtures/game_folder.h"
#include "fixtures/temp_dir.h"
#include "fixtures/weather_tables.h"
#include "services/selection/time_mult.h"
#include "services/selection/time_of_day.h"

namespace selection = quelvar::selection;
using quelvar::testing::GameFolder;
using quelvar::testing::TempDir;
using quelvar::testing::weather_ini;
using quelvar::testing::weather_row;
using quelvar::testing::WeatherFixture;
using quelvar::testing::WeatherTables;
using selection::ordered_json;

namespace {

// The flag is text in these rows, and the two spellings differ in case on purpose: "FALSE" must
// read as false and not as true merely because the text isn't empty.
const ordered_json kNoNightCar = {{"ID", "vintage"}, {"no_night", "True"}};
const ordered_json kCar = {{"ID", "modern"}, {"no_night", "FALSE"}};

// The extra keys are merged last, so a "sun" among them replaces the 14:00 given here. The extra
// value has to be an object, since update() throws on other JSON types.
ordered_json race(ordered_json car, ordered_json extra = ordered_json::object()) {
    ordered_json selection = {{"car", std::move(car)}, {"sun", "14:00"}};
    selection.update(extra);
    return selection;
}

// A null season profile leaves the choice of season to the selection; a test passes one only to
// override it.
double mult_of(const ordered_json& drawn, std::optional<double> session, std::optional<double> base,
               const WeatherTables& tables, const ordered_json& season_profile = nullptr) {
    return selection::resolve_effective_time_mult(drawn, session, base, tables.content_rules, tables.classifier(),
                                                  season_profile);
}

}  // namespace

// A stored multiplier that reads as a number wins before the car or the season is looked at, so
// even the no_night car gets its 3. In the last case the default dusk of 20:20 leaves 380 minutes,
// room for 38 sessions of 10 minutes, so the base of 24 is the smaller value and stands.
TEST(SelectionTimeMult, StoredMultiplierOrTheBase) {
    const WeatherTables tables;
    struct Case {
        const char* label;
        ordered_json selection;
        std::optional<double> base;
        double expected;
    };
    const std::vector<Case> cases = {
        {"stored wins, also for a no_night car", race(kNoNightCar, {{"time_mult", 3}}), 24.0, 3.0},
        {"stored numeric text", race(kCar, {{"time_mult", " 2.5 "}}), 24.0, 2.5},
        {"stored text that is no number is ignored", race(kCar, {{"time_mult", "fast"}}), 6.0, 6.0},
        {"stored null is ignored", race(kCar, {{"time_mult", nullptr}}), 6.0, 6.0},
        {"an ordinary car keeps a fractional base", race(kCar), 0.5, 0.5},
        {"an ordinary car keeps a large base", race(kCar), 24.0, 24.0},
        {"no base counts as 24", race(kCar), std::nullopt, 24.0},
        {"no_night without a season keeps to the default dusk", race(kNoNightCar), 24.0, 24.0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(mult_of(c.selection, 10, c.base, tables), c.expected) << c.label;
    }
}

// The fit is the minutes from the start to dusk divided by the session length and cut to a whole
// number; the result is the smaller of fit and base, but at least 1. The snow season's dusk is
// 16:10, so a start at 14:00 leaves 130 minutes: 13 for a 10-minute session, 6 for 20 minutes.
TEST(SelectionTimeMult, NoNightCarsEndTheirSessionBeforeDusk) {
    const WeatherTables tables;
    struct Case {
        const char* label;
        ordered_json selection;
        std::optional<double> session;
        std::optional<double> base;
        double expected;
    };
    const ordered_json snow = {{"season_date_profile", "snow"}};
    // The snow record is copied before its start time is set, so the shared one stays without a
    // "sun" key for the other cases.
    const auto snow_at = [&](const char* sun) {
        ordered_json extra = snow;
        extra["sun"] = sun;
        return race(kNoNightCar, extra);
    };
    // A base of 100 or 200 is there to lift the cap so that the fit alone decides: an unreadable
    // start gives 250 minutes from noon, hence 25. Zero and negative sessions differ: 0 becomes
    // the default 10 and gives 13, while -5 is raised to 1 and gives 130.
    const std::vector<Case> cases = {
        {"default season: 380 minutes fit the base", race(kNoNightCar, {{"season_date_profile", "default"}}), 10, 24,
         24},
        {"snow season: 130 minutes over a 10-minute session", race(kNoNightCar, snow), 10, 24, 13},
        {"snow season, 20-minute session", race(kNoNightCar, snow), 20, 24, 6},
        {"five minutes before dusk", snow_at("16:05"), 10, 24, 1},
        {"after dusk", snow_at("17:00"), 10, 24, 1},
        {"unreadable start counts as noon", snow_at("soon"), 10, 100, 25},
        {"a fractional base truncates, never below 1", race(kNoNightCar, snow), 10, 0.5, 1},
        {"a base below the fit truncates", race(kNoNightCar, snow), 10, 7.9, 7},
        {"no session counts as 10 minutes", race(kNoNightCar, snow), std::nullopt, 200, 13},
        {"a zero session counts as 10 minutes", race(kNoNightCar, snow), 0, 200, 13},
        {"a negative session counts as 1 minute", race(kNoNightCar, snow), -5, 200, 130},
        {"a fractional session truncates", race(kNoNightCar, snow), 20.9, 200, 6},
        {"no start time counts as 14:00", {{"car", kNoNightCar}, {"season_date_profile", "snow"}}, 10, 200, 13},
        {"a profile record of the selection wins over its key",
         race(kNoNightCar, {{"season_profile", {{"dusk_time", "15:00"}}}, {"season_date_profile", "snow"}}), 10, 200,
         6},
        {"an empty profile record gives way to the key",
         race(kNoNightCar, {{"season_profile", ordered_json::object()}, {"season_date_profile", "snow"}}), 10, 200, 13},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(mult_of(c.selection, c.session, c.base, tables), c.expected) << c.label;
    }

    // A profile passed in overrides the selection's.
    EXPECT_DOUBLE_EQ(mult_of(race(kNoNightCar, snow), 10, 200, tables, "autumn_rain"), 13.0);
    // The record passed in moves dusk to 18:00, so 240 minutes over 10 give 24, where the
    // selection's own snow season would give 13.
    EXPECT_DOUBLE_EQ(mult_of(race(kNoNightCar, snow), 10, 200, tables, {{"dusk_time", "18:00"}}), 24.0);
    // Whatever the fit, start + multiplier x session never passes dusk.
    for (int start = 8 * 60; start < 17 * 60; start += 7) {
        // Steps of 7 minutes against a 12-minute session keep most starts from dividing evenly, so
        // rounding up instead of down would show as passing dusk.
        const ordered_json drawn =
            race(kNoNightCar, {{"season_date_profile", "snow"}, {"sun", selection::format_minutes_to_time(start)}});
        const double mult = mult_of(drawn, 12, 24, tables);
        // A multiplier of 1 is left out because it is the floor and may run past dusk: a start at
        // 16:03 ends at 16:15. A start at 13:50 has 140 minutes, so the multiplier is 11 and the
        // end 16:02, within the limit.
        if (mult > 1.0) {
            EXPECT_LE(start + mult * 12, 16 * 60 + 10) << start;
        }
    }
}

TEST(SelectionTimeMult, WithoutAStoredProfileTheWeatherDecidesAsInTheDraw) {
    // The list column says rain (summer, dusk 20:00), the weather's own file says snow: the draw
    // raced it in winter, so the winter dusk (16:10) limits the clock.
    TempDir dir;
    // The directory is declared first and so destroyed last, after the objects that were given its
    // path.
    GameFolder game(dir.path());
    game.add_weather(WeatherFixture("mod_blizzard", weather_ini("Blizzard", "11")));
    const WeatherTables tables(quelvar::testing::shipped_content_rules(), dir.path());

    // A code that two groups claim goes to snow, as the draw's season rule checks snow first.
    ordered_json overlapping_rules = tables.content_rules;
    // The rules were copied first, so the shared tables keep code 7 in the rain group alone and
    // both readings can be compared within one table of cases.
    overlapping_rules["weather_groups"]["snow_weather_types"].push_back("7");
    const WeatherTables overlapping(overlapping_rules, dir.path());

    struct Case {
        const char* label;
        // A pointer lets each case choose its rule tables; both sets are locals that outlive the
        // loop.
        const WeatherTables* tables;
        ordered_json weather;
        ordered_json extra;
        double expected;
    };
    // Starting at 14:00 with a 10-minute session, each expected value names one dusk: 13 is 16:10,
    // 36 is 20:00 and 38 is 20:20. The same row with code 7 gives 13 or 36 depending on whether
    // the weather's own file or the overlapping rules put it into snow. A season key that isn't
    // known is passed over and does not end in the default season.
    const std::vector<Case> cases = {
        {"the weather file's type, not the list column", &tables, weather_row("mod_blizzard", "7", "Modder"), {}, 13},
        {"snow before rain", &overlapping, weather_row("mod_rain", "7", "Modder"), {}, 13},
        {"summer rain keeps its own dusk", &tables, weather_row("mod_rain", "7", "Modder"), {}, 36},
        {"autumn dry races in autumn", &tables, weather_row("mod_fog", "20", "Modder"), {}, 13},
        {"a virtual weather by its table type", &tables, weather_row("base_rain", "", "Kunos"), {}, 36},
        {"a clear weather takes the default season", &tables, weather_row("3_clear", "15"), {}, 38},
        {"an unknown profile key leaves it to the weather",
         &tables,
         weather_row("mod_blizzard", "7", "Modder"),
         {{"season_date_profile", "monsoon"}},
         13},
        {"a stored key wins over the weather",
         &tables,
         weather_row("mod_blizzard", "7", "Modder"),
         {{"season_date_profile", "default"}},
         38},
    };
    for (const auto& c : cases) {
        // The case is const, so the weather goes into a copy. Assigning a key also turns the empty
        // extras into an object, which the merge in race() needs.
        ordered_json extra = c.extra;
        extra["weather"] = c.weather;
        EXPECT_DOUBLE_EQ(mult_of(race(kNoNightCar, extra), 10, 200, *c.tables), c.expected) << c.label;
    }
}

// The date is consulted only when there is neither a season nor a weather. It is trimmed before it
// is compared, and a date that no season lists ends at the default, the same as no date.
TEST(SelectionTimeMult, WithoutAWeatherTheDateDecides) {
    const WeatherTables tables;
    struct Case {
        const char* label;
        ordered_json extra;
        double expected;
    };
    // Start 19:00, session 10: default dusk 20:20 gives 8, summer rain's 20:00 would give 6.
    const std::vector<Case> cases = {
        {"the date shared by summer rain and default is default", {{"date", "2026-06-22"}}, 8},
        {"a winter date", {{"date", " 2026-02-09 "}}, 1},
        {"no date", ordered_json::object(), 8},
        {"a date of no season", {{"date", "2026-03-01"}}, 8},
    };
    for (const auto& c : cases) {
        ordered_json extra = c.extra;
        // At 19:00 the winter dusk of 16:10 has already passed, so the winter date gives the floor
        // of 1, clearly apart from the 8 of the default season.
        extra["sun"] = "19:00";
        EXPECT_DOUBLE_EQ(mult_of(race(kNoNightCar, extra), 10, 200, tables), c.expected) << c.label;
    }
    // A table in another order: the first entry with the date wins.
    ordered_json rules = tables.content_rules;
    // The order of entries survives because ordered_json keeps insertion order; a JSON type that
    // sorts its keys would put early_autumn first. Its dusk of 19:10 would give 10 / 10 = 1, while
    // late_summer's 19:30 gives 30 / 10 = 3.
    rules["season_date_rules"] = {{"late_summer", {{"date", "2026-08-30"}, {"dusk_time", "19:30"}}},
                                  {"early_autumn", {{"date", "2026-08-30"}, {"dusk_time", "19:10"}}},
                                  {"default", {{"date", "2026-06-22"}, {"dusk_time", "20:20"}}}};
    // The function is called directly because the helper above passes the tables' own rules, and
    // this case needs the altered ones.
    EXPECT_DOUBLE_EQ(
        selection::resolve_effective_time_mult(race(kNoNightCar, {{"sun", "19:00"}, {"date", "2026-08-30"}}), 10, 200,
                                               rules, tables.classifier()),
        3.0);
    // Without any table the window's own dusk (21:10) applies.
    EXPECT_DOUBLE_EQ(selection::resolve_effective_time_mult(race(kNoNightCar, {{"sun", "19:00"}}), 10, 200,
                                                            ordered_json::object(), tables.classifier()),
                     13.0);
    // Null rules behave like an empty object: 19:00 to 21:10 is 130 minutes, again 13.
    EXPECT_DOUBLE_EQ(selection::resolve_effective_time_mult(race(kNoNightCar, {{"sun", "19:00"}}), 10, 200, nullptr,
                                                            tables.classifier()),
                     13.0);
}
