#include "platform/process.h"
#include "platform/process_detail.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <unistd.h>

extern char** environ;

namespace quelvar::platform {

WaitOutcome wait_for_exit(std::int64_t pid, std::chrono::milliseconds timeout) {
    // A pidfd names the process itself, so a recycled id cannot fool the wait once it is open.
    const int fd = detail::open_pidfd(pid);
    if (fd < 0) return WaitOutcome::not_found;
    const WaitOutcome outcome = detail::wait_on_pidfd(fd, timeout);
    ::close(fd);
    return outcome;
}

namespace detail {

int open_pidfd(std::int64_t pid) {
    if (pid <= 0 || pid > INT_MAX) return -1;
    // Through syscall(): glibc 2.36's <sys/pidfd.h> declares pidfd_open without C linkage.
    return static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0u));
}

WaitOutcome wait_on_pidfd(int fd, std::optional<std::chrono::milliseconds> timeout) {
    using clock = std::chrono::steady_clock;
    const auto deadline = timeout ? clock::now() + *timeout : clock::time_point::max();
    for (;;) {
        int wait_ms = -1;
        if (timeout) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
            wait_ms = left.count() > 0 ? static_cast<int>(std::min<long long>(left.count(), INT_MAX)) : 0;
        }
        pollfd watch{fd, POLLIN, 0};
        const int rc = ::poll(&watch, 1, wait_ms);
        if (rc > 0) return WaitOutcome::ended;
        if (rc == 0) return WaitOutcome::timed_out;
        if (errno != EINTR) return WaitOutcome::not_found;
    }
}

}  // namespace detail

namespace {

class SpawnSetup {
public:
    SpawnSetup() {
        ::posix_spawn_file_actions_init(&actions_);
        ::posix_spawnattr_init(&attr_);
    }
    ~SpawnSetup() {
        ::posix_spawn_file_actions_destroy(&actions_);
        ::posix_spawnattr_destroy(&attr_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t* actions() { return &actions_; }
    posix_spawnattr_t* attr() { return &attr_; }

private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attr_;
};

}  // namespace

namespace detail {

SpawnResult spawn_program(const std::filesystem::path& program, const std::vector<std::string>& argv,
                          const std::filesystem::path& working_dir, char* const* envp, SpawnStyle style) {
    SpawnResult result;
    if (program.empty()) {
        result.error = "no program to start";
        return result;
    }
    SpawnSetup setup;
    int rc = 0;
    // The standard streams point at /dev/null rather than being closed, so that the first file
    // the new process opens never lands on descriptor 0, 1 or 2.
    if (style == SpawnStyle::detached) {
        for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
            if (rc == 0)
                rc = ::posix_spawn_file_actions_addopen(setup.actions(), fd, "/dev/null",
                                                        fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
        }
    }
    // Nothing else of ours goes along, close-on-exec or not: an inherited descriptor of the
    // instance lock would keep the lock held for as long as the new process lives.
    if (rc == 0) rc = ::posix_spawn_file_actions_addclosefrom_np(setup.actions(), STDERR_FILENO + 1);
    if (rc == 0 && !working_dir.empty())
        rc = ::posix_spawn_file_actions_addchdir_np(setup.actions(), working_dir.c_str());

    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (style == SpawnStyle::detached) flags |= POSIX_SPAWN_SETSID;
    if (rc == 0) rc = ::posix_spawnattr_setsigmask(setup.attr(), &none);
    if (rc == 0) rc = ::posix_spawnattr_setsigdefault(setup.attr(), &all);
    if (rc == 0) rc = ::posix_spawnattr_setflags(setup.attr(), flags);
    if (rc != 0) {
        result.error = std::strerror(rc);
        return result;
    }

    std::vector<char*> raw;
    raw.reserve(argv.size() + 1);
    for (const auto& arg : argv) raw.push_back(const_cast<char*>(arg.c_str()));
    raw.push_back(nullptr);

    pid_t pid = -1;
    // glibc reports a failed chdir or exec of the child here, so a missing target is an error
    // of this call rather than a child that silently exits 127.
    rc = ::posix_spawn(&pid, program.c_str(), setup.actions(), setup.attr(), raw.data(), envp);
    if (rc != 0) {
        result.error = std::string(std::strerror(rc)) + " (" + program.string() + ")";
        return result;
    }
    result.pid = pid;
    return result;
}

}  // namespace detail

SpawnResult spawn_detached(const std::filesystem::path& program, const std::vector<std::string>& argv,
                           const std::filesystem::path& working_dir) {
    return detail::spawn_program(program, argv, working_dir, environ, detail::SpawnStyle::detached);
}

std::filesystem::path running_executable() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : path;
}

std::int64_t current_pid() { return static_cast<std::int64_t>(::getpid()); }

}  // namespace quelvar::platform
