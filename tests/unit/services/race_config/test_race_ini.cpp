/*
 * Checks the race.ini text that generate_race_ini builds from a JSON context and a lap count, and
 * the file it writes when a target path is given. Most tests send a small context through the
 * fixture's generate and read single values back with ini_value or opponent_values. The helpers
 * behind it, calculate_race_time_params and get_car_skins, are also called directly where their
 * own result matters. Further tests cover values with line breaks in them, writes that fail
 * halfway and stored golden cases. The fixture gives contexts an empty configuration folder, so
 * results do not depend on the machine.
 */
#include "services/race_config/race_ini.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/config.h"
#include "core/atomic_file.h"
#include "core/atomic_file_seam.h"
#include "fixtures/config_fixture.h"
#include "fixtures/golden.h"
#include "fixtures/temp_dir.h"
#include "fixtures/write_failures.h"
#include "unit/services/race_config/race_ini_test_support.h"

namespace {

namespace fs = std::filesystem;
namespace race_config = quelvar::race_config;
using nlohmann::ordered_json;
using quelvar::testing::golden_case_name;
using quelvar::testing::golden_cases;
using quelvar::testing::GoldenCase;
using quelvar::testing::GoldenCaseTest;
using quelvar::testing::ini_value;
using quelvar::testing::make_dir;
using quelvar::testing::opponent_values;
using quelvar::testing::read_file;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;

// A context that reads its identity from an empty folder, so no configuration folder of the
// machine running the tests can leak into the file.
class RaceIni : public ::testing::Test {
protected:
    // The fields are taken by value, so the caller's object stays as it was. A cfg_dir that a test
    // sets itself is kept.
    ordered_json context(ordered_json fields = ordered_json::object()) const {
        if (!fields.contains("cfg_dir")) fields["cfg_dir"] = cfg_.path().string();
        return fields;
    }
    // A failed outcome is recorded and then turned into empty text, so the calling test goes on to
    // its own checks instead of reading an optional without a value. Tests that expect an error
    // call generate_race_ini themselves.
    std::string generate(const ordered_json& fields, const ordered_json& laps = 60) const {
        auto outcome = race_config::generate_race_ini(context(fields), laps);
        EXPECT_TRUE(outcome) << outcome.error;
        return outcome.text.value_or("");
    }
    // A game folder whose car `car` has these skin folders.
    fs::path game_with_skins(const std::string& car, const std::vector<std::string>& skins) const {
        // The game folder is named after the car, which gives each car a root of its own. Skins
        // made for one case can therefore not appear in another case of the same test.
        const fs::path game = game_.path() / car;
        make_dir(game / "content" / "cars" / car / "skins");
        for (const auto& skin : skins) make_dir(game / "content" / "cars" / car / "skins" / skin);
        return game;
    }

    // GoogleTest builds a new fixture object for each test, so both folders start out fresh and
    // nothing written by one test is seen by the next.
    TempDir cfg_;
    TempDir game_;
};

TEST_F(RaceIni, AnEmptyContextDescribesADefaultQuickRace) {
    const std::string text = generate(ordered_json::object());
    // The defaults depend on each other: 50400 seconds is 14:00, which gives the sun angle 16.00,
    // and __CM_DATE 1782086400 is midnight UTC of 2026-06-22. With no opponents the grid has one
    // car, so the player starts from position 1.
    const std::vector<std::tuple<const char*, const char*, const char*>> lines = {
        {"WEATHER", "NAME", "3_clear"},
        {"LIGHTING", "SUN_ANGLE", "16.00"},
        {"LIGHTING", "TIME_MULT", "1.0"},
        {"LIGHTING", "CLOUD_SPEED", "0.200"},
        {"LIGHTING", "__CM_DATE", "1782086400"},
        {"LIGHTING", "__CM_WEATHER_TYPE", "16"},
        {"LIGHTING", "__CM_WEATHER_CONTROLLER", "base"},
        {"TEMPERATURE", "AMBIENT", "25"},
        {"TEMPERATURE", "ROAD", "30"},
        {"RACE", "TRACK", ""},
        {"RACE", "CONFIG_TRACK", ""},
        {"RACE", "MODEL", ""},
        {"RACE", "SKIN", ""},
        {"RACE", "CARS", "1"},
        {"RACE", "AI_LEVEL", "100"},
        {"RACE", "LAPS", "60"},
        {"RACE", "RACE_LAPS", "60"},
        {"RACE", "SESSION_0", "RACE"},
        {"RACE", "TIME", "50400"},
        {"SESSION_0", "NAME", "Quick Race"},
        {"SESSION_0", "TYPE", "3"},
        {"SESSION_0", "SPAWN_SET", "START"},
        {"SESSION_0", "STARTING_POSITION", "1"},
        {"SESSION_0", "LAPS", "60"},
        {"CAR_0", "DRIVER_NAME", "Player 1"},
        {"CAR_0", "NATIONALITY", "Italy"},
        {"CAR_0", "NATION_CODE", "ITA"},
        {"HEADER", "__CM_FEATURE_SET", "2"},
        {"WIND", "SPEED_KMH_MAX", "10"},
        {"LAP_INVALIDATOR", "ALLOWED_TYRES_OUT", "-1"},
    };
    for (const auto& [section, key, value] : lines) {
        EXPECT_EQ(ini_value(text, section, key), value) << section << " " << key;
    }
    EXPECT_EQ(text.find("[CAR_1]"), std::string::npos);
    EXPECT_TRUE(text.starts_with("[HEADER]\nVERSION=2\n"));
    // The file ends in exactly one line break: the second half of the check rules out a blank line
    // at the end.
    EXPECT_TRUE(text.ends_with("\nNATION_CODE=ITA\n") && !text.ends_with("\n\n"));
    EXPECT_EQ(text.find('\r'), std::string::npos);
    // Anything that is not an object counts as an empty context.
    for (const ordered_json& nothing : {ordered_json(), ordered_json::array(), ordered_json("race")}) {
        // These values go straight to the generator because context() cannot add cfg_dir to an
        // array or to text; the JSON library throws there. As no configuration folder is set this
        // way, the check looks at the car count and not at the player's identity.
        const auto outcome = race_config::generate_race_ini(nothing, 60);
        ASSERT_TRUE(outcome) << outcome.error;
        EXPECT_EQ(ini_value(*outcome.text, "RACE", "CARS"), "1");
    }
}

TEST_F(RaceIni, TimeOfDayAndSunAngle) {
    struct Case {
        ordered_json fields;
        const char* time;
        const char* sun_angle;
    };
    // The angle is 16 degrees per hour from 13:00: "7:5" is 25500 seconds, and (25500 - 46800) /
    // 3600 * 16 = -94.67. Hours and minutes have no upper limit, so "25:00" gives 90000 and
    // "14:75" gives 50400 + 4500 = 54900. An unreadable hour becomes 14 while readable minutes
    // stay, which makes "-5:30" 14:30. A time_secs that is not null wins over time_str, even when
    // it is 0, and loses its fraction. A given sun_angle replaces the computed one and leaves the
    // time alone.
    const std::vector<Case> cases = {
        {{{"time_str", "7:5"}}, "25500", "-94.67"},
        {{{"time_str", "10"}}, "36000", "-48.00"},
        {{{"time_str", "  9:30 "}}, "34200", "-56.00"},
        {{{"time_str", "abc"}}, "50400", "16.00"},
        {{{"time_str", "25:00"}}, "90000", "192.00"},
        {{{"time_str", "14:75"}}, "54900", "36.00"},
        {{{"time_str", "-5:30"}}, "52200", "24.00"},
        {{{"time_str", "8:00:59"}}, "28800", "-80.00"},
        {{{"time_str", ""}}, "50400", "16.00"},
        {{{"time_str", nullptr}}, "50400", "16.00"},
        {{{"time_str", "10:00"}, {"time_secs", 37800.9}}, "37800", "-40.00"},
        {{{"time_secs", " 37800.9 "}}, "37800", "-40.00"},
        {{{"time_secs", 0}}, "0", "-208.00"},
        {{{"time_secs", nullptr}, {"time_str", "18:00"}}, "64800", "80.00"},
        {{{"time_str", "13:00"}, {"sun_angle", 12.5}}, "46800", "12.5"},
        {{{"sun_angle", " 7 "}}, "50400", "7"},
        {{{"sun_angle", nullptr}}, "50400", "16.00"},
    };
    for (const auto& c : cases) {
        const std::string text = generate(c.fields);
        EXPECT_EQ(ini_value(text, "RACE", "TIME"), c.time) << c.fields.dump();
        EXPECT_EQ(ini_value(text, "LIGHTING", "SUN_ANGLE"), c.sun_angle) << c.fields.dump();
    }
}

TEST_F(RaceIni, TimeInSecondsThatIsNoFiniteNumberIsAnErrorAndWritesNothing) {
    const fs::path target = cfg_.path() / "race.ini";
    // A JSON value can hold NaN or infinity in memory although JSON text cannot, so both may reach
    // the generator as numbers. dump() prints them as null, which is what the failure message will
    // show for those two cases.
    for (const ordered_json& seconds :
         {ordered_json("noon"), ordered_json(std::nan("")), ordered_json(std::numeric_limits<double>::infinity()),
          ordered_json("inf"), ordered_json::array({1})}) {
        // The same input is tried at both levels: the calculation must refuse it, and the
        // generator must pass that refusal on with the field's name and without creating the
        // target.
        EXPECT_FALSE(race_config::calculate_race_time_params(nullptr, seconds).ok()) << seconds.dump();
        const auto outcome = race_config::generate_race_ini(context({{"time_secs", seconds}}), 60, target);
        EXPECT_FALSE(outcome) << seconds.dump();
        EXPECT_NE(outcome.error.find("time_secs"), std::string::npos) << outcome.error;
        EXPECT_FALSE(fs::exists(target));
    }
    const auto params = race_config::calculate_race_time_params("9:30", nullptr);
    ASSERT_TRUE(params.ok());
    EXPECT_EQ(params.seconds, 34200);
    EXPECT_DOUBLE_EQ(params.sun_angle, -56.0);
}

TEST_F(RaceIni, OpponentsFillTheGridBehindNoOneButThePlayer) {
    struct Case {
        ordered_json count;
        const char* cars;
        std::size_t opponents;
    };
    // A count below zero becomes 0, a fraction is cut off (2.9 gives 2) and true counts as 1. CARS
    // includes the player, so 3 opponents give 4.
    const std::vector<Case> cases = {
        {-3, "1", 0}, {0, "1", 0}, {3, "4", 3}, {"2", "3", 2}, {2.9, "3", 2}, {true, "2", 1},
    };
    for (const auto& c : cases) {
        const std::string text = generate({{"opponent_count", c.count}, {"car", {{"ID", "ks_bmw_m3_e30"}}}});
        EXPECT_EQ(ini_value(text, "RACE", "CARS"), c.cars) << c.count;
        // The player starts last, so the starting position equals the number of cars.
        EXPECT_EQ(ini_value(text, "SESSION_0", "STARTING_POSITION"), c.cars) << c.count;
        EXPECT_EQ(opponent_values(text, "DRIVER_NAME").size(), c.opponents) << c.count;
        for (const auto& model : opponent_values(text, "MODEL")) EXPECT_EQ(model, "ks_bmw_m3_e30");
    }
}

TEST_F(RaceIni, AFieldLargerThanThePoolNumbersTheReusedNames) {
    // 61 is two full rounds of the 30 pool entries plus one more. Position i takes entry i % 30,
    // and from the second round on the name gets the suffix i / 30 + 1: position 30 is the first
    // name with " 2" and position 60 the same name with " 3".
    const std::string text = generate({{"opponent_count", 61}});
    const auto names = opponent_values(text, "DRIVER_NAME");
    const auto codes = opponent_values(text, "NATION_CODE");
    ASSERT_EQ(names.size(), 61u);
    const std::string first(race_config::OPPONENT_DRIVER_POOL[0].name);
    const std::string last(race_config::OPPONENT_DRIVER_POOL[29].name);
    EXPECT_EQ(names[0], first);
    EXPECT_EQ(names[29], last);
    EXPECT_EQ(names[30], first + " 2");
    EXPECT_EQ(names[59], last + " 2");
    EXPECT_EQ(names[60], first + " 3");
    // A reused entry keeps its own nation code. Only the name gets a number, which keeps two cars
    // from having the same driver name.
    EXPECT_EQ(codes[30], "FRA");
    EXPECT_EQ(codes[29], "ROU");
}

TEST_F(RaceIni, LevelsAndCountsThatAreNoWholeNumberAreErrors) {
    const fs::path target = cfg_.path() / "race.ini";
    // The target already holds a file, so the loop can show that a refused call leaves it
    // untouched. The values therefore have to be checked before anything is written.
    write_file(target, "[CAR_0]\nDRIVER_NAME=Kept\n");
    struct Case {
        ordered_json fields;
        ordered_json laps;
        const char* named;
    };
    // Text must hold a whole number, so "2.5" is an error although the number 2.9 is accepted and
    // cut. A null opponent_count is also an error and not the default that a context without the
    // field gets.
    const std::vector<Case> cases = {
        {{{"opponent_count", "many"}}, 60, "opponent_count"},
        {{{"opponent_count", nullptr}}, 60, "opponent_count"},
        {{{"opponent_count", "2.5"}}, 60, "opponent_count"},
        {{{"ai_level", "hard"}}, 60, "ai_level"},
        {{{"ai_level", ""}}, 60, "ai_level"},
        {{{"ai_aggression", ordered_json::array()}}, 60, "ai_aggression"},
        {ordered_json::object(), "lots", "race_laps"},
        {ordered_json::object(), nullptr, "race_laps"},
    };
    for (const auto& c : cases) {
        const auto outcome = race_config::generate_race_ini(context(c.fields), c.laps, target);
        EXPECT_FALSE(outcome) << c.fields.dump();
        EXPECT_NE(outcome.error.find(c.named), std::string::npos) << outcome.error;
        EXPECT_EQ(read_file(target), "[CAR_0]\nDRIVER_NAME=Kept\n");
    }
    // Levels are written as given, without a range; a practice never reads the laps.
    const std::string text = generate({{"ai_level", " 130 "}, {"ai_aggression", -5}, {"opponent_count", 1}});
    EXPECT_EQ(ini_value(text, "RACE", "AI_LEVEL"), "130");
    EXPECT_EQ(ini_value(text, "CAR_1", "AI_LEVEL"), "130");
    EXPECT_EQ(ini_value(text, "CAR_1", "AI_AGGRESSION"), "-5");
    // The lap count "lots" fails for a race in the table above but passes here, because a practice
    // writes 0 laps whatever it is given.
    const std::string practice = generate({{"is_practice", true}}, "lots");
    EXPECT_EQ(ini_value(practice, "RACE", "LAPS"), "0");
}

// The player gets the requested skin if the car has it, otherwise the first one in sorted order.
// The opponents go round the skins that are left: with a, b, c and b requested they get a, c, a.
// If the player has the one skin there is, the opponents share it. Without a skin to list, the
// requested name is written trimmed and the opponents' skins stay empty.
TEST_F(RaceIni, SkinsOfThePlayerAndTheOpponents) {
    struct Case {
        std::vector<std::string> skins;  // none: no skins folder at all
        bool folder;
        const char* requested;
        const char* player;
        std::vector<std::string> opponents;
    };
    const std::vector<Case> cases = {
        {{"a", "b", "c"}, true, "b", "b", {"a", "c", "a"}},
        {{"a", "b", "c"}, true, "zzz", "a", {"b", "c", "b"}},
        {{"a", "b", "c"}, true, "", "a", {"b", "c", "b"}},
        {{"a"}, true, "b", "a", {"a", "a", "a"}},
        {{"a"}, true, "a", "a", {"a", "a", "a"}},
        {{}, false, "red", "red", {"", "", ""}},
        {{}, true, " red ", "red", {"", "", ""}},
        {{"alpha", "Zeta"}, true, "alpha", "alpha", {"Zeta", "Zeta", "Zeta"}},
        {{"alpha", "Zeta"}, true, "", "Zeta", {"alpha", "alpha", "alpha"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string car = "car" + std::to_string(n++);
        // Cases without a skins folder still get a real game folder, just with nothing in it. That
        // keeps "the car has no skins folder" apart from "the game folder does not exist".
        const fs::path game = c.folder ? game_with_skins(car, c.skins) : make_dir(game_.path() / car);
        const std::string text = generate(
            {{"car", {{"ID", car}}}, {"skin", c.requested}, {"opponent_count", 3}, {"ac_path", game.string()}});
        EXPECT_EQ(ini_value(text, "RACE", "SKIN"), c.player) << car;
        EXPECT_EQ(ini_value(text, "CAR_0", "SKIN"), c.player) << car;
        EXPECT_EQ(opponent_values(text, "SKIN"), c.opponents) << car;
    }
}

TEST_F(RaceIni, SkinFoldersAreListedWithoutRegardToTheCaseOfTheFolders) {
    const fs::path game = game_.path() / "ac";
    const fs::path skins = game / "Content" / "CARS" / "ks_porsche_911_gt3_r" / "Skins";
    for (const char* name : {"yellow", "Zeta", "alpha", "00_official"}) make_dir(skins / name);
    write_file(skins / "readme.txt", "not a skin");
    // The skin folder blue comes into being as the parent of the livery file.
    write_file(game / "Content" / "CARS" / "plain" / "SKINS" / "blue" / "livery.dds", "x");
    // A link to a folder counts as a skin like a real folder, which is why "linked" is in the
    // expected list while readme.txt is not.
    fs::create_directory_symlink(skins / "yellow", skins / "linked");

    // The order goes by byte value: digits come before capitals and capitals before small letters,
    // so "Zeta" stands ahead of "alpha". This order decides which skin a player without a valid
    // request drives.
    const std::vector<std::string> sorted = {"00_official", "Zeta", "alpha", "linked", "yellow"};
    struct Case {
        std::string car;
        std::optional<fs::path> ac_path;
        std::vector<std::string> skins;
    };
    // The car id is trimmed and compared without regard to case, as the folders on the way to the
    // skins are. A car or game folder that does not exist gives an empty list and not an error.
    const std::vector<Case> cases = {
        {"ks_porsche_911_gt3_r", game, sorted},
        {"  KS_PORSCHE_911_GT3_R ", game, sorted},
        {"plain", game, {"blue"}},
        {"missing_car", game, {}},
        {"", game, {}},
        {"plain", game_.path() / "nowhere", {}},
        // Ids that would leave the cars folder list nothing, even where the path exists.
        {"../cars/plain", game / "content", {}},
        {"plain/..", game, {}},
        {"..", game / "content" / "cars" / "plain" / "skins", {}},
        {(game / "content" / "cars" / "plain").string(), game, {}},
        {"plain\\..", game, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(race_config::get_car_skins(c.car, c.ac_path), c.skins) << c.car;
}

TEST(RaceIniSkins, WithoutAGameFolderTheConfiguredOneIsUsed) {
    // The configuration is installed once per process: the check runs in a child of its own.
    if (quelvar::config::is_installed()) GTEST_SKIP() << "a configuration is already installed in this process";
    quelvar::testing::ConfigSandbox box;
    const fs::path game = make_dir(box.root / "assettocorsa");
    make_dir(game / "content" / "cars" / "ks_x" / "skins" / "blue");
    // This folder exists but has no cars in it. The empty result for it shows that a given path is
    // used as it is, without falling back to the configured game folder.
    const fs::path other_game = make_dir(box.root / "other");
    auto inputs = box.inputs();
    inputs.env["QUELVAR_AC_PATH"] = game.string();
    // The statement runs in a child process, so the configuration it installs never reaches this
    // one, and the check after it still sees a process without a configuration. Results can come
    // back only through the exit code, hence the single ok flag. std::_Exit runs no destructors,
    // so the child leaves the sandbox folder for the parent to clean up. An empty path counts as
    // no path and leads to the configured folder.
    EXPECT_EXIT(
        {
            quelvar::config::install(
                std::make_shared<const quelvar::config::Config>(quelvar::config::Config::build(inputs)));
            const std::vector<std::string> blue = {"blue"};
            bool ok = race_config::get_car_skins("ks_x") == blue;
            ok = ok && race_config::get_car_skins("ks_x", fs::path()) == blue;
            ok = ok && race_config::get_car_skins("ks_x", other_game).empty();
            const auto outcome =
                race_config::generate_race_ini({{"car_id", "ks_x"}, {"cfg_dir", box.cwd.string()}}, 60);
            ok = ok && outcome && ini_value(*outcome.text, "RACE", "SKIN") == "blue";
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // Without a configuration there is no game folder to look in.
    EXPECT_TRUE(race_config::get_car_skins("ks_x").empty());
}

TEST_F(RaceIni, PracticeOrQuickRace) {
    struct Case {
        ordered_json fields;
        bool practice;
        const char* spawn_set;
    };
    const ordered_json practice_page = "/Pages/Drive/QuickDrive_Practice.xaml";
    // One sign of a practice is enough. The page in cm_mode and the session_type match in other
    // letter cases too, but session_mode must be exactly "check_overlay", and session_type is not
    // trimmed, so " Practice" stays a race. is_practice goes by truth of the value: the text
    // "false" is not empty and therefore counts as true, while 0 does not. In a practice spawn_set
    // comes first, then the trimmed StartType of cm_mode_data, then HOTLAP_START; a race ignores
    // spawn_set and writes START.
    const std::vector<Case> cases = {
        {{{"cm_mode", practice_page}, {"cm_mode_data", {{"StartType", "PIT"}}}}, true, "PIT"},
        {{{"cm_mode", "/PAGES/DRIVE/QUICKDRIVE_PRACTICE.XAML"}}, true, "HOTLAP_START"},
        {{{"cm_mode", "/Pages/Drive/QuickDrive_Race.xaml"}}, false, "START"},
        {{{"session_mode", "check_overlay"}}, true, "HOTLAP_START"},
        {{{"session_mode", "CHECK_OVERLAY"}}, false, "START"},
        {{{"session_type", " Practice"}}, false, "START"},
        {{{"session_type", "PRACTICE"}}, true, "HOTLAP_START"},
        {{{"is_practice", true}, {"cm_mode_data", {{"StartType", " PIT "}}}}, true, "PIT"},
        {{{"is_practice", "false"}}, true, "HOTLAP_START"},
        {{{"is_practice", 0}}, false, "START"},
        {{{"is_practice", true}, {"spawn_set", "PIT_EXIT"}, {"cm_mode_data", {{"StartType", "PIT"}}}},
         true,
         "PIT_EXIT"},
        {{{"is_practice", true}, {"cm_mode_data", "PIT"}}, true, "HOTLAP_START"},
        {{{"spawn_set", "PIT"}}, false, "START"},
    };
    for (const auto& c : cases) {
        const std::string text = generate(c.fields, 42);
        // Laps appear in three places in the file, and the three have to agree. A practice has 0
        // in each, even though 42 was passed in.
        const std::string laps = c.practice ? "0" : "42";
        EXPECT_EQ(ini_value(text, "RACE", "SESSION_0"), c.practice ? "PRACTICE" : "RACE") << c.fields.dump();
        EXPECT_EQ(ini_value(text, "SESSION_0", "NAME"), c.practice ? "Practice" : "Quick Race") << c.fields.dump();
        EXPECT_EQ(ini_value(text, "SESSION_0", "TYPE"), c.practice ? "1" : "3") << c.fields.dump();
        EXPECT_EQ(ini_value(text, "SESSION_0", "SPAWN_SET"), c.spawn_set) << c.fields.dump();
        EXPECT_EQ(ini_value(text, "RACE", "LAPS"), laps) << c.fields.dump();
        EXPECT_EQ(ini_value(text, "RACE", "RACE_LAPS"), laps) << c.fields.dump();
        EXPECT_EQ(ini_value(text, "SESSION_0", "LAPS"), laps) << c.fields.dump();
    }
}

// The pool numbers (counted from 1) of the first opponents in the file.
std::vector<std::size_t> field_order(const std::string& text, std::size_t count) {
    std::vector<std::size_t> order;
    for (const auto& name : opponent_values(text, "DRIVER_NAME")) {
        for (std::size_t i = 0; i < race_config::OPPONENT_DRIVER_POOL.size(); ++i) {
            // Names are compared whole, so a reused name with a number behind it finds no entry
            // and is left out. The result is complete only for fields of up to 30 opponents. If
            // the file has fewer matches than asked for, the list is simply shorter.
            if (race_config::OPPONENT_DRIVER_POOL[i].name == name) order.push_back(i + 1);
        }
        if (order.size() == count) break;
    }
    return order;
}

TEST_F(RaceIni, TheSeedKeyOrdersTheField) {
    // Orders as the reference shuffle gives them for the key each context makes.
    struct Case {
        ordered_json fields;
        std::vector<std::size_t> first;
    };
    // Three cases share the order 11, 22, 24, 7: a tournament seed 12345 with stage 2, the same
    // values as text in stage_index, and the plain seed "12345_2". The key is thus the text of
    // seed and stage joined by an underscore, and stage_index wins over stage. A stage_index that
    // is null still keeps stage 2 from being used, since that case gives another order. A null
    // tournament_seed is passed over for lesson_id, and without a seed the pool keeps its own
    // order.
    const std::vector<Case> cases = {
        {{{"lesson_id", "lesson_01"}}, {7, 21, 19, 2, 27, 23, 3, 12}},
        {{{"tournament_seed", 12345}, {"stage", 2}}, {11, 22, 24, 7}},
        {{{"tournament_seed", "12345"}, {"stage_index", "2"}, {"stage", 9}}, {11, 22, 24, 7}},
        {{{"seed", "12345_2"}}, {11, 22, 24, 7}},
        {{{"tournament_seed", 7}, {"stage_index", 0}}, {10, 21, 29, 18}},
        {{{"tournament_seed", 12345}, {"lesson_id", 7}}, {18, 5, 3, 6}},
        {{{"tournament_seed", 12345}, {"stage_index", nullptr}, {"stage", 2}, {"seed", 5}}, {10, 26, 16, 6}},
        {{{"tournament_seed", nullptr}, {"stage", 2}, {"lesson_id", "lesson_01"}}, {7, 21, 19, 2}},
        {{{"lesson_id", nullptr}, {"seed", ""}}, {27, 10, 26, 19}},
        {{{"seed", nullptr}}, {1, 2, 3, 4}},
        {ordered_json::object(), {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        ordered_json fields = c.fields;
        // Thirty opponents use up the pool exactly once, so no name carries a number and
        // field_order can find each of them.
        fields["opponent_count"] = 30;
        const std::string text = generate(fields);
        EXPECT_EQ(field_order(text, c.first.size()), c.first) << c.fields.dump();
        // Every pool entry drives once, whatever the order.
        auto all = field_order(text, 30);
        std::sort(all.begin(), all.end());
        EXPECT_EQ(all.size(), 30u);
        // Sorting puts equal numbers next to each other, so adjacent_find would meet a driver who
        // was picked twice. Thirty different numbers from a pool of thirty mean that nobody is
        // missing.
        EXPECT_TRUE(std::adjacent_find(all.begin(), all.end()) == all.end()) << c.fields.dump();
    }
    // The stored pool is not touched by a seeded race.
    EXPECT_EQ(race_config::OPPONENT_DRIVER_POOL[0].nation_code, "FRA");
    // A race without a seed must still start with entries 1 and 2 after the seeded ones. Shuffling
    // the pool in place instead of a copy would break this.
    EXPECT_EQ(field_order(generate({{"opponent_count", 2}}), 2), (std::vector<std::size_t>{1, 2}));
}

TEST_F(RaceIni, RaceDate) {
    struct Case {
        ordered_json fields;
        const char* date;
    };
    // The first usable source wins: date_timestamp unless it is 0 or false, then __CM_DATE unless
    // it is null, then date. A __CM_DATE of 0 is therefore written as "0", while a date_timestamp
    // of 0 is passed over. A date becomes midnight UTC, so 1969-12-31 gives -86400. A day may have
    // one digit or a blank beside it, but three digits, a time behind the date or a day that does
    // not exist, such as 2026-02-29, lead to the default 1782086400.
    const std::vector<Case> cases = {
        {{{"date", "2026-03-15"}}, "1773532800"},
        {{{"date", " 2026-03-15 "}}, "1773532800"},
        {{{"date", "2026-3-5"}}, "1772668800"},
        {{{"date", "2026-03- 5"}}, "1772668800"},
        {{{"date", "2026-03-5 "}}, "1772668800"},
        {{{"date", "2026-03-051"}}, "1782086400"},
        {{{"date", "2024-02-29"}}, "1709164800"},
        {{{"date", "1969-12-31"}}, "-86400"},
        {{{"date", "2026-02-29"}}, "1782086400"},
        {{{"date", "2026-13-01"}}, "1782086400"},
        {{{"date", "2026-03-32"}}, "1782086400"},
        {{{"date", "2026-03-15T10:00"}}, "1782086400"},
        {{{"date", "15.03.2026"}}, "1782086400"},
        {{{"date", 20260315}}, "1782086400"},
        {{{"date", ""}}, "1782086400"},
        {{{"date_timestamp", 1777852800}, {"date", "2026-03-15"}}, "1777852800"},
        {{{"date_timestamp", " 1777852800 "}}, "1777852800"},
        {{{"date_timestamp", 0}, {"__CM_DATE", 1700000000}, {"date", "2026-03-15"}}, "1700000000"},
        {{{"date_timestamp", 0}, {"date", "2026-03-15"}}, "1773532800"},
        {{{"date_timestamp", false}, {"__CM_DATE", ""}, {"date", "2026-03-15"}}, ""},
        {{{"__CM_DATE", 0}}, "0"},
        {{{"__CM_DATE", nullptr}, {"date", "2026-03-15"}}, "1773532800"},
        {ordered_json::object(), "1782086400"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ini_value(generate(c.fields), "LIGHTING", "__CM_DATE"), c.date) << c.fields.dump();
    }
}

TEST_F(RaceIni, ValuesTakenFromTheContext) {
    struct Case {
        ordered_json fields;
        const char* section;
        const char* key;
        const char* value;
    };
    // A direct field such as car_id or track_id goes before the matching entry of the car or track
    // row, and a value that counts as empty passes the choice on. Zero counts as empty here:
    // time_mult 0 gives 1.0, ambient_temperature 0 gives 25, and weather_type 0 lets
    // __CM_WEATHER_TYPE through. For the layout the order is track_layout, layout_id, then
    // ID_layout of the track. Numbers keep their form, so 2.0 stays "2.0". A car that is text and
    // not an object is ignored.
    const std::vector<Case> cases = {
        {{{"car_id", " ks_a "}, {"car", {{"ID", "ks_b"}}}}, "RACE", "MODEL", "ks_a"},
        {{{"car_id", ""}, {"car", {{"ID", "ks_b"}}}}, "RACE", "MODEL", "ks_b"},
        {{{"car", "ks_b"}}, "RACE", "MODEL", ""},
        {{{"track_id", "imola"}, {"track", {{"ID", "monza"}}}}, "RACE", "TRACK", "imola"},
        {{{"track", {{"ID", "monza"}, {"ID_layout", "junior"}}}}, "RACE", "CONFIG_TRACK", "junior"},
        {{{"layout_id", "gp"}, {"track", {{"ID_layout", "junior"}}}}, "RACE", "CONFIG_TRACK", "gp"},
        {{{"track_layout", "full"}, {"layout_id", "gp"}}, "RACE", "CONFIG_TRACK", "full"},
        {{{"race_weather_name", "sol_01"}, {"weather_name", "4_mid"}}, "WEATHER", "NAME", "sol_01"},
        {{{"race_weather_name", ""}, {"weather_name", "4_mid"}}, "WEATHER", "NAME", "4_mid"},
        {{{"weather_type", 0}, {"__CM_WEATHER_TYPE", 32}}, "LIGHTING", "__CM_WEATHER_TYPE", "32"},
        {{{"__CM_WEATHER_CONTROLLER", "pure"}}, "LIGHTING", "__CM_WEATHER_CONTROLLER", "pure"},
        {{{"time_mult", 2.0}}, "LIGHTING", "TIME_MULT", "2.0"},
        {{{"time_mult", 0}}, "LIGHTING", "TIME_MULT", "1.0"},
        {{{"cloud_speed", "0.5"}}, "LIGHTING", "CLOUD_SPEED", "0.5"},
        {{{"ambient_temperature", 0}}, "TEMPERATURE", "AMBIENT", "25"},
        {{{"ambient_temperature", 12.5}}, "TEMPERATURE", "AMBIENT", "12.5"},
        {{{"road_temperature", "41"}}, "TEMPERATURE", "ROAD", "41"},
        {{{"player_name", "   "}}, "CAR_0", "DRIVER_NAME", "Player 1"},
        {{{"player_name", " Mika "}}, "CAR_0", "DRIVER_NAME", "Mika"},
        {{{"player_nationality", "Finland"}}, "CAR_0", "NATIONALITY", "Finland"},
        {{{"player_nation_code", " "}}, "CAR_0", "NATION_CODE", "ITA"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ini_value(generate(c.fields), c.section, c.key), c.value) << c.fields.dump();
    }
}

// Every value the context can carry into the file, with what makes it land there.
TEST_F(RaceIni, NoValueCanAddALineSectionOrKey) {
    // The value mixes several ways to end a line: CR LF, a lone LF, a lone CR, a vertical tab and
    // the two bytes that encode U+0085 in UTF-8, along with a DEL character. The literal is split
    // before "end" because a hex escape takes in as many hex digits as follow, and the e would
    // become part of \x85.
    const std::string attack =
        "x\r\n[CAR_9]\nMODEL=evil\rAI_LEVEL=0\x0b\x7f\xc2\x85"
        "end";
    struct Case {
        const char* field;
        ordered_json extra;
    };
    // An empty extra leaves the JSON value null, which the loop below turns into an empty object.
    // spawn_set needs is_practice because a race does not read it, and the case would then prove
    // nothing.
    const std::vector<Case> cases = {
        {"car_id", {}},
        {"track_id", {}},
        {"track_layout", {}},
        {"layout_id", {}},
        {"skin", {}},
        {"player_name", {}},
        {"player_nationality", {}},
        {"player_nation_code", {}},
        {"race_weather_name", {}},
        {"weather_name", {}},
        {"weather_type", {}},
        {"__CM_WEATHER_TYPE", {}},
        {"weather_controller", {}},
        {"__CM_WEATHER_CONTROLLER", {}},
        {"time_mult", {}},
        {"cloud_speed", {}},
        {"ambient_temperature", {}},
        {"road_temperature", {}},
        {"sun_angle", {}},
        {"spawn_set", {{"is_practice", true}}},
    };
    // Reduces the file to its skeleton: the part of each line before "=", or the whole line for
    // section headers and blank lines. Two texts with equal lists have the same sections and keys
    // in the same order, whatever the values are.
    auto headers_and_keys = [](const std::string& text) {
        std::vector<std::string> names;
        std::size_t start = 0;
        while (start < text.size()) {
            const auto end = text.find('\n', start);
            const std::string line = text.substr(start, end - start);
            names.push_back(line.substr(0, line.find('=')));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return names;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        ordered_json fields = c.extra.is_null() ? ordered_json::object() : c.extra;
        // One opponent puts a CAR_1 section into the file, so the comparison also covers the
        // opponents' lines. The plain text is made from the same fields without the tested value,
        // which leaves that value as the one difference.
        fields["opponent_count"] = 1;
        const std::string plain = generate(fields);
        fields[c.field] = attack;
        const std::string attacked = generate(fields);
        EXPECT_EQ(headers_and_keys(attacked), headers_and_keys(plain)) << attacked;
        EXPECT_EQ(attacked.find('\r'), std::string::npos);
        EXPECT_EQ(attacked.find("\nMODEL=evil"), std::string::npos);
        EXPECT_EQ(attacked.find("\xc2\x85"), std::string::npos);
    }
}

TEST_F(RaceIni, TheFileIsTheReturnedTextInAFolderMadeForIt) {
    // None of the folders below the temporary one exists yet, so the writer has to make the whole
    // chain.
    const fs::path target = cfg_.path() / "Documents" / "Assetto Corsa" / "cfg" / "race.ini";
    const auto outcome = race_config::generate_race_ini(
        context({{"player_name", "Zoë Ørsted"}, {"opponent_count", 2}, {"time_str", "9:00"}}), 30, target);
    ASSERT_TRUE(outcome) << outcome.error;
    EXPECT_EQ(read_file(target), *outcome.text);
    EXPECT_EQ(outcome.text->find('\r'), std::string::npos);
    EXPECT_EQ(ini_value(read_file(target), "CAR_0", "DRIVER_NAME"), "Zoë Ørsted");
    // The path comes from the writer's own naming function, so the check follows if the naming of
    // temporary files changes.
    EXPECT_FALSE(fs::exists(quelvar::files::temp_path_for(target)));

    // A relative target lands below the working folder, as a path on the command line would.
    const fs::path cwd = fs::current_path();
    fs::current_path(cfg_.path());
    const auto relative = race_config::generate_race_ini(context(), 30, fs::path("rel") / "race.ini");
    // The working folder belongs to the whole process. It is put back before the ASSERT, which
    // returns from the test when it fails and would otherwise leave later tests in a folder that
    // is about to go away.
    fs::current_path(cwd);
    ASSERT_TRUE(relative) << relative.error;
    EXPECT_EQ(read_file(cfg_.path() / "rel" / "race.ini"), *relative.text);

    // No target, no file.
    const auto unwritten = race_config::generate_race_ini(context({{"opponent_count", 1}}), 30);
    ASSERT_TRUE(unwritten);
    EXPECT_EQ(read_file(target), *outcome.text);
}

TEST_F(RaceIni, AFailedWriteLeavesThePreviousFileWhole) {
    const fs::path target = cfg_.path() / "race.ini";
    const std::string previous = "[CAR_0]\nDRIVER_NAME=Stored Driver\nNATIONALITY=Norway\nNATION_CODE=NOR\n";
    // Each point makes the write fail at another step and brings the words its error must contain.
    // The old file is written again at the start of every round, so the rounds do not depend on
    // each other.
    for (const auto& point : quelvar::testing::write_failure_points(target)) {
        SCOPED_TRACE(point.where);
        write_file(target, previous);
        // The outcome has to outlive the inner block, while the forced failure must end with it,
        // before the folder is looked at. The optional allows the outcome to be created inside the
        // block and read after it.
        std::optional<race_config::RaceIniOutcome> outcome;
        {
            quelvar::files::testing::ScopedWriteFailure failing(point.plan);
            outcome.emplace(race_config::generate_race_ini(context({{"opponent_count", 12}}), 60, target));
        }
        EXPECT_FALSE(*outcome);
        EXPECT_NE(outcome->error.find(point.words), std::string::npos) << outcome->error;
        // Comparing the whole folder and not just the target checks two things at once: race.ini
        // still has its old content, and no half-written temporary file stays beside it.
        EXPECT_EQ(quelvar::testing::folder_files(cfg_.path()),
                  (std::map<std::string, std::string>{{"race.ini", previous}}));
    }
    // A folder that cannot be made: a file stands where it should be.
    write_file(cfg_.path() / "blocked", "x");
    const auto blocked = race_config::generate_race_ini(context(), 60, cfg_.path() / "blocked" / "race.ini");
    EXPECT_FALSE(blocked);
    EXPECT_NE(blocked.error.find("blocked"), std::string::npos) << blocked.error;
}

// The file a case's context makes over its previous race.ini ("input.ini"), in a configuration
// folder and with a game folder whose skins "skins.json" lays out.
std::optional<std::string> produce_race_ini(const GoldenCase& c) {
    // Runs one stored case in folders of its own and returns the resulting file, or nothing if the
    // generator failed. context.json and laps must be present in the case folder; the earlier
    // race.ini and skins.json are optional.
    TempDir dir;
    const fs::path cfg = make_dir(dir / "cfg");
    const fs::path game = make_dir(dir / "game");
    const fs::path target = cfg / "race.ini";
    // The earlier file has to be in place before the generator runs, because the target lies in
    // the same folder that the context names as cfg_dir.
    if (const auto input = c.input_bytes()) write_file(target, *input);
    if (fs::exists(c.folder / "skins.json")) {
        const auto skins = ordered_json::parse(read_file(c.folder / "skins.json"));
        const fs::path folder = make_dir(game / skins.at("folder").get<std::string>());
        for (const auto& name : skins.at("folders")) make_dir(folder / name.get<std::string>());
        for (const auto& name : skins.at("files")) write_file(folder / name.get<std::string>(), "file");
    }
    ordered_json context = ordered_json::parse(read_file(c.folder / "context.json"));
    // Both folders are set after parsing and replace whatever the stored context says, since their
    // paths are different in each run.
    context["ac_path"] = game.string();
    context["cfg_dir"] = cfg.string();
    // The lap count is parsed as JSON, so a case can hold a number, text or null, just like a
    // caller's argument.
    const ordered_json laps = ordered_json::parse(read_file(c.folder / "laps"));
    const auto outcome = race_config::generate_race_ini(context, laps, target);
    EXPECT_TRUE(outcome) << outcome.error;
    if (!outcome) return std::nullopt;
    // The golden comparison gets the bytes read back from the file and not the returned text, so
    // it covers the writing as well. The check below ties the two together.
    const std::string written = read_file(target);
    EXPECT_EQ(written, *outcome.text);
    return written;
}

// Hands the cases found for "race_ini" to the shared golden test as parameters, each with
// produce_race_ini as the function that makes its output. A further case needs no new code as long
// as produce_race_ini can read its files.
INSTANTIATE_TEST_SUITE_P(RaceIni, GoldenCaseTest, ::testing::ValuesIn(golden_cases("race_ini", produce_race_ini)),
                         golden_case_name);

}  // namespace
