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
#include "fixtures/main_road.h"
#include "fixtures/main_road_clicks.h"
#include "fixtures/program_runs.h"
#include "fixtures/qt_app.h"
#include "fixtures/slot_reveal.h"
#include "fixtures/test_paths.h"
#include "platform/child_process.h"
#include "platform/process_list.h"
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

// The game's own timings run unscaled here, as a player has them: every wait is a minute or more.
constexpr int kGameWaitMs = 60000;

class DemoRoad : public MainRoadPlayer {
protected:
    void SetUp() override {
        if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
        road_pictures = false;
        startup_runtime_check = true;
        answer_boxes_by_their_buttons();
        write_the_demo();
        if (HasFatalFailure()) return;
        set_up_as_run_sh_does();
        // A desktop without Steam's address handler: the program then starts the registry's
        // steam.exe itself, as it does on a player's machine.
        quelvar::platform::set_url_opener([this](const std::string& url) {
            std::lock_guard lock(mutex);
            opened.push_back(url);
            return false;
        });
        site = {demo_root, game_folder(), demo_root / "Documents" / "Assetto Corsa" / "cfg",
                demo_root / ".qv_fake" / "journal.jsonl", game_folder() / ".qv_fake"};
        as_written = players_files(site.snapshot_files());
    }
    void TearDown() override {
        sandbox.hub.reset();
        quelvar::platform::set_url_opener({});
        shut_down_the_demos_steam();
    }

    fs::path game_folder() const { return demo_root / "steamapps" / "common" / "assettocorsa"; }

    // The demo as its program writes it, into a folder of its own.
    void write_the_demo() {
        namespace entry = quelvar::testing::entry;
        entry::Child writer = entry::start({quelvar::test_paths::demo_game(), demo_root.string()},
                                           entry::program_env(sandbox.box.home), root() / "demo-output.txt");
        ASSERT_EQ(writer.wait(60s), 0) << writer.output();
        ASSERT_TRUE(fs::is_regular_file(game_folder() / "acs.exe")) << writer.output();
    }

    // The variables scripts/run.sh --demo exports, and the configuration the program builds from
    // them at its start. Two things are the machine's, not the demo's: the tests run as root,
    // where every process would count as elevated, so ours run unelevated as the main road's
    // do; and the update check asks no server.
    void set_up_as_run_sh_does() {
        const fs::path user = demo_root / "user";
        auto& env = sandbox.env;
        env.set("QUELVAR_AC_PATH", game_folder().string());
        env.set("XDG_DOCUMENTS_DIR", (demo_root / "Documents").string());
        env.set("XDG_DATA_HOME", (user / "share").string());
        env.set("XDG_CONFIG_HOME", (user / "config").string());
        env.set("LOCALAPPDATA", (user / "share").string());
        env.set("APPDATA", (user / "config").string());
        env.set("QUELVAR_ROAMING_APPDATA", (user / "config").string());
        env.set("QUELVAR_REGISTRY_FILE", (demo_root / "registry.json").string());
        env.set("QUELVAR_TEST_PROCESS_ROOT", demo_root.string());
        for (const char* name : {"QUELVAR_FAKE_SCENARIO", "QUELVAR_TEST_TIME_SCALE", "QUELVAR_TEST_EXIT_STATUS_DIR",
                                 "QUELVAR_PUBLIC_BUILD_CONFIG"})
            env.set(name, std::nullopt);
        quelvar::testing::write_file(root() / "integrity.json",
                                     ordered_json({{"self", "medium"}, {"others", "medium"}}).dump());
        env.set("QUELVAR_TEST_INTEGRITY_FILE", (root() / "integrity.json").string());
        sandbox.cfg = quelvar::config::Config::build(quelvar::config::ConfigInputs::from_process());
        sandbox.cfg.PUBLIC_BUILD_CONFIG.updates_enabled = false;
        sandbox.cfg.PUBLIC_BUILD_CONFIG.update_manifest_url.clear();
    }

    // As run.sh does when the program has ended: the demo's Steam is asked to close; one that
    // did not listen is not left running past the test.
    void shut_down_the_demos_steam() {
        const fs::path steam_exe = demo_root / "steam.exe";
        if (fs::exists(steam_exe)) {
            auto shutdown = quelvar::platform::spawn_child(steam_exe, {steam_exe.string(), "-shutdown"}, demo_root,
                                                           quelvar::platform::current_environment());
            if (shutdown) std::ignore = shutdown.process->wait_for(10s);
        }
        const auto gone = [this] { return site.leftover_processes().empty(); };
        EXPECT_TRUE(pump_until(gone, 10000)) << site.leftover_processes().size() << " processes of the demo left";
        for (const auto pid : site.leftover_processes()) quelvar::platform::force_process_end(pid);
        pump_until(gone, 5000);
    }

    // The overlay set-up gate passed by clicks: Set up, the stand-in game saves the layout and
    // is closed, Done.
    void pass_the_set_up_gate() {
        ASSERT_TRUE(pump_until([&] { return content().is_raised("check_overlay"); }, 10000)) << boxes_text();
        click(setup_names::START_BUTTON);
        ASSERT_TRUE(pump_until([&] { return shown(setup_names::DONE_BUTTON); }, kGameWaitMs))
            << boxes_text() << log.text();
        ASSERT_TRUE(pump_until([&] { return !app().overlay.check_overlay_launch_active; }, kGameWaitMs)) << log.text();
        wait_until_the_race_is_over();
        click(setup_names::DONE_BUTTON);
        ASSERT_TRUE(pump_until([&] { return !content().is_raised("check_overlay"); }, 10000)) << boxes_text();
    }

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

    // The career on disk, the amateur preset's record.
    ordered_json saved_amateur_record() const {
        const auto saved = quelvar::progress::read_protected_json(sandbox.cfg.get_progress_file_path());
        if (!saved.data || !saved.data->is_object()) return ordered_json::object();
        const ordered_json& records = saved.data->value("preset_progress", ordered_json::object());
        return records.is_object() && records.contains("amateur") ? records["amateur"] : ordered_json::object();
    }

    fs::path demo_root = root() / "demo";
    FileSnapshot as_written;  // the demo's game files as its program wrote them
    std::mutex mutex;
    std::vector<std::string> opened;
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

}  // namespace test_demo_road
