/*
 * Takes an exclusive flock without waiting and gives its descriptor to a move-only holder, so one
 * InstanceLock at a time owns it and closing it ends the lock. -1 marks a holder with nothing to
 * close.
 */
#include "platform/single_instance.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace quelvar::platform {

InstanceLock::~InstanceLock() { release(); }

InstanceLock::InstanceLock(InstanceLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
    // Without this test a self-move would close the descriptor and drop the lock.
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void InstanceLock::release() {
    // Closing the only descriptor of this open file releases the flock.
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

LockAttempt try_lock_file(const std::filesystem::path& lock_file) {
    LockAttempt attempt;
    const int fd = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) {
        attempt.error = std::strerror(errno);
        return attempt;
    }
    int rc;
    // A signal can interrupt the call; only that failure is retried.
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        attempt.state = LockState::acquired;
        attempt.lock = InstanceLock(fd);
        return attempt;
    }
    // Saved first, since close() may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) {
        attempt.state = LockState::held_elsewhere;
    } else {
        attempt.error = std::strerror(error);
    }
    return attempt;
}

}  // namespace quelvar::platform
