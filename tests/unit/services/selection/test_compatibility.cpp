// The compatibility check of a drawn selection: each rule in its order, with the key it names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/constants.h"
#include "fixtures/weather_tables.h"
#include "services/selection/compatibility.h"

namespace content = quelvar::content;
namespace selection = quelvar::selection;
using content::ordered_json;
using content::WhitelistRow;
using quelvar::config::DLC_LABELS;

namespace {

// The weather's classes come from its ID: an ID naming rain rains, one naming snow snows.
selection::WeatherFlags flags_by_id(const WhitelistRow& row) {
    // The search is case-sensitive and matches anywhere in the ID, so a test picks the weather's
    // class through the ID alone: "rain" sets is_rain, "snow" sets is_snow, and "clear" or
    // "sol_clear" sets neither.
    const std::string id = content::row_text(row, "ID");
    return {{"is_rain", id.find("rain") != std::string::npos}, {"is_snow", id.find("snow") != std::string::npos}};
}

// Summer days run to 20:20, snow days end at 16:10: 18:00 is day in the one and night in the other.
const ordered_json kRules = {
    {"season_date_rules",
     {{"default", {{"date", "2026-06-22"}, {"night_chance", 0.5}, {"dawn_time", "05:20"}, {"dusk_time", "20:20"}}},
      {"snow", {{"date", "2026-02-09"}, {"night_chance", 0.2}, {"dawn_time", "08:50"}, {"dusk_time", "16:10"}}}}},
};

// The ID decides the class through flags_by_id, while the author decides whether the mode accepts
// the weather, so a case can vary one without touching the other.
WhitelistRow listed_weather(const char* id, const char* author) { return {{"ID", id}, {"Author", author}}; }

// All three flags start as "FALSE" and the listed ones are then overwritten, so an outcome depends
// only on the flags a case names. A misspelt flag raises no error: row[flag] adds a new column and
// the intended flag stays "FALSE".
WhitelistRow flagged(const char* id, std::initializer_list<const char*> set_flags) {
    WhitelistRow row = {{"ID", id}, {"no_night", "FALSE"}, {"no_rain", "FALSE"}, {"no_snow", "FALSE"}};
    for (const char* flag : set_flags) row[flag] = "TRUE";
    return row;
}

// The default track and car have no flag on, so a case that leaves them out can be refused only
// because of its weather. The sun is a time of day written as "HH:MM".
ordered_json race(WhitelistRow weather_row, const char* sun, WhitelistRow track = flagged("track", {}),
                  WhitelistRow car = flagged("car", {})) {
    return {{"car", car}, {"track", track}, {"weather", weather_row}, {"sun", sun}};
}

// Each case is one full call with its expected key. The cases follow the order of the rules,
// because a selection that breaks several rules reports only the first, and a later rule is
// reached only when the earlier ones pass.
TEST(SelectionCompatibility, RulesInTheirOrderWithTheirKeys) {
    // Rules 1 and 2 answer with the weather key, 3 to 5 with the tracks key and 6 to 8 with the
    // cars key. The key alone does not tell which rule of a group failed, so the single-rule cases
    // set just one flag.
    const std::string weather_key = "msgbox_no_compatible_weather";
    const std::string tracks_key = "msgbox_no_compatible_tracks";
    const std::string cars_key = "msgbox_no_compatible_cars";
    // These three carry a stock author and so pass rule 1 in the default mode, which lets a case
    // get as far as the track and car rules. Their IDs make them dry, rainy and snowy for
    // flags_by_id.
    const auto kunos_clear = listed_weather("clear", "Kunos");
    const auto kunos_rain = listed_weather("rain", "Kunos");
    const auto kunos_snow = listed_weather("snow", "Kunos");
    // A key of nullopt means the selection must pass. With enforce off, the mode no longer
    // restricts which weather is accepted.
    struct Case {
        const char* label;
        ordered_json selection;
        const char* mode;
        bool enforce;
        std::optional<std::string> key;
    };
    // Times are judged against kRules: 20:19 is one minute before the default dusk of 20:20 and
    // still day, while 04:00 lies before the 05:20 dawn and is night. For the order, rain at 22:00
    // with a no_rain track and a no_night car breaks rules 4 and 6, and the track's key wins.
    // Modes are read without regard to blanks or capitals, so " PURE_LCS " works, and the unknown
    // "sol" falls back to default.
    const std::vector<Case> cases = {
        // Rule 1: stock weathers only in the default mode.
        {"stock weather, blanks around Kunos", race(listed_weather("clear", " Kunos "), "12:00"), "default", true,
         std::nullopt},
        {"stock weather by Origin", race({{"ID", "clear"}, {"Origin", "Kunos"}}, "12:00"), "default", true,
         std::nullopt},
        {"pack weather in the default mode", race(listed_weather("clear", "DLC2"), "12:00"), "default", true, weather_key},
        {"mod weather in the default mode", race(listed_weather("sol_clear", "Peter Boese"), "12:00"), "default", true,
         weather_key},
        {"lower-case kunos is no stock author", race(listed_weather("clear", "kunos"), "12:00"), "default", true,
         weather_key},
        {"an unknown mode is the default mode", race(listed_weather("sol_clear", "Peter Boese"), "12:00"), "sol", true,
         weather_key},
        {"no weather at all", {{"car", flagged("car", {})}, {"track", flagged("track", {})}, {"sun", "12:00"}},
         "default", true, weather_key},
        // Rule 2: mod weathers only in the Pure modes.
        {"mod weather in pure", race(listed_weather("sol_clear", "Peter Boese"), "12:00"), "pure", true, std::nullopt},
        {"mod weather in pure_lcs", race(listed_weather("sol_clear", "Peter Boese"), "12:00"), " PURE_LCS ", true,
         std::nullopt},
        {"stock weather in pure", race(kunos_clear, "12:00"), "pure", true, weather_key},
        {"pack weather in pure", race(listed_weather("clear", "DLC11"), "12:00"), "pure_lcs", true, weather_key},
        {"weather without author in pure", race(listed_weather("clear", ""), "12:00"), "pure", true, weather_key},
        // Without the mode check any weather passes rules 1 and 2.
        {"stock weather in pure, mode not enforced", race(kunos_clear, "12:00"), "pure", false, std::nullopt},
        {"mod weather in default, mode not enforced", race(listed_weather("clear", "Mod"), "12:00"), "default", false,
         std::nullopt},
        {"no weather, mode not enforced", {{"sun", "12:00"}}, "default", false, std::nullopt},
        // Rules 3 to 5: the track.
        {"night on a no_night track", race(kunos_clear, "22:00", flagged("t", {"no_night"})), "default", true,
         tracks_key},
        {"day on a no_night track", race(kunos_clear, "20:19", flagged("t", {"no_night"})), "default", true,
         std::nullopt},
        {"rain on a no_rain track", race(kunos_rain, "12:00", flagged("t", {"no_rain"})), "default", true,
         tracks_key},
        {"rain on a no_snow track", race(kunos_rain, "12:00", flagged("t", {"no_snow"})), "default", true,
         std::nullopt},
        {"snow on a no_snow track", race(kunos_snow, "12:00", flagged("t", {"no_snow"})), "default", true,
         tracks_key},
        {"track flag in any case", race(kunos_rain, "12:00", {{"ID", "t"}, {"no_rain", " true "}}), "default", true,
         tracks_key},
        // Rules 6 to 8: the car.
        {"night in a no_night car", race(kunos_clear, "04:00", flagged("t", {}), flagged("c", {"no_night"})),
         "default", true, cars_key},
        {"rain in a no_rain car", race(kunos_rain, "12:00", flagged("t", {}), flagged("c", {"no_rain"})), "default",
         true, cars_key},
        {"snow in a no_snow car", race(kunos_snow, "12:00", flagged("t", {}), flagged("c", {"no_snow"})), "default",
         true, cars_key},
        {"snow in a no_rain car", race(kunos_snow, "12:00", flagged("t", {}), flagged("c", {"no_rain"})), "default",
         true, std::nullopt},
        // The first failing rule decides.
        {"weather before track", race(listed_weather("clear", "DLC1"), "22:00", flagged("t", {"no_night"})), "default",
         true, weather_key},
        {"track before car at night",
         race(kunos_clear, "22:00", flagged("t", {"no_night"}), flagged("c", {"no_night"})), "default", true,
         tracks_key},
        {"track rain before car night",
         race(kunos_rain, "22:00", flagged("t", {"no_rain"}), flagged("c", {"no_night"})), "default", true,
         tracks_key},
        // Night depends on the weather's season.
        {"18:00 is day in summer", race(kunos_clear, "18:00", flagged("t", {"no_night"})), "default", true,
         std::nullopt},
        {"18:00 is night in snow", race(kunos_snow, "18:00", flagged("t", {"no_night"})), "default", true,
         tracks_key},
        // Empty or missing track and car have no flag on.
        {"empty track and car", race(kunos_snow, "23:00", ordered_json::object(), ordered_json::object()), "default",
         true, std::nullopt},
        {"no track or car", {{"weather", kunos_rain}, {"sun", "23:00"}}, "default", true, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto check = selection::validate_selection_compatibility(c.selection, c.mode, DLC_LABELS, kRules,
                                                                       flags_by_id, c.enforce);
        // The expected key is an optional, so a passing check must carry no key at all; an empty
        // string would not equal nullopt.
        EXPECT_EQ(check.error_key, c.key) << c.label;
        // ok() has to agree with the key: true exactly when there is none.
        EXPECT_EQ(check.ok(), !c.key.has_value()) << c.label;
    }
}

// Here the season comes from the shipped tables, not from the ID. At 17:00 a clear summer day,
// ending at 20:20, is still light, while snow and drizzle days ended at 16:10, so the same time
// trips no_night. The fog case sets no_rain on both track and car to show that neither rule fires.
TEST(SelectionCompatibility, WithTheShippedWeatherTables) {
    using quelvar::testing::weather_row;
    const quelvar::testing::WeatherTables tables;
    struct Case {
        const char* label;
        ordered_json selection;
        std::optional<std::string> key;
    };
    // Shipped seasons: summer days end at 20:20, autumn and snow days at 16:10.
    const std::vector<Case> cases = {
        {"clear evening on a no_night track", race(weather_row("3_clear", "15"), "17:00", flagged("t", {"no_night"})),
         std::nullopt},
        {"snow evening on a no_night track", race(weather_row("snow", "10"), "17:00", flagged("t", {"no_night"})),
         "msgbox_no_compatible_tracks"},
        {"drizzle evening in a no_night car",
         race(weather_row("drizzle", "3"), "17:00", flagged("t", {}), flagged("c", {"no_night"})),
         "msgbox_no_compatible_cars"},
        {"rain in a no_rain car", race(weather_row("rain", "7"), "12:00", flagged("t", {}), flagged("c", {"no_rain"})),
         "msgbox_no_compatible_cars"},
        {"fog is no rain",
         race(weather_row("fog", "20"), "12:00", flagged("t", {"no_rain"}), flagged("c", {"no_rain"})), std::nullopt},
        {"sleet on a no_snow track", race(weather_row("sleet", "13"), "12:00", flagged("t", {"no_snow"})),
         "msgbox_no_compatible_tracks"},
    };
    for (const auto& c : cases) {
        // Rules and classifier come from the same tables, so the class of a weather and the season
        // looked up for it fit together. The mode is default throughout, so each row must pass as
        // stock weather before a track or car rule can answer.
        const auto check = selection::validate_selection_compatibility(c.selection, "default", DLC_LABELS,
                                                                       tables.content_rules, tables.classifier());
        EXPECT_EQ(check.error_key, c.key) << c.label;
    }
}

TEST(SelectionCompatibility, LeavesTheSelectionAsItWas) {
    // Rain on a no_rain track is refused by a track rule, so the check has already read the
    // weather, the time and the track by the time it answers.
    const ordered_json selection = race(listed_weather("rain", "Kunos"), "12:00", flagged("t", {"no_rain"}));
    // Taken before the call, as the state the selection is compared with afterwards.
    const ordered_json copy = selection;
    EXPECT_FALSE(selection::validate_selection_compatibility(selection, "default", DLC_LABELS, kRules,
                                                             flags_by_id)
                     .ok());
    EXPECT_EQ(selection, copy);
}

}  // namespace
