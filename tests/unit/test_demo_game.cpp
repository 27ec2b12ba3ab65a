// The demo game install a newcomer tries the program on: written only where nothing else
// lives, found by the real program as its game folder, holding all the shipped content as the
// program reads it back, and playable: its game and Steam are the fake world's, its registry
// and shader patch pass the program's own checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <set>

#include <QImage>

#include <sys/stat.h>

#include "core/build_paths.h"
#include "core/csv.h"
#include "fixtures/demo_install.h"
#include "fixtures/program_runs.h"
#include "fixtures/qt_app.h"
#include "fixtures/temp_dir.h"
#include "fixtures/test_paths.h"
#include "platform/child_process.h"
#include "platform/registry.h"
#include "services/content/metadata.h"
#include "services/content/pool.h"
#include "services/progress/result_signature.h"
#include "services/selection/preview_lookup.h"
#include "services/session/csp_status.h"
#include "services/whitelist/list_build.h"

namespace fs = std::filesystem;
using namespace quelvar::testing::entry;
using namespace std::chrono_literals;
using nlohmann::json;
using nlohmann::ordered_json;
using quelvar::testing::read_file;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;

namespace {

// Left at -1 until the wait hands back a real exit code, so a run that was not filled in matches
// none of the 0, 1 and 2 the tests look for.
struct DemoRun {
    int status = -1;
    std::string output;
};

// Runs the demo program with `args` after its own path and judges nothing, since several tests
// want a refusal; fresh_demo is the variant that expects success.
DemoRun write_demo(const TempDir& home, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {quelvar::test_paths::demo_game()};
    argv.insert(argv.end(), args.begin(), args.end());
    // The captured output lies beside the demo folder, not in it, so a target that should be new
    // or empty still is when the program looks at it.
    Child writer = start(argv, program_env(home.path()), home / "demo-output.txt");
    DemoRun run;
    // The wait comes before the output is read, because text taken from a program still writing
    // could lack its last lines.
    run.status = writer.wait(30s);
    run.output = writer.output();
    return run;
}

// A fresh demo in `home`/demo, written by the demo program; its root.
fs::path fresh_demo(const TempDir& home) {
    const fs::path root = home / "demo";
    const DemoRun run = write_demo(home, {root.string()});
    // A fatal ASSERT cannot be used in a function that returns a value, so a failed write is
    // recorded here and the caller still gets the path; later failures in that test may just
    // follow from this one.
    EXPECT_EQ(run.status, 0) << run.output;
    return root;
}

fs::path demo_game_folder(const fs::path& root) { return root / "steamapps/common/assettocorsa"; }

// Taken from the source tree and not from the demo, so the shipped lists stay an independent side
// to compare the demo with.
fs::path shipped_assets() { return fs::path(quelvar::build_paths::source_dir()) / "assets"; }

// The rows of a written list by "type/id/layout", each column -> value; excluded rows too.
std::map<std::string, std::map<std::string, std::string>> list_rows(const fs::path& list) {
    std::string text = read_file(list);
    // A byte order mark left in place could become part of the first column's name, and looking
    // that column up by its plain name would then find nothing.
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    const auto parsed = quelvar::csv::parse(text);
    EXPECT_TRUE(parsed.ok() && !parsed.rows.empty()) << list;
    std::map<std::string, std::map<std::string, std::string>> out;
    // The expectation above does not stop the function, and front() on an empty vector is
    // undefined, so an empty parse leaves here with no rows.
    if (parsed.rows.empty()) return out;
    const auto& header = parsed.rows.front();
    for (std::size_t r = 1; r < parsed.rows.size(); ++r) {
        std::map<std::string, std::string> row;
        // Stops at the shorter of header and row: a short row lacks its last columns, which makes
        // a later at() on them throw, and cells beyond the header are dropped.
        for (std::size_t c = 0; c < header.size() && c < parsed.rows[r].size(); ++c) row[header[c]] = parsed.rows[r][c];
        // Content without a layout keeps the trailing slash, as in "car/abarth500/", and the tests
        // build their keys the same way. Looking a missing column up with [] also adds it to the
        // row as empty text before the row is copied. If two rows share a key, the later one wins.
        out[row["Type"] + "/" + row["ID"] + "/" + row["ID_layout"]] = row;
    }
    return out;
}

// The journal of the demo's game and Steam, one fact per line.
std::vector<json> journal(const fs::path& root) {
    std::vector<json> facts;
    std::istringstream lines(read_file(root / ".qv_fake/journal.jsonl"));
    for (std::string line; std::getline(lines, line);) {
        // Parsing with exceptions off returns a discarded value for a bad line. The fakes may
        // still be writing while a test polls, so a half-written last line is passed over here and
        // can be read whole at the next call.
        auto fact = json::parse(line, nullptr, false);
        if (!fact.is_discarded()) facts.push_back(std::move(fact));
    }
    return facts;
}
// Gives the first match in file order, so a repeat of the same event is not seen. The journal is
// read anew at every call, which is what lets the tests poll with it until an event turns up.
std::optional<json> fact(const fs::path& root, std::string_view role, std::string_view event) {
    for (auto& f : journal(root)) {
        if (f.value("role", "") == role && f.value("event", "") == event) return f;
    }
    return std::nullopt;
}

// Ends the programs a test started that are still running when it ends, a failed one too.
struct StartedPrograms {
    // Shared with the handles the test holds, so a test can wait for a child itself and the same
    // child is still ended here if an assertion returns early.
    std::vector<std::shared_ptr<quelvar::platform::ChildProcess>> children;
    ~StartedPrograms() {
        for (const auto& child : children) {
            // A child that has its exit code is left alone, as its old pid may by now belong to
            // another process.
            if (child->exit_code()) continue;
            quelvar::platform::force_process_end(child->pid());
            std::ignore = child->wait_for(10s);
        }
    }
};

// Counts newline characters, so a last line without one is not counted: "a\nb" gives 1. The
// refusal check relies on this to want one finished line.
std::size_t line_count(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The catalogue the program's own list build writes over a game folder, nothing carried over.
std::map<std::string, std::map<std::string, std::string>> catalogue_of(const fs::path& game, const fs::path& scratch) {
    quelvar::whitelist::ListBuildRequest request;
    request.ac_path = game;
    request.target_csv_path = scratch / "catalogue.csv";
    // The request keeps just a pointer to this object, so it has to outlive the scan below and
    // cannot be a temporary.
    const ordered_json no_overrides = ordered_json::object();
    request.track_limits_overrides = &no_overrides;
    // The scan's return value is dropped because the tests judge the file it writes, read back
    // through the same list_rows that gives them their keys.
    std::ignore = quelvar::whitelist::scan_and_merge_whitelist(request);
    return list_rows(request.target_csv_path);
}

// The picture a preview slot shows for a catalogue row, found as the slots find it.
std::optional<fs::path> slot_picture(const fs::path& game, const std::map<std::string, std::string>& row) {
    const std::string type = row.at("Type");
    // Builds the selection the lookup expects, keyed by type, for example {"track": {"ID":
    // "ks_vallelunga", "ID_layout": "club_circuit", "Name": ...}}. Callers pass cars and tracks: a
    // weather row would be asked for as "Track" with no "track" entry in the selection.
    ordered_json selection;
    selection[type] = {{"ID", row.at("ID")}, {"ID_layout", row.at("ID_layout")}, {"Name", row.at("Name")}};
    return quelvar::selection::get_preview_source_path({game, shipped_assets()}, selection,
                                                       type == "car" ? "Car" : "Track");
}

struct FolderCase {
    const char* name;
    std::function<void(const TempDir&, const fs::path&)> prepare;  // what lies at the folder beforehand
    // The exit code wanted from the run after `prepare`: 0 when the demo was written, 1 when the
    // folder was refused.
    int status;
};

TEST(DemoGame, WritesOnlyIntoANewEmptyOrEarlierDemoFolder) {
    const FolderCase cases[] = {
        {"a new folder", [](const TempDir&, const fs::path&) {}, 0},
        {"an empty folder", [](const TempDir&, const fs::path& dir) { fs::create_directories(dir); }, 0},
        {"an earlier demo, changed since",
         [](const TempDir& home, const fs::path& dir) {
             // A real first run makes the earlier demo, so the folder holds whatever the program
             // itself leaves there. One program in it is then altered, which gives the second run
             // something to renew.
             EXPECT_EQ(write_demo(home, {dir.string()}).status, 0);
             write_file(dir / "steamapps/common/assettocorsa/acs.exe", "changed");
         },
         0},
        {"a folder of someone's files",
         [](const TempDir&, const fs::path& dir) { write_file(dir / "notes.txt", "mine"); }, 1},
        {"a file", [](const TempDir&, const fs::path& dir) { write_file(dir, "mine"); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A home for each case, so nothing an earlier case left can turn a refusal into a success
        // or the reverse.
        TempDir home;
        const fs::path target = home / "demo";
        c.prepare(home, target);
        const DemoRun run = write_demo(home, {target.string()});
        EXPECT_EQ(run.status, c.status) << run.output;
        const fs::path game = target / "steamapps/common/assettocorsa";
        if (c.status == 0) {
            // The newline is part of the search, so the path has to end the line and a longer path
            // that merely begins the same does not pass.
            EXPECT_NE(run.output.find("Game folder: " + game.string() + "\n"), std::string::npos) << run.output;
            // Has its effect in the earlier-demo case, where `prepare` put exactly these bytes
            // there and a run that left the file alone would be caught.
            EXPECT_NE(quelvar::testing::read_file(game / "acs.exe"), "changed");
            EXPECT_TRUE(fs::is_regular_file(target / "Documents/Assetto Corsa/cfg/race.ini"));
        } else {
            EXPECT_EQ(line_count(run.output), 1u) << run.output;
            EXPECT_NE(run.output.find(target.string()), std::string::npos) << run.output;
            // A refusal has to come before anything is written. Where the target is itself a file,
            // no path below it can exist, and exists() answers false for that instead of throwing.
            EXPECT_FALSE(fs::exists(game));
            EXPECT_FALSE(fs::exists(target / ".quelvar-demo"));
        }
    }
}

// Written again over an earlier demo, the program renews the stand-ins, the content and the
// scenario, and keeps what the demo has been through: its run of races, the program's own files,
// the overlay's files and the game's settings; a settings file that went missing comes back.
TEST(DemoGame, WrittenAgainItContinuesTheDemoAndKeepsItsProgress) {
    TempDir home;
    const fs::path root = home / "demo";
    const DemoRun first = write_demo(home, {root.string()});
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_NE(first.output.find("Wrote a new demo in " + root.string() + "\n"), std::string::npos) << first.output;
    const json fresh_state = json::parse(read_file(root / "demo_state.json"));
    // The default of -1 makes a missing count fail as well, so the 0 must really be stored.
    EXPECT_EQ(fresh_state.value("races", -1), 0) << fresh_state.dump();
    EXPECT_TRUE(fresh_state["seed"].is_number_unsigned()) << fresh_state.dump();

    const fs::path game = demo_game_folder(root);
    const fs::path cfg = root / "Documents/Assetto Corsa/cfg";
    // Bytes chosen to differ from what a fresh demo holds, so that a file written over shows up:
    // the state says 5 races where a new one says 0. The paths cover the demo's own state, the
    // program's data and config folders, the overlay and the game's settings.
    const std::map<fs::path, std::string> progress = {
        {root / "demo_state.json", R"({"seed": 77, "races": 5, "queued": []})"},
        {root / "user/share/Quelvar/user/progress.json", "the career"},
        {root / "user/config/Quelvar/shadow.json", "its shadow"},
        {game / "apps/lua/Quelvar/settings.ini", "SESSION_KEY=1\r\nOVERLAY_SETUP_SAVED=1\r\n"},
        {game / "apps/lua/Quelvar/results.txt", "a result line\n"},
        {cfg / "race.ini", "[RACE]\r\nMODEL=ks_abarth500_assetto_corse\r\n"},
        {cfg / "extension/general.ini", "[PHYSICS_EXPERIMENTS]\r\nEXTENDED_PHYSICS=1\r\n"},
    };
    for (const auto& [path, bytes] : progress) write_file(path, bytes);
    // Read before the file is removed, since what the second run puts back is compared with the
    // first run's bytes.
    const std::string video = read_file(cfg / "video.ini");
    fs::remove(cfg / "video.ini");
    // These two are the opposite case to the list above: the second run must not keep them. The
    // game program has to become the fake world again, and the emptied scenario has to get its
    // "demo" entry back.
    write_file(game / "acs.exe", "an older build");
    write_file(root / ".qv_fake/scenario.json", "{}");

    const DemoRun again = write_demo(home, {root.string()});
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_NE(again.output.find("Continued the demo in " + root.string()), std::string::npos) << again.output;
    for (const auto& [path, bytes] : progress) EXPECT_EQ(read_file(path), bytes) << path;
    EXPECT_EQ(read_file(cfg / "video.ini"), video);
    EXPECT_EQ(read_file(game / "acs.exe"), read_file(quelvar::test_paths::fake_world()));
    const json scenario = json::parse(read_file(root / ".qv_fake/scenario.json"));
    // The renewed scenario must name the kept state file by its full path, which ties the new
    // scenario to the 5 races already run.
    EXPECT_EQ(scenario["demo"].value("state_file", ""), (root / "demo_state.json").string()) << scenario.dump();
}

TEST(DemoGame, WithoutAFolderItSaysHowToCallIt) {
    TempDir home;
    const DemoRun run = write_demo(home, {});
    // A wrong call has a code of its own, apart from the 1 that a refused folder gives.
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find("usage: quelvar-demo-game <folder>"), std::string::npos) << run.output;
}

TEST(DemoGame, TheProgramStartsOnTheDemoAndMarksItsSteamAppId) {
    TempDir home;
    const fs::path root = home / "demo";
    ASSERT_EQ(write_demo(home, {root.string()}).status, 0);
    const fs::path game = root / "steamapps/common/assettocorsa";

    Child program = start({quelvar::test_paths::executable()},
                          program_env(home.path(), {"QUELVAR_AC_PATH=" + game.string()}), home / "output.txt");
    const fs::path log = program_log(home.path());
    // The program runs beside the test, so its log is read again at each try until the overlay
    // line is there; on a failure both the log and the captured output are printed.
    EXPECT_TRUE(eventually([&] { return slurp(log).find("Overlay folder:") != std::string::npos; }))
        << "log:\n"
        << slurp(log) << "\noutput:\n"
        << program.output();
    // The log line alone would also be there if the program had ended right after writing it, so
    // that it still runs is checked separately, before it is stopped.
    EXPECT_TRUE(program.running()) << program.output();
    program.kill();

    const std::string text = slurp(log);
    EXPECT_NE(text.find("Game folder: " + game.string() + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Overlay folder: " + (game / "apps/lua/Quelvar").string() + "\n"), std::string::npos) << text;
    // The whole file is compared, so even a newline after the number would fail.
    EXPECT_EQ(slurp(game / "steam_appid.txt"), "244210");
}

TEST(DemoGame, HoldsEveryRowOfTheShippedListsAndTheSetUpLessonAsTheCatalogueReadsThem) {
    TempDir home;
    const fs::path root = fresh_demo(home);
    const fs::path game = demo_game_folder(root);

    // The program's own list build over the demo, with nothing carried over from any list: what
    // it writes is what the game folder says.
    const auto catalogue = catalogue_of(game, home.path());

    // Both shipped lists are merged as the program merges them, so rows that come from the second
    // list are looked for in the demo too.
    const auto shipped = quelvar::content::load_whitelist_pool_merged(shipped_assets() / "whitelist.csv",
                                                                      shipped_assets() / "whitelist_plus.csv");
    ASSERT_TRUE(shipped.ok()) << shipped.error;
    using quelvar::content::row_text_trimmed;
    std::size_t rows = 0;
    for (const auto* kind : {&shipped.pool->car, &shipped.pool->track, &shipped.pool->weather}) {
        for (const auto& row : *kind) {
            ++rows;
            const std::string key = row_text_trimmed(row, "Type") + "/" + row_text_trimmed(row, "ID") + "/" +
                                    row_text_trimmed(row, "ID_layout");
            SCOPED_TRACE(key);
            const auto found = catalogue.find(key);
            // Ends the test at the first row that is missing, because the iterator is dereferenced
            // on the next line.
            ASSERT_NE(found, catalogue.end()) << "not in the demo";
            const auto& read_back = found->second;
            EXPECT_EQ(read_back.at("Name"), row_text_trimmed(row, "Name"));
            if (row_text_trimmed(row, "Type") == "track") {
                EXPECT_EQ(read_back.at("pitboxes"), row_text_trimmed(row, "pitboxes"));
                // The listed length first goes through the program's own normalising, since the
                // catalogue is expected to hold that form; the pit boxes have to match as listed,
                // apart from surrounding blanks.
                EXPECT_EQ(read_back.at("length"),
                          quelvar::content::normalize_track_length_m(ordered_json(row_text_trimmed(row, "length"))));
            }
            if (row_text_trimmed(row, "Type") == "weather") {
                EXPECT_EQ(read_back.at("Weather_Type"), row_text_trimmed(row, "Weather_Type"));
            }
        }
    }
    // 59 cars, 29 layouts and 7 weathers on the base list alone when this was written.
    EXPECT_GE(rows, 95u);

    // The set-up lesson's race, whether or not a list names its content.
    const json lessons = json::parse(read_file(shipped_assets() / "academy_lessons.json"));
    // Stays null when no lesson has the wanted id, which the is_object check after the loop turns
    // into a failure before any field is read.
    json race;
    for (const auto& lesson : lessons["lessons"]) {
        if (lesson["lesson_id"] == "lesson_02") race = lesson["start_action"]["race_config"];
    }
    ASSERT_TRUE(race.is_object());
    EXPECT_TRUE(catalogue.contains("car/" + race["car"].get<std::string>() + "/")) << race.dump();
    EXPECT_TRUE(
        catalogue.contains("track/" + race["track"].get<std::string>() + "/" + race["track_layout"].get<std::string>()))
        << race.dump();
    // The mode is printed on failure because several modes may name the same weather, and the id
    // alone would not tell which entry is meant.
    for (const auto& [mode, weather] : race["weather_by_mode"].items())
        EXPECT_TRUE(catalogue.contains("weather/" + weather.get<std::string>() + "/")) << mode;
}

TEST(DemoGame, EveryCarAndLayoutHasItsPreviewWhereTheSlotsLookAndItsOutlineBeside) {
    quelvar::testing::ensure_qapplication();  // the picture formats are Qt's plugins
    TempDir home;
    const fs::path game = demo_game_folder(fresh_demo(home));
    // Sets of whole file contents, not of paths: two entries with the same picture collapse into
    // one, which the size comparisons at the end notice.
    std::set<std::string> car_pictures, track_pictures;
    std::size_t cars = 0, layouts = 0;
    for (const auto& [key, row] : catalogue_of(game, home.path())) {
        if (row.at("Type") == "weather") continue;
        SCOPED_TRACE(key);
        const auto found = slot_picture(game, row);
        ASSERT_TRUE(found.has_value()) << "the slot would show only the name";
        // rfind from position 0 tests for a prefix, and the added slash keeps out a sibling folder
        // whose name begins alike. The lookup is also given the shipped assets, so this shows that
        // the picture came from the game folder.
        EXPECT_EQ(found->string().rfind(game.string() + "/", 0), 0u) << *found;
        const QImage preview(QString::fromStdString(found->string()));
        ASSERT_FALSE(preview.isNull()) << *found;
        EXPECT_EQ(preview.size(), QSize(344, 200));
        if (row.at("Type") == "car") {
            ++cars;
            car_pictures.insert(read_file(*found));
            continue;
        }
        ++layouts;
        track_pictures.insert(read_file(*found));
        // The outline beside it: a line on transparency, as the game draws it over the map.
        const QImage outline(QString::fromStdString((found->parent_path() / "outline.png").string()));
        ASSERT_FALSE(outline.isNull());
        EXPECT_TRUE(outline.hasAlphaChannel());
        // The corner pixel must be fully transparent; an alpha channel alone would also be there
        // in an image with a filled background.
        EXPECT_EQ(qAlpha(outline.pixel(0, 0)), 0);
        std::size_t drawn = 0;
        for (int y = 0; y < outline.height(); ++y) {
            // Counts fully opaque pixels, so the half-transparent ones along a smoothed edge are
            // left out.
            for (int x = 0; x < outline.width(); ++x) drawn += qAlpha(outline.pixel(x, y)) == 255 ? 1 : 0;
        }
        EXPECT_GT(drawn, 1000u) << "no circuit drawn";
        // Together with the lower bound this tells a drawn line from an empty or a filled picture.
        // For an outline of 400 by 300, say, there are 120000 pixels, and from 1001 to 29999 of
        // them may be opaque.
        EXPECT_LT(drawn, static_cast<std::size_t>(outline.width() * outline.height() / 4)) << "not a line";
    }
    // Everything the demo installs, each with a picture of its own.
    const auto ids = quelvar::testing::demo_content_ids(shipped_assets());
    // The counts come from walking the catalogue, the expected sizes from the demo's own content
    // ids, so an entry the catalogue lost is noticed although the loop never saw it.
    EXPECT_EQ(cars, ids.cars.size());
    EXPECT_EQ(layouts, ids.layouts.size());
    EXPECT_EQ(car_pictures.size(), cars);
    EXPECT_EQ(track_pictures.size(), layouts);
}

TEST(DemoGame, ContentTheListsGainedSinceThePicturesWereDrawnInstallsWithoutPictures) {
    TempDir home;
    const fs::path assets = home / "assets";
    for (const char* list : {"whitelist.csv", "whitelist_plus.csv"}) {
        std::string text = read_file(shipped_assets() / list);
        if (std::string(list) == "whitelist.csv") {
            // The new rows take over the line ending the list already uses, so the file does not
            // mix two kinds.
            const std::string end = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
            // Without a line ending after the last shipped row, the first new row would be joined
            // to it and both would be read wrongly.
            if (!text.ends_with(end)) text += end;
            text += "car,demo_new_car,New Car,,Modder,0,,,,,,,,,,,easy" + end;
            text += "track,demo_new_track,New Track,,Modder,0,20,3000,,,,,,,,,easy" + end;
            // A new layout of a track whose other layout has a picture: the slot must find nothing
            // for it and not show the sibling's.
            text += "track,ks_vallelunga,Vallelunga Short,demo_new_layout,Kunos,0,20,1700,,,,,,,,,easy" + end;
        }
        write_file(assets / list, text);
    }
    const fs::path game = home / "game";
    // Called directly and not through the demo program, so that the changed copy of the lists can
    // be handed in.
    quelvar::testing::install_shipped_list_content(game, assets);

    const auto catalogue = catalogue_of(game, home.path());
    const struct {
        const char* key;
        bool pictured;
    } cases[] = {
        {"car/demo_new_car/", false},
        {"track/demo_new_track/", false},
        {"track/ks_vallelunga/demo_new_layout", false},
        {"car/abarth500/", true},
        {"track/ks_vallelunga/club_circuit", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const auto row = catalogue.find(c.key);
        ASSERT_NE(row, catalogue.end()) << "not installed";
        // The two shipped entries must still have pictures, so the missing ones for the new
        // entries cannot come from an install that drew none at all.
        EXPECT_EQ(slot_picture(game, row->second).has_value(), c.pictured);
    }
}

TEST(DemoGame, ItsRegistryNamesItsSteamAndItsShaderPatchPassesTheVersionCheck) {
    TempDir home;
    const fs::path root = fresh_demo(home);
    const fs::path game = demo_game_folder(root);

    // Read from the demo's own registry file, passed as the last argument, the same file the fake
    // Steam is later pointed at through its environment.
    const auto steam_exe =
        quelvar::platform::read_registry_value("HKCU\\Software\\Valve\\Steam", "SteamExe", root / "registry.json");
    ASSERT_TRUE(steam_exe.has_value());
    EXPECT_EQ(std::get<std::string>(*steam_exe), (root / "steam.exe").string());
    // Not logged in yet: the program starts this Steam, as it would a player's.
    EXPECT_FALSE(quelvar::platform::read_registry_value("HKCU\\Software\\Valve\\Steam\\ActiveProcess", "ActiveUser",
                                                        root / "registry.json"));

    const auto csp = quelvar::session::get_csp_status(game);
    EXPECT_TRUE(csp.installed);
    EXPECT_FALSE(csp.is_outdated) << csp.display_version();
}

TEST(DemoGame, ItsGameAndSteamAreTheFakeWorldAndPlayASignedWin) {
    TempDir home;
    const fs::path root = fresh_demo(home);
    const fs::path game = demo_game_folder(root);
    const std::string fake = read_file(quelvar::test_paths::fake_world());
    for (const fs::path& program : {game / "acs.exe", root / "steam.exe"}) {
        SCOPED_TRACE(program.string());
        // Compared inside EXPECT_TRUE so that a mismatch prints the short message and not the
        // bytes of two whole programs.
        EXPECT_TRUE(read_file(program) == fake) << "not a copy of the fake world program";
        struct stat info {};
        ASSERT_EQ(::stat(program.c_str(), &info), 0);
        // A copy that lost its owner's execute permission would have the right bytes and still
        // fail to start.
        EXPECT_TRUE(info.st_mode & S_IXUSR);
    }

    // Steam as the program starts it: from its own folder, with the demo's registry.
    auto env = quelvar::platform::current_environment();
    // A scenario named in the environment the tests run in must not reach the fakes, as this run
    // is to play from what the demo folder holds.
    quelvar::platform::remove_environment_entry(env, "QUELVAR_FAKE_SCENARIO");
    quelvar::platform::set_environment_entry(env, "QUELVAR_REGISTRY_FILE", (root / "registry.json").string());
    const fs::path steam = root / "steam.exe";
    // Declared after the temporary home and so destroyed before it: children still running are
    // ended before their folder is removed.
    StartedPrograms started;
    auto steam_started = quelvar::platform::spawn_child(steam, {steam.string()}, root, env);
    ASSERT_TRUE(steam_started) << steam_started.error;
    // Handed over as soon as the start is known to have worked, ahead of the later assertions that
    // can leave the test.
    started.children.push_back(steam_started.process);
    EXPECT_TRUE(eventually([&] { return fact(root, "steam", "logged_in").has_value(); }))
        << read_file(root / ".qv_fake/journal.jsonl");
    const auto user = quelvar::platform::read_registry_value("HKCU\\Software\\Valve\\Steam\\ActiveProcess",
                                                             "ActiveUser", root / "registry.json");
    ASSERT_TRUE(user.has_value());
    EXPECT_NE(std::get<std::int64_t>(*user), 0);

    // The game as the launcher starts it: from the game folder, over the overlay's settings.
    const fs::path overlay = game / "apps/lua/Quelvar";
    // Must be in place before the game starts. The checks below look for both values again: the
    // key has to come back in the result line, and RACE_STARTED has to turn from 0 to 1.
    write_file(overlay / "settings.ini", "SESSION_KEY=424242\r\nSESSION_MODE=tournament\r\nRACE_STARTED=0\r\n");
    const fs::path acs = game / "acs.exe";
    auto game_started = quelvar::platform::spawn_child(acs, {acs.string()}, game, env);
    ASSERT_TRUE(game_started) << game_started.error;
    started.children.push_back(game_started.process);
    ASSERT_TRUE(eventually([&] { return fact(root, "game", "result_written").has_value(); }, 20s))
        << read_file(root / ".qv_fake/journal.jsonl");
    const json start = *fact(root, "game", "start");
    // An absent event becomes an empty object, so the assertion on mono_ms below fails with its
    // message instead of an empty optional being dereferenced.
    const json race_started = fact(root, "game", "race_started_written").value_or(json::object());
    const json result = *fact(root, "game", "result_written");
    ASSERT_TRUE(race_started.contains("mono_ms")) << "no race start before the result";
    // Milliseconds since the game's own start event. The 0LL default also sets the type value()
    // returns, so a large clock reading is not cut down to an int.
    const auto at = [&](const json& f) { return f.value("mono_ms", 0LL) - start.value("mono_ms", 0LL); };
    EXPECT_LE(at(race_started), at(result));
    // A race takes a few seconds, not an instant.
    EXPECT_GE(at(result), 2000) << result.dump();
    EXPECT_NE(read_file(overlay / "settings.ini").find("RACE_STARTED=1"), std::string::npos);

    // The line ending is stripped before the check, which is given the bare result line as its
    // text.
    std::string line = read_file(overlay / "results.txt");
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    EXPECT_TRUE(quelvar::progress::verify_result_line(line)) << line;
    EXPECT_NE(line.find("| Pos: 1 |"), std::string::npos) << line;
    EXPECT_NE(line.find("Session key: 424242"), std::string::npos) << line;

    // It waits for the polite close, and takes it.
    EXPECT_FALSE(game_started.process->wait_for(200ms).has_value());
    ASSERT_TRUE(quelvar::platform::request_process_close(game_started.process->pid()));
    EXPECT_EQ(game_started.process->wait_for(10s), 0);

    // A second steam.exe, started with -shutdown, asks the running one to end. Both have to finish
    // with 0, the first by itself and not through the forced end in StartedPrograms.
    auto shutdown = quelvar::platform::spawn_child(steam, {steam.string(), "-shutdown"}, root, env);
    ASSERT_TRUE(shutdown);
    EXPECT_EQ(shutdown.process->wait_for(10s), 0);
    EXPECT_EQ(steam_started.process->wait_for(10s), 0);
}

}  // namespace
