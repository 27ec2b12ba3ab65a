// The launch road end to end on a real application object: the tournament's start button
// through the Steam check, the elevation dialogs and the direct launch, to the race start, the
// polite close, the result box after the exit and the restore. Real fake processes throughout
// (the game, Steam, Content Manager), narrowed to one sandbox; the journal says what they saw.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QPushButton>

#include "app/hub/career_support.h"
#include "fixtures/app_sandbox.h"
#include "fixtures/fake_world.h"
#include "fixtures/game_folder.h"
#include "fixtures/list_pool.h"
#include "platform/url_opener.h"
#include "services/race_config/overlay_settings.h"
#include "ui/dialogs/elevation/cm_uac_dialog.h"
#include "ui/dialogs/elevation/steam_uac_dialog.h"
#include "unit/services/session/launch_support.h"

namespace {

namespace fs = std::filesystem;
using quelvar::testing::pool_of;
using quelvar::testing::row_of;
using namespace std::chrono_literals;
using namespace quelvar::testing::app;
using nlohmann::json;
using nlohmann::ordered_json;
using quelvar::testing::describe_differences;
using quelvar::testing::FileSnapshot;
using quelvar::testing::read_file;
using quelvar::testing::write_file;
namespace elevation = quelvar::ui::elevation;

constexpr const char* kSessionKeyName = "SESSION_KEY";

// What the player would see of the sandbox's files: everything but the race.ini the launch
// writes for its race and the overlay's own folder, which the program writes by design.
FileSnapshot players_files(FileSnapshot snapshot) {
    std::erase_if(snapshot, [](const auto& entry) {
        return entry.first == "cfg/race.ini" || entry.first.starts_with("game/apps/lua/Quelvar/");
    });
    return snapshot;
}

class LaunchRoadHub : public HubTest {
protected:
    void SetUp() override {
        if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
        sandbox.use_shipped_assets({"balance_settings.json", "localization.json"});
        write_file(sandbox.settings_file(), R"({"locale": "en"})");
        sandbox.play_in_world();
        sandbox.env.set("QUELVAR_TEST_INTEGRITY_FILE", integrity_file().string());
        set_integrity({});
        write_file(world().registry_file(),
                   json({{"HKCU\\Software\\Valve\\Steam", {{"SteamExe", world().steam_exe().string()}}}}).dump());

        install = quelvar::testing::build_small_install(world().game());
        world().write_dwrite_dll({0, 3, 0, 0});

        sandbox.boxes.on_box = [this](const BoxAnswerer::Seen&) {
            box_seen_while_game_ran.push_back(!box_world().games().empty());
        };
        quelvar::platform::set_url_opener([this](const std::string& url) {
            opened.push_back(url);
            // As a desktop with Steam installed answers its URL: the client comes up.
            if (desktop_starts_steam && url == "steam://open/main" && world().finder()("steam.exe").empty())
                desktop_steams.push_back(world().start_steam());
            return true;
        });

        sandbox.start_hub();
        sandbox.hub->root()->show();
        app().tournament.pool = pool_of(install.rows);
        const ordered_json& pool = app().tournament.pool.json();
        app().tournament.current_selection = {{"car", row_of(pool, "car", "abarth500")},
                                              {"track", row_of(pool, "track", "spa")},
                                              {"weather", row_of(pool, "weather", "3_clear")},
                                              {"sun", "13:00"}};
        // Only this sandbox's processes and folders count.
        app().game_session.find_pids = world().finder();
        app().game_session.launcher = quelvar::session::DirectLauncher(box.narrowed(app().session_launcher_deps()));
        // Let the start-up checks (300 ms) run before the test's own steps.
        pump_events(400);
    }

    void TearDown() override {
        sandbox.hub.reset();
        quelvar::platform::set_url_opener({});
    }

    const quelvar::testing::FakeWorld& world() const { return box.world; }
    const LaunchBox& box_world() const { return box; }
    fs::path integrity_file() const { return world().root() / "integrity.json"; }
    // This program runs unelevated (the tests may run as root); `high` names elevated pids.
    void set_integrity(const std::vector<std::int64_t>& high) const {
        json entries = {{"self", "medium"}, {"others", "medium"}};
        for (const std::int64_t pid : high) entries[std::to_string(pid)] = "high";
        write_file(integrity_file(), entries.dump());
    }
    // A game that runs until it is closed and reports the race started after `started_ms`.
    void race_scenario(int started_ms = 300) const {
        box.scenario(json::array({{{"overlay", {{"race_started_after_ms", started_ms}}}}}));
    }
    std::shared_ptr<quelvar::platform::ChildProcess> logged_in_steam() const {
        auto steam = world().start_steam();
        EXPECT_TRUE(world().wait_for_event("steam", "logged_in"));
        return steam;
    }
    // The launch goes on in the event loop (the Steam check's answer, the dialogs), so waiting
    // for the game runs it.
    bool game_started(std::size_t count = 1) const {
        return pump_until([&] { return world().events("game", "start").size() >= count; }, 20000);
    }
    std::string overlay_key() const {
        const auto settings = quelvar::race_config::read_key_value_settings(world().overlay_settings());
        const auto found = settings.find(kSessionKeyName);
        return found == settings.end() ? std::string() : found->second;
    }

    LaunchBox& box = sandbox.world();
    quelvar::testing::SmallInstall install;
    std::vector<bool> box_seen_while_game_ran;
    std::vector<std::string> opened;
    bool desktop_starts_steam = false;
    std::vector<std::shared_ptr<quelvar::platform::ChildProcess>> desktop_steams;
    LogCapture log;
};

TEST_F(LaunchRoadHub, TournamentRaceRunsFromTheStartButtonToTheRestore) {
    auto steam = logged_in_steam();
    race_scenario();
    const FileSnapshot before = world().snapshot_files();

    app().launch_ac();
    EXPECT_TRUE(app().launch.prelaunch_steam_check_in_progress);
    ASSERT_TRUE(pump_until([&] { return app().launch.ac_process.has_value(); }, 15000)) << log.text();
    ASSERT_TRUE(game_started());

    // The game got this draw's race, our overlay settings and no conflicting AI app.
    ASSERT_TRUE(pump_until([&] { return !world().events("game", "lua_apps").empty(); }, 5000));
    const json race_ini = quelvar::testing::session::last_game_fact(world(), "race_ini");
    EXPECT_EQ(race_ini.value("MODEL", ""), "abarth500");
    EXPECT_EQ(race_ini.value("TRACK", ""), "spa");
    const json apps = quelvar::testing::session::last_game_fact(world(), "lua_apps");
    EXPECT_EQ(apps.dump().find("SmartAI"), std::string::npos) << apps.dump();
    ASSERT_TRUE(app().tournament.current_session_key.has_value());
    EXPECT_EQ(overlay_key(), *app().tournament.current_session_key);
    EXPECT_TRUE(log.contains("Preparing tournament launch weather=3_clear"));

    // The overlay's race start moves the tournament on and saves it.
    const std::int64_t seq = app().progress.save_seq;
    ASSERT_TRUE(pump_until([&] { return app().tournament.awaiting_race_result; }, 10000));
    EXPECT_FALSE(app().launch.pending_stage_start);
    EXPECT_EQ(app().vars.stage.get(), 2);
    EXPECT_GT(app().progress.save_seq, seq);

    // A result box waits for the game; the close comes after its pause.
    app().show_result_message_after_ac_exit("Stage 1", "P1");
    // The pause follows the test time scale (0.25): 2 s become 500 ms.
    const auto asked = std::chrono::steady_clock::now();
    app().request_ac_close_after_delay(2.0);
    pump_events(200);
    EXPECT_TRUE(world().events("game", "sigterm").empty()) << "closed before its pause";
    EXPECT_TRUE(boxes().empty());
    ASSERT_TRUE(pump_until([&] { return !world().events("game", "sigterm").empty(); }, 8000));
    EXPECT_GE(std::chrono::steady_clock::now() - asked, 500ms);

    ASSERT_TRUE(pump_until([&] { return boxes().size() == 1; }, 10000)) << log.text();
    EXPECT_EQ(boxes()[0], "Stage 1 | P1");
    EXPECT_FALSE(box_seen_while_game_ran[0]);

    // Once the game is gone every file of the player's is back as it was.
    ASSERT_TRUE(pump_until([&] { return !app().is_launch_under_way(); }, 10000));
    pump_until(
        [&] { return describe_differences(players_files(before), players_files(world().snapshot_files())).empty(); },
        8000);
    EXPECT_EQ(describe_differences(players_files(before), players_files(world().snapshot_files())), "");
    EXPECT_FALSE(app().launch.interstitial_overlay && app().launch.interstitial_overlay->isVisible());
}

TEST_F(LaunchRoadHub, SteamThatIsNotRunningIsStartedAndAwaitedBeforeTheGame) {
    race_scenario();
    app().launch_ac();
    ASSERT_TRUE(game_started()) << log.text();
    EXPECT_EQ(opened, std::vector<std::string>{"steam://open/main"});
    EXPECT_FALSE(world().events("steam", "logged_in").empty());
    EXPECT_TRUE(log.contains("Steam protocol did not start the process, launching steam.exe directly"));
    EXPECT_TRUE(log.contains("Steam is ready"));
}

TEST_F(LaunchRoadHub, ElevatedSteamIsRestartedFromItsDialogAndTheLaunchResumes) {
    auto steam = logged_in_steam();
    race_scenario();
    const auto steam_pids = world().finder()("steam.exe");
    ASSERT_EQ(steam_pids.size(), 1u);
    set_integrity(steam_pids);
    desktop_starts_steam = true;

    app().launch_ac();
    QPointer<elevation::SteamUacDialog> dialog;
    ASSERT_TRUE(pump_until(
        [&] {
            dialog = sandbox.hub->root()->findChild<elevation::SteamUacDialog*>();
            return !dialog.isNull();
        },
        15000))
        << log.text();
    EXPECT_TRUE(log.contains("[STEAM UAC] Intercepted prelaunch for 'tournament' due to UAC mismatch (type=steam)."));
    EXPECT_FALSE(app().is_launch_under_way());
    EXPECT_FALSE(app().tournament.current_session_key.has_value());
    EXPECT_TRUE(world().events("game", "start").empty());

    dialog->restart_steam_button()->click();
    ASSERT_TRUE(game_started()) << log.text();
    EXPECT_TRUE(log.contains("[STEAM UAC] Auto-resuming launch for 'tournament' after successful UAC resolution."));
    EXPECT_GE(world().events("steam", "start").size(), 2u);
    EXPECT_TRUE(pump_until([&] { return app().launch.ac_process.has_value(); }, 5000));
}

TEST_F(LaunchRoadHub, RunningContentManagerIsClosedBeforeTheGameStarts) {
    auto steam = logged_in_steam();
    race_scenario();
    box.scenario(json::array({{{"overlay", {{"race_started_after_ms", 300}}}}}),
                 {{"content_manager", {{"on_sigterm", {{"close_after_ms", 100}}}}}});
    auto cm = world().start_content_manager();
    ASSERT_TRUE(world().wait_for_event("content_manager", "start"));

    app().launch_ac();
    ASSERT_TRUE(game_started()) << log.text();
    EXPECT_FALSE(world().events("content_manager", "closed").empty());
    EXPECT_TRUE(world().finder()("Content Manager.exe").empty());
}

TEST_F(LaunchRoadHub, ElevatedContentManagerOpensItsDialogWithoutStartingAnything) {
    auto steam = logged_in_steam();
    race_scenario();
    box.scenario(json::array({json::object()}), {{"content_manager", {{"on_sigterm", "ignore"}}}});
    auto cm = world().start_content_manager();
    ASSERT_TRUE(world().wait_for_event("content_manager", "start"));
    set_integrity(world().finder()("Content Manager.exe"));

    app().launch_ac();
    auto* dialog = sandbox.hub->root()->findChild<elevation::CmUacDialog*>();
    ASSERT_NE(dialog, nullptr) << log.text();
    EXPECT_FALSE(app().launch.prelaunch_steam_check_in_progress);
    EXPECT_FALSE(app().tournament.current_session_key.has_value());
    EXPECT_FALSE(app().launch.interstitial_overlay && app().launch.interstitial_overlay->isVisible());

    dialog->cancel_button()->click();
    pump_events(100);
    EXPECT_TRUE(log.contains("[CM UAC] User cancelled resolution dialog for 'tournament'."));
    EXPECT_TRUE(world().events("game", "start").empty());
    EXPECT_FALSE(app().is_launch_under_way());
}

// The overlay's signed line decides the stage: a good one is scored and the game is closed
// after the reason's pause; a forged or stale one is refused and the game's own end books the
// stage as not finished. The box comes once the game has gone, in every case.
TEST_F(LaunchRoadHub, TheOverlaysSignedResultDecidesTheStage) {
    struct Case {
        const char* name;
        json result;
        int points;
        int position;
        const char* box_start;  // the box's title
    };
    const std::vector<Case> cases = {
        {"a good line",
         {{"after_ms", 600}, {"signature", "good"}, {"fields", {{"reason", "FINISHED"}}}},
         15,
         1,
         "Stage finished"},
        {"a torn write", {{"after_ms", 600}, {"signature", "good"}, {"torn", true}}, 15, 1, "Stage finished"},
        {"a forged signature", {{"after_ms", 600}, {"signature", "bad"}}, 0, 0, "Stage finished"},
        {"a stale session key", {{"after_ms", 600}, {"signature", "good"}, {"key", "stale"}}, 0, 0, "Stage finished"},
    };
    auto steam = logged_in_steam();
    const ordered_json drawn = app().tournament.current_selection;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sandbox.boxes.clear();
        app().vars.stage.set(1);
        app().vars.points.set(0);
        app().progress.stage_results = ordered_json::array();
        app().tournament.tournament_started = true;
        // A scored stage empties the draw for the next one; each case races the same draw.
        app().tournament.current_selection = drawn;
        // The game ends on its own 7 s in unless it is closed first.
        box.scenario(json::array({{{"overlay", {{"race_started_after_ms", 300}, {"result", c.result}}},
                                   {"end", {{"after_ms", 7000}, {"how", "exit"}, {"code", 0}}}}}));
        const std::size_t starts = world().events("game", "start").size();
        const std::size_t sigterms = world().events("game", "sigterm").size();

        app().launch_ac();
        ASSERT_TRUE(game_started(starts + 1)) << log.text();
        ASSERT_TRUE(pump_until([&] { return boxes().size() == 1; }, 20000)) << log.text();
        EXPECT_FALSE(box_seen_while_game_ran.back());
        EXPECT_TRUE(boxes()[0].starts_with(std::string(c.box_start) + " | ")) << boxes()[0];
        EXPECT_EQ(app().vars.points.get(), c.points);
        ASSERT_EQ(app().progress.stage_results.size(), 1u);
        EXPECT_EQ(app().progress.stage_results[0]["position"], c.position);
        EXPECT_EQ(app().progress.stage_results[0].contains("abandoned"), c.position == 0);
        EXPECT_EQ(app().vars.stage.get(), 2);
        // A scored stage closes the game politely; a refused one waited for the game's own end.
        EXPECT_EQ(world().events("game", "sigterm").size() > sigterms, c.points > 0);
        ASSERT_TRUE(pump_until([&] { return !app().is_launch_under_way(); }, 10000));
    }
}

// The game's line can come before the program has finished handling the game's start (its
// main thread held up on a busy machine, a relaunch through Steam followed): it is this race's
// result all the same, scored and closed, not an old line that leaves the stage not finished.
class LaunchFault : public LaunchRoadHub {};

TEST_F(LaunchFault, ALineTheGameWritesWhileItsStartIsHandledIsScored) {
    auto steam = logged_in_steam();
    quelvar::session::LauncherDeps deps = box.narrowed(app().session_launcher_deps());
    // The start hands the game back only once the game has written its line.
    deps.spawn = [this, inner = deps.spawn](const fs::path& program, const std::vector<std::string>& argv,
                                            const fs::path& folder, const quelvar::platform::Environment& env) {
        quelvar::platform::ChildSpawn spawned =
            inner ? inner(program, argv, folder, env) : quelvar::platform::spawn_child(program, argv, folder, env);
        EXPECT_TRUE(quelvar::testing::session::eventually(
            [&] { return !world().events("game", "result_written").empty(); }, 20s))
            << "the game wrote no line";
        return spawned;
    };
    app().game_session.launcher = quelvar::session::DirectLauncher(deps);
    app().tournament.tournament_started = true;
    box.scenario(json::array({{{"overlay",
                                {{"race_started_after_ms", 0},
                                 {"result", {{"after_ms", 100}, {"signature", "good"}, {"fields", {{"reason", "FINISHED"}}}}}}},
                               {"end", {{"after_ms", 7000}, {"how", "exit"}, {"code", 0}}}}}));

    app().launch_ac();
    ASSERT_TRUE(game_started()) << log.text();
    ASSERT_TRUE(pump_until([&] { return boxes().size() == 1; }, 20000)) << log.text();
    EXPECT_TRUE(boxes()[0].starts_with("Stage finished | ")) << boxes()[0];
    ASSERT_EQ(app().progress.stage_results.size(), 1u);
    EXPECT_EQ(app().progress.stage_results[0]["position"], 1) << app().progress.stage_results.dump();
    EXPECT_EQ(app().vars.points.get(), 15);
    EXPECT_FALSE(world().events("game", "sigterm").empty()) << "a scored stage closes the game";
    ASSERT_TRUE(pump_until([&] { return !app().is_launch_under_way(); }, 10000));
}

TEST_F(LaunchRoadHub, GameThatEndsBeforeTheRaceStartsBooksNothing) {
    auto steam = logged_in_steam();
    box.scenario(json::array({{{"end", {{"after_ms", 300}, {"how", "exit"}, {"code", 0}}}}}));
    const FileSnapshot before = world().snapshot_files();
    const std::int64_t seq = app().progress.save_seq;

    app().launch_ac();
    ASSERT_TRUE(game_started()) << log.text();
    ASSERT_TRUE(pump_until([&] { return !app().is_launch_under_way() && !app().launch.ac_process; }, 10000))
        << log.text();
    EXPECT_TRUE(log.contains("ACS process exited before race start on track, launch cancelled without DNF"));
    EXPECT_EQ(app().vars.stage.get(), 1);
    EXPECT_EQ(app().progress.save_seq, seq);
    EXPECT_FALSE(app().tournament.current_session_key.has_value());
    pump_events(300);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(describe_differences(players_files(before), players_files(world().snapshot_files())), "");
}

TEST_F(LaunchRoadHub, SecondStartWhileARaceRunsIsRefused) {
    auto steam = logged_in_steam();
    race_scenario(1500);
    app().launch_ac();
    ASSERT_TRUE(pump_until([&] { return app().launch.ac_process.has_value(); }, 15000)) << log.text();
    const std::string key = *app().tournament.current_session_key;

    // Waiting for the race start, then with the race on track.
    app().launch_ac();
    EXPECT_EQ(*app().tournament.current_session_key, key);
    EXPECT_EQ(overlay_key(), key);
    ASSERT_TRUE(pump_until([&] { return app().tournament.awaiting_race_result; }, 10000));
    app().launch_ac();
    EXPECT_EQ(*app().tournament.current_session_key, key);
    EXPECT_EQ(overlay_key(), key);
    EXPECT_TRUE(log.contains("Launch refused: a race is still under way"));
    pump_events(200);
    EXPECT_EQ(world().events("game", "start").size(), 1u);
}

}  // namespace
