// Steam and the shader patch before a race, on the application object: the running checks and
// Steam's login as the registry stand-in tells it, the readiness wait against the fake world's
// real Steam process, the patch's gate with its error boxes, and the start-up check.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/hub/steam_readiness.h"
#include "fixtures/app_sandbox.h"
#include "fixtures/fake_world.h"
#include "platform/registry.h"
#include "platform/url_opener.h"
#include "ui/foundation/messagebox.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace quelvar::testing::app;
using quelvar::testing::FakeWorld;
using quelvar::testing::read_file;
using quelvar::testing::write_file;
using Clock = std::chrono::steady_clock;

// The executable's path is stored under this key, the logged-in user under the one below it. Both
// live in the fake world's registry file.
constexpr const char* kSteamKey = "HKCU\\Software\\Valve\\Steam";
constexpr const char* kActiveProcessKey = "HKCU\\Software\\Valve\\Steam\\ActiveProcess";
// Every fixed wait of the readiness routine at a tenth: wake 0.2 s, polls 0.1 s, settle 0.3 s.
constexpr double kScale = 0.1;

// Uses the steady clock, so a change of the system time cannot bend the measured waits.
double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A child that has ended but was not waited for keeps its /proc entry as a zombie, so this becomes
// true only once the process has also been collected.
bool process_gone(std::int64_t pid) { return !fs::exists("/proc/" + std::to_string(pid)); }

// Joins the hub to a fake world with real processes. The registry file, process finder and URL
// opener all lead into that world, and the journal's events tell what was really started.
class ReadinessHub : public HubTest {
protected:
    // Environment, texts and scenario come first, since the hub is started with them in place; the
    // finder and the opener are put in afterwards.
    void SetUp() override {
        for (const auto& [name, value] : world.variables()) sandbox.env.set(name, value);
        // Steam's usual install places must not be this machine's: the home is the sandbox's.
        sandbox.env.set("PATH", "/usr/bin:/bin");
        sandbox.env.set("QUELVAR_TEST_INTEGRITY_FILE", std::nullopt);
        // A game never started through Steam: the start-up check is the one to write its app id.
        fs::remove(world.game_folder() / "steam_appid.txt");
        sandbox.write_localization(R"({"en": {"msgbox_error_title": "Problem",
            "msgbox_csp_missing": "The shader patch is missing",
            "msgbox_csp_outdated": "The shader patch {version} is too old"}})");
        // The delay leaves a time in which Steam runs but nobody is logged in, so a routine that
        // stops at the running process would be noticed.
        world.write_scenario({{"steam", {{"login_delay_ms", 300}}}});
        sandbox.start_hub();
        app().game_session.find_pids = world.finder();
        // The lock is there because the startup check opens URLs from a worker thread. `on_url`
        // runs while the lock is held, so it must not call urls(), which takes the same mutex.
        quelvar::platform::set_url_opener([this](const std::string& url) {
            std::lock_guard lock(mutex);
            opened.push_back(url);
            return on_url ? on_url() : true;
        });
        sandbox.boxes.otherwise = quelvar::ui::BoxResult::ok;
    }
    void TearDown() override {
        // The hub goes first, while the opener and the world it uses still exist. The opener is
        // then cleared because it captures this fixture, and the processes are stopped last.
        sandbox.hub.reset();
        quelvar::platform::set_url_opener({});
        world.stop_all();
    }

    // Returns a copy made under the lock, so the caller can compare it while a worker goes on
    // adding.
    std::vector<std::string> urls() {
        std::lock_guard lock(mutex);
        return opened;
    }
    void record_steam_exe(const fs::path& exe) {
        ASSERT_TRUE(
            quelvar::platform::write_registry_value(kSteamKey, "SteamExe", exe.string(), world.registry_file()));
    }
    void set_active_user(std::int64_t user) {
        ASSERT_TRUE(
            quelvar::platform::write_registry_value(kActiveProcessKey, "ActiveUser", user, world.registry_file()));
    }
    // The fake Steam, up and logged in.
    void start_logged_in_steam() {
        // The handle is kept in the fixture because tests need the process id later. Waiting for
        // the event means the login is already recorded when this returns.
        steam = world.start_steam();
        ASSERT_TRUE(world.wait_for_event("steam", "logged_in"));
    }

    // The base class's sandbox is built before this member, so it can be used in the initialiser.
    // The scale is handed over as the text "0.100000".
    FakeWorld& world = sandbox.world(std::to_string(kScale)).world;
    LogCapture log;
    std::mutex mutex;
    std::vector<std::string> opened;
    std::function<bool()> on_url;
    std::shared_ptr<quelvar::platform::ChildProcess> steam;
};

TEST_F(ReadinessHub, ProcessCheckGoesThroughTheEnumerationAndSurvivesItsFailure) {
    std::vector<std::string> asked;
    bool fail = false;
    // Replaces the finder with one that notes each name asked for and can be told to fail.
    app().game_session.find_pids = [&](std::string_view name) -> std::vector<std::int64_t> {
        asked.emplace_back(name);
        if (fail) throw std::runtime_error("proc unreadable");
        if (name == "acs.exe" || name == "steam") return {4242};
        return {};
    };
    EXPECT_TRUE(app().is_process_running("acs.exe"));
    EXPECT_FALSE(app().is_process_running("Content Manager.exe"));
    // Linux's own Steam client counts as Steam.
    EXPECT_TRUE(app().is_process_running("steam.exe"));
    // The order shows the rule: the plain "steam" is asked for only after "steam.exe" was not
    // found, and other programs get no second name.
    EXPECT_EQ(asked, (std::vector<std::string>{"acs.exe", "Content Manager.exe", "steam.exe", "steam"}));

    // A failing enumeration must not reach the caller. It counts as not running, and the log names
    // the program and the reason.
    fail = true;
    EXPECT_FALSE(app().is_process_running("acs.exe"));
    EXPECT_TRUE(log.contains("Process check failed for acs.exe: proc unreadable"));
}

TEST_F(ReadinessHub, LoginStateFollowsTheActiveUserValue) {
    struct Case {
        const char* name;
        std::optional<quelvar::platform::RegistryValue> active_user;
        bool logged_in;
    };
    // The value may be stored as a number or as text. Zero means nobody in both forms, and text
    // that is no number counts as nobody too.
    const Case cases[] = {
        {"no value", std::nullopt, false},           {"nobody", std::int64_t{0}, false},
        {"a user", std::int64_t{5678}, true},        {"a user as text", std::string("5678"), true},
        {"nobody as text", std::string("0"), false}, {"no number", std::string("someone"), false},
    };
    for (const Case& c : cases) {
        // Removing the file in each round keeps one row's value from answering for the next.
        fs::remove(world.registry_file());
        if (c.active_user) {
            ASSERT_TRUE(quelvar::platform::write_registry_value(kActiveProcessKey, "ActiveUser", *c.active_user,
                                                                world.registry_file()));
        }
        EXPECT_EQ(app().is_steam_logged_in(), c.logged_in) << c.name;
    }
    // A login without a running Steam is not readiness.
    EXPECT_FALSE(app().is_steam_ready());
}

TEST_F(ReadinessHub, ExecutablePathComesFromTheRegistryStandIn) {
    EXPECT_EQ(app().get_steam_exe_path(), "");
    record_steam_exe(world.steam_exe());
    EXPECT_EQ(app().get_steam_exe_path(), world.steam_exe().string());
    // A recorded path is given back only if its file exists; otherwise the answer is empty, just
    // as when nothing is recorded.
    record_steam_exe(world.root() / "gone" / "steam.exe");
    EXPECT_EQ(app().get_steam_exe_path(), "");
}

TEST_F(ReadinessHub, GameEnvironmentCarriesTheAppIdOnceEach) {
    // The parent already has an app id of 1. The game's environment must replace it: with a second
    // entry merely added, which one counts would be up to the reader.
    sandbox.env.set("SteamAppId", "1");
    const auto environment = app().build_ac_process_env();
    int app_ids = 0;
    int game_ids = 0;
    for (const auto& entry : environment) {
        if (entry.starts_with("SteamAppId=")) ++app_ids;
        if (entry.starts_with("SteamGameId=")) ++game_ids;
    }
    EXPECT_EQ(app_ids, 1);
    EXPECT_EQ(game_ids, 1);
    EXPECT_EQ(quelvar::platform::environment_value(environment, "SteamAppId"), "244210");
    EXPECT_EQ(quelvar::platform::environment_value(environment, "SteamGameId"), "244210");
    EXPECT_EQ(quelvar::platform::environment_value(environment, "QUELVAR_REGISTRY_FILE"),
              world.registry_file().string());
}

TEST_F(ReadinessHub, RunningLoggedInSteamIsReadyWithoutAnyStartEvenWithoutItsExecutableRecorded) {
    start_logged_in_steam();
    // Steam's own executable value lost: a running, logged-in Steam is still ready.
    write_file(world.registry_file(),
               nlohmann::json{{kActiveProcessKey, {{"ActiveUser", 5678}, {"pid", steam->pid()}}}}.dump());
    // Makes sure that the rewritten registry has really lost the path, so readiness below cannot
    // rest on it.
    ASSERT_EQ(app().get_steam_exe_path(), "");

    const auto start = Clock::now();
    EXPECT_TRUE(app().ensure_steam_ready());
    // The lower bound is 3.0 * 0.1 * 0.9 = 0.27 s, the scaled settle pause less a tenth for timer
    // slack.
    EXPECT_GE(seconds_since(start), 3.0 * kScale * 0.9);  // the settle pause
    EXPECT_TRUE(urls().empty());
    // The single start is the one the test made itself, so readiness was reached without launching
    // anything.
    EXPECT_EQ(world.events("steam", "start").size(), 1u);
    EXPECT_TRUE(world.events("steam", "already_running").empty());
    EXPECT_TRUE(log.contains("Steam is already running and logged in"));
    EXPECT_FALSE(log.contains("Steam executable not found in registry"));
}

TEST_F(ReadinessHub, SteamNotRunningIsWokenThenStartedAndWaitedForUntilLoggedIn) {
    struct Case {
        const char* name;
        bool url_starts_steam;
        bool stale_login;
    };
    // In each row Steam is down when the call begins. The rows differ in whether the URL brings it
    // up, which must prevent a second start, and in whether the registry still claims a login,
    // which must not count while no process runs.
    const Case cases[] = {
        {"the URL does nothing: direct start", false, false},
        {"the URL starts Steam: no direct start", true, false},
        {"a stale login left in the registry", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Processes, registry, journal and opened URLs are all cleared, because the counts below
        // are meant for this round alone.
        world.stop_all();
        fs::remove(world.registry_file());
        fs::remove(world.journal_file());
        {
            std::lock_guard lock(mutex);
            opened.clear();
        }
        // The log is shared by all rounds, so its length is noted here and only later lines are
        // searched.
        const std::size_t lines_before = log.lines().size();
        record_steam_exe(world.steam_exe());
        if (c.stale_login) set_active_user(5678);
        // Holds the Steam started from inside the callback, which would otherwise lose its handle
        // when the callback returns.
        std::shared_ptr<quelvar::platform::ChildProcess> woken;
        on_url = [&] {
            if (c.url_starts_steam) woken = world.start_steam();
            return true;
        };

        // The timeout is given unscaled and logged as 100s, but at a scale of 0.1 the real wait is
        // at most about 10 s.
        EXPECT_TRUE(app().ensure_steam_ready(100.0, 3.0));
        EXPECT_EQ(urls(), std::vector<std::string>{"steam://open/main"});
        ASSERT_EQ(world.events("steam", "start").size(), 1u);
        EXPECT_TRUE(world.events("steam", "already_running").empty());
        EXPECT_EQ(quelvar::platform::find_pids(world.finder(), "steam.exe").size(), 1u);
        std::vector<std::string> lines;
        for (std::size_t i = lines_before; i < log.lines().size(); ++i) lines.push_back(log.lines()[i].text);
        const auto has = [&](const std::string& text) {
            return std::find(lines.begin(), lines.end(), text) != lines.end();
        };
        EXPECT_EQ(has("Steam registry reports login, but steam.exe is not running yet"), c.stale_login);
        EXPECT_TRUE(has("Trying to wake Steam via protocol"));
        // The direct start is the second choice, so its line must appear exactly when the URL did
        // not bring Steam up.
        EXPECT_EQ(has("Steam protocol did not start the process, launching steam.exe directly"), !c.url_starts_steam);
        EXPECT_TRUE(has("Waiting for Steam login state, timeout=100s"));
        EXPECT_TRUE(has("Steam is ready"));
        if (!c.stale_login) {
            // Ready means logged in: the fake logs in only after its delay.
            EXPECT_FALSE(world.events("steam", "logged_in").empty());
        }

        // The Steam this program started is its child: ended, it is collected, not left a zombie.
        const std::int64_t pid = world.events("steam", "start").front().at("pid").get<std::int64_t>();
        ASSERT_TRUE(world.stop_all());
        // Only a directly started Steam is a child of the application; the woken one belongs to
        // the test's own handle. Events are pumped while waiting, for up to 5 s.
        if (!c.url_starts_steam) {
            EXPECT_TRUE(pump_until([&] { return process_gone(pid); }, 5000)) << "steam.exe left unreaped";
        }
        // The callback holds references to this round's locals, so it is dropped before they go
        // out of scope.
        on_url = nullptr;
    }
}

TEST_F(ReadinessHub, WithoutAnExecutableNothingIsStartedOrWoken) {
    struct Case {
        const char* name;
        std::optional<fs::path> steam_exe;
    };
    const Case cases[] = {
        {"nothing recorded", std::nullopt},
        {"recorded file gone", world.root() / "uninstalled" / "steam.exe"},
    };
    for (const Case& c : cases) {
        fs::remove(world.registry_file());
        if (c.steam_exe) record_steam_exe(*c.steam_exe);
        // Without a usable executable the routine gives up before the wake, so not even the URL is
        // opened.
        EXPECT_FALSE(app().ensure_steam_ready()) << c.name;
        EXPECT_TRUE(urls().empty()) << c.name;
        EXPECT_TRUE(world.leftover_processes().empty()) << c.name;
    }
    EXPECT_EQ(log.count("Steam executable not found in registry"), 2u);
}

TEST_F(ReadinessHub, RunningSteamThatNeverLogsInIsWokenNotStartedAgainAndTimesOut) {
    // 600000 ms is ten minutes, far beyond the scaled wait, so the login never comes during the
    // test. The scenario is written before Steam starts so that it applies to this process.
    world.write_scenario({{"steam", {{"login_delay_ms", 600000}}}});
    steam = world.start_steam();
    ASSERT_TRUE(world.wait_for_event("steam", "start"));
    set_active_user(0);

    const auto start = Clock::now();
    EXPECT_FALSE(app().ensure_steam_ready(10.0, 3.0));
    const double elapsed = seconds_since(start);
    // The wake pause and the timeout add up: (2.0 + 10.0) * 0.1 * 0.9 = 1.08 s. The upper bound is
    // wide to allow for slow machines.
    EXPECT_GE(elapsed, (2.0 + 10.0) * kScale * 0.9);
    EXPECT_LT(elapsed, 30.0);
    EXPECT_EQ(urls(), std::vector<std::string>{"steam://open/main"});
    EXPECT_EQ(world.events("steam", "start").size(), 1u);
    EXPECT_TRUE(world.events("steam", "already_running").empty());
    // Steam is already running, only not logged in. Waking it is allowed, but a direct launch
    // would be a second start.
    EXPECT_FALSE(log.contains("launching steam.exe directly"));
    EXPECT_TRUE(log.contains("Steam did not become ready within timeout"));
}

TEST_F(ReadinessHub, FailedWakeIsLoggedAndAFailedDirectStartAnswersAtOnce) {
    // A file that is there but cannot be run.
    const fs::path not_a_program = world.root() / "broken" / "steam.exe";
    write_file(not_a_program, "not a program");
    // With no execute bit set, the start fails even for root, so the result does not depend on who
    // runs the tests.
    fs::permissions(not_a_program, fs::perms::owner_read | fs::perms::owner_write);
    record_steam_exe(not_a_program);
    // An opener that throws must not end the routine: the failure is logged and the direct start
    // is still tried, as the second log line shows.
    on_url = []() -> bool { throw std::runtime_error("no handler for steam://"); };

    const auto start = Clock::now();
    EXPECT_FALSE(app().ensure_steam_ready(100.0, 3.0));
    // The limit is 100.0 * 0.1 * 0.5 = 5 s, half of the scaled login wait, so a run that waited
    // for the login in vain would exceed it.
    EXPECT_LT(seconds_since(start), 100.0 * kScale * 0.5);  // no wait for a login
    EXPECT_TRUE(log.contains("Steam protocol launch failed: no handler for steam://"));
    EXPECT_TRUE(log.contains("Direct Steam launch failed: "));
    EXPECT_FALSE(log.contains("Waiting for Steam login state"));
}

TEST_F(ReadinessHub, ExtensionGateBoxesAMissingOrOutdatedPatch) {
    struct Case {
        const char* name;
        std::optional<std::array<std::uint16_t, 4>> dll;
        bool ok;
        std::string box;
    };
    const Case cases[] = {
        {"missing", std::nullopt, false, "Problem | The shader patch is missing"},
        {"outdated", std::array<std::uint16_t, 4>{0, 2, 99, 0}, false, "Problem | The shader patch 0.2.99.0 is too old"},
        {"current", std::array<std::uint16_t, 4>{0, 3, 0, 5}, true, ""},
    };
    for (const Case& c : cases) {
        fs::remove(world.game_folder() / "dwrite.dll");
        if (c.dll) world.write_dwrite_dll(*c.dll);
        sandbox.boxes.clear();
        EXPECT_EQ(app().is_csp_installed(), c.dll.has_value()) << c.name;
        EXPECT_EQ(app().ensure_non_steam_requirements(), c.ok) << c.name;
        EXPECT_EQ(boxes(), c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box}) << c.name;
        sandbox.boxes.clear();
        // Passing false gives the same verdict without a box. The boxes were cleared just before,
        // so one left from the first call cannot be mistaken for a new one.
        EXPECT_EQ(app().ensure_non_steam_requirements(false), c.ok) << c.name;
        EXPECT_TRUE(boxes().empty()) << c.name;
    }
}

TEST_F(ReadinessHub, StartupCheckWithoutThePatchShowsItsBoxAndLeavesSteamAlone) {
    // The switch is turned on after the hub has started; the check itself runs later from the
    // event loop, which is why the box is waited for by pumping.
    app().launch.startup_runtime_check_enabled = true;
    record_steam_exe(world.steam_exe());
    EXPECT_TRUE(boxes().empty());  // not during construction
    ASSERT_TRUE(pump_until([&] { return !boxes().empty(); }, 5000));
    EXPECT_EQ(boxes(), std::vector<std::string>{"Problem | The shader patch is missing"});
    // Gives anything that might still follow the box time to show itself before the checks that
    // nothing did.
    pump_events(300);
    EXPECT_FALSE(app().launch.startup_steam_check_in_progress);
    EXPECT_TRUE(urls().empty());
    EXPECT_TRUE(world.leftover_processes().empty());
    // The patch is checked first, and a failure there ends the check before the app id is written.
    EXPECT_FALSE(fs::exists(world.game_folder() / "steam_appid.txt"));
}

TEST_F(ReadinessHub, StartupCheckWritesTheAppIdWaitsForSteamAndWarnsOfElevation) {
    if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
    world.write_dwrite_dll({0, 3, 0, 5});
    // Holds another app id and a line ending. The file must be replaced as a whole, since the test
    // later expects exactly "244210".
    write_file(world.game_folder() / "steam_appid.txt", "480\r\n");
    start_logged_in_steam();
    auto content_manager = world.start_content_manager();
    ASSERT_TRUE(world.wait_for_event("content_manager", "start"));
    // Both run with rights this program lacks.
    const fs::path integrity = world.root() / "integrity.json";
    // The file maps process ids to rights, with "self" for this program. It can be written only
    // now, when both processes run and their ids are known.
    write_file(integrity, nlohmann::json{{"self", "medium"},
                                         {std::to_string(steam->pid()), "high"},
                                         {std::to_string(content_manager->pid()), "high"}}
                              .dump());
    sandbox.env.set("QUELVAR_TEST_INTEGRITY_FILE", integrity.string());
    std::atomic<int> workers{0};
    std::vector<std::thread> threads;
    // Runs the worker on a real thread but keeps the handle, so that the test can count the starts
    // and join.
    app().game_session.start_worker = [&](std::function<void()> body) {
        ++workers;
        threads.emplace_back(std::move(body));
    };

    app().launch.startup_runtime_check_enabled = true;
    ASSERT_TRUE(pump_until([&] { return app().launch.startup_steam_check_in_progress; }, 5000));
    // Asked again while its worker runs: nothing more happens.
    app().ensure_startup_runtime_ready();
    // The flag marks a check in progress, so the second request must return without starting
    // another worker.
    EXPECT_EQ(workers.load(), 1);
    // Events are pumped until the flag falls, because the worker's result is handed back through
    // the event loop.
    ASSERT_TRUE(pump_until([&] { return !app().launch.startup_steam_check_in_progress; }, 10000));
    // Destroying a thread that is still joinable ends the whole program, so each one is joined
    // before the vector goes.
    for (auto& thread : threads) thread.join();

    // Elevated programs at start-up are only logged. The launch is where they matter, so no box
    // may appear here.
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(read_file(world.game_folder() / "steam_appid.txt"), "244210");
    EXPECT_TRUE(log.contains("Steam is already running and logged in"));
    EXPECT_TRUE(urls().empty());
    EXPECT_TRUE(
        log.contains("[CM UAC] Content Manager is running elevated at startup. Assetto Corsa launch will "
                     "require UAC resolution."));
    EXPECT_TRUE(
        log.contains("[STEAM UAC] UAC Mismatch detected at startup (type=steam). Assetto Corsa launch "
                     "will require UAC resolution."));
    EXPECT_EQ(world.events("steam", "start").size(), 1u);
}

TEST_F(ReadinessHub, StartupWorkerOutlivingTheApplicationObjectHandsBackNothing) {
    world.write_dwrite_dll({0, 3, 0, 5});
    record_steam_exe(world.steam_exe());
    // Steam comes up but never logs in: the worker waits out its (scaled) 40 s.
    world.write_scenario({{"steam", {{"login_delay_ms", 600000}}}});
    std::vector<std::thread> threads;
    app().game_session.start_worker = [&](std::function<void()> body) { threads.emplace_back(std::move(body)); };
    app().launch.startup_runtime_check_enabled = true;
    ASSERT_TRUE(pump_until([&] { return app().launch.startup_steam_check_in_progress; }, 5000));
    // Once the start is in the journal, the worker has launched Steam and the long login wait is
    // still to come, so the hub below is destroyed in the middle of its work.
    ASSERT_TRUE(world.wait_for_event("steam", "start"));

    sandbox.hub.reset();
    // The worker runs on after the application object is gone and ends at its own timeout, about 4
    // s at this scale. The line checked next proves that it got that far.
    for (auto& thread : threads) thread.join();
    EXPECT_TRUE(log.contains("Steam did not become ready within timeout"));
    pump_events(200);  // a hand-back that got through would run here, on a destroyed object
    SUCCEED();
}

TEST_F(ReadinessHub, WorkerThatCannotStartIsReportedNotThrown) {
    // Fails the way std::thread does when the system has no thread to give. The caller must see
    // false and a log line, not the exception.
    app().game_session.start_worker = [](std::function<void()>) {
        throw std::system_error(EAGAIN, std::generic_category());
    };
    EXPECT_FALSE(app().start_launch_worker([] {}));
    world.write_dwrite_dll({0, 3, 0, 5});
    app().launch.startup_runtime_check_enabled = true;
    // Called directly, without the event loop. The flag must be down again after the failed start,
    // or later checks would take this one for still running and do nothing.
    app().ensure_startup_runtime_ready();
    EXPECT_FALSE(app().launch.startup_steam_check_in_progress);
    EXPECT_TRUE(log.contains("Launch worker could not be started: "));

    // With no starter set, the application starts a worker of its own.
    app().game_session.start_worker = nullptr;
    std::atomic<bool> ran{false};
    EXPECT_TRUE(app().start_launch_worker([&] { ran = true; }));
    // The body writes to a local variable by reference, so the test waits for it to run before
    // that variable goes away.
    EXPECT_TRUE(pump_until([&] { return ran.load(); }, 5000));
}

}  // namespace
