// The weather controller and the race weather name as a race asks for them: the mode asked for
// or the mode in use, and Sol presets standing in for a virtual weather only where Pure is raced.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/constants.h"
#include "fixtures/weather_tables.h"
#include "services/selection/weather_lookups.h"

namespace selection = quelvar::selection;
using quelvar::config::DLC_LABELS;
using quelvar::testing::shipped_content_rules;
using quelvar::testing::weather_row;
using selection::ordered_json;

// Every mode pair is run against two rows, a stock clear one and a Sol rain one, and both must
// give the same controller. The answer may therefore hang on the modes alone, never on the weather
// drawn.
TEST(SelectionWeatherLookups, ControllerFollowsTheModeAskedForOrInUse) {
    const ordered_json kunos = shipped_content_rules()["kunos_weather_types"];
    struct Case {
        const char* mode;
        const char* active;
        const char* controller;
    };
    // An empty mode means none was asked for, so the mode in use decides; a mode that is given
    // wins, as "default" over "pure" yields "base". Case and outer blanks don't count: "PURE_LCS "
    // is still Pure. With both empty the answer is "base".
    const std::vector<Case> cases = {
        {"", "default", "base"},
        {"", "pure", "pureCtrl static"},
        {"", "PURE_LCS ", "pureCtrl static"},
        {"default", "pure", "base"},
        {"pure", "default", "pureCtrl static"},
        {"pure_lcs", "", "pureCtrl static"},
        {"", "", "base"},
    };
    for (const auto& row : {weather_row("3_clear", "15"), weather_row("sol_05_rain", "7", "Peter Boese")}) {
        for (const auto& c : cases) {
            EXPECT_EQ(selection::resolve_weather_controller(row, c.mode, c.active, DLC_LABELS, kunos), c.controller)
                << row["ID"] << " mode '" << c.mode << "' in use '" << c.active << "'";
        }
    }
}

TEST(SelectionWeatherLookups, VirtualWeathersAreNamedBySolPresetsOnlyWherePureIsRaced) {
    const ordered_json virtual_weather = shipped_content_rules()["virtual_base_weather"];
    ASSERT_EQ(virtual_weather["base_rain"]["Race_Weather_Name"], "6_mid_clouds");
    const ordered_json base_rain = weather_row("base_rain", "7", "Kunos");

    quelvar::content::WhitelistPool with_sol;
    // Row order carries the test. For type 7, "sol_10_light_rain" is passed over for its type 6
    // and "mod_rain" for not being a Sol preset, so " SOL_05_Rain " wins over the later
    // "sol_06_rain_2". Its name comes back trimmed but with its capitals kept.
    with_sol.weather = {weather_row("sol_10_light_rain", "6", "Peter Boese"), weather_row("mod_rain", "7", "Modder"),
                        weather_row(" SOL_05_Rain ", "7", "Peter Boese"),
                        weather_row("sol_06_rain_2", "7", "Peter Boese")};
    quelvar::content::WhitelistPool without_sol;
    // Holds a row of the right type that is no Sol preset, so a match by type alone would wrongly
    // give "mod_rain".
    without_sol.weather = {weather_row("mod_rain", "7", "Modder")};

    struct Case {
        const char* label;
        const char* mode;
        const char* active;
        bool has_mod_weather;
        const quelvar::content::WhitelistPool* pool;
        const char* name;
    };
    const std::vector<Case> cases = {
        {"Pure in use and installed: the first Sol preset of the type", "", "pure", true, &with_sol, "SOL_05_Rain"},
        {"Pure LCS asked for", "pure_lcs", "default", true, &with_sol, "SOL_05_Rain"},
        {"no Sol preset of the type", "", "pure", true, &without_sol, "6_mid_clouds"},
        {"Pure not installed", "", "pure", false, &with_sol, "6_mid_clouds"},
        {"default mode in use", "", "default", true, &with_sol, "6_mid_clouds"},
        {"default mode asked for wins over Pure in use", "default", "pure", true, &with_sol, "6_mid_clouds"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(selection::resolve_race_weather_name(base_rain, c.mode, c.active, c.has_mod_weather, *c.pool,
                                                       virtual_weather),
                  c.name)
            << c.label;
    }
    // A weather of its own is named by its id in every mode; no weather races in clear sky.
    EXPECT_EQ(selection::resolve_race_weather_name(weather_row("mod_rain", "7", "Modder"), "", "pure", true, with_sol,
                                                   virtual_weather),
              "mod_rain");
    // A null row stands for no weather at all, and neither Pure nor the Sol rows change the
    // answer.
    EXPECT_EQ(selection::resolve_race_weather_name(nullptr, "", "pure", true, with_sol, virtual_weather), "3_clear");
}
