#pragma once
// What the process modules of this layer share: one way to start a program through posix_spawn
// and one way to watch a process through a pidfd. The layers above use process.h and
// child_process.h instead.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/process.h"

namespace quelvar::platform::detail {

// How the started program is set apart from us. Either way it gets no descriptor of ours
// beyond 0-2, an empty signal mask and every signal at its default.
enum class SpawnStyle {
    detached,  // a session of its own, standard streams on /dev/null
    child,     // our session, our standard streams
};

// Starts `program` with `argv` in `working_dir` (ours when empty) with the environment `envp`
// (a null-terminated array, as execve takes it). A failed chdir or exec is an error of this call.
SpawnResult spawn_program(const std::filesystem::path& program, const std::vector<std::string>& argv,
                          const std::filesystem::path& working_dir, char* const* envp, SpawnStyle style);

// A pidfd for `pid`, close-on-exec; -1 when the id is out of range or names no process.
int open_pidfd(std::int64_t pid);

// Waits on a pidfd until its process ends, at most `timeout` (nothing: however long it takes).
// A zombie counts as ended.
WaitOutcome wait_on_pidfd(int fd, std::optional<std::chrono::milliseconds> timeout);

}  // namespace quelvar::platform::detail
