// The instance lock on a real file: one holder at a time, free again the moment the holder
// lets go, and never handed on to a program we start.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

#include "fixtures/temp_dir.h"
#include "platform/single_instance.h"

namespace fs = std::filesystem;
namespace platform = quelvar::platform;
using platform::LockState;
using quelvar::testing::TempDir;

// POSIX leaves this declaration to the program. It must stay outside the unnamed namespace, where
// it would name a different variable.
extern char** environ;

namespace {

TEST(PlatformInstanceLock, OneHolderAtATime) {
    TempDir dir;
    auto first = platform::try_lock_file(dir / "app.lock");
    ASSERT_EQ(first.state, LockState::acquired);
    EXPECT_TRUE(first.lock.held());
    EXPECT_TRUE(fs::exists(dir / "app.lock"));

    // The second attempt comes from the same process. A lock owned by the process as a whole, as
    // fcntl record locks are, would let it succeed.
    auto second = platform::try_lock_file(dir / "app.lock");
    EXPECT_EQ(second.state, LockState::held_elsewhere);
    EXPECT_FALSE(second.lock.held());

    first.lock.release();
    EXPECT_FALSE(first.lock.held());
    EXPECT_EQ(platform::try_lock_file(dir / "app.lock").state, LockState::acquired);
}

TEST(PlatformInstanceLock, MovingHandsTheLockOnAndDestructionFreesIt) {
    TempDir dir;
    {
        platform::InstanceLock kept;
        {
            auto attempt = platform::try_lock_file(dir / "app.lock");
            ASSERT_EQ(attempt.state, LockState::acquired);
            // The moved-from lock is destroyed at the end of this block and must not free what it
            // handed on.
            kept = std::move(attempt.lock);
        }
        EXPECT_TRUE(kept.held());
        EXPECT_EQ(platform::try_lock_file(dir / "app.lock").state, LockState::held_elsewhere);
    }
    EXPECT_EQ(platform::try_lock_file(dir / "app.lock").state, LockState::acquired);
}

TEST(PlatformInstanceLock, FileThatCannotBeOpenedIsUnavailableWithTheReason) {
    TempDir dir;
    // The parent folder is missing and is not created for the lock.
    auto attempt = platform::try_lock_file(dir / "no-folder/app.lock");
    EXPECT_EQ(attempt.state, LockState::unavailable);
    EXPECT_FALSE(attempt.lock.held());
    EXPECT_NE(attempt.error.find("No such file"), std::string::npos) << attempt.error;
}

TEST(PlatformInstanceLock, AProgramWeStartDoesNotInheritTheLock) {
    TempDir dir;
    auto held = platform::try_lock_file(dir / "app.lock");
    ASSERT_EQ(held.state, LockState::acquired);
    // A plain spawn passes on every descriptor that is not close-on-exec.
    pid_t pid = -1;
    char sleep_path[] = "/bin/sleep";
    char seconds[] = "5";
    char* argv[] = {sleep_path, seconds, nullptr};
    // The child sleeps for five seconds, so it is still running during the next attempt; an
    // inherited descriptor could keep the lock taken after the release here.
    ASSERT_EQ(::posix_spawn(&pid, "/bin/sleep", nullptr, nullptr, argv, environ), 0);
    held.lock.release();
    // The result is stored and checked only after the child is killed and reaped, so a failed
    // check leaves no process behind.
    const auto attempt = platform::try_lock_file(dir / "app.lock");
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(attempt.state, LockState::acquired);
}

}  // namespace
