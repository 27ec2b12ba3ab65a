// The environment checks a launch makes: Steam among the running programs, the game folder's
// app-id file on disk, and Content Manager running with rights this program lacks.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "config/constants.h"
#include "core/log/logger.h"
#include "fixtures/log_capture.h"
#include "fixtures/scoped_env.h"
#include "fixtures/temp_dir.h"
#include "platform/process_list.h"
#include "services/environment/steam.h"

namespace fs = std::filesystem;
namespace environment = quelvar::environment;
namespace logging = quelvar::logging;
namespace platform = quelvar::platform;
using namespace std::chrono_literals;
using quelvar::testing::LogCapture;
using quelvar::testing::make_dir;
using quelvar::testing::read_file;
using quelvar::testing::ScopedEnv;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;

// Declared at global scope because inside the unnamed namespace it would name another variable,
// with internal linkage, and not the C library's environment.
extern char** environ;

namespace {

// One starting state of the game folder. `existing` is the file's content before the call, and
// `rewritten` tells whether the call must replace it or leave it alone.
struct AppIdFileCase {
    const char* name;
    const char* file_name;  // the existing file's name; nullptr for none
    const char* existing;
    bool rewritten;
};

void PrintTo(const AppIdFileCase& c, std::ostream* os) { *os << c.name; }

// Sends the log to a file in the sandbox, so that a test can check the finished text with its
// level and logger name.
class EnvironmentSteamAppIdFile : public ::testing::TestWithParam<AppIdFileCase> {
protected:
    void SetUp() override {
        logging::setup_logging(quelvar::config::VERSION, false,
                               {[this] { return dir / "quelvar.log"; }, dir / "fallback.log"});
    }
    // Runs before the members are destroyed, so the log is closed before `dir` goes.
    void TearDown() override { logging::close_logging(); }
    TempDir dir;
};

TEST_P(EnvironmentSteamAppIdFile, HoldsExactlyTheIdWithoutALineEnd) {
    const auto& c = GetParam();
    const fs::path game = make_dir(dir / "assettocorsa");
    // For a missing file this is the name the function has to create; otherwise it is the existing
    // file in its own spelling, which must be the one updated.
    const fs::path file = game / (c.file_name ? c.file_name : "steam_appid.txt");
    if (c.file_name) write_file(file, c.existing);
    // Zeroed because stat fails for a missing file. The value is compared only in the cases that
    // leave the file alone, and those all have one.
    struct stat before {};
    ::stat(file.c_str(), &before);

    EXPECT_TRUE(environment::ensure_steam_appid_file(game));
    // An accepted file keeps its bytes: "244210\r\n" must still have its line end afterwards,
    // while "480" becomes the bare id.
    EXPECT_EQ(read_file(file), c.rewritten ? std::string("244210") : std::string(c.existing));
    // One file, under whatever case it already had.
    EXPECT_EQ(std::distance(fs::directory_iterator(game), fs::directory_iterator()), 1);
    struct stat after {};
    ::stat(file.c_str(), &after);
    // Equal content alone would not show that the file was left in place. A new file moved over
    // the old one would have another inode number.
    if (!c.rewritten) {
        EXPECT_EQ(before.st_ino, after.st_ino);
    }
    // The log is still open here, so the line must have reached the disk by the time the call
    // returns.
    const std::string text = read_file(dir / "quelvar.log");
    // Checked both ways: the line must be there after a write and must be absent when nothing was
    // written.
    EXPECT_EQ(text.find("[INFO] [quelvar]: [STEAM SERVICE] Ensured steam_appid.txt in ") != std::string::npos,
              c.rewritten);
}

// Blanks and line ends around the id are ignored in the comparison, so "  244210 " counts as
// right, while another id, an empty file or bytes that are not text lead to a rewrite. The
// "NotText" literal is in two pieces because a hex escape takes in all hex digits that follow: in
// one piece, "\xfe2" would be a single escape. The last two cases differ from the usual name only
// in case, and a second file beside them would fail the count.
INSTANTIATE_TEST_SUITE_P(Environment, EnvironmentSteamAppIdFile,
                         ::testing::Values(AppIdFileCase{"Missing", nullptr, "", true},
                                           AppIdFileCase{"AlreadyRight", "steam_appid.txt", "244210", false},
                                           AppIdFileCase{"RightWithLineEnd", "steam_appid.txt", "244210\r\n", false},
                                           AppIdFileCase{"RightWithBlanks", "steam_appid.txt", "  244210 ", false},
                                           AppIdFileCase{"OtherId", "steam_appid.txt", "480", true},
                                           AppIdFileCase{"Empty", "steam_appid.txt", "", true},
                                           AppIdFileCase{"NotText", "steam_appid.txt",
                                                         "\xff\xfe"
                                                         "2",
                                                         true},
                                           AppIdFileCase{"OtherCaseOtherId", "Steam_AppID.txt", "480", true},
                                           AppIdFileCase{"OtherCaseRight", "STEAM_APPID.TXT", "244210", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EnvironmentSteamAppIdFileFailure, FailuresAreLoggedAndReportedNeverThrown) {
    TempDir dir;
    const fs::path game = make_dir(dir / "games/assettocorsa");
    // Set up by hand as this test has no fixture. The checks up to close_logging are EXPECTs, so a
    // failing one cannot leave the log open.
    logging::setup_logging(quelvar::config::VERSION, false,
                           {[&dir] { return dir / "steam.log"; }, dir / "fallback.log"});
    EXPECT_FALSE(environment::ensure_steam_appid_file(dir / "no-such-game"));
    // An empty path is refused like a folder that does not exist, and the log shows it as two
    // quotes with nothing between.
    EXPECT_FALSE(environment::ensure_steam_appid_file(""));
    // A folder where the file should be: it can neither be read nor replaced.
    make_dir(game / "steam_appid.txt");
    EXPECT_FALSE(environment::ensure_steam_appid_file(game));
    logging::close_logging();
    // Read after closing, when every line has been written out. A bad folder is only a debug line;
    // a failed write is a warning.
    const std::string text = read_file(dir / "steam.log");
    EXPECT_NE(text.find("[DEBUG] [quelvar]: [STEAM SERVICE] Cannot ensure steam_appid.txt: invalid AC_PATH '" +
                        (dir / "no-such-game").string() + "'"),
              std::string::npos);
    EXPECT_NE(text.find("invalid AC_PATH ''"), std::string::npos);
    // Compared up to the colon only, which leaves the wording of the cause open.
    EXPECT_NE(text.find("[WARNING] [quelvar]: [STEAM SERVICE] Failed to write steam_appid.txt: "), std::string::npos);
}

// A finder that answers `pids` for every name and keeps the names it was asked for.
struct RecordingFinder {
    std::vector<std::int64_t> pids;
    std::vector<std::string> asked;
    // The function holds a pointer to this object: keep the recorder alive, and in place, for as
    // long as the function is used.
    platform::ProcessFinder finder() {
        return [this](std::string_view name) {
            asked.emplace_back(name);
            return pids;
        };
    }
};

TEST(EnvironmentSteamRunning, AsksForSteamByItsExecutableName) {
    // The first element names the type for the braced lists after it. {17} is thus a vector
    // holding the number 17, not seventeen zeros.
    for (const auto& pids : {std::vector<std::int64_t>{}, {17}, {17, 90}}) {
        RecordingFinder steam{pids, {}};
        EXPECT_EQ(environment::is_steam_running(steam.finder()), !pids.empty());
        // A fresh recorder in each round keeps the names of one call apart. Finding pids under
        // "steam.exe" does not spare the question for "steam".
        EXPECT_EQ(steam.asked, (std::vector<std::string>{"steam.exe", "steam"}));
    }
}

// A real program named steam.exe, found through the process scan (narrowed to our own child,
// since other tests may run a program of that name at the same time).
TEST(EnvironmentSteamRunning, SeesARealSteamProcessComeAndGo) {
    TempDir dir;
    const fs::path steam = dir / "Steam.exe";
    fs::copy_file("/bin/sleep", steam);
    fs::permissions(steam, fs::perms::owner_all);
    const std::string program = steam.string();
    // posix_spawn wants an array of pointers to writable characters, which string literals do not
    // convert to, hence the two local arrays. The array must end in a null pointer.
    char arg0[] = "Steam.exe";
    char arg1[] = "30";
    char* argv[] = {arg0, arg1, nullptr};
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ), 0);
    // Copies the pid, so this has to stand after posix_spawn has filled it in.
    const platform::ProcessFinder ours = [child](std::string_view name) {
        std::vector<std::int64_t> found;
        for (const auto pid : platform::find_pids_by_exe_name(name))
            if (pid == child) found.push_back(pid);
        return found;
    };
    bool seen = false;
    // Up to 200 looks with 10 ms between them, about two seconds of waiting, since the new process
    // may not be visible at the first look.
    for (int i = 0; i < 200 && !seen; ++i) {
        seen = environment::is_steam_running(ours);
        if (!seen) std::this_thread::sleep_for(10ms);
    }
    // An EXPECT and not an ASSERT: the kill and the wait below must run even if the process was
    // not seen.
    EXPECT_TRUE(seen);
    ::kill(child, SIGKILL);
    // A killed child stays in the process table until its parent collects it, so without this wait
    // the last check could still meet its pid.
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_FALSE(environment::is_steam_running(ours));
}

constexpr std::int64_t kUnreadablePid = 999999999;  // beyond any pid_max: no status to read

// One run of the Content Manager check. `given` and `running` often differ on purpose, so that a
// result drawn from the wrong list is noticed.
struct MismatchCase {
    const char* name;
    const char* self;                                // the stand-in's word for this program
    std::optional<std::vector<std::int64_t>> given;  // nothing: the function looks them up
    std::vector<std::int64_t> running;               // what the finder answers
    bool expected;
    bool looked_up;
    std::vector<std::string> log;  // every line, "[<level>] <message>"
};

void PrintTo(const MismatchCase& c, std::ostream* os) { *os << c.name; }

class EnvironmentCmUacMismatch : public ::testing::TestWithParam<MismatchCase> {};

TEST_P(EnvironmentCmUacMismatch, OnlyAnElevatedContentManagerUnderAStandardProgramConflicts) {
    if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
    const auto& c = GetParam();
    TempDir dir;
    // Unlike 101, both 102 and 103 are elevated, which lets a case show which of two is reported.
    // kUnreadablePid is left out, so no level can be read for it.
    write_file(dir / "integrity.json",
               std::string(R"({"101": "medium", "102": "high", "103": "high", "self": ")") + c.self + "\"}");
    ScopedEnv env{{"QUELVAR_TEST_INTEGRITY_FILE", (dir / "integrity.json").string()}};
    RecordingFinder cm{c.running, {}};
    LogCapture log;

    EXPECT_EQ(environment::check_cm_uac_mismatch(c.given, cm.finder()), c.expected);
    // One name is asked for, once, and only if no list was given and this program is standard.
    EXPECT_EQ(cm.asked, c.looked_up ? std::vector<std::string>{"Content Manager.exe"} : std::vector<std::string>{});
    std::vector<std::string> lines;
    for (const auto& line : log.lines()) {
        const auto level = spdlog::level::to_string_view(line.level);
        lines.push_back("[" + std::string(level.data(), level.size()) + "] " + line.text);
    }
    // The capture spans the one call above, so an empty c.log demands silence and not merely the
    // absence of a warning.
    EXPECT_EQ(lines, c.log);
}

const std::string kUnreadableWarning = "[warning] [Content Manager UAC] Cannot read Content Manager token for PID " +
                                       std::to_string(kUnreadablePid) + " (likely elevated). Mismatch detected.";

// In "StandardOnesGiven" the finder would answer the elevated 102, but the given list holds only
// 101, so the result is false and the finder is not asked. "ElevatedOneGiven" has two elevated
// pids, and the search ends at the first: 102 is logged, 103 is not. In the last case the
// unreadable pid comes before 102 and is the only one reported. Finding nobody, or only standard
// ones, logs nothing.
INSTANTIATE_TEST_SUITE_P(
    Environment, EnvironmentCmUacMismatch,
    ::testing::Values(
        MismatchCase{"WeAreElevated",
                     "high",
                     std::vector<std::int64_t>{102},
                     {102},
                     false,
                     false,
                     {"[debug] [CM UAC] Quelvar is elevated (IL=0x3000), no mismatch"}},
        MismatchCase{"NoneRunning", "medium", std::nullopt, {}, false, true, {}},
        // A list given is the caller's finding, even an empty one.
        MismatchCase{"EmptyListGiven", "medium", std::vector<std::int64_t>{}, {102}, false, false, {}},
        MismatchCase{"StandardOnesGiven", "medium", std::vector<std::int64_t>{101}, {102}, false, false, {}},
        MismatchCase{"ElevatedOneGiven",
                     "medium",
                     std::vector<std::int64_t>{101, 102, 103},
                     {},
                     true,
                     false,
                     {"[warning] [Content Manager UAC] Content Manager (PID 102) is elevated (IL=0x3000) while "
                      "Quelvar is standard (IL=0x2000). Mismatch detected."}},
        MismatchCase{"ElevatedOneFound",
                     "medium",
                     std::nullopt,
                     {101, 103},
                     true,
                     true,
                     {"[warning] [Content Manager UAC] Content Manager (PID 103) is elevated (IL=0x3000) while "
                      "Quelvar is standard (IL=0x2000). Mismatch detected."}},
        MismatchCase{"UnreadableCountsAsElevated",
                     "medium",
                     std::vector<std::int64_t>{101, kUnreadablePid, 102},
                     {},
                     true,
                     false,
                     {kUnreadableWarning}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
