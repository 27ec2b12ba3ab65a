// Pure weather detection, weather.ini metadata in its strict dialect and both encodings, and
// the names, types and controllers a race uses.
#include <gtest/gtest.h>

#include <functional>

#include "config/constants.h"
#include "fixtures/game_folder.h"
#include "fixtures/temp_dir.h"
#include "services/content/weather.h"

namespace fs = std::filesystem;
namespace content = quelvar::content;
using content::ordered_json;
using quelvar::config::DLC_LABELS;
using quelvar::testing::GameFolder;
using quelvar::testing::make_dir;
using quelvar::testing::TempDir;
using quelvar::testing::WeatherFixture;
using quelvar::testing::write_file;

namespace test_weather {

// Virtual weather is looked up by id in this table. Race_Weather_Name is the stock folder a race
// falls back to when no Sol preset fits. The type codes are text, as they are in weather.ini and
// the list columns.
const ordered_json kVirtual = {
    {"base_rain", {{"Name", "Rain"}, {"Weather_Type", "7"}, {"Race_Weather_Name", "6_mid_clouds"}}},
    {"base_fog", {{"Name", "Fog"}, {"Weather_Type", "20"}, {"Race_Weather_Name", "1_heavy_fog"}}},
};
// This table serves two purposes: it gives the default type of a stock id, and having an id in it
// marks the weather as stock in is_kunos_weather.
const ordered_json kKunosTypes = {{"1_heavy_fog", "20"}, {"3_clear", "15"}, {"7_heavy_clouds", "19"}};

// Two things are needed together: a folder whose name starts with "sol_" under content/weather,
// and weather.lua or manifest.ini in the variant's own extension folder. Either file is enough.
// The variants are told apart by folder name, so an LCS install alone does not count as the
// standard one.
TEST(ContentPureWeather, NeedsSolPresetsAndTheExtensionFiles) {
    struct Case {
        const char* label;
        // Each builder receives the root of an empty folder and creates only what its case needs.
        std::function<void(const fs::path&)> build;
        bool standard;
        bool lcs;
    };
    // It serves as a builder by itself and is also called from other builders, which capture it by
    // reference. That holds because they run inside this test, while it is still alive.
    const auto sol = [](const fs::path& ac) { make_dir(ac / "content/weather/sol_01_clear"); };
    const std::vector<Case> cases = {
        {"nothing installed", [](const fs::path&) {}, false, false},
        {"extension without a weather folder",
         [](const fs::path& ac) {
             write_file(ac / "extension/weather/pure/weather.lua", "");
             write_file(ac / "extension/weather/Pure LCS/weather.lua", "");
         },
         false, false},
        {"a file named like a Sol preset is no preset",
         [](const fs::path& ac) {
             write_file(ac / "content/weather/sol_clear", "");
             write_file(ac / "extension/weather/pure/weather.lua", "");
         },
         false, false},
        {"Sol presets without the extension", sol, false, false},
        {"standard through weather.lua, preset in capitals",
         [](const fs::path& ac) {
             make_dir(ac / "content/weather/SOL_Clear");
             write_file(ac / "extension/weather/pure/weather.lua", "");
         },
         true, false},
        {"LCS through manifest.ini alone",
         [&](const fs::path& ac) {
             sol(ac);
             write_file(ac / "extension/weather/Pure LCS/manifest.ini", "");
         },
         false, true},
        {"LCS folder holding neither file",
         [&](const fs::path& ac) {
             sol(ac);
             write_file(ac / "extension/weather/Pure LCS/readme.txt", "");
         },
         false, false},
        {"folders written on Windows",
         [](const fs::path& ac) {
             // On a file system that tells case apart, these paths are found only if each part,
             // from "Content" down to "Manifest.ini", is matched without regard to case.
             make_dir(ac / "Content/Weather/sol_02");
             write_file(ac / "Extension/Weather/Pure/Manifest.ini", "");
         },
         true, false},
        {"both variants",
         [&](const fs::path& ac) {
             sol(ac);
             write_file(ac / "extension/weather/pure/weather.lua", "");
             write_file(ac / "extension/weather/pure lcs/weather.lua", "");
         },
         true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The folder is created anew in each turn, since files left by an earlier case would make
        // a later "not installed" case fail.
        TempDir dir;
        c.build(dir.path());
        EXPECT_EQ(content::has_installed_pure_standard(dir.path()), c.standard);
        EXPECT_EQ(content::has_installed_pure_lcs(dir.path()), c.lcs);
        EXPECT_EQ(content::has_installed_pure_weather(dir.path()), c.standard || c.lcs);
    }
}

// Without usable metadata the name falls back to the id, and the type to the stock code or else
// "15". A parse error discards the whole file, including values already read: with "NAME=A"
// followed by a stray line, the name is "mod_fog" and not "A". A key repeated within a section, a
// repeated section and a key before any section are errors of this kind.
TEST(ContentWeatherMetadata, ReadsNameAndTypeFromWeatherIni) {
    struct Case {
        const char* label;
        std::string id;
        // No value and an empty file are different cases: without a value the weather folder is
        // not created at all.
        std::optional<std::string> ini;  // nothing: no weather folder
        std::string name;
        std::string type;
    };
    // It gives a name but no type, so cases using it alone show the default type, and others
    // append a type section to it.
    const std::string launcher = "[LAUNCHER]\nNAME=Light Fog\n";
    // Section names keep their case while keys do not, so "NAME" and "name" in one section
    // collide. Only the first separator splits a line, which keeps "Fog: Thick" whole. Indented
    // lines are trimmed and joined with line breaks, and a blank line between them is kept. A
    // blank type counts as missing, but an empty NAME is a real, empty name. The lone byte 0x98 is
    // neither valid UTF-8 nor defined in code page 1251, so that file is dropped as a whole.
    const std::vector<Case> cases = {
        {"virtual weather answers from its table", "base_rain", "[LAUNCHER]\nNAME=Disk\n", "Rain", "7"},
        {"no folder", "mod_absent", std::nullopt, "mod_absent", "15"},
        {"stock id without a type section gets its stock code", "1_heavy_fog", launcher, "Light Fog", "20"},
        {"mod without a type section gets 15", "mod_fog", launcher, "Light Fog", "15"},
        {"name and type", "mod_fog", launcher + "[__LAUNCHER_CM]\nWEATHER_TYPE = 21 \n", "Light Fog", "21"},
        {"blank type gives the default", "1_heavy_fog", launcher + "[__LAUNCHER_CM]\nWEATHER_TYPE=\n", "Light Fog",
         "20"},
        {"empty name stays empty", "mod_fog", "[LAUNCHER]\nNAME=\n", "", "15"},
        {"section names keep their case", "mod_fog", "[launcher]\nNAME=Fog\n", "mod_fog", "15"},
        {"keys ignore case", "mod_fog", "[LAUNCHER]\nName=Fog\n[__LAUNCHER_CM]\nweather_type=3\n", "Fog", "3"},
        {"colon separates too", "mod_fog", "[LAUNCHER]\nNAME: Fog: Thick\n", "Fog: Thick", "15"},
        {"semicolon after a blank starts a comment", "mod_fog", "[LAUNCHER]\nNAME=Fog ; thick\n", "Fog", "15"},
        {"semicolon inside a word does not", "mod_fog", "[LAUNCHER]\nNAME=Fog;Thick\n", "Fog;Thick", "15"},
        {"hash only comments whole lines", "mod_fog", "# made by hand\n[LAUNCHER]\nNAME=Fog #1\n", "Fog #1", "15"},
        {"deeper lines continue a value", "mod_fog", "[LAUNCHER]\nNAME=Fog\n   and mist\n\n   at dawn\n",
         "Fog\nand mist\n\nat dawn", "15"},
        {"percent signs are literal", "mod_fog", "[LAUNCHER]\nNAME=100% Fog %(x)s\n", "100% Fog %(x)s", "15"},
        {"DEFAULT section is inherited", "mod_fog",
         "[DEFAULT]\nWEATHER_TYPE=5\n[LAUNCHER]\nNAME=Fog\n[__LAUNCHER_CM]\n", "Fog", "5"},
        {"CRLF line ends", "mod_fog", "[LAUNCHER]\r\nNAME=Fog\r\n[__LAUNCHER_CM]\r\nWEATHER_TYPE=21\r\n", "Fog", "21"},
        {"byte-order mark is skipped", "mod_fog",
         "\xEF\xBB\xBF[LAUNCHER]\nNAME=Fog\n[__LAUNCHER_CM]\nWEATHER_TYPE=21\n", "Fog", "21"},
        {"code page 1251", "mod_fog",
         quelvar::testing::to_cp1251("[LAUNCHER]\nNAME=Туман\n[__LAUNCHER_CM]\nWEATHER_TYPE=21\n"), "Туман", "21"},
        {"byte undefined in code page 1251", "1_heavy_fog", "[LAUNCHER]\nNAME=\x98\xC0\n", "1_heavy_fog", "20"},
        {"key twice in a section", "1_heavy_fog", "[LAUNCHER]\nNAME=A\nname=B\n", "1_heavy_fog", "20"},
        {"section twice", "mod_fog", "[LAUNCHER]\nNAME=A\n[LAUNCHER]\nX=1\n", "mod_fog", "15"},
        {"key before any section", "mod_fog", "NAME=A\n[LAUNCHER]\nNAME=B\n", "mod_fog", "15"},
        {"line that is neither", "mod_fog", "[LAUNCHER]\nNAME=A\njust words\n", "mod_fog", "15"},
        {"key without a name", "mod_fog", "[LAUNCHER]\n=A\n", "mod_fog", "15"},
        {"same key in two sections is fine", "mod_fog", "[LAUNCHER]\nNAME=A\n[CLOUDS]\nNAME=B\n", "A", "15"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        GameFolder game(dir.path());
        // The folder is written for virtual ids too, so the "base_rain" case proves that the table
        // wins over a name on disk.
        if (c.ini) game.add_weather(WeatherFixture(c.id, *c.ini));
        const auto [name, type] = content::read_weather_metadata(c.id, dir.path(), kVirtual, kKunosTypes);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(type, c.type);
    }
}

// Ids are matched to folders without regard to case, while an id that finds no metadata comes back
// unchanged as the name, with type "15". The empty id follows the same rule and gives an empty
// name.
TEST(ContentWeatherMetadata, FindsFoldersWithoutRegardToCaseAndRefusesPathIds) {
    TempDir dir;
    GameFolder game(dir / "ac");
    quelvar::testing::build_small_install(game);
    write_file(dir / "outside/weather.ini", "[LAUNCHER]\nNAME=Outside\n");
    struct Case {
        const char* id;
        const char* name;
        const char* type;
    };
    const std::vector<Case> cases = {
        {"mod_storm", "Storm", "7"},  // folder Mod_Storm, file with a byte-order mark
        {"mod_fog_ru", "Туман", "21"},
        {"3_clear", "Clear", "15"},
        {"../../outside", "../../outside", "15"},
        {"", "", "15"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const auto [name, type] = content::read_weather_metadata(c.id, game.root(), kVirtual, kKunosTypes);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(type, c.type);
    }
}

// The type from the metadata wins unless it is "15". That value is also the default for weather
// without a type, so it cannot be told from "unknown", and the list column then gets its say.
TEST(ContentWeatherResolve, PrefersMetadataTypeOverTheListColumn) {
    TempDir dir;
    GameFolder game(dir.path());
    // Even a type of 15 written out in the file gives way to the column: with " 7 " in the row the
    // result is the trimmed "7".
    game.add_weather(WeatherFixture("says_15", "[LAUNCHER]\nNAME=A\n[__LAUNCHER_CM]\nWEATHER_TYPE=15\n"));
    game.add_weather(WeatherFixture("says_7", "[LAUNCHER]\nNAME=A\n[__LAUNCHER_CM]\nWEATHER_TYPE=7\n"));
    struct Case {
        const char* label;
        ordered_json row;
        const char* type;
    };
    // The virtual table counts as metadata, so "base_fog" gives 20 although its column says 3.
    // Without an id the column decides, and with neither the result is "15".
    const std::vector<Case> cases = {
        {"metadata 15, column 7", {{"ID", "says_15"}, {"Weather_Type", " 7 "}}, "7"},
        {"metadata 7, column 15", {{"ID", "says_7"}, {"Weather_Type", "15"}}, "7"},
        {"neither", {{"ID", "absent"}}, "15"},
        {"virtual weather", {{"ID", "base_fog"}, {"Weather_Type", "3"}}, "20"},
        {"stock code without a folder", {{"ID", "7_heavy_clouds"}}, "19"},
        {"no id uses the column", {{"Weather_Type", "4"}}, "4"},
        {"empty row", ordered_json::object(), "15"},
        {"no row", ordered_json(), "15"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(content::resolve_weather_type(c.row, dir.path(), kVirtual, kKunosTypes), c.type);
    }
}

TEST(ContentWeatherResolve, StockTestAndController) {
    struct Case {
        ordered_json row;
        bool kunos;
    };
    // The id is compared untrimmed, so " 3_clear" misses the table, whereas the author is trimmed.
    // Unlike is_kunos_author, this check does not accept a DLC label: "DLC3" is not stock weather.
    // Origin still stands in for an absent Author column.
    const std::vector<Case> cases = {
        {{{"ID", "3_clear"}}, true},
        {{{"ID", " 3_clear"}}, false},
        {{{"ID", "mod"}, {"Author", " Kunos "}}, true},
        {{{"ID", "mod"}, {"Author", "DLC3"}}, false},
        {{{"ID", "mod"}, {"Origin", "Kunos"}}, true},
        {ordered_json::object(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row.dump());
        EXPECT_EQ(content::is_kunos_weather(c.row, DLC_LABELS, kKunosTypes), c.kunos);
    }
    // The row is stock by id and by author, yet a pure mode still gives it the Pure controller.
    // For this row the mode alone makes the difference, and the raw mode text is normalised first.
    const ordered_json any = {{"ID", "3_clear"}, {"Author", "Kunos"}};
    EXPECT_EQ(content::resolve_weather_controller(any, "  PURE ", DLC_LABELS, kKunosTypes), "pureCtrl static");
    EXPECT_EQ(content::resolve_weather_controller(any, "pure_lcs", DLC_LABELS, kKunosTypes), "pureCtrl static");
    EXPECT_EQ(content::resolve_weather_controller(any, "sol", DLC_LABELS, kKunosTypes), "base");
    EXPECT_EQ(content::resolve_weather_controller(any, "", DLC_LABELS, kKunosTypes), "base");
}

TEST(ContentWeatherResolve, NamesTheWeatherFolderARaceUses) {
    // Order matters: both Sol rain presets have type 7 and the first one wins, with its id trimmed
    // and its capitals kept. "mod_rain" comes earlier and has the right type but is passed over,
    // because its id does not start with "sol_".
    const std::vector<ordered_json> pool = {
        {{"ID", "mod_rain"}, {"Weather_Type", "7"}},
        {{"ID", " SOL_05_Rain "}, {"Weather_Type", " 7 "}},
        {{"ID", "sol_06_rain"}, {"Weather_Type", "7"}},
        {{"ID", "sol_01_clear"}, {"Weather_Type", "15"}},
    };
    // This pool holds rain that is not from Sol and a Sol preset that is not rain, so matching on
    // only the type or only the prefix would wrongly find something.
    const std::vector<ordered_json> no_rain = {pool[0], pool[3]};
    const ordered_json rain = {{"ID", "base_rain"}, {"Weather_Type", "7"}};
    struct Case {
        const char* label;
        ordered_json row;
        bool use_sol;
        // The pointer does not own the pool, and null means that no list is available, which leads
        // to the same fallback as a pool without a match.
        const std::vector<ordered_json>* pool;
        const char* name;
    };
    // Only virtual ids are replaced, so "3_clear" passes through even when Sol names are allowed.
    // For "base_rain" the Sol preset comes first and then the table's "6_mid_clouds". A row
    // without an id gives "3_clear", so a race still gets a weather name.
    const std::vector<Case> cases = {
        {"stock weather", {{"ID", "3_clear"}}, true, &pool, "3_clear"},
        {"virtual weather with a Sol preset of its type", rain, true, &pool, "SOL_05_Rain"},
        {"Sol names not allowed", rain, false, &pool, "6_mid_clouds"},
        {"no Sol preset of that type", rain, true, &no_rain, "6_mid_clouds"},
        {"no pool", rain, true, nullptr, "6_mid_clouds"},
        {"empty row", ordered_json::object(), true, &pool, "3_clear"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(content::resolve_race_weather_name(c.row, kVirtual, c.use_sol, c.pool), c.name);
    }
    // The search is not given the virtual table, so it knows the wanted type only from the row's
    // Weather_Type column. An id alone finds nothing, even for known virtual weather, and the next
    // line shows that a type alone is enough.
    EXPECT_FALSE(content::find_sol_weather_id_for_virtual_weather({{"ID", "base_rain"}}, &pool).has_value());
    EXPECT_EQ(content::find_sol_weather_id_for_virtual_weather({{"Weather_Type", "15"}}, &pool), "sol_01_clear");
}

}  // namespace test_weather
