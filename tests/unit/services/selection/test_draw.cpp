// The draw over small content lists with a seeded generator: slot order, locks, the narrowing
// rule, repeats avoided, and the key of every refusal.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "config/constants.h"
#include "fixtures/weather_tables.h"
#include "services/selection/draw.h"
#include "services/selection/time_of_day.h"

namespace selection = quelvar::selection;
namespace values = quelvar::values;
using nlohmann::ordered_json;
using quelvar::testing::weather_row;
using quelvar::testing::WeatherTables;

namespace {

// The ID and ID_layout together tell tracks apart: "monza" appears in the pool with two layouts.
// The pit boxes are text, as in a table row, and are compared with the number a request asks for.
ordered_json track_row(std::string id, std::string layout, std::string pitboxes = "24", ordered_json flags = {}) {
    ordered_json row = {{"Type", "track"},   {"ID", std::move(id)},
                        {"Name", "Track"},   {"ID_layout", std::move(layout)},
                        {"Author", "Kunos"}, {"pitboxes", std::move(pitboxes)}};
    // Without flags the argument is null, not an empty object, and nothing is copied. Flags are
    // written last, so one named like a base column replaces its value.
    if (flags.is_object())
        for (const auto& [key, value] : flags.items()) row[key] = value;
    return row;
}

// The verdict is the car's difficulty, which the narrowing rule reads. Every car built here shares
// the Name "Car", so only the ID tells them apart.
ordered_json car_row(std::string id, std::string verdict = "normal", ordered_json flags = {}) {
    ordered_json row = {
        {"Type", "car"}, {"ID", std::move(id)}, {"Name", "Car"}, {"Author", "Kunos"}, {"verdict", std::move(verdict)}};
    if (flags.is_object())
        for (const auto& [key, value] : flags.items()) row[key] = value;
    return row;
}

// The type code decides the weather's class and the Name is what the repeat rule compares, so the
// tests set both explicitly.
ordered_json named_weather(std::string id, std::string type, std::string name) {
    ordered_json row = weather_row(std::move(id), std::move(type));
    row["Name"] = std::move(name);
    return row;
}

// A small valid pool: two weathers, three track rows over two track IDs, and two cars. With no
// locks and the default mode it can always be drawn, so a refusal in a test comes from what that
// test changed.
struct Fixture {
    WeatherTables tables;
    ordered_json pool = {
        {"weather",
         ordered_json::array({named_weather("3_clear", "15", "Clear"), named_weather("4_mid", "16", "Mid")})},
        {"track", ordered_json::array({track_row("spa", ""), track_row("monza", "gp"), track_row("monza", "junior")})},
        {"car", ordered_json::array({car_row("abarth500"), car_row("bmw_m3", "hard")})},
    };

    // The request holds pointers to this fixture's pool and rules, so the fixture must outlive it
    // and stay in place. In return, a change made to the pool after this call is seen by the next
    // draw.
    selection::DrawRequest request() const {
        selection::DrawRequest r;
        r.pool = &pool;
        r.weather_mode = "default";
        r.dlc_labels = quelvar::config::DLC_LABELS;
        r.content_rules = &tables.content_rules;
        r.classify_weather = tables.classifier();
        return r;
    }
};

}  // namespace

TEST(Draw, FillsEverySlotAndTakesTheDateFromTheWeathersSeason) {
    Fixture f;
    auto rng = values::Mt19937::from_text_key("draw");
    auto request = f.request();
    // The old date must be replaced by the season's, while stage_note, which is no slot of the
    // draw, must come through untouched.
    request.base_selection = {{"date", "1999-01-01"}, {"stage_note", "kept"}};
    const auto outcome = selection::draw_selection(request, rng);
    ASSERT_TRUE(outcome.selection) << outcome.error_key;
    const ordered_json& s = *outcome.selection;
    for (const char* slot : {"weather", "track", "car"}) EXPECT_TRUE(s.at(slot).is_object()) << slot;
    EXPECT_EQ(s.at("sun").get<std::string>().size(), 5u);
    // Both weathers of the pool belong to the default season, so this holds whichever one the seed
    // picks.
    EXPECT_EQ(s.at("season_date_profile"), "default");
    EXPECT_EQ(s.at("date"), f.tables.content_rules["season_date_rules"]["default"]["date"]);
    EXPECT_EQ(s.at("stage_note"), "kept");

    // The same key gives the same race.
    auto twin = values::Mt19937::from_text_key("draw");
    EXPECT_EQ(*selection::draw_selection(request, twin).selection, s);
}

TEST(Draw, LockedSlotsAreKeptAndEmptyLockedSlotsDrawn) {
    Fixture f;
    const ordered_json snow = named_weather("snowy", "12", "Snow");  // a snow code in the shipped rules
    f.pool["weather"].push_back(snow);
    auto request = f.request();
    // The base holds a snow weather next to a date and profile of another season, and an empty
    // track under a lock. The filled locks must survive, the empty one must be drawn, and the date
    // and profile must not be trusted just because they are there.
    request.base_selection = {{"weather", snow},         {"sun", "13:00"},       {"track", ordered_json::object()},
                              {"car", f.pool["car"][1]}, {"date", "2000-01-01"}, {"season_date_profile", "default"}};
    request.locked_slots = {"weather", "sun", "track", "car"};
    auto rng = values::Mt19937::from_text_key("locks");
    const auto outcome = selection::draw_selection(request, rng);
    ASSERT_TRUE(outcome.selection) << outcome.error_key;
    const ordered_json& s = *outcome.selection;
    EXPECT_EQ(s.at("weather"), snow);
    EXPECT_EQ(s.at("sun"), "13:00");
    EXPECT_EQ(s.at("car"), f.pool["car"][1]);
    EXPECT_TRUE(s.at("track").is_object() && !s.at("track").empty());  // locked but empty: drawn
    // The profile follows the locked weather: the base said "default", but the snow row puts the
    // race in the snow season, and the date moves with it.
    EXPECT_EQ(s.at("season_date_profile"), "snow");
    EXPECT_EQ(s.at("date"), f.tables.content_rules["season_date_rules"]["snow"]["date"]);
}

TEST(Draw, EveryLockedSlotFilledMakesNoRandomPick) {
    Fixture f;
    auto request = f.request();
    request.base_selection = {
        {"weather", f.pool["weather"][0]}, {"sun", "12:00"}, {"track", f.pool["track"][0]}, {"car", f.pool["car"][0]}};
    request.locked_slots = {"weather", "sun", "track", "car"};
    auto rng = values::Mt19937::from_text_key("none");
    // The twin starts in the same state and is never passed to the draw. If the draw took even one
    // number from rng, the two would be out of step and their next numbers would differ.
    auto twin = values::Mt19937::from_text_key("none");
    const auto outcome = selection::draw_selection(request, rng);
    ASSERT_TRUE(outcome.selection) << outcome.error_key;
    EXPECT_EQ(rng.next_u32(), twin.next_u32());
    // Only the date and the season profile may differ from the base, so the expected race is the
    // base with those two filled in. The date is taken from the outcome, as this test is about the
    // slots.
    ordered_json expected = request.base_selection;
    expected["date"] = outcome.selection->at("date");
    expected["season_date_profile"] = "default";
    EXPECT_EQ(*outcome.selection, expected);
}

TEST(Draw, ThePreviousRaceIsNotRepeatedWhileAnAlternativeExists) {
    Fixture f;
    auto rng = values::Mt19937::from_text_key("repeat");
    // The previous race uses the first row of each list. An alternative must exist for each slot:
    // "Mid" for the weather, "bmw_m3" for the car and either "monza" layout for the track.
    ordered_json previous = {
        {"weather", f.pool["weather"][0]}, {"sun", "12:00"}, {"track", f.pool["track"][0]}, {"car", f.pool["car"][0]}};
    // The request is built afresh each round but the generator runs on, so the 50 draws differ and
    // a repeat would have many chances to show.
    for (int i = 0; i < 50; ++i) {
        auto request = f.request();
        request.exclude_previous = previous;
        const auto outcome = selection::draw_selection(request, rng);
        ASSERT_TRUE(outcome.selection) << outcome.error_key;
        EXPECT_NE(outcome.selection->at("weather").at("Name"), previous.at("weather").at("Name"));
        // Cars and tracks are compared by ID because all cars here are named "Car" and all tracks
        // "Track"; excluding them by Name could not tell the rows apart.
        EXPECT_NE(outcome.selection->at("car").at("ID"), previous.at("car").at("ID"));
        EXPECT_NE(outcome.selection->at("track").at("ID"), previous.at("track").at("ID"));
        EXPECT_NE(outcome.selection->at("sun"), previous.at("sun"));
    }
}

TEST(Draw, TheNarrowRuleKeepsHardCarsOffNarrowTracksUnlessNothingElseIsLeft) {
    struct Case {
        const char* name;
        std::vector<ordered_json> tracks;
        std::vector<ordered_json> cars;
        bool lock_hard_car;
        bool narrow_expected;    // the drawn track is narrow
        bool hard_car_expected;  // the drawn car is the very hard one
    };
    const ordered_json narrow = track_row("narrow_ring", "", "24", {{"narrow", "TRUE"}});
    const ordered_json wide = track_row("wide_ring", "");
    // The blanks and capitals are deliberate: the verdict must still be recognised as very hard.
    const ordered_json hard = car_row("hypercar", " VERY_HARD ");
    const ordered_json easy = car_row("hatch", "easy");
    // The rule works both ways. A locked hard car removes narrow tracks from the choice, and a
    // narrow track already drawn removes hard cars. When that would leave nothing, as with one
    // narrow track or one hard car, the full list is used and the draw succeeds instead of
    // refusing.
    const std::vector<Case> cases = {
        {"locked hard car avoids the narrow track", {narrow, wide}, {hard, easy}, true, false, true},
        {"only narrow tracks: drawn all the same", {narrow}, {hard, easy}, true, true, true},
        {"a narrow track keeps the hard car out", {narrow}, {hard, easy}, false, true, false},
        {"only hard cars: drawn all the same", {narrow}, {hard}, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.pool["track"] = c.tracks;
        f.pool["car"] = c.cars;
        // Seeding with the case name gives each case its own repeatable sequence, so adding or
        // reordering cases does not change the others.
        auto rng = values::Mt19937::from_text_key(c.name);
        for (int i = 0; i < 30; ++i) {
            auto request = f.request();
            if (c.lock_hard_car) {
                request.base_selection = {{"car", hard}};
                request.locked_slots = {"car"};
            }
            const auto outcome = selection::draw_selection(request, rng);
            ASSERT_TRUE(outcome.selection) << outcome.error_key;
            // Both sides are booleans, so an expected false is checked too: in the first case the
            // narrow track must not turn up in any of the 30 draws.
            EXPECT_EQ(outcome.selection->at("track").at("ID") == "narrow_ring", c.narrow_expected);
            EXPECT_EQ(outcome.selection->at("car").at("ID") == "hypercar", c.hard_car_expected);
        }
    }
}

TEST(Draw, RefusalsNameTheirCause) {
    struct Case {
        const char* name;
        // The setup gets the fixture to change the pool and the request to change mode, locks or
        // limits. It runs after request(), so its settings replace the defaults.
        std::function<void(Fixture&, selection::DrawRequest&)> setup;
        std::string key;
    };
    const std::vector<Case> cases = {
        {"no weather of the mode", [](Fixture&, selection::DrawRequest& r) { r.weather_mode = "pure"; },
         "msgbox_no_compatible_weather"},
        {"a locked night-shy car at a time that is night in every season",
         [](Fixture& f, selection::DrawRequest& r) {
             // 02:00 is before dawn in every season, so no weather can make it day for this car.
             // The locked car and time are taken into account while the weather is chosen, so the
             // weather list runs empty first and the key names the weather, not the car.
             r.base_selection = {{"car", car_row("old", "easy", {{"no_night", "TRUE"}})}, {"sun", "02:00"}};
             r.locked_slots = {"car", "sun"};
             (void)f;
         },
         "msgbox_no_compatible_weather"},
        {"too few pit boxes", [](Fixture&, selection::DrawRequest& r) { r.required_pitboxes = 60; },
         "msgbox_no_compatible_tracks_opponents"},
        {"no car at all", [](Fixture& f, selection::DrawRequest&) { f.pool["car"] = ordered_json::array(); },
         "msgbox_no_compatible_cars"},
        {"a locked night-shy track at a locked night time fails the final check",
         [](Fixture& f, selection::DrawRequest& r) {
             // The same night conflict with a locked track ends differently: a weather is still
             // drawn, and the refusal comes from the compatibility check of the finished race, so
             // the key names the tracks.
             r.base_selection = {{"track", track_row("dark", "", "24", {{"no_night", "TRUE"}})}, {"sun", "02:00"}};
             r.locked_slots = {"track", "sun"};
             (void)f;
         },
         "msgbox_no_compatible_tracks"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        auto request = f.request();
        c.setup(f, request);
        request.pool = &f.pool;
        auto rng = values::Mt19937::from_text_key(c.name);
        const auto outcome = selection::draw_selection(request, rng);
        EXPECT_FALSE(outcome.selection);
        EXPECT_EQ(outcome.error_key, c.key);
    }
}

TEST(Draw, PoolExcludingDropsTheRowsNamedLikeThePreviousOne) {
    // a and b differ in ID but share the Name "Clear", which shows that the Name decides:
    // excluding a must drop b as well.
    const ordered_json a = named_weather("a", "15", "Clear");
    const ordered_json b = named_weather("b", "15", "Clear");
    const ordered_json c = named_weather("c", "16", "Mid");
    struct Case {
        const char* name;
        std::vector<ordered_json> pool;
        ordered_json previous;
        std::vector<ordered_json> expected;
    };
    // From {a, b, c} with a as the previous row, both "Clear" rows go and {c} is left. From {a, b}
    // nothing would be left, so the whole pool comes back; the result is never empty for a pool
    // that was not.
    const std::vector<Case> cases = {
        {"drops every row of that name", {a, b, c}, a, {c}},
        {"all share the name: the pool whole", {a, b}, a, {a, b}},
        {"a single row stays", {a}, a, {a}},
        {"no previous row", {a, c}, ordered_json::object(), {a, c}},
        {"previous row without a name", {a, c}, ordered_json{{"ID", "x"}}, {a, c}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(selection::_pool_excluding(c.pool, c.previous), c.expected);
    }
}

// The draw classifies each weather of the list once and asks that answer again in every step: a
// row must still be judged by its own class, not by another row's.
TEST(DrawFault, EachWeatherKeepsItsOwnClassThroughTheDraw) {
    Fixture f;
    // The next line dereferences begin(), which would be undefined on an empty set, so the test
    // has to stop here.
    ASSERT_FALSE(f.tables.rain.empty());
    const std::string rain_code = *f.tables.rain.begin();
    ordered_json& weathers = f.pool["weather"];
    // Six wet rows against two dry ones: a row judged by another row's class would soon let a wet
    // one through within the 40 draws.
    for (int i = 0; i < 6; ++i) weathers.push_back(named_weather("wet_" + std::to_string(i), rain_code, "Wet"));
    // This car is never added to the pool; it enters the race only through the base selection and
    // its lock.
    const ordered_json rain_shy = car_row("rain_shy", "normal", {{"no_rain", "TRUE"}});
    auto request = f.request();
    request.base_selection = {{"car", rain_shy}};
    request.locked_slots = {"car"};
    auto rng = values::Mt19937::from_text_key("own class");
    for (int draw = 0; draw < 40; ++draw) {
        const auto outcome = selection::draw_selection(request, rng);
        ASSERT_TRUE(outcome.selection) << outcome.error_key;
        EXPECT_NE(outcome.selection->at("weather").at("Name"), "Wet") << "draw " << draw;
    }
    // And a rain-loving list still rains: the dry rows are gone, the wet ones are drawn.
    weathers.erase(weathers.begin(), weathers.begin() + 2);
    // The lock must go together with the dry rows, since the rain-shy car would leave no weather
    // at all. The request still sees the shortened list, because it points to the fixture's pool.
    request.base_selection = ordered_json::object();
    request.locked_slots = {};
    const auto outcome = selection::draw_selection(request, rng);
    ASSERT_TRUE(outcome.selection) << outcome.error_key;
    EXPECT_EQ(outcome.selection->at("weather").at("Name"), "Wet");
}
