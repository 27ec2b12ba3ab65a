#include "platform/process_list.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <optional>
#include <string>
#include <system_error>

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

// Plain reads rather than a stream: a stream throws on some read errors, and the scan must not.
std::optional<std::string> read_whole(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            bytes.append(buffer, static_cast<std::size_t>(got));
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

// False for a zombie or a dead entry, and for a process that vanished before we looked. The
// state follows the last ')', since the name in parentheses may itself hold blanks and ')'.
bool still_running(const fs::path& dir) {
    const auto stat = read_whole(dir / "stat");
    if (!stat) return false;
    const auto close = stat->rfind(')');
    if (close == std::string::npos || close + 2 >= stat->size()) return false;
    const char state = (*stat)[close + 2];
    return state != 'Z' && state != 'X';
}

std::string after_last_separator(std::string_view path, std::string_view separators) {
    const auto cut = path.find_last_of(separators);
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

bool name_matches(std::string_view name, const std::string& target) {
    return !name.empty() && values::to_lower(name) == target;
}

bool exe_matches(const fs::path& dir, const std::string& target) {
    std::error_code ec;
    const auto exe = fs::read_symlink(dir / "exe", ec);
    if (!ec) {
        std::string linked = exe.string();
        // The kernel marks a program whose file was replaced while it runs; it still runs.
        constexpr std::string_view deleted = " (deleted)";
        if (linked.size() > deleted.size() && linked.ends_with(deleted)) linked.resize(linked.size() - deleted.size());
        if (name_matches(after_last_separator(linked, "/"), target)) return true;
    }
    const auto cmdline = read_whole(dir / "cmdline");
    if (!cmdline) return false;
    const std::string_view first(cmdline->data(), std::min(cmdline->find('\0'), cmdline->size()));
    return name_matches(after_last_separator(first, "\\/"), target);
}

// Whether the process's program or working folder lies inside `root` (a resolved path).
bool lies_inside(const fs::path& dir, const std::string& root) {
    for (const char* link : {"exe", "cwd"}) {
        std::error_code ec;
        const std::string target = fs::read_symlink(dir / link, ec).string();
        if (!ec && target.size() > root.size() && target.starts_with(root) && target[root.size()] == '/') return true;
    }
    return false;
}

}  // namespace

std::vector<std::int64_t> find_pids_by_exe_name(std::string_view exe_name, const fs::path& proc_root) {
    std::vector<std::int64_t> pids;
    const std::string target = values::to_lower(exe_name);
    if (target.empty()) return pids;
    const std::string narrowed_to = proc_root == "/proc" ? test_process_root().string() : std::string();
    std::error_code ec;
    fs::directory_iterator it(proc_root, ec);
    if (ec) {
        logging::logger()->debug("[{} PID] process scan of {} failed: {}", exe_name, proc_root.string(), ec.message());
        return pids;
    }
    // Entries come and go while we read; a process that ended meanwhile is simply not found.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const auto pid = pid_of(it->path().filename().string());
        if (!pid) continue;
        const fs::path dir = it->path();
        if (!exe_matches(dir, target) || !still_running(dir)) continue;
        if (!narrowed_to.empty() && !lies_inside(dir, narrowed_to)) continue;
        pids.push_back(*pid);
    }
    if (ec)
        logging::logger()->debug("[{} PID] process scan of {} failed: {}", exe_name, proc_root.string(), ec.message());
    std::sort(pids.begin(), pids.end());
    return pids;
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

}  // namespace quelvar::platform
