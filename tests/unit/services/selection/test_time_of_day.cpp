// Start times and season dates: time texts, the day and night windows of a season, the season
// profile of a weather, the race-date timestamp and the start-time choice with its draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "fixtures/weather_tables.h"
#include "services/selection/time_of_day.h"

namespace selection = quelvar::selection;
namespace values = quelvar::values;
using quelvar::testing::shipped_content_rules;
using quelvar::testing::weather_row;
using quelvar::testing::WeatherTables;
using selection::ordered_json;

namespace {

// Builds a season profile that holds only dawn and dusk, so a test can set the exact edges of the
// day. The tests pass it wherever a profile key such as "snow" is also accepted.
ordered_json window(std::string dawn, std::string dusk) { return {{"dawn_time", dawn}, {"dusk_time", dusk}}; }

const ordered_json kLowVisibility = {{"is_low_visibility", true}};
// The blanks around the flag are deliberate: the start-time choice must read it with the same
// trimming that is_flag_enabled shows below, or this car would be treated as an ordinary one.
const ordered_json kNoNightCarSpaced = {{"ID", "vintage"}, {"no_night", " true "}};

}  // namespace

TEST(SelectionTimeText, ParsesTimesToMinutes) {
    struct Case {
        ordered_json value;
        std::int64_t minutes;
    };
    // The parser reads loosely and does not limit the range: "25:00" gives 1500 and "7:75" gives 7
    // * 60 + 75 = 495. Seconds are dropped, and a bare whole number counts as hours. Whatever
    // cannot be read, fractions and booleans included, becomes 720, which is noon, so a caller
    // cannot tell a bad text from a real "12:00".
    const std::vector<Case> cases = {
        {"14:00", 840},  {" 7:5 ", 425},  {"7", 420},  {7, 420},      {"07:30:45", 450},
        {"24:00", 1440}, {"25:00", 1500}, {"-1", -60}, {"7:75", 495}, {" 7 : 05 ", 425},
        {"7.5", 720},    {7.5, 720},      {"", 720},   {"noon", 720}, {nullptr, 720},
        {"7:", 720},     {":30", 720},    {true, 720}, {"0x10", 720}, {"99999999999999999999:00", 720},
    };
    for (const auto& c : cases) EXPECT_EQ(selection::parse_time_to_minutes(c.value), c.minutes) << c.value.dump();
}

TEST(SelectionTimeText, FormatsAndNormalizesTimes) {
    // Formatting wraps around the day in both directions. 1500 leaves 60 and reads "01:00", while
    // -1441 lies one day and one minute back and reads "23:59". A plain remainder would stay
    // negative in C++, hence the cases below zero.
    const std::vector<std::pair<std::int64_t, std::string>> formatted = {
        {0, "00:00"},  {1439, "23:59"}, {1440, "00:00"},  {1500, "01:00"},
        {-1, "23:59"}, {-30, "23:30"},  {-1441, "23:59"},
    };
    for (const auto& [minutes, text] : formatted)
        EXPECT_EQ(selection::format_minutes_to_time(minutes), text) << minutes;

    // Normalizing is stricter than parsing: minutes need two digits, so "7:5" becomes "12:00" here
    // although the parser reads it as 425. Only the shape is checked, not the range, which is why
    // "99:99" passes unchanged.
    const std::vector<std::pair<ordered_json, std::string>> normalized = {
        {"7:05", "07:05"},     {" 14:00 ", "14:00"}, {"99:99", "99:99"}, {"7:5", "12:00"},
        {"07:05:00", "12:00"}, {"", "12:00"},        {705, "12:00"},     {nullptr, "12:00"},
        {"123:00", "12:00"},   {"ab:cd", "12:00"},   {"-7:05", "12:00"},
    };
    for (const auto& [value, text] : normalized)
        EXPECT_EQ(selection::normalize_session_time(value), text) << value.dump();

    // The grid has one entry per minute of the day, and its index is the minute itself: 320 = 5 *
    // 60 + 20 gives "05:20".
    const auto grid = selection::get_all_session_times();
    ASSERT_EQ(grid.size(), 1440u);
    EXPECT_EQ(grid.front(), "00:00");
    EXPECT_EQ(grid[320], "05:20");
    EXPECT_EQ(grid.back(), "23:59");
    // Text order equals time order only because hours and minutes are padded to two digits.
    EXPECT_TRUE(std::is_sorted(grid.begin(), grid.end()));
    EXPECT_EQ(std::set<std::string>(grid.begin(), grid.end()).size(), 1440u);
}

TEST(SelectionTimeText, RowFlagsReadTrueInAnyCase) {
    const ordered_json row = {{"a", "TRUE"}, {"b", " true "}, {"c", "yes"}, {"d", true}, {"e", false}, {"f", nullptr}};
    EXPECT_TRUE(selection::is_flag_enabled(row, "a"));
    EXPECT_TRUE(selection::is_flag_enabled(row, "b"));
    EXPECT_FALSE(selection::is_flag_enabled(row, "c"));
    EXPECT_TRUE(selection::is_flag_enabled(row, "d"));  // a stored boolean reads as "True"
    EXPECT_FALSE(selection::is_flag_enabled(row, "e"));
    EXPECT_FALSE(selection::is_flag_enabled(row, "f"));
    EXPECT_FALSE(selection::is_flag_enabled(row, "missing"));
    EXPECT_FALSE(selection::is_flag_enabled(nullptr, "a"));
    // Texts near "true", the white space of any script trimmed as everywhere else.
    const ordered_json near = {{"tab", "\ttrue\r\n"}, {"nbsp", "\u00a0TRUE\u00a0"}, {"truer", "truer"},  {"tru", "tru"},
                               {"inner", "t rue"},    {"vt", "\x0btrue\x0c"},       {"sep", "\x1ctrue"}, {"empty", ""}};
    EXPECT_TRUE(selection::is_flag_enabled(near, "tab"));
    EXPECT_TRUE(selection::is_flag_enabled(near, "nbsp"));
    EXPECT_TRUE(selection::is_flag_enabled(near, "vt"));
    // The \x1c separator is not trimmed although tab, vertical tab, form feed and no-break space
    // are, so "sep" keeps its first character and fails to match. A blank inside the word is not
    // removed either.
    for (const char* key : {"truer", "tru", "inner", "sep", "empty"})
        EXPECT_FALSE(selection::is_flag_enabled(near, key)) << key;
}

TEST(SelectionSeasonWindow, ComesFromTheProfileWithItsOwnFallbacks) {
    const ordered_json& rules = shipped_content_rules();
    using Window = std::pair<std::int64_t, std::int64_t>;
    struct Case {
        const char* label;
        ordered_json rules;
        ordered_json profile;
        Window daylight;
    };
    // An absent or empty field takes the fallback 320 or 1270, and that dusk differs from the 1220
    // of the default entry. A text of blanks is not empty: it goes on to be parsed, is unreadable
    // there and yields 720.
    const std::vector<Case> cases = {
        {"a record", rules, window("06:00", "19:30"), {360, 1170}},
        {"a key", rules, "snow", {530, 970}},
        {"none takes the default entry", rules, nullptr, {320, 1220}},
        {"an unknown key takes the default entry", rules, "monsoon", {320, 1220}},
        {"missing dawn and dusk", rules, {{"date", "2026-01-01"}}, {320, 1270}},
        {"empty dawn and dusk", rules, window("", ""), {320, 1270}},
        {"blank dusk is unreadable", rules, window("06:00", "  "), {360, 720}},
        {"no content rules", ordered_json::object(), nullptr, {320, 1270}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(selection::get_season_daylight_window_minutes(c.rules, c.profile), c.daylight);
        // The night window is the daylight pair swapped: it starts at dusk and ends at dawn. For
        // an ordinary season the start is therefore the larger number, and users of the pair must
        // handle the wrap over midnight.
        EXPECT_EQ(selection::get_night_time_window_minutes(c.rules, c.profile),
                  Window(c.daylight.second, c.daylight.first));
    }
}

TEST(SelectionSeasonWindow, NightTestAcrossAndWithinTheDay) {
    const ordered_json& rules = shipped_content_rules();
    struct Case {
        ordered_json profile;
        const char* hour;
        bool night;
    };
    // Dusk belongs to the night and dawn to the day: with 05:20 and 20:20, the minute 20:20 is
    // night and 05:20 is not. When dusk comes before dawn, as in the 20:00 and 06:00 windows, the
    // night lies inside one day and runs from 06:00 through 19:59.
    const std::vector<Case> cases = {
        {"default", "20:20", true},
        {"default", "20:19", false},
        {"default", "05:19", true},
        {"default", "05:20", false},
        {"default", "00:00", true},
        {"snow", "16:10", true},
        {window("12:00", "12:00"), "03:00", false},  // dawn meeting dusk: no night at all
        {window("20:00", "06:00"), "06:00", true},
        {window("20:00", "06:00"), "19:59", true},
        {window("20:00", "06:00"), "20:00", false},
        {window("20:00", "06:00"), "05:59", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(selection::is_night_hour(c.hour, rules, c.profile), c.night) << c.profile.dump() << " " << c.hour;
    }
    // Leaving out the profile selects the default season. Its night is 1440 - 1220 = 220 minutes
    // before midnight plus 320 after it, 540 in all.
    int night_minutes = 0;
    for (const auto& time : selection::get_all_session_times()) night_minutes += selection::is_night_hour(time, rules);
    EXPECT_EQ(night_minutes, 540);
}

TEST(SelectionSeasonWindow, SafeDaylightForANoNightCarIncludesBothEnds) {
    const ordered_json& rules = shipped_content_rules();
    struct Case {
        ordered_json profile;
        ordered_json flags;
        const char* hour;
        bool safe;
    };
    // Safe daylight ends 20 minutes before dusk: 20:20 gives 20:00 and the snow dusk 16:10 gives
    // 15:50. Low visibility also moves the start 15 minutes past dawn, so 05:20 becomes 05:35 and
    // 08:50 becomes 09:05. Both limits are themselves safe, and a flag stored as false adds no
    // delay.
    const std::vector<Case> cases = {
        {"default", nullptr, "05:20", true},         {"default", nullptr, "20:00", true},
        {"default", nullptr, "05:19", false},        {"default", nullptr, "20:01", false},
        {"default", kLowVisibility, "05:34", false}, {"default", kLowVisibility, "05:35", true},
        {"default", kLowVisibility, "20:00", true},  {"snow", kLowVisibility, "09:05", true},
        {"snow", kLowVisibility, "09:04", false},    {"snow", kLowVisibility, "15:50", true},
        {"snow", kLowVisibility, "15:51", false},    {"snow", {{"is_low_visibility", false}}, "08:50", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(selection::is_safe_daylight_for_car(c.hour, rules, c.profile, c.flags), c.safe)
            << c.profile.dump() << " " << c.flags.dump() << " " << c.hour;
    }
    // The fifth argument replaces the margin before dusk: 1220 - 90 = 1130, or 18:50, so 19:00 is
    // too late.
    EXPECT_FALSE(selection::is_safe_daylight_for_car("19:00", rules, "default", nullptr, 90));
    // The sixth argument replaces the delay after dawn in low visibility. With 0 the day opens at
    // 05:20 even though the flag is set.
    EXPECT_TRUE(selection::is_safe_daylight_for_car("05:20", rules, "default", kLowVisibility, 20, 0));
}

TEST(SelectionSeasonProfile, KeyFollowsTheWeatherAndAValidOverride) {
    const WeatherTables tables;
    const auto classify = tables.classifier();
    struct Case {
        const char* label;
        ordered_json row;
        ordered_json override_key;
        const char* key;
        const char* date;
        double night_chance;
    };
    // Type 24 is listed as rain without a season of its own. The check after the loop shows that
    // such rain falls to autumn_rain.
    ordered_json extra_rain_rules = tables.content_rules;
    extra_rain_rules["weather_groups"]["rain_weather_types"] = {"24"};
    // An override is trimmed, compared without regard to case and may be a short word: both
    // "Autumn " and "rain" lead to autumn_rain. One that names no known profile leaves the choice
    // to the weather.
    const std::vector<Case> cases = {
        {"snow", weather_row("s", "10"), nullptr, "snow", "2026-02-09", 0.2},
        {"summer rain", weather_row("r", "7"), nullptr, "summer_rain", "2026-06-22", 0.2},
        {"autumn rain", weather_row("d", "4"), nullptr, "autumn_rain", "2026-10-20", 0.3},
        {"autumn dry races in autumn", weather_row("f", "20"), nullptr, "autumn_rain", "2026-10-20", 0.3},
        {"clear", weather_row("c", "15"), nullptr, "default", "2026-06-22", 0.5},
        {"no weather", nullptr, nullptr, "default", "2026-06-22", 0.5},
        {"override in another case with a blank", weather_row("r", "7"), "Autumn ", "autumn_rain", "2026-10-20", 0.3},
        {"override rain", weather_row("c", "15"), "rain", "autumn_rain", "2026-10-20", 0.3},
        {"override by key", weather_row("c", "15"), "SNOW", "snow", "2026-02-09", 0.2},
        {"unknown override is ignored", weather_row("r", "7"), "monsoon", "summer_rain", "2026-06-22", 0.2},
        {"empty override is ignored", weather_row("s", "10"), "", "snow", "2026-02-09", 0.2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto profile = selection::get_season_date_profile(c.row, tables.content_rules, classify, c.override_key);
        EXPECT_EQ(profile["key"], c.key);
        EXPECT_EQ(profile["date"], c.date);
        EXPECT_DOUBLE_EQ(profile["night_chance"].get<double>(), c.night_chance);
    }

    // The classifier has to come from tables built with the extended list, since the classes of a
    // row are worked out there and not in the profile lookup.
    const WeatherTables extra(extra_rain_rules);
    EXPECT_EQ(
        selection::get_season_date_profile(weather_row("x", "24"), extra.content_rules, extra.classifier())["key"],
        "autumn_rain");

    const auto snow = selection::get_season_date_profile(weather_row("s", "10"), tables.content_rules, classify);
    const ordered_json expected = {
        {"key", "snow"},         {"date", "2026-02-09"}, {"night_chance", 0.2}, {"ambient_temperature", 0},
        {"road_temperature", 0}, {"dawn_time", "08:50"}, {"dusk_time", "16:10"}};
    // Comparing the dumped texts also fixes the order of the entries and the number types: a
    // temperature of 0.0 or a moved key would fail, which comparing single fields would not show.
    EXPECT_EQ(snow.dump(), expected.dump());
}

TEST(SelectionSeasonProfile, FieldsFallBackOneByOne) {
    const WeatherTables tables;
    const auto classify = tables.classifier();
    const ordered_json snow_row = weather_row("s", "10");
    // Replaces the whole season table while the weather stays snow, so a change in the result
    // comes from the table or the override alone.
    const auto profile_of = [&](const ordered_json& season_rules, const ordered_json& override_key = nullptr) {
        ordered_json rules = tables.content_rules;
        rules["season_date_rules"] = season_rules;
        return selection::get_season_date_profile(snow_row, rules, classify, override_key);
    };

    // Content values win where usable, converted loosely; each bad field takes the built-in value.
    const auto odd = profile_of({{"snow",
                                  {{"date", " 2027-01-15 "},
                                   {"night_chance", 1.7},
                                   {"ambient_temperature", "-3.9"},
                                   {"road_temperature", "cold"},
                                   {"dawn_time", ""}}}});
    EXPECT_EQ(odd["date"], "2027-01-15");
    // A chance is clamped to the range 0 to 1, so 1.7 becomes 1.0.
    EXPECT_DOUBLE_EQ(odd["night_chance"].get<double>(), 1.0);
    // Numeric text is accepted for a temperature and cut toward zero: "-3.9" gives -3, where
    // rounding down would give -4.
    EXPECT_EQ(odd["ambient_temperature"], -3);
    EXPECT_EQ(odd["road_temperature"], 0);
    EXPECT_EQ(odd["dawn_time"], "08:50");
    EXPECT_EQ(odd["dusk_time"], "16:10");

    const auto bad_chance = profile_of({{"snow", {{"night_chance", "often"}}}});
    EXPECT_DOUBLE_EQ(bad_chance["night_chance"].get<double>(), 0.2);
    // Text that reads as a number is used and then clamped, whereas "often" above falls back to
    // the built-in 0.2.
    EXPECT_DOUBLE_EQ(profile_of({{"snow", {{"night_chance", "-0.4"}}}})["night_chance"].get<double>(), 0.0);

    // An empty entry keeps its key but reads the table's default entry, then the built-in snow.
    const auto empty_snow = profile_of({{"snow", ordered_json::object()}, {"default", {{"date", "2026-08-01"}}}});
    EXPECT_EQ(empty_snow["key"], "snow");
    EXPECT_EQ(empty_snow["date"], "2026-08-01");
    // The default entry has no dusk, so the value comes from the built-in snow profile. The
    // built-in default would have given 20:20.
    EXPECT_EQ(empty_snow["dusk_time"], "16:10");

    // A profile known only to the content rules falls back on the built-in default.
    const auto monsoon = profile_of({{"monsoon", {{"date", "2026-07-01"}, {"night_chance", 0.1}}}}, "monsoon");
    // The override counts here because the table has an entry of that name. The same word is
    // ignored in the previous test, where the table has none.
    EXPECT_EQ(monsoon["key"], "monsoon");
    EXPECT_EQ(monsoon["date"], "2026-07-01");
    EXPECT_EQ(monsoon["ambient_temperature"], 25);
    EXPECT_EQ(monsoon["dusk_time"], "20:20");

    // Without a season table the built-in profiles hold and every override is ignored.
    for (const ordered_json& table : {ordered_json::object(), ordered_json(nullptr)}) {
        // With a filled table "autumn" would win over the snow weather. Here the weather alone
        // decides.
        const auto built_in = profile_of(table, "autumn");
        EXPECT_EQ(built_in["key"], "snow");
        EXPECT_EQ(built_in["date"], "2026-02-09");
        EXPECT_EQ(built_in["dawn_time"], "08:50");
    }
}

TEST(SelectionSeasonDate, TimestampOfTheDateAtMidnightUtc) {
    // The year needs four digits, month and day one or two, and blanks around the date are
    // trimmed. Anything else takes the fallback 1784678400, which is 2026-07-22. A day that does
    // not exist, such as 2026-02-30, is refused and not rolled over into March.
    const std::vector<std::pair<ordered_json, std::int64_t>> cases = {
        {"2026-02-09", 1770595200},  {" 2026-2-9 ", 1770595200}, {"2026-06-22", 1782086400},
        {"2000-02-29", 951782400},   {"1970-01-01", 0},          {"2026-02-30", 1784678400},
        {"09-02-2026", 1784678400},  {"2026/02/09", 1784678400}, {"26-02-09", 1784678400},
        {"2026-02-09x", 1784678400}, {nullptr, 1784678400},      {"", 1784678400},
        {"2026-123-01", 1784678400},
    };
    for (const auto& [date, timestamp] : cases) {
        EXPECT_EQ(selection::get_season_date_timestamp(date), timestamp) << date.dump();
    }
}

TEST(SelectionStartTime, NoNightCarsGetSafeDaylightAndTheExclusionGivesWay) {
    const ordered_json& rules = shipped_content_rules();
    auto rng = values::Mt19937::from_text_key("no night");

    // One safe minute: excluding it still gives it.
    const ordered_json narrow = window("10:00", "10:20");
    EXPECT_EQ(selection::choose_time_for_season_profile(rules, narrow, rng, false, "10:00", kNoNightCarSpaced), "10:00");

    // Three safe minutes: the excluded one never comes, the others do.
    std::set<std::string> seen;
    // The window leaves 13:59, 14:00 and 14:01. With 200 draws, missing one of the permitted
    // minutes is practically impossible, and the fixed text key makes the outcome repeatable.
    for (int i = 0; i < 200; ++i) {
        seen.insert(*selection::choose_time_for_season_profile(rules, window("13:59", "14:21"), rng, false, "14:00",
                                                               kNoNightCarSpaced));
    }
    EXPECT_EQ(seen, (std::set<std::string>{"13:59", "14:01"}));
    // A text no minute reads as excludes nothing.
    seen.clear();
    // The parser would take "14:0" as 14:00, but the exclusion does not read that loosely, so
    // 14:00 stays in the choice.
    for (int i = 0; i < 200; ++i) {
        seen.insert(*selection::choose_time_for_season_profile(rules, window("13:59", "14:21"), rng, false, "14:0",
                                                               kNoNightCarSpaced));
    }
    EXPECT_EQ(seen, (std::set<std::string>{"13:59", "14:00", "14:01"}));

    // Every pick is safe daylight for the weather, whatever the night chance says.
    ordered_json snow = rules["season_date_rules"]["snow"];
    // A chance of 1.0 would send an ordinary car into the night. The no_night flag has to be
    // decided before the chance is looked at.
    snow["night_chance"] = 1.0;
    for (int i = 0; i < 300; ++i) {
        const auto time =
            selection::choose_time_for_season_profile(rules, snow, rng, false, {}, kNoNightCarSpaced, kLowVisibility);
        // The start time is optional, so this must stop the test before the value is dereferenced.
        ASSERT_TRUE(time.has_value());
        EXPECT_TRUE(selection::is_safe_daylight_for_car(*time, rules, snow, kLowVisibility)) << *time;
    }

    // No safe minute at all: nothing, and nothing drawn.
    auto twin = values::Mt19937::from_text_key("none");
    // Both generators start from the same key, so equal next numbers prove that the call consumed
    // nothing. Dusk at 10:10 puts the last safe minute at 09:50, before dawn, and the choice is
    // empty.
    auto none_rng = values::Mt19937::from_text_key("none");
    EXPECT_FALSE(
        selection::choose_time_for_season_profile(rules, window("10:00", "10:10"), none_rng, false, {}, kNoNightCarSpaced)
            .has_value());
    EXPECT_EQ(none_rng.next_u32(), twin.next_u32());
}

TEST(SelectionStartTime, AvoidingTheNightKeepsToTheDay) {
    const ordered_json& rules = shipped_content_rules();
    auto rng = values::Mt19937::from_text_key("avoid night");
    // The car's flag reads as false, so the fourth argument alone keeps the night out. The whole
    // day up to dusk is then open, without the margin a no_night car gets.
    const ordered_json car = {{"ID", "modern"}, {"no_night", "FALSE"}};
    for (int i = 0; i < 300; ++i) {
        const auto time = selection::choose_time_for_season_profile(rules, "snow", rng, true, {}, car);
        ASSERT_TRUE(time.has_value());
        EXPECT_FALSE(selection::is_night_hour(*time, rules, "snow")) << *time;
    }
    // A season that is night all day long leaves nothing to avoid it with.
    EXPECT_FALSE(selection::choose_time_for_season_profile(rules, window("24:00", "00:00"), rng, true).has_value());
}

TEST(SelectionStartTime, TheNightChanceSplitsNightAndDay) {
    const ordered_json& rules = shipped_content_rules();
    auto rng = values::Mt19937::from_text_key("night chance");
    // Returns the share of night starts together with the number of different times seen. Each
    // draw must yield a time, because the result is dereferenced unchecked.
    const auto night_share = [&](const ordered_json& profile, int draws) {
        int nights = 0;
        std::set<std::string> distinct;
        for (int i = 0; i < draws; ++i) {
            const auto time = selection::choose_time_for_season_profile(rules, profile, rng);
            distinct.insert(*time);
            nights += selection::is_night_hour(*time, rules, profile);
        }
        return std::pair{static_cast<double>(nights) / draws, distinct.size()};
    };
    ordered_json profile = rules["season_date_rules"]["default"];
    profile["night_chance"] = 0;
    EXPECT_EQ(night_share(profile, 500).first, 0.0);
    profile["night_chance"] = 1;
    EXPECT_EQ(night_share(profile, 500).first, 1.0);
    profile["night_chance"] = 0.2;
    // For 6000 draws the standard deviation is about 0.005, so the tolerance is nearly five of
    // them. Fewer draws would need a wider tolerance.
    EXPECT_NEAR(night_share(profile, 6000).first, 0.2, 0.025);
    // Only a number counts as a chance; anything else, and a key, is an even split.
    profile["night_chance"] = "1";
    EXPECT_NEAR(night_share(profile, 4000).first, 0.5, 0.03);
    // Passing the key does not look up the chance of the snow profile: the split is even, although
    // the dawn and dusk of snow still apply.
    EXPECT_NEAR(night_share("snow", 4000).first, 0.5, 0.03);
    const auto [share, distinct] = night_share(nullptr, 20000);
    EXPECT_NEAR(share, 0.5, 0.015);
    EXPECT_GT(distinct, 1300u);  // each minute of a half equally likely: nearly all of them show up

    // A season without night minutes, asked for night, races at any minute.
    const auto [never, spread] =
        night_share({{"dawn_time", "12:00"}, {"dusk_time", "12:00"}, {"night_chance", 1}}, 3000);
    // Equal dawn and dusk leave no night minute, so the share is zero even with a chance of 1. The
    // spread shows that the pick was made over the full day: 3000 draws over 1440 minutes should
    // reach about 1260 of them.
    EXPECT_EQ(never, 0.0);
    EXPECT_GT(spread, 1000u);
}

TEST(SelectionStartTime, ConsumesAtMostOneNumberAndOneChoice) {
    const ordered_json& rules = shipped_content_rules();
    for (int i = 0; i < 20; ++i) {
        const std::string key = "time draws " + std::to_string(i);
        {
            auto rng = values::Mt19937::from_text_key(key);
            auto twin = values::Mt19937::from_text_key(key);
            const auto time = selection::choose_time_for_season_profile(rules, "default", rng);
            // The twin repeats the expected draws by hand: one uniform number against the even
            // chance of a key, then one choice among the 540 night or 900 day minutes. Changing
            // the order or the size of these draws would alter the picks of existing seeds.
            const bool night = twin.uniform01() < 0.5;
            twin.choice_index(night ? 540 : 900);
            EXPECT_EQ(selection::is_night_hour(*time, rules, "default"), night);
            EXPECT_EQ(rng.next_u32(), twin.next_u32());
        }
        {
            // The exclusion narrows the choice before it is drawn.
            auto rng = values::Mt19937::from_text_key(key);
            auto twin = values::Mt19937::from_text_key(key);
            // The safe minutes run from 13:59 to 14:02, and removing 14:00 leaves three. A
            // no_night car takes no uniform number, so the twin makes just one choice, over 3 and
            // not 4.
            const auto time = selection::choose_time_for_season_profile(rules, window("13:59", "14:22"), rng, false,
                                                                        "14:00", kNoNightCarSpaced);
            const std::vector<std::string> left = {"13:59", "14:01", "14:02"};
            EXPECT_EQ(time, left[twin.choice_index(left.size())]);
            EXPECT_EQ(rng.next_u32(), twin.next_u32());
        }
    }
}
