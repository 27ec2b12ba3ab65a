// The entry as the user meets it: the real program started as its own process with a home of
// the test's making, turned away while another instance holds the lock, waiting for its
// predecessor after a restart, and stopped early by the debugging switches.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/shell/entry_instance.h"
#include "fixtures/program_runs.h"
#include "fixtures/temp_dir.h"
#include "platform/single_instance.h"
#include "fixtures/test_paths.h"

namespace fs = std::filesystem;
namespace app = quelvar::app;
namespace platform = quelvar::platform;
using namespace quelvar::testing::entry;
using quelvar::testing::make_dir;
using quelvar::testing::TempDir;

namespace {

// Starts the built executable as a child process and judges it from outside, by exit status,
// captured output, time taken and the files it leaves. Every test makes its own temporary home,
// which fixes where lock and log lie, so instances meet only when they are given the same home.
// The lock is held by the test process itself or by a first instance left running. Runs with a
// debugging switch end by themselves or at a crash box, and the environment entries decide whether
// such a box closes itself or does not appear.
constexpr const char* kAutoClose = "QUELVAR_AUTO_CLOSE_BOXES=1";
// Lets a run that crashes on purpose end by itself, with no box waiting for an answer.
constexpr const char* kSuppress = "QUELVAR_SUPPRESS_CRASH_DIALOG=1";
// The box's title and heading as they appear in the child's output, joined by a colon. Finding
// this line is how a test knows that a crash box was shown.
constexpr const char* kCrashTitleLine = "Quelvar - Application Error: A critical error occurred in Quelvar";

// Puts the executable in front as argument zero, so callers pass only the switches they mean.
std::vector<std::string> program(std::vector<std::string> args = {}) {
    args.insert(args.begin(), quelvar::test_paths::executable());
    return args;
}

// The search goes on one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
std::size_t count_of(const std::string& text, const std::string& needle) {
    std::size_t count = 0;
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
    return count;
}

TEST(AppEntryProgram, StartWhileAnotherHolderHasTheLockShowsTheNoticeAndEndsWithZero) {
    TempDir home;
    // The path is worked out from the same home the child is given, so both sides reach for the
    // same lock file.
    auto held = platform::try_lock_file(app::instance_lock_path(program_config(home.path())));
    ASSERT_EQ(held.state, platform::LockState::acquired);

    const auto started = std::chrono::steady_clock::now();
    Child second = start(program(), program_env(home.path(), {kAutoClose}), home / "second.txt");
    EXPECT_EQ(second.wait(20s), 0);
    // Eleven tries a tenth of a second apart before giving up.
    EXPECT_GE(seconds_since(started), 0.95);
    // The title before the colon shows that the text came from the box.
    EXPECT_NE(second.output().find("Quelvar: App is already running."), std::string::npos) << second.output();
    // Turned away before the set-up: no log at all.
    EXPECT_FALSE(fs::exists(program_log(home.path())));
}

TEST(AppEntryProgram, WithoutADisplayTheNoticeGoesToTheConsoleAndTheStatusStaysZero) {
    TempDir home;
    auto held = platform::try_lock_file(app::instance_lock_path(program_config(home.path())));
    ASSERT_EQ(held.state, platform::LockState::acquired);
    // This environment has no display, so no box can open and no entry is needed to close one.
    Child second = start(program(), bare_program_env(home.path()), home / "second.txt");
    EXPECT_EQ(second.wait(20s), 0);
    // Searched without the title, but with the line end, as the text is written straight to the
    // console here.
    EXPECT_NE(second.output().find("App is already running.\n"), std::string::npos) << second.output();
}

TEST(AppEntryProgram, WithoutADisplayACrashIsLoggedAndEndsWithOne) {
    TempDir home;
    // The dialog is not suppressed, yet the run must end within the wait: with no display, a crash
    // may not hang on a box nobody can answer.
    Child run = start(program({"--debug-crash-main"}), bare_program_env(home.path()),
                      home / "out.txt");
    EXPECT_EQ(run.wait(20s), 1) << run.output();
    EXPECT_NE(slurp(program_log(home.path())).find("UNHANDLED EXCEPTION\nstd::runtime_error: Test Main Thread Crash"),
              std::string::npos);
}

// One state in which a first instance stays up and keeps the lock, with the arguments that bring
// it there.
struct FirstInstanceCase {
    const char* name;
    std::vector<std::string> args;
    const char* running_when;  // a log line written once the first instance holds the lock
};

void PrintTo(const FirstInstanceCase& c, std::ostream* os) { *os << c.name; }

class AppEntryProgramTwoInstances : public ::testing::TestWithParam<FirstInstanceCase> {};

TEST_P(AppEntryProgramTwoInstances, SecondInstanceIsTurnedAwayWhileTheFirstRuns) {
    const auto& c = GetParam();
    TempDir home;
    // The first instance gets no auto-close entry, otherwise the one in the crash dialog would end
    // and free the lock before the second starts.
    Child first = start(program(c.args), program_env(home.path()), home / "first.txt");
    const fs::path log = program_log(home.path());
    // The second may start only once the first surely has the lock. Without this wait the two
    // would race for it, and the second could win.
    ASSERT_TRUE(eventually([&] { return slurp(log).find(c.running_when) != std::string::npos; })) << first.output();
    // A log line outlives the process that wrote it, so the first is checked to be still up.
    ASSERT_TRUE(first.running()) << first.output();

    const auto started = std::chrono::steady_clock::now();
    Child second = start(program(), program_env(home.path(), {kAutoClose}), home / "second.txt");
    EXPECT_EQ(second.wait(20s), 0);
    EXPECT_GE(seconds_since(started), 0.95);
    EXPECT_NE(second.output().find("Quelvar: App is already running."), std::string::npos) << second.output();
    // Both instances share one home and so one log. A count of one means that the second was
    // turned away before it logged a start of its own.
    EXPECT_EQ(count_of(slurp(log), "Starting Quelvar"), 1u);
    EXPECT_TRUE(first.running());

    // However the holder ends, the kernel frees the lock: the next start gets through.
    first.kill();
    // Made to crash during its set-up, the third ends by itself with status 1 instead of staying
    // open with a window. A start that was turned away would have ended with 0.
    Child third = start(program({"--debug-crash-main"}), program_env(home.path(), {kSuppress}), home / "third.txt");
    EXPECT_EQ(third.wait(20s), 1);
    // The log is appended to, so the first and the third start are both in it.
    EXPECT_EQ(count_of(slurp(log), "Starting Quelvar"), 2u);
    EXPECT_EQ(third.output().find("already running"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(App, AppEntryProgramTwoInstances,
                         ::testing::Values(
                             // A plain start: up with its window until it is closed.
                             FirstInstanceCase{"WithItsWindow", {}, "User data folder: "},
                             // Failed in its set-up and sitting in the crash dialog: up without needing the window.
                             FirstInstanceCase{
                                 "InTheCrashDialog", {"--debug-crash-messagebox"}, "UNHANDLED EXCEPTION"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A predecessor's life in seconds, extra environment for the successor, and the bounds for the
// successor's whole run.
struct ProgramWaitCase {
    const char* name;
    const char* predecessor_seconds;
    std::vector<std::string> env;
    double at_least;
    double at_most;
};

void PrintTo(const ProgramWaitCase& c, std::ostream* os) { *os << c.name; }

class AppEntryProgramWait : public ::testing::TestWithParam<ProgramWaitCase> {};

TEST_P(AppEntryProgramWait, WaitsForThePredecessorAtMostTheLongestWaitThenPauses) {
    const auto& c = GetParam();
    // Only the row that shortens the wait sets an environment entry, and that entry needs a build
    // with the test switches. Without them the full wait would run and break the row's upper
    // bound.
    if (!c.env.empty() && !QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
    TempDir home;
    Child predecessor = start({"/bin/sleep", c.predecessor_seconds}, {}, home / "sleep.txt");
    // A pid of zero or below would not be waited for, and the timing below would then say nothing
    // about the wait.
    ASSERT_GT(predecessor.pid(), 0);

    auto env = c.env;
    env.push_back(kSuppress);
    const auto started = std::chrono::steady_clock::now();
    // The pair comes first, so the crash switch is seen only if exactly two arguments are taken
    // out.
    Child successor = start(program({"--wait-for-pid", std::to_string(predecessor.pid()), "--debug-crash-main"}),
                            program_env(home.path(), env), home / "successor.txt");
    // The pair is taken out and the switch after it still seen: the set-up's crash ends it.
    EXPECT_EQ(successor.wait(30s), 1);
    const double elapsed = seconds_since(started);
    // Both rows come to about 0.5 s, 0.3 s of waiting and 0.2 s of pause. The floor of 0.45 s
    // allows for the time the predecessor had already run when the clock was started.
    EXPECT_GE(elapsed, c.at_least);
    // The ceilings of 4 s and 3 s lie below the full 5 s wait, so a successor that sat it out
    // would fail.
    EXPECT_LE(elapsed, c.at_most);
    EXPECT_NE(slurp(program_log(home.path())).find("[CRITICAL] [quelvar]: UNHANDLED EXCEPTION"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(App, AppEntryProgramWait,
                         ::testing::Values(
                             // ends after 0.3 s, long before the 5 s are up: the wait returns then,
                             // plus the 0.2 s pause
                             ProgramWaitCase{"EndsSoon", "0.3", {}, 0.45, 4.0},
                             // outlives the wait, here shortened to 0.3 s: the pause, then the start goes on
                             ProgramWaitCase{"OutlivesTheWait", "30", {"QUELVAR_HANDOVER_WAIT_MS=300"}, 0.45, 3.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AppEntryProgram, DebugCrashMainLogsCriticalAndEndsWithOneBeforeTouchingTheGame) {
    TempDir home;
    // The folder really exists and is handed to the program. Otherwise the missing file below
    // could simply be due to there being no place to write it.
    const fs::path game = make_dir(home / "games/assettocorsa");
    Child run = start(program({"--debug-crash-main"}),
                      program_env(home.path(), {kSuppress, "QUELVAR_AC_PATH=" + game.string()}), home / "out.txt");
    EXPECT_EQ(run.wait(20s), 1);
    const std::string log = slurp(program_log(home.path()));
    EXPECT_NE(log.find("] [CRITICAL] [quelvar]: UNHANDLED EXCEPTION\nstd::runtime_error: Test Main Thread Crash\n"),
              std::string::npos)
        << log;
    // The Steam declaration comes after the switches: nothing was written into the game.
    EXPECT_FALSE(fs::exists(game / "steam_appid.txt"));
    // The start ended before it reached the point where the game folder is logged.
    EXPECT_EQ(log.find("Game folder:"), std::string::npos);
    EXPECT_EQ(run.output().find(kCrashTitleLine), std::string::npos);
}

// Switches and environment of one crashing run and the box expected from it. A plain box is also a
// shown dialog, so plain_box is true only together with dialog_shown.
struct CrashDialogCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> env;
    bool dialog_shown;
    bool plain_box;
};

void PrintTo(const CrashDialogCase& c, std::ostream* os) { *os << c.name; }

class AppEntryProgramCrashDialog : public ::testing::TestWithParam<CrashDialogCase> {};

TEST_P(AppEntryProgramCrashDialog, TheDialogTheSwitchesAndVariablesAskFor) {
    const auto& c = GetParam();
    TempDir home;
    auto env = c.env;
    // Added to every row, so that whichever box appears closes itself. In the suppressed row it
    // has nothing to act on.
    env.push_back(kAutoClose);
    Child run = start(program(c.args), program_env(home.path(), env), home / "out.txt");
    EXPECT_EQ(run.wait(20s), 1);
    const std::string output = run.output();
    EXPECT_EQ(output.find(kCrashTitleLine) != std::string::npos, c.dialog_shown) << output;
    // This list of answers is the mark of the plain box. The comparison works both ways: the list
    // must be there for the plain box and missing otherwise.
    EXPECT_EQ(output.find("Yes \u2014 Open Log Folder\nNo \u2014 Copy Report to Clipboard\nCancel \u2014 Close") !=
                  std::string::npos,
              c.plain_box)
        << output;
    // The two boxes print the error at different distances from the heading: the plain one has an
    // empty line in between, the other has none.
    if (c.dialog_shown) {
        EXPECT_NE(output.find(std::string(kCrashTitleLine) + "\n" + (c.plain_box ? "\n" : "") +
                              "std::runtime_error: Test Main Thread Crash"),
                  std::string::npos)
            << output;
    }
    // Exactly one entry, so the crash is logged whether or not a box is shown and is not logged
    // again by the box.
    EXPECT_EQ(count_of(slurp(program_log(home.path())), "UNHANDLED EXCEPTION"), 1u);
    // The box is closed without a copy, or never shown: the report is in the logs folder all the same.
    const std::string report = slurp(program_log(home.path()).parent_path() / "crash_report.md");
    // Searching backwards from position 0 can only match at the very start, so this means "begins
    // with". The version that follows is left open.
    EXPECT_EQ(report.rfind("# Quelvar - Application Error (v", 0), 0u) << report;
    EXPECT_NE(report.find("\n**Summary:** `std::runtime_error: Test Main Thread Crash`\n"), std::string::npos)
        << report;
}

// Both variables act only at exactly "1". With "true" the force variable still gives the ordinary
// dialog, and the suppress variable still lets it appear.
INSTANTIATE_TEST_SUITE_P(
    App, AppEntryProgramCrashDialog,
    ::testing::Values(
        CrashDialogCase{"DialogForDebugCrashMain", {"--debug-crash-main"}, {}, true, false},
        CrashDialogCase{"PlainBoxForDebugCrashMessagebox", {"--debug-crash-messagebox"}, {}, true, true},
        CrashDialogCase{"PlainBoxForForceSwitch", {"--debug-crash-main", "--force-messagebox"}, {}, true, true},
        CrashDialogCase{"PlainBoxForForceVariable", {"--debug-crash-main"}, {"QUELVAR_FORCE_MESSAGEBOX=1"}, true, true},
        CrashDialogCase{
            "ForceVariableOnlyAtOne", {"--debug-crash-main"}, {"QUELVAR_FORCE_MESSAGEBOX=true"}, true, false},
        CrashDialogCase{"SuppressedAtOne", {"--debug-crash-main"}, {kSuppress}, false, false},
        CrashDialogCase{
            "SuppressOnlyAtOne", {"--debug-crash-main"}, {"QUELVAR_SUPPRESS_CRASH_DIALOG=true"}, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Gathers the filler lines from the log and its three rotated files, oldest first, so they come
// back in the order written. Each is cut to start at the marker, which drops the time and level in
// front of it, and other log lines are passed over.
std::vector<std::string> fill_lines(const fs::path& log_dir) {
    std::vector<std::string> lines;
    for (const char* name : {"quelvar.log.3", "quelvar.log.2", "quelvar.log.1", "quelvar.log"}) {
        std::istringstream in(slurp(log_dir / name));
        for (std::string line; std::getline(in, line);) {
            const auto at = line.find("DEBUG FILL LOG LINE ");
            if (at != std::string::npos) lines.push_back(line.substr(at));
        }
    }
    return lines;
}

// A lost line would lower the count, a repeated one would leave fewer distinct numbers, and a torn
// one would fail the check of its text.
TEST(AppEntryProgram, DebugFillLogWritesFiveThousandLinesRotatingTheLogAndEndsWithZero) {
    TempDir home;
    Child run = start(program({"--debug-fill-log"}), program_env(home.path()), home / "out.txt");
    EXPECT_EQ(run.wait(60s), 0);
    const fs::path logs = program_log(home.path()).parent_path();
    // Shows that rotation really took place. Without it, the complete set of lines would prove
    // nothing about moving from one file to the next.
    EXPECT_TRUE(fs::exists(logs / "quelvar.log.1"));
    const auto lines = fill_lines(logs);
    ASSERT_EQ(lines.size(), 5000u);
    std::set<int> numbers;
    for (const auto& line : lines) {
        const auto colon = line.find(": ");
        ASSERT_NE(colon, std::string::npos);
        numbers.insert(std::stoi(line.substr(20, colon - 20)));
        EXPECT_EQ(line.substr(colon + 2), std::string(500, 'A'));
    }
    // With 5000 lines, 5000 distinct numbers and the ends at 0 and 4999, each number occurs
    // exactly once.
    EXPECT_EQ(numbers.size(), 5000u);
    EXPECT_EQ(*numbers.begin(), 0);
    EXPECT_EQ(*numbers.rbegin(), 4999);
}

TEST(AppEntryProgram, DebugCrashWinsOverFillLog) {
    TempDir home;
    // The fill switch comes first on the command line and still loses, so the crash does not win
    // by its position.
    Child run = start(program({"--debug-fill-log", "--debug-crash-main"}), program_env(home.path(), {kSuppress}),
                      home / "out.txt");
    EXPECT_EQ(run.wait(20s), 1);
    EXPECT_TRUE(fill_lines(program_log(home.path()).parent_path()).empty());
    // Shows that the crash was reached, so the missing filler lines are not those of a run that
    // failed to start.
    EXPECT_NE(slurp(program_log(home.path())).find("Test Main Thread Crash"), std::string::npos);
}

}  // namespace
