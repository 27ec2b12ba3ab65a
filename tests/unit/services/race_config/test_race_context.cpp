/*
 * Checks how a race selection becomes the ordered JSON record that describes one race. The first
 * tests cover race_rows_of, which picks the car, track and weather rows out of a selection and
 * puts a default in place of a row it cannot use. The later tests pass those rows on to
 * build_race_context through the inputs helper, change one input at a time and read back one key
 * of the record. A value comes from the selection, the season profile, the assists or a fallback,
 * and an argument that cannot be read as a number gives an error in place of a record.
 */
#include "services/race_config/race_context.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using quelvar::race_config::build_race_context;
using quelvar::race_config::ordered_json;
using quelvar::race_config::race_rows_of;
using quelvar::race_config::RaceContextInputs;

// The three default rows are written out here so that a changed default in race_rows_of shows up
// as a failure. The track length is text, and comparing JSON values tells "2500" from 2500.
const ordered_json kDefaultCar = {{"ID", "ks_abarth500_assetto_corse"}};
const ordered_json kDefaultTrack = {{"ID", "magione"}, {"ID_layout", ""}, {"length", "2500"}};
const ordered_json kDefaultWeather = {{"ID", "3_clear"}};

TEST(RaceRows, MissingOrEmptyRowsTakeTheirDefaults) {
    const ordered_json spa = {{"ID", "spa"}, {"length", "7004"}};
    const ordered_json rain = {{"ID", "7_heavy_rain"}};
    const ordered_json car = {{"ID", "bmw_m3"}};
    struct Case {
        const char* what;
        ordered_json selection;
        ordered_json car, track, weather;
    };
    // Each row falls back by itself: the case with an empty car still keeps its track and weather.
    // A row that is null, text or an empty object counts as missing, and a selection that is an
    // array loses its three rows even though it holds a valid car.
    const std::vector<Case> cases = {
        {"all three given", {{"car", car}, {"track", spa}, {"weather", rain}}, car, spa, rain},
        {"empty car", {{"car", ordered_json::object()}, {"track", spa}, {"weather", rain}}, kDefaultCar, spa, rain},
        {"null track, empty text weather",
         {{"car", car}, {"track", nullptr}, {"weather", ""}},
         car,
         kDefaultTrack,
         kDefaultWeather},
        {"empty record", ordered_json::object(), kDefaultCar, kDefaultTrack, kDefaultWeather},
        {"not a record", ordered_json::array({car}), kDefaultCar, kDefaultTrack, kDefaultWeather},
    };
    for (const Case& c : cases) {
        const auto rows = race_rows_of(c.selection);
        EXPECT_EQ(rows.car, c.car) << c.what;
        EXPECT_EQ(rows.track, c.track) << c.what;
        EXPECT_EQ(rows.weather, c.weather) << c.what;
    }
}

// The rows belong to the caller. If race_rows_of handed out one shared default object, the edits
// to the first result would show up in the later calls.
TEST(RaceRows, EveryCallGivesNewDefaultRows) {
    auto first = race_rows_of(nullptr);
    first.car["ID"] = "changed";
    first.track["length"] = "1";
    EXPECT_EQ(race_rows_of(nullptr).car, kDefaultCar);
    EXPECT_EQ(race_rows_of(nullptr).track, kDefaultTrack);
}

RaceContextInputs inputs(ordered_json selection) {
    RaceContextInputs in;
    // The rows are taken before the selection is moved into the inputs. In the other order
    // race_rows_of would read a moved-from value and the cases would run on default rows.
    in.rows = race_rows_of(selection);
    in.selection = std::move(selection);
    in.season_profile = {
        {"key", "default"}, {"date", "2026-06-22"}, {"ambient_temperature", 21}, {"road_temperature", 27}};
    in.assists = {{"AI_LEVEL", 90}, {"ABS", 1}};
    in.weather_type = "15";
    in.weather_controller = "base";
    in.race_weather_name = "3_clear";
    in.fallback_time_mult = 24.0;
    in.fallback_ai_aggression = 30;
    in.fallback_opponent_count = 17;
    in.session_duration = 12;
    return in;
}

// ordered_json keeps keys in the order they were inserted, so this list pins the order in which
// the record is filled. A new, dropped or moved key fails here.
TEST(RaceContext, KeysComeInTheirFixedOrder) {
    const auto built = build_race_context(inputs(ordered_json::object()));
    ASSERT_TRUE(built) << built.error;
    std::vector<std::string> keys;
    for (const auto& item : built.context->items()) keys.push_back(item.key());
    EXPECT_EQ(keys,
              (std::vector<std::string>{
                  "car", "track", "weather", "weather_type", "weather_controller", "race_weather_name", "time_str",
                  "date", "date_timestamp", "ambient_temperature", "road_temperature", "time_mult", "ai_level",
                  "ai_aggression", "opponent_count", "session_duration", "track_length_m", "assists"}));
    const ordered_json& ctx = *built.context;
    EXPECT_EQ(ctx["weather_type"], "15");
    EXPECT_EQ(ctx["weather_controller"], "base");
    EXPECT_EQ(ctx["race_weather_name"], "3_clear");
    EXPECT_EQ(ctx["ambient_temperature"], 21);
    EXPECT_EQ(ctx["road_temperature"], 27);
    EXPECT_EQ(ctx["session_duration"], 12);
    EXPECT_EQ(ctx["assists"], (ordered_json{{"AI_LEVEL", 90}, {"ABS", 1}}));
}

TEST(RaceContext, SelectionValuesAndDefaults) {
    // One changed input per case; `key` of the record must read `expected`.
    struct Case {
        const char* what;
        ordered_json selection;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        // Cases that only vary the selection use none, which leaves the inputs alone.
        void (*change)(RaceContextInputs&);
        const char* key;
        ordered_json expected;
    };
    const auto none = [](RaceContextInputs&) {};
    // The types matter as much as the values: ai_level and ai_aggression come out as text, while
    // time_mult and opponent_count stay numbers even when they arrive as text. Timestamps are
    // midnight UTC of the date in use: 2026-10-20 lies 120 days after 2026-06-22, and 1782086400 +
    // 120 * 86400 = 1792454400.
    const std::vector<Case> cases = {
        {"no sun: the afternoon", ordered_json::object(), none, "time_str", "14:00"},
        {"empty sun kept", {{"sun", ""}}, none, "time_str", ""},
        {"sun taken as it stands", {{"sun", "09:30"}}, none, "time_str", "09:30"},
        {"the selection's date wins", {{"date", "2026-10-20"}}, none, "date", "2026-10-20"},
        {"its timestamp follows it", {{"date", "2026-10-20"}}, none, "date_timestamp", 1792454400},
        {"an empty date takes the season's", {{"date", ""}}, none, "date", "2026-06-22"},
        {"and the season's timestamp", {{"date", ""}}, none, "date_timestamp", 1782086400},
        {"no date anywhere", ordered_json::object(),
         [](RaceContextInputs& in) { in.season_profile = ordered_json::object(); }, "date", ""},
        {"temperatures default", ordered_json::object(), [](RaceContextInputs& in) { in.season_profile = nullptr; },
         "ambient_temperature", 25},
        {"road temperature defaults", ordered_json::object(),
         [](RaceContextInputs& in) { in.season_profile = nullptr; }, "road_temperature", 30},
        {"AI level from the assists", ordered_json::object(), none, "ai_level", "90"},
        {"AI level without one", ordered_json::object(),
         [](RaceContextInputs& in) {
             // The assists are replaced as a whole, which leaves no AI_LEVEL, so the level becomes
             // the text "100".
             in.assists = {{"ABS", 1}};
         },
         "ai_level", "100"},
        {"track length of the default track", ordered_json::object(), none, "track_length_m", "2500"},
        {"a track without length", {{"track", {{"ID", "spa"}}}}, none, "track_length_m", ""},
        {"a numeric length", {{"track", {{"ID", "spa"}, {"length", 7004}}}}, none, "track_length_m", "7004"},
        {"balance time multiplier", ordered_json::object(), none, "time_mult", 24.0},
        {"time multiplier as text", ordered_json::object(), [](RaceContextInputs& in) { in.time_mult = "2.5"; },
         "time_mult", 2.5},
        {"balance aggression", ordered_json::object(), none, "ai_aggression", "30"},
        {"aggression cut toward zero", ordered_json::object(), [](RaceContextInputs& in) { in.ai_aggression = 42.7; },
         "ai_aggression", "42"},
        {"aggression as whole-number text", ordered_json::object(),
         [](RaceContextInputs& in) { in.ai_aggression = " 55 "; }, "ai_aggression", "55"},
        {"balance opponents", ordered_json::object(), none, "opponent_count", 17},
        {"zero opponents is a value", ordered_json::object(), [](RaceContextInputs& in) { in.opponent_count = 0; },
         "opponent_count", 0},
        {"opponents as text", ordered_json::object(), [](RaceContextInputs& in) { in.opponent_count = "3"; },
         "opponent_count", 3},
    };
    for (const Case& c : cases) {
        // The inputs are built anew for each case, so a change made by one case cannot reach the
        // next.
        RaceContextInputs in = inputs(c.selection);
        c.change(in);
        const auto built = build_race_context(in);
        ASSERT_TRUE(built) << c.what << ": " << built.error;
        EXPECT_EQ(built.context->at(c.key), c.expected) << c.what;
    }
}

// The number 42.7 is cut to 42 in the table above, but the text "42.7" is refused: text must hold
// a whole number for ai_aggression. The error has to contain the argument's name so that the
// caller can tell which one was wrong.
TEST(RaceContext, ANumberArgumentThatIsNoNumberIsAnError) {
    struct Case {
        void (*change)(RaceContextInputs&);
        const char* named;
    };
    const std::vector<Case> cases = {
        {[](RaceContextInputs& in) { in.time_mult = "fast"; }, "time_mult"},
        {[](RaceContextInputs& in) { in.ai_aggression = "42.7"; }, "ai_aggression"},
        {[](RaceContextInputs& in) { in.opponent_count = ordered_json::array(); }, "opponent_count"},
    };
    for (const Case& c : cases) {
        RaceContextInputs in = inputs(ordered_json::object());
        c.change(in);
        const auto built = build_race_context(in);
        EXPECT_FALSE(built) << c.named;
        EXPECT_NE(built.error.find(c.named), std::string::npos) << built.error;
    }
}

}  // namespace
