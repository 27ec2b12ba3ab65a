#include "platform/process_list.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <csignal>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/log/logger.h"
#include "core/values.h"
#include "platform/test_hooks.h"

namespace quelvar::platform {

namespace fs = std::filesystem;

namespace {

std::optional<std::int64_t> pid_of(const std::string& entry_name) {
    if (entry_name.empty() || entry_name.front() < '1' || entry_name.front() > '9') return std::nullopt;
    std::int64_t pid = 0;
    const auto* end = entry_name.data() + entry_name.size();
    const auto [ptr, ec] = std::from_chars(entry_name.data(), end, pid);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return pid;
}

// An open folder, closed on leaving.
struct ProcFolder {
    DIR* dir = nullptr;
    ~ProcFolder() {
        if (dir) ::closedir(dir);
    }
};

// Plain reads rather than a stream: a stream throws on some read errors, and the scan must not.
// With `stop_at_nul`, reading ends at the first NUL: of a command line only the program is
// compared, and a long argument list need not be copied out of the other process.
std::optional<std::string> read_entry(int folder, const std::string& name, bool stop_at_nul = false) {
    const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            bytes.append(buffer, static_cast<std::size_t>(got));
            if (stop_at_nul && std::memchr(buffer, '\0', static_cast<std::size_t>(got))) break;
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            ::close(fd);
            return std::nullopt;
        }
    }
    ::close(fd);
    return bytes;
}

std::optional<std::string> read_link(int folder, const std::string& name) {
    std::string target(256, '\0');
    for (;;) {
        const ssize_t got = ::readlinkat(folder, name.c_str(), target.data(), target.size());
        if (got < 0) return std::nullopt;
        if (static_cast<std::size_t>(got) < target.size()) {
            target.resize(static_cast<std::size_t>(got));
            return target;
        }
        target.resize(target.size() * 2);  // perhaps cut short: once more with room to spare
    }
}

// The kernel marks a program whose file was replaced or removed while it runs; it still runs.
void drop_replaced_mark(std::string& link_target) {
    constexpr std::string_view deleted = " (deleted)";
    if (link_target.size() > deleted.size() && link_target.ends_with(deleted))
        link_target.resize(link_target.size() - deleted.size());
}

// False for a zombie or a dead entry, and for a process that vanished before we looked. The
// state follows the last ')', since the name in parentheses may itself hold blanks and ')'.
bool still_running(int proc, const std::string& entry) {
    const auto stat = read_entry(proc, entry + "/stat");
    if (!stat) return false;
    const auto close = stat->rfind(')');
    if (close == std::string::npos || close + 2 >= stat->size()) return false;
    const char state = (*stat)[close + 2];
    return state != 'Z' && state != 'X';
}

std::string_view after_last_separator(std::string_view path, std::string_view separators) {
    const auto cut = path.find_last_of(separators);
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

bool name_matches(std::string_view name, const std::string& target) {
    if (name.empty()) return false;
    // Most names are ASCII, whose lowering needs no look-up; lowering any other may change its length.
    if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        return name.size() == target.size() && std::equal(name.begin(), name.end(), target.begin(), [](char a, char b) {
                   return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
               });
    }
    return values::to_lower(name) == target;
}

// The names a process goes by, each read the first time a comparison needs it.
class ProcessNames {
public:
    ProcessNames(int proc, const std::string& entry) : proc_(proc), entry_(entry) {}

    // By the file it runs from, or else by its command line's first argument.
    bool matches(const std::string& target) {
        if (!link_read_) {
            link_read_ = true;
            linked_ = read_link(proc_, entry_ + "/exe");
            if (linked_) drop_replaced_mark(*linked_);
        }
        if (linked_ && name_matches(after_last_separator(*linked_, "/"), target)) return true;
        if (!cmdline_) cmdline_ = read_entry(proc_, entry_ + "/cmdline", true).value_or(std::string());
        const std::string_view first(cmdline_->data(), std::min(cmdline_->find('\0'), cmdline_->size()));
        return name_matches(after_last_separator(first, "\\/"), target);
    }

private:
    int proc_;
    const std::string& entry_;
    bool link_read_ = false;
    std::optional<std::string> linked_;  // nothing when there is no readable link
    std::optional<std::string> cmdline_;  // empty when it cannot be read: matches nothing
};

// Whether the process's program or working folder lies inside `root` (a resolved path).
bool lies_inside(const fs::path& dir, const std::string& root) {
    for (const char* link : {"exe", "cwd"}) {
        std::error_code ec;
        const std::string target = fs::read_symlink(dir / link, ec).string();
        if (!ec && target.size() > root.size() && target.starts_with(root) && target[root.size()] == '/') return true;
    }
    return false;
}

using PidsByName = std::vector<std::vector<std::int64_t>>;

// `narrowed_to` empty: every process counts.
PidsByName scan_processes(std::span<const std::string> exe_names, const fs::path& proc_root,
                          const std::string& narrowed_to) {
    PidsByName found(exe_names.size());
    std::vector<std::string> targets;
    for (const std::string_view name : exe_names) targets.push_back(values::to_lower(name));
    if (std::all_of(targets.begin(), targets.end(), [](const std::string& t) { return t.empty(); })) return found;
    const auto failed = [&](int error) {
        for (const std::string& name : exe_names) {
            logging::logger()->debug("[{} PID] process scan of {} failed: {}", name, proc_root.string(),
                                     std::error_code(error, std::generic_category()).message());
        }
    };
    // Each process's files are opened relative to the open root, not by building their paths.
    ProcFolder root{::opendir(proc_root.c_str())};
    if (!root.dir) {
        failed(errno);
        return found;
    }
    const int proc = ::dirfd(root.dir);
    // Entries come and go while we read; a process that ended meanwhile is simply not found.
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(root.dir);
        if (!entry) {
            if (errno != 0) failed(errno);
            break;
        }
        const std::string name = entry->d_name;
        const auto pid = pid_of(name);
        if (!pid) continue;
        ProcessNames names(proc, name);
        std::optional<bool> counts;  // running, and inside the tests' narrowed tree if any
        for (std::size_t i = 0; i < targets.size(); ++i) {
            if (targets[i].empty() || !names.matches(targets[i])) continue;
            if (!counts) {
                counts = still_running(proc, name) &&
                         (narrowed_to.empty() || lies_inside(proc_root / name, narrowed_to));
            }
            if (*counts) found[i].push_back(*pid);
        }
    }
    for (auto& pids : found) std::sort(pids.begin(), pids.end());
    return found;
}

struct ScanAhead {
    std::mutex mutex;
    std::vector<std::string> names;
    std::string narrowed_to;
    std::future<PidsByName> found;
};

ScanAhead& scan_ahead_slot() {
    static ScanAhead slot;
    return slot;
}

// The scan begun ahead, once, when it looked for the same names under the same narrowing; a
// scan begun for other names is left for the question it was begun for.
std::optional<PidsByName> take_scan_ahead(const std::vector<std::string>& names, const std::string& narrowed_to) {
    ScanAhead& slot = scan_ahead_slot();
    std::future<PidsByName> found;
    {
        std::lock_guard lock(slot.mutex);
        if (!slot.found.valid() || slot.names != names || slot.narrowed_to != narrowed_to) return std::nullopt;
        found = std::move(slot.found);
    }
    return found.get();
}

}  // namespace

void scan_processes_ahead(std::span<const std::string_view> exe_names) {
    std::vector<std::string> names(exe_names.begin(), exe_names.end());
    std::string narrowed_to = test_process_root().string();
    ScanAhead& slot = scan_ahead_slot();
    std::lock_guard lock(slot.mutex);
    slot.names = names;
    slot.narrowed_to = narrowed_to;
    slot.found = std::async(std::launch::async, [names = std::move(names), narrowed_to = std::move(narrowed_to)] {
        return scan_processes(names, "/proc", narrowed_to);
    });
}

std::vector<std::vector<std::int64_t>> find_pids_by_exe_names(std::span<const std::string_view> exe_names,
                                                              const fs::path& proc_root) {
    const std::vector<std::string> names(exe_names.begin(), exe_names.end());
    const std::string narrowed_to = proc_root == "/proc" ? test_process_root().string() : std::string();
    if (proc_root == "/proc") {
        if (auto found = take_scan_ahead(names, narrowed_to)) return std::move(*found);
    }
    return scan_processes(names, proc_root, narrowed_to);
}

std::vector<std::int64_t> find_pids_by_exe_name(std::string_view exe_name, const fs::path& proc_root) {
    return std::move(find_pids_by_exe_names(std::span(&exe_name, 1), proc_root).front());
}

std::optional<fs::path> process_program_file(std::int64_t pid, const fs::path& proc_root) {
    if (pid <= 0) return std::nullopt;
    ProcFolder root{::opendir(proc_root.c_str())};
    if (!root.dir) return std::nullopt;
    auto linked = read_link(::dirfd(root.dir), std::to_string(pid) + "/exe");
    if (!linked) return std::nullopt;
    drop_replaced_mark(*linked);
    return fs::path(std::move(*linked));
}

bool is_process_running_by_name(std::string_view exe_name, const fs::path& proc_root) {
    return !find_pids_by_exe_name(exe_name, proc_root).empty();
}

std::int64_t exit_code_from_signal(int signo) {
    switch (signo) {
        case SIGSEGV:
        case SIGBUS: return EXIT_CODE_ACCESS_VIOLATION;
        case SIGILL: return EXIT_CODE_ILLEGAL_INSTRUCTION;
        case SIGFPE: return EXIT_CODE_INTEGER_DIVIDE_BY_ZERO;
        case SIGABRT: return EXIT_CODE_STACK_BUFFER_OVERRUN;
        default: return EXIT_CODE_TERMINATED;
    }
}

std::int64_t exit_code_from_wait_status(int status) {
    if (WIFSIGNALED(status)) return exit_code_from_signal(WTERMSIG(status));
    return WEXITSTATUS(status);
}

std::vector<std::int64_t> find_pids(const ProcessFinder& finder, std::string_view exe_name) {
    return finder ? finder(exe_name) : find_pids_by_exe_name(exe_name);
}

bool none_running(const ProcessFinder& finder, std::span<const std::string_view> exe_names) {
    if (finder) {
        return std::none_of(exe_names.begin(), exe_names.end(),
                            [&finder](std::string_view name) { return !finder(name).empty(); });
    }
    const auto found = find_pids_by_exe_names(exe_names);
    return std::all_of(found.begin(), found.end(), [](const auto& pids) { return pids.empty(); });
}

}  // namespace quelvar::platform
