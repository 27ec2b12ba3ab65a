#include "services/session/crash_monitor.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <system_error>
#include <vector>

#include <sys/stat.h>

#include "core/regular_file.h"
#include "core/values.h"
#include "platform/child_process.h"

namespace quelvar::session {

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t NS_PER_SECOND = 1'000'000'000;
// File systems that game libraries live on keep times as coarsely as two seconds (FAT) or ten
// milliseconds (exFAT), so a file written just after the launch may carry a time just before it.
constexpr std::int64_t FILE_TIME_ALLOWANCE_NS = 2 * NS_PER_SECOND;
constexpr std::size_t READ_BLOCK = 1 << 20;

std::int64_t clock_ns(clockid_t clock) {
    timespec now{};
    ::clock_gettime(clock, &now);
    return static_cast<std::int64_t>(now.tv_sec) * NS_PER_SECOND + now.tv_nsec;
}

std::int64_t mtime_ns(const struct stat& info) {
    return static_cast<std::int64_t>(info.st_mtim.tv_sec) * NS_PER_SECOND + info.st_mtim.tv_nsec;
}

std::optional<struct stat> stat_regular(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return info;
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

std::size_t sequence_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    return 4;
}

// Appends valid UTF-8 text as the marker search sees it: line ends as line feeds, letters
// lowered, until `budget` characters have been taken. Lowering only ASCII letters plus the
// Kelvin sign gives the same matches as a full Unicode lower-casing: the markers are ASCII, and
// of every other character only U+212A lowers to an ASCII letter ('k'; U+0130 lowers to "i"
// plus a combining dot, and no marker ends in "i"). The text may be 5 MiB, so it is not worth
// a round trip through UTF-16.
class MarkerText {
public:
    explicit MarkerText(std::size_t budget) : budget_(budget) {}

    bool full() const { return taken_ >= budget_; }
    const std::string& text() const { return text_; }

    void append(std::string_view valid) {
        std::size_t at = 0;
        while (at < valid.size() && !full()) {
            const auto lead = static_cast<unsigned char>(valid[at]);
            if (lead == '\n' && after_cr_) {  // the second half of a CR LF already counted
                after_cr_ = false;
                ++at;
                continue;
            }
            after_cr_ = lead == '\r';
            const std::size_t length = std::min(sequence_length(lead), valid.size() - at);
            const std::string_view character = valid.substr(at, length);
            if (lead == '\r') {
                text_ += '\n';
            } else if (character == "\xE2\x84\xAA") {
                text_ += 'k';
            } else if (length == 1) {
                text_ += ascii_lower(static_cast<char>(lead));
            } else {
                text_ += character;
            }
            ++taken_;
            at += length;
        }
    }

private:
    std::size_t budget_;
    std::size_t taken_ = 0;
    bool after_cr_ = false;
    std::string text_;
};

// The log's text from byte `offset` on, at most MAX_LOG_DELTA_CHARS characters of it, read as
// UTF-8 with broken sequences replaced. Read in blocks cut before a byte that starts a
// character, so that no sequence is split between two blocks and at most about four bytes per
// character are read. Nothing when the file cannot be opened or read.
// Enough of a log's beginning to tell its text from a new one: the game starts every log with
// its version and the date and time of the start.
constexpr std::uint64_t LOG_HEAD_BYTES = 4096;

// The first `count` bytes of the file, fewer when it is shorter; empty when it cannot be read.
std::string read_head(const fs::path& path, std::uint64_t count) {
    const files::OpenedFile opened = files::open_regular_file(path);
    if (!opened) return {};
    std::string bytes(count, '\0');
    bytes.resize(files::read_at_most(opened.fd.get(), bytes.data(), bytes.size(), 0).value_or(0));
    return bytes;
}

std::optional<std::string> read_marker_text(const fs::path& path, std::uint64_t offset) {
    const files::OpenedFile opened = files::open_regular_file(path);
    if (!opened) return std::nullopt;
    MarkerText text(MAX_LOG_DELTA_CHARS);
    std::string carry;
    std::vector<char> block(READ_BLOCK);
    while (!text.full()) {
        const std::optional<std::size_t> read =
            files::read_at_most(opened.fd.get(), block.data(), block.size(), offset);
        if (!read) return std::nullopt;
        const std::size_t got = *read;
        offset += got;
        std::string bytes = std::move(carry);
        carry.clear();
        bytes.append(block.data(), got);
        const bool at_end = got < block.size();
        if (!at_end) {
            // Keep back the last character's start and what follows it (at most four bytes).
            std::size_t cut = bytes.size();
            for (std::size_t back = 1; back <= 4 && back <= bytes.size(); ++back) {
                if (!is_continuation(static_cast<unsigned char>(bytes[bytes.size() - back]))) {
                    cut = bytes.size() - back;
                    break;
                }
            }
            carry = bytes.substr(cut);
            bytes.resize(cut);
        }
        text.append(values::replace_invalid_utf8(bytes));
        if (at_end) break;
    }
    return text.text();
}

std::string hex_digits(std::uint64_t value) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%llx", static_cast<unsigned long long>(value));
    return buffer;
}

}  // namespace

bool dump_name_matches(std::string_view name, std::string_view pattern) {
    if (name.starts_with('.')) return false;
    // Greedy match with one back-track point: the last "*" seen.
    std::size_t n = 0, p = 0;
    std::optional<std::size_t> star_p, star_n;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star_p = p++;
            star_n = n;
        } else if (p < pattern.size() && ascii_lower(pattern[p]) == ascii_lower(name[n])) {
            ++p;
            ++n;
        } else if (star_p) {
            p = *star_p + 1;
            n = ++*star_n;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::optional<std::string> exit_code_crash_reason(std::int64_t exit_code) {
    constexpr std::int64_t NTSTATUS_ERROR_BITS = 0xC0000000;
    constexpr std::int64_t NTSTATUS_FIRST = 0x80000000;
    if ((exit_code & NTSTATUS_ERROR_BITS) == NTSTATUS_ERROR_BITS || exit_code >= NTSTATUS_FIRST) {
        // The magnitude through unsigned arithmetic, so that the most negative code has one too.
        const auto magnitude = exit_code < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(exit_code)
                                             : static_cast<std::uint64_t>(exit_code);
        return "acs.exe terminated with NTSTATUS exception: " + std::string(exit_code < 0 ? "-" : "") + "0x" +
               hex_digits(magnitude);
    }
    if constexpr (!STRICT_CRASH_DETECTION) {
        if (exit_code != 0) return "acs.exe terminated with non-zero exit code: " + std::to_string(exit_code);
    }
    return std::nullopt;
}

CrashSessionMonitor::CrashSessionMonitor() = default;
CrashSessionMonitor::~CrashSessionMonitor() = default;

void CrashSessionMonitor::start_monitoring(const fs::path& logs_dir) {
    std::lock_guard lock(mutex_);
    cleanup_handle_locked();
    ac_logs_dir = logs_dir;
    // The coarse clock is the one file times are taken from: a file written after this instant
    // never carries an earlier time.
    launch_time_ns = clock_ns(CLOCK_REALTIME_COARSE);
    existing_dumps = collect_existing_dumps();
    crash_txt_snapshot = get_crash_txt_state();
    log_offsets = capture_log_offsets();
    acs_pid.reset();
    process_handle.reset();
    _injected_exit_code.reset();
    exit_time_ns.reset();
}

void CrashSessionMonitor::attach_process(std::int64_t pid) {
    std::lock_guard lock(mutex_);
    acs_pid = pid;
    cleanup_handle_locked();
    process_handle = platform::open_process_watch(pid);
}

void CrashSessionMonitor::set_process_exit_code(std::int64_t exit_code) {
    std::lock_guard lock(mutex_);
    _injected_exit_code = exit_code;
    exit_time_ns = clock_ns(CLOCK_REALTIME);
}

CrashVerdict CrashSessionMonitor::is_crash_detected() {
    std::lock_guard lock(mutex_);
    struct HandleRelease {
        CrashSessionMonitor* monitor;
        ~HandleRelease() { monitor->cleanup_handle_locked(); }
    } release{this};

    const std::int64_t exit_ns = exit_time_ns.value_or(clock_ns(CLOCK_REALTIME));
    if (auto dump = find_new_dump_archive(exit_ns)) {
        return {true, "CSP crash dump created: " + dump->filename().string(), *dump};
    }
    if (has_crash_txt_updated(exit_ns)) {
        return {true, "AC engine crash.txt generated or updated", ac_logs_dir / CRASH_TXT_FILENAME};
    }
    if (auto marker = check_log_deltas()) return {true, marker->first, marker->second};
    if (auto code = get_exit_code()) {
        if (auto reason = exit_code_crash_reason(*code)) return {true, *reason, {}};
    }
    return {false, "Normal process exit", {}};
}

void CrashSessionMonitor::cleanup_handle() {
    std::lock_guard lock(mutex_);
    cleanup_handle_locked();
}

void CrashSessionMonitor::cleanup_handle_locked() { process_handle.reset(); }

bool CrashSessionMonitor::within_session(std::int64_t file_ns, std::int64_t exit_ns) const {
    return file_ns >= launch_time_ns - FILE_TIME_ALLOWANCE_NS && file_ns <= exit_ns + FILE_TIME_ALLOWANCE_NS;
}

std::set<std::string> CrashSessionMonitor::collect_existing_dumps() const {
    std::set<std::string> dumps;
    if (ac_logs_dir.empty()) return dumps;
    std::error_code error;
    if (!fs::is_directory(ac_logs_dir, error)) return dumps;
    fs::directory_iterator entries(ac_logs_dir, error);
    if (error) return dumps;
    for (auto it = entries; it != fs::directory_iterator(); it.increment(error)) {
        if (error) break;
        const std::string name = it->path().filename().string();
        const bool matches = std::any_of(DUMP_GLOBS.begin(), DUMP_GLOBS.end(),
                                         [&](std::string_view pattern) { return dump_name_matches(name, pattern); });
        if (matches) dumps.insert((ac_logs_dir / name).string());
    }
    return dumps;
}

std::optional<fs::path> CrashSessionMonitor::find_new_dump_archive(std::int64_t exit_ns) const {
    const std::set<std::string> now = collect_existing_dumps();
    // Greatest full path first (byte order of UTF-8 is code-point order); only a regular file
    // written during this session is evidence: a copied-in or stale dump proves nothing.
    for (auto it = now.rbegin(); it != now.rend(); ++it) {
        if (existing_dumps.contains(*it)) continue;
        const auto info = stat_regular(*it);
        if (info && within_session(mtime_ns(*info), exit_ns)) return fs::path(*it);
    }
    return std::nullopt;
}

std::optional<CrashSessionMonitor::FileState> CrashSessionMonitor::get_crash_txt_state() const {
    if (ac_logs_dir.empty()) return std::nullopt;
    const auto info = stat_regular(ac_logs_dir / CRASH_TXT_FILENAME);
    if (!info) return std::nullopt;
    return FileState{mtime_ns(*info), static_cast<std::uint64_t>(info->st_size)};
}

bool CrashSessionMonitor::has_crash_txt_updated(std::int64_t exit_ns) const {
    const auto state = get_crash_txt_state();
    if (!state || state == crash_txt_snapshot) return false;
    return within_session(state->mtime_ns, exit_ns);
}

std::map<std::string, CrashSessionMonitor::LogMark, std::less<>> CrashSessionMonitor::capture_log_offsets() const {
    std::map<std::string, LogMark, std::less<>> offsets;
    if (ac_logs_dir.empty()) return offsets;
    for (std::string_view name : WATCHED_LOGS) {
        LogMark mark;
        if (const auto info = stat_regular(ac_logs_dir / name)) {
            mark.offset = static_cast<std::uint64_t>(info->st_size);
            mark.identity = std::pair{info->st_dev, info->st_ino};
            mark.head = read_head(ac_logs_dir / name, std::min<std::uint64_t>(mark.offset, LOG_HEAD_BYTES));
        }
        offsets.emplace(name, mark);
    }
    return offsets;
}

std::optional<std::pair<std::string, fs::path>> CrashSessionMonitor::check_log_deltas() const {
    if (ac_logs_dir.empty()) return std::nullopt;
    for (std::string_view name : WATCHED_LOGS) {
        const fs::path path = ac_logs_dir / name;
        const auto info = stat_regular(path);
        if (!info) continue;
        std::uint64_t offset = 0;
        if (const auto mark = log_offsets.find(name); mark != log_offsets.end()) {
            // Another file under the log's name (the game recreated it) is new from its first byte.
            const bool same_file = mark->second.identity == std::pair{info->st_dev, info->st_ino} &&
                                   read_head(path, mark->second.head.size()) == mark->second.head;
            if (same_file) offset = mark->second.offset;
        }
        if (offset > static_cast<std::uint64_t>(info->st_size)) offset = 0;
        const auto text = read_marker_text(path, offset);
        if (!text) continue;
        for (std::string_view marker : CRASH_LOG_MARKERS) {
            if (text->find(marker) != std::string::npos) {
                return std::pair{"Crash marker '" + std::string(marker) + "' found in " + std::string(name), path};
            }
        }
    }
    return std::nullopt;
}

std::optional<std::int64_t> CrashSessionMonitor::get_exit_code() const {
    if (_injected_exit_code) return _injected_exit_code;
    if (process_handle) return process_handle->exit_code();
    return std::nullopt;
}

}  // namespace quelvar::session
