// The race lesson_02 borrows to the overlay set-up, over a game folder holding its content and
// the shipped content list: what the content check reports missing, the selection it builds in
// each weather mode, and the refusals of a race description the list cannot serve.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/constants.h"
#include "core/build_paths.h"
#include "core/values.h"
#include "fixtures/game_folder.h"
#include "fixtures/temp_dir.h"
#include "services/content/weather.h"
#include "services/modes/academy/catalogue.h"
#include "services/modes/academy/lesson_selection.h"
#include "services/whitelist/rows.h"

namespace {

namespace fs = std::filesystem;
namespace academy = quelvar::academy;
using nlohmann::ordered_json;
using quelvar::testing::GameFolder;
using quelvar::testing::TempDir;

fs::path asset(const char* name) { return fs::path(quelvar::build_paths::source_dir()) / "assets" / name; }

class LessonRace : public ::testing::Test {
protected:
    void SetUp() override {
        quelvar::testing::add_lesson_02_content(game);
        const auto pool = quelvar::content::load_whitelist_pool(asset("whitelist.csv"));
        ASSERT_TRUE(pool.ok()) << pool.error;
        default_pool = quelvar::whitelist::pool_to_json(*pool.pool);
        content_rules = quelvar::values::read_json_file(asset("content_rules.json"), quelvar::values::Bom::Allow)
                            .value_or(ordered_json::object());
        virtual_weather = content_rules.value("virtual_base_weather", ordered_json::object());
        const ordered_json lessons =
            academy::load_academy_lessons(nullptr, asset("academy_lessons.json")).document;
        lesson = *academy::get_academy_lesson_by_id(lessons, "lesson_02");
    }

    academy::LessonContentInputs inputs(std::string weather_mode = "default") {
        academy::LessonContentInputs in;
        in.default_pool = &default_pool;
        in.weather_mode = std::move(weather_mode);
        in.ac_path = game.root();
        in.opponent_count = 7;
        in.dlc_labels = quelvar::config::DLC_LABELS;
        in.content_rules = &content_rules;
        in.virtual_base_weather = &virtual_weather;
        const fs::path ac_path = game.root();
        const ordered_json* virtuals = &virtual_weather;
        in.classify_weather = [ac_path, virtuals](const ordered_json& row) {
            return quelvar::selection::classify_weather(row, ac_path, *virtuals, ordered_json::object());
        };
        in.resolve_weather_type = [ac_path, virtuals](const ordered_json& row) {
            return quelvar::content::resolve_weather_type(row, ac_path, *virtuals, ordered_json::object());
        };
        return in;
    }
    const ordered_json& race_config() const { return lesson["start_action"]["race_config"]; }
    std::vector<std::string> issue_lines(const std::string& mode = "default") {
        std::vector<std::string> lines;
        for (const auto& issue : academy::get_academy_lesson_content_issues(inputs(mode), lesson))
            lines.push_back(issue.type + " " + issue.id + " \"" + issue.name + "\" " + issue.author + " " + issue.issue);
        return lines;
    }

    TempDir dir;
    GameFolder game{dir / "game"};
    ordered_json default_pool;
    ordered_json content_rules;
    ordered_json virtual_weather;
    ordered_json lesson;
    quelvar::values::Mt19937 rng{std::vector<std::uint32_t>{35}};
};

TEST_F(LessonRace, InstalledContentLeavesNothingMissingAndGivesTheLessonsRaceInEveryMode) {
    struct Case {
        const char* mode;
        const char* weather;
    };
    for (const Case& c : std::vector<Case>{{"default", "4_mid_clear"}, {"pure", "sol_02_few_clouds"},
                                          {"pure_lcs", "sol_02_few_clouds"}}) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(issue_lines(c.mode), std::vector<std::string>{});
        const academy::LessonSelectionBuild built =
            academy::build_academy_selection_from_race_config(inputs(c.mode), race_config(), rng);
        ASSERT_TRUE(built.selection) << built.error;
        const ordered_json& selection = *built.selection;
        EXPECT_EQ(selection["car"]["ID"], "ks_abarth500_assetto_corse");
        EXPECT_EQ(selection["track"]["ID"], "magione");
        EXPECT_EQ(selection["track"]["ID_layout"], "");
        EXPECT_EQ(selection["weather"]["ID"], c.weather);
        EXPECT_EQ(selection["sun"], "10:20");
        EXPECT_FALSE(quelvar::values::trim(selection["date"].get<std::string>()).empty());
        EXPECT_FALSE(built.compatibility_error_key);
    }
}

TEST_F(LessonRace, EachMissingFolderIsOneIssueNamedForThePlayer) {
    struct Case {
        const char* name;
        fs::path removed;
        const char* mode;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"the car", game.cars() / "ks_abarth500_assetto_corse", "default",
         "car ks_abarth500_assetto_corse \"Abarth 500 Assetto Corse\" Kunos missing"},
        {"the track", game.tracks() / "magione", "default", "track magione \"Magione\" Kunos missing"},
        {"the stock weather", game.weather() / "4_mid_clear", "default", "weather 4_mid_clear \"Mid Clear\" Kunos missing"},
        {"the Sol weather", game.weather() / "sol_02_few_clouds", "pure_lcs",
         "weather sol_02_few_clouds \"Sol 02 Few Clouds\" Peter Boese missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path aside = c.removed.string() + ".aside";
        fs::rename(c.removed, aside);
        EXPECT_EQ(issue_lines(c.mode), std::vector<std::string>{c.expected});
        fs::rename(aside, c.removed);
    }
}

TEST_F(LessonRace, RandomSlotsAreJudgedAgainstTheInstalledStockPools) {
    ordered_json random_lesson = lesson;
    ordered_json& race = random_lesson["start_action"]["race_config"];
    race["car"] = "RANDOM";
    race["track"] = "random";
    race["track_layout"] = "Random";
    // The only stock car installed is the lesson's; magione has 18 pit boxes for 15 opponents.
    EXPECT_TRUE(academy::get_academy_lesson_content_issues(inputs(), random_lesson).empty());
    race["opponent"] = 20;
    const auto issues = academy::get_academy_lesson_content_issues(inputs(), random_lesson);
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0].id, "kunos_tracks");
    EXPECT_EQ(issues[0].name, "Kunos Tracks");
    EXPECT_EQ(issues[0].author, "Kunos");
    fs::rename(game.cars() / "ks_abarth500_assetto_corse", game.cars() / "aside");
    race["opponent"] = 15;
    const auto no_car = academy::get_academy_lesson_content_issues(inputs(), random_lesson);
    ASSERT_EQ(no_car.size(), 1u);
    EXPECT_EQ(no_car[0].id, "kunos_cars");
    EXPECT_EQ(no_car[0].name, "Kunos Cars");
}

TEST_F(LessonRace, PitBoxesAreTheOpponentsAndThePlayer) {
    EXPECT_EQ(academy::resolve_academy_required_pitboxes({{"opponent", 15}}, 7), 16);
    EXPECT_EQ(academy::resolve_academy_required_pitboxes({{"opponent", 0}}, 7), 8);
    EXPECT_EQ(academy::resolve_academy_required_pitboxes(ordered_json::object(), 7), 8);
    EXPECT_EQ(academy::resolve_academy_required_pitboxes(nullptr, -5), 1);
    EXPECT_THROW(std::ignore = academy::resolve_academy_required_pitboxes({{"opponent", "many"}}, 7),
                 std::invalid_argument);
}

TEST_F(LessonRace, RaceDescriptionsTheListCannotServeAreRefusedInWords) {
    struct Case {
        const char* name;
        ordered_json changes;  // null values remove the key
        std::string error;
    };
    const std::vector<Case> cases = {
        {"a car in capitals", {{"car", "KS_ABARTH500_ASSETTO_CORSE"}},
         "Academy car not found in whitelist: KS_ABARTH500_ASSETTO_CORSE"},
        {"a track listed only with layouts", {{"track", "ks_highlands"}, {"track_layout", ""}},
         "Academy track not found in whitelist: ks_highlands/"},
        {"an unknown weather, no type", {{"weather_by_mode", {{"default", "no_such_weather"}}}, {"weather_type", nullptr}},
         "Academy weather not found in whitelist: no_such_weather"},
        {"no weather and a type nobody has",
         {{"weather_by_mode", nullptr}, {"weather_type", "31"}},
         "Academy weather type has no compatible row for current mode: 31"},
        {"a weather of another type", {{"weather_type", "17"}},
         "Academy weather type mismatch for 4_mid_clear: expected 17, got 16"},
    };
    for (const Case& c : cases) {
        ordered_json race = race_config();
        for (auto it = c.changes.begin(); it != c.changes.end(); ++it) {
            if (it.value().is_null()) {
                race.erase(it.key());
            } else {
                race[it.key()] = it.value();
            }
        }
        const academy::LessonSelectionBuild built = academy::build_academy_selection_from_race_config(inputs(), race, rng);
        EXPECT_FALSE(built.selection) << c.name;
        EXPECT_EQ(built.error, c.error) << c.name;
    }
    const academy::LessonSelectionBuild none = academy::build_academy_selection_from_race_config(inputs(), "x", rng);
    EXPECT_EQ(none.error, "Academy race config is missing");
}

TEST_F(LessonRace, AnUnlistedWeatherFallsBackToTheFirstOfItsType) {
    ordered_json race = race_config();
    race["weather_by_mode"] = {{"default", "no_such_weather"}};
    const academy::LessonSelectionBuild built = academy::build_academy_selection_from_race_config(inputs(), race, rng);
    ASSERT_TRUE(built.selection) << built.error;
    EXPECT_EQ((*built.selection)["weather"]["ID"], "4_mid_clear");
}

}  // namespace

namespace {

// Every race lesson the catalogue ships must start on a stock install in every weather mode:
// a lesson whose content the shipped list lacks would refuse to start for every player.
TEST_F(LessonRace, EveryShippedRaceLessonBuildsItsRaceInEveryWeatherMode) {
    quelvar::testing::add_academy_race_lessons_content(game);
    const ordered_json lessons = academy::load_academy_lessons(nullptr, asset("academy_lessons.json")).document;
    int race_lessons = 0;
    for (const ordered_json& each : academy::academy_lessons_list(lessons)) {
        if (each["lesson_type"] != "academy_race") continue;
        ++race_lessons;
        const ordered_json& config = each["start_action"]["race_config"];
        for (const char* mode : {"default", "pure", "pure_lcs"}) {
            SCOPED_TRACE(each["lesson_id"].get<std::string>() + " " + mode);
            EXPECT_TRUE(academy::get_academy_lesson_content_issues(inputs(mode), each).empty());
            const academy::LessonSelectionBuild built =
                academy::build_academy_selection_from_race_config(inputs(mode), config, rng);
            ASSERT_TRUE(built.selection) << built.error;
            const std::string want_weather =
                config["weather_by_mode"][std::string(mode) == "default" ? "default" : "pure"].get<std::string>();
            EXPECT_EQ((*built.selection)["weather"]["ID"], want_weather);
            if (config["car"] != "random") {
                EXPECT_EQ((*built.selection)["car"]["ID"], config["car"]);
            }
            if (config["track"] != "random") {
                EXPECT_EQ((*built.selection)["track"]["ID"], config["track"]);
                EXPECT_EQ((*built.selection)["track"]["ID_layout"], config["track_layout"]);
            }
        }
    }
    EXPECT_EQ(race_lessons, 8);
}

}  // namespace

namespace {

// Random slots with nothing installed to draw from, and a named track whose random layout has
// no list row of its own, refuse the race in the words the launch shows.
TEST_F(LessonRace, EmptyStockPoolsAndAnUnlistedRandomLayoutTrackAreRefusedInWords) {
    const auto build = [this](ordered_json changes) {
        ordered_json race = race_config();
        for (auto it = changes.begin(); it != changes.end(); ++it) race[it.key()] = it.value();
        return academy::build_academy_selection_from_race_config(inputs(), race, rng);
    };
    EXPECT_EQ(build({{"track", "ks_highlands"}, {"track_layout", "random"}}).error,
              "Academy track not found in whitelist: ks_highlands");
    fs::remove_all(game.cars() / "ks_abarth500_assetto_corse");
    EXPECT_EQ(build({{"car", "random"}}).error,
              "Academy race launch failed: no compatible installed Kunos cars found for time=10:20");
    fs::remove_all(game.root() / "content" / "tracks" / "magione");
    EXPECT_EQ(build({{"track", "random"}, {"track_layout", "random"}}).error,
              "Academy race launch failed: no compatible installed Kunos tracks found");
}

}  // namespace
