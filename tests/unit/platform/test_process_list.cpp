// Finding programs by their executable's name over a process tree built by the test (and once
// over the real one), and the exit codes that the way a process ended turns into.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fixtures/fake_world.h"
#include "fixtures/log_capture.h"
#include "fixtures/scoped_env.h"
#include "fixtures/temp_dir.h"
#include "platform/process_list.h"

namespace fs = std::filesystem;
namespace platform = quelvar::platform;
using namespace std::chrono_literals;
using quelvar::testing::LogCapture;
using quelvar::testing::make_dir;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;

namespace {

// One entry of a process tree. `exe` nullptr: no readable link; `cmdline` nullptr: the file
// cannot be read; `state` 0: the process vanished after it was listed (an empty folder).
struct ProcEntry {
    const char* name;  // the folder's name, normally the pid
    const char* exe;
    // The arguments as the kernel lays them out, each ended by a zero byte. The text is ignored
    // when `cmdline_readable` is false; it is that flag, not a null pointer, that makes the file
    // unreadable.
    std::string cmdline;
    bool cmdline_readable;
    char state;
    // The kernel's short name, written in parentheses into `stat`. It may itself contain
    // parentheses and blanks.
    const char* comm = "proc";
};

// A sleeping process with a readable command line, the common case; `exe` may still be nullptr to
// leave the link out.
ProcEntry running(const char* pid, const char* exe, std::string cmdline, const char* comm = "proc") {
    return {pid, exe, std::move(cmdline), true, 'S', comm};
}

// Lays the entries out as `/proc` does: a folder for each, holding `stat`, the `exe` link and
// `cmdline`.
void build(const fs::path& root, const std::vector<ProcEntry>& entries) {
    for (const auto& e : entries) {
        const fs::path dir = make_dir(root / e.name);
        if (e.state == 0) continue;
        // For `kGame` this gives `4242 (acs.exe) S 1 1 1 0 ...`; the state is the letter after the
        // closing parenthesis of the name.
        write_file(dir / "stat", std::string(e.name) + " (" + e.comm + ") " + e.state + " 1 1 1 0 -1 4194560 0\n");
        // A link's target need not exist, so any path will do here, including one that ends in `
        // (deleted)`.
        if (e.exe) fs::create_symlink(e.exe, dir / "exe");
        // Running as root defeats file modes, so a folder stands for a file that cannot be read.
        if (e.cmdline_readable)
            write_file(dir / "cmdline", e.cmdline);
        else
            make_dir(dir / "cmdline");
    }
}

using namespace std::string_literals;

struct ScanCase {
    const char* name;
    std::vector<ProcEntry> entries;
    const char* query;
    // Compared as a whole, so both the order and the absence of further pids count.
    std::vector<std::int64_t> expected;
};

void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

class PlatformProcessScan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(PlatformProcessScan, FindsTheProcessesNamedSo) {
    const auto& c = GetParam();
    TempDir dir;
    const fs::path root = make_dir(dir / "proc");
    build(root, c.entries);
    EXPECT_EQ(platform::find_pids_by_exe_name(c.query, root), c.expected);
    // The yes or no answer must agree with the list over the same tree.
    EXPECT_EQ(platform::is_process_running_by_name(c.query, root), !c.expected.empty());
}

// The `s` suffix matters wherever a command line holds zero bytes. This one is 13 characters long;
// converted from a plain literal, it would end at the first zero and keep the 9 of `/bin/bash`.
const ProcEntry kShell = running("1", "/usr/bin/bash", "/bin/bash\0-l\0"s);
const ProcEntry kGame = running("4242", "/opt/ac/acs.exe", "/opt/ac/acs.exe\0"s, "acs.exe");
// A game under Proton: the link names Wine's loader, and the game shows up only in the first
// argument, as a Windows path.
const ProcEntry kProtonGame =
    running("777", "/home/u/.steam/proton/files/bin/wine64-preloader",
            "Z:\\home\\u\\.steam\\steamapps\\common\\assettocorsa\\acs.exe\0-race\0"s, "acs.exe");

// A process matches by the file name of its link or of its first argument, whole and without
// regard to case. For pid 60 `stat` reads `60 (x) S (y) Z`: the state follows the last
// parenthesis, so it is a zombie, while stopping at the first would give `S`. Pid 61 is the
// reverse. The order is by number: as text, 4000 would come before 900. The empty query meets a
// process without any name and one whose path is `/`, whose file names are empty too, and must
// match neither.
INSTANTIATE_TEST_SUITE_P(
    Platform, PlatformProcessScan,
    ::testing::Values(
        ScanCase{"ByTheExecutableFile", {kShell, kGame}, "acs.exe", {4242}},
        ScanCase{"AnyMixOfCase", {kShell, kGame, running("90", "/opt/AC/ACS.EXE", "x\0"s)}, "Acs.Exe", {90, 4242}},
        ScanCase{"UnicodeCase", {running("5", "/opt/ÄRGER.exe", "a\0"s)}, "ärger.EXE", {5}},
        ScanCase{"WindowsPathAsFirstArgument", {kShell, kProtonGame}, "ACS.EXE", {777}},
        ScanCase{"WindowsPathWithForwardSlashes", {running("12", "/usr/bin/wine", "C:/Games/AC/Acs.exe\0"s)},
                 "acs.exe", {12}},
        ScanCase{"BareFirstArgument", {running("13", nullptr, "acs.exe\0--x\0"s)}, "acs.exe", {13}},
        ScanCase{"LaterArgumentsDoNotCount",
                 {running("14", "/usr/bin/python3", "/usr/bin/python3\0acs.exe\0"s, "acs.exe")}, "acs.exe", {}},
        ScanCase{"NamesLongerThanTheShortName",
                 {running("321", "/usr/bin/wine64-preloader", "C:\\Program Files\\CM\\Content Manager.exe\0"s,
                          "Content Manage"),
                  running("322", "/usr/bin/true", "true\0"s, "Content Manager.exe")},
                 "content manager.exe", {321}},
        ScanCase{"ShortNameAloneNeverMatches", {running("400", "/usr/bin/sleep", "sleep\0"s, "acs.exe")},
                 "acs.exe", {}},
        ScanCase{"ZombiesAreNotRunning",
                 {kGame, ProcEntry{"4243", "/opt/ac/acs.exe", "", true, 'Z', "acs.exe"},
                  ProcEntry{"4244", nullptr, "", true, 'Z', "a) R (b"}},
                 "acs.exe", {4242}},
        ScanCase{"StateReadAfterAParenthesisInTheName",
                 {ProcEntry{"60", "/opt/acs.exe", "acs.exe\0"s, true, 'Z', "x) S (y"},
                  ProcEntry{"61", "/opt/acs.exe", "acs.exe\0"s, true, 'R', "x) Z (y"}},
                 "acs.exe", {61}},
        ScanCase{"UnreadableLinkFallsBackToTheFirstArgument", {running("70", nullptr, "/srv/acs.exe\0"s)}, "acs.exe",
                 {70}},
        ScanCase{"UnreadableCommandLineStillMatchesByTheLink",
                 {ProcEntry{"71", "/srv/acs.exe", "", false, 'S'}, ProcEntry{"72", nullptr, "", false, 'S'}},
                 "acs.exe", {71}},
        ScanCase{"VanishedProcessIsSkipped", {ProcEntry{"80", nullptr, "", false, 0}, kGame}, "acs.exe", {4242}},
        ScanCase{"ReplacedExecutableStillRuns", {running("81", "/opt/ac/acs.exe (deleted)", "\0"s)}, "acs.exe",
                 {81}},
        ScanCase{"OtherFoldersAreNoProcesses",
                 {running("self", "/opt/acs.exe", "acs.exe\0"s), running("0", "/opt/acs.exe", "acs.exe\0"s),
                  running("12a", "/opt/acs.exe", "acs.exe\0"s), kGame},
                 "acs.exe", {4242}},
        ScanCase{"InAscendingOrder",
                 {running("900", "/a/acs.exe", ""), running("30", "/b/acs.exe", ""),
                  running("4000", "/c/acs.exe", "")},
                 "acs.exe", {30, 900, 4000}},
        ScanCase{"WithoutTheExtensionNothing", {kGame, kProtonGame}, "acs", {}},
        ScanCase{"TrailingBlankMatchesNothing", {kGame, kProtonGame}, "acs.exe ", {}},
        ScanCase{"EmptyNameMatchesNothing", {running("3", nullptr, ""), running("4", "/", "/\0"s)}, "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Of a command line only its first argument is read: however long it is, it is read to its end,
// and a line whose program name has no end mark is whole as it stands.
TEST(PlatformFault, TheFirstArgumentIsReadToItsEndAndNoFurther) {
    // Puts 9004 characters in front of the program name, so a read into a small fixed buffer would
    // end before reaching it.
    const std::string long_folder = "C:\\" + std::string(9000, 'd') + "\\";
    TempDir dir;
    const fs::path root = make_dir(dir / "proc");
    // Pid 32 has a longer name that begins with the wanted one and must not match by being cut
    // short. The literal of 33 has no `s` suffix and no zero byte, so its line ends with the name
    // itself. 34 carries a long second argument after a matching first, and 35 names the wanted
    // program only in its second.
    build(root, {running("31", "/usr/bin/wine", long_folder + "acs.exe\0-race\0"s),
                 running("32", "/usr/bin/wine", long_folder + "acs.exe.bak\0"s),
                 running("33", "/usr/bin/wine", "Z:\\ac\\ACS.exe"),
                 running("34", "/usr/bin/wine", "Z:\\ac\\acs.exe\0"s + std::string(9000, 'x') + "\0"s),
                 running("35", "/usr/bin/wine", "Z:\\ac\\tool.exe\0"s + long_folder + "acs.exe\0"s)});
    EXPECT_EQ(platform::find_pids_by_exe_name("acs.exe", root), (std::vector<std::int64_t>{31, 33, 34}));
}

// Several names in one pass find for each what a pass of its own finds.
TEST(PlatformFault, OnePassForSeveralNamesFindsWhatEachPassFinds) {
    TempDir dir;
    const fs::path root = make_dir(dir / "proc");
    build(root, {kShell, kGame, kProtonGame,
                 running("321", "/usr/bin/wine64-preloader", "C:\\CM\\Content Manager.exe\0"s, "Content Manage"),
                 ProcEntry{"4243", "/opt/ac/acs.exe", "", true, 'Z', "acs.exe"},
                 ProcEntry{"72", nullptr, "", false, 'S'}});
    // The empty name and `steam.exe` match nothing but must still get a slot, since results are
    // paired with names by position. `ACS.exe` is matched by two processes, one by its link and
    // one by its first argument.
    const std::vector<std::string_view> names = {"Content Manager.exe", "", "ACS.exe", "bash", "steam.exe"};
    const auto found = platform::find_pids_by_exe_names(names, root);
    // Stops the test here on a wrong size, because the loop below indexes `found` by the positions
    // in `names`.
    ASSERT_EQ(found.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(found[i], platform::find_pids_by_exe_name(names[i], root)) << names[i];
    }
    // Fixed answers beside the comparison above, which would also hold if both functions found
    // nothing. The zombie 4243 is missing from the list.
    EXPECT_EQ(found[2], (std::vector<std::int64_t>{777, 4242}));
    EXPECT_EQ(found[0], std::vector<std::int64_t>{321});
}

TEST(PlatformProcessScanRoot, MissingRootFindsNothingAndSaysWhyInTheDebugLog) {
    TempDir dir;
    // In place before the first scan, so that the line of each of the two calls is captured.
    LogCapture log;
    EXPECT_TRUE(platform::find_pids_by_exe_name("Acs.exe", dir / "no-proc").empty());
    EXPECT_FALSE(platform::is_process_running_by_name("Acs.exe", dir / "no-proc"));
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].level, spdlog::level::debug);
    // `rfind` with position 0 tests for a prefix. What follows `failed: ` is left open, and the
    // name appears as the caller spelled it.
    EXPECT_EQ(lines[0].text.rfind("[Acs.exe PID] process scan of " + (dir / "no-proc").string() + " failed: ", 0),
              0u)
        << lines[0].text;
}

// The tree is built before the capture starts, so any line found would come from the scan.
TEST(PlatformProcessScanRoot, SuccessfulScanWritesNothing) {
    TempDir dir;
    build(make_dir(dir / "proc"), {kGame});
    LogCapture log;
    EXPECT_EQ(platform::find_pids_by_exe_name("acs.exe", dir / "proc"), std::vector<std::int64_t>{4242});
    EXPECT_TRUE(log.lines().empty());
}

// A raw status as `waitpid` delivers it, and the exit code it must turn into.
struct ExitStatusCase {
    const char* name;
    int status;
    // 64 bits wide because codes such as 3221225477 do not fit a signed 32-bit integer, which ends
    // at 2147483647.
    std::int64_t code;
};

void PrintTo(const ExitStatusCase& c, std::ostream* os) { *os << c.name; }

class PlatformExitCode : public ::testing::TestWithParam<ExitStatusCase> {};

TEST_P(PlatformExitCode, MapsTheWayAProcessEnded) {
    EXPECT_EQ(platform::exit_code_from_wait_status(GetParam().status), GetParam().code);
}

// The bit a wait status carries beside the signal number when a core was written: with `SIGSEGV`,
// 11 becomes 139. The mapping must look past it.
constexpr int kCoreDumped = 0x80;

// An exit code sits in the second byte of the status, so `W_EXITCODE(1, 0)` is 256, while a bare
// signal number is the status of a process killed by that signal. A segfault with and without a
// core gives one value, written once in hex and once in decimal. `SIGKILL` and `SIGTERM` give 1,
// the same as a plain exit with 1, so the code alone does not tell them apart.
INSTANTIATE_TEST_SUITE_P(
    Platform, PlatformExitCode,
    ::testing::Values(ExitStatusCase{"CleanExit", W_EXITCODE(0, 0), 0}, ExitStatusCase{"ExitOne", W_EXITCODE(1, 0), 1},
                      ExitStatusCase{"ExitCodeAsIs", W_EXITCODE(255, 0), 255},
                      ExitStatusCase{"Segfault", SIGSEGV, 0xC0000005LL},
                      ExitStatusCase{"SegfaultWithCore", SIGSEGV | kCoreDumped, 3221225477LL},
                      ExitStatusCase{"BusError", SIGBUS | kCoreDumped, 0xC0000005LL},
                      ExitStatusCase{"IllegalInstruction", SIGILL, 0xC000001DLL},
                      ExitStatusCase{"FloatingPointOrDivide", SIGFPE, 0xC0000094LL},
                      ExitStatusCase{"Abort", SIGABRT | kCoreDumped, 0xC0000409LL},
                      ExitStatusCase{"ForcedKill", SIGKILL, 1}, ExitStatusCase{"PoliteTerm", SIGTERM, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A copy of sleep under a name far past the 15 characters of the kernel's short name, started
// with a Windows path as its first argument, the way a game under Proton looks.
TEST(PlatformProcessScanLive, FindsARealProcessByLongNameAndMapsItsForcedEnd) {
    TempDir dir;
    const fs::path program = dir / "Quelvar Long Sleeper Program.exe";
    fs::copy_file("/bin/sleep", program);
    fs::permissions(program, fs::perms::owner_all);
    const std::string first = "Z:\\games\\Windows Side Long Game Name.EXE";
    // `posix_spawn` wants pointers to non-const characters but does not write through them. The
    // list must end in nullptr, and `first` must outlive the call.
    std::vector<char*> argv = {const_cast<char*>(first.c_str()), const_cast<char*>("30"), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    // Ends and collects the sleeper when a failed `ASSERT` leaves the test early. The guard
    // matters: `kill` with -1 would signal every process the user may signal.
    struct Reaper {
        pid_t pid;
        ~Reaper() {
            if (pid <= 0) return;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    } reaper{pid};

    // exec replaces the link and, a moment later still, the command line after the spawn returns.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // Waits until both names are visible, since the link and the command line change at different
    // moments. On a timeout the checks below fail rather than the test hanging.
    while ((platform::find_pids_by_exe_name("quelvar long sleeper program.EXE").empty() ||
            platform::find_pids_by_exe_name("windows side long game name.exe").empty()) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    const std::vector<std::int64_t> expected{pid};
    EXPECT_EQ(platform::find_pids_by_exe_name("quelvar long sleeper program.EXE"), expected);
    EXPECT_EQ(platform::find_pids_by_exe_name("windows side long game name.exe"), expected);
    // These are the first 15 characters of the program's name, which is all that the kernel's
    // short name keeps; they must not match.
    EXPECT_TRUE(platform::find_pids_by_exe_name("Quelvar Long Sl").empty());

    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    siginfo_t info{};
    // Waits for the end but leaves the zombie in place, so that the scan below meets a process
    // that is dead and still listed.
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT), 0);
    EXPECT_TRUE(platform::find_pids_by_exe_name("quelvar long sleeper program.exe").empty()) << "a zombie was found";

    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The pid has been collected and may be given to another process, so the destructor must not
    // signal it.
    reaper.pid = -1;
    EXPECT_EQ(platform::exit_code_from_wait_status(status), 1);
}

// A program whose file a newer copy was renamed over, as a demo written again renews its Steam,
// still runs from that path; one removed outright too; an ended one runs from nowhere.
TEST(PlatformProcessScanLive, AProgramRenamedOverIsStillTheProgramAtItsPath) {
    TempDir dir;
    const fs::path program = dir / "steam.exe";
    fs::copy_file("/bin/sleep", program);
    fs::permissions(program, fs::perms::owner_all);
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>("30"), nullptr};
    std::vector<pid_t> pids;
    // Holds a reference to `pids`, so processes started later are covered and one erased from the
    // list is left alone.
    struct Reaper {
        std::vector<pid_t>& pids;
        ~Reaper() {
            for (const pid_t pid : pids) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        }
    } reaper{pids};
    // Taken while the file exists, because `canonical` fails on a missing path. The kernel's link
    // shows the resolved path, which can differ from `program` if the temporary folder is reached
    // through a symbolic link.
    const fs::path canonical = fs::canonical(program);
    // Starts a sleeper and returns once its link shows the program. The pid is stored before the
    // wait, so it is cleaned up however the wait ends. `EXPECT` is used because `ASSERT` needs a
    // function that returns nothing.
    const auto start = [&] {
        pid_t pid = -1;
        EXPECT_EQ(::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ), 0);
        pids.push_back(pid);
        // exec replaces the link a moment after the spawn returns.
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (platform::process_program_file(pid) != canonical && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        return pid;
    };

    const pid_t renamed_over = start();
    EXPECT_EQ(platform::process_program_file(renamed_over), canonical);
    // Written beside the target and renamed, because Linux refuses writes to a program file that
    // is being run. The rename gives the path to a new file, and the running one is left without a
    // name.
    fs::copy_file("/bin/sleep", dir / "steam.exe.part");
    fs::permissions(dir / "steam.exe.part", fs::perms::owner_all);
    fs::rename(dir / "steam.exe.part", program);
    EXPECT_EQ(platform::process_program_file(renamed_over), canonical);
    // Runs from the new copy, so the two processes share a path but not a file. Once it is
    // removed, nothing exists at that path and both must still report it.
    const pid_t removed = start();
    fs::remove(program);
    EXPECT_EQ(platform::process_program_file(removed), canonical);
    EXPECT_EQ(platform::process_program_file(renamed_over), canonical);

    ASSERT_EQ(::kill(removed, SIGKILL), 0);
    ASSERT_EQ(::waitpid(removed, nullptr, 0), removed);
    // Already collected above, so the cleanup must not signal a pid that may since belong to
    // something else.
    std::erase(pids, removed);
    EXPECT_EQ(platform::process_program_file(removed), std::nullopt);
    EXPECT_EQ(platform::process_program_file(0), std::nullopt);
}

// Two sandboxes run a Steam each; a test build told one sandbox's folder (by any path that leads
// there) sees that one alone, the way a whole program under test must not see the games of the
// tests running beside it. Without the folder, or in a release build, both count.
TEST(PlatformProcessScanLive, TestBuildNarrowedToOneSandboxSeesOnlyItsProcesses) {
    const quelvar::testing::FakeWorld mine;
    const quelvar::testing::FakeWorld theirs;
    const auto my_steam = mine.start_steam();
    const auto their_steam = theirs.start_steam();
    // Both must have reported their start before the scans, or a Steam not yet running would look
    // like one filtered out.
    ASSERT_TRUE(mine.wait_for_event("steam", "start"));
    ASSERT_TRUE(theirs.wait_for_event("steam", "start"));
    TempDir links;
    fs::create_directory_symlink(mine.root(), links / "mine");

    // Scans without a root argument, so it sees the real processes of the machine, including other
    // Steams; hence it looks for one pid instead of comparing lists.
    const auto found = [](std::int64_t pid) {
        const auto pids = platform::find_pids_by_exe_name("steam.exe");
        return std::find(pids.begin(), pids.end(), pid) != pids.end();
    };
    quelvar::testing::ScopedEnv env{{"QUELVAR_TEST_PROCESS_ROOT", std::nullopt}};
    EXPECT_TRUE(found(my_steam->pid()));
    EXPECT_TRUE(found(their_steam->pid()));
    // The second path reaches the same folder through a link, so comparing the text of paths would
    // miss the processes in it.
    for (const fs::path& root : {mine.root(), links / "mine"}) {
        SCOPED_TRACE(root.string());
        env.set("QUELVAR_TEST_PROCESS_ROOT", root.string());
        EXPECT_TRUE(found(my_steam->pid()));
        // With the hooks compiled in, the other sandbox's Steam must be hidden; without them the
        // variable has no effect and it must still be found.
        EXPECT_EQ(found(their_steam->pid()), !QUELVAR_TEST_HOOKS);
    }
}

}  // namespace
