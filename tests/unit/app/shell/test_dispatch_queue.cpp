// The hand-over from worker threads to the UI thread, with a clock the tests move by hand.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <QElapsedTimer>
#include <QObject>

#include "app/shell/dispatch_queue.h"
#include "fixtures/app_sandbox.h"
#include "fixtures/manual_clock.h"

namespace {

using quelvar::app::DispatchQueue;
using quelvar::app::normalize_delay_ms;
using quelvar::app::UiDispatcher;
using namespace quelvar::testing::app;
using quelvar::testing::ManualClock;

TEST(AppDispatchDelay, DelaysBecomeWholeNonNegativeMilliseconds) {
    struct Case {
        double given;
        int expected;
    };
    const std::vector<Case> cases = {
        {0, 0},
        {200, 200},
        {-5, 0},
        {2.9, 2},
        {-0.5, 0},
        {0.99, 0},
        {std::nan(""), 0},
        {1e12, std::numeric_limits<int>::max()},
        {std::numeric_limits<double>::infinity(), std::numeric_limits<int>::max()},
    };
    for (const auto& c : cases) EXPECT_EQ(normalize_delay_ms(c.given), c.expected) << c.given;
}

TEST(AppDispatchQueue, DueEntriesRunInOrderAndTheOthersWait) {
    // Delays and steps are binary fractions of a second, so the clock's sums are exact.
    ManualClock clock;
    DispatchQueue queue(clock.fn());
    std::vector<std::string> ran;
    queue.push([&] { ran.push_back("A"); }, 0);
    queue.push([&] { ran.push_back("B"); }, 250);
    queue.push([&] { ran.push_back("C"); }, 0);
    queue.push([&] { ran.push_back("D"); }, 125);

    queue.drain({});
    EXPECT_EQ(ran, (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(queue.size(), 2u);

    clock.advance(0.0625);
    queue.drain({});
    EXPECT_EQ(ran, (std::vector<std::string>{"A", "C"}));

    clock.advance(0.0625);  // D is due exactly now
    queue.drain({});
    EXPECT_EQ(ran, (std::vector<std::string>{"A", "C", "D"}));

    clock.advance(0.125);
    queue.drain({});
    EXPECT_EQ(ran, (std::vector<std::string>{"A", "C", "D", "B"}));
    EXPECT_EQ(queue.size(), 0u);
}

TEST(AppDispatchQueue, ATickReadsTheClockOnceAndRunsWhatItsCallbacksQueue) {
    ManualClock clock;
    DispatchQueue queue(clock.fn());
    std::vector<std::string> ran;
    queue.push([&] { ran.push_back("later-1"); }, 125);
    queue.push(
        [&] {
            ran.push_back("X");
            queue.push([&] { ran.push_back("Y"); }, 0);          // due: runs in this tick
            queue.push([&] { ran.push_back("later-2"); }, 125);  // not due: waits behind later-1
        },
        0);
    const int reads_before = clock.reads->load();
    queue.drain({});
    // Three pushes read the clock; the tick itself reads it once.
    EXPECT_EQ(clock.reads->load() - reads_before, 3);
    EXPECT_EQ(ran, (std::vector<std::string>{"X", "Y"}));

    clock.advance(0.125);
    queue.drain({});
    EXPECT_EQ(ran, (std::vector<std::string>{"X", "Y", "later-1", "later-2"}));
}

TEST(AppDispatchQueue, AFailingCallbackIsReportedAndTheOthersStillRun) {
    ManualClock clock;
    DispatchQueue queue(clock.fn());
    std::vector<std::string> ran;
    std::vector<std::string> failures;
    queue.push([&] { ran.push_back("first"); }, 0);
    queue.push([] { throw std::runtime_error("boom in the middle"); }, 0);
    queue.push([&] { ran.push_back("third"); }, 0);
    queue.drain([&](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            failures.push_back(e.what());
        }
    });
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "third"}));
    EXPECT_EQ(failures, (std::vector<std::string>{"boom in the middle"}));
}

TEST(AppDispatchQueue, ManyProducersLoseNothingAndKeepTheirOwnOrder) {
    DispatchQueue queue;
    constexpr int kThreads = 4;
    constexpr int kEach = 2000;
    std::vector<std::vector<int>> seen(kThreads);
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t) {
        producers.emplace_back([&queue, &seen, t] {
            for (int i = 0; i < kEach; ++i) queue.push([&seen, t, i] { seen[t].push_back(i); }, 0);
        });
    }
    // The consumer drains while the producers are still adding.
    int total = 0;
    while (total < kThreads * kEach) {
        queue.drain({});
        total = 0;
        for (const auto& list : seen) total += static_cast<int>(list.size());
    }
    for (auto& producer : producers) producer.join();
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kEach));
        for (int i = 0; i < kEach; ++i) ASSERT_EQ(seen[t][i], i);
    }
}

class AppDispatchUi : public ::testing::Test {
protected:
    void SetUp() override {
        quelvar::testing::ensure_qapplication();
        context = new QObject();
    }
    void TearDown() override { delete context.data(); }

    std::shared_ptr<UiDispatcher> make(const ManualClock& clock) {
        return UiDispatcher::create(context.data(), clock.fn(), [this](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                failures.push_back(e.what());
            }
        });
    }

    QPointer<QObject> context;
    std::vector<std::string> failures;
};

TEST_F(AppDispatchUi, OnTheUiThreadARequestIsATimerAndNeverQueued) {
    ManualClock clock;
    auto dispatcher = make(clock);
    int runs = 0;
    dispatcher->run_on_ui_thread([&] { ++runs; });
    EXPECT_EQ(dispatcher->queue().size(), 0u);
    EXPECT_EQ(runs, 0);  // not before the event loop runs
    EXPECT_TRUE(pump_until([&] { return runs == 1; }, 1000));
}

TEST_F(AppDispatchUi, FromAWorkerTheEntryWaitsForItsDueTimeAndRunsOnTheUiThread) {
    ManualClock clock;
    auto dispatcher = make(clock);
    std::thread::id ran_on;
    int runs = 0;
    std::thread worker([&] {
        dispatcher->run_on_ui_thread(
            [&] {
                ++runs;
                ran_on = std::this_thread::get_id();
            },
            250);
    });
    worker.join();
    ASSERT_EQ(dispatcher->queue().size(), 1u);

    dispatcher->drain();
    clock.advance(0.125);
    dispatcher->drain();
    EXPECT_EQ(runs, 0);
    clock.advance(0.125);
    dispatcher->drain();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(ran_on, std::this_thread::get_id());
}

TEST_F(AppDispatchUi, AFailingCallbackIsLoggedCriticalWhileTheOthersRun) {
    // The report the hook leaves goes to the home folder while no configuration is installed.
    quelvar::testing::TempDir home;
    ScopedEnv env{{"QUELVAR_SUPPRESS_CRASH_DIALOG", "1"}, {"HOME", home.path().string()}};
    LogCapture log;
    // The program's own report: the crash guard's main-thread hook.
    auto dispatcher = UiDispatcher::create(context.data());
    std::vector<int> ran;
    std::thread worker([&] {
        dispatcher->run_on_ui_thread([&] { ran.push_back(1); });
        dispatcher->run_on_ui_thread([] { throw std::runtime_error("worker result could not be applied"); });
        dispatcher->run_on_ui_thread([&] { ran.push_back(3); });
    });
    worker.join();
    dispatcher->drain();
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
    EXPECT_EQ(log.count("[critical] UNHANDLED EXCEPTION"), 1u) << log.text();
    EXPECT_TRUE(log.contains("worker result could not be applied")) << log.text();
}

TEST_F(AppDispatchUi, ThePumpDrainsEveryFiftyMillisecondsWithOneChainOnly) {
    ManualClock clock;
    auto dispatcher = make(clock);
    // Started before the pump, so a busy machine can only make the measured time longer.
    QElapsedTimer elapsed;
    elapsed.start();
    dispatcher->start_pump();
    dispatcher->start_pump();  // already armed: no second chain
    EXPECT_TRUE(dispatcher->pump_active());
    const int reads_before = clock.reads->load();
    // Each tick reads the clock once; three ticks of one chain take at least three periods.
    ASSERT_TRUE(pump_until([&] { return clock.reads->load() - reads_before >= 3; }, 3000));
    EXPECT_GE(elapsed.elapsed(), 3 * 50 - 10);
}

TEST_F(AppDispatchUi, ThePumpRunsWhatWorkersQueued) {
    auto dispatcher = UiDispatcher::create(context.data());
    dispatcher->start_pump();
    std::atomic<int> runs = 0;
    std::thread worker([&] { dispatcher->run_on_ui_thread([&] { ++runs; }); });
    worker.join();
    EXPECT_TRUE(pump_until([&] { return runs.load() == 1; }, 2000));
}

TEST_F(AppDispatchUi, OnceTheWindowIsGoneWorkersQueueHarmlesslyAndTheUiThreadIsTold) {
    ManualClock clock;
    auto dispatcher = make(clock);
    dispatcher->start_pump();
    delete context.data();  // the window's timers, the pump's among them, go with it

    int runs = 0;
    std::thread worker([&] { dispatcher->run_on_ui_thread([&] { ++runs; }); });
    worker.join();
    EXPECT_EQ(dispatcher->queue().size(), 1u);

    dispatcher->run_on_ui_thread([&] { ++runs; });
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("main window is gone"), std::string::npos);

    pump_events(150);
    EXPECT_EQ(runs, 0);
}

TEST_F(AppDispatchUi, ATickThatCannotArmItsSuccessorStopsThePump) {
    ManualClock clock;
    auto dispatcher = make(clock);
    dispatcher->start_pump();
    int runs = 0;
    dispatcher->queue().push([&] { ++runs; }, 0);
    delete context.data();
    dispatcher->drain();  // a tick already under way when the window went
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(dispatcher->pump_active());
    dispatcher->start_pump();  // nothing to arm it on
    EXPECT_FALSE(dispatcher->pump_active());
}

TEST_F(AppDispatchUi, AStoppedDispatcherRunsNothingMore) {
    ManualClock clock;
    auto dispatcher = make(clock);
    int runs = 0;
    dispatcher->run_on_ui_thread([&] { ++runs; });  // a timer armed before the stop
    dispatcher->stop();
    pump_events(60);
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(dispatcher->pump_active());
}

}  // namespace
