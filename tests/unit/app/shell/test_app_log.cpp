// The application's log helpers: one INFO line per event as given, and the throttle of the
// backend diagnostics on a clock the test moves by hand.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/app_log.h"
#include "config/constants.h"
#include "core/log/logger.h"
#include "fixtures/manual_clock.h"
#include "fixtures/temp_dir.h"

namespace app = quelvar::app;
namespace logging = quelvar::logging;
using quelvar::testing::ManualClock;
using quelvar::testing::read_file;
using quelvar::testing::TempDir;

namespace {

// Gives each test a log file in its own temporary folder, opened in SetUp and closed in TearDown,
// so that messages() sees the lines of that test alone.
class AppLog : public ::testing::Test {
protected:
    void SetUp() override {
        logging::setup_logging(quelvar::config::VERSION, false,
                               {[this] { return dir / "quelvar.log"; }, dir / "fallback.log"});
    }
    void TearDown() override { logging::close_logging(); }

    // The messages of the lines after the start line.
    std::vector<std::string> messages() const {
        // Reads the file while the log is still open, so it relies on a line being in the file by
        // the time the logging call returns.
        std::vector<std::string> result;
        std::istringstream in(read_file(dir / "quelvar.log"));
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line)) {
            // The level and the logger's name are part of the tag. A line ending in "] [INFO]
            // [quelvar]: 42" yields "42"; a line with another level comes back whole behind a "?",
            // so it fails the comparison visibly instead of being dropped.
            const std::string tag = "] [INFO] [quelvar]: ";
            const auto at = line.find(tag);
            result.push_back(at == std::string::npos ? "?" + line : line.substr(at + tag.size()));
        }
        return result;
    }

    // Members are destroyed after TearDown, so the log is closed before its folder goes away.
    TempDir dir;
};

// Covers each kind of value the helper takes. Braces in a text must not be read as format
// placeholders, true is written with a capital, and JSON comes out compact.
TEST_F(AppLog, EventsAreWrittenAsGivenAtInfo) {
    app::log_event("[APP CLOSE] Error during exit cleanup: boom");
    app::log_event(std::string("braces {} stay"));
    app::log_event(42);
    app::log_event(true);
    app::log_event(2.5);
    app::log_event(nlohmann::ordered_json{{"a", 1}});
    EXPECT_EQ(messages(), (std::vector<std::string>{"[APP CLOSE] Error during exit cleanup: boom", "braces {} stay",
                                                    "42", "True", "2.5", R"({"a":1})"}));
}

// One call of the throttle: at `at` seconds on the test clock.
struct Call {
    double at;
    const char* key;
    // In seconds, and given with each call: the same key may come with a different interval next
    // time.
    double interval;
    bool written;
};

struct ThrottleCase {
    const char* name;
    std::vector<Call> calls;
};

// GoogleTest finds this by the argument's type, so it has to stay in the same namespace as
// ThrottleCase. Failures then show the case's name.
void PrintTo(const ThrottleCase& c, std::ostream* os) { *os << c.name; }

class AppLogThrottle : public AppLog, public ::testing::WithParamInterface<ThrottleCase> {};

TEST_P(AppLogThrottle, WritesOnlyWhenTheKeysIntervalHasPassed) {
    ManualClock clock;
    // A new store for each case, so no key is remembered from another one.
    app::DiagnosticThrottle store(clock.steady());
    std::vector<std::string> expected;
    int n = 0;
    for (const auto& call : GetParam().calls) {
        clock.set(call.at);
        const std::string message = "line " + std::to_string(n++);
        app::log_backend_diagnostic(store, message, call.key, call.interval);
        if (call.written) expected.push_back(message);
    }
    EXPECT_EQ(messages(), expected);
}

// The interval runs from the last written line, not from the last attempt, and its end counts as
// passed: after the line at 30 the call at 59.9 is dropped and the one at 60 is written. A line
// written with interval 0 is still remembered, so in that case the call at 5 with interval 30 is
// dropped and the one at 31 passes. The lambda at the end turns the case names into test names, so
// they must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    App, AppLogThrottle,
    ::testing::Values(
        ThrottleCase{"ThirtySecondsFromTheLastWrittenLine",
                     {{0, "k", 30, true},
                      {10, "k", 30, false},
                      {29.9, "k", 30, false},
                      {30, "k", 30, true},
                      {45, "k", 30, false},
                      {59.9, "k", 30, false},
                      {60, "k", 30, true}}},
        ThrottleCase{"NoKeyAlwaysWrites", {{0, "", 30, true}, {1, "", 30, true}, {2, "", 30, true}}},
        ThrottleCase{"BlankKeyIsNoKeyAndLeavesTheStoreAlone",
                     {{0, "   ", 30, true}, {1, " \t", 30, true}, {2, "k", 30, true}, {3, "k", 30, false}}},
        ThrottleCase{"KeysAreTrimmedButKeepTheirCase",
                     {{0, " k ", 30, true}, {1, "k", 30, false}, {2, "K", 30, true}, {3, "\tK", 30, false}}},
        ThrottleCase{"IntervalZeroWritesAndRecords",
                     {{0, "k", 0, true}, {0, "k", 0, true}, {5, "k", 30, false}, {31, "k", 30, true}}},
        ThrottleCase{"KeysNeverThrottleEachOther",
                     {{0, "a", 30, true}, {1, "b", 30, true}, {2, "a", 30, false}, {3, "b", 30, false}}},
        ThrottleCase{"NegativeIntervalNeverDrops", {{0, "k", -5, true}, {0, "k", -5, true}, {1, "k", -5, true}}},
        ThrottleCase{"FractionsCount", {{0, "k", 0.5, true}, {0.4, "k", 0.5, false}, {0.5, "k", 0.5, true}}},
        // The first line of a key passes at once, even when the clock reads zero.
        ThrottleCase{"FirstLinePassesAtClockZero", {{0, "k", 1e9, true}, {1e6, "k", 1e9, false}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppLog, SameKeyFromManyThreadsAtOnceWritesOneLine) {
    app::DiagnosticThrottle store;
    // Holds the threads back until all sixteen exist, so that their first calls fall as close
    // together as possible.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < 16; ++i) {
        // The index is captured by value because the loop goes on changing it while the threads
        // run.
        threads.emplace_back([&, i] {
            while (!go) std::this_thread::yield();
            // 16 threads with 50 calls each make 800 attempts on one key, and the interval of an
            // hour leaves room for a single line.
            for (int j = 0; j < 50; ++j)
                app::log_backend_diagnostic(store, "from " + std::to_string(i), "stale_cache:leaderboard", 3600);
        });
    }
    go = true;
    // Every thread must have ended before the file is read and before the store they share goes
    // out of scope.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(messages().size(), 1u);
}

// Uses the store's default clock. The third call has the same key as the dropped second one and
// passes only because its own interval is 0.
TEST_F(AppLog, RealClockThrottlesWithinItsInterval) {
    app::DiagnosticThrottle store;
    app::log_backend_diagnostic(store, "first", "k", 30);
    app::log_backend_diagnostic(store, "second", "k", 30);
    app::log_backend_diagnostic(store, "third", "k", 0);
    EXPECT_EQ(messages(), (std::vector<std::string>{"first", "third"}));
}

}  // namespace
