// The Steam conflict: an elevated or unreadable steam.exe under a standard program, told by the
// integrity stand-in, with the exact lines the log keeps of each decision.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "fixtures/log_capture.h"
#include "fixtures/scoped_env.h"
#include "fixtures/temp_dir.h"
#include "platform/child_process.h"
#include "platform/process_list.h"
#include "services/environment/elevation.h"

namespace environment = quelvar::environment;
namespace platform = quelvar::platform;
using quelvar::testing::LogCapture;
using quelvar::testing::ScopedEnv;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;

namespace {

constexpr std::int64_t kUnreadableCmPid = 999999998;  // beyond any pid_max: no status to read

// Answers the same pids for whatever name it is asked and notes the names in order. The returned
// function keeps a pointer to this object, so the stub must outlive it, and `asked` goes on
// growing over several calls.
struct StubFinder {
    std::vector<std::int64_t> pids;
    std::vector<std::string> asked;
    platform::ProcessFinder finder() {
        return [this](std::string_view name) {
            asked.emplace_back(name);
            return pids;
        };
    }
};

// Gives each captured line as "[<level>] <text>", so one comparison covers level, wording, order
// and number of lines. The level name is built from pointer and length because a string view need
// not end in a null.
std::vector<std::string> logged(const LogCapture& log) {
    std::vector<std::string> lines;
    for (const auto& line : log.lines()) {
        const auto level = spdlog::level::to_string_view(line.level);
        lines.push_back("[" + std::string(level.data(), level.size()) + "] " + line.text);
    }
    return lines;
}

struct SteamCase {
    const char* name;
    const char* self;
    std::vector<std::int64_t> running;
    const char* type;
    bool looked_up;
    std::vector<std::string> log;  // of get_uac_mismatch_type
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// struct's raw bytes when a case fails.
void PrintTo(const SteamCase& c, std::ostream* os) { *os << c.name; }

class EnvironmentSteamUacMismatch : public ::testing::TestWithParam<SteamCase> {};

TEST_P(EnvironmentSteamUacMismatch, OnlyAnElevatedOrUnreadableSteamUnderAStandardProgramConflicts) {
    if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
    const auto& c = GetParam();
    TempDir dir;
    // With `self` "high" the text ends in `"self": "high"}`. kUnreadableCmPid has no entry on
    // purpose: its level must come back as unknown.
    write_file(dir / "integrity.json",
               std::string(R"({"101": "medium", "102": "high", "103": "medium", "self": ")") + c.self + "\"}");
    ScopedEnv env{{"QUELVAR_TEST_INTEGRITY_FILE", (dir / "integrity.json").string()}};

    StubFinder steam{c.running, {}};
    {
        // The block ends the capture before the two yes-or-no checks below run, and c.log lists
        // the lines of get_uac_mismatch_type alone.
        LogCapture log;
        EXPECT_EQ(environment::get_uac_mismatch_type(steam.finder()), c.type);
        EXPECT_EQ(logged(log), c.log);
    }
    // Has to come before the next two calls, which use the same stub and would add their own
    // names. Both names are expected even when the first has already brought pids.
    EXPECT_EQ(steam.asked, (c.looked_up ? std::vector<std::string>{"steam.exe", "steam"} : std::vector<std::string>{}));

    // Made a std::string first, since comparing two `const char*` would compare addresses. Both
    // functions below must agree with the word: "steam" means true, "none" means false.
    const bool conflict = std::string(c.type) == "steam";
    EXPECT_EQ(environment::check_steam_uac_mismatch(steam.finder()), conflict);
    EXPECT_EQ(environment::check_steam_elevation(steam.finder()), conflict);
}

// Whole lines are compared, so the case of the tag counts: "[STEAM UAC]" here, "[Steam UAC]" in
// the warnings of the cases below.
const std::string kStandardSteam = "[debug] [STEAM UAC] Steam is running with standard privileges, no mismatch";
const std::string kNoMismatch = "[debug] [UAC MISMATCH] No elevation mismatch detected.";
const std::string kSteamConflict = "[warning] [UAC MISMATCH] Steam is elevated while Quelvar is standard.";

// The order of the pids matters, as the first offender ends the search. With 101, 102 and the
// unreadable pid, 101 passes as medium, 102 is reported and the last goes unmentioned. With the
// unreadable pid in second place it is the one reported, and 102 stays out of the log.
INSTANTIATE_TEST_SUITE_P(
    Environment, EnvironmentSteamUacMismatch,
    ::testing::Values(SteamCase{"WeAreElevated",
                                "high",
                                {102},
                                "none",
                                false,
                                {"[debug] [UAC MISMATCH] Quelvar is elevated (IL=0x3000), no mismatch"}},
                      SteamCase{"NoSteamRunning", "medium", {}, "none", true, {kStandardSteam, kNoMismatch}},
                      SteamCase{"StandardSteams", "medium", {101, 103}, "none", true, {kStandardSteam, kNoMismatch}},
                      SteamCase{
                          "ElevatedSecondSteam",
                          "medium",
                          {101, 102, kUnreadableCmPid},
                          "steam",
                          true,
                          {"[warning] [Steam UAC] Steam (PID 102) is elevated (IL=0x3000) while Quelvar is standard "
                           "(IL=0x2000). Mismatch detected.",
                           kSteamConflict}},
                      SteamCase{"UnreadableSteam",
                                "medium",
                                {101, kUnreadableCmPid, 102},
                                "steam",
                                true,
                                {"[warning] [Steam UAC] Cannot read Steam token for PID " +
                                     std::to_string(kUnreadableCmPid) + " (likely elevated). Mismatch detected.",
                                 kSteamConflict}}),
    [](const auto& info) { return std::string(info.param.name); });

// The stub would offer 102, which is "high", yet the answer is false: the program's own level is
// judged first, and once that is high no finder call is made.
TEST(EnvironmentSteamElevation, AnElevatedProgramReadsNoProcessList) {
    if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
    TempDir dir;
    write_file(dir / "integrity.json", R"({"102": "high", "self": "high"})");
    ScopedEnv env{{"QUELVAR_TEST_INTEGRITY_FILE", (dir / "integrity.json").string()}};
    StubFinder steam{{102}, {}};
    LogCapture log;
    EXPECT_FALSE(environment::check_steam_elevation(steam.finder()));
    // The tag is this function's own; get_uac_mismatch_type reports the same finding under "[UAC
    // MISMATCH]".
    EXPECT_EQ(logged(log),
              std::vector<std::string>{"[debug] [STEAM UAC] Quelvar is elevated (IL=0x3000), no mismatch"});
    EXPECT_TRUE(steam.asked.empty());
}

TEST(EnvironmentSteamElevation, LevelsReadFromTheStandIn) {
    if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
    TempDir dir;
    write_file(dir / "integrity.json", R"({"101": "medium", "102": "high", "self": "medium"})");
    ScopedEnv env{{"QUELVAR_TEST_INTEGRITY_FILE", (dir / "integrity.json").string()}};
    // Without an argument the "self" entry is read, with a pid that pid's entry.
    EXPECT_EQ(environment::get_process_integrity_level(), environment::SECURITY_MANDATORY_MEDIUM_RID);
    EXPECT_EQ(environment::get_process_integrity_level(101), environment::SECURITY_MANDATORY_MEDIUM_RID);
    EXPECT_EQ(environment::get_process_integrity_level(102), environment::SECURITY_MANDATORY_HIGH_RID);
    // An unknown level is an empty optional and not a low number, which lets the checks above
    // treat it as a conflict.
    EXPECT_EQ(environment::get_process_integrity_level(kUnreadableCmPid), std::nullopt);
}

// Steam as a Linux machine runs it (the native client) counts as well as "steam.exe"; a
// program whose name only begins with it does not.
TEST(EnvironmentSteamProcesses, TheNativeClientAndTheWindowsNameBothCount) {
    TempDir dir;
    std::vector<std::shared_ptr<platform::ChildProcess>> children;
    // The capital in "Steam.exe" shows that case is ignored. Each program is a copy under its own
    // name, because the scan goes by the executable's name.
    for (const char* name : {"steam", "Steam.exe", "steamwebhelper"}) {
        const auto program = dir.path() / name;
        std::filesystem::copy_file("/bin/sleep", program);
        auto spawned = platform::spawn_child(program, {program.string(), "30"}, dir.path(), {});
        ASSERT_TRUE(spawned) << spawned.error;
        children.push_back(spawned.process);
    }
    // Only this test's processes: other tests run Steam stand-ins at the same time.
    const auto mine = [&](std::string_view exe_name) {
        std::vector<std::int64_t> pids;
        for (const auto pid : platform::find_pids_by_exe_name(exe_name)) {
            // All three children pass this filter, the helper included, so a match by prefix would
            // show up in the result instead of being hidden here.
            for (const auto& child : children) {
                if (child->pid() == pid) pids.push_back(pid);
            }
        }
        return pids;
    };
    auto pids = environment::get_steam_pids(mine);
    // The order of a process scan is not part of the promise, so both lists are sorted. Equal
    // vectors also mean that no pid is listed twice.
    std::sort(pids.begin(), pids.end());
    std::vector<std::int64_t> expected{children[0]->pid(), children[1]->pid()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(pids, expected);
    EXPECT_TRUE(environment::is_steam_running(mine));
    for (const auto& child : children) {
        std::ignore = platform::force_process_end(child->pid());
        // Waiting after the kill makes sure the process is gone before the last check looks for
        // it.
        std::ignore = child->wait();
    }
    EXPECT_FALSE(environment::is_steam_running(mine));
}

}  // namespace
