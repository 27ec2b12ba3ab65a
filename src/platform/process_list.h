#pragma once
// Finding other programs by the name of their executable, and turning the way a process of
// ours ended into the exit code the crash rules compare (the codes the game has on Windows).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quelvar::platform {

// Ids of the running processes whose executable file name equals `exe_name` without regard to
// case, in ascending order. A process matches by the file it runs from, or else by its first
// argument: under Wine/Proton the first is the loader and the second the Windows path of the
// program ("Z:\...\acs.exe"), so only the part after the last '\' or '/' is compared. Zombies
// are not running. Never fails: a root that cannot be read gives no ids and one debug line.
// `proc_root` is the process file system to scan; tests hand in a tree of their own.
std::vector<std::int64_t> find_pids_by_exe_name(std::string_view exe_name,
                                                const std::filesystem::path& proc_root = "/proc");
// The same for several names in one pass over the processes: the ids for each name, in turn.
std::vector<std::vector<std::int64_t>> find_pids_by_exe_names(std::span<const std::string_view> exe_names,
                                                              const std::filesystem::path& proc_root = "/proc");

// Begins `find_pids_by_exe_names` over "/proc" on a thread of its own, for start-up work that
// asks later: the first such question about the same names (under the same test narrowing)
// takes its answer and any later one scans again. Begun again, the earlier scan's answer is
// dropped.
void scan_processes_ahead(std::span<const std::string_view> exe_names);

// The enumeration as a seam: tests narrow it to the processes of their own sandbox, since
// other tests may run programs of the same names at the same time. Empty = the /proc scan.
using ProcessFinder = std::function<std::vector<std::int64_t>(std::string_view exe_name)>;
std::vector<std::int64_t> find_pids(const ProcessFinder& finder, std::string_view exe_name);
// Whether no process runs under any of the names: through `finder` name by name up to the first
// found, without one in a single pass over the processes.
bool none_running(const ProcessFinder& finder, std::span<const std::string_view> exe_names);

// The file process `pid` runs from, as its /proc link names it, also once that file was
// replaced or removed while the process runs (the kernel then marks the link " (deleted)"): a
// program renamed over by a newer copy of itself is still the program at that path. Nothing
// when the link cannot be read (no such process, or not ours to look into).
std::optional<std::filesystem::path> process_program_file(std::int64_t pid,
                                                          const std::filesystem::path& proc_root = "/proc");

// True when `find_pids_by_exe_name` finds at least one id.
bool is_process_running_by_name(std::string_view exe_name, const std::filesystem::path& proc_root = "/proc");

inline constexpr std::int64_t EXIT_CODE_ACCESS_VIOLATION = 0xC0000005;
inline constexpr std::int64_t EXIT_CODE_ILLEGAL_INSTRUCTION = 0xC000001D;
inline constexpr std::int64_t EXIT_CODE_INTEGER_DIVIDE_BY_ZERO = 0xC0000094;
inline constexpr std::int64_t EXIT_CODE_STACK_BUFFER_OVERRUN = 0xC0000409;
// What a process ended from outside (a forced or polite kill) reports.
inline constexpr std::int64_t EXIT_CODE_TERMINATED = 1;

// The exit code of a process that died of signal `signo`: the crash signals become the
// Windows crash codes, every other signal (SIGKILL and SIGTERM among them) a plain 1.
std::int64_t exit_code_from_signal(int signo);

// The exit code of an ended process from the status waitpid() gave for it: its own exit code
// as it is, or the code of the signal that ended it.
std::int64_t exit_code_from_wait_status(int status);

}  // namespace quelvar::platform
