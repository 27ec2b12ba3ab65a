// Programs started and followed to their end on the real system: how each ended, what it was
// started with, that nothing is left behind, and watching processes that are not ours.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "core/values.h"
#include "fixtures/program_runs.h"
#include "fixtures/scoped_env.h"
#include "fixtures/temp_dir.h"
#include "fixtures/test_paths.h"
#include "fixtures/wait_clock.h"
#include "platform/child_process.h"
#include "platform/process.h"
#include "platform/process_list.h"

namespace fs = std::filesystem;
namespace platform = quelvar::platform;
using namespace std::chrono_literals;
using quelvar::testing::make_dir;
using quelvar::testing::read_file;
using quelvar::testing::ScopedEnv;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;
using quelvar::testing::entry::eventually;
using quelvar::testing::entry::seconds_since;

namespace {

const platform::Environment kPlainEnv = {"PATH=/usr/bin:/bin"};
// How long anything here may take to settle before the test calls it a fault: what is waited
// for comes in milliseconds, and the rest is room for a machine busy with other work.
constexpr auto kSettle = 10000ms;

// Ends a child a failing test left running, so that it does not outlive the test.
class Started {
public:
    explicit Started(platform::ChildSpawn spawn) : spawn_(std::move(spawn)) {}
    ~Started() {
        if (spawn_.process && !spawn_.process->exit_code()) {
            std::ignore = platform::force_process_end(spawn_.process->pid());
            std::ignore = spawn_.process->wait_for(2000ms);
        }
    }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    explicit operator bool() const { return static_cast<bool>(spawn_); }
    const std::string& error() const { return spawn_.error; }
    platform::ChildProcess& operator*() const { return *spawn_.process; }
    platform::ChildProcess* operator->() const { return spawn_.process.get(); }
    const std::shared_ptr<platform::ChildProcess>& shared() const { return spawn_.process; }

private:
    platform::ChildSpawn spawn_;
};

Started start_shell(const std::string& script, const fs::path& working_dir) {
    return Started(platform::spawn_child("/bin/sh", {"sh", "-c", script}, working_dir, kPlainEnv));
}

// The process state letter from /proc, or nothing when the id names no process.
std::optional<char> process_state(pid_t pid) {
    const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size()) return std::nullopt;
    return stat[close + 2];
}

struct EndCase {
    const char* name;
    const char* script;
    std::int64_t code;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class ChildProcessEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(ChildProcessEnd, ReportsTheCodeTheCrashRulesCompareToEveryoneWhoAsks) {
    const auto& c = GetParam();
    TempDir dir;
    Started child = start_shell(c.script, dir.path());
    ASSERT_TRUE(child) << child.error();
    EXPECT_EQ(child->wait_for(kSettle), c.code);
    EXPECT_EQ(child->exit_code(), c.code);
    EXPECT_EQ(child->wait(), c.code);
    // Collected by its reaper already: the answer must come from there, not from a second wait.
    EXPECT_EQ(platform::wait_for_process_exit_code(child->pid()), c.code);
    EXPECT_EQ(platform::find_child(child->pid()), child.shared());
}

INSTANTIATE_TEST_SUITE_P(Platform, ChildProcessEnd,
                         ::testing::Values(EndCase{"OwnExitCode", "exit 3", 3}, EndCase{"CleanExit", "exit 0", 0},
                                           EndCase{"SegmentationFault", "kill -SEGV $$",
                                                   platform::EXIT_CODE_ACCESS_VIOLATION},
                                           EndCase{"Abort", "kill -ABRT $$", platform::EXIT_CODE_STACK_BUFFER_OVERRUN},
                                           EndCase{"Terminated", "kill -TERM $$", platform::EXIT_CODE_TERMINATED}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChildProcess, WaitingByIdBlocksUntilTheChildEndsAndSharesItsCodeWithOtherWaiters) {
    TempDir dir;
    Started child = start_shell("sleep 0.3; exit 7", dir.path());
    ASSERT_TRUE(child) << child.error();
    std::optional<std::int64_t> other;
    std::thread waiter([&] { other = child->wait(); });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(platform::wait_for_process_exit_code(child->pid()), 7);
    EXPECT_GE(seconds_since(started), 0.2);
    waiter.join();
    EXPECT_EQ(other, 7);
}

struct SignalCase {
    const char* name;
    bool (*send)(std::int64_t pid);
    std::int64_t code;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class ChildProcessSignal : public ::testing::TestWithParam<SignalCase> {};

// The child answers a polite close with its own code; a forced end leaves it no say.
TEST_P(ChildProcessSignal, ClosesPolitelyOrForcesTheEnd) {
    const auto& c = GetParam();
    TempDir dir;
    Started child = start_shell("trap 'exit 5' TERM; : > ready; while :; do sleep 0.05; done", dir.path());
    ASSERT_TRUE(child) << child.error();
    ASSERT_TRUE(eventually([&] { return fs::exists(dir / "ready"); }, kSettle));
    EXPECT_EQ(child->wait_for(100ms), std::nullopt);
    EXPECT_TRUE(c.send(child->pid()));
    EXPECT_EQ(child->wait_for(kSettle), c.code);
    // Once it has been collected, there is nothing left to signal.
    EXPECT_FALSE(c.send(child->pid()));
}

INSTANTIATE_TEST_SUITE_P(Platform, ChildProcessSignal,
                         ::testing::Values(SignalCase{"CloseRequest", &platform::request_process_close, 5},
                                           SignalCase{"ForcedEnd", &platform::force_process_end,
                                                      platform::EXIT_CODE_TERMINATED}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChildProcess, StartsWithSignalsAtTheirDefaultsWhateverOursAre) {
    TempDir dir;
    // This thread blocks the close signal and the whole program ignores it: a child that kept
    // either would never hear a close request.
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigset_t old_mask;
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &term, &old_mask), 0);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction old_action {};
    ASSERT_EQ(::sigaction(SIGTERM, &ignore, &old_action), 0);
    Started child(platform::spawn_child("/bin/sleep", {"sleep", "30"}, dir.path(), kPlainEnv));
    ::sigaction(SIGTERM, &old_action, nullptr);
    ::pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
    ASSERT_TRUE(child) << child.error();

    EXPECT_TRUE(platform::request_process_close(child->pid()));
    EXPECT_EQ(child->wait_for(kSettle), platform::EXIT_CODE_TERMINATED);
}

std::vector<std::string> split_at_nul(const std::string& bytes) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const auto end = bytes.find('\0', start);
        parts.push_back(bytes.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return parts;
}

TEST(ChildProcess, RunsInItsFolderWithExactlyTheGivenEnvironmentArgumentsAndOurStandardStreamsOnly) {
    TempDir dir;
    const fs::path work = make_dir(dir / "game dir ü");
    // A descriptor of ours that is not close-on-exec: a plain exec would pass it on.
    const int leaked = ::open((dir / "ours.txt").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(leaked, 0);
    const platform::Environment env = {"PATH=/usr/bin:/bin", "GAME_VAR=two words", "EMPTY=", "UTF=ü=1"};
    const std::vector<std::string> argv = {"sleep-as-named", "30"};
    Started child(platform::spawn_child("/bin/sleep", argv, work, env));
    ::close(leaked);
    ASSERT_TRUE(child) << child.error();

    const fs::path proc = "/proc/" + std::to_string(child->pid());
    // The system fills these in while the program is still being loaded, and the loader opens
    // files of its own for a moment: look once it has settled.
    // Until the child has run exec it still shows our own command line and environment.
    EXPECT_TRUE(eventually([&] { return split_at_nul(read_file(proc / "cmdline")) == argv; }, kSettle));
    EXPECT_TRUE(eventually([&] { return split_at_nul(read_file(proc / "environ")) == env; }, kSettle));
    EXPECT_EQ(split_at_nul(read_file(proc / "environ")), env);
    EXPECT_EQ(split_at_nul(read_file(proc / "cmdline")), argv);
    EXPECT_EQ(fs::read_symlink(proc / "cwd"), work);
    // A descriptor of ours that went along would stay for good.
    const auto descriptors = [&] {
        std::map<std::string, fs::path> targets;
        std::error_code ec;
        for (fs::directory_iterator it(proc / "fd", ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
            std::error_code link_ec;
            targets[it->path().filename().string()] = fs::read_symlink(it->path(), link_ec);
        }
        return targets;
    };
    // The loader opens the C library, maps it and closes it again: once the library shows among
    // the mappings with only three descriptors left, what remains is what the child keeps.
    const auto loaded = [&] { return read_file(proc / "maps").find("libc") != std::string::npos; };
    EXPECT_TRUE(eventually([&] { return loaded() && descriptors().size() == 3; }, kSettle));
    const auto targets = descriptors();
    std::map<std::string, fs::path> ours;
    for (const std::string fd : {"0", "1", "2"}) ours[fd] = fs::read_symlink("/proc/self/fd/" + fd);
    EXPECT_EQ(targets, ours);
}

TEST(ChildProcessFault, OneStartedApartHasASessionAndStreamsOfItsOwnAndIsStillCollected) {
    std::map<std::string, std::string> ours;
    for (const std::string fd : {"0", "1", "2"}) ours[fd] = fs::read_symlink("/proc/self/fd/" + fd).string();
    const std::map<std::string, std::string> null_streams = {
        {"0", "/dev/null"}, {"1", "/dev/null"}, {"2", "/dev/null"}};
    struct Case {
        const char* name;
        platform::ChildStanding standing;
        bool session_leader;
        std::map<std::string, std::string> fds;
    };
    const Case cases[] = {
        {"ours", platform::ChildStanding::ours, false, ours},
        // What outlives us holds no terminal or pipe of ours, and our hang-up does not reach it.
        {"apart", platform::ChildStanding::apart, true, null_streams},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path record = dir / "record.json";
        Started child(platform::spawn_child(quelvar::test_paths::argv_recorder(), {"recorder"}, dir.path(),
                                            {"RECORDER_OUTPUT=" + record.string()}, c.standing));
        ASSERT_TRUE(child) << child.error();
        EXPECT_TRUE(eventually([&] { return child->exit_code().has_value(); }, kSettle));
        EXPECT_EQ(child->exit_code(), 0);
        const auto facts = nlohmann::json::parse(read_file(record), nullptr, false);
        ASSERT_TRUE(facts.is_object()) << read_file(record);
        EXPECT_EQ(facts["session_leader"], c.session_leader);
        const auto fds = facts["fds"].get<std::map<std::string, std::string>>();
        EXPECT_EQ(fds, c.fds);
    }
}

TEST(ChildProcess, ItsReaperCollectsItWithoutAnyoneWaiting) {
    TempDir dir;
    Started child(platform::spawn_child("/bin/true", {"true"}, dir.path(), kPlainEnv));
    ASSERT_TRUE(child) << child.error();
    const pid_t pid = child->pid();
    // Gone from the process table, not lingering as a zombie. (Should the id be reused at once,
    // the newcomer is no zombie of ours either.)
    const auto collected = [&] {
        const auto state = process_state(pid);
        return state != 'Z' && state != 'X' && child->exit_code().has_value();
    };
    EXPECT_TRUE(eventually(collected, kSettle)) << "state " << process_state(pid).value_or('-');
    EXPECT_EQ(child->exit_code(), 0);
}

TEST(ChildProcess, TimedWaitAndWatchSeeARunningChildThenItsEnd) {
    TempDir dir;
    Started child(platform::spawn_child("/bin/sleep", {"sleep", "30"}, dir.path(), kPlainEnv));
    ASSERT_TRUE(child) << child.error();
    const auto watch = platform::open_process_watch(child->pid());
    ASSERT_NE(watch, nullptr);
    EXPECT_EQ(watch->pid(), child->pid());

    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(child->wait_for(200ms), std::nullopt);
    const double waited = seconds_since(started);
    EXPECT_GE(waited, 0.19);
    EXPECT_LE(waited, 15.0);  // well under the 30 s a wait for the child itself would take
    EXPECT_EQ(child->exit_code(), std::nullopt);
    EXPECT_FALSE(watch->has_ended());
    EXPECT_EQ(watch->exit_code(), std::nullopt);

    EXPECT_TRUE(platform::force_process_end(child->pid()));
    EXPECT_TRUE(eventually([&] { return watch->has_ended(); }, kSettle));
    EXPECT_EQ(watch->exit_code(), platform::EXIT_CODE_TERMINATED);
    EXPECT_EQ(child->exit_code(), platform::EXIT_CODE_TERMINATED);
}

// A process that is not our child: a shell of ours starts it in the background and ends, so
// that it is handed to the system's reaper.
std::int64_t start_orphan(const TempDir& dir, const char* seconds) {
    Started shell = start_shell(std::string("sleep ") + seconds + " & echo $! > orphan.pid", dir.path());
    EXPECT_TRUE(shell) << shell.error();
    if (!shell) return -1;
    EXPECT_EQ(shell->wait_for(kSettle), 0);
    const auto pid = quelvar::values::parse_int(read_file(dir / "orphan.pid"));
    EXPECT_TRUE(pid.has_value());
    return pid.value_or(-1);
}

struct OrphanCase {
    const char* name;
    bool stand_in_dir;
    const char* stand_in_text;  // nullptr: no file for the process
    std::chrono::milliseconds written_after_end;
    std::int64_t wait_code;                  // from the blocking wait
    std::optional<std::int64_t> watch_code;  // from the watch, afterwards
    double at_least;                         // seconds the blocking wait takes
};

void PrintTo(const OrphanCase& c, std::ostream* os) { *os << c.name; }

class ChildProcessOrphan : public ::testing::TestWithParam<OrphanCase> {};

TEST_P(ChildProcessOrphan, IsWaitedForThroughItsPidfdAndAnsweredFromTheStandIn) {
    const auto& c = GetParam();
    TempDir dir;
    ScopedEnv env;
    const fs::path codes = make_dir(dir / "exit codes");
    env.set("QUELVAR_TEST_EXIT_STATUS_DIR", c.stand_in_dir ? std::optional<std::string>(codes.string()) : std::nullopt);
    const std::int64_t pid = start_orphan(dir, "0.15");
    ASSERT_GT(pid, 0);
    EXPECT_EQ(platform::find_child(pid), nullptr);

    const auto watch = platform::open_process_watch(pid);
    ASSERT_NE(watch, nullptr);
    EXPECT_FALSE(watch->has_ended());
    EXPECT_EQ(watch->exit_code(), std::nullopt);

    const fs::path code_file = codes / std::to_string(pid);
    std::thread writer;
    if (c.stand_in_text) {
        if (c.written_after_end.count() == 0) {
            write_file(code_file, c.stand_in_text);
        } else {
            writer = std::thread([&] {
                std::ignore = platform::wait_for_exit(pid, 2000ms);
                std::this_thread::sleep_for(c.written_after_end);
                write_file(code_file, c.stand_in_text);
            });
        }
    }
    const auto started = std::chrono::steady_clock::now();
    const auto code = platform::wait_for_process_exit_code(pid);
    const double waited = seconds_since(started);
    if (writer.joinable()) writer.join();

    const bool hooks = QUELVAR_TEST_HOOKS;
    EXPECT_EQ(code, hooks ? c.wait_code : 0);
    EXPECT_GE(waited, hooks ? c.at_least : 0.1);
    EXPECT_TRUE(watch->has_ended());
    EXPECT_EQ(watch->exit_code(), hooks ? c.watch_code : std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Platform, ChildProcessOrphan,
    ::testing::Values(OrphanCase{"NoStandIn", false, nullptr, 0ms, 0, std::nullopt, 0.1},
                      OrphanCase{"CodeWrittenBeforeTheEnd", true, "3221225477\n", 0ms, 3221225477, 3221225477, 0.1},
                      OrphanCase{"CodeWrittenJustAfterTheEnd", true, "7", 300ms, 7, 7, 0.4},
                      OrphanCase{"StandInWritesNothing", true, nullptr, 0ms, 0, std::nullopt, 1.5},
                      OrphanCase{"StandInWritesNoNumber", true, "crashed", 0ms, 0, std::nullopt, 1.5}),
    [](const auto& info) { return std::string(info.param.name); });

// Ids that name no process: out of range, reserved, or free. Signals are not sent to 0 or
// negative ids here: a fault would reach this program's group or every process of the user.
TEST(ChildProcess, NoProcessNoWaitNoWatch) {
    for (const std::int64_t pid :
         {std::int64_t{0x3ffffff0}, std::int64_t{0}, std::int64_t{-1}, std::int64_t{1} << 40}) {
        SCOPED_TRACE(pid);
        // Counted as the waits count (a pause counts in full, standing in line for a processor
        // on a busy machine does not).
        const quelvar::testing::WaitClock clock;
        EXPECT_EQ(platform::wait_for_process_exit_code(pid), std::nullopt);
        // No wait: well under the 1.5 s the stand-in is given, the one wait on this path with
        // an end (a wait on the process itself would have none).
        EXPECT_LT(clock.elapsed_ms(), 750);
        EXPECT_EQ(platform::open_process_watch(pid), nullptr);
        EXPECT_EQ(platform::find_child(pid), nullptr);
    }
    EXPECT_FALSE(platform::request_process_close(0x3ffffff0));
    EXPECT_FALSE(platform::force_process_end(0x3ffffff0));
}

TEST(ChildProcess, AnIdBeyondThePidRangeIsNotCutDownToAProcessOfOurs) {
    TempDir dir;
    Started child(platform::spawn_child("/bin/sleep", {"sleep", "30"}, dir.path(), kPlainEnv));
    ASSERT_TRUE(child) << child.error();
    const std::int64_t aliased = (std::int64_t{1} << 32) + child->pid();
    EXPECT_FALSE(platform::request_process_close(aliased));
    EXPECT_FALSE(platform::force_process_end(aliased));
    EXPECT_EQ(platform::open_process_watch(aliased), nullptr);
    EXPECT_EQ(platform::find_child(aliased), nullptr);
    EXPECT_EQ(child->wait_for(200ms), std::nullopt) << "the child was signalled";
}

TEST(ChildProcess, OnlyOurOwnStartedChildrenAreFound) {
    TempDir dir;
    Started child(platform::spawn_child("/bin/sleep", {"sleep", "30"}, dir.path(), kPlainEnv));
    ASSERT_TRUE(child) << child.error();
    EXPECT_EQ(platform::find_child(child->pid()), child.shared());
    EXPECT_EQ(platform::find_child(::getpid()), nullptr);
    EXPECT_EQ(platform::find_child(1), nullptr);
}

TEST(ChildProcess, AProgramThatCannotStartIsAnErrorOfTheCall) {
    TempDir dir;
    const auto missing = platform::spawn_child(dir / "no-such-program", {"x"}, dir.path(), kPlainEnv);
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.error.find("No such file"), std::string::npos) << missing.error;
    const auto no_folder = platform::spawn_child("/bin/true", {"true"}, dir / "gone", kPlainEnv);
    EXPECT_FALSE(no_folder);
    EXPECT_FALSE(no_folder.error.empty());
    const auto nothing = platform::spawn_child({}, {"x"}, dir.path(), kPlainEnv);
    EXPECT_FALSE(nothing);
    EXPECT_FALSE(nothing.error.empty());
}

struct EnvEditCase {
    const char* name;
    bool set;  // false: remove
    const char* entry_name;
    const char* value;
    platform::Environment before;
    platform::Environment after;
};

void PrintTo(const EnvEditCase& c, std::ostream* os) { *os << c.name; }

class ChildProcessEnvironment : public ::testing::TestWithParam<EnvEditCase> {};

TEST_P(ChildProcessEnvironment, EditsEveryEntryOfTheNameAndNoOther) {
    const auto& c = GetParam();
    platform::Environment environment = c.before;
    if (c.set) {
        platform::set_environment_entry(environment, c.entry_name, c.value);
    } else {
        platform::remove_environment_entry(environment, c.entry_name);
    }
    EXPECT_THAT(environment, ::testing::UnorderedElementsAreArray(c.after));
}

INSTANTIATE_TEST_SUITE_P(
    Platform, ChildProcessEnvironment,
    ::testing::Values(
        EnvEditCase{"SetReplacesEveryEntry",
                    true,
                    "A",
                    "x",
                    {"A=1", "B=2", "A=3", "AB=4", "BA=5"},
                    {"B=2", "AB=4", "BA=5", "A=x"}},
        EnvEditCase{"SetAddsAMissingEntry", true, "C", "", {"A=1"}, {"A=1", "C="}},
        EnvEditCase{
            "SetKeepsEqualsInTheValue", true, "WINEDLLOVERRIDES", "dxgi=n,b", {}, {"WINEDLLOVERRIDES=dxgi=n,b"}},
        EnvEditCase{"RemoveTakesEveryEntry", false, "A", "", {"A=1", "B=2", "A=", "AB=4"}, {"B=2", "AB=4"}},
        EnvEditCase{"RemoveMatchesTheWholeName",
                    false,
                    "STEAM",
                    "",
                    {"STEAM_COMPAT_DATA_PATH=/x", "STEAM=1"},
                    {"STEAM_COMPAT_DATA_PATH=/x"}},
        EnvEditCase{"RemoveOfAMissingNameKeepsAll", false, "Z", "", {"A=1", "Z1=2"}, {"A=1", "Z1=2"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChildProcess, CurrentEnvironmentIsOursAsItIsNow) {
    ScopedEnv env{{"QV_CHILD_PROCESS_PROBE", "a=b ü"}};
    EXPECT_THAT(platform::current_environment(), ::testing::Contains("QV_CHILD_PROCESS_PROBE=a=b ü"));
    env.set("QV_CHILD_PROCESS_PROBE", std::nullopt);
    for (const auto& entry : platform::current_environment())
        EXPECT_FALSE(entry.starts_with("QV_CHILD_PROCESS_PROBE="));
}

}  // namespace

namespace {

TEST(ChildProcessEnvironment, ValuesAreFoundByWholeNameOnly) {
    const quelvar::platform::Environment environment{"PATHX=1", "PATH", "PATH=/bin", "EMPTY="};
    EXPECT_EQ(quelvar::platform::environment_value(environment, "PATH"), "/bin");
    EXPECT_EQ(quelvar::platform::environment_value(environment, "EMPTY"), "");
    EXPECT_EQ(quelvar::platform::environment_value(environment, "PAT"), std::nullopt);
    EXPECT_EQ(quelvar::platform::environment_value(environment, "MISSING"), std::nullopt);
}

}  // namespace
