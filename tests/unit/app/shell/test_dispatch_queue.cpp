// The hand-over from worker threads to the UI thread, with a clock the tests move by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <iostream>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <QWidget>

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

TEST(AppDispatchQueue, OnlyAnEntryThatNoDrainWillTakeWakesTheConsumer) {
    ManualClock clock;
    int wakes = 0;
    DispatchQueue queue(clock.fn(), [&] { ++wakes; });
    std::vector<std::string> ran;
    queue.push([&] { ran.push_back("A"); }, 0);
    queue.push([&] { ran.push_back("B"); }, 0);  // rides along with A's wake
    EXPECT_EQ(wakes, 1);

    queue.push(
        [&] {
            ran.push_back("C");
            queue.push([&] { ran.push_back("D"); }, 0);  // the running drain takes it
        },
        0);
    EXPECT_EQ(wakes, 1);
    EXPECT_EQ(queue.drain({}), std::nullopt);
    EXPECT_EQ(ran, (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(wakes, 1);

    // The drain found the queue empty: the next entry asks again, even one that must wait.
    queue.push([&] { ran.push_back("E"); }, 250);
    EXPECT_EQ(wakes, 2);
    EXPECT_EQ(queue.drain({}), clock.now->load() + 0.25);  // E is left waiting, due then
    queue.push([&] { ran.push_back("F"); }, 0);            // E's timer would come too late for F
    EXPECT_EQ(wakes, 3);
    EXPECT_EQ(queue.drain({}), clock.now->load() + 0.25);
    EXPECT_EQ(ran.back(), "F");
    EXPECT_EQ(wakes, 3);
    EXPECT_EQ(queue.size(), 1u);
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

TEST_F(AppDispatchUi, StartingTwiceHandsOverWhatWasQueuedBeforeOnceAndInOrder) {
    auto dispatcher = UiDispatcher::create(context.data());
    std::vector<int> ran;
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i) dispatcher->run_on_ui_thread([&ran, i] { ran.push_back(i); });
    });
    worker.join();
    pump_events(20);
    EXPECT_TRUE(ran.empty());  // nothing is handed over before the start
    dispatcher->start_pump();
    dispatcher->start_pump();  // already started: no second start
    EXPECT_TRUE(dispatcher->pump_active());
    ASSERT_TRUE(pump_until([&] { return ran.size() >= 3; }, 2000));
    pump_events(20);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
}

TEST_F(AppDispatchUi, AWorkersEntryRunsAtTheNextTurnOfTheEventLoopAndADelayedOneNotBeforeItsTime) {
    auto dispatcher = UiDispatcher::create(context.data());
    dispatcher->start_pump();
    QCoreApplication::processEvents();  // the start's own wake
    bool now_ran = false;
    std::thread([&] { dispatcher->run_on_ui_thread([&] { now_ran = true; }); }).join();
    // One pass over the posted events, without waiting for any timer.
    QCoreApplication::processEvents();
    EXPECT_TRUE(now_ran);

    // Started before the post, so a busy machine can only make the measured time longer.
    QElapsedTimer elapsed;
    elapsed.start();
    std::atomic<qint64> ran_after = -1;
    std::thread([&] { dispatcher->run_on_ui_thread([&] { ran_after = elapsed.elapsed(); }, 120); }).join();
    QCoreApplication::processEvents();
    EXPECT_EQ(ran_after.load(), -1);
    ASSERT_TRUE(pump_until([&] { return ran_after.load() >= 0; }, 3000));
    EXPECT_GE(ran_after.load(), 120);
    EXPECT_EQ(dispatcher->queue().size(), 0u);
}

TEST_F(AppDispatchUi, EntriesFromManyWorkersRunOnceEachOnTheUiThreadInEachWorkersOrder) {
    auto dispatcher = UiDispatcher::create(context.data());
    dispatcher->start_pump();
    constexpr int kThreads = 6;
    constexpr int kEach = 1500;
    std::vector<std::vector<int>> seen(kThreads);
    int total = 0;
    bool all_on_ui_thread = true;
    const auto ui_thread = std::this_thread::get_id();
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t) {
        producers.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                dispatcher->run_on_ui_thread([&, t, i] {
                    seen[t].push_back(i);
                    ++total;
                    all_on_ui_thread = all_on_ui_thread && std::this_thread::get_id() == ui_thread;
                });
                if (i % 100 == 0) std::this_thread::yield();  // let drains fall between the posts
            }
        });
    }
    // The UI thread drains while the workers are still posting.
    EXPECT_TRUE(pump_until([&] { return total >= kThreads * kEach; }, 20000));
    for (auto& producer : producers) producer.join();
    pump_events(20);
    EXPECT_EQ(total, kThreads * kEach);
    EXPECT_TRUE(all_on_ui_thread);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kEach)) << t;
        for (int i = 0; i < kEach; ++i) ASSERT_EQ(seen[t][i], i) << t;
    }
}

TEST_F(AppDispatchUi, WhatAnEntryPostsRunsAfterWhatWasQueuedBeforeIt) {
    auto dispatcher = UiDispatcher::create(context.data());
    dispatcher->start_pump();
    QCoreApplication::processEvents();
    std::vector<std::string> ran;
    std::thread([&] {
        dispatcher->run_on_ui_thread([&] {
            ran.push_back("A");
            // A worker's post while the drain runs, and the UI thread's own request (a timer).
            std::thread([&] { dispatcher->run_on_ui_thread([&] { ran.push_back("C"); }); }).join();
            dispatcher->run_on_ui_thread([&] { ran.push_back("D"); });
        });
        dispatcher->run_on_ui_thread([&] { ran.push_back("B"); });
    }).join();
    ASSERT_TRUE(pump_until([&] { return ran.size() >= 4; }, 2000));
    pump_events(30);
    // The UI thread's own request is a timer of its own, with no place in the queue's order.
    std::vector<std::string> queued;
    std::copy_if(ran.begin(), ran.end(), std::back_inserter(queued), [](const auto& name) { return name != "D"; });
    EXPECT_EQ(queued, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(std::count(ran.begin(), ran.end(), "D"), 1);
}

// Runs an event loop of its own for `ms`, as a modal box does.
void run_nested_loop(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST_F(AppDispatchUi, AnEntrysOwnModalLoopRunsNoOtherEntryAndNoneTwice) {
    ManualClock clock;
    auto dispatcher = make(clock);
    dispatcher->start_pump();
    QCoreApplication::processEvents();
    std::vector<std::string> ran;
    // D waits for its time, with the due timer armed.
    std::thread([&] { dispatcher->run_on_ui_thread([&] { ran.push_back("D"); }, 20); }).join();
    QCoreApplication::processEvents();
    ASSERT_EQ(dispatcher->queue().size(), 1u);
    std::thread([&] {
        dispatcher->run_on_ui_thread([&] {
            ran.push_back("A begins");
            std::thread([&] { dispatcher->run_on_ui_thread([&] { ran.push_back("B"); }); }).join();
            clock.advance(1.0);  // D is due while A's box is open
            // A drain asked for inside the box, as any timer of the window may.
            QTimer::singleShot(0, context.data(), [&] { dispatcher->drain(); });
            run_nested_loop(100);
            ran.push_back("A ends");
        });
        dispatcher->run_on_ui_thread([&] { ran.push_back("C"); });
    }).join();
    ASSERT_TRUE(pump_until([&] { return ran.size() >= 5; }, 3000));
    pump_events(50);
    EXPECT_EQ(ran, (std::vector<std::string>{"A begins", "A ends", "C", "B", "D"}));
    EXPECT_EQ(dispatcher->queue().size(), 0u);
    EXPECT_TRUE(failures.empty());
}

TEST_F(AppDispatchUi, InsideAModalLoopOfTheUiThreadWorkersEntriesStillRunInOrder) {
    auto dispatcher = UiDispatcher::create(context.data());
    dispatcher->start_pump();
    QCoreApplication::processEvents();
    std::vector<std::string> ran;
    bool in_box = false;
    std::vector<bool> ran_in_box;
    QTimer::singleShot(0, context.data(), [&] {
        in_box = true;
        std::thread([&] {
            for (const char* name : {"X", "Y", "Z"})
                dispatcher->run_on_ui_thread([&, name] {
                    ran.push_back(name);
                    ran_in_box.push_back(in_box);
                });
        }).join();
        run_nested_loop(150);
        in_box = false;
    });
    ASSERT_TRUE(pump_until([&] { return ran.size() >= 3 && !in_box; }, 3000));
    pump_events(30);
    EXPECT_EQ(ran, (std::vector<std::string>{"X", "Y", "Z"}));
    EXPECT_EQ(ran_in_box, (std::vector<bool>{true, true, true}));  // the player need not close the box first
}

// What the event loop did while the program sat idle for `ms`: how often it went back to
// sleep (each time after a wake-up), and the timer events and queued calls it delivered,
// those to the objects under `owner` apart.
struct IdleCount {
    int sleeps = 0;
    int events = 0;
    int events_under_owner = 0;
};

class IdleCounter : public QObject {
public:
    explicit IdleCounter(const QObject* owner) : owner_(owner) {}
    IdleCount count;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() == QEvent::Timer || event->type() == QEvent::MetaCall) {
            ++count.events;
            for (const QObject* o = receiver; o; o = o->parent())
                if (o == owner_) ++count.events_under_owner;
        }
        return false;
    }

private:
    const QObject* owner_;
};

IdleCount measure_idle(const QObject* owner, int ms) {
    IdleCounter counter(owner);
    QEventLoop loop;
    auto* dispatcher = QAbstractEventDispatcher::instance();
    auto sleeps = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &counter,
                                   [&counter] { ++counter.count.sleeps; });
    qApp->installEventFilter(&counter);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    qApp->removeEventFilter(&counter);
    QObject::disconnect(sleeps);
    return counter.count;
}

TEST_F(AppDispatchUi, AnIdleQueueWakesTheProgramNoMoreThanABareWindow) {
    QWidget window;
    window.resize(200, 100);
    window.show();
    pump_events(50);
    const IdleCount bare = measure_idle(context.data(), 500);

    auto dispatcher = UiDispatcher::create(context.data());
    dispatcher->start_pump();
    // The queue has worked, a timed entry included, before it falls idle.
    std::atomic<int> runs = 0;
    std::thread([&] {
        dispatcher->run_on_ui_thread([&] { ++runs; });
        dispatcher->run_on_ui_thread([&] { ++runs; }, 30);
    }).join();
    ASSERT_TRUE(pump_until([&] { return runs.load() == 2; }, 3000));
    pump_events(20);
    const IdleCount with_queue = measure_idle(context.data(), 500);

    std::cout << "idle 500 ms, bare window: " << bare.sleeps << " sleeps, " << bare.events
              << " timer/queued events; with the queue: " << with_queue.sleeps << " sleeps, " << with_queue.events
              << " events, " << with_queue.events_under_owner << " of them the queue's\n";
    EXPECT_EQ(with_queue.events_under_owner, 0);
    // A polling queue would add about ten of each in 500 ms; a little slack for the platform.
    EXPECT_LE(with_queue.sleeps, bare.sleeps + 2);
    EXPECT_LE(with_queue.events, bare.events + 2);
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

TEST_F(AppDispatchUi, AWorkerThatOutlivesTheOwnerPostsAndLetsGoHarmlessly) {
    auto dispatcher = UiDispatcher::create(context.data());
    dispatcher->start_pump();
    QCoreApplication::processEvents();
    ASSERT_FALSE(context->children().isEmpty());  // the waker

    std::atomic<bool> owner_gone = false;
    std::atomic<int> runs = 0;
    std::thread worker([&owner_gone, &runs, held = dispatcher]() mutable {
        while (!owner_gone.load()) std::this_thread::yield();
        held->run_on_ui_thread([&runs] { ++runs; });
        held.reset();  // the last holder lets go here, off the UI thread
    });
    // The owner ends as the application object does, and lets go of its share.
    dispatcher->stop();
    dispatcher.reset();
    owner_gone = true;
    worker.join();
    pump_events(60);
    EXPECT_EQ(runs.load(), 0);
    EXPECT_TRUE(context->children().isEmpty());  // nothing of the queue is left on the window
}

TEST_F(AppDispatchUi, ATickUnderWayWhenTheWindowGoesFinishesAndThePumpStops) {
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
    dispatcher->start_pump();
    std::thread([&] { dispatcher->run_on_ui_thread([&] { ++runs; }, 10); }).join();
    QCoreApplication::processEvents();  // its due timer is armed
    ASSERT_EQ(dispatcher->queue().size(), 1u);
    dispatcher->run_on_ui_thread([&] { ++runs; });  // a timer armed before the stop
    dispatcher->stop();
    std::thread([&] { dispatcher->run_on_ui_thread([&] { ++runs; }); }).join();
    pump_events(60);
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(dispatcher->pump_active());
}

}  // namespace
