// The direct launch against a fake game world of real processes: what the game finds when it
// starts (working folder, environment, race.ini, assists, which script apps load), what the
// exit watcher puts back before it reports, and every way a launch is refused or fails with
// the player's files left as they were.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QByteArray>
#include <QCryptographicHash>

#include <functional>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "fixtures/log_capture.h"
#include "launch_support.h"
#include "platform/child_process.h"
#include "services/session/direct_launcher.h"

namespace {

namespace fs = std::filesystem;
namespace session = quelvar::session;
namespace platform = quelvar::platform;
using namespace std::chrono_literals;
using nlohmann::json;
using quelvar::testing::describe_differences;
using quelvar::testing::FileSnapshot;
using quelvar::testing::LogCapture;
using quelvar::testing::make_dir;
using quelvar::testing::read_file;
using quelvar::testing::ScopedEnv;
using quelvar::testing::write_file;
using quelvar::testing::session::Calls;
using quelvar::testing::session::eventually;
using quelvar::testing::session::kPlayerAssists;
using quelvar::testing::session::last_game_fact;
using quelvar::testing::session::LaunchBox;
using quelvar::testing::session::ordered_json;
using quelvar::testing::session::spawn_and_wait_for_end;
using quelvar::testing::session::without_race_ini;

// Compared byte for byte with what the game read, so key order and the final newline count. The
// context in the test below gives ABS 0, DAMAGE 50 and AI_LEVEL 90: the first two appear here,
// while AI_LEVEL must not reach the file.
constexpr const char* kRaceAssists =
    "[ASSISTS]\nIDEAL_LINE=0\nAUTO_BLIP=1\nSTABILITY_CONTROL=0\nAUTO_BRAKE=0\nAUTO_SHIFTER=0\nABS=0\n"
    "TRACTION_CONTROL=1\nAUTO_CLUTCH=1\nVISUALDAMAGE=1\nDAMAGE=50\nFUEL_RATE=0\nTYRE_WEAR=1\nTYRE_BLANKETS=1\n"
    "SLIPSTREAM=1\n";

// The digest is lower-case hex, because toHex writes it that way, and the game's journal has to
// use the same form for the plain string comparison to hold.
std::string sha256_hex(const std::string& bytes) {
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256).toHex().toStdString();
}

// The details are a variant: get_if yields null when something other than a pid is held, such as
// an isolation result, and the caller then gets nullopt rather than an exception.
std::optional<std::int64_t> pid_of(const session::LaunchOutcome& outcome) {
    if (const auto* pid = std::get_if<std::int64_t>(&outcome.details)) return *pid;
    return std::nullopt;
}

TEST(DirectLaunch, TheGameStartsPreparedAndEverythingIsPutBackBeforeItsExitIsReported) {
    if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
    LaunchBox box;
    // The 1500 ms leave time for the checks made while the race is on. Exit code 5 is neither
    // success nor a likely accident, so finding it in the exit report shows that the real status
    // was passed through.
    box.scenario(json::array({{{"end", {{"after_ms", 1500}, {"how", "exit"}, {"code", 5}}}}}));
    auto steam = box.world.start_steam();
    ASSERT_TRUE(box.world.wait_for_event("steam", "logged_in"));
    // Taken once Steam has logged in and before the launcher exists, so a difference at the end
    // comes from the launch or the race and not from the start of Steam.
    const FileSnapshot before = box.world.snapshot_files();

    LogCapture log;
    auto launcher = std::make_shared<session::DirectLauncher>(box.deps());
    auto calls = Calls::make();
    // The empty path argument leaves the launcher to find the game folder itself; the check of
    // active_ac_path at the end shows which one it took.
    const auto outcome =
        launcher->launch_race_direct(box.context({{"assists", {{"ABS", 0}, {"DAMAGE", 50}, {"AI_LEVEL", 90}}}}), 12, {},
                                     calls->on_started(), calls->on_exit(launcher, box));
    ASSERT_TRUE(outcome.ok) << outcome.error_code << outcome.error << "\n" << log.text();
    EXPECT_EQ(outcome.error_code, "ok");
    const auto pid = pid_of(outcome);
    ASSERT_TRUE(pid);
    EXPECT_TRUE(launcher->is_race_active());
    EXPECT_EQ(launcher->get_active_simulator_pid(), pid);
    ASSERT_EQ(calls->started().size(), 1u);
    // The started callback has run by the time the launch returns, on the calling thread and with
    // the same pid as the outcome. The exit callback is different: it comes from another thread.
    EXPECT_EQ(calls->started()[0], std::make_pair(*pid, std::this_thread::get_id()));

    // What the game found when it started.
    ASSERT_TRUE(box.world.wait_for_event("game", "lua_apps")) << box.world.journal().size();
    const json start = last_game_fact(box.world, "start");
    EXPECT_EQ(start["pid"], *pid);
    EXPECT_EQ(fs::path(start["cwd"].get<std::string>()), box.world.game_folder());
    // One entry is the program itself, so the game gets no command-line arguments.
    EXPECT_EQ(start["argv"].size(), 1u);
    const json& env = start["env"];
    EXPECT_EQ(env["SteamAppId"], "244210");
    EXPECT_EQ(env["SteamGameId"], "244210");
    EXPECT_EQ(env["AC_LAUNCHED_BY_CM"], "1");
    EXPECT_EQ(env["AC_CM_LAUNCHED"], "1");
    // Unset variables must be present in the journal as null: indexing a const json object with a
    // key it lacks is undefined in nlohmann's library.
    for (const char* name : {"PYTHONHOME", "PYTHONPATH", "PYTHONOPTIMIZE"}) EXPECT_TRUE(env[name].is_null()) << name;

    // Read while the game is running and hashed, to show that the game saw these very bytes. The
    // same text is used again after the exit, where race.ini must still hold it.
    const std::string race_ini = read_file(box.world.cfg_dir() / "race.ini");
    const json race = last_game_fact(box.world, "race_ini");
    EXPECT_EQ(race["sha256"], sha256_hex(race_ini));
    EXPECT_EQ(race["valid"], true);
    EXPECT_EQ(race["MODEL"], "ks_test_car");
    EXPECT_EQ(race["TRACK"], "test_track");
    EXPECT_EQ(quelvar::testing::FakeWorld::file_bytes(last_game_fact(box.world, "assists_ini")), kRaceAssists);
    const auto apps = last_game_fact(box.world, "lua_apps")["apps"];
    // Both apps are counted: one Harmless shows that isolation leaves other apps alone, which a
    // check for the missing SmartAI could not tell from an empty list.
    EXPECT_EQ(std::count(apps.begin(), apps.end(), "Harmless"), 1) << apps.dump();
    EXPECT_EQ(std::count(apps.begin(), apps.end(), "SmartAI"), 0) << apps.dump();

    // During the race a restore that is not the race's own leaves its isolation alone.
    EXPECT_TRUE(
        quelvar::ai_guard::restore_conflicting_ai_mods(box.world.game_folder(), box.world.cfg_dir().string(), box.guard)
            .empty());
    // The restore call above must report nothing restored and also change nothing on disk; this
    // checks the second half.
    EXPECT_FALSE(box.smart_ai_loaded());

    const auto exit = calls->wait_exit();
    ASSERT_TRUE(exit) << log.text();
    EXPECT_EQ(exit->code, 5);
    // These values were captured inside the exit callback, not read now. They therefore prove the
    // order: the race is marked over, and the assists and SmartAI are back, before the callback is
    // told.
    EXPECT_FALSE(exit->race_active);
    EXPECT_EQ(exit->assists, kPlayerAssists);
    EXPECT_TRUE(exit->smart_ai_loaded);
    EXPECT_NE(exit->thread, std::this_thread::get_id());
    EXPECT_TRUE(log.contains("[DIRECT LAUNCHER] Simulator (PID " + std::to_string(*pid) + ") exited with code 5."))
        << log.text();
    EXPECT_FALSE(log.contains("exited cleanly"));

    // Gives a second exit report time to arrive, so that a count of one means the watcher reported
    // once and not that the test looked too early.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(calls->exit_count(), 1u);
    // After a finished race the pid is gone but both folders are kept. A refused launch differs:
    // its active_cfg_dir stays empty.
    EXPECT_FALSE(launcher->get_active_simulator_pid());
    EXPECT_EQ(launcher->active_cfg_dir(), box.world.cfg_dir());
    EXPECT_EQ(launcher->active_ac_path(), box.world.game_folder());
    const FileSnapshot after = box.world.snapshot_files();
    // race.ini is left out of the comparison because the generated one is meant to stay; the next
    // line checks it separately.
    EXPECT_EQ(describe_differences(without_race_ini(before), without_race_ini(after)), "");
    EXPECT_EQ(after.at("cfg/race.ini"), race_ini);
    EXPECT_TRUE(box.games().empty());
    // An ended child stays a zombie until its parent collects its status, so this shows that the
    // processes were waited for.
    EXPECT_TRUE(box.world.zombies().empty());
}

// ---------------------------------------------------------------- refusals and failures

enum class FileState {
    untouched,        // every file as it was
    appid_written,    // every file as it was, and the game folder's Steam app-id file made
    race_ini_written  // every file as it was but race.ini
};

// References to the test body's locals, so a case can change the launch's inputs just before it
// happens. They are valid during the setup call; a setup must not keep them.
struct LaunchSetup {
    session::LauncherDeps& deps;
    ordered_json& context;
    fs::path& ac_path;
    session::PumpEvents& pump;
    ScopedEnv& env;
};

// One row of the table. The defaults describe a launch with Steam running and no Content Manager,
// so a row names just what it changes. Designated initialisers must follow the declaration order,
// so moving a field here breaks rows that use it.
struct FailureCase {
    const char* name;
    const char* code;  // the whole code, or its beginning when it ends in ": "
    bool steam = true;
    bool content_manager = false;
    // Kept as json because a row may give either an object, as here, or a plain string such as
    // "ignore".
    json cm_on_sigterm = {{"close_after_ms", 0}};
    json game_runs = json::array({json::object()});
    // Runs once Steam and Content Manager are up but before the first snapshot, so the files it
    // adds or removes belong to the state that must be preserved.
    std::function<void(const LaunchBox&, LaunchSetup&)> setup = {};
    FileState files = FileState::untouched;
    // Runs after the code comparison and before the checks shared by all rows, so it can still
    // look at running processes and stop them.
    std::function<void(const LaunchBox&, const session::LaunchOutcome&, const LogCapture&)> check = {};
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class DirectLaunchFailure : public ::testing::TestWithParam<FailureCase> {};

// Builds the row's world, applies its setup, takes a snapshot, launches, and then checks the code,
// the row's own expectations and the state every failure must leave: no active race, no callbacks,
// no backup, SmartAI loaded and no game running.
TEST_P(DirectLaunchFailure, AnswersItsCodeAndLeavesThePlayersFilesAsTheyWere) {
    if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
    const FailureCase& c = GetParam();
    LaunchBox box("0.05");
    box.scenario(c.game_runs, {{"content_manager", {{"on_sigterm", c.cm_on_sigterm}}}});
    std::shared_ptr<platform::ChildProcess> steam;
    if (c.steam) {
        steam = box.world.start_steam();
        ASSERT_TRUE(box.world.wait_for_event("steam", "logged_in"));
    }
    std::shared_ptr<platform::ChildProcess> cm;
    if (c.content_manager) {
        cm = box.world.start_content_manager();
        ASSERT_TRUE(box.world.wait_for_event("content_manager", "start"));
    }
    session::LauncherDeps deps = box.deps();
    ordered_json context = box.context();
    // Empty unless a row fills it. A path that does not exist is answered with ac_path_missing
    // even though the world has a good game folder, so there is no falling back.
    fs::path ac_path;
    session::PumpEvents pump;
    ScopedEnv env;
    LaunchSetup setup{deps, context, ac_path, pump, env};
    if (c.setup) c.setup(box, setup);
    const FileSnapshot before = box.world.snapshot_files();

    LogCapture log;
    auto launcher = std::make_shared<session::DirectLauncher>(deps);
    auto calls = Calls::make();
    const auto outcome =
        launcher->launch_race_direct(context, 10, ac_path, calls->on_started(), calls->on_exit(launcher, box), pump);
    EXPECT_FALSE(outcome.ok);
    // Failure detail travels in error_code, after the colon, and the separate error text stays
    // empty.
    EXPECT_EQ(outcome.error, "");
    const std::string code = c.code;
    // "spawn_failed: " ends in a colon and a space, so only the beginning is compared, as the rest
    // is system text. "process_exited: 3" does not, so it must match whole.
    if (code.ends_with(": ")) {
        EXPECT_TRUE(outcome.error_code.starts_with(code)) << outcome.error_code;
    } else {
        EXPECT_EQ(outcome.error_code, code);
    }
    if (c.check) c.check(box, outcome, log);

    EXPECT_FALSE(launcher->is_race_active());
    EXPECT_TRUE(launcher->active_cfg_dir().empty());
    // Holds even for rows where a game process was created and ended at once: a launch that fails
    // does not announce a start.
    EXPECT_TRUE(calls->started().empty());
    EXPECT_FALSE(box.backup_exists());
    // Also covers rows that fail after isolation, such as a failed spawn, where the app must have
    // been enabled again before the launch returned.
    EXPECT_TRUE(box.smart_ai_loaded());
    const FileSnapshot after = box.world.snapshot_files();
    if (c.files == FileState::untouched) {
        EXPECT_EQ(describe_differences(before, after), "");
    } else if (c.files == FileState::appid_written) {
        // The report must consist of this one line, so another changed, added or removed file
        // fails the row too.
        EXPECT_EQ(describe_differences(before, after), "added: game/steam_appid.txt\n");
    } else {
        EXPECT_EQ(describe_differences(without_race_ini(before), without_race_ini(after)), "");
    }
    // Polled rather than checked once, since a process may take a moment to disappear.
    EXPECT_TRUE(eventually([&] { return box.games().empty(); }));
    EXPECT_EQ(calls->exit_count(), 0u);
}

// Takes away the app-id file the world starts with, so that the snapshot lacks it and a row can
// tell whether the launch created it.
void remove_seeded_appid(const LaunchBox& box, LaunchSetup&) {
    fs::remove(box.world.game_folder() / "steam_appid.txt");
}

// A clean exit straight after the start makes the launcher wait for a replacement game, whereas
// code 3 is reported as process_exited. Defined above the table because objects in a file are
// initialised from top to bottom and the rows copy it.
const json kEndsAtOnce = json::array({{{"end", {{"after_ms", 0}, {"how", "exit"}, {"code", 0}}}}});

const FailureCase kFailureCases[] = {
    {.name = "AcsExeAlreadyRunning",
     .code = "already_running",
     .game_runs = json::array({json::object()}),
     .setup =
         [](const LaunchBox& box, LaunchSetup&) {
             auto game = box.world.start_game();
             // The game must be fully up before the launch, or the launcher might look for acs.exe
             // too early and find none.
             ASSERT_TRUE(box.world.wait_for_event("game", "lua_apps"));
         },
     .check =
         [](const LaunchBox& box, const session::LaunchOutcome& outcome, const LogCapture& log) {
             // Exactly one game means that the launch neither stopped the running one nor started
             // a second.
             const auto running = box.games();
             ASSERT_EQ(running.size(), 1u);
             EXPECT_EQ(pid_of(outcome), running.front());
             EXPECT_TRUE(log.contains("[DIRECT LAUNCHER] acs.exe already running in system with PID " +
                                      std::to_string(running.front()) + "."));
             // The shared checks that follow expect no game to be left, so this row has to end its
             // own.
             box.world.stop_all();
         }},
    {.name = "GameFolderArgumentIsNoFolder",
     .code = "ac_path_missing",
     .setup = [](const LaunchBox& box, LaunchSetup& s) { s.ac_path = box.world.root() / "nowhere"; }},
    {.name = "ContextGameFolderWinsOverTheConfiguredOne",
     .code = "ac_path_missing",
     .setup = [](const LaunchBox& box,
                 LaunchSetup& s) { s.context["ac_path"] = (box.world.root() / "gone").string(); }},
    {.name = "NoAcsExe",
     .code = "acs_missing",
     .setup = [](const LaunchBox& box, LaunchSetup&) { fs::remove(box.world.acs_exe()); }},
    {.name = "ContextCfgFolderMissingDespiteDiscovery",
     .code = "cfg_dir_missing",
     .setup = [](const LaunchBox& box,
                 LaunchSetup& s) { s.context["cfg_dir"] = (box.world.root() / "no_cfg").string(); }},
    {.name = "SteamNotRunning",
     .code = "steam_not_running",
     .steam = false,
     .content_manager = true,
     .setup = remove_seeded_appid,
     .check =
         [](const LaunchBox& box, const session::LaunchOutcome&, const LogCapture& log) {
             EXPECT_TRUE(log.contains("[warning] [DIRECT LAUNCHER] Steam is not running. Direct launch blocked."));
             EXPECT_FALSE(fs::exists(box.world.game_folder() / "steam_appid.txt"));
             // Content Manager is running in this row too, yet it is not asked to close: the Steam
             // check comes first and ends the launch.
             EXPECT_EQ(box.world.finder()("Content Manager.exe").size(), 1u);
             EXPECT_TRUE(box.world.events("content_manager", "closing").empty());
         }},
    {.name = "ContentManagerIgnoresTheCloseRequest",
     .code = "cm_running",
     .content_manager = true,
     .cm_on_sigterm = "ignore",
     .setup = remove_seeded_appid,
     .files = FileState::appid_written,
     .check =
         [](const LaunchBox& box, const session::LaunchOutcome&, const LogCapture& log) {
             EXPECT_TRUE(log.contains("[DIRECT LAUNCHER] Content Manager did not terminate within 5.0s."));
             // Shows that the close request did arrive and was ignored, as opposed to not being
             // sent.
             EXPECT_TRUE(box.world.wait_for_event("content_manager", "sigterm_ignored"));
             EXPECT_EQ(read_file(box.world.game_folder() / "steam_appid.txt"), "244210");
         }},
    {.name = "ContentManagerRunsElevated",
     .code = "cm_running",
     .content_manager = true,
     .setup =
         [](const LaunchBox& box, LaunchSetup& s) {
             const auto cm = box.world.finder()("Content Manager.exe");
             ASSERT_EQ(cm.size(), 1u);
             const fs::path integrity = box.world.root() / "integrity.json";
             // Maps process ids to integrity levels: with pid 4321 the file reads
             // {"4321":"high","self":"medium"}, which puts Content Manager above the launcher.
             write_file(integrity, json{{std::to_string(cm.front()), "high"}, {"self", "medium"}}.dump());
             s.env.set("QUELVAR_TEST_INTEGRITY_FILE", integrity.string());
         },
     .check =
         [](const LaunchBox& box, const session::LaunchOutcome&, const LogCapture& log) {
             EXPECT_TRUE(log.contains("Content Manager is elevated (UIPI blocks WM_CLOSE). Fail-fast abort."));
             // Leaves time for a close request to take effect, so the missing "closing" event
             // means that none was sent.
             std::this_thread::sleep_for(200ms);
             EXPECT_EQ(box.world.finder()("Content Manager.exe").size(), 1u);
             EXPECT_TRUE(box.world.events("content_manager", "closing").empty());
         }},
    {.name = "AiIsolationFails",
     .code = "ai_isolation_failed",
     .setup =
         [](const LaunchBox& box, LaunchSetup&) {
             // A disabled copy already there: the isolation cannot rename over it.
             write_file(box.world.game_folder() / "apps/lua/SmartAI/manifest.ini.quelvar_disabled", "older\n");
         },
     .check =
         [](const LaunchBox&, const session::LaunchOutcome& outcome, const LogCapture& log) {
             // For this code the details carry the isolation result instead of a pid, so the
             // caller can name the mods in conflict.
             const auto* result = std::get_if<quelvar::ai_guard::IsolationResult>(&outcome.details);
             ASSERT_TRUE(result);
             EXPECT_FALSE(result->success());
             EXPECT_EQ(result->conflicting_mods(), std::vector<std::string>{"SmartAI"});
             EXPECT_TRUE(log.contains("[DIRECT LAUNCHER] AI mod isolation failed: "));
         }},
    {.name = "AssistsCannotBeBackedUp",
     .code = "assists_backup_failed",
     .setup = [](const LaunchBox& box, LaunchSetup&) { make_dir(box.world.cfg_dir() / "assists.ini.qv_backup"); },
     .check = [](const LaunchBox& box, const session::LaunchOutcome&,
                 const LogCapture&) { EXPECT_EQ(box.assists(), kPlayerAssists); }},
    {.name = "AssistsCannotBeWritten",
     .code = "assists_write_failed: ",
     .setup =
         [](const LaunchBox& box, LaunchSetup&) {
             // The file has to go first, since a folder cannot be made where a file stands. With a
             // folder in its place, writing assists.ini fails.
             fs::remove(box.world.cfg_dir() / "assists.ini");
             make_dir(box.world.cfg_dir() / "assists.ini");
         }},
    {.name = "RaceIniCannotBeGenerated",
     .code = "race_ini_failed: opponent_count is not a whole number: 'many'",
     .setup = [](const LaunchBox&, LaunchSetup& s) { s.context["opponent_count"] = "many"; },
     .check = [](const LaunchBox& box, const session::LaunchOutcome&,
                 const LogCapture&) { EXPECT_EQ(box.assists(), kPlayerAssists); }},
    {.name = "GameCannotBeStarted",
     .code = "spawn_failed: ",
     .setup =
         [](const LaunchBox& box, LaunchSetup&) {
             // The file still exists, so the acs_missing check passes, but without execute
             // permission it cannot be started. By then race.ini has been generated, hence
             // race_ini_written.
             fs::permissions(box.world.acs_exe(), fs::perms::owner_read | fs::perms::owner_write);
         },
     .files = FileState::race_ini_written},
    {.name = "GameCannotBeStartedAndNothingSaysWhy",
     .code = "spawn_failed: unknown error",
     .setup =
         [](const LaunchBox&, LaunchSetup& s) {
             // A default ChildSpawn carries neither a process nor a reason, which is what brings
             // out the "unknown error" text.
             s.deps.spawn = [](const fs::path&, const std::vector<std::string>&, const fs::path&,
                               const platform::Environment&) { return platform::ChildSpawn{}; };
         },
     .files = FileState::race_ini_written},
    {.name = "GameEndedAtOnceWithAnError",
     .code = "process_exited: 3",
     .game_runs = json::array({{{"end", {{"after_ms", 0}, {"how", "exit"}, {"code", 3}}}}}),
     .setup = [](const LaunchBox&, LaunchSetup& s) { s.deps.spawn = spawn_and_wait_for_end; },
     .files = FileState::race_ini_written},
    {.name = "WindowClosedDuringTheRelaunchWait",
     .code = "launch_aborted",
     .game_runs = kEndsAtOnce,
     .setup =
         [](const LaunchBox&, LaunchSetup& s) {
             s.deps.spawn = spawn_and_wait_for_end;
             // Returning false ends the wait with launch_aborted. The next row has the same early
             // exit but no pump, and runs on to drm_respawn_timeout.
             s.pump = [](double) { return false; };
         },
     .files = FileState::race_ini_written},
    {.name = "NoReplacementAfterAnEndAtOnce",
     .code = "drm_respawn_timeout",
     .game_runs = kEndsAtOnce,
     .setup = [](const LaunchBox&, LaunchSetup& s) { s.deps.spawn = spawn_and_wait_for_end; },
     .files = FileState::race_ini_written},
};

// Each row's name becomes the end of its test name, as in
// Session/DirectLaunchFailure.AnswersItsCodeAndLeavesThePlayersFilesAsTheyWere/NoAcsExe.
// GoogleTest requires these names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Session, DirectLaunchFailure, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
