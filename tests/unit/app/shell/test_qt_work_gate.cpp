// The gate a worker's work with Qt's objects passes through: open, passes are granted to several
// workers at once; closing waits for the passes held, and none is granted after.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/shell/qt_work_gate.h"

namespace {

using quelvar::app::QtWorkGate;

TEST(QtWorkGate, OpenItGrantsPassesAtOnceClosedItGrantsNone) {
    QtWorkGate gate;
    {
        const QtWorkGate::Pass first = gate.enter();
        const QtWorkGate::Pass second = gate.enter();
        EXPECT_TRUE(first);
        EXPECT_TRUE(second);
    }
    gate.close();
    EXPECT_FALSE(gate.enter());
    gate.close();  // a second close changes nothing
    EXPECT_FALSE(gate.enter());
}

TEST(QtWorkGate, ClosingWaitsForThePassAnotherThreadHolds) {
    QtWorkGate gate;
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool closing = false;
    bool go = false;
    std::atomic<bool> released{false};
    bool released_when_closed = false;

    std::thread holder([&] {
        const QtWorkGate::Pass pass = gate.enter();
        EXPECT_TRUE(pass);
        std::unique_lock lock(mutex);
        entered = true;
        changed.notify_all();
        changed.wait(lock, [&] { return go; });
        released = true;
        // The lock goes first, then the pass, with the thread's end.
    });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return entered; });
    }
    std::thread closer([&] {
        {
            const std::lock_guard lock(mutex);
            closing = true;
            changed.notify_all();
        }
        gate.close();
        released_when_closed = released;
    });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return closing; });
        go = true;
        changed.notify_all();
    }
    holder.join();
    closer.join();
    EXPECT_TRUE(released_when_closed) << "the gate closed while a pass was still held";
    EXPECT_FALSE(gate.enter());
}

}  // namespace
