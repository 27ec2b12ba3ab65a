// How a launched race ends, with real processes: the game handing itself to Steam at once or
// later, the termination at shutdown (a close the game answers, or one it ignores and the
// forced end), a watcher that cannot be started, and a game started the Proton way that the
// enumeration still finds by its Windows path.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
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
using quelvar::testing::read_file;
using quelvar::testing::ScopedEnv;
using quelvar::testing::write_file;
using quelvar::testing::session::Calls;
using quelvar::testing::session::eventually;
using quelvar::testing::session::kPlayerAssists;
using quelvar::testing::session::LaunchBox;
using quelvar::testing::session::spawn_and_wait_for_end;
using quelvar::testing::session::without_race_ini;

// The outcome's details hold the process id both for a race that was launched and for one refused
// as already running, so the tests use this on either. Any other content gives -1, which lets a
// comparison with a real id fail with a readable message instead of throwing.
std::int64_t launched_pid(const session::LaunchOutcome& outcome) {
    const auto* pid = std::get_if<std::int64_t>(&outcome.details);
    return pid ? *pid : -1;
}

// A box with Steam logged in and the scenario's game runs.
struct RaceBox : LaunchBox {
    // The snapshot is taken last, so whatever the scenario and the start of Steam write to disk
    // belongs to the state a race must return to. The check on the login is an EXPECT because a
    // fatal googletest assertion cannot be used in a constructor.
    RaceBox(json runs, const std::string& scale) : LaunchBox(scale) {
        scenario(std::move(runs));
        steam = world.start_steam();
        EXPECT_TRUE(world.wait_for_event("steam", "logged_in"));
        before = world.snapshot_files();
    }
    std::shared_ptr<platform::ChildProcess> steam;
    FileSnapshot before;

    // Call this only once the race is over and its files are restored; while a race runs, the
    // backup exists and the AI app is isolated, so the checks would fail.
    void expect_files_put_back() const {
        // The race ini is dropped from both sides, so what a launch leaves in it does not count as
        // a difference.
        EXPECT_EQ(describe_differences(without_race_ini(before), without_race_ini(world.snapshot_files())), "");
        EXPECT_FALSE(backup_exists());
        EXPECT_TRUE(smart_ai_loaded());
    }
};

// ---------------------------------------------------------------- the relaunch through Steam

struct RelaunchCase {
    const char* name;
    bool exit_status_stand_in;  // the stand-in Steam reports the replacement's own code
    // This is 0 when the replacement's own code cannot be learned, and otherwise the 7 it really
    // ends with.
    std::int64_t expected_exit;
};

// googletest finds this overload by argument lookup and prints the case's name in its messages,
// where it would otherwise dump the bytes of the struct.
void PrintTo(const RelaunchCase& c, std::ostream* os) { *os << c.name; }

class ImmediateRelaunch : public ::testing::TestWithParam<RelaunchCase> {};

TEST_P(ImmediateRelaunch, TheReplacementIsTrackedAndItsExitReported) {
    // The skip stands before the box, so a build without the switches starts no processes.
    if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
    const RelaunchCase& c = GetParam();
    // There is one entry per start of the game. The first start hands over at once and its
    // replacement comes 300 ms later; that second start runs for 800 ms and ends with code 7.
    RaceBox box(json::array({{{"relaunch", {{"mode", "now"}, {"replacement_delay_ms", 300}}}},
                             {{"end", {{"after_ms", 800}, {"how", "exit"}, {"code", 7}}}}}),
                "0.75");
    ScopedEnv env;
    env.set("QUELVAR_TEST_EXIT_STATUS_DIR",
            c.exit_status_stand_in ? std::optional<std::string>(box.world.exit_status_dir().string()) : std::nullopt);
    auto deps = box.deps();
    // The launcher has to meet a first process that has already ended, which the log line about
    // the immediate exit depends on. The box's usual spawn is replaced so that this does not hang
    // on timing.
    deps.spawn = spawn_and_wait_for_end;

    LogCapture log;
    auto launcher = std::make_shared<session::DirectLauncher>(deps);
    auto calls = Calls::make();
    // The exit callback is given the launcher and the box so that it can note the tracking, the
    // assists and the AI app at the moment it is called; the checks on exit below read those
    // notes, not the later state.
    const auto outcome =
        launcher->launch_race_direct(box.context(), 10, {}, calls->on_started(), calls->on_exit(launcher, box));
    ASSERT_TRUE(outcome.ok) << outcome.error_code << outcome.error << "\n" << log.text();
    // The replacement runs by now; its own record of its start may still be on its way.
    ASSERT_TRUE(box.world.wait_for_event("game", "start", 2));
    const auto starts = box.world.events("game", "start");
    // This must be fatal, because the next lines index both entries.
    ASSERT_EQ(starts.size(), 2u);
    const std::int64_t first = starts[0]["pid"];
    const std::int64_t replacement = starts[1]["pid"];
    // The launch does not return until it has settled on the replacement, so the caller never gets
    // the id of the process that handed over.
    EXPECT_EQ(launched_pid(outcome), replacement);
    EXPECT_EQ(launcher->get_active_simulator_pid(), replacement);
    EXPECT_TRUE(log.contains("Initial proc exited immediately with code 0; checking DRM replacement PID..."));
    EXPECT_TRUE(log.contains("[DIRECT LAUNCHER] Replacement acs.exe PID detected: " + std::to_string(replacement)));
    // Only one start is announced, and it is the replacement's: the short-lived first process is
    // not reported to the caller.
    ASSERT_EQ(calls->started().size(), 1u);
    EXPECT_EQ(calls->started()[0].first, replacement);
    EXPECT_NE(first, replacement);
    EXPECT_FALSE(box.smart_ai_loaded());

    const auto exit = calls->wait_exit();
    ASSERT_TRUE(exit) << log.text();
    EXPECT_EQ(exit->code, c.expected_exit);
    // These three values were noted inside the callback, so they prove an order: tracking is
    // dropped and the player's settings are back before the caller hears that the race ended.
    EXPECT_FALSE(exit->race_active);
    EXPECT_EQ(exit->assists, kPlayerAssists);
    EXPECT_TRUE(exit->smart_ai_loaded);
    box.expect_files_put_back();
    EXPECT_TRUE(box.world.zombies().empty());
}

// The lambda turns each case's name into part of the test name, where googletest accepts only
// letters, digits and underscores. A new case therefore needs a name without spaces or dashes, and
// a different one from the others.
INSTANTIATE_TEST_SUITE_P(Session, ImmediateRelaunch,
                         ::testing::Values(RelaunchCase{"ReplacementCodeUnknowable", false, 0},
                                           RelaunchCase{"ReplacementCodeFromSteam", true, 7}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DirectLaunchExitMonitor, AdoptsOneLaterReplacementAndReportsItsExit) {
    if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
    // Here the first game lives for 400 ms before it hands over, so the launch has already
    // returned its id. The replacement follows 200 ms later and runs for 600 ms, which leaves the
    // watcher to find and adopt it.
    RaceBox box(json::array({{{"relaunch", {{"mode", "after_ms"}, {"after_ms", 400}, {"replacement_delay_ms", 200}}}},
                             {{"end", {{"after_ms", 600}, {"how", "exit"}, {"code", 9}}}}}),
                "0.75");
    ScopedEnv env{{"QUELVAR_TEST_EXIT_STATUS_DIR", box.world.exit_status_dir().string()}};

    LogCapture log;
    auto launcher = std::make_shared<session::DirectLauncher>(box.deps());
    auto calls = Calls::make();
    const auto outcome =
        launcher->launch_race_direct(box.context(), 10, {}, calls->on_started(), calls->on_exit(launcher, box));
    ASSERT_TRUE(outcome.ok) << outcome.error_code << outcome.error << "\n" << log.text();
    const std::int64_t first = launched_pid(outcome);

    ASSERT_TRUE(calls->wait_started(2)) << log.text();
    const auto started = calls->started();
    const std::int64_t replacement = started[1].first;
    // The first start is announced on the caller's own thread, from within the launch call. The
    // adopted one comes from another thread, so a callback has to cope with both.
    EXPECT_EQ(started[0], std::make_pair(first, std::this_thread::get_id()));
    EXPECT_NE(replacement, first);
    EXPECT_NE(started[1].second, std::this_thread::get_id());
    // The test polls because another thread changes the tracked id, and the announcement alone
    // does not prove that the change is already visible here.
    EXPECT_TRUE(eventually([&] { return launcher->get_active_simulator_pid() == replacement; }));
    // The new game still runs without the isolated app.
    EXPECT_FALSE(box.smart_ai_loaded());

    const auto exit = calls->wait_exit();
    ASSERT_TRUE(exit) << log.text();
    // The replacement's code can be read because the environment names the exit status folder; in
    // the parameterised test above, the case without that folder gets 0 instead.
    EXPECT_EQ(exit->code, 9);
    EXPECT_FALSE(exit->race_active);
    EXPECT_TRUE(exit->smart_ai_loaded);
    EXPECT_TRUE(
        log.contains("[DIRECT LAUNCHER] Replacement acs.exe PID detected in monitor: " + std::to_string(replacement)));
    EXPECT_TRUE(
        log.contains("[DIRECT LAUNCHER] Simulator (PID " + std::to_string(replacement) + ") exited with code 9."))
        << log.text();
    // A count of one straight after the first callback would prove little, so a second call is
    // given 200 ms to show up.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(calls->exit_count(), 1u);
    box.expect_files_put_back();
}

// ---------------------------------------------------------------- termination

struct TerminationCase {
    const char* name;
    json on_sigterm;
    // True when the launcher is expected to log that it had to force the end.
    bool forced;
    std::int64_t exit_code;
    const char* journaled;  // what the game made of the close request
};

void PrintTo(const TerminationCase& c, std::ostream* os) { *os << c.name; }

class DirectLaunchTermination : public ::testing::TestWithParam<TerminationCase> {};

TEST_P(DirectLaunchTermination, EndsTheGameAndPutsTheSettingsBack) {
    if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
    const TerminationCase& c = GetParam();
    // The run has no "end" entry, so the game goes on until it is told to close.
    RaceBox box(json::array({{{"on_sigterm", c.on_sigterm}}}), "0.5");

    LogCapture log;
    auto launcher = std::make_shared<session::DirectLauncher>(box.deps());
    auto calls = Calls::make();
    const auto outcome =
        launcher->launch_race_direct(box.context(), 10, {}, calls->on_started(), calls->on_exit(launcher, box));
    ASSERT_TRUE(outcome.ok) << outcome.error_code << outcome.error << "\n" << log.text();
    const std::int64_t pid = launched_pid(outcome);
    // Waiting for this event makes sure that the game is past its start, so the close request
    // reaches a game that can answer it as the case describes.
    ASSERT_TRUE(box.world.wait_for_event("game", "lua_apps"));

    // A second race is refused while this one is tracked, before anything is looked at.
    const auto again = launcher->launch_race_direct(box.context(), 10);
    // The refusal still carries the id of the running race, and the count of starts below shows
    // that no second process was spawned for it.
    EXPECT_EQ(again.error_code, "already_running");
    EXPECT_EQ(launched_pid(again), pid);
    EXPECT_TRUE(log.contains("[DIRECT LAUNCHER] Race already active with PID " + std::to_string(pid) + "."));
    EXPECT_EQ(box.world.events("game", "start").size(), 1u);

    const auto terminated = launcher->terminate_active_race();
    EXPECT_TRUE(terminated.terminated);
    EXPECT_EQ(terminated.error, "");
    // From here to the check on the AI app nothing waits: the restore must be finished when the
    // termination returns, whether or not the watcher has run its last step.
    EXPECT_FALSE(launcher->is_race_active());
    EXPECT_EQ(box.assists(), kPlayerAssists);
    EXPECT_TRUE(box.smart_ai_loaded());
    EXPECT_TRUE(log.contains("[DIRECT LAUNCHER] Terminating active race session (PID " + std::to_string(pid) + ")..."));
    // Comparing with the flag tests both directions: the warning must appear for the game that
    // ignores the request and must not appear for the one that obeys.
    EXPECT_EQ(log.contains("[warning] [DIRECT LAUNCHER] acs.exe (PID " + std::to_string(pid) +
                           ") did not exit on WM_CLOSE; forcing termination..."),
              c.forced)
        << log.text();
    EXPECT_TRUE(box.world.wait_for_event("game", c.journaled));

    const auto exit = calls->wait_exit();
    ASSERT_TRUE(exit) << log.text();
    EXPECT_EQ(exit->code, c.exit_code);
    EXPECT_FALSE(exit->race_active);
    // The termination and the watcher both deal with the end of the same race, so this pause is
    // there to catch an exit reported twice.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(calls->exit_count(), 1u);
    EXPECT_TRUE(box.games().empty());
    EXPECT_TRUE(box.world.zombies().empty());
    box.expect_files_put_back();
}

// A game that answers with "exit0" ends by itself with code 0 and journals "sigterm". One that
// ignores the request journals "sigterm_ignored", is ended by force and reports code 1.
INSTANTIATE_TEST_SUITE_P(Session, DirectLaunchTermination,
                         ::testing::Values(TerminationCase{"GameClosesWhenAsked", "exit0", false, 0, "sigterm"},
                                           TerminationCase{"GameIgnoresTheCloseRequest", "ignore", true, 1,
                                                           "sigterm_ignored"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DirectLaunchIdleTermination, WithoutATrackedRaceOnlyTheLastLaunchsFoldersAreRestored) {
    if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
    RaceBox box(json::array({{{"end", {{"after_ms", 200}, {"how", "exit"}, {"code", 4}}}}}), "0.25");

    // Never launched: nothing to do.
    auto launcher = std::make_shared<session::DirectLauncher>(box.deps());
    const auto idle = launcher->terminate_active_race();
    // Having nothing to terminate is not an error: the flag is false and the error text stays
    // empty.
    EXPECT_FALSE(idle.terminated);
    EXPECT_EQ(idle.error, "");
    // This comparison keeps the race ini in, since without a launch not even that file may change.
    EXPECT_EQ(describe_differences(box.before, box.world.snapshot_files()), "");

    auto calls = Calls::make();
    const auto outcome = launcher->launch_race_direct(box.context(), 10, {}, {}, calls->on_exit(launcher, box));
    ASSERT_TRUE(outcome.ok) << outcome.error_code << outcome.error;
    // The race must be over before the leftovers are written; otherwise the watcher's own restore
    // could remove them and the termination would have nothing to prove.
    ASSERT_TRUE(calls->wait_exit());

    // What a watcher that never ran its last step would leave behind.
    write_file(box.world.cfg_dir() / "assists.ini.qv_backup", kPlayerAssists);
    // The live file now differs from the backup made above, so only a real restore can bring the
    // player's assists back.
    write_file(box.world.cfg_dir() / "assists.ini", "[ASSISTS]\nABS=1\n");
    const auto isolation = quelvar::ai_guard::isolate_conflicting_ai_mods(box.world.game_folder(),
                                                                          box.world.cfg_dir().string(), box.guard);
    // These two assertions make sure that the isolation really took something away, so the later
    // check that the AI app is loaded cannot pass by default.
    ASSERT_FALSE(isolation.generation().empty());
    ASSERT_FALSE(box.smart_ai_loaded());

    // No race is tracked, so the result is again false, yet the folders known from the last launch
    // are still put back.
    const auto after_race = launcher->terminate_active_race();
    EXPECT_FALSE(after_race.terminated);
    EXPECT_EQ(after_race.error, "");
    box.expect_files_put_back();
}

TEST(DirectLaunchCallbacks, FailingCallbacksAreLoggedAndEndNothing) {
    if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
    RaceBox box(json::array({{{"end", {{"after_ms", 300}, {"how", "exit"}, {"code", 2}}}}}), "0.25");
    LogCapture log;
    auto launcher = std::make_shared<session::DirectLauncher>(box.deps());
    // The counter is shared with the callback by value because the callback runs on the watcher's
    // thread, which may outlast this function if an assertion returns early.
    auto ended = std::make_shared<std::atomic<int>>(0);
    const auto outcome = launcher->launch_race_direct(
        box.context(), 10, {}, [](std::int64_t) { throw std::runtime_error("boom"); },
        [ended](std::int64_t) {
            // Counting comes before the throw, so the call is recorded even though it fails; a
            // retry after the error would raise the count to 2.
            ++*ended;
            throw std::runtime_error("bang");
        });
    // An exception from the started callback is logged and does not turn the launch into a
    // failure.
    EXPECT_TRUE(outcome.ok) << outcome.error_code << outcome.error;
    EXPECT_EQ(outcome.error_code, "ok");
    EXPECT_TRUE(log.contains("[error] [DIRECT LAUNCHER] on_started callback error: boom")) << log.text();
    ASSERT_TRUE(eventually([&] { return log.contains("Error executing on_exit callback: bang"); })) << log.text();
    EXPECT_EQ(ended->load(), 1);
    EXPECT_FALSE(launcher->is_race_active());
    box.expect_files_put_back();
}

// ---------------------------------------------------------------- a watcher that cannot start

TEST(DirectLaunchExitMonitor, ALaunchWhoseWatcherCannotStartLeavesNoRaceTracked) {
    if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
    RaceBox box(json::array({json::object()}), "0.25");
    auto deps = box.deps();
    // The first watcher cannot be started; later ones can.
    auto failures = std::make_shared<std::atomic<int>>(1);
    deps.start_monitor = [failures](std::function<void()> body) {
        // The counter starts at 1. The first call gets 1 back and throws, leaving 0; the second
        // gets 0 back and starts a real thread, which is what the retry below needs.
        if (failures->fetch_sub(1) > 0)
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again), "thread");
        std::thread(std::move(body)).detach();
    };
    auto launcher = std::make_shared<session::DirectLauncher>(deps);
    auto calls = Calls::make();
    const auto outcome = launcher->launch_race_direct(box.context(), 10, {}, calls->on_started());
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error_code, "launch_error");
    // Only the start of the text is compared, because the system error adds the platform's own
    // wording after "thread".
    EXPECT_TRUE(outcome.error.starts_with("could not start the exit monitor: thread")) << outcome.error;
    EXPECT_FALSE(launcher->is_race_active());
    EXPECT_TRUE(launcher->active_cfg_dir().empty());
    // The start is not announced for a launch that fails at the watcher, so the caller is never
    // told of a race it would hear no end of.
    EXPECT_TRUE(calls->started().empty());
    box.expect_files_put_back();

    // The game nothing would watch is ended with the launch, and the next launch is not
    // turned away.
    ASSERT_TRUE(eventually([&] { return box.games().empty(); }));
    const auto retry = launcher->launch_race_direct(box.context(), 10);
    // If any tracking had stayed behind, this launch would be refused as already running.
    EXPECT_TRUE(retry.ok) << retry.error_code << retry.error;
    EXPECT_TRUE(launcher->terminate_active_race().terminated);
    box.expect_files_put_back();
}

// ---------------------------------------------------------------- a watcher that finishes late

// Holds the watchers' looks at the game list, once armed, until it is opened: a watcher's look
// for a replacement that a busy machine delays until a newer launch's game runs. The test's own
// thread is never held; its first look that finds no game at all, once armed, waits until a
// watcher is held, so that watcher is inside its look before the termination is done.
class WatcherLookGate : public std::enable_shared_from_this<WatcherLookGate> {
public:
    // Kept alive by the finder: detached watchers may outlive a failed test.
    platform::ProcessFinder wrap(platform::ProcessFinder finder) {
        return [self = shared_from_this(), finder = std::move(finder),
                test_thread = std::this_thread::get_id()](std::string_view name) {
            return self->look(finder, test_thread, name);
        };
    }
    void arm() { set([this] { armed_ = true; }); }
    void open() { set([this] { open_ = true; }); }
    int held() const {
        std::lock_guard lock(mutex_);
        return held_;
    }

private:
    std::vector<std::int64_t> look(const platform::ProcessFinder& finder, std::thread::id test_thread,
                                   std::string_view name) {
        std::unique_lock lock(mutex_);
        // Looks for other program names, and looks made before arming or after opening, go
        // straight through to the real finder.
        if (armed_ && !open_ && name == session::ACS_EXE_NAME) {
            if (std::this_thread::get_id() != test_thread) {
                ++held_;
                changed_.notify_all();
                changed_.wait(lock, [this] { return open_; });
            } else if (platform::find_pids(finder, name).empty()) {
                // The 30 s limit keeps a watcher that never looks from hanging the test; the check
                // on held() then reports it as a failure.
                changed_.wait_for(lock, 30s, [this] { return held_ > 0; });
            }
        }
        // The lock is released before the real look, so threads do not block each other while
        // searching. The list is read after the wait, so a held watcher sees the games of the
        // moment the gate opened, not those from when it began to look.
        lock.unlock();
        return platform::find_pids(finder, name);
    }
    // The flag is changed under the mutex and then announced, so a thread about to wait cannot
    // miss the change.
    void set(const std::function<void()>& change) {
        std::lock_guard lock(mutex_);
        change();
        changed_.notify_all();
    }
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool armed_ = false;
    bool open_ = false;
    // This counts the watchers that were ever held and does not go down when the gate opens.
    int held_ = 0;
};

TEST(DirectLaunchExitMonitor, AWatcherFinishingAfterANewerLaunchLeavesThatRaceAlone) {
    if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
    // The first game closes when asked, with code 0, so its watcher looks for a replacement;
    // that look is held until the newer game runs. The second runs until it is ended.
    RaceBox box(json::array({{{"on_sigterm", "exit0"}}, {{"on_sigterm", "exit0"}}}), "1.0");
    LogCapture log;
    const auto gate = std::make_shared<WatcherLookGate>();
    auto deps = box.deps();
    // The finder must be wrapped before the launcher gets its dependencies, so that its watchers'
    // looks pass through the gate.
    deps.find_pids = gate->wrap(deps.find_pids);
    auto launcher = std::make_shared<session::DirectLauncher>(deps);
    auto first_calls = Calls::make();
    const auto first = launcher->launch_race_direct(box.context(), 10, {}, first_calls->on_started(),
                                                    first_calls->on_exit(launcher, box));
    ASSERT_TRUE(first.ok) << first.error_code << first.error << "\n" << log.text();
    ASSERT_TRUE(box.world.wait_for_event("game", "lua_apps"));
    // Arming waits until the first launch is complete, so its own looks are not delayed, and comes
    // before the termination, so the watcher's look for a replacement is caught.
    gate->arm();
    // The result is kept and asserted only after the guard below exists. A fatal assertion returns
    // at once, and without the guard it would leave the watcher blocked for good.
    const bool terminated = launcher->terminate_active_race().terminated;
    // Whatever fails from here on, the held watcher must go on to its end.
    struct OpenAtEnd {
        std::shared_ptr<WatcherLookGate> gate;
        // On the normal path the gate is already open by now; opening it again just sets the same
        // flag.
        ~OpenAtEnd() { gate->open(); }
    } open_at_end{gate};
    ASSERT_TRUE(terminated);
    EXPECT_EQ(gate->held(), 1) << "the first watcher was inside its look for a replacement";

    auto second_calls = Calls::make();
    // This launch runs on the test's thread and is not held. Where it finds no game it would wait
    // for a held watcher, but there is one already, so it goes on at once.
    const auto second = launcher->launch_race_direct(box.context(), 10, {}, second_calls->on_started(),
                                                     second_calls->on_exit(launcher, box));
    ASSERT_TRUE(second.ok) << second.error_code << second.error << "\n" << log.text();
    const std::string race_assists = box.assists();
    // The newer game is the only one in the list, so it is exactly what the first watcher will
    // find when it is let go.
    ASSERT_EQ(box.games(), std::vector<std::int64_t>{launched_pid(second)});
    gate->open();

    // The first watcher ends without taking the newer game for a replacement of its own, and
    // the newer race keeps its tracking, its assists and its isolation.
    const auto first_exit = first_calls->wait_exit(5s);
    ASSERT_TRUE(first_exit) << log.text();
    EXPECT_EQ(first_exit->code, 0);
    // Unlike in the other tests this is true: the tracking seen when the first race's exit is
    // reported belongs to the second race.
    EXPECT_TRUE(first_exit->race_active);
    EXPECT_EQ(launcher->get_active_simulator_pid(), std::optional<std::int64_t>(launched_pid(second)));
    EXPECT_EQ(box.assists(), race_assists);
    // Without this the comparison above would prove nothing, because a restore by the first
    // watcher would give the same text.
    EXPECT_NE(race_assists, kPlayerAssists);
    // The backup has to survive the first watcher, since the end of the second race restores the
    // player's assists from it.
    EXPECT_TRUE(box.backup_exists());
    EXPECT_FALSE(box.smart_ai_loaded());
    EXPECT_EQ(second_calls->started().size(), 1u);
    EXPECT_EQ(first_calls->started().size(), 1u) << "the newer game was not adopted";
    EXPECT_FALSE(log.contains("Replacement acs.exe PID detected in monitor")) << log.text();

    ASSERT_TRUE(launcher->terminate_active_race().terminated);
    ASSERT_TRUE(second_calls->wait_exit());
    EXPECT_TRUE(eventually([&] { return box.games().empty(); }));
    box.expect_files_put_back();
}

// ---------------------------------------------------------------- the Proton form

TEST(DirectLaunchProton, TheGameRunByProtonIsFoundByItsWindowsPath) {
    if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
    RaceBox box(json::array({{{"on_sigterm", {{"code", 3}}}}}), "0.25");
    // A Windows build of the game in a Steam library, and the player's own Proton: its run
    // command records what it was given, then becomes the (fake) game, whose first argument is
    // then its Windows path.
    write_file(box.world.acs_exe(), "MZ a Windows program");
    const fs::path library = box.world.root() / "library";
    fs::create_directories(library / "steamapps/common");
    const fs::path game = library / "steamapps/common/assettocorsa";
    // The link makes the game folder appear inside the library. The path handed to Proton keeps
    // the link, while the script's "pwd -P" resolves it, which is why the expected folder below is
    // the canonical one.
    fs::create_directory_symlink(box.world.game_folder(), game);
    const fs::path proton = box.world.root() / "proton";
    const fs::path record = box.world.root() / "proton_record";
    // The script writes the arguments first and the environment second. Its exec then replaces the
    // shell without a new process, so the id the launcher spawned stays valid for the game, and
    // "-a" sets the first argument the enumeration looks at.
    write_file(proton,
               "#!/bin/bash\n"
               "printf '%s\\n' \"$@\" > '" +
                   record.string() +
                   ".args'\n"
                   "printf '%s\\n' \"$STEAM_COMPAT_DATA_PATH\" \"$(pwd -P)\" \"$SteamAppId\" > '" +
                   record.string() +
                   ".env'\n"
                   "exec -a 'Z:\\games\\assettocorsa\\acs.exe' '" +
                   quelvar::testing::fake_world_program().string() + "'\n");
    fs::permissions(proton, fs::perms::owner_all);
    auto deps = box.deps();
    // The lambda holds its own copies of the environment and the path, and each call adds the
    // Proton entry to a fresh copy, so the box's environment stays unchanged.
    deps.base_environment = [environment = box.world.environment(), proton] {
        platform::Environment copy = environment;
        platform::set_environment_entry(copy, "QUELVAR_PROTON", proton.string());
        return copy;
    };

    auto launcher = std::make_shared<session::DirectLauncher>(deps);
    auto calls = Calls::make();
    const auto outcome = launcher->launch_race_direct(box.context(), 10, game, {}, calls->on_exit(launcher, box));
    ASSERT_TRUE(outcome.ok) << outcome.error_code << outcome.error;
    const std::int64_t pid = launched_pid(outcome);
    // The arguments file is written before this one, so once this has content both can be read.
    ASSERT_TRUE(eventually([&] { return read_file(record.string() + ".env") != ""; }));
    EXPECT_EQ(read_file(record.string() + ".args"), "run\n" + (game / "acs.exe").string() + "\n");
    // The expected data folder is derived from the game's path: the library that holds
    // steamapps/common/assettocorsa also holds steamapps/compatdata, with the app id as the folder
    // name.
    EXPECT_EQ(read_file(record.string() + ".env"), (library / "steamapps/compatdata/244210").string() + "\n" +
                                                       fs::canonical(box.world.game_folder()).string() + "\n244210\n");

    // The game itself ran in its folder with the Steam environment and read the race's files.
    ASSERT_TRUE(box.world.wait_for_event("game", "lua_apps"));
    const auto start = box.world.events("game", "start");
    ASSERT_EQ(start.size(), 1u);
    EXPECT_EQ(start[0]["argv"][0], "Z:\\games\\assettocorsa\\acs.exe");
    EXPECT_EQ(start[0]["env"]["SteamAppId"], "244210");
    EXPECT_EQ(start[0]["env"]["STEAM_COMPAT_DATA_PATH"], (library / "steamapps/compatdata/244210").string());
    EXPECT_FALSE(box.world.events("game", "race_ini").empty());

    // Found by its first argument: a launcher that does not track it still sees it running.
    ASSERT_TRUE(eventually([&] { return box.games() == std::vector<std::int64_t>{pid}; }));
    // This launcher has no race of its own, so its refusal can only come from the list of running
    // games.
    session::DirectLauncher other(box.deps());
    const auto refused = other.launch_race_direct(box.context(), 10);
    EXPECT_EQ(refused.error_code, "already_running");
    EXPECT_EQ(launched_pid(refused), pid);

    EXPECT_TRUE(launcher->terminate_active_race().terminated);
    const auto exit = calls->wait_exit();
    ASSERT_TRUE(exit);
    // The game kept the id of the process that was spawned, so its own code arrives without the
    // exit status folder.
    EXPECT_EQ(exit->code, 3);
    EXPECT_TRUE(box.games().empty());
    // The full file comparison is not used here, because this test replaced acs.exe after the box
    // took its snapshot; only the player's own settings are checked.
    EXPECT_TRUE(box.smart_ai_loaded());
    EXPECT_EQ(box.assists(), kPlayerAssists);
}

}  // namespace
