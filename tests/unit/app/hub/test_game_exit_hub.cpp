// The game seen from the application object once it runs: whether it runs, the polite close
// after a result (once, after its pause, and only to the game it was meant for), the routing of
// its exit on the main thread, and the extension's log tail in the application log.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QTimer>

#include <nlohmann/json.hpp>

#include "core/values.h"
#include "unit/app/hub/launch_hub_support.h"

namespace {

namespace fs = std::filesystem;
using namespace quelvar::testing::app;
using nlohmann::json;
using quelvar::app::QuelvarApp;
using quelvar::app::state::GameProcessRecord;
using quelvar::testing::make_dir;
using quelvar::testing::write_file;

// Compares whole log entries for equality, so extra text before or after the line makes it fail.
// The log tail tests rely on this, since one entry there spans several lines.
bool has_line(const LogCapture& log, const std::string& line) {
    const auto texts = log.texts();
    return std::find(texts.begin(), texts.end(), line) != texts.end();
}

// ---------------------------------------------------------------- the close pause

TEST(GameExitHub, TheClosePauseFollowsTheRaceEndReason) {
    // The reason is matched without regard to case or surrounding blanks, but otherwise in full: "
    // Time Expired \t" gives 9.3, while "TIME EXPIRED!" and the bare "WIN" fall through to the 6.3
    // that an empty or unlisted reason gets.
    const std::vector<std::pair<std::string, double>> cases = {
        {"TIME EXPIRED", 9.3},
        {"time expired", 9.3},
        {"  Time Expired \t", 9.3},
        {"WIN (GAP)", 8.3},
        {" win (gap)", 8.3},
        {"ACADEMY_DAMAGE_FAIL", 8.3},
        {"", 6.3},
        {"WEATHER_TIME_CHANGED", 6.3},
        {"TIME EXPIRED!", 6.3},
        {"WIN", 6.3},
    };
    for (const auto& [reason, pause] : cases) {
        // The quotes in the failure message make leading and trailing blanks of the reason
        // visible.
        EXPECT_DOUBLE_EQ(QuelvarApp::get_ac_close_delay_for_result(reason), pause) << "'" << reason << "'";
    }
}

// ---------------------------------------------------------------- the running check and the close

TEST(GameExitHub, AnyGameOfTheSandboxCountsAsRunning) {
    // The check is made before, during and after the game's life, so an answer that was remembered
    // instead of looked up would show.
    LaunchHub t;
    auto& app = t.app();
    EXPECT_FALSE(app.is_ac_running());
    // Started outside the program: it counts all the same.
    t.others.push_back(t.box.world.start_game());
    // The process starts on its own time. Without this wait the running check could look before
    // there is a game to find.
    ASSERT_TRUE(t.box.world.wait_for_event("game", "start"));
    EXPECT_TRUE(app.is_ac_running());
    ASSERT_TRUE(t.box.world.stop_all());
    EXPECT_FALSE(app.is_ac_running());
}

// A game of the sandbox, running until it is closed, tracked as the launched one.
std::int64_t track_a_running_game(LaunchHub& t) {
    // Starts the game outside the application, then writes the record by hand, so the close tests
    // need no full launch.
    t.others.push_back(t.box.world.start_game());
    EXPECT_TRUE(t.box.world.wait_for_event("game", "start"));
    const auto games = t.box.games();
    EXPECT_EQ(games.size(), 1u);
    // A failed EXPECT does not leave the function, so this guard keeps front() away from an empty
    // vector. Callers must treat 0 as "no game" and stop, which they do with ASSERT_NE.
    if (games.empty()) return 0;
    // The delayed close compares the game it was asked for with this record, so the pid has to be
    // the real one. The record's second member stays at its default.
    t.app().launch.ac_process = GameProcessRecord{games.front(), {}};
    return games.front();
}

// Three windows are watched: half of the pause, the time until the game is gone, and a while after
// that in which a second close would show up.
TEST(GameExitHub, OneCloseRequestClosesTheGameOnceAfterItsPause) {
    if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
    LaunchHub t;
    auto& app = t.app();
    ASSERT_NE(track_a_running_game(t), 0);

    // The scale divides by four: 2.0 seconds become 500 ms.
    app.request_ac_close_after_delay(2.0);  // 500 ms at the sandbox's time scale
    EXPECT_TRUE(app.launch.ac_close_requested);
    // A second request while the first is pending changes nothing, its pause included.
    app.request_ac_close_after_delay(0.0);
    // After 250 ms half the pause is over. Had the second request replaced the pause with its own
    // 0.0, the signal would already have been sent by now.
    pump_events(250);
    EXPECT_TRUE(t.box.world.events("game", "sigterm").empty());
    EXPECT_EQ(t.box.games().size(), 1u);

    // Waiting has to pump events, because the pending close runs from the application's event
    // loop. A plain sleep would hold it back.
    EXPECT_TRUE(pump_until([&] { return t.box.games().empty(); }, 5000));
    // Gives a close left over from the second request time to act before the signals are counted.
    pump_events(300);
    EXPECT_EQ(t.box.world.events("game", "sigterm").size(), 1u);
    // The flag stays set after the close has run, so it says that a close was asked for, not that
    // one is still pending.
    EXPECT_TRUE(app.launch.ac_close_requested);
}

// The change is a plain function pointer, so the lambdas in the table cannot capture anything and
// work only on the application they are given. The logged flag tells whether the skipped close
// leaves a line in the log.
struct ChangedGameCase {
    const char* name;
    void (*change)(QuelvarApp&);
    bool logged;
};
class GameExitHubChangedGame : public ::testing::TestWithParam<ChangedGameCase> {};

// The request remembers which game it was meant for, the session then changes under it, and the
// real process must survive in each case.
TEST_P(GameExitHubChangedGame, LeavesTheGameAloneWhenItIsNoLongerTheOneMeant) {
    if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
    LaunchHub t;
    auto& app = t.app();
    ASSERT_NE(track_a_running_game(t), 0);

    app.request_ac_close_after_delay(0.4);  // 100 ms
    // No events are pumped between the request and this change, so the change always falls inside
    // the pause.
    GetParam().change(app);
    // Eight times the scaled pause, so a close that was going to happen has happened by the checks
    // below.
    pump_events(800);
    EXPECT_TRUE(t.box.world.events("game", "sigterm").empty());
    // The sandbox's own process list is asked, not the application's record, since the record is
    // what the case has altered.
    EXPECT_EQ(t.box.games().size(), 1u);
    EXPECT_EQ(t.log.contains("[DIRECT LAUNCHER] Delayed close skipped"), GetParam().logged);
}

// Each row breaks one condition alone. The first raises the generation and keeps the pid, the
// second shifts the pid and keeps the generation, and both are logged as skipped. With no record
// left there is nothing to compare, and the close ends without a log line.
INSTANTIATE_TEST_SUITE_P(
    Session, GameExitHubChangedGame,
    ::testing::Values(
        ChangedGameCase{"GameStartedAgain", [](QuelvarApp& app) { ++app.launch.launch_generation; }, true},
        ChangedGameCase{"OtherProcessTracked", [](QuelvarApp& app) { app.launch.ac_process->pid += 100000; }, true},
        ChangedGameCase{"GameForgotten", [](QuelvarApp& app) { app.launch.ac_process.reset(); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Calls the close directly, without the pause, to test the last check before the signal: what
// program the process id belongs to.
TEST(GameExitHub, TheCloseReachesOnlyAProcessThatIsStillTheGame) {
    if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
    LaunchHub t;
    t.start_steam();
    auto& app = t.app();
    const std::int64_t game = track_a_running_game(t);
    ASSERT_NE(game, 0);
    // The finder looks processes up by program name. Exactly one match is needed, because front()
    // is used below as a process that is surely not the game.
    const auto steam = t.box.world.finder()("steam.exe");
    ASSERT_EQ(steam.size(), 1u);
    // Both calls below pass this same generation, so it cannot be the reason for the refusal.
    const std::uint64_t generation = app.launch.launch_generation;

    // The recorded id now names another program (the game's id handed on by the system).
    app.launch.ac_process->pid = steam.front();
    // The pid and the generation both agree with the record here, so only a look at the process
    // itself can lead to the refusal.
    EXPECT_FALSE(app.close_ac_gracefully(steam.front(), generation));
    pump_events(200);
    // The same pid must still be listed after the pumped 200 ms, which shows that the other
    // program was neither closed nor restarted.
    EXPECT_EQ(t.box.world.finder()("steam.exe"), steam);

    app.launch.ac_process->pid = game;
    EXPECT_TRUE(app.close_ac_gracefully(game, generation));
    EXPECT_TRUE(t.box.world.wait_for_event("game", "sigterm"));
    EXPECT_TRUE(pump_until([&] { return t.box.games().empty(); }));
    // Nothing forced: the game closed itself on the request.
    EXPECT_EQ(t.box.world.events("game", "exiting").size(), 1u);
}

// ---------------------------------------------------------------- the exit

TEST(GameExitHub, TheExitWatcherHandsTheExitToTheMainThread) {
    // GTEST_SKIP returns from the test, so nothing is launched in a build without the switches.
    if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
    // The scripted game ends by itself 500 ms after its start with exit code 3, so no close
    // request is involved.
    LaunchHub t(json::array({{{"end", {{"after_ms", 500}, {"how", "exit"}, {"code", 3}}}}}));
    t.start_steam();
    auto& app = t.app();
    ASSERT_TRUE(app.start_ac_process()) << t.log.text();
    // Read now, while the record surely exists after the successful start. The log line awaited
    // below carries this number.
    const std::int64_t pid = app.launch.ac_process->pid;

    // The watcher reports while the event loop does not run: nothing happens until it does.
    ASSERT_TRUE(t.wait_games_gone());
    // The steady clock is not moved by changes of the system time, so the limit stays five
    // seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The watcher's log line shows that it has seen the exit. The loop sleeps instead of pumping
    // events, because pumping would deliver the exit and spoil the check that follows.
    while (!t.log.contains("[DIRECT LAUNCHER] Simulator (PID " + std::to_string(pid) + ")") &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Leaves the watcher time to hand the exit over after logging it, so the flag below is unset
    // because the event loop stands still, not because the watcher is late.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(app.launch._ac_exit_handled);
    EXPECT_FALSE(t.log.contains("launch cancelled without DNF"));

    // The first pumping lets the main thread take the exit, and the handling that was held back
    // until now runs.
    EXPECT_TRUE(pump_until([&] { return app.launch._ac_exit_handled; })) << t.log.text();
    EXPECT_TRUE(t.log.contains("ACS process exited before race start on track, launch cancelled without DNF"));
    // Handling the exit must leave no later results check scheduled for a game that is gone.
    EXPECT_FALSE(app.launch._results_check_after_id);
}

// The hub without a game world: process lookups find nothing, the crash monitor is fresh.
class ExitHub : public HubTest {
protected:
    // The balance file is put in place before the hub starts. The process lookup and the crash
    // monitor are fields of the running application, so they can be replaced only afterwards.
    void SetUp() override {
        // A stage that ends here is booked with the shipped balance (its DNF time and penalty).
        sandbox.use_shipped_assets({"balance_settings.json"});
        sandbox.start_hub();
        // Finds no process whatever the name, so games running on the machine cannot influence
        // these tests.
        app().game_session.find_pids = [](std::string_view) { return std::vector<std::int64_t>{}; };
        app().launch.crash_monitor = std::make_shared<quelvar::session::CrashSessionMonitor>();
        // The empty path means that no log folder is given. A test that needs crash files starts
        // its own monitor on a folder.
        app().launch.crash_monitor->start_monitoring({});
    }
    // Sixty seconds lie far beyond a test's run, so a handle that has become null was cancelled
    // and did not simply fire. QPointer turns null by itself when its timer is deleted.
    QPointer<QTimer> far_timer() {
        return app().after_cancellable(60000, [] {});
    }

    LogCapture log;
};

// A crash rolls the stage back, and the log names the file that showed it was one.
TEST_F(ExitHub, ACrashIsLoggedWithTheFileThatShowedIt) {
    quelvar::testing::TempDir logs;
    // Replaces the monitor from the set-up, which was started without a folder to watch.
    app().launch.crash_monitor = std::make_shared<quelvar::session::CrashSessionMonitor>();
    // Monitoring has to start before the dump is written, so that the file counts as new in this
    // run.
    app().launch.crash_monitor->start_monitoring(logs.path());
    write_file(logs / "dmp-new.dmp", "this run's dump\n");
    // Marks a stage as open, so that the exit without a result concerns a race.
    app().tournament.awaiting_race_result = true;
    app()._handle_ac_exit_without_valid_result();
    EXPECT_TRUE(log.contains("[RACE CRASH DETECTED] ")) << log.text();
    EXPECT_TRUE(log.contains("[RACE CRASH DETECTED] Crash evidence: " + (logs / "dmp-new.dmp").string()))
        << log.text();
}

// The two flags describe the session at the moment of the exit, and route names the handling
// expected to take it. An empty exit_code stands for an exit whose code is not known.
struct RoutingCase {
    const char* name;
    bool academy;
    bool check_overlay;
    std::optional<std::int64_t> exit_code;
    const char* route;  // "academy", "check_overlay" or "standard"
};
// The fixture already derives from the test base class, so the parameter comes through
// WithParamInterface. TestWithParam would bring in that base a second time.
class ExitRouting : public ExitHub, public ::testing::WithParamInterface<RoutingCase> {};

TEST_P(ExitRouting, GoesToTheSessionThatWasRunning) {
    const RoutingCase& row = GetParam();
    app().academy.academy_launch_active = row.academy;
    app().overlay.check_overlay_launch_active = row.check_overlay;
    const std::string route = row.route;

    app()._on_ac_kernel_exit(row.exit_code);
    // Only the session that took the exit has its flag cleared. In BothGoToTheAcademy the academy
    // flag drops, while the check overlay flag is expected to stay true.
    EXPECT_EQ(app().academy.academy_launch_active, row.academy && route != "academy");
    EXPECT_EQ(app().overlay.check_overlay_launch_active, row.check_overlay && route != "check_overlay");
    EXPECT_EQ(log.contains("Academy: Academy launch session finished"), route == "academy");
    EXPECT_EQ(app().launch._ac_exit_handled, route == "standard");
    // Only the standard handling hands the code to the crash watch.
    const auto verdict = app().launch.crash_monitor->is_crash_detected();
    // The same code that counts as a crash on the standard route leaves the monitor without a
    // verdict on the other two. A standard exit without a code is no crash either.
    EXPECT_EQ(verdict.crashed, route == "standard" && row.exit_code.has_value()) << verdict.reason;
}

// Four rows share one exit code, so their different outcomes come from the flags alone.
INSTANTIATE_TEST_SUITE_P(Session, ExitRouting,
                         ::testing::Values(RoutingCase{"Academy", true, false, 0xC0000005, "academy"},
                                           RoutingCase{"CheckOverlay", false, true, 0xC0000005, "check_overlay"},
                                           RoutingCase{"BothGoToTheAcademy", true, true, 0xC0000005, "academy"},
                                           RoutingCase{"Standard", false, false, 0xC0000005, "standard"},
                                           RoutingCase{"StandardWithoutCode", false, false, std::nullopt, "standard"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first three flags are the state before the exit, the last two what is expected of it.
struct StandardCase {
    const char* name;
    bool pending_stage_start;
    bool awaiting_race_result;
    bool dialog_queued;
    bool final_poll;
    bool dnf_booked;  // the final poll books the stage as not finished and queues its box
};
class StandardExit : public ExitHub, public ::testing::WithParamInterface<StandardCase> {};

TEST_P(StandardExit, PollsOnceMoreWhileAStageIsOpenAndThenTurnsToTheQueuedBoxes) {
    const StandardCase& row = GetParam();
    auto& launch = app().launch;
    launch.pending_stage_start = row.pending_stage_start;
    app().tournament.awaiting_race_result = row.awaiting_race_result;
    // All three timers are live and the poller is marked active before the exit, so each one found
    // null afterwards was called off by the handling.
    launch._results_check_after_id = far_timer();
    launch._ac_exit_poller_after_id = far_timer();
    launch._ac_exit_drain_after_id = far_timer();
    launch._ac_exit_poller_active = true;
    if (row.dialog_queued) launch._pending_ac_exit_dialogs.push_back({"Stage 2", "P3", {}, {}});

    app()._handle_standard_race_kernel_exit(0);
    EXPECT_TRUE(launch._ac_exit_handled);
    // Holds for every row, including the one with no stage open.
    EXPECT_FALSE(launch._results_check_after_id);
    // Without a result the final poll ends the open stage as the game's end requires.
    EXPECT_EQ(log.contains("ACS process exited before race start on track, launch cancelled without DNF"),
              row.final_poll && row.pending_stage_start);
    // Checked only where the flag was set, as it would be false from the start in the other rows.
    if (row.awaiting_race_result) {
        EXPECT_FALSE(app().tournament.awaiting_race_result);
    }
    // Queued boxes start at once: the poller's wait and the drain's delay are called off.
    const bool boxes_shown = row.dialog_queued || row.dnf_booked;
    // For NothingOpen no box is due, so both timers and the active flag stay as they were. For
    // ResultBoxesQueued and ResultAwaited all three are expected to be cleared.
    EXPECT_EQ(static_cast<bool>(launch._ac_exit_poller_after_id), !boxes_shown);
    EXPECT_EQ(static_cast<bool>(launch._ac_exit_drain_after_id), !boxes_shown);
    EXPECT_EQ(launch._ac_exit_poller_active, !boxes_shown);
    // The full list is compared, so a box too many fails as well. StagePending and NothingOpen
    // expect an empty list.
    std::vector<std::string> expected;
    if (row.dialog_queued) expected.push_back("Stage 2 | P3");
    if (row.dnf_booked) expected.push_back("msgbox_finish_stage_title | msgbox_stage_result_dnf");
    EXPECT_EQ(boxes(), expected);
}

// StagePending and ResultAwaited both get the final poll, but only the awaited result is booked as
// not finished and shown in a box. The pending start is just cancelled.
INSTANTIATE_TEST_SUITE_P(Session, StandardExit,
                         ::testing::Values(StandardCase{"StagePending", true, false, false, true, false},
                                           StandardCase{"ResultAwaited", false, true, false, true, true},
                                           StandardCase{"NothingOpen", false, false, false, false, false},
                                           StandardCase{"ResultBoxesQueued", false, false, true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the extension's log tail

struct CspTailCase {
    const char* name;
    std::optional<std::string> log_bytes;  // nothing: no log file
    int lines;
    std::optional<std::string> tail;  // the logged text after the heading; nothing: not found
};
class CspLogTail : public ExitHub, public ::testing::WithParamInterface<CspTailCase> {};

// Numbers from 1 and ends every line with a break. Of 30 lines the last 20 therefore begin at 30 -
// 20 + 1 = 11.
std::string numbered_lines(int count) {
    std::string text;
    for (int n = 1; n <= count; ++n) text += "line " + std::to_string(n) + "\n";
    return text;
}

TEST_P(CspLogTail, CopiesTheLastLinesIntoTheApplicationLog) {
    const CspTailCase& row = GetParam();
    // The log is looked for in the logs folder beside cfg, so both must share the same parent.
    const fs::path cfg = make_dir(sandbox.box.root / "docs" / "Assetto Corsa" / "cfg");
    const fs::path path = make_dir(sandbox.box.root / "docs" / "Assetto Corsa" / "logs") / "custom_shaders_patch.log";
    // Without bytes the logs folder still exists, so the case covers a missing file and not a
    // missing folder.
    if (row.log_bytes) write_file(path, *row.log_bytes);
    // Both cache fields are set together, which pins the folder and spares a search of the
    // machine's documents.
    app().startup._ac_cfg_dir_cache_active = true;
    app().startup._ac_cfg_dir_cache = cfg;

    app()._log_csp_tail(row.lines);
    const std::string heading = "[CSP LOG] Last " + std::to_string(row.lines) + " lines of " + path.string() + ":\n";
    // This tests whether a tail is expected, not whether it has text. EmptyLog holds an empty
    // string and so still expects the heading, with nothing after it.
    if (row.tail) {
        EXPECT_TRUE(has_line(log, heading + *row.tail)) << log.text();
    } else {
        EXPECT_FALSE(log.contains("[CSP LOG] Last ")) << log.text();
        EXPECT_TRUE(has_line(log, "[CSP LOG] Not found: " + path.string())) << log.text();
    }
}

// Blank lines at the end do not count as lines, CRLF and a lone carriage return both end a line,
// and the last line needs no break. "one\rtwo\rthree" with two lines asked gives "two\nthree". An
// invalid UTF-8 byte is replaced by U+FFFD, whose three bytes appear in the expected text.
INSTANTIATE_TEST_SUITE_P(
    Session, CspLogTail,
    ::testing::Values(CspTailCase{"ShortLogWithCrLf", "a\r\nb\r\nc\r\nd\r\ne\r\n  \r\n\t\r\n", 20, "a\nb\nc\nd\ne"},
                      CspTailCase{
                          "LongLog", numbered_lines(30), 20,
                          "line 11\nline 12\nline 13\nline 14\nline 15\nline 16\nline 17\nline 18\nline 19\nline 20\n"
                          "line 21\nline 22\nline 23\nline 24\nline 25\nline 26\nline 27\nline 28\nline 29\nline 30"},
                      CspTailCase{"FewerLinesAsked", numbered_lines(30), 3, "line 28\nline 29\nline 30"},
                      CspTailCase{"LoneCarriageReturnsAndNoFinalBreak", "one\rtwo\rthree", 2, "two\nthree"},
                      CspTailCase{"BrokenUtf8", std::string("ok\n\xff bad\n"), 20, "ok\n\xEF\xBF\xBD bad"},
                      CspTailCase{"EmptyLog", "", 20, ""}, CspTailCase{"NoLog", std::nullopt, 20, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExitHub, CspLogTailReportsAnUnreadableLogAndAMissingCfgFolder) {
    const fs::path cfg = make_dir(sandbox.box.root / "docs" / "Assetto Corsa" / "cfg");
    // A folder where the log should be: it exists but cannot be read as a file.
    make_dir(sandbox.box.root / "docs" / "Assetto Corsa" / "logs" / "custom_shaders_patch.log");
    app().startup._ac_cfg_dir_cache_active = true;
    app().startup._ac_cfg_dir_cache = cfg;
    // Called without a count, so the default number of lines applies.
    app()._log_csp_tail();
    EXPECT_TRUE(log.contains("[CSP LOG] Failed to read CSP log: ")) << log.text();
    EXPECT_FALSE(log.contains("[CSP LOG] Last "));

    // Points the folder search at the sandbox's home and removes the other variables, so that no
    // real documents folder is found. The object must live until the last call, since it puts the
    // environment back when it goes.
    ScopedEnv home{{"HOME", sandbox.box.home.string()},
                   {"XDG_DOCUMENTS_DIR", std::nullopt},
                   {"OneDrive", std::nullopt},
                   {"OneDriveConsumer", std::nullopt},
                   {"OneDriveCommercial", std::nullopt}};
    // The active flag is dropped along with the cached path. Otherwise the folder from the first
    // half would answer and no search would take place.
    app().startup._ac_cfg_dir_cache_active = false;
    app().startup._ac_cfg_dir_cache.reset();
    app()._log_csp_tail();
    EXPECT_TRUE(has_line(log, "[CSP LOG] Could not locate AC cfg dir to find CSP log")) << log.text();
}

}  // namespace
