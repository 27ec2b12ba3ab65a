// The custom list built over a content folder as players' installs really look: names spelled
// in any case, links, pipes, folders missing their ui part. The list, the filter log and the
// names left out are compared byte for byte with what the build wrote before its folder
// listings were shared (tests/fixtures/golden/custom_list).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/game_folder.h"
#include "fixtures/golden.h"
#include "fixtures/temp_dir.h"
#include "services/whitelist/list_build.h"

namespace fs = std::filesystem;
namespace whitelist = quelvar::whitelist;
using nlohmann::ordered_json;
using quelvar::testing::CarFixture;
using quelvar::testing::GameFolder;
using quelvar::testing::make_dir;
using quelvar::testing::read_file;
using quelvar::testing::TempDir;
using quelvar::testing::TrackFixture;
using quelvar::testing::ui_car_json;
using quelvar::testing::ui_track_json;
using quelvar::testing::WeatherFixture;
using quelvar::testing::write_file;

namespace {

void make_fifo(const fs::path& path) {
    make_dir(path.parent_path());
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
}

void link(const fs::path& target, const fs::path& at) {
    make_dir(at.parent_path());
    fs::create_symlink(target, at);
}

// Cars, tracks and weathers of every awkward shape; `spare` holds what the links point at.
void build_hostile_tree(const GameFolder& game, const fs::path& spare) {
    const std::string specs = R"({"bhp": "450 bhp", "weight": "1,100 kg"})";
    game.add_car(CarFixture("abarth500", ui_car_json("Abarth 500", "1.0", "Kunos")));

    // Written on Windows: every name in its own case, the description found without regard to it.
    CarFixture windows("Mod_Windows", ui_car_json("Windows Car", "2.1", "Win Modder", specs));
    windows.ui_folder = "UI";
    windows.ui_file = "UI_Car.JSON";
    windows.physics = quelvar::testing::Physics::DataFolder;
    windows.physics_name = "DATA";
    windows.model = "Body.KN5";
    game.add_car(windows);

    // Both spellings of the ui folder: the exact one wins, and it holds no description.
    CarFixture two_ui("two_ui", ui_car_json("Two UI", "1.0", "A"));
    two_ui.ui_folder = "UI";
    make_dir(game.add_car(two_ui) / "ui");

    // A car folder that is a link, a ui folder that is a link, a description that is a link.
    const fs::path real_car = spare / "real_car";
    write_file(real_car / "ui" / "ui_car.json", ui_car_json("Linked Car", "3.0", "Link Maker", specs));
    write_file(real_car / "data.acd", "x");
    write_file(real_car / "linked.kn5", "x");
    link(real_car, game.cars() / "linked_car");
    write_file(spare / "real_ui" / "ui_car.json", ui_car_json("Linked UI", "1.1", "Link Maker"));
    link(spare / "real_ui", game.add_car(CarFixture("link_ui")) / "ui");
    write_file(spare / "real_description.json", ui_car_json("Linked File", "1.2", "Link Maker"));
    link(spare / "real_description.json", game.add_car(CarFixture("link_file")) / "ui" / "ui_car.json");
    link(spare / "nowhere.json", game.add_car(CarFixture("dangling_ui")) / "ui" / "ui_car.json");

    // A pipe where the description should be must be passed over, never waited on.
    make_fifo(game.add_car(CarFixture("fifo_ui")) / "ui" / "ui_car.json");
    game.add_car(CarFixture("no_ui"));
    // Not JSON (a trailing comma): the patterns read it.
    game.add_car(CarFixture("broken_json", "{\"name\": \"Broken JSON\", \"version\": \"0.9\", \"author\": \"Hand\","
                                           " \"specs\": {\"pwratio\": \"3.1 kg/hp\",},}"));
    game.add_car(CarFixture("bad,car", ui_car_json("Comma", "1", "x")));
    write_file(game.cars() / "readme.txt", "not a car");
    make_fifo(game.cars() / "a_pipe");
    link(spare / "missing_car", game.cars() / "dangling_car");

    // A track written on Windows: UI/, a layout spelled GP in UI/ and gp beside it, AI/FAST_LANE.AI.
    TrackFixture windows_track("Mod_Ring", ui_track_json("Mod Ring", "1.5", "Ring Maker", "24", "5000"));
    windows_track.ui_folder = "UI";
    windows_track.model = "Ring.KN5";
    windows_track.data_folder = "Data";
    windows_track.surfaces_name = "Surfaces.ini";
    quelvar::testing::LayoutFixture gp = quelvar::testing::raceable_layout("gp", "Mod Ring GP");
    gp.ui_folder = "GP";
    gp.fast_lane.reset();
    windows_track.layouts.push_back(gp);
    const fs::path ring = game.add_track(windows_track);
    quelvar::testing::write_fast_lane(ring / "gp" / "AI" / "FAST_LANE.AI", quelvar::testing::raceable_lane());
    quelvar::testing::write_fast_lane(ring / "ai" / "fast_lane.ai", quelvar::testing::raceable_lane());

    // A track folder that is a link, a layout whose ui folder and AI line are links.
    const fs::path real_track = spare / "real_track";
    {
        GameFolder other(spare / "other_install");
        const fs::path made = other.add_track(quelvar::testing::raceable_track("real_track", "Linked Track"));
        fs::rename(made, real_track);
    }
    link(real_track, game.tracks() / "linked_track");
    TrackFixture link_layout("link_layout");
    link_layout.layouts.push_back(quelvar::testing::raceable_layout("club", "Linked Club"));
    link_layout.layouts.back().ui_track_json.reset();
    link_layout.layouts.back().fast_lane.reset();
    const fs::path link_layout_dir = game.add_track(link_layout);
    write_file(spare / "club_ui" / "ui_track.json", ui_track_json("Linked Club", "1.0", "Track Maker", "24", "5000"));
    link(spare / "club_ui", link_layout_dir / "ui" / "club");
    quelvar::testing::write_fast_lane(spare / "club_lane.ai", quelvar::testing::raceable_lane());
    link(spare / "club_lane.ai", link_layout_dir / "club" / "ai" / "fast_lane.ai");

    // Pipes where the AI line and where the description should be.
    TrackFixture fifo_lane = quelvar::testing::raceable_track("fifo_lane", "Pipe Lane");
    fifo_lane.fast_lane.reset();
    make_fifo(game.add_track(fifo_lane) / "ai" / "fast_lane.ai");
    TrackFixture fifo_ui("fifo_ui");
    make_fifo(game.add_track(fifo_ui) / "ui" / "ui_track.json");

    // No ui folder at all; too few pit boxes; a comma in a layout's name.
    game.add_track(TrackFixture("no_ui_track"));
    TrackFixture small = quelvar::testing::raceable_track("small_ring", "Small Ring");
    small.ui_track_json = ui_track_json("Small Ring", "1.0", "Track Maker", "8", "5000");
    const fs::path small_dir = game.add_track(small);
    write_file(small_dir / "ui" / "a,b" / "ui_track.json", ui_track_json("Comma", "1.0", "x"));

    game.add_weather(WeatherFixture("3_clear", quelvar::testing::weather_ini("Clear", "15")));
    make_fifo(game.add_weather(WeatherFixture("pipe_weather", std::nullopt)) / "weather.ini");
    game.add_weather(WeatherFixture("Mod_Fog", quelvar::testing::weather_ini("Fog", "21"), "Weather.INI"));
}

}  // namespace

TEST(ListBuildTree, HostileContentFolderGivesTheListItAlwaysGave) {
    TempDir dir;
    GameFolder game(dir / "ac");
    build_hostile_tree(game, dir / "spare");
    const fs::path target = dir / "out" / "custom_whitelist.csv";

    const ordered_json no_overrides = ordered_json::object();
    whitelist::ListBuildRequest request;
    request.ac_path = game.root();
    request.target_csv_path = target;
    request.virtual_base_weather = {{"vw_clear", {{"Name", "Virtual Clear"}, {"Weather_Type", "15"}}}};
    request.kunos_weather_types = {{"3_clear", "15"}};
    request.track_limits_overrides = &no_overrides;
    const auto result = whitelist::scan_and_merge_whitelist(request);

    std::vector<std::string> ignored = result.ignored;
    std::sort(ignored.begin(), ignored.end());  // discovery follows the file system's listing order
    std::string ignored_text;
    for (const auto& name : ignored) ignored_text += name + "\n";

    const std::string list = read_file(target);
    const fs::path golden = quelvar::testing::golden_root() / "custom_list" / "hostile_tree";
    for (const auto& [file, actual] : {std::pair{"expected.csv", list},
                                       std::pair{"whitelist_filter.log", read_file(dir / "out" / "whitelist_filter.log")},
                                       std::pair{"ignored.txt", ignored_text}}) {
        SCOPED_TRACE(file);
        const std::string expected = read_file(golden / file);
        ASSERT_FALSE(expected.empty()) << "no golden " << (golden / file);
        const auto difference = quelvar::testing::byte_difference(expected, actual);
        EXPECT_FALSE(difference) << *difference;
    }
    EXPECT_EQ(result.count + 1, static_cast<std::size_t>(std::count(list.begin(), list.end(), '\n')));
}
