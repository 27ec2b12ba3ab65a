#pragma once
// Programs we start and follow to their end: the game above all. Each child has exactly one
// reaper (a thread that collects it and keeps how it ended), so nothing else of ours may call
// waitpid on it; processes that are not ours are watched through a pidfd.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace quelvar::platform {

// "NAME=value" entries, handed to a child as its whole environment.
using Environment = std::vector<std::string>;

// A copy of this process's environment.
Environment current_environment();
// Sets NAME (replacing every entry of that name) or removes it.
void set_environment_entry(Environment& environment, std::string_view name, std::string_view value);
void remove_environment_entry(Environment& environment, std::string_view name);
// The value of NAME's first entry; nothing when there is none.
std::optional<std::string> environment_value(const Environment& environment, std::string_view name);

// One started child. Shared: the reaper keeps it alive until the child has been collected.
class ChildProcess {
public:
    virtual ~ChildProcess() = default;
    virtual pid_t pid() const = 0;
    // The exit code (exit_code_from_wait_status of how it ended); nothing while it runs.
    virtual std::optional<std::int64_t> exit_code() const = 0;
    // Waits at most `timeout` for the end; the exit code when it ended by then.
    virtual std::optional<std::int64_t> wait_for(std::chrono::milliseconds timeout) const = 0;
    // Waits for the end, however long it takes.
    virtual std::int64_t wait() const = 0;
};

struct [[nodiscard]] ChildSpawn {
    std::shared_ptr<ChildProcess> process;
    std::string error;  // the system's words when the child could not be started
    explicit operator bool() const { return process != nullptr; }
};

// How a started child stands to us.
enum class ChildStanding {
    // In our session, on our standard streams: a program we follow to its end, the game.
    ours,
    // A program of its own that may well outlive us, as a player's Steam does: a session of its
    // own, so that a hang-up or an interrupt meant for us does not reach it, and its standard
    // streams on /dev/null, so that it holds no terminal or pipe of ours (whoever reads our
    // output to its end would otherwise wait for as long as it runs).
    apart,
};

// Starts `program` with `argv` (argv[0] included) in `working_dir` with exactly `environment`,
// through posix_spawn: standard streams as `standing` says, signals at their defaults, no
// descriptor of ours beyond 0-2. Does not wait. A reaper thread collects the child when it ends.
ChildSpawn spawn_child(const std::filesystem::path& program, const std::vector<std::string>& argv,
                       const std::filesystem::path& working_dir, const Environment& environment,
                       ChildStanding standing = ChildStanding::ours);

// The child of ours with id `pid`, while we still know it (started by spawn_child and either
// running or ended within this process's life); nothing for any other id.
std::shared_ptr<ChildProcess> find_child(std::int64_t pid);

// Blocks until process `pid` ends, without using processor time, and answers its exit code:
// a child of ours from its reaper; another program's as 0, since only its parent can learn it
// (a test build may read it from the exit-status stand-in instead, test_hooks.h). Nothing when
// the process cannot be watched: it is gone already, or the id was never valid.
std::optional<std::int64_t> wait_for_process_exit_code(std::int64_t pid);

// A hold on a running process for reading its exit code later: a pidfd, so a recycled id
// cannot be mistaken for it. The code is known only for a child of ours (or through the
// exit-status stand-in); a process still running has none.
class ProcessWatch {
public:
    virtual ~ProcessWatch() = default;
    virtual std::int64_t pid() const = 0;
    virtual bool has_ended() const = 0;
    virtual std::optional<std::int64_t> exit_code() const = 0;
};
// Nothing when the process does not exist or cannot be watched.
std::unique_ptr<ProcessWatch> open_process_watch(std::int64_t pid);

// The polite close (SIGTERM) and the forced end (SIGKILL). False when no such process exists
// or the signal may not be sent.
bool request_process_close(std::int64_t pid);
bool force_process_end(std::int64_t pid);

}  // namespace quelvar::platform
