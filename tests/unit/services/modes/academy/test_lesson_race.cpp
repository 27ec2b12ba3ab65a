// The race lesson_02 borrows to the overlay set-up, over a game folder holding its content and
// the shipped content list: what the content check reports missing, the selection it builds in
// each weather mode, and the refusals of a race description the list cannot serve.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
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

namespace test_lesson_race {

namespace fs = std::filesystem;
namespace academy = quelvar::academy;
using nlohmann::ordered_json;
using quelvar::testing::GameFolder;
using quelvar::testing::TempDir;

// Joins the name onto the assets folder of the source tree, so these tests read the shipped lists
// themselves and an edit to one of those files can change what the tests expect.
fs::path asset(const char* name) { return fs::path(quelvar::build_paths::source_dir()) / "assets" / name; }

// SetUp fills the game folder and loads the list, rules and lesson into members. inputs() then
// points the code under test at those members, so a test changes the outcome by editing a member
// or by moving folders under game before it calls inputs().
class LessonRace : public ::testing::Test {
protected:
    void SetUp() override {
        quelvar::testing::add_lesson_02_content(game);
        const auto pool = quelvar::content::load_whitelist_pool(asset("whitelist.csv"));
        // A fatal failure here leaves SetUp before the pool is dereferenced on the next line, and
        // GoogleTest then skips the test body.
        ASSERT_TRUE(pool.ok()) << pool.error;
        default_pool = quelvar::whitelist::pool_to_json(*pool.pool);
        // An unreadable rules file becomes an empty object rather than null. The value() call
        // below needs that, because the JSON library throws when value() is called on something
        // that is not an object.
        content_rules = quelvar::values::read_json_file(asset("content_rules.json"), quelvar::values::Bom::Allow)
                            .value_or(ordered_json::object());
        virtual_weather = content_rules.value("virtual_base_weather", ordered_json::object());
        const ordered_json lessons =
            academy::load_academy_lessons(nullptr, asset("academy_lessons.json")).document;
        // Copied by value, because the document the lesson is looked up in is a local that is gone
        // once SetUp returns.
        lesson = *academy::get_academy_lesson_by_id(lessons, "lesson_02");
    }

    // The result holds addresses of fixture members, not copies, so it must not outlive the test,
    // and a default_pool replaced in SetUp is seen without further wiring.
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
        // The callback outlives this function, so the path is captured by value. The captured
        // pointer refers to a fixture member, which lives as long as the test; a reference to
        // either local would dangle once inputs() returned.
        in.classify_weather = [ac_path, virtuals](const ordered_json& row) {
            return quelvar::selection::classify_weather(row, ac_path, *virtuals, ordered_json::object());
        };
        in.resolve_weather_type = [ac_path, virtuals](const ordered_json& row) {
            return quelvar::content::resolve_weather_type(row, ac_path, *virtuals, ordered_json::object());
        };
        return in;
    }
    // In a const method the JSON lookup cannot insert a key, so both keys must exist in the
    // lesson. The reference leads into the shared lesson, which is why tests that change the race
    // copy it first.
    const ordered_json& race_config() const { return lesson["start_action"]["race_config"]; }
    // Flattens an issue to one string, type, id, quoted name, author and problem, so that a single
    // vector comparison checks five fields, the number of issues and their order. A missing track
    // reads: track magione "Magione" Kunos missing.
    std::vector<std::string> issue_lines(const std::string& mode = "default") {
        std::vector<std::string> lines;
        for (const auto& issue : academy::get_academy_lesson_content_issues(inputs(mode), lesson))
            lines.push_back(issue.type + " " + issue.id + " \"" + issue.name + "\" " + issue.author + " " + issue.issue);
        return lines;
    }

    TempDir dir;
    // Must stay below dir: members are built in order of declaration and this initialiser uses
    // dir. Destruction runs the other way round, so the folder object goes before the temporary
    // directory does.
    GameFolder game{dir / "game"};
    ordered_json default_pool;
    ordered_json content_rules;
    ordered_json virtual_weather;
    ordered_json lesson;
    // The fixed seed makes random slots repeat from run to run. GoogleTest builds a new fixture
    // for each test, so tests do not disturb each other's sequence, but an extra build inside a
    // test shifts the draws that follow it.
    quelvar::values::Mt19937 rng{std::vector<std::uint32_t>{35}};
};

// Runs the content check and the builder on the same inputs, since both must agree: no issue
// reported, and a selection built. Both pure modes expect the Sol weather, while default expects
// the stock one.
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
        // Fatal on purpose, as the next line dereferences the selection; the builder's own error
        // text is printed if there is none.
        ASSERT_TRUE(built.selection) << built.error;
        const ordered_json& selection = *built.selection;
        EXPECT_EQ(selection["car"]["ID"], "ks_abarth500_assetto_corse");
        EXPECT_EQ(selection["track"]["ID"], "magione");
        EXPECT_EQ(selection["track"]["ID_layout"], "");
        EXPECT_EQ(selection["weather"]["ID"], c.weather);
        EXPECT_EQ(selection["sun"], "10:20");
        // The sun time is compared exactly, but the date only has to be more than blanks.
        EXPECT_FALSE(quelvar::values::trim(selection["date"].get<std::string>()).empty());
        EXPECT_FALSE(built.compatibility_error_key);
    }
}

// Takes away one folder at a time and expects exactly one issue, with the display name and author
// in place of the bare folder name. The Sol case runs in pure_lcs because the default mode picks
// the stock weather and would not notice that the Sol folder is gone.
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
        // The folder is renamed within its own parent, so its name no longer matches the id, and
        // it can be put back whole for the next case.
        const fs::path aside = c.removed.string() + ".aside";
        fs::rename(c.removed, aside);
        // Not a fatal assertion: a failed case must still reach the rename below, or the missing
        // folder would spoil the cases after it.
        EXPECT_EQ(issue_lines(c.mode), std::vector<std::string>{c.expected});
        fs::rename(aside, c.removed);
    }
}

// The word random is spelled in three letter cases to show that case does not matter in a slot. A
// random slot has no folder of its own to look for, so an issue appears only when the pool it
// would draw from is empty.
TEST_F(LessonRace, RandomSlotsAreJudgedAgainstTheInstalledStockPools) {
    ordered_json random_lesson = lesson;
    // A reference into the copied lesson, so that each later edit reaches the lesson handed to the
    // check while the fixture's own lesson stays as loaded.
    ordered_json& race = random_lesson["start_action"]["race_config"];
    race["car"] = "RANDOM";
    race["track"] = "random";
    race["track_layout"] = "Random";
    // The only stock car installed is the lesson's; magione has 18 pit boxes for 15 opponents.
    EXPECT_TRUE(academy::get_academy_lesson_content_issues(inputs(), random_lesson).empty());
    // Twenty opponents and the player need 21 boxes, more than magione's 18, so no track is left
    // and the issue names the whole pool. With 15 opponents the need is 16, which fits.
    race["opponent"] = 20;
    const auto issues = academy::get_academy_lesson_content_issues(inputs(), random_lesson);
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0].id, "kunos_tracks");
    EXPECT_EQ(issues[0].name, "Kunos Tracks");
    EXPECT_EQ(issues[0].author, "Kunos");
    fs::rename(game.cars() / "ks_abarth500_assetto_corse", game.cars() / "aside");
    // Back to a field that fits magione, so the car pool is the only thing left to complain about.
    race["opponent"] = 15;
    const auto no_car = academy::get_academy_lesson_content_issues(inputs(), random_lesson);
    ASSERT_EQ(no_car.size(), 1u);
    EXPECT_EQ(no_car[0].id, "kunos_cars");
    EXPECT_EQ(no_car[0].name, "Kunos Cars");
}

// The second argument is the count to use when the race gives none, and the player's own box is
// added to whichever count is used: 15 + 1 = 16.
TEST_F(LessonRace, PitBoxesAreTheOpponentsAndThePlayer) {
    EXPECT_EQ(academy::resolve_academy_required_pitboxes({{"opponent", 15}}, 7), 16);
    // Zero opponents counts as no answer, so the fallback of 7 applies and the result is 8, not 1.
    EXPECT_EQ(academy::resolve_academy_required_pitboxes({{"opponent", 0}}, 7), 8);
    EXPECT_EQ(academy::resolve_academy_required_pitboxes(ordered_json::object(), 7), 8);
    // A null race falls back too. Here -5 + 1 would be -4, yet the result is still 1, the player's
    // own box.
    EXPECT_EQ(academy::resolve_academy_required_pitboxes(nullptr, -5), 1);
    // Text that is not a number throws instead of using the fallback, so a caller has to reckon
    // with std::invalid_argument.
    EXPECT_THROW(std::ignore = academy::resolve_academy_required_pitboxes({{"opponent", "many"}}, 7),
                 std::invalid_argument);
}

// The messages are compared word for word, so rewording one means changing the text here as well.
// The cases show that car ids match by exact letter case, and that a fixed layout is appended
// after a slash even when it is empty, which gives "ks_highlands/".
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
        // Each case begins from a new copy of the lesson's race, so changes do not pile up from
        // one case to the next.
        ordered_json race = race_config();
        for (auto it = c.changes.begin(); it != c.changes.end(); ++it) {
            // A null change erases the key, so the builder meets an absent field and not one
            // holding null. That is how a case takes away the weather or its type.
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
    // A plain string where an object belongs is reported as a missing race, not as a missing car.
    const academy::LessonSelectionBuild none = academy::build_academy_selection_from_race_config(inputs(), "x", rng);
    EXPECT_EQ(none.error, "Academy race config is missing");
}

// The copy keeps the lesson's weather_type, and that type is what rescues an id the list does not
// know. With the type erased as well, the same id is refused, as the table of refusals above
// shows.
TEST_F(LessonRace, AnUnlistedWeatherFallsBackToTheFirstOfItsType) {
    ordered_json race = race_config();
    race["weather_by_mode"] = {{"default", "no_such_weather"}};
    const academy::LessonSelectionBuild built = academy::build_academy_selection_from_race_config(inputs(), race, rng);
    ASSERT_TRUE(built.selection) << built.error;
    EXPECT_EQ((*built.selection)["weather"]["ID"], "4_mid_clear");
}

}  // namespace test_lesson_race

namespace test_lesson_race {

// Every race lesson the catalogue ships must start on a stock install in every weather mode:
// a lesson whose content the shipped list lacks would refuse to start for every player.
TEST_F(LessonRace, EveryShippedRaceLessonBuildsItsRaceInEveryWeatherMode) {
    // Added on top of what SetUp installed, because the other race lessons need more than
    // lesson_02's content.
    quelvar::testing::add_academy_race_lessons_content(game);
    const ordered_json lessons = academy::load_academy_lessons(nullptr, asset("academy_lessons.json")).document;
    int race_lessons = 0;
    for (const ordered_json& each : academy::academy_lessons_list(lessons)) {
        // Other lesson types are skipped, as the lines below read a race_config out of the start
        // action.
        if (each["lesson_type"] != "academy_race") continue;
        ++race_lessons;
        const ordered_json& config = each["start_action"]["race_config"];
        for (const char* mode : {"default", "pure", "pure_lcs"}) {
            SCOPED_TRACE(each["lesson_id"].get<std::string>() + " " + mode);
            EXPECT_TRUE(academy::get_academy_lesson_content_issues(inputs(mode), each).empty());
            const academy::LessonSelectionBuild built =
                academy::build_academy_selection_from_race_config(inputs(mode), config, rng);
            ASSERT_TRUE(built.selection) << built.error;
            // Both pure and pure_lcs expect the entry under "pure", so a lesson needs just two
            // weather entries to cover the three modes.
            const std::string want_weather =
                config["weather_by_mode"][std::string(mode) == "default" ? "default" : "pure"].get<std::string>();
            EXPECT_EQ((*built.selection)["weather"]["ID"], want_weather);
            // A random slot has no id to compare, so there it is enough that a selection was
            // built.
            if (config["car"] != "random") {
                EXPECT_EQ((*built.selection)["car"]["ID"], config["car"]);
            }
            // A lesson that names its track is expected to name its layout too: the built layout
            // must equal the configured one, so a random layout on a fixed track would fail here.
            if (config["track"] != "random") {
                EXPECT_EQ((*built.selection)["track"]["ID"], config["track"]);
                EXPECT_EQ((*built.selection)["track"]["ID_layout"], config["track_layout"]);
            }
        }
    }
    // Keeps the loop from passing without having checked anything, should the type filter stop
    // matching. The number has to change when a race lesson is added or removed.
    EXPECT_EQ(race_lessons, 8);
}

}  // namespace test_lesson_race

namespace test_lesson_race {

// Random slots with nothing installed to draw from, and a named track whose random layout has
// no list row of its own, refuse the race in the words the launch shows.
TEST_F(LessonRace, EmptyStockPoolsAndAnUnlistedRandomLayoutTrackAreRefusedInWords) {
    // Lays the changes over a new copy of the lesson's race. Unlike the refusal table above, a
    // null here would be stored, not erase the key.
    const auto build = [this](ordered_json changes) {
        ordered_json race = race_config();
        for (auto it = changes.begin(); it != changes.end(); ++it) race[it.key()] = it.value();
        return academy::build_academy_selection_from_race_config(inputs(), race, rng);
    };
    // With a random layout the message ends at the track id, whereas a fixed layout adds a slash
    // and the layout.
    EXPECT_EQ(build({{"track", "ks_highlands"}, {"track_layout", "random"}}).error,
              "Academy track not found in whitelist: ks_highlands");
    // Removed folders stay removed for the rest of the test. The last call still names this car
    // and is refused over its track, not its car, so the builder accepts a named car from the list
    // without asking for its folder.
    fs::remove_all(game.cars() / "ks_abarth500_assetto_corse");
    EXPECT_EQ(build({{"car", "random"}}).error,
              "Academy race launch failed: no compatible installed Kunos cars found for time=10:20");
    fs::remove_all(game.root() / "content" / "tracks" / "magione");
    EXPECT_EQ(build({{"track", "random"}, {"track_layout", "random"}}).error,
              "Academy race launch failed: no compatible installed Kunos tracks found");
}

}  // namespace test_lesson_race

namespace test_lesson_race {

using quelvar::testing::CarFixture;
using quelvar::testing::WeatherFixture;
using Lines = std::vector<std::string>;

// Builds a list row with each column present as text and sensible blanks, so a test spells out
// only what matters to it. The default of 30 pit boxes decides the size cases below: 9 opponents
// need 10 and fit, 40 need 41 and do not.
ordered_json row(const char* type, const char* id, const char* name, const char* layout = "",
                 const char* author = "Kunos", ordered_json extra = ordered_json::object()) {
    ordered_json r = {{"Type", type},   {"ID", id},          {"Name", name},     {"ID_layout", layout},
                      {"Author", author}, {"Weather_Type", ""}, {"pitboxes", "30"}, {"version", ""},
                      {"mod_url", ""},  {"Exclude", "FALSE"}, {"no_night", ""},   {"no_rain", ""},
                      {"no_snow", ""},  {"narrow", ""},       {"verdict", ""}};
    // Applied last, so an extra column replaces the default of the same name or is added if there
    // is none.
    for (auto it = extra.begin(); it != extra.end(); ++it) r[it.key()] = it.value();
    return r;
}

// A list of its own over a folder whose files were written on Windows: a narrow and a wide
// track, a track whose layouts live in UI/GP and UI/Club of a folder named in capitals, a mod
// track, a listed track that is not installed, an easy and a very hard car, and a storm whose
// weather.ini (byte-order mark, CR LF, folder in capitals) says rain while its row says 16.
class LessonFolders : public LessonRace {
protected:
    // The base must run first, because it assigns default_pool and would overwrite the list made
    // here. Its rules and virtual weathers stay in use, and its car and track stay on disk, though
    // this list has no rows for them.
    void SetUp() override {
        LessonRace::SetUp();
        // Some rows are awkward on purpose. The verdict has stray blanks and mixed case, three
        // rows share the id ks_multi and differ by layout, and ks_gone has no name, so one must be
        // made from its id. The rows starting with w_ are listed but given no folder.
        default_pool = {
            {"car",
             {row("car", "ks_easy", "Easy Car"), row("car", "ks_hard", "Hard Car", "", "Kunos", {{"verdict", " Very_Hard "}})}},
            {"track",
             {row("track", "ks_narrow", "Narrow Ring", "", "Kunos", {{"narrow", "TRUE"}}),
              row("track", "ks_wide", "Wide Ring"), row("track", "ks_multi", "Multi GP", "gp", "DLC3"),
              row("track", "ks_multi", "Multi Club", "club", "DLC3"), row("track", "ks_multi", "Multi", ""),
              row("track", "mod_track", "Mod Track", "", "Maker"), row("track", "ks_gone", "", "")}},
            {"weather",
             {row("weather", "3_clear", "Clear", "", "Kunos", {{"Weather_Type", "15"}}),
              row("weather", "ks_storm", "Storm", "", "Kunos", {{"Weather_Type", "16"}}),
              row("weather", "base_rain", "Rain", "", "Kunos", {{"Weather_Type", "7"}}),
              row("weather", "w_bymode_lcs", "A", "", "Kunos", {{"Weather_Type", "15"}}),
              row("weather", "w_bymode_pure", "B", "", "Kunos", {{"Weather_Type", "15"}}),
              row("weather", "w_key_lcs", "C", "", "Kunos", {{"Weather_Type", "15"}}),
              row("weather", "w_key_pure", "D", "", "Kunos", {{"Weather_Type", "15"}}),
              row("weather", "w_any", "E", "", "Kunos", {{"Weather_Type", "15"}})}}};
        for (const char* car : {"ks_easy", "ks_hard"}) game.add_car(CarFixture(car));
        for (const char* track : {"ks_narrow", "ks_wide", "mod_track"}) fs::create_directories(game.tracks() / track);
        // The rows say ks_multi, gp and club in small letters, so on a file system that tells
        // letter cases apart these folders are found only by a search that ignores case.
        fs::create_directories(game.tracks() / "KS_MULTI" / "UI" / "GP");
        fs::create_directories(game.tracks() / "KS_MULTI" / "UI" / "Club");
        game.add_weather(WeatherFixture("3_clear", quelvar::testing::weather_ini("Clear", "15")));
        // The three leading bytes are the UTF-8 byte-order mark. The file says type 7 where the
        // row says 16, so a test can tell which of the two was read.
        game.add_weather(WeatherFixture("KS_STORM", "\xEF\xBB\xBF" + quelvar::testing::weather_ini("Storm", "7")));
    }
    // A plain race that the list can serve, with the changes laid over it; a null takes the key
    // out. It has no weather_type, so no type is compared unless a test adds one.
    static ordered_json race(ordered_json changes) {
        ordered_json r = {{"car", "ks_easy"}, {"track", "ks_wide"}, {"track_layout", ""}, {"weather", "3_clear"},
                          {"time_of_day", "12:00"}, {"opponent", 9}};
        for (auto it = changes.begin(); it != changes.end(); ++it) {
            if (it.value().is_null()) {
                r.erase(it.key());
            } else {
                r[it.key()] = it.value();
            }
        }
        return r;
    }
    // Wraps the race in the smallest lesson the check is given here, then prints issues as
    // issue_lines does, with the expected version at the end. An empty author leaves two blanks in
    // a row, as in: car unlisted_car "unlisted_car"  missing v=
    Lines issues_of(const ordered_json& race_config, const std::string& mode = "default") {
        const ordered_json with = {{"lesson_id", "lesson_x"},
                                   {"start_action", {{"type", "academy_race"}, {"race_config", race_config}}}};
        Lines lines;
        for (const auto& issue : academy::get_academy_lesson_content_issues(inputs(mode), with)) {
            lines.push_back(issue.type + " " + issue.id + " \"" + issue.name + "\" " + issue.author + " " + issue.issue +
                            " v=" + issue.expected_version);
        }
        return lines;
    }
    academy::LessonSelectionBuild build(const ordered_json& race_config, const std::string& mode = "default") {
        return academy::build_academy_selection_from_race_config(inputs(mode), race_config, rng);
    }
    // The ids (track ids with their layout) that twenty draws gave.
    std::set<std::string> drawn(const ordered_json& race_config, const char* slot) {
        std::set<std::string> ids;
        // If five candidates were equally likely, a given one would be missed by twenty draws with
        // a chance of 0.8 to the power 20, about 1 in 87. The fixed seed makes the outcome
        // repeatable, but another seed or number of draws could leave a candidate out.
        for (int i = 0; i < 20; ++i) {
            const academy::LessonSelectionBuild built = build(race_config);
            // The fatal assertions return without a value, which a function returning a set cannot
            // do, so the failure is recorded by hand and the loop stops.
            if (!built.selection) {
                ADD_FAILURE() << built.error;
                break;
            }
            const ordered_json& picked = (*built.selection)[slot];
            // Joined with a slash only when there is a layout, so ks_multi/gp and plain ks_multi
            // count as different draws.
            ids.insert(picked["ID"].get<std::string>() +
                       (picked["ID_layout"].get<std::string>().empty() ? "" : "/" + picked["ID_layout"].get<std::string>()));
        }
        return ids;
    }
};

TEST_F(LessonFolders, ContentIssuesOverTheGameFolder) {
    // The cases share one folder tree and leave it unchanged, so their order does not matter. Ids
    // outside the list are still looked for on disk and reported under the bare id with no author.
    // mod_track is installed, yet with a random layout it is reported, because its author is not a
    // stock one; DLC3 does count as stock.
    const struct {
        const char* name;
        ordered_json changes;
        Lines want;
    } cases[] = {
        {"everything installed, layouts found in folders of another letter case",
         {{"track", "ks_multi"}, {"track_layout", "gp"}, {"weather", "ks_storm"}}, {}},
        {"a car the list lacks is probed under its own id", {{"car", "unlisted_car"}},
         {"car unlisted_car \"unlisted_car\"  missing v="}},
        {"another listed car, installed", {{"car", "ks_hard"}}, {}},
        {"a track the list lacks, fixed layout", {{"track", "unlisted_ring"}, {"track_layout", "short"}},
         {"track unlisted_ring \"unlisted_ring\"  missing v="}},
        {"a listed track whose folder is missing: one issue by the generic name",
         {{"track", "ks_gone"}}, {"track ks_gone \"Gone\" Kunos missing v="}},
        {"another installed layout", {{"track", "ks_multi"}, {"track_layout", "club"}, {"car", "ks_hard"}}, {}},
        {"a fixed track with a random layout must be stock", {{"track", "mod_track"}, {"track_layout", "Random"}},
         {"track mod_track \"Mod Track\" Maker missing v="}},
        {"an installed stock track with a random layout", {{"track", "ks_multi"}, {"track_layout", "random"}}, {}},
        {"a virtual base weather has no folder to miss", {{"weather", "base_rain"}}, {}},
        {"a listed weather not installed", {{"weather", "w_any"}}, {"weather w_any \"E\" Kunos missing v="}},
        {"a weather the list lacks, no type: nothing to report", {{"weather", "nowhere"}}, {}},
        {"random slots with stock installed", {{"car", "random"}, {"track", ""}, {"track_layout", ""}}, {}},
        {"a field larger than every stock track", {{"track", "RANDOM"}, {"opponent", 40}},
         {"track kunos_tracks \"Kunos Tracks\" Kunos missing v="}},
    };
    for (const auto& c : cases) EXPECT_EQ(issues_of(race(c.changes)), c.want) << c.name;

    // A layout folder that is gone is reported for that layout only.
    fs::remove_all(game.tracks() / "KS_MULTI" / "UI" / "Club");
    // The track folder and its GP layout are still there, so the issue comes from the club row
    // alone and carries that row's name.
    EXPECT_EQ(issues_of(race({{"track", "ks_multi"}, {"track_layout", "club"}})),
              Lines{"track ks_multi \"Multi Club\" DLC3 missing v="});
}

// The weather id is looked up for the active mode first, then for the mode it stands for, then
// under the per-mode keys, and last the one weather for every mode.
TEST_F(LessonFolders, TheWeatherIdFollowsTheWeatherMode) {
    // Starts with a different id in each possible place. The steps below take away the winning one
    // each time, so the next in line shows itself.
    ordered_json config = race({{"weather_by_mode", {{"pure_lcs", "w_bymode_lcs"}, {"pure", "w_bymode_pure"}}},
                                {"weather_pure_lcs", "w_key_lcs"},
                                {"weather_pure", "w_key_pure"},
                                {"weather", "w_any"}});
    // The candidate weathers are listed but not installed, so the one missing issue gives away
    // which id was chosen. The search starts at 8, the length of "weather " with its blank, and
    // the cut therefore falls right after the id.
    const auto weather_issue = [this](const ordered_json& c, const std::string& mode) {
        const Lines lines = issues_of(c, mode);
        return lines.size() == 1 ? lines[0].substr(0, lines[0].find(' ', 8)) : std::string("none");
    };
    EXPECT_EQ(weather_issue(config, "pure_lcs"), "weather w_bymode_lcs");
    EXPECT_EQ(weather_issue(config, "pure"), "weather w_bymode_pure");
    // The default mode has no entry of its own in this race and does not borrow the pure ones; it
    // goes straight to the common weather.
    EXPECT_EQ(weather_issue(config, "default"), "weather w_any");
    config["weather_by_mode"].erase("pure_lcs");
    EXPECT_EQ(weather_issue(config, "pure_lcs"), "weather w_bymode_pure");
    // A record of the wrong type is passed over as if it were absent, and the search goes on with
    // the separate keys.
    config["weather_by_mode"] = "not a record";
    EXPECT_EQ(weather_issue(config, "pure_lcs"), "weather w_key_lcs");
    config.erase("weather_pure_lcs");
    EXPECT_EQ(weather_issue(config, "pure_lcs"), "weather w_key_pure");
    config.erase("weather_pure");
    EXPECT_EQ(weather_issue(config, " PURE_LCS "), "weather w_any");
}

TEST_F(LessonFolders, RandomSlotsDrawOnlyInstalledStockContent) {
    EXPECT_EQ(drawn(race({{"car", "Random"}}), "car"), (std::set<std::string>{"ks_easy", "ks_hard"}));
    // Five rows can be drawn. mod_track is installed but not stock, and ks_gone is stock but not
    // installed, so neither may turn up.
    EXPECT_EQ(drawn(race({{"car", "ks_easy"}, {"track", "random"}, {"track_layout", "random"}}), "track"),
              (std::set<std::string>{"ks_narrow", "ks_wide", "ks_multi/gp", "ks_multi/club", "ks_multi"}));
    // A fixed layout on a random track narrows the pool to rows with that layout, which leaves a
    // single one.
    EXPECT_EQ(drawn(race({{"track", "random"}, {"track_layout", "club"}}), "track"),
              (std::set<std::string>{"ks_multi/club"}));
    EXPECT_EQ(drawn(race({{"track", "ks_multi"}, {"track_layout", "random"}}), "track"),
              (std::set<std::string>{"ks_multi/gp", "ks_multi/club", "ks_multi"}));
}

// A very hard car and a narrow track are kept apart whichever of the two is named, unless
// nothing else is left.
TEST_F(LessonFolders, TheNarrowFilterWorksBothWays) {
    EXPECT_EQ(drawn(race({{"car", "random"}, {"track", "ks_narrow"}}), "car"), std::set<std::string>{"ks_easy"});
    EXPECT_EQ(drawn(race({{"car", "random"}, {"track", "ks_wide"}}), "car"),
              (std::set<std::string>{"ks_easy", "ks_hard"}));
    // Checks the two tracks that matter instead of the full set, so it does not hang on how often
    // the ks_multi layouts come up.
    const std::set<std::string> tracks = drawn(race({{"car", "ks_hard"}, {"track", "random"}}), "track");
    EXPECT_FALSE(tracks.contains("ks_narrow"));
    EXPECT_TRUE(tracks.contains("ks_wide"));

    // With the easy car gone the filter would leave nothing, so the hard car is allowed on the
    // narrow track after all.
    fs::remove_all(game.cars() / "ks_easy");
    EXPECT_EQ(drawn(race({{"car", "random"}, {"track", "ks_narrow"}}), "car"), std::set<std::string>{"ks_hard"});
    // Leaves ks_narrow as the last stock track. mod_track is still on disk but cannot take its
    // place, since it is not stock.
    for (const char* track : {"ks_wide", "KS_MULTI"}) fs::remove_all(game.tracks() / track);
    EXPECT_EQ(drawn(race({{"car", "ks_hard"}, {"track", "random"}}), "track"), std::set<std::string>{"ks_narrow"});
}

// The storm's type is what its weather.ini says, read through the byte-order mark and CR LF in
// a folder named in capitals, not its row's stale column.
TEST_F(LessonFolders, AWeatherTypeIsReadFromTheWeathersOwnFile) {
    // With no weather named, the type alone selects. The row of base_rain also says 7 but stands
    // later in the list, and ks_storm is expected although its own row says 16.
    const academy::LessonSelectionBuild by_type = build(race({{"weather", nullptr}, {"weather_type", "7"}}));
    ASSERT_TRUE(by_type.selection) << by_type.error;
    EXPECT_EQ((*by_type.selection)["weather"]["ID"], "ks_storm");
    // Type 16 agrees with the row and is refused all the same, which shows that the comparison
    // uses the type from the file.
    EXPECT_EQ(build(race({{"weather", "ks_storm"}, {"weather_type", "16"}})).error,
              "Academy weather type mismatch for ks_storm: expected 16, got 7");
}

TEST_F(LessonFolders, EveryRefusalInItsOwnWords) {
    // An empty error stands for a race that must be built. That last case names w_any, which has
    // no folder, so the builder takes a listed weather without looking for it on disk; reporting
    // the folder is left to the content check.
    const struct {
        ordered_json changes;
        std::string mode;
        std::string error;
    } cases[] = {
        {{{"car", "Ks_Easy"}}, "default", "Academy car not found in whitelist: Ks_Easy"},
        {{{"track", "ks_multi"}, {"track_layout", "nope"}}, "default", "Academy track not found in whitelist: ks_multi/nope"},
        {{{"track", "unlisted_ring"}, {"track_layout", "random"}}, "default",
         "Academy track not found in whitelist: unlisted_ring"},
        {{{"weather", "nowhere"}, {"weather_type", nullptr}}, "default", "Academy weather not found in whitelist: nowhere"},
        {{{"weather", nullptr}, {"weather_type", "99"}}, "pure", "Academy weather type has no compatible row for current mode: 99"},
        {{{"track", "ks_gone"}, {"track_layout", "random"}}, "default",
         "Academy race launch failed: no compatible installed layouts found for track ks_gone"},
        {{{"track", "random"}, {"opponent", 40}}, "default",
         "Academy race launch failed: no compatible installed Kunos tracks found"},
        {{{"car", "random"}, {"time_of_day", "7:05"}, {"weather", "w_any"}}, "default", ""},
    };
    for (const auto& c : cases) {
        const academy::LessonSelectionBuild built = build(race(c.changes), c.mode);
        EXPECT_EQ(built.error, c.error) << c.changes.dump();
        // Ties the two results together: a selection exists exactly when the error is empty.
        EXPECT_EQ(built.selection.has_value(), c.error.empty()) << c.changes.dump();
    }
    // The car installed by the base SetUp is still on disk, but this list has no row for it, so
    // the random pool is empty.
    fs::remove_all(game.cars() / "ks_easy");
    fs::remove_all(game.cars() / "ks_hard");
    // The time given as 7:05 comes back as 07:05, so the message shows the normalised time and not
    // the text of the race.
    EXPECT_EQ(build(race({{"car", "random"}, {"time_of_day", "7:05"}})).error,
              "Academy race launch failed: no compatible installed Kunos cars found for time=07:05");
}

}  // namespace test_lesson_race
