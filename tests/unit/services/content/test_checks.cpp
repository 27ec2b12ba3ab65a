// Presence checks with their exact reason texts, the required-content scan over the
// fixture's install and the check of one drawn selection; UI files nested past any sane depth.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>

#include "config/constants.h"
#include "fixtures/game_folder.h"
#include "fixtures/temp_dir.h"
#include "services/content/text.h"
#include "services/content/checks.h"
#include "services/content/metadata.h"
#include "services/content/verdicts.h"

namespace fs = std::filesystem;
namespace content = quelvar::content;
using content::ordered_json;
using quelvar::config::DLC_LABELS;
using namespace quelvar::testing;

namespace {

// Weathers that exist without a folder of their own. With this table base_rain passes even when
// there is no game folder; without it the same id is looked up like an ordinary folder name.
const ordered_json kVirtual = {
    {"base_rain", {{"Name", "Rain"}, {"Weather_Type", "7"}, {"Race_Weather_Name", "6_mid_clouds"}}},
};

// Fits the version reader to the signature the scan expects. The bytes arrive by value and are
// moved on, so a UI file of several megabytes is not copied once more.
const content::UiVersionReader kReadVersion = [](std::optional<std::string> ui_bytes, std::string_view fallback) {
    return content::get_ui_version_of_bytes(std::move(ui_bytes), fallback);
};

// The starting point of the car cases, each of which changes what its label says. The folder name
// "car" matters, as one case creates a path inside that folder by hand.
CarFixture complete_car() { return CarFixture("car", ui_car_json("Car", "1.0", "Maker")); }

// Each row damages a car in one respect and expects the exact reason text. A check with an empty
// reason must also be valid, and one with a reason must not be.
TEST(ContentPresenceCar, ReportsTheFirstThingMissing) {
    struct Case {
        const char* label;
        std::function<fs::path(const GameFolder&)> build;  // gives the car folder to check
        const char* reason;                                // "" when valid
    };
    const std::vector<Case> cases = {
        {"complete with data.acd", [](const GameFolder& g) { return g.add_car(complete_car()); }, ""},
        {"data folder instead of data.acd",
         [](const GameFolder& g) {
             auto car = complete_car();
             car.physics = Physics::DataFolder;
             return g.add_car(car);
         },
         ""},
        {"written on Windows",
         [](const GameFolder& g) {
             // Folders and files are spelled in a letter case other than the expected one. They
             // must still be found on a file system that tells the cases apart.
             auto car = complete_car();
             car.ui_folder = "UI";
             car.ui_file = "UI_Car.json";
             car.physics = Physics::DataFolder;
             car.physics_name = "Data";
             car.model = "CAR.KN5";
             return g.add_car(car);
         },
         ""},
        {"no folder", [](const GameFolder& g) { return g.cars() / "absent"; },
         "Car directory missing or not a directory"},
        {"a file in place of the folder",
         [](const GameFolder& g) {
             write_file(g.cars() / "file", "");
             return g.cars() / "file";
         },
         "Car directory missing or not a directory"},
        {"no path", [](const GameFolder&) { return fs::path(); }, "Car directory missing or not a directory"},
        {"no ui_car.json", [](const GameFolder& g) { return g.add_car(CarFixture("car")); },
         "Missing ui/ui_car.json metadata file"},
        {"ui_car.json in the wrong folder",
         [](const GameFolder& g) {
             // The metadata file exists, but under skins; it is not searched for outside the ui
             // folder.
             auto car = complete_car();
             car.ui_folder = "skins";
             return g.add_car(car);
         },
         "Missing ui/ui_car.json metadata file"},
        {"no physics",
         [](const GameFolder& g) {
             auto car = complete_car();
             car.physics = Physics::None;
             return g.add_car(car);
         },
         "Missing physics (data.acd or data/ directory)"},
        {"data.acd is a folder without files",
         [](const GameFolder& g) {
             // The fixture is told to write no physics, and a folder takes the name data.acd
             // instead. The name alone does not count as physics.
             auto car = complete_car();
             car.physics = Physics::None;
             make_dir(g.cars() / "car" / "data.acd");
             return g.add_car(car);
         },
         "Missing physics (data.acd or data/ directory)"},
        {"model only in a subfolder",
         [](const GameFolder& g) {
             // The only model lies in the lods subfolder, so the car's own folder has none: the
             // model check does not look further down.
             auto car = complete_car();
             car.model = "";
             car.nested_model = "lods";
             return g.add_car(car);
         },
         "Missing 3D model (.kn5 file)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        GameFolder game(dir.path());
        const auto check = content::validate_car(c.build(game));
        EXPECT_EQ(check.is_valid, std::string(c.reason).empty());
        EXPECT_EQ(check.reason, c.reason);
    }
}

// Works like the car test, but the folder is always content/tracks/track and the layout varies; an
// empty layout stands for a track with a single one. The rows also tell where a model or
// surfaces.ini may lie: in the track folder, its data folder, the layout's folder or the layout's
// data folder.
TEST(ContentPresenceTrack, ReportsTheFirstThingMissing) {
    struct Case {
        const char* label;
        std::function<void(const GameFolder&)> build;  // writes content/tracks/track
        const char* layout;
        const char* reason;
    };
    // The cases capture this text by reference, which holds because they run before the test
    // function ends.
    const auto json = ui_track_json("Track", "1.0", "Maker");
    const std::vector<Case> cases = {
        {"single layout, surfaces in data", [&](const GameFolder& g) { g.add_track(TrackFixture("track", json)); }, "",
         ""},
        {"no folder", [](const GameFolder&) {}, "", "Track directory missing or not a directory"},
        {"no ui_track.json", [](const GameFolder& g) { g.add_track(TrackFixture("track")); }, "",
         "Missing ui/ui_track.json metadata file"},
        {"layout without its own ui file", [&](const GameFolder& g) { g.add_track(TrackFixture("track", json)); }, "gp",
         "Missing ui/gp/ui_track.json metadata file"},
        {"layout id that leaves the folder",
         [&](const GameFolder& g) {
             // The reason repeats the layout id just as it was passed, with its dots and slashes,
             // so the text shows which id was refused.
             TrackFixture t("track", json);
             t.layouts = {{"gp", json}};
             g.add_track(t);
         },
         "../track/ui/gp", "Missing ui/../track/ui/gp/ui_track.json metadata file"},
        {"layout with models only in its own folder",
         [&](const GameFolder& g) {
             // No model in the track folder, but one in the layout's own folder, which is enough
             // for that layout. The track has no ui file outside the layout either.
             TrackFixture t("track");
             t.layouts = {{"gp", json, "", "gp.kn5"}};
             t.model = "";
             g.add_track(t);
         },
         "gp", ""},
        {"no model",
         [&](const GameFolder& g) {
             TrackFixture t("track", json);
             t.model = "";
             g.add_track(t);
         },
         "", "Missing 3D model (.kn5 file)"},
        {"no model for a layout whose folder has none",
         [&](const GameFolder& g) {
             // The only model belongs to the layout "short". The check for "gp" must not accept
             // the neighbour's model as its own.
             TrackFixture t("track");
             t.layouts = {{"gp", json}, {"short", json, "", "short.kn5"}};
             t.model = "";
             g.add_track(t);
         },
         "gp", "Missing 3D model (.kn5 file)"},
        {"surfaces in the track folder",
         [&](const GameFolder& g) {
             TrackFixture t("track", json);
             t.surfaces = Surfaces::TrackRoot;
             g.add_track(t);
         },
         "", ""},
        {"surfaces in the layout's data folder",
         [&](const GameFolder& g) {
             TrackFixture t("track");
             t.layouts = {{"gp", json}};
             t.surfaces = Surfaces::LayoutData;
             g.add_track(t);
         },
         "gp", ""},
        {"surfaces in the layout folder",
         [&](const GameFolder& g) {
             TrackFixture t("track");
             t.layouts = {{"gp", json}};
             t.surfaces = Surfaces::LayoutRoot;
             g.add_track(t);
         },
         "gp", ""},
        {"written on Windows",
         [&](const GameFolder& g) {
             // Covers the spelling of five names at once: the ui folder, the layout folder, the
             // model, the data folder and the surfaces file.
             TrackFixture t("track");
             t.layouts = {{"gp", json, "GP"}};
             t.ui_folder = "UI";
             t.model = "TRACK.KN5";
             t.data_folder = "Data";
             t.surfaces_name = "Surfaces.ini";
             g.add_track(t);
         },
         "gp", ""},
        {"surfaces deep in the tree",
         [&](const GameFolder& g) {
             TrackFixture t("track", json);
             t.surfaces = Surfaces::Deep;
             g.add_track(t);
         },
         "", ""},
        {"deep surfaces file spelled differently",
         [&](const GameFolder& g) {
             // The letter case is ignored in the usual places but not in the deep search.
             // "Surfaces.ini" is accepted in the data folder by the Windows row above, while the
             // same spelling deep in the tree leaves the file missing.
             TrackFixture t("track", json);
             t.surfaces = Surfaces::Deep;
             t.surfaces_name = "Surfaces.ini";
             g.add_track(t);
         },
         "", "Missing surfaces.ini"},
        {"a folder named surfaces.ini is no file",
         [&](const GameFolder& g) {
             // The track is written without a surfaces file first, then a folder with that name is
             // added, so the search meets the right name on the wrong kind of entry.
             TrackFixture t("track", json);
             t.surfaces = Surfaces::None;
             g.add_track(t);
             make_dir(g.tracks() / "track" / "extra" / "surfaces.ini");
         },
         "", "Missing surfaces.ini"},
        {"no surfaces",
         [&](const GameFolder& g) {
             TrackFixture t("track", json);
             t.surfaces = Surfaces::None;
             g.add_track(t);
         },
         "", "Missing surfaces.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        GameFolder game(dir.path());
        c.build(game);
        const auto check = content::validate_track_presence(game.tracks() / "track", c.layout);
        EXPECT_EQ(check.is_valid, std::string(c.reason).empty());
        EXPECT_EQ(check.reason, c.reason);
    }
}

// Any one of three configuration files is enough, even an empty one, and both folder and file may
// be spelled in another case. An id with a path in it is refused as invalid, although a weather
// named w has been written.
TEST(ContentPresenceWeather, ReportsTheFirstThingMissing) {
    struct Case {
        const char* label;
        // No value means that nothing is written at all. A fixture whose text is missing still
        // makes the folder, which separates "directory missing" from "missing weather config
        // files".
        std::optional<WeatherFixture> weather;
        std::string id;
        // False passes an empty path in place of the game folder, even when a weather has been
        // written.
        bool use_game_folder;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"weather.ini", WeatherFixture("w", "[LAUNCHER]\n"), "w", true, ""},
        {"colorCurves.ini alone", WeatherFixture("w", "", "colorCurves.ini"), "w", true, ""},
        {"manifest.ini alone", WeatherFixture("w", "", "manifest.ini"), "w", true, ""},
        {"folder in another case", WeatherFixture("Mod_W", "", "Weather.INI"), "mod_w", true, ""},
        {"virtual weather without a game folder", std::nullopt, "base_rain", false, ""},
        {"no id", std::nullopt, "", true, "Invalid weather ID or AC path"},
        {"no game folder", WeatherFixture("w", "[LAUNCHER]\n"), "w", false, "Invalid weather ID or AC path"},
        {"id that leaves the folder", WeatherFixture("w", "[LAUNCHER]\n"), "../weather/w", true,
         "Invalid weather ID or AC path"},
        {"no folder", std::nullopt, "w", true, "Weather directory missing"},
        {"no configuration file", WeatherFixture("w", std::nullopt), "w", true,
         "Missing weather config files (weather.ini, colorCurves.ini, or manifest.ini)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        GameFolder game(dir.path());
        if (c.weather) game.add_weather(*c.weather);
        const auto check =
            content::validate_weather_presence(c.use_game_folder ? dir.path() : fs::path(), c.id, kVirtual);
        EXPECT_EQ(check.is_valid, std::string(c.reason).empty());
        EXPECT_EQ(check.reason, c.reason);
    }
    // Without the virtual table a virtual id is an ordinary folder name.
    EXPECT_EQ(content::validate_weather_presence(fs::path(), "base_rain").reason, "Invalid weather ID or AC path");
}

// The small install's rows, by kind, as a pool would hold them (versions without their "v").
struct Rows {
    std::vector<ordered_json> cars, tracks, weather;
};
// Sorts the fixture's list into the three pools by type; whatever is neither car nor track lands
// in weather. One leading "v" is cut from the version, so "v1.2" becomes "1.2", and an empty
// version stays empty. The order within a kind is kept, and the cases below pick rows by index.
Rows rows_of(const std::vector<ListRow>& list) {
    Rows rows;
    for (const auto& r : list) {
        ordered_json row = {{"Type", r.type},
                            {"ID", r.id},
                            {"Name", r.name},
                            {"ID_layout", r.layout},
                            {"Author", r.author},
                            {"Weather_Type", r.weather_type},
                            {"version", r.version.starts_with('v') ? r.version.substr(1) : r.version},
                            {"mod_url", r.mod_url}};
        (r.type == "car" ? rows.cars : r.type == "track" ? rows.tracks : rows.weather).push_back(row);
    }
    return rows;
}

// Flattens an issue into one comparable line: type, id, layout, name, issue, then installed and
// expected version around "<". An outdated car reads "car:mod_gt3::Mod
// GT3:version_mismatch:1.2<1.3", while a missing item has nothing before the "<".
std::vector<std::string> describe(const std::vector<content::ContentIssueRecord>& issues) {
    std::vector<std::string> out;
    for (const auto& i : issues) {
        out.push_back(i.type + ":" + i.id + ":" + i.layout_id + ":" + i.name + ":" + i.issue + ":" +
                      i.installed_version + "<" + i.expected_version);
    }
    return out;
}

// The baseline for the next test: the untouched install yields no issue, so whatever a case there
// reports comes from its own edit. The counts are those of the rows asked for.
TEST(ContentRequiredScan, FindsTheSmallInstallComplete) {
    TempDir dir;
    GameFolder game(dir / "ac");
    const auto rows = rows_of(build_small_install(game).rows);
    const auto result = content::scan_required_local_content(game.root(), rows.cars, rows.tracks, rows.weather,
                                                             DLC_LABELS, kVirtual, kReadVersion);
    EXPECT_TRUE(result.ok) << ::testing::PrintToString(describe(result.issues));
    EXPECT_TRUE(result.issues.empty());
    EXPECT_EQ(result.target_counts.cars, 4u);
    EXPECT_EQ(result.target_counts.tracks, 6u);
    EXPECT_EQ(result.target_counts.weather, 6u);
}

// The edits address rows by position in the small install: cars 0 and 1 are stock and DLC, 2 is
// mod_gt3, 3 is mod_formula, track 3 is the gp layout of mod_ring and weather 1 is 7_heavy_clouds.
// Reordering the fixture's rows would send an edit to the wrong item.
TEST(ContentRequiredScan, ReportsMissingAndOutdatedContent) {
    struct Case {
        const char* label;
        std::function<void(Rows&)> edit;
        std::vector<std::string> issues;
        // The names shown to the player. Outdated items are listed here together with the absent
        // ones, so an old Mod GT3 appears among the missing cars.
        std::vector<std::string> missing_cars, missing_tracks, missing_weather;
    };
    const std::vector<Case> cases = {
        {"older mod car",
         [](Rows& r) { r.cars[2]["version"] = "1.3"; },
         {"car:mod_gt3::Mod GT3:version_mismatch:1.2<1.3"},
         {"Mod GT3"},
         {},
         {}},
        {"newer or equal mod car", [](Rows& r) { r.cars[2]["version"] = "1.1.9"; }, {}, {}, {}, {}},
        {"mod whose ui file says no version (regex fallback)",
         [](Rows& r) { r.cars[3]["version"] = "2.1"; },
         {"car:mod_formula::Mod Formula:version_mismatch:2.0<2.1"},
         {"Mod Formula"},
         {},
         {}},
        {"stock and DLC cars are never version-tested",
         [](Rows& r) {
             // An installed version can hardly reach 99, so a version test on these rows would
             // report both of them.
             r.cars[0]["version"] = "99";
             r.cars[1]["version"] = "99";
         },
         {},
         {},
         {},
         {}},
        {"a mod row without an author is not version-tested",
         [](Rows& r) {
             // An author of blanks counts as none. Without that rule the required version 9 would
             // be reported against the installed 1.2.
             r.cars[2]["version"] = "9";
             r.cars[2]["Author"] = " ";
         },
         {},
         {},
         {},
         {}},
        {"outdated layout tested on its own ui file",
         [](Rows& r) {
             // With no name in the row the id stands in for it, and the reported 1.5 is the
             // version in the gp layout's own ui file.
             r.tracks[3]["version"] = "1.6";
             r.tracks[3]["Name"] = nullptr;
         },
         {"track:mod_ring:gp:mod_ring:version_mismatch:1.5<1.6"},
         {},
         {"mod_ring"},
         {}},
        {"three layouts of an absent track",
         [](Rows& r) {
             // One issue per layout, in row order, and the display name appears three times: the
             // list of missing names is not deduplicated. The name is made from the id, with "ks_"
             // dropped and the words capitalized.
             for (const char* layout : {"a_long_name", "b", "c"}) {
                 r.tracks.push_back({{"ID", "ks_red_bull_ring"}, {"ID_layout", layout}, {"Author", "Kunos"}});
             }
         },
         {"track:ks_red_bull_ring:a_long_name:Red Bull Ring:missing:<",
          "track:ks_red_bull_ring:b:Red Bull Ring:missing:<", "track:ks_red_bull_ring:c:Red Bull Ring:missing:<"},
         {},
         {"Red Bull Ring", "Red Bull Ring", "Red Bull Ring"},
         {}},
        {"absent layout of a present track",
         [](Rows& r) {
             // The track folder is there but this layout is not, so presence is decided per
             // layout. The name given in the row is used as it stands.
             r.tracks.push_back({{"ID", "spa"}, {"ID_layout", "gp"}, {"Name", "Spa GP"}, {"Author", "Kunos"}});
         },
         {"track:spa:gp:Spa GP:missing:<"},
         {},
         {"Spa GP"},
         {}},
        {"ids are matched without regard to case",
         [](Rows& r) {
             // Blanks around an id are ignored as well, as the weather row shows.
             r.cars[0]["ID"] = "ABARTH500";
             r.tracks[3]["ID"] = "Mod_Ring";
             r.tracks[3]["ID_layout"] = "Gp";
             r.weather[1]["ID"] = " 7_HEAVY_CLOUDS ";
         },
         {},
         {},
         {},
         {}},
        {"ids that are paths are missing",
         [](Rows& r) {
             // The first id would lead to a car that is installed, yet it is reported missing
             // because it is a path. An empty id is also reported, with an empty name in the list.
             r.cars = {{{"ID", "../cars/abarth500"}, {"Name", "Sneaky"}, {"Author", "M"}},
                       {{"ID", ""}, {"Author", "M"}}};
             r.tracks = {{{"ID", "spa/.."}, {"Author", "M"}, {"ID_layout", ""}}};
             r.weather = {{{"ID", "/etc"}, {"Author", "M"}}};
         },
         {"car:../cars/abarth500::Sneaky:missing:<", "car::::missing:<", "track:spa/..::Spa/..:missing:<",
          "weather:/etc::/etc:missing:<"},
         {"Sneaky", ""},
         {"Spa/.."},
         {"/etc"}},
        {"absent weathers, virtual ones never",
         [](Rows& r) {
             // The virtual rain needs no folder and yields nothing. The other weather is absent,
             // so its required version 9 is reported with no installed version before it.
             r.weather.push_back({{"ID", "base_rain"}, {"Author", "Kunos"}});
             r.weather.push_back({{"ID", "sol_99"}, {"Name", "Sol 99"}, {"Author", "Peter"}, {"version", "9"}});
         },
         {"weather:sol_99::Sol 99:missing:<9"},
         {},
         {},
         {"Sol 99"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        GameFolder game(dir / "ac");
        auto rows = rows_of(build_small_install(game).rows);
        c.edit(rows);
        const auto result = content::scan_required_local_content(game.root(), rows.cars, rows.tracks, rows.weather,
                                                                 DLC_LABELS, kVirtual, kReadVersion);
        EXPECT_EQ(describe(result.issues), c.issues);
        EXPECT_EQ(result.missing.cars, c.missing_cars);
        EXPECT_EQ(result.missing.tracks, c.missing_tracks);
        EXPECT_EQ(result.missing.weather, c.missing_weather);
        EXPECT_EQ(result.ok, c.issues.empty());
        // Counts the rows asked for after the edit, whether or not their content was found.
        EXPECT_EQ(result.target_counts.tracks, rows.tracks.size());
    }
}

// A cars folder long enough to be looked up through an index, linked folders, and the
// layouts of one track named apart from each other in the list: the scan looks at every
// folder once, yet must answer as a check of each row on its own would.
TEST(ContentRequiredScan, AnswersEachRowInALargeInstall) {
    TempDir dir;
    GameFolder game(dir / "ac");
    std::vector<ordered_json> cars;
    // Odd numbers get a folder in capitals, so half of the ids can be matched only by ignoring the
    // case. Row 7 asks for 1.1 while its folder CAR_7 holds 1.0, and it is the one mismatch among
    // the forty.
    for (int i = 0; i < 40; ++i) {
        const std::string id = "car_" + std::to_string(i);
        game.add_car(CarFixture(i % 2 == 0 ? id : "CAR_" + std::to_string(i), ui_car_json(id, "1.0", "Maker")));
        cars.push_back({{"ID", id}, {"Author", "Maker"}, {"version", i == 7 ? "1.1" : "1.0"}});
    }
    // The car is first written inside the cars folder, then moved out and linked back under
    // another name. The row for "linked" must pass, so links to folders are followed.
    game.add_car(CarFixture("kept_elsewhere", ui_car_json("Linked", "1.0", "Maker")));
    fs::rename(game.cars() / "kept_elsewhere", dir / "kept_elsewhere");
    fs::create_directory_symlink(dir / "kept_elsewhere", game.cars() / "linked");
    // Its target never exists, so the entry shows up in the folder's listing but must be reported
    // like an absent car.
    fs::create_symlink(dir / "gone", game.cars() / "dangling");
    for (const char* id : {"linked", "dangling", "absent"}) cars.push_back({{"ID", id}, {"Author", "Maker"}});

    const auto json = ui_track_json("Ring", "2.0", "Ring Maker");
    // The folder is "Ring" and the rows write "ring" and "RING"; the layout gp lies in a folder
    // "GP". Rows spelled differently must still reach the same track.
    TrackFixture ring("Ring");
    ring.layouts = {{"gp", json, "GP"}, {"short", json}};
    ring.surfaces = Surfaces::Deep;
    game.add_track(ring);
    TrackFixture hill("hill", json);
    hill.surfaces = Surfaces::TrackRoot;
    game.add_track(hill);
    // The track folder has no model of its own. "inner" brings one and passes, "outer" brings none
    // and is reported missing, so what is found for one layout must not be reused for the other.
    TrackFixture oval("oval");
    oval.layouts = {{"inner", json, "", "inner.kn5"}, {"outer", json}};
    oval.model = "";
    oval.surfaces = Surfaces::LayoutData;
    game.add_track(oval);
    const auto track = [](const char* id, const char* layout, const char* version = "2.0") {
        return ordered_json{{"ID", id}, {"ID_layout", layout}, {"Author", "Ring Maker"}, {"version", version}};
    };
    // Rows of one track are scattered on purpose, and ring gp is asked for twice: once for 2.0,
    // which is met, and once for 2.1, which is not. A remembered folder must therefore not bring
    // the verdict of an earlier row with it.
    const std::vector<ordered_json> tracks = {
        track("ring", "gp"),  track("hill", ""),      track("oval", "inner"), track("RING", "Short", "2.1"),
        track("ring", "pit"), track("oval", "outer"), track("hill", "gp"),    track("ring", "gp", "2.1"),
    };

    const auto result =
        content::scan_required_local_content(game.root(), cars, tracks, {}, DLC_LABELS, kVirtual, kReadVersion);
    // Issues follow the order of the rows, cars before tracks. These rows have no names, so the id
    // fills in: an outdated track shows it as written ("RING"), a missing one gets a capitalized
    // form ("Ring").
    EXPECT_EQ(
        describe(result.issues),
        (std::vector<std::string>{"car:car_7::car_7:version_mismatch:1.0<1.1", "car:dangling::dangling:missing:<",
                                  "car:absent::absent:missing:<", "track:RING:Short:RING:version_mismatch:2.0<2.1",
                                  "track:ring:pit:Ring:missing:<2.0", "track:oval:outer:Oval:missing:<2.0",
                                  "track:hill:gp:Hill:missing:<2.0", "track:ring:gp:ring:version_mismatch:2.0<2.1"}));
}

// With nothing required the scan succeeds even in a folder that holds no game. With something
// required, a game folder that does not exist gives ordinary missing entries instead of an error.
TEST(ContentRequiredScan, EmptyListsAndAMissingGameFolder) {
    TempDir dir;
    const auto empty = content::scan_required_local_content(dir.path(), {}, {}, {}, DLC_LABELS, kVirtual, kReadVersion);
    EXPECT_TRUE(empty.ok);
    EXPECT_TRUE(empty.issues.empty());
    EXPECT_EQ(empty.target_counts.cars + empty.target_counts.tracks + empty.target_counts.weather, 0u);

    const std::vector<ordered_json> cars = {{{"ID", "abarth500"}, {"Author", "Kunos"}}};
    const auto absent =
        content::scan_required_local_content(dir / "no_game", cars, {}, {}, DLC_LABELS, kVirtual, kReadVersion);
    EXPECT_FALSE(absent.ok);
    EXPECT_EQ(absent.missing.cars, std::vector<std::string>{"abarth500"});
}

// An empty or malformed slot is passed over, since a drawn selection may be partial. This differs
// from the full scan, where a row with an empty id is reported as missing.
TEST(ContentSelectionCheck, ChecksOnlyTheFilledSlots) {
    TempDir dir;
    GameFolder game(dir / "ac");
    build_small_install(game);
    const ordered_json absent_car = {{"ID", "absent_car"}, {"Author", "M"}};
    const ordered_json absent_track = {{"ID", "absent_track"}, {"Author", "M"}};
    const ordered_json absent_weather = {{"ID", "absent_weather"}, {"Author", "M"}};
    struct Case {
        const char* label;
        // Anything but an object yields no issues, even an array that holds an absent car. A slot
        // with bare text in place of a row is skipped in the same way.
        ordered_json selection;
        std::vector<std::string> types;
    };
    const std::vector<Case> cases = {
        {"no selection", ordered_json(), {}},
        {"empty selection", ordered_json::object(), {}},
        {"not a record", ordered_json::array({absent_car}), {}},
        {"only a car", {{"car", absent_car}}, {"car"}},
        {"all three",
         {{"car", absent_car}, {"track", absent_track}, {"weather", absent_weather}},
         {"car", "track", "weather"}},
        {"slots without a row or id are skipped",
         {{"car", {{"ID", ""}}}, {"track", "absent_track"}, {"weather", absent_weather}},
         {"weather"}},
        {"a present selection",
         {{"car", {{"ID", "mod_gt3"}, {"Author", "Mod Author"}, {"version", "1.2"}}},
          {"track", {{"ID", "mod_ring"}, {"ID_layout", "short"}, {"Author", "Ring Maker"}}},
          {"weather", {{"ID", "base_rain"}}}},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto issues =
            content::validate_selection_content(game.root(), c.selection, DLC_LABELS, kVirtual, kReadVersion);
        std::vector<std::string> types;
        // Only the types are kept, which is enough to show which slots were checked, and in the
        // order car, track, weather.
        for (const auto& i : issues) types.push_back(i.type);
        EXPECT_EQ(types, c.types);
    }
}

// The scan reads the UI file its presence check found, once, from the folder it holds open:
// what it makes of the file must be what the version reader makes of it by path, for every
// kind of file mods ship, and a name that is no regular file must still count as missing.
TEST(ContentScanFault, ReadsTheUiFileItFoundAsTheReaderDoesByPath) {
    struct Case {
        const char* label;
        // The second argument is the temporary directory above the game folder, where a case can
        // put files that the scan reaches only through a link.
        std::function<void(const GameFolder&, const fs::path& dir)> build;  // car "mod" and track "ring"/"gp"
        std::vector<std::string> issues;  // every row asks for version 1.5
    };
    const auto car_file = [](const GameFolder& g, std::string_view bytes, const char* folder = "ui",
                             const char* file = "ui_car.json") {
        CarFixture car("mod", std::string(bytes));
        car.ui_folder = folder;
        car.ui_file = file;
        g.add_car(car);
    };
    // The UI and GP folders are in capitals while the row asks for "ring" and "gp", so every case
    // that writes the track also depends on case-blind lookup.
    const auto track_file = [](const GameFolder& g, std::string_view bytes) {
        TrackFixture ring("ring");
        ring.ui_folder = "UI";
        ring.layouts = {{"gp", std::string(bytes), "GP"}};
        g.add_track(ring);
    };
    // A track at exactly the required 1.5, which yields no issue. The car cases add it so that the
    // track row stays silent and the expected list holds the car's result alone.
    const auto standard = [&](const GameFolder& g) { track_file(g, ui_track_json("Ring", "1.5", "Maker")); };
    const std::string older = ui_car_json("Mod", "1.2", "Maker");
    // A file that was read shows its version 1.2 before the "<"; one that counts as missing shows
    // nothing there. The two texts thus tell apart whether the file was read at all.
    const std::string mismatch = "car:mod::Mod:version_mismatch:1.2<1.5";
    const std::string missing = "car:mod::Mod:missing:<1.5";
    const std::vector<Case> cases = {
        {"plain", [&](const GameFolder& g, const fs::path&) { car_file(g, older), standard(g); }, {mismatch}},
        {"byte-order mark and CR LF line ends",
         [&](const GameFolder& g, const fs::path&) {
             car_file(g, std::string(content::UTF8_BOM) + "{\r\n  \"name\": \"Mod\",\r\n  \"version\": \"1.2\"\r\n}\r\n");
             standard(g);
         },
         {mismatch}},
        {"a name in code page 1251",
         [&](const GameFolder& g, const fs::path&) {
             // The name's bytes are not valid UTF-8, yet the version beside it must still be
             // found.
             car_file(g, "{\"name\": \"" + to_cp1251("Жигули") + "\", \"version\": \"1.2\"}");
             standard(g);
         },
         {mismatch}},
        {"no JSON: the patterns find the version",
         [&](const GameFolder& g, const fs::path&) {
             // The text breaks off inside "specs", so it cannot be parsed as JSON. The key is in
             // capitals, which shows that the pattern search ignores the letter case.
             car_file(g, "{\"name\": \"Mod\",\n\"VERSION\": \"1.2\",\n\"specs\": {");
             standard(g);
         },
         {mismatch}},
        {"written on Windows",
         [&](const GameFolder& g, const fs::path&) { car_file(g, older, "UI", "UI_CAR.JSON"), standard(g); },
         {mismatch}},
        {"the UI file a link to a file elsewhere",
         [&](const GameFolder& g, const fs::path& dir) {
             // The first file says 1.9, which would raise no issue against 1.5. It is then
             // replaced by a link to a file that says 1.2, so the mismatch proves that the link's
             // target was read.
             car_file(g, ui_car_json("Mod", "1.9", "Maker"));
             write_file(dir / "kept" / "ui_car.json", older);
             fs::remove(g.cars() / "mod" / "ui" / "ui_car.json");
             fs::create_symlink(dir / "kept" / "ui_car.json", g.cars() / "mod" / "ui" / "ui_car.json");
             standard(g);
         },
         {mismatch}},
        {"a large file, its version last",
         [&](const GameFolder& g, const fs::path&) {
             // 3 << 20 is 3,145,728 filler characters ahead of the version. A reader that stopped
             // after a first block would never get to it.
             car_file(g, "{\"name\": \"Mod\", \"notes\": \"" + std::string(3 << 20, 'x') + "\", \"version\": \"1.2\"}");
             standard(g);
         },
         {mismatch}},
        {"an empty file says no version, which is never older",
         [&](const GameFolder& g, const fs::path&) { car_file(g, ""), standard(g); },
         {}},
        {"a FIFO where the UI file should be",
         [&](const GameFolder& g, const fs::path&) {
             car_file(g, older);
             const fs::path file = g.cars() / "mod" / "ui" / "ui_car.json";
             fs::remove(file);
             // Opening a FIFO for reading normally waits for a writer, and none ever comes, so the
             // scan must settle what the entry is without getting stuck on it. The assertion
             // leaves only this lambda when it fails; the test itself goes on with the scan.
             ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
             standard(g);
         },
         {missing}},
        {"a folder under the exact name, a file under another spelling",
         [&](const GameFolder& g, const fs::path&) {
             // An exact name takes precedence over another spelling. Here the exact name is a
             // folder, so the item is missing, and the usable file next to it is not tried
             // instead.
             car_file(g, older, "ui", "UI_car.json");
             fs::create_directory(g.cars() / "mod" / "ui" / "ui_car.json");
             standard(g);
         },
         {missing}},
        {"a dangling link as the UI file",
         [&](const GameFolder& g, const fs::path& dir) {
             // The name is present in the folder but leads nowhere, so it counts as missing and
             // not as a file without a version.
             car_file(g, older);
             fs::remove(g.cars() / "mod" / "ui" / "ui_car.json");
             fs::create_symlink(dir / "gone.json", g.cars() / "mod" / "ui" / "ui_car.json");
             standard(g);
         },
         {missing}},
        {"a layout's file with a byte-order mark and CR LF, in folders written on Windows",
         [&](const GameFolder& g, const fs::path&) {
             // The car is at 1.5 here and stays silent; the single issue comes from the layout's
             // file, whose 1.4 is older.
             car_file(g, ui_car_json("Mod", "1.5", "Maker"));
             track_file(g, std::string(content::UTF8_BOM) + "{\r\n\"name\": \"Ring GP\",\r\n\"version\": \"1.4\"\r\n}");
         },
         {"track:ring:gp:Ring GP:version_mismatch:1.4<1.5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        GameFolder game(dir / "ac");
        c.build(game, dir.path());
        const std::vector<ordered_json> cars = {{{"ID", "mod"}, {"Name", "Mod"}, {"Author", "Maker"}, {"version", "1.5"}}};
        const std::vector<ordered_json> tracks = {
            {{"ID", "ring"}, {"ID_layout", "gp"}, {"Name", "Ring GP"}, {"Author", "Maker"}, {"version", "1.5"}}};
        const auto result =
            content::scan_required_local_content(game.root(), cars, tracks, {}, DLC_LABELS, kVirtual, kReadVersion);
        EXPECT_EQ(describe(result.issues), c.issues);
    }
}

// Deep enough that a reader going down one call per level would risk running out of stack. As text
// the arrays take 200,000 bytes, and the objects 600,001: five to open and one to close each
// level, plus the number in the middle.
constexpr int kHostileDepth = 100000;

// Opens every bracket before closing any: depth 3 gives "[[[]]]".
std::string nested_arrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Depth 2 gives {"a":{"a":1}}. The innermost value is a number, so the result is valid JSON at any
// depth.
std::string nested_objects(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "{\"a\":";
    return text + "1" + std::string(depth, '}');
}

// Everything the checks and the UI readers say about one mod car and one mod track, as text.
std::vector<std::string> what_the_readers_say(const GameFolder& game, const fs::path& car, const fs::path& track) {
    // The lines never include the temporary folder's path, so the answers for two installs in
    // different directories can be compared directly.
    std::vector<std::string> said;
    const auto presence = [&](const char* what, const content::PresenceCheck& check) {
        said.push_back(std::string(what) + ": " + (check.is_valid ? "valid" : "invalid") + " " + check.reason);
    };
    presence("car presence", content::validate_car(car));
    presence("track presence", content::validate_track_presence(track));

    // The ids must match the folder names the test below gives its fixtures, or the scan would
    // only report them missing. The required version 1.0 takes it on to the version reading as
    // well.
    const std::vector<ordered_json> car_rows = {
        {{"ID", "mod_deep"}, {"Name", "Deep Car"}, {"Author", "Deep Maker"}, {"version", "1.0"}}};
    const std::vector<ordered_json> track_rows = {{{"ID", "mod_deep_ring"},
                                                   {"ID_layout", ""},
                                                   {"Name", "Deep Ring"},
                                                   {"Author", "Ring Maker"},
                                                   {"version", "1.0"}}};
    const auto scan =
        content::scan_required_local_content(game.root(), car_rows, track_rows, {}, DLC_LABELS, kVirtual, kReadVersion);
    said.push_back(std::string("scan ok: ") + (scan.ok ? "yes" : "no"));
    for (const auto& issue : describe(scan.issues)) said.push_back("scan: " + issue);

    const content::CarUiMetadata car_ui = content::read_car_ui_metadata(car);
    // "parsed no" means that the raw record is empty, which tells a pattern reading from a JSON
    // one even when the fields agree.
    said.push_back("car: " + car_ui.name + "|" + car_ui.version + "|" + car_ui.author + "|" + car_ui.specs.dump() +
                   "|parsed " + (car_ui.raw.empty() ? "no" : "yes"));
    // The verdict is taken by both routes, from the folder's path and from the record read above,
    // so both ways into the same files are covered.
    said.push_back("car verdict from the folder: " + content::compute_car_verdict(ordered_json(car.string())));
    said.push_back("car verdict from the record: " + content::compute_car_verdict(car_ui));
    said.push_back("car version: " + content::get_ui_version(car / "ui", "ui_car.json", "none"));
    said.push_back("car author: " + content::get_ui_author(car / "ui", "ui_car.json"));
    said.push_back("car name: " + content::get_real_name(car / "ui", "ui_car.json", "none").dump());

    // Pit boxes and length are asked for by the file's path, the other readers by the ui folder,
    // hence the two forms.
    const fs::path track_ui = track / "ui" / "ui_track.json";
    const content::TrackUiMetadata track_meta = content::read_track_ui_metadata(track / "ui");
    said.push_back("track: " + track_meta.name + "|" + track_meta.version + "|" + track_meta.author + "|" +
                   track_meta.pitboxes + "|" + track_meta.length + "|parsed " +
                   (track_meta.raw.empty() ? "no" : "yes"));
    said.push_back("track pit boxes: " + content::get_track_pitboxes(track_ui));
    said.push_back("track length: " + content::get_track_length(track_ui));
    said.push_back("track verdict: " + content::compute_track_verdict(content::get_track_length(track_ui)));
    said.push_back("track version: " + content::get_ui_version(track / "ui", "ui_track.json", "none"));
    said.push_back("track name: " + content::get_real_name(track / "ui", "ui_track.json", "none").dump());
    return said;
}

// Puts each file beside a twin that cannot be JSON and expects the same answers from both. A file
// nested too deep is thus read by the patterns, like broken text, and must neither crash a reader
// nor be taken as parsed.
TEST(ContentDeepUiFiles, ReadLikeBrokenFilesOfTheSameContent) {
    struct Case {
        const char* label;
        std::string car_file;
        std::string track_file;
        const char* car_line;  // what the car reader makes of both files
    };
    // The nested value comes last, after the fields the patterns are to find, and the closing
    // brace is added in the table. The version is left empty in the expected line because it is no
    // text.
    const std::string car_head = R"({"name": "Deep Car", "author": "Deep Maker", )"
                                 R"("specs": {"bhp": "300 bhp", "weight": "1200 kg", "pwratio": "4.00 kg/hp"}, )"
                                 R"("version": )";
    const std::string track_head = R"({"name": "Deep Ring", "author": "Ring Maker", "pitboxes": "24", )"
                                   R"("length": "5793", "version": )";
    // The pattern reading: the fields it finds, in the order it looks for them.
    const char* kPatternCarLine =
        R"(car: Deep Car||Deep Maker|{"pwratio":"4.00 kg/hp","weight":"1200 kg","bhp":"300 bhp"}|parsed no)";
    // With nothing but nesting there are no fields to find: name and version stay empty and the
    // author reads "Mod". With a real head in front, the name, author and specs come through.
    const std::vector<Case> cases = {
        {"the whole file nested arrays", nested_arrays(kHostileDepth), nested_arrays(kHostileDepth),
         "car: ||Mod|{}|parsed no"},
        {"the whole file nested objects", nested_objects(kHostileDepth), nested_objects(kHostileDepth),
         "car: ||Mod|{}|parsed no"},
        {"a real file whose version is nested arrays", car_head + nested_arrays(kHostileDepth) + "}",
         track_head + nested_arrays(kHostileDepth) + "}", kPatternCarLine},
        {"a real file whose version is nested objects", car_head + nested_objects(kHostileDepth) + "}",
         track_head + nested_objects(kHostileDepth) + "}", kPatternCarLine},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The broken twin lacks only the last closing bracket: the same bytes for the patterns,
        // but no longer JSON.
        std::vector<std::string> said[2];
        for (const bool broken : {false, true}) {
            // Each twin gets a directory of its own but the same folder names, so the two runs
            // differ in nothing except the last byte of the files.
            TempDir dir;
            GameFolder game(dir / "ac");
            // Taking one byte off the end needs a text that is not empty, as the ones in the table
            // are.
            const auto cut = [broken](const std::string& text) {
                return broken ? text.substr(0, text.size() - 1) : text;
            };
            const fs::path car = game.add_car(CarFixture("mod_deep", cut(c.car_file)));
            const fs::path track = game.add_track(TrackFixture("mod_deep_ring", cut(c.track_file)));
            said[broken ? 1 : 0] = what_the_readers_say(game, car, track);
        }
        EXPECT_EQ(said[0], said[1]);
        // Equal answers alone would also come from two readings that are wrong in the same way, so
        // one known line has to be among them.
        EXPECT_NE(std::find(said[0].begin(), said[0].end(), c.car_line), said[0].end())
            << ::testing::PrintToString(said[0]);
    }
}

}  // namespace
