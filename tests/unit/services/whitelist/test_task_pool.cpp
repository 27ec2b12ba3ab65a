// The list build's task pool: each result comes back under its own index whatever order the
// tasks finish in, a task's failure reaches the one who takes its result, and a pool given up
// half way stops without waiting for the tasks it has not started.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "services/whitelist/task_pool.h"

using quelvar::whitelist::TaskPool;

TEST(TaskPool, EachResultComesBackUnderItsIndex) {
    constexpr std::size_t kTasks = 200;
    // Early tasks take longest, so that later ones finish first wherever there are threads.
    TaskPool<std::string> pool(kTasks, [](std::size_t i) {
        if (i < 8) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (i == 13) throw std::runtime_error("task 13 failed");
        return "task " + std::to_string(i);
    });
    for (std::size_t i = 0; i < kTasks; ++i) {
        if (i == 13) {
            EXPECT_THROW(std::ignore = pool.take(i), std::runtime_error);
            continue;
        }
        EXPECT_EQ(pool.take(i), "task " + std::to_string(i));
    }
}

TEST(TaskPool, AbandonedPoolStartsNoMoreTasks) {
    std::atomic<int> started{0};
    {
        TaskPool<int> pool(2000, [&](std::size_t i) {
            ++started;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return static_cast<int>(i);
        });
        EXPECT_EQ(pool.take(0), 0);
    }
    EXPECT_LT(started.load(), 2000);
}
