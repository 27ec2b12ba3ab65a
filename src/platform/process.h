#pragma once
// Our own processes and others': waiting for a process to end, starting one that outlives
// us, and finding the executable we run from.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

namespace quelvar::platform {

enum class [[nodiscard]] WaitOutcome{
    ended,      // the process ended (a zombie counts: it no longer runs)
    timed_out,  // still running when the time was up
    not_found,  // no such process, or it cannot be watched
};

// Waits for the process `pid` (any process, not only our children) to end, at most `timeout`.
// Never reaps: a child of ours stays for its parent to collect.
WaitOutcome wait_for_exit(std::int64_t pid, std::chrono::milliseconds timeout);

struct [[nodiscard]] SpawnResult {
    pid_t pid = -1;
    std::string error;  // the system's words when the process could not be started
    explicit operator bool() const { return pid > 0; }
};

// Starts `program` with `argv` (argv[0] included) in `working_dir`, in a session of its own,
// with standard input and output on /dev/null and no other descriptor of ours, signals at
// their defaults and the environment of this process. Does not wait. The new process is a
// child of ours until we end; a caller that outlives it must reap it.
SpawnResult spawn_detached(const std::filesystem::path& program, const std::vector<std::string>& argv,
                           const std::filesystem::path& working_dir);

// The file this process runs from; empty when the system cannot tell. A path that no longer
// names the file (it was replaced or removed meanwhile) is returned as the system gives it.
std::filesystem::path running_executable();

// This process's id.
std::int64_t current_pid();

}  // namespace quelvar::platform
