// Building a content list from a game folder: what gets a row, what the donors carry over,
// what the filter log says, and that the previous list survives every failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/atomic_file_seam.h"
#include "core/csv.h"
#include "core/values.h"
#include "fixtures/game_folder.h"
#include "fixtures/log_capture.h"
#include "fixtures/temp_dir.h"
#include "fixtures/write_failures.h"
#include "services/content/pool.h"
#include "services/whitelist/list_build.h"
#include "services/whitelist/update.h"

namespace fs = std::filesystem;
namespace whitelist = quelvar::whitelist;
using nlohmann::ordered_json;
using quelvar::testing::CarFixture;
using quelvar::testing::GameFolder;
using quelvar::testing::LayoutFixture;
using quelvar::testing::ListRow;
using quelvar::testing::read_file;
using quelvar::testing::TempDir;
using quelvar::testing::TrackFixture;
using quelvar::testing::WeatherFixture;
using quelvar::testing::write_file;

namespace {

// Requests and task contexts hold a pointer to this object, so it lives at namespace scope and
// outlasts each of them.
const ordered_json kNoOverrides = ordered_json::object();

// Supplies one virtual weather, so every build from this request has a vw_clear row on top of what
// the game folder gives. Tests that count rows must include it, or clear virtual_base_weather
// first.
whitelist::ListBuildRequest request_for(const GameFolder& game, const fs::path& target,
                                        std::vector<fs::path> donors = {}) {
    whitelist::ListBuildRequest request;
    request.ac_path = game.root();
    request.donor_csv_paths = std::move(donors);
    request.target_csv_path = target;
    request.virtual_base_weather = {{"vw_clear", {{"Name", "Virtual Clear"}, {"Weather_Type", "15"}}}};
    request.kunos_weather_types = {{"3_clear", "15"}};
    request.track_limits_overrides = &kNoOverrides;
    return request;
}

// The rows of a written list, keyed "type/id/layout", each column -> value.
std::map<std::string, std::map<std::string, std::string>> rows_of(const fs::path& list) {
    std::string text = read_file(list);
    // The byte order mark has to go before parsing. Left in, it would become part of the first
    // column's name, and each row's "Type" would read as empty.
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    const auto parsed = quelvar::csv::parse(text);
    // This only records a failure and goes on; a list without even a header then throws at the
    // at(0) below.
    EXPECT_TRUE(parsed.ok());
    std::map<std::string, std::map<std::string, std::string>> out;
    const auto& header = parsed.rows.at(0);
    for (std::size_t r = 1; r < parsed.rows.size(); ++r) {
        std::map<std::string, std::string> row;
        // Stops at the shorter of header and row, so a short row simply lacks its last columns.
        for (std::size_t c = 0; c < header.size() && c < parsed.rows[r].size(); ++c) row[header[c]] = parsed.rows[r][c];
        // The subscripts add an empty value for a column the row lacks, so all three can later be
        // read with at(). Rows with the same key overwrite each other, which means the map's size
        // counts distinct items and not lines.
        out[row["Type"] + "/" + row["ID"] + "/" + row["ID_layout"]] = row;
    }
    return out;
}

// Two mod cars (one written on Windows), a stock car, a car without its description, a car
// folder with a comma, a stray file; a mod track with a root layout and two layouts (one with
// too few pit boxes), a track without a ui folder; a stock weather.
void build_fixture(const GameFolder& game) {
    // Its author is Kunos, which makes it the stock car among the fixtures.
    game.add_car(CarFixture("abarth500", quelvar::testing::ui_car_json("Abarth 500 EsseEsse", "1.0", "Kunos")));
    // The upper-case folder and model names set below check that both are found regardless of
    // letter case, also on a case-sensitive file system.
    CarFixture gt3("mod_gt3", quelvar::testing::ui_car_json("Mod GT3", "1.2", "Mod Author",
                                                            R"({"bhp": "550 bhp", "weight": "1,250 kg"})"));
    gt3.ui_folder = "UI";
    gt3.model = "MODEL.KN5";
    game.add_car(gt3);
    game.add_car(CarFixture("broken_car"));
    // The comma is in the folder's name. Such a car is left out without a filter-log entry, unlike
    // broken_car.
    game.add_car(CarFixture("bad,car", quelvar::testing::ui_car_json("Bad", "1", "x")));
    write_file(game.cars() / "readme.txt", "not a car");

    TrackFixture ring = quelvar::testing::raceable_track("mod_ring", "Mod Ring");
    ring.layouts.push_back(quelvar::testing::raceable_layout("gp", "Mod Ring GP"));
    // Eight pit boxes are below the minimum of 16, so this layout keeps its row but is marked as
    // excluded.
    LayoutFixture short_layout = quelvar::testing::raceable_layout("short", "Mod Ring Short");
    short_layout.ui_track_json = quelvar::testing::ui_track_json("Mod Ring Short", "1.0", "Track Maker", "8", "2100");
    ring.layouts.push_back(short_layout);
    game.add_track(ring);
    game.add_track(TrackFixture("no_ui_track"));

    game.add_weather(WeatherFixture("3_clear", quelvar::testing::weather_ini("Clear", "15")));
}

}  // namespace

// Compares the whole output byte for byte, so a change in the columns, their order, the line ends
// or the byte order mark shows up here first.
TEST(ListBuild, WritesTheExpectedListAndFilterLog) {
    TempDir dir;
    GameFolder game(dir / "ac");
    build_fixture(game);
    // The out folder is not created by the test; the build has to make it.
    const fs::path target = dir / "out" / "custom_whitelist.csv";

    std::vector<std::size_t> calls;
    auto request = request_for(game, target);
    const auto caller = std::this_thread::get_id();
    bool other_thread = false;
    // The counter and the flag are plain variables without a lock, which works because the
    // callback is expected on the calling thread only.
    request.progress_callback = [&](std::size_t total) {
        calls.push_back(total);
        other_thread = other_thread || std::this_thread::get_id() != caller;
    };
    quelvar::testing::LogCapture log;
    const auto result = whitelist::scan_and_merge_whitelist(request);

    // Seven rows: two cars, three layouts of one track and two weathers. Versions gain a leading
    // v. The short layout stays in the list with Exclude set to TRUE, whereas broken_car, bad,car
    // and no_ui_track get no row at all.
    EXPECT_EQ(read_file(target),
              "\xEF\xBB\xBF"
              "Type,ID,Name,ID_layout,Author,Weather_Type,pitboxes,length,version,mod_url,Exclude,no_night,"
              "no_rain,no_snow,narrow,limits_mode,verdict\r\n"
              "car,abarth500,Abarth 500 EsseEsse,,Kunos,0,,,v1.0,,,,,,,,normal\r\n"
              "car,mod_gt3,Mod GT3,,Mod Author,0,,,v1.2,,,,,,,,hard\r\n"
              "track,mod_ring,Mod Ring,,Track Maker,0,24,5000,v1.0,,,,,,FALSE,,normal\r\n"
              "track,mod_ring,Mod Ring GP,gp,Track Maker,0,24,5000,v1.0,,,,,,FALSE,,normal\r\n"
              "track,mod_ring,Mod Ring Short,short,Track Maker,0,8,2100,v1.0,,TRUE,,,,FALSE,,very_easy\r\n"
              "weather,3_clear,Clear,,Kunos,15,,,,,,,,,,,\r\n"
              "weather,vw_clear,Virtual Clear,,Kunos,15,,,,,,,,,,,\r\n");
    // The log covers both kinds of outcome: items without a row and the layout that has a row but
    // is excluded. It uses plain line feeds, unlike the list.
    EXPECT_EQ(read_file(dir / "out" / "whitelist_filter.log"),
              "[broken_car] Missing ui/ui_car.json metadata file\n"
              "[mod_ring/short] Pitboxes < 16 (found 8)\n"
              "[no_ui_track] Missing ui/ directory\n");

    EXPECT_EQ(result.count, 7u);
    std::vector<std::string> ignored = result.ignored;
    std::sort(ignored.begin(), ignored.end());  // listing order is the file system's
    // The short layout is absent here because it was written to the list. bad,car is present
    // although the log says nothing about it, so the two collections cannot be derived from each
    // other.
    EXPECT_EQ(ignored, (std::vector<std::string>{"bad,car", "broken_car", "no_ui_track"}));
    EXPECT_EQ(result.filter_logs.size(), 3u);
    // Parentheses matter: this is seven elements of value 7, one call per row, each reporting the
    // final total.
    EXPECT_EQ(calls, std::vector<std::size_t>(7, 7));
    EXPECT_FALSE(other_thread) << "progress must be reported on the calling thread";

    EXPECT_TRUE(log.contains("content_service: scan_and_merge_whitelist start: donors=[], target=" + target.string()));
    // The verdict counts match the rows written: two cars and three track layouts, none with a
    // donor to supply a verdict.
    EXPECT_TRUE(log.contains(
        "content_service: scan_and_merge_whitelist: auto-calculated 2 car verdicts, 3 track verdicts, 0 auto surface "
        "limits"));
    EXPECT_TRUE(log.contains("content_service: scan_and_merge_whitelist complete: written 7 rows to " +
                             target.string() + ", ignored=3, filter_logs=3"));
}

// A game folder without cars, tracks or weather is not an error. The result is a valid list that
// holds just the virtual weathers.
TEST(ListBuild, GameFolderWithoutContentGivesTheVirtualWeathersOnly) {
    TempDir dir;
    quelvar::testing::make_dir(dir / "ac");
    // The other folder only serves to fill in the request; the next line points it at the empty
    // one.
    auto request = request_for(GameFolder(dir / "other"), dir / "list.csv");
    request.ac_path = dir / "ac";
    request.virtual_base_weather["vw_rain"] = {{"Name", "Virtual Rain"}, {"Weather_Type", "7"}};
    int calls = 0;
    request.progress_callback = [&](std::size_t total) {
        ++calls;
        EXPECT_EQ(total, 2u);
    };
    const auto result = whitelist::scan_and_merge_whitelist(request);
    EXPECT_EQ(result.count, 2u);
    EXPECT_TRUE(result.ignored.empty());
    EXPECT_TRUE(result.filter_logs.empty());
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(rows_of(dir / "list.csv").size(), 2u);
    // The log is written even with nothing to say, so a log from an earlier build cannot be
    // mistaken for this one's.
    EXPECT_TRUE(fs::exists(dir / "whitelist_filter.log"));
    EXPECT_EQ(read_file(dir / "whitelist_filter.log"), "");
}

// A root description gives a row with an empty layout, and each layout folder gives one of its
// own. When neither is there, the track is still looked at once as a root layout, which produces
// the log entry but no row.
TEST(ListBuild, LayoutsOfATrackFollowItsUiFolder) {
    struct Case {
        const char* name;
        bool root_description;
        std::vector<std::string> layouts;
        std::vector<std::string> rows;  // layouts that get a row ("" for the root layout)
        std::vector<std::string> filter_logs;
    };
    const std::vector<Case> cases = {
        {"root description and two layouts", true, {"gp", "club"}, {"", "club", "gp"}, {}},
        {"layouts only", false, {"gp", "club"}, {"club", "gp"}, {}},
        // Validated as its own layout, which has no description.
        {"empty ui folder", false, {}, {}, {"[trk] Missing ui/ui_track.json metadata file"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        GameFolder game(dir / "ac");
        TrackFixture track = quelvar::testing::raceable_track("trk", "Trk");
        if (!c.root_description) track.ui_track_json.reset();
        for (const auto& layout : c.layouts) track.layouts.push_back(quelvar::testing::raceable_layout(layout, layout));
        game.add_track(track);
        // Makes sure the ui folder is there in the last case too, where neither a description nor
        // a layout is added. Without it the entry would be about a missing folder.
        quelvar::testing::make_dir(game.tracks() / "trk" / "ui");
        auto request = request_for(game, dir / "list.csv");
        // Without virtual weathers each row in the list belongs to the track, so the layouts can
        // be collected without filtering by type.
        request.virtual_base_weather = ordered_json::object();
        const auto result = whitelist::scan_and_merge_whitelist(request);
        std::vector<std::string> layouts;
        // The map sorts by key, so the expected layouts are alphabetical with the root first. The
        // order in the file itself is not checked here.
        for (const auto& [key, row] : rows_of(dir / "list.csv")) layouts.push_back(row.at("ID_layout"));
        EXPECT_EQ(layouts, c.rows);
        EXPECT_EQ(result.filter_logs, c.filter_logs);
    }
}

// Neither donor is the file being written, which is what makes the car's exclusion lapse. The
// donors also overlap on mod_gt3, both within one file and across the two.
TEST(ListBuild, DonorsCarryOverWhatTheySayAboutAnItem) {
    TempDir dir;
    GameFolder game(dir / "ac");
    build_fixture(game);
    const fs::path target = dir / "custom_whitelist.csv";
    const fs::path first = dir / "first.csv";
    const fs::path second = dir / "second.csv";
    write_file(first,
               quelvar::testing::list_csv({
                   {"car", "mod_gt3", "Old name", "", "First Author", "0", "", "https://first.invalid", " true "},
                   {"car", "mod_gt3", "Dup", "", "Dup Author", "0", "", "https://dup.invalid"},
                   {"car", "Abarth500", "Case", "", "Case Author", "0"},
                   {"track", "mod_ring", "Ring", "gp", "Ring Author", "0", "", "", "TRUE"},
               }));
    write_file(second, quelvar::testing::list_csv({
                           {"car", "mod_gt3", "Second", "", "Second Author", "0", "", "https://second.invalid"},
                           {"car", "abarth500", "Abarth", "", "Second Kunos", "0", "", "https://abarth.invalid"},
                       }));
    const auto result = whitelist::scan_and_merge_whitelist(request_for(game, target, {first, second}));
    const auto rows = rows_of(target);

    // The first donor wins, and its first line; a car's exclusion from a list other than the
    // one being rebuilt is dropped.
    EXPECT_EQ(rows.at("car/mod_gt3/").at("Author"), "First Author");
    // Three rows offer an address for this car: two in the first file and one in the second. The
    // one read first is kept.
    EXPECT_EQ(rows.at("car/mod_gt3/").at("mod_url"), "https://first.invalid");
    EXPECT_EQ(rows.at("car/mod_gt3/").at("Exclude"), "FALSE");
    // Keys match case-sensitively: "Abarth500" names nothing installed.
    EXPECT_EQ(rows.at("car/abarth500/").at("mod_url"), "https://abarth.invalid");
    // A track's exclusion is the list maker's: kept, and logged as such.
    EXPECT_EQ(rows.at("track/mod_ring/gp").at("Exclude"), "TRUE");
    // The exclusion came from a donor, yet the layout itself has enough pit boxes, so the entry
    // names the manual exclusion as the reason.
    EXPECT_NE(std::find(result.filter_logs.begin(), result.filter_logs.end(),
                        "[mod_ring/gp] Manually excluded in donor whitelist"),
              result.filter_logs.end());
}

// The player's edits are made in the custom list, which is then both the first donor and the
// target of the next build. That position lets them win over the shipped list.
TEST(ListBuild, AnUpdateKeepsThePlayersEdits) {
    TempDir dir;
    GameFolder game(dir / "ac");
    build_fixture(game);
    const fs::path custom = dir / "custom_whitelist.csv";
    const fs::path shipped = dir / "whitelist.csv";
    write_file(shipped, quelvar::testing::list_csv({{"car", "mod_gt3", "GT3", "", "Shipped", "0", "", "https://s"}}));
    // This first build creates the custom list; the row updates below need its rows to exist.
    std::ignore = whitelist::scan_and_merge_whitelist(request_for(game, custom, {shipped}));

    // Each update must be seen to succeed. A silent failure here would look like a build that lost
    // the edit.
    ASSERT_TRUE(whitelist::update_custom_whitelist_row(custom, "car", "mod_gt3", {{"Exclude", "TRUE"}}).success);
    ASSERT_TRUE(
        whitelist::update_custom_whitelist_row(custom, "track", "mod_ring", {{"no_rain", "TRUE"}}, "gp").success);
    ASSERT_TRUE(whitelist::update_custom_whitelist_row(custom, "weather", "3_clear", {{"no_snow", "TRUE"}}).success);
    // Without a layout argument the update goes to the root layout, so the gp row keeps its own
    // Exclude value.
    ASSERT_TRUE(whitelist::update_custom_whitelist_row(custom, "track", "mod_ring", {{"Exclude", "TRUE"}}).success);

    // The custom list is read as a donor before it is replaced as the target.
    const auto result = whitelist::scan_and_merge_whitelist(request_for(game, custom, {custom, shipped}));
    const auto rows = rows_of(custom);
    EXPECT_EQ(rows.at("car/mod_gt3/").at("Exclude"), "TRUE");  // the list being rebuilt keeps car exclusions
    EXPECT_EQ(rows.at("track/mod_ring/gp").at("no_rain"), "TRUE");
    EXPECT_EQ(rows.at("weather/3_clear/").at("no_snow"), "TRUE");
    EXPECT_EQ(rows.at("track/mod_ring/").at("Exclude"), "TRUE");
    // The root layout would pass the validation, so only the carried-over edit can have caused
    // this entry.
    EXPECT_NE(std::find(result.filter_logs.begin(), result.filter_logs.end(),
                        "[mod_ring] Manually excluded in donor whitelist"),
              result.filter_logs.end());
}

// Both exclusions look the same in the list, a plain TRUE. The filter log of the previous build is
// what separates them: it has an entry for the short layout's pit boxes, but none for the gp
// layout, which the player excluded afterwards.
TEST(ListBuild, AnExclusionTheBuildMadeLapsesOnceTheLayoutPasses) {
    TempDir dir;
    GameFolder game(dir / "ac");
    build_fixture(game);
    const fs::path custom = dir / "custom_whitelist.csv";
    const fs::path shipped = dir / "whitelist.csv";
    // A list with a header and no rows is a valid donor that contributes nothing.
    write_file(shipped, quelvar::testing::list_csv({}));
    std::ignore = whitelist::scan_and_merge_whitelist(request_for(game, custom, {shipped}));
    // Confirms the starting point: the short layout has 8 pit boxes and was excluded by the build,
    // not by an edit.
    ASSERT_EQ(rows_of(custom).at("track/mod_ring/short").at("Exclude"), "TRUE");

    // The layout's maker fixes the pit boxes; the player excluded the gp layout in between.
    write_file(game.tracks() / "mod_ring" / "ui" / "short" / "ui_track.json",
               quelvar::testing::ui_track_json("Mod Ring Short", "1.1", "Track Maker", "20", "2100"));
    // Made after the build, so the filter log on disk does not mention it.
    ASSERT_TRUE(
        whitelist::update_custom_whitelist_row(custom, "track", "mod_ring", {{"Exclude", "TRUE"}}, "gp").success);

    const auto result = whitelist::scan_and_merge_whitelist(request_for(game, custom, {custom, shipped}));
    const auto rows = rows_of(custom);
    // With 20 pit boxes the layout passes, and the old TRUE is dropped instead of being taken as
    // the player's wish.
    EXPECT_EQ(rows.at("track/mod_ring/short").at("Exclude"), "");
    EXPECT_EQ(rows.at("track/mod_ring/gp").at("Exclude"), "TRUE");
    const std::string log = read_file(dir / "whitelist_filter.log");
    EXPECT_EQ(log.find("[mod_ring/short]"), std::string::npos) << log;
    // The player's exclusion now appears in the log as a manual one.
    EXPECT_NE(log.find("[mod_ring/gp] Manually excluded in donor whitelist\n"), std::string::npos) << log;

    // Without the earlier filter log nothing tells the build's exclusions from the player's.
    write_file(game.tracks() / "mod_ring" / "ui" / "short" / "ui_track.json",
               quelvar::testing::ui_track_json("Mod Ring Short", "1.1", "Track Maker", "4", "2100"));
    // With 4 pit boxes the build excludes the layout again and logs it, restoring the state in
    // which a later pass would lift the exclusion.
    std::ignore = whitelist::scan_and_merge_whitelist(request_for(game, custom, {custom, shipped}));
    write_file(game.tracks() / "mod_ring" / "ui" / "short" / "ui_track.json",
               quelvar::testing::ui_track_json("Mod Ring Short", "1.1", "Track Maker", "20", "2100"));
    // The order counts: the log is removed after the layout was fixed and before the next build,
    // so that build sees an exclusion of unknown origin.
    fs::remove(dir / "whitelist_filter.log");
    std::ignore = whitelist::scan_and_merge_whitelist(request_for(game, custom, {custom, shipped}));
    // In doubt the exclusion stays, since dropping it could undo a choice of the player.
    EXPECT_EQ(rows_of(custom).at("track/mod_ring/short").at("Exclude"), "TRUE");
}

// An unreadable first donor stops a build that has several, because going on would replace the
// player's list with one that lost its edits. An unreadable later donor is logged and skipped.
TEST(ListBuild, UnreadableDonors) {
    // The opening quote swallows the rest of the text, so the parser cannot tell where the row
    // ends.
    const std::string broken = "\xEF\xBB\xBFType,ID,Name\r\ncar,\"mod_gt3,Broken\r\n";  // a quote never closed
    struct Case {
        const char* name;
        std::string first;   // "" -> the broken text
        std::string second;  // "" -> the broken text
        bool stops;
    };
    const std::string good = quelvar::testing::list_csv({{"car", "mod_gt3", "GT3", "", "Good", "0"}});
    // A header without Type is an error only when lines follow it, as those lines would be lost.
    // With none, nothing is lost, and the build goes on without a log line.
    const std::vector<Case> cases = {
        {"first of an update", "", good, true},
        {"second of an update", good, "", false},
        {"not UTF-8, first of an update", "Type,ID\r\ncar,\xFF\xFE\r\n", good, true},
        {"header without Type, with a line", "Kind,ID\r\ncar,mod_gt3\r\n", good, true},
        {"header without Type, no lines", "Kind,ID\r\n", good, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        GameFolder game(dir / "ac");
        build_fixture(game);
        // The first donor is also the target, as in an update of the custom list.
        const fs::path first = dir / "custom_whitelist.csv";
        const fs::path second = dir / "whitelist.csv";
        write_file(first, c.first.empty() ? broken : c.first);
        write_file(second, c.second.empty() ? broken : c.second);
        // Taken before the build, to prove that a stopped build left the file as it was.
        const std::string first_before = read_file(first);
        quelvar::testing::LogCapture log;
        if (c.stops) {
            try {
                std::ignore = whitelist::scan_and_merge_whitelist(request_for(game, first, {first, second}));
                // Reached only if nothing was thrown; without it a build that wrongly succeeds
                // would pass unnoticed.
                ADD_FAILURE() << "the build went on";
            } catch (const whitelist::CorruptDonorError& error) {
                // The message has to name the file, since the player may have to repair or delete
                // it.
                EXPECT_TRUE(std::string(error.what())
                                .starts_with("Corrupt or unreadable custom whitelist donor: " + first.string() + " ("))
                    << error.what();
            }
            // The stop comes before anything is written: the list is unchanged and no filter log
            // has appeared.
            EXPECT_EQ(read_file(first), first_before);
            EXPECT_FALSE(fs::exists(dir / "whitelist_filter.log"));
        } else {
            const auto result = whitelist::scan_and_merge_whitelist(request_for(game, first, {first, second}));
            // The rows come from the game folder, so losing a donor costs its details but not a
            // single row.
            EXPECT_EQ(result.count, 7u);
        }
        // Both outcomes log the read error, the stopping one too. The comparison needs a
        // std::string on one side, as two character pointers would compare by address.
        EXPECT_EQ(log.contains("scan_and_merge_whitelist donor read error on "),
                  c.name != std::string("header without Type, no lines"));
    }

    // A single donor that cannot be read is only logged.
    TempDir dir;
    // Here the broken file is the only donor and the target as well. The build replaces it with a
    // complete list instead of stopping.
    GameFolder game(dir / "ac");
    build_fixture(game);
    write_file(dir / "whitelist.csv", broken);
    const auto result =
        whitelist::scan_and_merge_whitelist(request_for(game, dir / "whitelist.csv", {dir / "whitelist.csv"}));
    EXPECT_EQ(result.count, 7u);
}

// The write is made to fail at each point that write_failure_points offers. Whatever the stage,
// the old list and the old log must both survive, so they still belong together.
TEST(ListBuild, AFailedWriteLeavesThePreviousListAndLogWhole) {
    TempDir dir;
    GameFolder game(dir / "ac");
    build_fixture(game);
    const fs::path target = dir / "custom_whitelist.csv";
    const std::string previous_list = quelvar::testing::list_csv({{"car", "mod_gt3", "GT3", "", "Mine", "0"}});
    const std::string previous_log = "[x] earlier\n";
    for (const auto& point : quelvar::testing::write_failure_points(target)) {
        SCOPED_TRACE(point.where);
        // Both files are written anew for each point, so that one round cannot hide damage done in
        // the next.
        write_file(target, previous_list);
        write_file(dir / "whitelist_filter.log", previous_log);
        {
            // The extra scope ends the forced failure before the checks below.
            quelvar::files::testing::ScopedWriteFailure failing(point.plan);
            try {
                std::ignore = whitelist::scan_and_merge_whitelist(request_for(game, target, {target}));
                ADD_FAILURE() << "a failed write was reported as success";
            } catch (const std::exception& error) {
                // The error must carry the words expected for its point, which shows that the
                // build failed at the intended stage and not earlier for some other reason.
                EXPECT_NE(std::string(error.what()).find(point.words), std::string::npos) << error.what();
            }
        }
        EXPECT_EQ(read_file(target), previous_list);
        // An updated log beside the old list would break the next build's way of telling its own
        // exclusions from the player's.
        EXPECT_EQ(read_file(dir / "whitelist_filter.log"), previous_log);
        const auto files = quelvar::testing::folder_files(dir.path());
        // The temporary file must not be left behind after a failure.
        EXPECT_FALSE(files.contains("custom_whitelist.csv.tmp"));
    }
}

// The list is the result that matters, and the log only accompanies it, so a failure of the log
// alone is not passed on. Contrast this with a failed list write, which throws.
TEST(ListBuild, AFilterLogThatCannotBeWrittenDoesNotFailTheBuild) {
    TempDir dir;
    GameFolder game(dir / "ac");
    build_fixture(game);
    quelvar::testing::make_dir(dir / "whitelist_filter.log");  // a folder stands where the log goes
    const auto result = whitelist::scan_and_merge_whitelist(request_for(game, dir / "list.csv"));
    EXPECT_EQ(result.count, 7u);
    EXPECT_EQ(rows_of(dir / "list.csv").size(), 7u);
}

// In plain byte order capitals come first, which would give Mid, Zed, abc. The expected order is
// abc, Mid, Zed, and the filter log follows the same rule.
TEST(ListBuild, OrderIgnoresLetterCase) {
    TempDir dir;
    GameFolder game(dir / "ac");
    for (const char* id : {"Zed", "abc", "Mid"})
        game.add_car(CarFixture(id, quelvar::testing::ui_car_json(id, "1", "A")));
    for (const char* id : {"Zed_t", "abc_t"}) game.add_track(TrackFixture(id));  // no ui: filter entries
    const auto result = whitelist::scan_and_merge_whitelist(request_for(game, dir / "list.csv"));
    EXPECT_EQ(result.filter_logs,
              (std::vector<std::string>{"[abc_t] Missing ui/ directory", "[Zed_t] Missing ui/ directory"}));
    // Only the positions are compared, so the test does not depend on the other columns.
    std::string text = read_file(dir / "list.csv");
    const auto abc = text.find("car,abc,");
    const auto mid = text.find("car,Mid,");
    const auto zed = text.find("car,Zed,");
    EXPECT_LT(abc, mid);
    EXPECT_LT(mid, zed);
}

// Calls the task directly, without the surrounding build, so that each source of a value can be
// set alone. For the limits mode the donor comes first, then the override, then the
// classification. For the exclusion a failed validation comes before the donor's TRUE.
TEST(TrackTask, LimitsModeAndExclusionPrecedence) {
    TempDir dir;
    GameFolder game(dir / "ac");
    TrackFixture wide = quelvar::testing::raceable_track("wide", "Wide");
    game.add_track(wide);
    TrackFixture narrow = quelvar::testing::raceable_track("narrow", "Narrow");
    // This lane is narrow enough to be classified as SURFACE when neither a donor nor an override
    // gives a mode.
    narrow.fast_lane = quelvar::testing::closed_loop_lane(1200, 5000.0f, 3.25f, 40.0f);
    game.add_track(narrow);
    TrackFixture failing = quelvar::testing::raceable_track("failing", "Failing");
    // Four pit boxes fail the minimum of 16, while everything else about the track is raceable.
    failing.ui_track_json = quelvar::testing::ui_track_json("Failing", "1", "A", "4", "5000");
    game.add_track(failing);

    // Both overrides differ from what the track would get without them: wide would have an empty
    // mode and narrow SURFACE. The result therefore shows which source was used.
    const ordered_json overrides = {{"wide", {{"mode", "disabled"}}}, {"narrow", {{"mode", "spline"}}}};
    struct Case {
        const char* name;
        std::string track;
        std::optional<ordered_json> donor;  // the donor row's fields
        bool with_overrides;
        std::string limits_mode;
        std::string exclude;
        std::optional<std::string> entry;
        bool auto_surface;
        std::string log_line;  // empty: none
    };
    const std::string auto_line = "content_service: process_track_task: [narrow] limits_mode=SURFACE auto-assigned";
    // A donor's mode is trimmed and put in capitals before use, so "surface " counts as SURFACE.
    // An unknown one such as grass is treated as if it were not given. Exclude is compared
    // exactly: "true" in small letters is copied to the row but neither excludes nor logs.
    const std::vector<Case> cases = {
        {"donor mode with a blank wins, no lookup", "wide", ordered_json{{"limits_mode", "surface "}}, true, "SURFACE",
         "", std::nullopt, false, ""},
        {"unknown donor mode: the override decides", "wide", ordered_json{{"limits_mode", "grass"}}, true, "DISABLED",
         "", std::nullopt, false,
         "content_service: process_track_task: [wide] limits_mode=DISABLED donor-assigned from track_limits_overrides"},
        {"override skips the classification", "narrow", std::nullopt, true, "SPLINE", "", std::nullopt, false,
         "limits_mode=SPLINE donor-assigned"},
        {"automatic SURFACE", "narrow", std::nullopt, false, "SURFACE", "", std::nullopt, true, auto_line},
        {"nothing at all", "wide", std::nullopt, false, "", "", std::nullopt, false, ""},
        {"failed validation outranks a manual exclusion", "failing", ordered_json{{"Exclude", "TRUE"}}, false, "",
         "TRUE", "[failing] Pitboxes < 16 (found 4)", false, ""},
        {"manual exclusion", "wide", ordered_json{{"Exclude", "TRUE"}}, false, "", "TRUE",
         "[wide] Manually excluded in donor whitelist", false, ""},
        {"lower-case true is no manual exclusion", "wide", ordered_json{{"Exclude", "true"}}, false, "", "true",
         std::nullopt, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        whitelist::DonorTable donors;
        // A donor key is the type, the id and the layout joined by underscores. The root layout is
        // empty, so its key ends in one: track_wide_.
        if (c.donor) donors["track_" + c.track + "_"] = {*c.donor, false};
        const whitelist::TrackTaskContext context{&donors, nullptr, 15, c.with_overrides ? &overrides : &kNoOverrides,
                                                  nullptr};
        quelvar::testing::LogCapture log;
        const fs::path tp = game.tracks() / c.track;
        // The last value is the layout; left empty, it stands for the root layout.
        const auto result = whitelist::process_track_task(context, {c.track, tp, tp / "ui", ""});
        EXPECT_EQ(result.row.at("limits_mode"), c.limits_mode);
        EXPECT_EQ(result.row.at("Exclude"), c.exclude);
        // The entry says why a layout was excluded, so a track that fails and is also excluded by
        // hand gets the validation's reason.
        EXPECT_EQ(result.loc_filter_log, c.entry);
        EXPECT_EQ(result.was_auto_surface, c.auto_surface);
        const auto lines = log.texts();
        // Counting the task's own lines, not just searching for one, catches a log line in the
        // cases that should be silent.
        const auto task_lines = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("process_track_task:") != std::string::npos;
        });
        EXPECT_EQ(task_lines, c.log_line.empty() ? 0 : 1);
        if (!c.log_line.empty()) {
            EXPECT_TRUE(log.contains(c.log_line));
        }
    }
}

// Empty names and authors bring out the fallbacks: the folder's id for the name, with the layout
// in brackets for a named layout, and "Mod" for the author.
TEST(TrackTask, NamesPathsAndKeysOfRootAndNamedLayouts) {
    TempDir dir;
    GameFolder game(dir / "ac");
    TrackFixture track = quelvar::testing::raceable_track("t1", "");
    track.ui_track_json = quelvar::testing::ui_track_json("", "1.0", "", "24", "5000");
    LayoutFixture gp = quelvar::testing::raceable_layout("gp", "");
    gp.ui_track_json = quelvar::testing::ui_track_json("", "1.0", "", "24", "5000");
    track.layouts.push_back(gp);
    game.add_track(track);
    game.add_track(quelvar::testing::raceable_track("ks_custom", "Stock Named"));

    whitelist::DonorTable donors;
    // The two donor rows belong to different layouts of one track, so a value that shows up on the
    // wrong layout would reveal a mixed-up key.
    donors["track_t1_"] = {{{"verdict", "hard"}}, false};
    donors["track_t1_gp"] = {{{"mod_url", "https://gp"}}, false};
    const whitelist::TrackTaskContext context{&donors, nullptr, 15, &kNoOverrides, nullptr};
    const fs::path tp = game.tracks() / "t1";

    const auto root = whitelist::process_track_task(context, {"t1", tp, tp / "ui", ""});
    EXPECT_EQ(root.row.at("Name"), "t1");
    EXPECT_EQ(root.row.at("verdict"), "hard");
    // The flag is about the verdict's origin: false here because the donor gave one, true for the
    // gp layout below, whose donor row only has an address.
    EXPECT_FALSE(root.was_auto_track);  // the donor had a verdict
    EXPECT_EQ(root.row.at("Author"), "Mod");

    const auto named = whitelist::process_track_task(context, {"t1", tp, tp / "ui", "gp"});
    // The bracketed layout keeps rows of one track distinguishable when their descriptions give no
    // name.
    EXPECT_EQ(named.row.at("Name"), "t1 (gp)");
    EXPECT_EQ(named.row.at("mod_url"), "https://gp");
    EXPECT_TRUE(named.was_auto_track);
    EXPECT_EQ(whitelist::layout_log_key("t1", "gp"), "[t1/gp]");
    EXPECT_EQ(whitelist::layout_log_key("t1", ""), "[t1]");

    const fs::path stock = game.tracks() / "ks_custom";
    // The ks_ at the start of the folder's name decides here; the fixture's description names
    // Track Maker, as the rows of the full build show.
    EXPECT_EQ(whitelist::process_track_task(context, {"ks_custom", stock, stock / "ui", ""}).row.at("Author"), "Kunos");
}

// The task hands the validation the UI file it read, not the path to read again: a file only the
// lenient reading takes (a raw tab in its name) still says nothing to the tag test, as when the
// validation read it strictly itself; one the strict reading takes is judged by its tags.
TEST(ListBuildFault, TheValidationJudgesTheUiFileAsItsOwnStrictReadingWould) {
    // The tag decides the outcome: a track tagged street is excluded, so whether the tags were
    // read can be seen from Exclude alone.
    TempDir dir;
    GameFolder game(dir / "ac");
    const std::string street = quelvar::testing::ui_track_json("Street", "1", "A", "24", "5000", R"(["street"])");
    std::string tabbed = street;
    // Only the name is altered, since the search is case-sensitive and the tag is written in small
    // letters. The raw tab makes the text invalid as strict JSON.
    tabbed.replace(tabbed.find("Street"), 6, "Str\teet");
    struct Case {
        const char* what;
        std::string ui_track_json;
        std::string exclude;
        std::string name;
    };
    const std::vector<Case> cases = {
        {"read strictly: its tags count", street, "TRUE", "Street"},
        {"read only leniently: its tags say nothing", tabbed, "", "Str\teet"},
    };
    // Neither a donor table nor overrides take part, so Exclude can only come from the validation.
    const whitelist::TrackTaskContext context{nullptr, nullptr, 15, &kNoOverrides, nullptr};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const std::string id = "street_" + std::to_string(i);
        TrackFixture track = quelvar::testing::raceable_track(id, "");
        track.ui_track_json = cases[i].ui_track_json;
        game.add_track(track);
        const fs::path tp = game.tracks() / id;
        // As the build finds it (the file named), and as a caller that names only the folder.
        for (const fs::path& found : {tp / "ui" / "ui_track.json", fs::path()}) {
            const auto done = whitelist::process_track_task(context, {id, tp, tp / "ui", "", found});
            // Both ways of naming the file must agree, which covers the task finding the file
            // itself when it gets just the folder.
            EXPECT_EQ(done.row.at("Exclude"), cases[i].exclude);
            EXPECT_EQ(done.row.at("Name"), cases[i].name);
        }
    }
}

// Car folders are opened by name below the open cars folder: a name that cannot go that way (a
// colon, a backslash), a link to a car and a link to nothing are taken as the listing names them.
TEST(ListBuildFault, EveryCarTheCarsFolderListsIsOpenedAsItsNameSays) {
    // Needs a file system that allows a colon and a backslash in names and lets the test create
    // links.
    TempDir dir;
    GameFolder game(dir / "ac");
    for (const char* id : {"plain", "with:colon", "back\\slash"})
        game.add_car(CarFixture(id, quelvar::testing::ui_car_json(id, "1", "A")));
    // The link is a car in its own right: it gets a row under its own name next to the folder it
    // leads to.
    fs::create_directory_symlink(game.cars() / "plain", game.cars() / "linked");
    // A link to nothing is neither listed nor reported as ignored, as if it were not there.
    fs::create_directory_symlink(game.cars() / "nowhere", game.cars() / "dangling");
    const auto result = whitelist::scan_and_merge_whitelist(request_for(game, dir / "out" / "custom_whitelist.csv"));
    // Four cars, plain, with:colon, back\slash and linked, make up the rest of the five.
    EXPECT_EQ(result.count, 5u);  // and the virtual weather
    EXPECT_TRUE(result.ignored.empty()) << quelvar::values::quoted_list(result.ignored);
    const std::string list = read_file(dir / "out" / "custom_whitelist.csv");
    for (const char* id : {"plain", "with:colon", "back\\slash", "linked"})
        EXPECT_NE(list.find(std::string("car,") + id + ","), std::string::npos) << id;
}

// Car and track folders are looked at on several threads: what the build leaves out still comes
// back in the order the folders list their entries, the cars' before the tracks', each with its
// filter-log entry.
TEST(ListBuildFault, ItemsLeftOutKeepTheListingsOrder) {
    // Enough items are used, with good and bad ones interleaved, that results gathered in the
    // order the threads finish would be likely to differ from the listing.
    TempDir dir;
    GameFolder game(dir / "ac");
    // Of the numbers 0 to 39, 14 leave the remainder 0 and lose their UI file, 13 leave 1 and lose
    // their model, and 13 leave 2 and stay complete.
    for (int i = 0; i < 40; ++i) {
        const std::string id = "car_" + std::to_string(i);
        CarFixture car(id, quelvar::testing::ui_car_json(id, "1", "A"));
        if (i % 3 == 0) car.ui_car_json.reset();  // no UI file
        if (i % 3 == 1) car.model.clear();        // no model
        game.add_car(car);
    }
    game.add_car(CarFixture("bad,car", quelvar::testing::ui_car_json("Bad", "1", "x")));
    for (int i = 0; i < 12; ++i) {
        const std::string id = "track_" + std::to_string(i);
        if (i % 2 == 0) game.add_track(TrackFixture(id));  // no ui folder
        else game.add_track(quelvar::testing::raceable_track(id, id));
    }
    std::vector<std::string> expected;
    // The expected order is read from the file system, since directory_iterator promises no
    // particular one. It relies on an unchanged folder being listed the same way again, so nothing
    // may be added between this loop and the build.
    for (const fs::path& folder : {game.cars(), game.tracks()}) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string id = entry.path().filename().string();
            // The number after the prefix tells whether an item is complete. bad,car starts with
            // neither prefix, so it falls to the last condition and counts as left out.
            const bool kept = id.starts_with("car_") ? std::stoi(id.substr(4)) % 3 == 2
                                                     : id.starts_with("track_") && std::stoi(id.substr(6)) % 2 == 1;
            if (!kept) expected.push_back(id);
        }
    }
    const auto result = whitelist::scan_and_merge_whitelist(request_for(game, dir / "out" / "custom_whitelist.csv"));
    // Compared without sorting, as the order is the point of this test.
    EXPECT_EQ(result.ignored, expected);
    // 27 numbered cars, bad,car and 6 tracks make 34 items left out, and so 33 entries.
    EXPECT_EQ(result.filter_logs.size(), expected.size() - 1);  // the comma in a name is left out silently
    // Thirteen cars, six tracks and the virtual weather: 20 rows.
    EXPECT_EQ(result.count, 13u + 6u + 1u);
}
