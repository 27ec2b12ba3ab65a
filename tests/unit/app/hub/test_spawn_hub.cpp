// Starting the game from the application object: the launcher's answer turned into the tracked
// game, the crash watch, the cover's text and the results poll, or into the box the player sees
// and a log line that names the failure's code word and its words;
// the question after a failed AI-mod isolation; and the event pump that keeps the window alive
// while the launcher waits.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <signal.h>

#include <QElapsedTimer>
#include <QTimer>

#include <nlohmann/json.hpp>

#include "core/values.h"
#include "unit/app/hub/launch_hub_support.h"

namespace {

namespace fs = std::filesystem;
namespace session = quelvar::session;
namespace ui = quelvar::ui;
using namespace quelvar::testing::app;
using nlohmann::json;
using quelvar::testing::write_file;

// A folder where a launch writes one of the game's files, so that the write fails.
void folder_in_place_of(const fs::path& file) {
    fs::remove(file);
    quelvar::testing::make_dir(file);
}

// The hub's launcher with some of its seams changed.
void change_launcher(LaunchHub& t, const std::function<void(session::LauncherDeps&)>& change) {
    session::LauncherDeps deps = t.box.deps();
    change(deps);
    t.app().game_session.launcher = session::DirectLauncher(deps);
}

TEST(SpawnHub, StartsTheGameAndFollowsItFromTheHub) {
    if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
    LaunchHub t;
    t.start_steam();
    const fs::path logs = t.box.world.logs_dir();
    write_file(logs / "dmp-earlier.dmp", "an earlier run's dump\n");
    auto& app = t.app();
    app.launch.pending_stage_start = true;
    app.launch.interstitial_message_key = "overlay_loading";
    app.update_interstitial_visibility();
    ASSERT_EQ(t.cover_text(), "Loading");
    app.launch.ac_close_requested = true;
    app.launch.last_results_count = 99;
    const std::uint64_t generation = app.launch.launch_generation;

    ASSERT_TRUE(app.start_ac_process()) << t.log.text();
    const auto games = t.box.games();
    ASSERT_EQ(games.size(), 1u);
    const std::int64_t pid = games.front();
    ASSERT_TRUE(app.launch.ac_process);
    EXPECT_EQ(app.launch.ac_process->pid, pid);
    EXPECT_EQ(app.launch.launch_generation, generation + 1);
    EXPECT_TRUE(app.launch.pending_stage_start);
    EXPECT_FALSE(app.launch.ac_close_requested);
    EXPECT_EQ(app.launch.last_results_count, app.get_results_line_count());
    ASSERT_TRUE(app.launch._results_check_after_id);
    EXPECT_TRUE(app.launch._results_check_after_id->isActive());
    EXPECT_EQ(app.launch._results_check_after_id->interval(), 1500);
    EXPECT_TRUE(t.sandbox.boxes.empty());
    const std::vector<std::string> lines = {
        "=== LAUNCHING RACE SESSION (ACS) ===", "[DIRECT LAUNCHER] Triggering direct launch for ACS...",
        "[DIRECT LAUNCHER SUCCESS] Simulator launched successfully with PID " + std::to_string(pid),
        "[DIRECT LAUNCHER] Steam alive at ACS start: True", "ACS started successfully"};
    for (const std::string& line : lines) {
        EXPECT_TRUE(t.log.contains(line)) << line << "\n" << t.log.text();
    }
    // The cover's text switches to the in-game one once the start report reaches the window.
    EXPECT_TRUE(pump_until([&] { return t.cover_text() == "In game"; })) << t.cover_text();
    EXPECT_TRUE(t.cover_shown());
    EXPECT_FALSE(app.launch.ac_process->poll().has_value());

    // The crash watch holds this very process and knows the logs folder beside cfg/ as it was
    // before the launch: the game's own end is read from the process, the earlier dump is no
    // evidence, a new one is.
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGSEGV), 0);
    ASSERT_TRUE(t.wait_games_gone());
    // The exit code reaches the monitor with the exit's hand-over to the main thread.
    ASSERT_TRUE(pump_until([&] { return app.launch._ac_exit_handled; }));
    const auto verdict = app.launch.crash_monitor->is_crash_detected();
    EXPECT_TRUE(verdict.crashed);
    EXPECT_TRUE(quelvar::values::to_lower(verdict.reason).ends_with("0xc0000005")) << verdict.reason;
    EXPECT_TRUE(verdict.evidence.empty()) << verdict.evidence;
    write_file(logs / "dmp-new.dmp", "this run's dump\n");
    EXPECT_EQ(app.launch.crash_monitor->is_crash_detected().evidence, logs / "dmp-new.dmp");
    // The record reports the game's own end, as the exit log line shows it.
    EXPECT_EQ(app.launch.ac_process->poll(), std::optional<std::int64_t>(3221225477));
}

// The game relaunches itself through Steam after the launcher has settled on it: the report of
// the replacement comes from the exit watcher's thread and is applied on the main thread, unless
// a newer spawn has happened since.
struct ReplacementCase {
    const char* name;
    bool newer_spawn;
};
class SpawnHubReplacement : public ::testing::TestWithParam<ReplacementCase> {};

TEST_P(SpawnHubReplacement, FollowsTheReplacementOfItsOwnLaunchOnly) {
    if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
    LaunchHub t(json::array(
        {{{"relaunch", {{"mode", "after_ms"}, {"after_ms", 600}, {"replacement_delay_ms", 100}}}}, json::object()}));
    t.start_steam();
    auto& app = t.app();
    app.launch.pending_stage_start = true;
    ASSERT_TRUE(app.spawn_ac_process("ACS")) << t.log.text();
    const std::int64_t first = app.launch.ac_process->pid;
    ASSERT_TRUE(pump_until([&] { return t.cover_text() == "In game"; }));
    app.launch.interstitial_message_key = "overlay_loading";
    app.update_interstitial_visibility();
    if (GetParam().newer_spawn) ++app.launch.launch_generation;

    // The exit watcher adopts the replacement; its report waits for the main thread.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (!t.log.contains("[DIRECT LAUNCHER] Replacement acs.exe PID detected in monitor: ") &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const auto games = t.box.games();
    ASSERT_EQ(games.size(), 1u) << t.log.text();
    const std::int64_t replacement = games.front();
    ASSERT_NE(replacement, first);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(app.launch.ac_process->pid, first);
    EXPECT_EQ(t.cover_text(), "Loading");

    const std::string report =
        "[DIRECT LAUNCHER SUCCESS] Simulator launched successfully with PID " + std::to_string(replacement);
    if (GetParam().newer_spawn) {
        EXPECT_TRUE(pump_until([&] {
            return t.log.contains("Start report of an earlier launch ignored (PID " + std::to_string(replacement));
        })) << t.log.text();
        pump_events(100);
        EXPECT_EQ(app.launch.ac_process->pid, first);
        EXPECT_FALSE(t.log.contains(report));
        EXPECT_EQ(t.cover_text(), "Loading");
    } else {
        EXPECT_TRUE(pump_until([&] { return app.launch.ac_process->pid == replacement; })) << t.log.text();
        EXPECT_TRUE(t.log.contains(report));
        EXPECT_TRUE(pump_until([&] { return t.cover_text() == "In game"; }));
    }
}

INSTANTIATE_TEST_SUITE_P(Session, SpawnHubReplacement,
                         ::testing::Values(ReplacementCase{"SameLaunch", false}, ReplacementCase{"NewerSpawn", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SpawnHub, AWeatherWriteFailureStopsBeforeTheLauncherAndLeavesTheCover) {
    if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
    LaunchHub t;
    t.start_steam();
    // A folder where the extension's weather settings file should be written.
    folder_in_place_of(t.box.world.cfg_dir() / "extension" / "weather_fx.ini");
    auto& app = t.app();
    app.launch.pending_stage_start = true;
    app.update_interstitial_visibility();

    EXPECT_FALSE(app.spawn_ac_process("ACS"));
    ASSERT_EQ(t.sandbox.boxes.size(), 1u) << t.log.text();
    EXPECT_TRUE(t.sandbox.boxes.seen[0].message.starts_with("Launch failed: ")) << t.sandbox.boxes.seen[0].message;
    EXPECT_FALSE(t.log.contains("[DIRECT LAUNCHER] Triggering direct launch"));
    EXPECT_TRUE(t.box.games().empty());
    EXPECT_FALSE(app.launch.ac_process);
    // Rolling the launch back is the pipeline's: the cover is left as it was.
    EXPECT_TRUE(t.cover_shown());
}

// One refused launch per row: what the player is shown and what the log says.
struct OutcomeCase {
    const char* name;
    json runs;
    bool steam;
    std::function<void(LaunchHub&)> setup;
    std::vector<std::string> boxes;  // "title | message"
    std::vector<std::string> log_lines;
};

class SpawnHubOutcome : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(SpawnHubOutcome, ShowsTheRowsBoxAndAnswersFalse) {
    if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
    const OutcomeCase& row = GetParam();
    LaunchHub t(row.runs.is_null() ? json::array({json::object()}) : row.runs);
    if (row.steam) t.start_steam();
    auto& app = t.app();
    app.launch.pending_stage_start = true;
    app.update_interstitial_visibility();
    ASSERT_TRUE(t.cover_shown());
    if (row.setup) row.setup(t);

    EXPECT_FALSE(app.spawn_ac_process("ACS")) << t.log.text();
    // "{cfg}" and "{game}" stand for this sandbox's folders.
    const auto in_sandbox = [&t](std::string text) {
        for (const auto& [name, folder] : {std::pair{std::string("{cfg}"), t.box.world.cfg_dir()},
                                           std::pair{std::string("{game}"), t.box.world.game_folder()}}) {
            for (auto at = text.find(name); at != std::string::npos; at = text.find(name))
                text.replace(at, name.size(), folder.string());
        }
        return text;
    };
    std::vector<std::string> seen;
    std::vector<std::string> expected;
    for (const auto& box : t.sandbox.boxes.seen) seen.push_back(box.line());
    for (const auto& box : row.boxes) expected.push_back(in_sandbox(box));
    EXPECT_EQ(seen, expected);
    for (const auto& line : row.log_lines) {
        EXPECT_TRUE(t.log.contains(in_sandbox(line))) << in_sandbox(line) << "\n" << t.log.text();
    }
    // No failure leaves a line without its code word.
    EXPECT_FALSE(t.log.contains("Launch error:  (")) << t.log.text();
    EXPECT_FALSE(t.cover_shown());
    EXPECT_FALSE(app.launch.ac_process);
}

const std::vector<OutcomeCase> kOutcomeCases = {
    {.name = "AlreadyRunning",
     .runs = nullptr,
     .steam = true,
     .setup =
         [](LaunchHub& t) {
             t.others.push_back(t.box.world.start_game());
             ASSERT_TRUE(t.box.world.wait_for_event("game", "start"));
         },
     .boxes = {"Warning | Already running"},
     .log_lines = {"[DIRECT LAUNCHER] Race already running with PID "}},
    {.name = "ContentManagerStays",
     .runs = nullptr,
     .steam = true,
     .setup =
         [](LaunchHub& t) {
             json scenario = {{"steam", {{"login_delay_ms", 0}}},
                              {"game", {{"runs", json::array({json::object()})}}},
                              {"content_manager", {{"on_sigterm", "ignore"}}}};
             t.box.world.write_scenario(scenario);
             t.others.push_back(t.box.world.start_content_manager());
             ASSERT_TRUE(t.box.world.wait_for_event("content_manager", "start"));
         },
     .boxes = {"Error | Content Manager running"},
     .log_lines = {"[DIRECT LAUNCHER] Content Manager is running and could not be closed automatically."}},
    {.name = "SteamNotRunning",
     .runs = nullptr,
     .steam = false,
     .setup = {},
     .boxes = {"Error | Steam not ready"},
     .log_lines = {"[DIRECT LAUNCHER] Steam is not running."}},
    {.name = "GameMissing",
     .runs = nullptr,
     .steam = true,
     .setup = [](LaunchHub& t) { fs::remove(t.box.world.acs_exe()); },
     .boxes = {"Error | Launch failed: acs_missing"},
     .log_lines = {"[DIRECT LAUNCHER FAILURE] Launch error: acs_missing (None)"}},
    {.name = "WindowClosedDuringTheRelaunchWait",
     .runs = json::array({{{"end", {{"after_ms", 0}, {"how", "exit"}, {"code", 0}}}}}),
     .steam = true,
     .setup =
         [](LaunchHub& t) {
             // The game hands itself to Steam at once, so the launcher waits for its return.
             change_launcher(t, [](session::LauncherDeps& deps) {
                 deps.spawn = quelvar::testing::session::spawn_and_wait_for_end;
             });
             // The first pass of the pump sees the window being closed.
             QTimer::singleShot(0, t.sandbox.hub->root(), [&t] { t.app().launch._abort_launch_in_progress = true; });
         },
     .boxes = {},
     .log_lines = {"[DIRECT LAUNCHER] Launch was aborted for ACS."}},
    {.name = "NoExitWatcher",
     .runs = nullptr,
     .steam = true,
     .setup =
         [](LaunchHub& t) {
             change_launcher(t, [](session::LauncherDeps& deps) {
                 deps.start_monitor = [](std::function<void()>) { throw std::runtime_error("no thread left"); };
             });
         },
     .boxes = {"Error | Launch failed: could not start the exit monitor: no thread left"},
     .log_lines = {"[error] [DIRECT LAUNCHER EXCEPTION] Error launching race: launch_error: could not start the exit "
                   "monitor: no thread left"}},
    // Every failure that carries a cause: the line names the code word and the error's words.
    {.name = "AssistsCannotBeWritten",
     .runs = nullptr,
     .steam = true,
     .setup = [](LaunchHub& t) { folder_in_place_of(t.box.world.cfg_dir() / "assists.ini"); },
     .boxes = {"Error | Launch failed: assists_write_failed: cannot replace {cfg}/assists.ini: Is a directory"},
     .log_lines = {"[DIRECT LAUNCHER FAILURE] Launch error: assists_write_failed: cannot replace {cfg}/assists.ini: "
                   "Is a directory (None)"}},
    {.name = "RaceIniCannotBeWritten",
     .runs = nullptr,
     .steam = true,
     .setup = [](LaunchHub& t) { folder_in_place_of(t.box.world.cfg_dir() / "race.ini"); },
     .boxes = {"Error | Launch failed: race_ini_failed: cannot replace {cfg}/race.ini: Is a directory"},
     .log_lines = {"[DIRECT LAUNCHER FAILURE] Launch error: race_ini_failed: cannot replace {cfg}/race.ini: Is a "
                   "directory (None)"}},
    {.name = "GameCannotBeStarted",
     .runs = nullptr,
     .steam = true,
     .setup =
         [](LaunchHub& t) {
             fs::permissions(t.box.world.acs_exe(), fs::perms::owner_read | fs::perms::owner_write);
         },
     .boxes = {"Error | Launch failed: spawn_failed: Permission denied ({game}/acs.exe)"},
     .log_lines = {"[DIRECT LAUNCHER FAILURE] Launch error: spawn_failed: Permission denied ({game}/acs.exe) (None)"}},
    {.name = "GameEndedAtOnceWithAnError",
     .runs = json::array({{{"end", {{"after_ms", 0}, {"how", "exit"}, {"code", 3}}}}}),
     .steam = true,
     .setup =
         [](LaunchHub& t) {
             change_launcher(t, [](session::LauncherDeps& deps) {
                 deps.spawn = quelvar::testing::session::spawn_and_wait_for_end;
             });
         },
     .boxes = {"Error | Launch failed: process_exited: 3"},
     .log_lines = {"[DIRECT LAUNCHER FAILURE] Launch error: process_exited: 3 (None)"}},
    // An error without words of its own, raised where the launch has no handling for it.
    {.name = "EnvironmentCopyFailsWithoutWords",
     .runs = nullptr,
     .steam = true,
     .setup =
         [](LaunchHub& t) {
             change_launcher(t, [](session::LauncherDeps& deps) {
                 deps.base_environment = []() -> quelvar::platform::Environment { throw std::runtime_error(""); };
             });
         },
     .boxes = {"Error | Launch failed: unknown error"},
     .log_lines = {"[error] [DIRECT LAUNCHER EXCEPTION] Error launching race: launch_error: unknown error"}},
};

INSTANTIATE_TEST_SUITE_P(Session, SpawnHubOutcome, ::testing::ValuesIn(kOutcomeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The isolation of a conflicting AI app fails: the player decides whether to race anyway.
struct IsolationCase {
    const char* name;
    ui::BoxResult answer;
    bool started;
};
class SpawnHubIsolation : public ::testing::TestWithParam<IsolationCase> {};

TEST_P(SpawnHubIsolation, AsksOnceAndRacesWithoutIsolationOnlyWhenTold) {
    if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
    const IsolationCase& row = GetParam();
    LaunchHub t;
    t.start_steam();
    // A disabled copy already there: the isolation cannot rename over it.
    write_file(t.box.world.game_folder() / "apps/lua/SmartAI/manifest.ini.quelvar_disabled", "older\n");
    t.sandbox.boxes.answers.push_back(row.answer);
    auto& app = t.app();
    app.launch.pending_stage_start = true;
    app.update_interstitial_visibility();

    EXPECT_EQ(app.spawn_ac_process("ACS"), row.started) << t.log.text();
    ASSERT_EQ(t.sandbox.boxes.size(), 1u) << t.log.text();
    EXPECT_EQ(t.sandbox.boxes.seen[0].title, "Isolation failed");
    EXPECT_EQ(t.sandbox.boxes.seen[0].buttons, 2u);
    EXPECT_TRUE(t.sandbox.boxes.seen[0].message.starts_with("Conflicts:\nMods:\n\u2022 SmartAI\nError: ")) << t.sandbox.boxes.seen[0].message;
    EXPECT_GT(t.sandbox.boxes.seen[0].message.size(), std::string("Conflicts:\nMods:\n\u2022 SmartAI\nError: ").size());
    EXPECT_TRUE(t.log.contains("[AI MOD ISOLATOR] Isolation failed: "));
    EXPECT_EQ(t.box.games().size(), row.started ? 1u : 0u);
    // Raced anyway: the app was not set aside.
    EXPECT_TRUE(t.box.smart_ai_loaded());
    if (row.started) {
        EXPECT_TRUE(t.log.contains("[AI MOD ISOLATOR] User opted to proceed despite isolation failure."));
        EXPECT_TRUE(t.cover_shown());
        ASSERT_TRUE(app.launch.ac_process);
        EXPECT_EQ(app.launch.ac_process->pid, t.box.games().front());
    } else {
        EXPECT_TRUE(t.log.contains("[AI MOD ISOLATOR] User aborted launch due to isolation failure."));
        EXPECT_FALSE(t.cover_shown());
        EXPECT_FALSE(app.launch.ac_process);
    }
}

INSTANTIATE_TEST_SUITE_P(Session, SpawnHubIsolation,
                         ::testing::Values(IsolationCase{"Cancel", ui::BoxResult::no, false},
                                           IsolationCase{"Proceed", ui::BoxResult::yes, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the event pump

class PumpEventsHub : public HubTest {
protected:
    void SetUp() override { sandbox.start_hub(); }

    // A zero-delay timer that counts how often it fired.
    void arm_probe() {
        QTimer::singleShot(0, sandbox.hub->root(), [this] { ++fired; });
    }

    int fired = 0;
};

TEST_F(PumpEventsHub, RunsTheEventLoopUntilTheDeadline) {
    auto& app = sandbox.app();
    // A pump that ran past its deadline is stopped 10 s on, as the window's close would stop
    // it, rather than holding the test up for good: it then answers false, and late.
    QTimer window_closed;
    window_closed.setSingleShot(true);
    QObject::connect(&window_closed, &QTimer::timeout, [&app] { app.launch._abort_launch_in_progress = true; });
    window_closed.start(10000);
    arm_probe();
    EXPECT_TRUE(app._pump_events(0.0));
    EXPECT_EQ(fired, 1);

    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(app._pump_events(0.3));
    EXPECT_GE(clock.elapsed(), 290);
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST_F(PumpEventsHub, AnswersFalseOnceTheLaunchIsToBeAbandoned) {
    auto& app = sandbox.app();
    // Already set: no event is processed.
    app.launch._abort_launch_in_progress = true;
    arm_probe();
    EXPECT_FALSE(app._pump_events(0.2));
    EXPECT_EQ(fired, 0);

    // Set while pumping (the window's close): the pump stops long before its deadline, here
    // far enough out that stopping and running on lie seconds apart.
    app.launch._abort_launch_in_progress = false;
    QTimer::singleShot(100, sandbox.hub->root(), [&app] { app.launch._abort_launch_in_progress = true; });
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(app._pump_events(20.0));
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(fired, 1);

    // The window is gone.
    app.launch._abort_launch_in_progress = false;
    delete sandbox.hub->root();
    EXPECT_FALSE(app._pump_events(0.2));
}

TEST_F(PumpEventsHub, AWindowClosedDuringTheWaitAbandonsTheLaunch) {
    auto& app = sandbox.app();
    QTimer::singleShot(100, [this] { delete sandbox.hub->root(); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(app._pump_events(20.0));
    EXPECT_LT(clock.elapsed(), 10000);
}

TEST_F(PumpEventsHub, WithoutAWindowTheWaitRunsItsTimeAndTheLaunchGoesOn) {
    auto& app = sandbox.app();
    app.threads.root = nullptr;
    arm_probe();
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(app._pump_events(0.3));
    EXPECT_GE(clock.elapsed(), 290);
    // There is no window to keep drawing: the wait touches no event.
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(app._pump_events(0.0));

    // The launch's abandonment still stops it.
    app.launch._abort_launch_in_progress = true;
    EXPECT_FALSE(app._pump_events(0.2));
}

}  // namespace
