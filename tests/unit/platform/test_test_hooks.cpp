// The switches only a test build honours: the time scale of the session's long waits and the
// exit codes the stand-in Steam leaves for the processes it collected. A build without the
// switches must answer the production values whatever the environment says.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <tuple>

#include "fixtures/scoped_env.h"
#include "fixtures/temp_dir.h"
#include "platform/test_hooks.h"

namespace fs = std::filesystem;
namespace platform = quelvar::platform;
using namespace std::chrono_literals;
using quelvar::testing::make_dir;
using quelvar::testing::ScopedEnv;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;

namespace {

constexpr bool kHooks = QUELVAR_TEST_HOOKS;

struct ScaleCase {
    const char* name;
    std::optional<std::string> value;      // nothing: unset
    double scale;                          // in a test build
    std::chrono::milliseconds close_wait;  // the 5 s Content Manager close, scaled
};

void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

class TestHooksTimeScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(TestHooksTimeScale, ShortensTheLongWaitsOnlyForAFactorUpToOne) {
    const auto& c = GetParam();
    ScopedEnv env{{"QUELVAR_TEST_TIME_SCALE", c.value}};
    EXPECT_DOUBLE_EQ(platform::test_time_scale(), kHooks ? c.scale : 1.0);
    EXPECT_EQ(platform::scaled_wait(5000ms), kHooks ? c.close_wait : 5000ms);
}

INSTANTIATE_TEST_SUITE_P(
    Platform, TestHooksTimeScale,
    ::testing::Values(ScaleCase{"Unset", std::nullopt, 1.0, 5000ms}, ScaleCase{"Tenth", "0.1", 0.1, 500ms},
                      ScaleCase{"BlanksAround", " 0.25 ", 0.25, 1250ms}, ScaleCase{"One", "1", 1.0, 5000ms},
                      ScaleCase{"Tiny", "0.0000001", 0.0000001, 1ms}, ScaleCase{"Zero", "0", 1.0, 5000ms},
                      ScaleCase{"Negative", "-1", 1.0, 5000ms}, ScaleCase{"SlowerThanReal", "2", 1.0, 5000ms},
                      ScaleCase{"NotANumber", "abc", 1.0, 5000ms}, ScaleCase{"Nan", "nan", 1.0, 5000ms},
                      ScaleCase{"Empty", "", 1.0, 5000ms}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TestHooks, ScaledWaitsKeepTheirLengthsAndNeverShrinkToNothing) {
    ScopedEnv env{{"QUELVAR_TEST_TIME_SCALE", "0.7"}};
    struct Case {
        std::chrono::milliseconds wait;
        std::chrono::milliseconds scaled;
    };
    // 90 ms x 0.7 is 62.99... in binary: a cut instead of a rounding would lose a millisecond.
    for (const auto& c : {Case{5000ms, 3500ms}, Case{2000ms, 1400ms}, Case{1000ms, 700ms}, Case{90ms, 63ms},
                          Case{1ms, 1ms}, Case{0ms, 0ms}, Case{-5ms, -5ms}}) {
        SCOPED_TRACE(c.wait.count());
        EXPECT_EQ(platform::scaled_wait(c.wait), kHooks || c.wait <= 0ms ? c.scaled : c.wait);
    }
}

TEST(TestHooks, ExitStatusFolderComesFromTheEnvironmentInATestBuildOnly) {
    ScopedEnv env{{"QUELVAR_TEST_EXIT_STATUS_DIR", std::nullopt}};
    EXPECT_EQ(platform::exit_status_dir(), fs::path());
    env.set("QUELVAR_TEST_EXIT_STATUS_DIR", "/tmp/exit codes");
    EXPECT_EQ(platform::exit_status_dir(), kHooks ? fs::path("/tmp/exit codes") : fs::path());
}

struct StandInCase {
    const char* name;
    const char* text;  // nullptr: no file
    std::int64_t file_pid;
    std::optional<std::int64_t> code;
};

void PrintTo(const StandInCase& c, std::ostream* os) { *os << c.name; }

class TestHooksStandIn : public ::testing::TestWithParam<StandInCase> {};

TEST_P(TestHooksStandIn, ReadsTheWholeNumberWrittenForThatProcess) {
    const auto& c = GetParam();
    TempDir dir;
    ScopedEnv env{{"QUELVAR_TEST_EXIT_STATUS_DIR", dir.path().string()}};
    if (c.text) write_file(dir / std::to_string(c.file_pid), c.text);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(platform::read_exit_status_stand_in(4242, 0ms), kHooks ? c.code : std::nullopt);
    // No patience was asked for: one look, then the answer. The reader has no wait of its own
    // to measure against (all its patience is the caller's), so the bound only allows for a
    // busy machine's delays; a reader that went on waiting for the file would overrun it.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s) << "no patience was asked for";
}

INSTANTIATE_TEST_SUITE_P(Platform, TestHooksStandIn,
                         ::testing::Values(StandInCase{"Code", "7", 4242, 7},
                                           StandInCase{"CrashCodeWithLineEnd", "3221225477\n", 4242, 3221225477},
                                           StandInCase{"Negative", "-1", 4242, -1},
                                           StandInCase{"BlanksAround", " 0 ", 4242, 0},
                                           StandInCase{"NoFile", nullptr, 4242, std::nullopt},
                                           StandInCase{"OtherProcess", "7", 424, std::nullopt},
                                           StandInCase{"Empty", "", 4242, std::nullopt},
                                           StandInCase{"Fraction", "7.5", 4242, std::nullopt},
                                           StandInCase{"Hex", "0xC0000005", 4242, std::nullopt},
                                           StandInCase{"Words", "crashed", 4242, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TestHooks, StandInWaitsForALateFileOnlyAsLongAsAsked) {
    TempDir dir;
    ScopedEnv env{{"QUELVAR_TEST_EXIT_STATUS_DIR", dir.path().string()}};
    const fs::path file = dir / "4242";
    // The patience of the long look: one that sat it out instead of answering when the number
    // came would take seconds longer than one that answered.
    constexpr auto kPatience = 10000ms;
    // The writer starts once the short look is over, so that a slow machine cannot hand it the
    // number; a short look that overstays its 50 ms by a second still meets it. The file is
    // created empty first, as a writer that opens before it writes leaves it.
    std::promise<void> short_look_over;
    std::thread writer([&, over = short_look_over.get_future()] {
        std::ignore = over.wait_for(1s);
        std::this_thread::sleep_for(100ms);
        write_file(file, "");
        std::this_thread::sleep_for(100ms);
        write_file(file, "11");
    });
    EXPECT_EQ(platform::read_exit_status_stand_in(4242, 50ms), std::nullopt);
    const auto started = std::chrono::steady_clock::now();
    short_look_over.set_value();
    EXPECT_EQ(platform::read_exit_status_stand_in(4242, kPatience),
              kHooks ? std::optional<std::int64_t>(11) : std::nullopt);
    const auto waited = std::chrono::steady_clock::now() - started;
    if (kHooks) {
        EXPECT_GE(waited, 100ms);
        EXPECT_LT(waited, kPatience / 2);
    }
    writer.join();
}

TEST(TestHooks, StandInWithoutAFolderAnswersNothing) {
    TempDir dir;
    write_file(dir / "4242", "7");
    ScopedEnv env{{"QUELVAR_TEST_EXIT_STATUS_DIR", std::nullopt}};
    // The current folder holds a file of that name: an unset folder must not mean "here".
    const auto previous = fs::current_path();
    fs::current_path(dir.path());
    EXPECT_EQ(platform::read_exit_status_stand_in(4242, 0ms), std::nullopt);
    env.set("QUELVAR_TEST_EXIT_STATUS_DIR", "");
    EXPECT_EQ(platform::read_exit_status_stand_in(4242, 0ms), std::nullopt);
    fs::current_path(previous);
}

}  // namespace
