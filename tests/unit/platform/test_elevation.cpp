// Administrator rights of processes, read from a process tree built by the test (and once from
// the real one), and the answers a test build takes from the integrity stand-in file.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include <unistd.h>

#include "fixtures/scoped_env.h"
#include "fixtures/temp_dir.h"
#include "platform/elevation.h"

namespace fs = std::filesystem;
namespace platform = quelvar::platform;
using quelvar::testing::make_dir;
using quelvar::testing::ScopedEnv;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;

namespace {

std::string status_with(const std::string& uid_line) {
    return "Name:\tsteam.exe\nUmask:\t0022\nState:\tS (sleeping)\nTgid:\t41\nPid:\t41\nPPid:\t1\n" + uid_line +
           "Gid:\t1000\t1000\t1000\t1000\nGroups:\t1000\n";
}

struct TokenStatusCase {
    const char* name;
    std::optional<std::string> status;  // nothing: the process has no folder
    std::optional<bool> expected;
};

void PrintTo(const TokenStatusCase& c, std::ostream* os) { *os << c.name; }

class PlatformProcessElevation : public ::testing::TestWithParam<TokenStatusCase> {};

TEST_P(PlatformProcessElevation, FollowsTheEffectiveUserId) {
    const auto& c = GetParam();
    ScopedEnv env{{"QUELVAR_TEST_INTEGRITY_FILE", std::nullopt}};
    TempDir dir;
    const fs::path root = make_dir(dir / "proc");
    make_dir(root / "7");
    if (c.status) write_file(root / "41" / "status", *c.status);
    EXPECT_EQ(platform::is_process_elevated(41, root), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Platform, PlatformProcessElevation,
    ::testing::Values(TokenStatusCase{"Root", status_with("Uid:\t0\t0\t0\t0\n"), true},
                      TokenStatusCase{"User", status_with("Uid:\t1000\t1000\t1000\t1000\n"), false},
                      // A set-user-id program: the effective id decides, not the real one.
                      TokenStatusCase{"EffectiveRoot", status_with("Uid:\t1000\t0\t0\t0\n"), true},
                      TokenStatusCase{"RealRootOnly", status_with("Uid:\t0\t1000\t1000\t1000\n"), false},
                      TokenStatusCase{"NoUidLine", status_with(""), std::nullopt},
                      TokenStatusCase{"OneFieldOnly", status_with("Uid:\t0\n"), std::nullopt},
                      TokenStatusCase{"NotANumber", status_with("Uid:\t0\tzero\t0\t0\n"), std::nullopt},
                      TokenStatusCase{"UidOnTheFirstLine", "Uid:\t5\t5\t5\t5\n", false},
                      TokenStatusCase{"Empty", "", std::nullopt}, TokenStatusCase{"NoSuchProcess", std::nullopt, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlatformProcessElevation, AStatusThatIsNoFileIsUnreadable) {
    ScopedEnv env{{"QUELVAR_TEST_INTEGRITY_FILE", std::nullopt}};
    TempDir dir;
    make_dir(dir / "proc/41/status");
    EXPECT_EQ(platform::is_process_elevated(41, dir / "proc"), std::nullopt);
}

TEST(PlatformProcessElevation, ReadsRealProcesses) {
    ScopedEnv env{{"QUELVAR_TEST_INTEGRITY_FILE", std::nullopt}};
    EXPECT_EQ(platform::is_process_elevated(::getpid()), std::optional<bool>(::geteuid() == 0));
    EXPECT_EQ(platform::is_current_process_elevated(), ::geteuid() == 0);
    EXPECT_EQ(platform::is_process_elevated(0), std::nullopt);
    EXPECT_EQ(platform::is_process_elevated(-1), std::nullopt);
}

struct StandInCase {
    const char* name;
    const char* stand_in;   // nullptr: no file at the named path
    bool pid_root_in_tree;  // what the process tree says of pid 41
    std::optional<bool> pid_expected;
    std::optional<bool> self_expected;  // nothing: the real answer
};

void PrintTo(const StandInCase& c, std::ostream* os) { *os << c.name; }

class PlatformElevationStandIn : public ::testing::TestWithParam<StandInCase> {};

TEST_P(PlatformElevationStandIn, WinsInATestBuildOnly) {
    const auto& c = GetParam();
    TempDir dir;
    const fs::path root = make_dir(dir / "proc");
    write_file(root / "41/status", status_with(c.pid_root_in_tree ? "Uid:\t0\t0\t0\t0\n" : "Uid:\t9\t9\t9\t9\n"));
    const fs::path file = dir / "integrity.json";
    if (c.stand_in) write_file(file, c.stand_in);
    ScopedEnv env{{"QUELVAR_TEST_INTEGRITY_FILE", file.string()}};

    const bool real_self = ::geteuid() == 0;
    if (QUELVAR_TEST_HOOKS) {
        EXPECT_EQ(platform::is_process_elevated(41, root), c.pid_expected);
        EXPECT_EQ(platform::is_current_process_elevated(), c.self_expected.value_or(real_self));
    } else {
        EXPECT_EQ(platform::is_process_elevated(41, root), std::optional<bool>(c.pid_root_in_tree));
        EXPECT_EQ(platform::is_current_process_elevated(), real_self);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Platform, PlatformElevationStandIn,
    ::testing::Values(StandInCase{"HighOverUser", R"({"41": "high", "self": "medium"})", false, true, false},
                      StandInCase{"MediumOverRoot", R"({"41": "medium", "self": "high"})", true, false, true},
                      StandInCase{"OtherCase", R"({"41": "HIGH", "self": " Medium "})", false, true, false},
                      StandInCase{"NoEntryForThePid", R"({"42": "high"})", false, false, std::nullopt},
                      StandInCase{"UnknownWord", R"({"41": "system", "self": 1})", true, true, std::nullopt},
                      StandInCase{"OthersRateTheUnnamed", R"({"others": "medium"})", true, false, std::nullopt},
                      StandInCase{"OwnEntryBeatsOthers", R"({"41": "high", "others": "medium"})", false, true,
                                  std::nullopt},
                      StandInCase{"Damaged", R"({"41": "high")", false, false, std::nullopt},
                      StandInCase{"NoFile", nullptr, true, true, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlatformElevationStandIn, AnswersForProcessesThatDoNotExist) {
    if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
    TempDir dir;
    write_file(dir / "integrity.json", R"({"41": "high"})");
    ScopedEnv env{{"QUELVAR_TEST_INTEGRITY_FILE", (dir / "integrity.json").string()}};
    EXPECT_EQ(platform::is_process_elevated(41, dir / "no-proc"), std::optional<bool>(true));
    EXPECT_EQ(platform::is_process_elevated(43, dir / "no-proc"), std::nullopt);
    // "others" speaks only for processes that run: a gone one stays unreadable.
    write_file(dir / "integrity.json", R"({"others": "medium"})");
    EXPECT_EQ(platform::is_process_elevated(43, dir / "no-proc"), std::nullopt);
}

}  // namespace
