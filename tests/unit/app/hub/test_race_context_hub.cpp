// The race context built by the application object: what it takes from the hub's own state
// (the current draw, the preset's assists, the balance, the race length, the weather mode) when
// a launch path leaves a value out, and what the launch path's own values turn into.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/app_sandbox.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using namespace quelvar::testing::app;
using quelvar::testing::write_file;
using ContextArgs = quelvar::app::QuelvarApp::RaceContextArgs;

// Runs on the shipped balance and texts, so the numbers expected below are those of the shipped
// settings and change with them.
class RaceContextHub : public HubTest {
protected:
    void SetUp() override {
        sandbox.use_shipped_assets({"balance_settings.json", "localization.json"});
        sandbox.start_hub();
    }

    // Builds the record and reports a failure with its error text. The check is EXPECT because
    // ASSERT cannot be used in a function that returns a value; a failed build gives an empty
    // object.
    ordered_json context(const ContextArgs& args) {
        const auto built = app().get_current_race_context(args);
        EXPECT_TRUE(built) << built.error;
        return built.context.value_or(ordered_json::object());
    }
};

TEST_F(RaceContextHub, WithNothingDrawnTheDefaultsAndTheHubsValuesFillTheRecord) {
    // An empty draw makes the context take its built-in car, track, weather and start time.
    app().tournament.current_selection = ordered_json::object();
    app().vars.session_var.set(33);
    const ordered_json ctx = context({});
    EXPECT_EQ(ctx["car"], (ordered_json{{"ID", "ks_abarth500_assetto_corse"}}));
    EXPECT_EQ(ctx["track"], (ordered_json{{"ID", "magione"}, {"ID_layout", ""}, {"length", "2500"}}));
    EXPECT_EQ(ctx["weather"], (ordered_json{{"ID", "3_clear"}}));
    EXPECT_EQ(ctx["time_str"], "14:00");
    EXPECT_EQ(ctx["date"], "2026-06-22");  // the clear weather's season
    // Midnight UTC of the date above: 2026-01-01 is 1767225600, and 172 days of 86400 seconds
    // later is 1782086400.
    EXPECT_EQ(ctx["date_timestamp"], 1782086400);
    EXPECT_EQ(ctx["ambient_temperature"], 25);
    EXPECT_EQ(ctx["road_temperature"], 30);
    EXPECT_EQ(ctx["track_length_m"], "2500");
    EXPECT_EQ(ctx["session_duration"], 33);  // read at the call, not at start-up
    // The shipped balance and the "pro" preset.
    EXPECT_EQ(ctx["time_mult"], 24.0);
    // The opponent count is a number, but aggression and AI level are expected as text, and JSON
    // comparison does not treat 17 and "17" as equal.
    EXPECT_EQ(ctx["opponent_count"], 17);
    EXPECT_EQ(ctx["ai_aggression"], "30");
    EXPECT_EQ(ctx["ai_level"], "100");
    // The default of -1 keeps a missing key from passing for a setting of 0.
    EXPECT_EQ(ctx["assists"].value("AUTO_SHIFTER", -1), 0);
    EXPECT_EQ(ctx["weather_controller"], "base");
    EXPECT_EQ(ctx["race_weather_name"], "3_clear");
}

TEST_F(RaceContextHub, TheLaunchPathsValuesWinOverTheHubs) {
    // This draw's track has no length, unlike the built-in one, so the length must come out empty
    // and not as 2500.
    const ordered_json drawn = {{"car", {{"ID", "bmw_m3"}}},
                                {"track", {{"ID", "spa"}, {"ID_layout", ""}}},
                                {"weather", {{"ID", "3_clear"}}},
                                {"sun", "09:10"},
                                {"date", "2026-10-20"}};
    // The hub's own draw and preset differ from the built-in values, so a wrong source shows in
    // the result: "beginner" gives AI level 80 where "pro" gives 100.
    app().tournament.current_selection = {{"car", {{"ID", "current_car"}}}, {"sun", "18:00"}};
    app().progress.selected_preset = "beginner";
    struct Case {
        const char* what;
        ContextArgs args;
        const char* key;
        ordered_json expected;
    };
    // Each row sets only the arguments it is about and checks one key. Given assists replace the
    // preset's as a whole: without an AI level the result is "100", not the beginner preset's
    // "80". An empty car in a given draw falls back to the built-in car, not to the current
    // draw's, while an empty start time is kept. An opponent count of 0 is a real value.
    const std::vector<Case> cases = {
        {"the current draw when none is given", {}, "car", {{"ID", "current_car"}}},
        {"its start time", {}, "time_str", "18:00"},
        {"the selected preset's assists", {}, "ai_level", "80"},
        {"a given draw", {.selection = drawn}, "car", {{"ID", "bmw_m3"}}},
        {"its date over the season's", {.selection = drawn}, "date", "2026-10-20"},
        {"and that date's timestamp", {.selection = drawn}, "date_timestamp", 1792454400},
        {"a track without length", {.selection = drawn}, "track_length_m", ""},
        {"an empty car of a given draw",
         {.selection = {{"car", ""}, {"sun", ""}}},
         "car",
         {{"ID", "ks_abarth500_assetto_corse"}}},
        {"an empty start time stays empty", {.selection = {{"car", ""}, {"sun", ""}}}, "time_str", ""},
        {"given assists without AI level", {.assists_data = {{"ABS", 0}}}, "ai_level", "100"},
        {"given assists", {.assists_data = {{"AI_LEVEL", 90}}}, "ai_level", "90"},
        {"no opponents", {.opponent_count = 0}, "opponent_count", 0},
        {"aggression cut toward zero", {.ai_aggression = 42.7}, "ai_aggression", "42"},
        {"time multiplier as text", {.time_mult = "2.5"}, "time_mult", 2.5},
        {"a Pure mode asked for", {.weather_mode = "pure"}, "weather_controller", "pureCtrl static"},
    };
    for (const Case& c : cases) EXPECT_EQ(context(c.args)[c.key], c.expected) << c.what;
    // The hub's state is read, never changed.
    EXPECT_EQ(app().tournament.current_selection, (ordered_json{{"car", {{"ID", "current_car"}}}, {"sun", "18:00"}}));
}

TEST_F(RaceContextHub, TheWeatherModeInUseDecidesWhenNoneIsAskedFor) {
    // A mode in the arguments wins over the one in use, so the same hub gives both controllers
    // below.
    app().weather.weather_mode = "pure_lcs";
    EXPECT_EQ(context({})["weather_controller"], "pureCtrl static");
    EXPECT_EQ(context({.weather_mode = "default"})["weather_controller"], "base");
}

TEST_F(RaceContextHub, EveryCallGivesAnIndependentRecord) {
    app().tournament.current_selection = ordered_json::object();
    // The changes reach into nested objects. If the record shared them with the hub's defaults or
    // its preset, the second call would show "changed" or a length of 1.
    ordered_json first = context({});
    first["car"]["ID"] = "changed";
    first["track"]["length"] = "1";
    first["assists"]["AI_LEVEL"] = 1;
    const ordered_json second = context({});
    EXPECT_EQ(second["car"], (ordered_json{{"ID", "ks_abarth500_assetto_corse"}}));
    EXPECT_EQ(second["track_length_m"], "2500");
    EXPECT_EQ(second["ai_level"], "100");
}

TEST_F(RaceContextHub, TheBalanceIsAskedOnlyForWhatTheLaunchPathLeftOut) {
    // The first hub is taken down before the file is removed, and a new one starts without it, so
    // no balance read earlier can help out.
    sandbox.hub.reset();
    fs::remove(sandbox.assets / "balance_settings.json");
    auto& bare = sandbox.start_hub();
    // Everything the balance could supply is given here, so the build must succeed without the
    // file. The opponent count of 0 checks that a zero is not mistaken for a value left out.
    const ContextArgs given{.assists_data = {{"AI_LEVEL", 90}}, .opponent_count = 0, .time_mult = 1, .ai_aggression = 50};
    const auto complete = bare.app().get_current_race_context(given);
    ASSERT_TRUE(complete) << complete.error;
    EXPECT_EQ(complete.context->at("opponent_count"), 0);

    ContextArgs left_out = given;
    // Null means left out, so the balance is needed now, and the error must name what could not be
    // found.
    left_out.opponent_count = nullptr;
    const auto missing = bare.app().get_current_race_context(left_out);
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.error.find("opponent"), std::string::npos) << missing.error;

    left_out = given;
    // Text that is no number does not serve as a multiplier, while "2.5" in the table above is
    // read as 2.5. With no balance at hand the build fails.
    left_out.time_mult = "fast";
    EXPECT_FALSE(bare.app().get_current_race_context(left_out));
}

TEST_F(RaceContextHub, AnExistingRaceIniIsReadAsTheRaceConfigurationReadsIt) {
    const fs::path race_ini = sandbox.box.root / "race.ini";
    write_file(race_ini, "[RACE]\nTRACK=magione\n\n[LIGHTING]\n__CM_WEATHER_CONTROLLER=pureCtrl static\n");
    const auto loaded = app().load_race_config(race_ini);
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    // find gives a null pointer for an absent section or key, so both steps are asserted before
    // anything is dereferenced.
    const auto* lighting = loaded.document.find("LIGHTING");
    ASSERT_NE(lighting, nullptr);
    ASSERT_NE(lighting->find("__CM_WEATHER_CONTROLLER"), nullptr);
    EXPECT_EQ(*lighting->find("__CM_WEATHER_CONTROLLER"), "pureCtrl static");

    write_file(race_ini, "[RACE]\nTRACK=a\nTRACK=b\n");  // a duplicate key: unreadable as a whole document
    EXPECT_FALSE(app().load_race_config(race_ini).ok());
    // A file that does not exist reads as a document without sections, unlike the duplicate key,
    // which is an error.
    EXPECT_TRUE(app().load_race_config(sandbox.box.root / "missing.ini").document.sections.empty());
}

}  // namespace
