#include "platform/child_process.h"

#include <cerrno>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>

#include <sys/wait.h>
#include <unistd.h>

#include "core/log/logger.h"
#include "platform/process_detail.h"
#include "platform/process_list.h"
#include "platform/test_hooks.h"

extern char** environ;

namespace quelvar::platform {

namespace {

std::string_view entry_name(std::string_view entry) { return entry.substr(0, entry.find('=')); }

bool valid_pid(std::int64_t pid) { return pid > 0 && pid <= INT_MAX; }

// How long a watch gives the stand-in Steam to write the code of a process that has ended.
constexpr std::chrono::milliseconds WATCH_STAND_IN_PATIENCE{250};
// How long a blocking wait gives it: that wait has just seen the end and the writer collects
// the process only afterwards.
constexpr std::chrono::milliseconds WAIT_STAND_IN_PATIENCE{1500};
// How long a watch that saw our child end waits for the reaper to record how.
constexpr std::chrono::milliseconds REAPER_PATIENCE{1000};

class Child final : public ChildProcess {
public:
    explicit Child(pid_t pid) : pid_(pid) {}

    pid_t pid() const override { return pid_; }

    std::optional<std::int64_t> exit_code() const override {
        std::lock_guard lock(mutex_);
        return exit_code_;
    }

    std::optional<std::int64_t> wait_for(std::chrono::milliseconds timeout) const override {
        std::unique_lock lock(mutex_);
        ended_.wait_for(lock, timeout, [this] { return exit_code_.has_value(); });
        return exit_code_;
    }

    std::int64_t wait() const override {
        std::unique_lock lock(mutex_);
        ended_.wait(lock, [this] { return exit_code_.has_value(); });
        return *exit_code_;
    }

    // The reaper's work: the only waitpid on this child.
    void reap() {
        int status = 0;
        pid_t done = -1;
        do {
            done = ::waitpid(pid_, &status, 0);
        } while (done < 0 && errno == EINTR);
        std::int64_t code = 0;
        if (done == pid_) {
            code = exit_code_from_wait_status(status);
        } else {
            // Only when someone else collected it (SIGCHLD ignored, or a stray waitpid(-1)):
            // it has ended, but how is lost.
            logging::logger()->warn("[{} PID] the end of the process could not be collected: {}", pid_,
                                    std::strerror(errno));
        }
        {
            std::lock_guard lock(mutex_);
            exit_code_ = code;
        }
        ended_.notify_all();
    }

private:
    const pid_t pid_;
    mutable std::mutex mutex_;
    mutable std::condition_variable ended_;
    std::optional<std::int64_t> exit_code_;
};

// Every child started here, by id, for the life of this process: kept on the heap and never
// destroyed, since reaper threads may still run while static objects are torn down at exit.
struct Registry {
    std::mutex mutex;
    std::unordered_map<pid_t, std::shared_ptr<Child>> children;
};

Registry& registry() {
    static auto* instance = new Registry;
    return *instance;
}

// Whether some process (a zombie included) has this id right now.
bool process_exists(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

std::shared_ptr<Child> find_own_child(std::int64_t pid) {
    if (!valid_pid(pid)) return nullptr;
    auto& known = registry();
    std::lock_guard lock(known.mutex);
    const auto it = known.children.find(static_cast<pid_t>(pid));
    if (it == known.children.end()) return nullptr;
    // Once our child has been collected its id is free again; a process that has it now is
    // someone else's, and must not be answered with our child's end.
    if (it->second->exit_code() && process_exists(it->first)) {
        known.children.erase(it);
        return nullptr;
    }
    return it->second;
}

class PidfdWatch final : public ProcessWatch {
public:
    PidfdWatch(std::int64_t pid, int fd, std::shared_ptr<Child> child) : pid_(pid), fd_(fd), child_(std::move(child)) {}
    ~PidfdWatch() override { ::close(fd_); }
    PidfdWatch(const PidfdWatch&) = delete;
    PidfdWatch& operator=(const PidfdWatch&) = delete;

    std::int64_t pid() const override { return pid_; }

    bool has_ended() const override {
        if (child_ && child_->exit_code()) return true;
        return detail::wait_on_pidfd(fd_, std::chrono::milliseconds(0)) != WaitOutcome::timed_out;
    }

    std::optional<std::int64_t> exit_code() const override {
        if (child_) {
            if (const auto code = child_->exit_code()) return code;
            // The pidfd turns readable as the child ends, a moment before its reaper has it.
            return has_ended() ? child_->wait_for(REAPER_PATIENCE) : std::nullopt;
        }
        if (!has_ended()) return std::nullopt;
        return read_exit_status_stand_in(pid_, WATCH_STAND_IN_PATIENCE);
    }

private:
    const std::int64_t pid_;
    const int fd_;
    const std::shared_ptr<Child> child_;
};

bool send_signal(std::int64_t pid, int signo) {
    if (!valid_pid(pid)) return false;
    return ::kill(static_cast<pid_t>(pid), signo) == 0;
}

}  // namespace

Environment current_environment() {
    Environment environment;
    for (char** entry = environ; entry && *entry; ++entry) environment.emplace_back(*entry);
    return environment;
}

void set_environment_entry(Environment& environment, std::string_view name, std::string_view value) {
    remove_environment_entry(environment, name);
    environment.push_back(std::string(name) + "=" + std::string(value));
}

void remove_environment_entry(Environment& environment, std::string_view name) {
    std::erase_if(environment, [name](const std::string& entry) { return entry_name(entry) == name; });
}

std::optional<std::string> environment_value(const Environment& environment, std::string_view name) {
    for (const auto& entry : environment) {
        // An entry without "=" names a variable with no value to give.
        if (entry.size() > name.size() && entry_name(entry) == name) return entry.substr(name.size() + 1);
    }
    return std::nullopt;
}

ChildSpawn spawn_child(const std::filesystem::path& program, const std::vector<std::string>& argv,
                       const std::filesystem::path& working_dir, const Environment& environment,
                       ChildStanding standing) {
    std::vector<char*> envp;
    envp.reserve(environment.size() + 1);
    for (const auto& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);

    ChildSpawn result;
    auto& known = registry();
    // Held from the start to the entry, so that no other start can file a recycled id first.
    std::lock_guard lock(known.mutex);
    const auto style = standing == ChildStanding::apart ? detail::SpawnStyle::detached : detail::SpawnStyle::child;
    const auto started = detail::spawn_program(program, argv, working_dir, envp.data(), style);
    if (!started) {
        result.error = started.error;
        return result;
    }
    auto child = std::make_shared<Child>(started.pid);
    try {
        // Detached: a child that outlives the program must not hold up its exit. The thread's
        // own reference keeps the record alive until the child has been collected.
        std::thread([child] { child->reap(); }).detach();
    } catch (const std::system_error& error) {
        // Nobody could collect it: end it now rather than leave it running unwatched.
        ::kill(started.pid, SIGKILL);
        int status = 0;
        while (::waitpid(started.pid, &status, 0) < 0 && errno == EINTR) {
        }
        result.error = std::string("cannot watch the started program: ") + error.what();
        return result;
    }
    known.children[started.pid] = child;
    result.process = std::move(child);
    return result;
}

std::shared_ptr<ChildProcess> find_child(std::int64_t pid) { return find_own_child(pid); }

std::optional<std::int64_t> wait_for_process_exit_code(std::int64_t pid) {
    if (const auto child = find_own_child(pid)) return child->wait();
    const int fd = detail::open_pidfd(pid);
    if (fd < 0) return std::nullopt;
    const auto outcome = detail::wait_on_pidfd(fd, std::nullopt);
    ::close(fd);
    if (outcome == WaitOutcome::not_found) return std::nullopt;
    // Only the parent learns how another program ended; a test's stand-in Steam tells us.
    if (const auto code = read_exit_status_stand_in(pid, WAIT_STAND_IN_PATIENCE)) return code;
    return 0;
}

std::unique_ptr<ProcessWatch> open_process_watch(std::int64_t pid) {
    const int fd = detail::open_pidfd(pid);
    if (fd < 0) return nullptr;
    // Looked up after the pidfd is open: a child of ours still known then is the process it holds.
    return std::make_unique<PidfdWatch>(pid, fd, find_own_child(pid));
}

bool request_process_close(std::int64_t pid) { return send_signal(pid, SIGTERM); }

bool force_process_end(std::int64_t pid) { return send_signal(pid, SIGKILL); }

}  // namespace quelvar::platform
