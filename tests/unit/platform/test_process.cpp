// Processes on the real system: waiting for one to end (our child or not), and starting one
// that outlives us, checked by a double that records how it was started.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "fixtures/program_runs.h"
#include "fixtures/temp_dir.h"
#include "platform/process.h"
#include "fixtures/test_paths.h"

namespace fs = std::filesystem;
namespace platform = quelvar::platform;
using namespace quelvar::testing::entry;
using platform::WaitOutcome;
using quelvar::testing::make_dir;
using quelvar::testing::TempDir;

namespace {

// One wait to try: either a `sleep` started for the case or a bare pid, with the outcome expected
// and the bounds in seconds between which the call must return.
struct ProcessWaitCase {
    const char* name;
    const char* sleep_seconds;  // nullptr: no child, `pid` is used
    std::int64_t pid;
    std::chrono::milliseconds timeout;
    WaitOutcome outcome;
    // Slightly below the nominal wait, 0.25 for a sleeper of 0.3 seconds, because the clock starts
    // after the sleeper does.
    double at_least;
    // Well under what the wrong answer would cost: half the timeout, or half the sleeper's life
    // when the timeout is what must end the wait. The timeouts are long so that the two lie
    // seconds apart, whatever the load on the machine.
    double at_most;
};

// GoogleTest finds this by argument type and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const ProcessWaitCase& c, std::ostream* os) { *os << c.name; }

class PlatformProcessWait : public ::testing::TestWithParam<ProcessWaitCase> {};

TEST_P(PlatformProcessWait, EndsTimesOutOrFindsNothing) {
    const auto& c = GetParam();
    TempDir dir;
    std::optional<Child> child;
    std::int64_t pid = c.pid;
    if (c.sleep_seconds) {
        child.emplace(start({"/bin/sleep", c.sleep_seconds}, {}, dir / "out.txt"));
        pid = child->pid();
    }
    // Taken after the child has started, so the cost of starting it does not count towards
    // `at_most`.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(platform::wait_for_exit(pid, c.timeout), c.outcome);
    const double elapsed = seconds_since(started);
    EXPECT_GE(elapsed, c.at_least);
    EXPECT_LE(elapsed, c.at_most);
}

// Zero and negative pids have meanings of their own for `kill`: 0 is the caller's process group
// and -1 every process it may signal. `1LL << 40` cut down to 32 bits would become 0. The names
// become part of the test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Platform, PlatformProcessWait,
    ::testing::Values(ProcessWaitCase{"EndsBeforeTheTimeout", "0.3", 0, 20000ms, WaitOutcome::ended, 0.25, 10.0},
                      ProcessWaitCase{"OutlivesTheTimeout", "30", 0, 300ms, WaitOutcome::timed_out, 0.29, 15.0},
                      ProcessWaitCase{"NoSuchProcess", nullptr, 0x3ffffff0, 20000ms, WaitOutcome::not_found, 0.0, 10.0},
                      ProcessWaitCase{"ZeroIsNoProcess", nullptr, 0, 20000ms, WaitOutcome::not_found, 0.0, 10.0},
                      ProcessWaitCase{"NegativeIsNoProcess", nullptr, -1, 20000ms, WaitOutcome::not_found, 0.0, 10.0},
                      ProcessWaitCase{"BeyondThePidRange", nullptr, 1LL << 40, 20000ms, WaitOutcome::not_found, 0.0,
                                      10.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlatformProcess, ZombieChildCountsAsEndedAndIsLeftForItsParent) {
    TempDir dir;
    Child child = start({"/bin/true"}, {}, dir / "out.txt");
    // Let it end without reaping it.
    siginfo_t info{};
    // Blocks until the child has ended, and `WNOWAIT` leaves it a zombie. A zombie still answers
    // to its pid, so a wait that merely probed the pid would run into its timeout.
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child.pid()), &info, WEXITED | WNOWAIT), 0);
    EXPECT_EQ(platform::wait_for_exit(child.pid(), 2000ms), WaitOutcome::ended);
    EXPECT_EQ(child.wait(2000ms), 0);  // still there to be collected
}

// Waits for the file to appear, which does not yet mean it is complete. Both callers reap the
// recorder first, so it has finished writing by the time the file is parsed.
nlohmann::json read_record(const fs::path& path) {
    EXPECT_TRUE(eventually([&] { return fs::exists(path); })) << "the recorder wrote nothing";
    return nlohmann::json::parse(slurp(path));
}

class PlatformProcessSpawn : public ::testing::Test {
protected:
    // The started program inherits this variable, so it must be set before the spawn.
    void SetUp() override { ::setenv("RECORDER_OUTPUT", (dir / "record.json").c_str(), 1); }
    void TearDown() override { ::unsetenv("RECORDER_OUTPUT"); }
    // Gives the exit code, or -1 when a signal ended the process. It works because the spawned
    // program, though detached, is still a child of this test.
    int reap(pid_t pid) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    TempDir dir;
};

TEST_F(PlatformProcessSpawn, StartsDetachedInItsFolderWithTheArgumentsAsGivenAndNothingOfOurs) {
    const fs::path work = make_dir(dir / "install dir");
    // A descriptor of ours that is not close-on-exec: a plain fork would pass it on.
    const int leaked = ::open((dir / "ours.txt").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(leaked, 0);
    // The first element differs from the program's file name, so `argv[0]` must be passed on as
    // given. The blank, the empty string, the quotes and the backslash would not survive a shell
    // or a join and split on the way.
    const std::vector<std::string> argv = {"recorder-zero", "a b", "", "ünï", "--wait-for-pid", "12", "\"quoted\" \\"};
    const auto started = platform::spawn_detached(quelvar::test_paths::argv_recorder(), argv, work);
    ::close(leaked);
    ASSERT_TRUE(started) << started.error;
    EXPECT_EQ(reap(started.pid), 0);

    const auto record = read_record(dir / "record.json");
    EXPECT_EQ(record["argv"].get<std::vector<std::string>>(), argv);
    EXPECT_EQ(record["cwd"], work.string());
    // The pid handed back must be the program's own, not that of a process in between.
    EXPECT_EQ(record["pid"], started.pid);
    EXPECT_TRUE(record["session_leader"].get<bool>());
    nlohmann::json expected_fds = {{"0", "/dev/null"}, {"1", "/dev/null"}, {"2", "/dev/null"}};
    // The whole table is compared, so `leaked` would show up as an extra entry beside the three
    // standard descriptors.
    EXPECT_EQ(record["fds"], expected_fds);
}

// The recorder must report the test's own current folder when no folder is given.
TEST_F(PlatformProcessSpawn, EmptyFolderKeepsOurs) {
    const auto started = platform::spawn_detached(quelvar::test_paths::argv_recorder(), {"r"}, {});
    ASSERT_TRUE(started) << started.error;
    reap(started.pid);
    std::error_code ec;
    EXPECT_EQ(read_record(dir / "record.json")["cwd"], fs::current_path(ec).string());
}

// A failure to start must come back from the call itself, not as a child that exits with an error
// later. With the folder gone, the recorder must not run somewhere else instead, hence the check
// that no record was written.
TEST_F(PlatformProcessSpawn, MissingProgramOrFolderIsAnErrorOfTheCall) {
    const auto missing = platform::spawn_detached(dir / "no-such-program", {"x"}, dir.path());
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.error.find("No such file"), std::string::npos) << missing.error;
    const auto no_folder = platform::spawn_detached(quelvar::test_paths::argv_recorder(), {"x"}, dir / "gone");
    EXPECT_FALSE(no_folder);
    EXPECT_FALSE(no_folder.error.empty());
    EXPECT_FALSE(platform::spawn_detached({}, {"x"}, dir.path()));
    EXPECT_FALSE(fs::exists(dir / "record.json"));
}

TEST(PlatformProcess, RunningExecutableIsThisTestProgram) {
    // Ties the test to the file name of its binary: renaming the target means changing this line.
    EXPECT_EQ(platform::running_executable().filename(), "quelvar_tests");
    EXPECT_EQ(platform::current_pid(), static_cast<std::int64_t>(::getpid()));
}

}  // namespace
