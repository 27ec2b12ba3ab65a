// Both sides of the restart hand-over: the pair the new instance takes out of its arguments,
// its wait for the old instance, and the command line the old instance builds for the new one.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/shell/entry_handover.h"
#include "fixtures/program_runs.h"
#include "fixtures/temp_dir.h"

namespace fs = std::filesystem;
namespace app = quelvar::app;
using namespace quelvar::testing::entry;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;
using Args = std::vector<std::string>;

namespace {

// Runs the argument, relaunch and wait functions of a restart on tables of cases, where each
// parameterised body compares a call's result with the fields of its row. A row's name ends the
// test's name and, through PrintTo, stands for the row in failure messages. The argument and
// command checks need only vectors and a few paths in a temporary folder. The wait checks time
// real calls, two of them against a /bin/sleep child that the row itself starts.
struct ConsumeCase {
    const char* name;
    Args args;
    std::optional<std::int64_t> pid;
    Args left;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the struct. Without it a failing row would be printed as raw bytes.
void PrintTo(const ConsumeCase& c, std::ostream* os) { *os << c.name; }

class AppEntryHandoverConsume : public ::testing::TestWithParam<ConsumeCase> {};

TEST_P(AppEntryHandoverConsume, TakesOutOnlyAUsableFirstPair) {
    const auto& c = GetParam();
    // The call edits the vector it is given, while the row is const, so it gets a copy.
    Args args = c.args;
    EXPECT_EQ(app::consume_wait_for_pid(args), c.pid);
    // For "PairBeforeAnotherArgument" the flag and "4242" both go, leaving {"quelvar", "--x"}.
    // Where no pid comes back, the vector must come out exactly as it went in: an unusable pair is
    // not removed.
    EXPECT_EQ(args, c.left);
}

// The rows fix what counts as a usable value: a whole decimal number, with blanks around it and a
// sign allowed. Zero and negative numbers are still taken out and returned, so turning them away
// is left to the wait. Only the first flag is looked at: if its value is unusable, a good second
// pair is not tried.
INSTANTIATE_TEST_SUITE_P(
    App, AppEntryHandoverConsume,
    ::testing::Values(
        ConsumeCase{"NoPair", {"quelvar", "--debug-fill-log"}, std::nullopt, {"quelvar", "--debug-fill-log"}},
        ConsumeCase{
            "PairBeforeAnotherArgument", {"quelvar", "--wait-for-pid", "4242", "--x"}, 4242, {"quelvar", "--x"}},
        ConsumeCase{"PairAtTheEnd", {"quelvar", "a", "--wait-for-pid", "77"}, 77, {"quelvar", "a"}},
        ConsumeCase{"BlanksAndSign", {"quelvar", "--wait-for-pid", " +12 "}, 12, {"quelvar"}},
        ConsumeCase{"NegativeIsTakenOut", {"quelvar", "--wait-for-pid", "-5"}, -5, {"quelvar"}},
        ConsumeCase{"ZeroIsTakenOut", {"quelvar", "--wait-for-pid", "0"}, 0, {"quelvar"}},
        ConsumeCase{"FlagLast", {"quelvar", "--wait-for-pid"}, std::nullopt, {"quelvar", "--wait-for-pid"}},
        ConsumeCase{"NotANumber",
                    {"quelvar", "--wait-for-pid", "abc", "x"},
                    std::nullopt,
                    {"quelvar", "--wait-for-pid", "abc", "x"}},
        ConsumeCase{"HexIsNotANumber",
                    {"quelvar", "--wait-for-pid", "0x10"},
                    std::nullopt,
                    {"quelvar", "--wait-for-pid", "0x10"}},
        ConsumeCase{"FractionIsNotANumber",
                    {"quelvar", "--wait-for-pid", "1.5"},
                    std::nullopt,
                    {"quelvar", "--wait-for-pid", "1.5"}},
        ConsumeCase{"OnlyTheFirstOfTwoPairs",
                    {"quelvar", "--wait-for-pid", "1", "--wait-for-pid", "2"},
                    1,
                    {"quelvar", "--wait-for-pid", "2"}},
        ConsumeCase{"FirstPairUnusableSecondLeftAlone",
                    {"quelvar", "--wait-for-pid", "x", "--wait-for-pid", "2"},
                    std::nullopt,
                    {"quelvar", "--wait-for-pid", "x", "--wait-for-pid", "2"}},
        ConsumeCase{"OtherCaseIsNotTheFlag",
                    {"quelvar", "--Wait-For-Pid", "3"},
                    std::nullopt,
                    {"quelvar", "--Wait-For-Pid", "3"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Input and expected output for stripping the pairs. Unlike consuming, this yields no pid, so a
// row has no field for one.
struct CarryCase {
    const char* name;
    Args args;
    Args kept;
};

void PrintTo(const CarryCase& c, std::ostream* os) { *os << c.name; }

class AppEntryHandoverCarry : public ::testing::TestWithParam<CarryCase> {};

// Stripping is blunter than consuming: the flag goes together with whatever follows it, number or
// not, and a flag at the very end goes alone. In "FlagAsTheValueOfAFlag" the first flag swallows
// the second as its value, so "3" is left as an ordinary argument.
TEST_P(AppEntryHandoverCarry, DropsEveryPairWhateverItsValue) {
    EXPECT_EQ(app::carry_over_arguments(GetParam().args), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(
    App, AppEntryHandoverCarry,
    ::testing::Values(CarryCase{"Nothing", {"q", "a", "b c"}, {"q", "a", "b c"}},
                      CarryCase{"UnconsumedPairWithText", {"q", "--wait-for-pid", "abc", "x"}, {"q", "x"}},
                      CarryCase{"FlagLast", {"q", "x", "--wait-for-pid"}, {"q", "x"}},
                      CarryCase{"TwoPairs", {"q", "--wait-for-pid", "1", "y", "--wait-for-pid", "2"}, {"q", "y"}},
                      CarryCase{"FlagAsTheValueOfAFlag", {"q", "--wait-for-pid", "--wait-for-pid", "3"}, {"q", "3"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AppEntryHandover, RelaunchCommandStartsOurExecutableWithTheFreshPairLast) {
    TempDir dir;
    // The file has to exist, because the builder falls back to argument zero when the running
    // executable is not found on disk.
    write_file(dir / "bin/quelvar", "");
    app::RelaunchInputs in;
    // Holds an old pair in the middle and a bare flag at the end. Both must vanish, or the
    // successor would find a stale pid before the fresh one, as it reads only the first pair.
    in.arguments = {"./old-name", "--wait-for-pid", "9", "a b", "", "--force-messagebox", "--wait-for-pid"};
    in.running_executable = dir / "bin/quelvar";
    in.install_dir = dir / "install";
    in.working_dir = dir / "cwd";
    in.pid = 31337;
    const auto command = app::build_relaunch_command(in);
    EXPECT_EQ(command.program, dir / "bin/quelvar");
    // Argument zero becomes the full path in place of "./old-name". The blank inside "a b" and the
    // empty argument survive as elements of their own.
    EXPECT_EQ(command.argv,
              (Args{(dir / "bin/quelvar").string(), "a b", "", "--force-messagebox", "--wait-for-pid", "31337"}));
    // With both folders set, the install folder wins over the working folder.
    EXPECT_EQ(command.working_dir, dir / "install");
}

// One way of finding the program to start: the path believed to be running, the argument list to
// fall back on, and the path expected in the end.
struct TargetCase {
    const char* name;
    const char* executable;  // relative to the test folder; "" for none
    Args arguments;
    const char* program;  // relative to the test folder ("cwd/..." for the working folder)
};

void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }

class AppEntryHandoverTarget : public ::testing::TestWithParam<TargetCase> {};

TEST_P(AppEntryHandoverTarget, FallsBackToArgumentZeroWhenOurFileIsGone) {
    const auto& c = GetParam();
    TempDir dir;
    // Only this one file is made. "bin/quelvar (deleted)", the form Linux gives the link to a
    // running file that was removed, therefore does not exist. Nor does "cwd/bin/quelvar", so the
    // fallback path is returned without having to be there.
    write_file(dir / "bin/quelvar", "");
    app::RelaunchInputs in;
    in.arguments = c.arguments;
    // An empty name must become an empty path. Joining it to the folder would give the folder
    // itself, which exists.
    in.running_executable = *c.executable ? dir / c.executable : fs::path();
    in.working_dir = dir / "cwd";
    in.pid = 5;
    const auto command = app::build_relaunch_command(in);
    EXPECT_EQ(command.program, dir / c.program);
    // Stops here on an empty vector, since front() on one is undefined.
    ASSERT_FALSE(command.argv.empty());
    EXPECT_EQ(command.argv.front(), (dir / c.program).string());
    EXPECT_EQ(command.working_dir, dir / "cwd");  // no install folder: our working folder
}

INSTANTIATE_TEST_SUITE_P(
    App, AppEntryHandoverTarget,
    ::testing::Values(TargetCase{"ExecutableExists", "bin/quelvar", {"something-else"}, "bin/quelvar"},
                      TargetCase{"ExecutableReplaced", "bin/quelvar (deleted)", {"bin/quelvar"}, "cwd/bin/quelvar"},
                      TargetCase{"NoExecutableKnown", "", {"bin/quelvar"}, "cwd/bin/quelvar"}),
    [](const auto& info) { return std::string(info.param.name); });

// An absolute argument zero is not joined to the working folder. The pid is left unset here and
// shows up as "0", a value the successor takes out and does not wait for.
TEST(AppEntryHandover, AbsoluteArgumentZeroIsKeptAsItIs) {
    app::RelaunchInputs in;
    in.arguments = {"/opt/quelvar/quelvar", "x"};
    in.working_dir = "/somewhere";
    const auto command = app::build_relaunch_command(in);
    EXPECT_EQ(command.program, fs::path("/opt/quelvar/quelvar"));
    EXPECT_EQ(command.argv, (Args{"/opt/quelvar/quelvar", "x", "--wait-for-pid", "0"}));
}

// One timed wait. The timeout limits the wait for the process, settle is the pause after it, and
// the bounds are in seconds.
struct HandoverWaitCase {
    const char* name;
    // The child is put into an optional owned by the test body, so that it outlives this call and
    // is still there during the wait.
    std::function<std::int64_t(std::optional<Child>&, const fs::path&)> pid;  // may start a child
    std::chrono::milliseconds timeout;
    std::chrono::milliseconds settle;
    double at_least;
    // Half of what the wrong behaviour would cost: the pause or the timeout that must not be
    // taken, or the life of a process that must not be waited out. What must not be waited
    // for is long, so that the right and the wrong answer lie seconds apart on any machine.
    double at_most;
};

void PrintTo(const HandoverWaitCase& c, std::ostream* os) { *os << c.name; }

class AppEntryHandoverWait : public ::testing::TestWithParam<HandoverWaitCase> {};

TEST_P(AppEntryHandoverWait, WaitsThenPauses) {
    const auto& c = GetParam();
    TempDir dir;
    std::optional<Child> child;
    const std::int64_t pid = c.pid(child, dir.path());
    // Started after the child, so part of the child's 0.2 s may already be gone. The floor of 0.2
    // s for that row leaves its 50 ms pause as the margin.
    const auto started = std::chrono::steady_clock::now();
    app::wait_for_process_exit(pid, c.timeout, c.settle);
    const double elapsed = seconds_since(started);
    EXPECT_GE(elapsed, c.at_least);
    EXPECT_LE(elapsed, c.at_most);
}

std::int64_t sleeper(std::optional<Child>& child, const fs::path& dir, const char* seconds) {
    child.emplace(start({"/bin/sleep", seconds}, {}, dir / "sleep.txt"));
    return child->pid();
}

// The floors follow from timeout and pause: a living process costs 150 ms + 50 ms = 0.2 s, checked
// as 0.195. Zero and negative pids skip both, so 5 s is ample against a pause of 10 s and a
// timeout of 20 s.
INSTANTIATE_TEST_SUITE_P(
    App, AppEntryHandoverWait,
    ::testing::Values(HandoverWaitCase{"ZeroReturnsAtOnce",
                                       [](std::optional<Child>&, const fs::path&) { return std::int64_t{0}; }, 20000ms,
                                       10000ms, 0.0, 5.0},
                      HandoverWaitCase{"NegativeReturnsAtOnceWithoutPause",
                                       [](std::optional<Child>&, const fs::path&) { return std::int64_t{-7}; }, 20000ms,
                                       10000ms, 0.0, 5.0},
                      HandoverWaitCase{"GoneProcessStillPauses",
                                       [](std::optional<Child>&, const fs::path&) { return std::int64_t{0x3ffffff0}; },
                                       20000ms, 100ms, 0.095, 10.0},
                      // Returns long before the time is up: when the process ends, plus the pause.
                      HandoverWaitCase{"EndingProcessReturnsWhenItEnds",
                                       [](std::optional<Child>& c, const fs::path& d) { return sleeper(c, d, "0.2"); },
                                       20000ms, 50ms, 0.2, 10.0},
                      HandoverWaitCase{"LivingProcessTimesOut",
                                       [](std::optional<Child>& c, const fs::path& d) { return sleeper(c, d, "30"); },
                                       150ms, 50ms, 0.195, 15.0}),
    [](const auto& info) { return std::string(info.param.name); });

// The override is accepted from 0 up to the built-in limit, blanks around it allowed. A larger,
// negative, fractional, empty or non-numeric text gives the built-in limit, so a bad value can
// neither lengthen the wait nor remove it.
TEST(AppEntryHandover, TheLongestWaitCanOnlyBeShortened) {
    struct Case {
        std::optional<std::string> env;
        std::chrono::milliseconds timeout;
    };
    const std::vector<Case> cases = {
        {std::nullopt, app::HANDOVER_WAIT_TIMEOUT},
        {"300", 300ms},
        {" 0 ", 0ms},
        {"4999", 4999ms},
        {"60000", app::HANDOVER_WAIT_TIMEOUT},
        {"-1", app::HANDOVER_WAIT_TIMEOUT},
        {"", app::HANDOVER_WAIT_TIMEOUT},
        {"1.5", app::HANDOVER_WAIT_TIMEOUT},
        {"soon", app::HANDOVER_WAIT_TIMEOUT},
    };
    for (const Case& c : cases) {
        // Adds the text to the message, as the rows share one test and have no names. An unset
        // value is shown apart from an empty one.
        EXPECT_EQ(app::handover_wait_timeout(c.env), c.timeout) << c.env.value_or("(unset)");
    }
}

}  // namespace
