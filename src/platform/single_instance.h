#pragma once
// The lock that keeps a second copy of the program from running beside the first: an
// exclusive flock on a lock file. The kernel drops it when the holder ends, however it ends,
// so a crashed instance never leaves the lock taken. The descriptor is close-on-exec: a
// process we start (the restarted instance above all) must not inherit the lock.
#include <filesystem>
#include <string>

namespace quelvar::platform {

// Holds the lock while it lives; moving hands it on.
class InstanceLock {
public:
    InstanceLock() = default;
    explicit InstanceLock(int fd) : fd_(fd) {}
    ~InstanceLock();
    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&& other) noexcept;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    bool held() const { return fd_ >= 0; }
    // Lets go of the lock now rather than at destruction.
    void release();

private:
    int fd_ = -1;
};

enum class LockState {
    acquired,        // ours until the InstanceLock goes
    held_elsewhere,  // another open of the file holds it (another process, or another holder here)
    unavailable,     // the file cannot be opened or locked at all
};

struct [[nodiscard]] LockAttempt {
    LockState state = LockState::unavailable;
    InstanceLock lock;
    std::string error;  // the system's words when unavailable
};

// One non-blocking try: creates the file when missing (its folder must exist).
LockAttempt try_lock_file(const std::filesystem::path& lock_file);

}  // namespace quelvar::platform
