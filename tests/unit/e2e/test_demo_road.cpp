// The demo a newcomer tries first, played as the README's "Try it" tells it: the demo program
// writes a fresh demo, the program starts with the environment scripts/run.sh --demo gives it
// (its configuration built from that environment, as at a real start), and from then on only
// clicks: the overlay set-up on the demo's stand-in game, Done, the tournament, a difficulty,
// Start tournament, Spin, Start race, and the result box the demo's own game and scenario bring
// about. The stage ends booked with 15 points, and the demo's game files pass the main road's
// proof.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "config/config.h"
#include "fixtures/demo_road.h"
#include "fixtures/main_road.h"
#include "fixtures/main_road_clicks.h"
#include "fixtures/program_runs.h"
#include "fixtures/qt_app.h"
#include "fixtures/slot_reveal.h"
#include "fixtures/test_paths.h"
#include "platform/child_process.h"
#include "platform/process_list.h"
#include "platform/registry.h"
#include "platform/url_opener.h"
#include "services/progress/storage.h"
#include "services/selection/preview_lookup.h"
#include "ui/main_window/object_names.h"
#include "ui/screens/overlay_setup/object_names.h"
#include "ui/screens/tournament/object_names_frame.h"
#include "ui/screens/tournament/object_names_slots.h"
#include "ui/widgets/preview_image.h"

namespace test_demo_road {

namespace fs = std::filesystem;
using namespace quelvar::testing::app;
using namespace std::chrono_literals;
using nlohmann::ordered_json;
using quelvar::testing::describe_differences;
using quelvar::testing::FileSnapshot;
using quelvar::testing::save_to_gallery;
namespace setup_names = quelvar::ui::overlay_setup::names;

class DemoRoad : public DemoPlayer {
protected:
    // The demo's content has pictures as a real install's has: the drawn track and car show the
    // game folder's own, where a slot without one would show only the name.
    void expect_the_drawn_track_and_car_pictured() {
        namespace tn = quelvar::ui::tournament::names;
        const quelvar::testing::reveal::SlotCards cards(window(), std::string(tn::SLOT_TITLE_PREFIX),
                                                        std::string(tn::SLOT_PICTURE_PREFIX), {"Track", "Car"});
        const quelvar::selection::PreviewFolders folders{game_folder(), sandbox.cfg.APP_ASSETS_DIR};
        for (const char* slot : {"Track", "Car"}) {
            SCOPED_TRACE(slot);
            const auto picture =
                quelvar::selection::get_preview_source_path(folders, app().tournament.current_selection, slot);
            ASSERT_TRUE(picture.has_value()) << app().tournament.current_selection.dump();
            EXPECT_EQ(picture->string().rfind(game_folder().string() + "/", 0), 0u) << *picture;
            const QImage expected =
                quelvar::ui::make_preview_image(picture).toImage().convertToFormat(QImage::Format_RGB888);
            EXPECT_TRUE(cards.look(slot).picture == expected) << "the slot does not show " << *picture;
        }
    }
};

TEST_F(DemoRoad, AFreshDemoPlaysItsFirstStageByClicks) {
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_EQ(sandbox.cfg.AC_PATH, game_folder()) << "the program found another game folder";
    save_to_gallery(window(), "demo_first_start");
    ASSERT_NO_FATAL_FAILURE(pass_the_set_up_gate());
    EXPECT_EQ(site.events("game", "overlay_setup_session").size(), 1u);
    // The first launch leaves what it means to keep, and nothing else: the game's Steam app id
    // beside it, and the extension's extended physics switched on, the file's line ends kept.
    const FileSnapshot after_set_up = players_files(site.snapshot_files());
    EXPECT_EQ(describe_differences(as_written, after_set_up),
              "changed: cfg/extension/general.ini\nadded: game/steam_appid.txt\n");
    EXPECT_EQ(after_set_up.at("cfg/extension/general.ini"), "[PHYSICS_EXPERIMENTS]\r\nEXTENDED_PHYSICS=1\r\n");
    // From here on the race must leave the game files as they are now.
    take_down_the_players_files();

    ASSERT_NO_FATAL_FAILURE(from_the_menu_to_the_draw());
    expect_the_drawn_track_and_car_pictured();
    save_to_gallery(window(), "demo_spun");
    ASSERT_NO_FATAL_FAILURE(click_start_race());
    // The demo's own game: signed win about 4 s in; the box follows its close.
    ASSERT_NO_FATAL_FAILURE(answer_the_result_box(kGameWaitMs));
    ASSERT_FALSE(box_pictures.empty()) << boxes_text();
    EXPECT_NE(box_pictures.back().find("Position: 1"), std::string::npos) << box_pictures.back();
    EXPECT_EQ(site.events("game", "result_written").size(), 1u);

    // Booked on screen and on disk.
    EXPECT_EQ(app().vars.points.get(), 15);
    expect_stage_two("Completed", "15");
    const ordered_json record = saved_amateur_record();
    EXPECT_EQ(record.value("points", -1), 15) << record.dump();
    EXPECT_EQ(record.value("stage", -1), 2) << record.dump();
    const ordered_json stages = record.value("stage_results", ordered_json::array());
    ASSERT_EQ(stages.size(), 1u) << record.dump();
    EXPECT_EQ(stages[0].value("position", -1), 1) << stages[0].dump();
    save_to_gallery(window(), "demo_stage_scored");

    // The desktop was asked for Steam first; the demo's Steam, started from its registry, is
    // the only process of the demo left.
    {
        std::lock_guard lock(mutex);
        ASSERT_FALSE(opened.empty());
        EXPECT_EQ(opened.front(), "steam://open/main");
    }
    EXPECT_EQ(site.finder()("steam.exe").size(), 1u);
    expect_the_road_left_nothing_behind();
}

// The demo's Steam, logged in, left running when run.sh and the program were killed; then
// run.sh --demo again writes the demo anew over it and starts the program. That Steam is found
// logged in: the start-up check, the set-up and the race take it as it is, waking and starting
// no other; and when the demo ends, run.sh's close request ends it.
TEST_F(DemoRoad, ASteamLeftByAKilledLauncherIsTakenAsItIsAndEndsWithTheDemo) {
    using quelvar::platform::RegistryValue;
    const fs::path steam_exe = demo_root / "steam.exe";
    auto started = quelvar::platform::spawn_child(steam_exe, {steam_exe.string()}, demo_root,
                                                  quelvar::platform::current_environment());
    ASSERT_TRUE(started) << started.error;
    const auto leftover = started.process;
    ASSERT_TRUE(pump_until([&] { return !site.events("steam", "logged_in").empty(); }, 20000))
        << quelvar::testing::read_file(site.journal_file);
    ASSERT_NO_FATAL_FAILURE(write_the_demo());
    const fs::path registry = demo_root / "registry.json";
    const auto active = [&](const char* name) {
        return quelvar::platform::read_registry_value("HKCU\\Software\\Valve\\Steam\\ActiveProcess", name, registry);
    };
    EXPECT_EQ(active("pid"), RegistryValue(std::int64_t{leftover->pid()})) << quelvar::testing::read_file(registry);
    EXPECT_EQ(active("ActiveUser"), RegistryValue(std::int64_t{5678})) << quelvar::testing::read_file(registry);

    ASSERT_NO_FATAL_FAILURE(start());
    const auto check_over = [&] {
        return !app().launch.startup_steam_check_in_progress &&
               (log.contains("Steam is already running and logged in") ||
                log.contains("Steam did not become ready within timeout"));
    };
    ASSERT_TRUE(pump_until(check_over, kGameWaitMs)) << log.text();
    EXPECT_EQ(log.count("Steam is already running and logged in"), 1u) << log.text();
    ASSERT_NO_FATAL_FAILURE(pass_the_set_up_gate());
    ASSERT_NO_FATAL_FAILURE(from_the_menu_to_the_draw());
    ASSERT_NO_FATAL_FAILURE(click_start_race());
    ASSERT_NO_FATAL_FAILURE(answer_the_result_box(kGameWaitMs));
    EXPECT_EQ(app().vars.points.get(), 15) << boxes_text();
    // The start-up check, the set-up and the race, each on the Steam that ran.
    EXPECT_EQ(log.count("Steam is already running and logged in"), 3u) << log.text();
    EXPECT_FALSE(log.contains("Trying to wake Steam via protocol")) << log.text();
    {
        std::lock_guard lock(mutex);
        EXPECT_TRUE(opened.empty()) << opened.front();
    }
    EXPECT_TRUE(site.events("steam", "start").empty()) << "another Steam was started";
    EXPECT_TRUE(site.events("steam", "already_running").empty()) << "another Steam was started";
    EXPECT_EQ(site.finder()("steam.exe"), std::vector<std::int64_t>{leftover->pid()});

    // The demo ends: the program, then run.sh's close request, which that Steam takes.
    sandbox.hub.reset();
    shut_down_the_demos_steam();
    EXPECT_EQ(leftover->wait_for(10s), 0) << "the Steam was not closed but ended by force";
    EXPECT_FALSE(site.events("steam", "shutdown").empty()) << quelvar::testing::read_file(site.journal_file);
}

}  // namespace test_demo_road
