#pragma once
// One co-op player's machine for the suites that play a tournament between two application
// objects: its own user data, game folder, window and application object, on the tournament
// screen in co-op, with the races of a stage ended by signed lines booked through the object's
// own result routing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <QMainWindow>
#include <QWidget>

#include "config/constants.h"
#include "fixtures/app_sandbox.h"
#include "fixtures/demo_install.h"
#include "fixtures/program_runs.h"
#include "fixtures/test_paths.h"
#include "unit/app/modes/coop/coop_clicks.h"
#include "unit/app/screens/main_window/main_window_hub_fixture.h"

namespace coop_machine {

using nlohmann::ordered_json;
using quelvar::testing::app::AppSandbox;
using quelvar::testing::app::pump_events;
using quelvar::testing::app::pump_until;

// One player's machine: its own user data, game folder, window and application object, on the
// tournament screen in co-op.
struct Machine {
    explicit Machine(const char* nickname) : nickname(nickname) {
        box.use_shipped_assets({"localization.json", quelvar::config::WHITELIST_FILE});
        // The test's balance: a tournament of two stages.
        nlohmann::json balance = nlohmann::json::parse(quelvar::testing::read_file(
            std::filesystem::path(quelvar::build_paths::source_dir()) / "assets" / "balance_settings.json"));
        balance["stages_count"] = 2;
        quelvar::testing::write_file(box.assets / "balance_settings.json", balance.dump());
        // A game folder with the shader patch (without it no invite leaves the machine) and all
        // the shipped list can draw.
        box.world().world.write_dwrite_dll({0, 3, 0, 0});
        quelvar::testing::install_shipped_list_content(
            box.world().world.game_folder(), std::filesystem::path(quelvar::build_paths::source_dir()) / "assets");
        box.cfg.RESULTS_FILE = box.overlay / "results.txt";
        quelvar::testing::write_file(box.settings_file(),
                                     nlohmann::json({{"locale", "en"},
                                                     {"whitelist_mode", "default"},
                                                     {"slot_animation_durations",
                                                      {{"Time", 150}, {"Weather", 150}, {"Track", 150}, {"Car", 150}}}})
                                         .dump());
        quelvar::testing::write_file(
            box.cfg.get_local_profile_path(),
            nlohmann::json({{"local_nickname", nickname}, {"overlay_setup_completed", true}}).dump());
    }
    void start() {
        box.start_hub();
        // The game's processes as the race leaves them: running until the race is booked.
        app().game_session.find_pids = [this](std::string_view) {
            return game_running ? std::vector<std::int64_t>{4242} : std::vector<std::int64_t>{};
        };
        app().content.startup_content_scan_completed = true;
        ASSERT_NO_FATAL_FAILURE(coop_clicks::open_coop_tab(app(), root()));
    }
    quelvar::app::QuelvarApp& app() { return box.app(); }
    QMainWindow& root() { return *box.hub->root(); }

    ordered_json copy() { return coop_clicks::copy(root()); }
    // The clipboard pasted into the code entry and applied.
    void paste_and_apply() {
        coop_clicks::paste_and_apply(root());
        // A stage whose content is not installed here only informs.
        app().close_missing_content_dialog();
    }
    // The race of the stage, as the launch leaves it on track under its session key, ended by
    // the overlay's signed line (written by the signing double) and booked by this object's own
    // result routing.
    void race(const char* position, const char* time) {
        const std::string key = std::to_string(4200 + ++races_run);
        app().tournament.current_session_key = key;
        app().tournament.awaiting_race_result = true;
        app().launch.pending_stage_start = true;
        game_running = true;
        const std::string text = std::string("[2024-05-01 18:22:10] FINISHED | Cars: 2 | Pos: ") + position +
                                 " | Gap: 1.25s | Time: " + time +
                                 " | Restarts: 0 | Track: Spa | Car: GT3 | Max damage: 0.0% | Max body damage: "
                                 "0.0% | Session key: " +
                                 key + " | Session mode: tournament | Lesson:  | " + nickname + " | Stage 1/2";
        namespace entry = quelvar::testing::entry;
        entry::Child signer =
            entry::start({quelvar::test_paths::sign_result_line(), box.cfg.RESULTS_FILE.string(), text},
                         entry::program_env(box.box.home), box.box.root / "signer-output.txt");
        ASSERT_EQ(signer.wait(std::chrono::seconds(30)), 0) << signer.output();
        app().check_for_new_results();
        ASSERT_FALSE(app().tournament.current_session_key) << "the line was not taken";
        // The stage's message waits for the game to be gone, then its box is acknowledged and
        // the waiting cover leaves the window.
        game_running = false;
        ASSERT_TRUE(pump_until(
            [this] {
                auto* cover = root().findChild<QWidget*>(
                    quelvar::testing::main_window_hub::qname(quelvar::ui::main_window::names::WAITING_LABEL));
                return !app().tournament.awaiting_race_result && (cover == nullptr || !cover->isVisible());
            },
            10000));
        pump_events(100);
    }
    ordered_json session() { return app().progress.coop_progress; }
    // A new application object over the same user data, on the tournament screen in co-op.
    void restart() {
        box.start_hub();
        ASSERT_NO_FATAL_FAILURE(coop_clicks::open_coop_tab(app(), root()));
        pump_events(50);
    }

    std::string nickname;
    AppSandbox box;
    bool game_running = false;
    int races_run = 0;
};

}  // namespace coop_machine
