#include "services/results/new_results.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <string_view>

#include "core/regular_file.h"
#include "services/progress/result_signature.h"
#include "services/results/result_line.h"

namespace quelvar::results {

namespace {

void write_log(const LogLine& log, const std::string& line) {
    if (!log) return;
    try {
        log(line);
    } catch (...) {
        // A log that cannot be written must not decide whether a result is taken.
    }
}

bool is_ascii_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

bool is_blank_line(const std::string& line) {
    for (const char c : line)
        if (!is_ascii_blank(c)) return false;
    return true;
}

// Far beyond any results file the overlay writes (a line a race); a larger one is refused
// rather than scanned.
constexpr std::uintmax_t kMaxResultsFileBytes = 512ull * 1024 * 1024;
constexpr std::size_t kChunkBytes = 64 * 1024;

// Where a scan of a file ended: the number of complete lines and the byte after the last of
// them. The overlay only appends, so a later scan of the same file reads only what came after.
struct ScanMark {
    std::int64_t lines = 0;
    std::uint64_t offset = 0;
    std::string tail;  // the bytes just before `offset`, to tell the same file from a new one
};

constexpr std::size_t kTailBytes = 64;

// The bytes of the file just before `offset` (as many as there are, up to kTailBytes).
std::optional<std::string> tail_before(int fd, std::uint64_t offset);

// The last few marks of each file, fewest lines first. A poll counts the lines, which moves the
// newest mark past the new ones, and then reads from its watermark: the mark of the count before
// still knows where that is. A file replaced, cut short or rewritten before a mark is scanned
// again from the start, and its marks are forgotten.
class ScanMarks {
public:
    // Where a scan that keeps the lines from `collect_from` on (none when negative) may start.
    ScanMark start_for(const std::string& path, const struct stat& st, int fd, std::int64_t collect_from) {
        std::lock_guard lock(mutex_);
        const auto found = files_.find(path);
        if (found == files_.end()) return {};
        FileMarks& file = found->second;
        const auto size = static_cast<std::uint64_t>(st.st_size);
        const bool cut_short = std::any_of(file.marks.begin(), file.marks.end(),
                                           [&](const ScanMark& mark) { return mark.offset > size; });
        if (file.device != st.st_dev || file.inode != st.st_ino || cut_short) {
            files_.erase(found);
            return {};
        }
        for (auto mark = file.marks.rbegin(); mark != file.marks.rend(); ++mark) {
            if (collect_from >= 0 && mark->lines > collect_from) continue;
            if (tail_before(fd, mark->offset) == mark->tail) return *mark;
            files_.erase(found);
            return {};
        }
        return {};
    }

    // `from_start`: the scan read the whole file, so marks left from before it may belong to
    // bytes no longer there.
    void remember(const std::string& path, const struct stat& st, ScanMark mark, bool from_start) {
        std::lock_guard lock(mutex_);
        FileMarks& file = files_[path];
        if (from_start || file.device != st.st_dev || file.inode != st.st_ino) {
            file = FileMarks{st.st_dev, st.st_ino, {}};
        }
        std::erase_if(file.marks, [&](const ScanMark& kept) { return kept.lines >= mark.lines; });
        file.marks.push_back(std::move(mark));
        if (file.marks.size() > kMarksKept) file.marks.erase(file.marks.begin());
    }

private:
    static constexpr std::size_t kMarksKept = 4;
    struct FileMarks {
        dev_t device = 0;
        ino_t inode = 0;
        std::vector<ScanMark> marks;
    };
    std::mutex mutex_;
    std::map<std::string, FileMarks> files_;
};

ScanMarks& scan_marks() {
    static ScanMarks marks;
    return marks;
}

ssize_t read_at(int fd, char* buffer, std::size_t size, std::uint64_t offset) {
    for (;;) {
        const ssize_t got = ::pread(fd, buffer, size, static_cast<off_t>(offset));
        if (got >= 0 || errno != EINTR) return got;
    }
}

struct Scan {
    bool readable = true;
    std::int64_t lines = 0;              // complete lines in the file
    std::vector<std::string> collected;  // the complete lines from the asked-for one on
};

// Counts the file's complete lines and keeps those from `collect_from` on (none when it is
// negative), reading in bounded chunks from the nearest mark earlier scans of it left. The file
// is opened without blocking and must be a regular file: a FIFO or a device in its place cannot
// hang the poll. A line longer than any result is skipped with one log line, and still counted.
Scan scan_results_file(const std::filesystem::path& path, std::int64_t collect_from, const LogLine& log,
                       bool through_end) {
    Scan scan;
    const auto fail = [&](const std::string& why) {
        write_log(log, "Failed to read results file " + path.string() + ": " + why);
        scan.readable = false;
        return scan;
    };
    const files::OpenedFile opened = files::open_regular_file(path);
    if (opened.missing()) return scan;
    switch (opened.failure) {
        case files::OpenedFile::Failure::None: break;
        case files::OpenedFile::Failure::Folder: return fail("is a directory");
        default: return fail(opened.reason());
    }
    const files::Descriptor& fd = opened.fd;
    const struct stat& st = opened.info;
    if (static_cast<std::uintmax_t>(st.st_size) > kMaxResultsFileBytes) return fail("file too large");
    const auto size = static_cast<std::uint64_t>(st.st_size);

    const ScanMark mark = scan_marks().start_for(path.string(), st, fd.get(), collect_from);
    std::int64_t lines = mark.lines;
    std::uint64_t offset = mark.offset;  // where the line being read began
    std::string line;
    bool overlong = false;
    // The line read so far is whole: kept when it is one of those asked for.
    const auto take_line = [&] {
        if (collect_from < 0 || lines < collect_from) return;
        if (overlong) {
            write_log(log, "Result line rejected: longer than " + std::to_string(MAX_RESULT_LINE_BYTES) +
                               " bytes (line " + std::to_string(lines + 1) + ")");
        } else {
            scan.collected.push_back(std::move(line));
        }
    };
    std::vector<char> chunk(kChunkBytes);
    std::uint64_t at = offset;
    while (at < size) {
        const ssize_t got = read_at(fd.get(), chunk.data(), std::min<std::uint64_t>(kChunkBytes, size - at), at);
        if (got < 0) return fail(std::strerror(errno));
        if (got == 0) break;
        const std::string_view bytes(chunk.data(), static_cast<std::size_t>(got));
        std::size_t start = 0;
        while (start <= bytes.size()) {
            const std::size_t lf = bytes.find('\n', start);
            const bool keep = collect_from >= 0 && lines >= collect_from;
            const std::string_view piece = bytes.substr(start, lf == std::string_view::npos ? lf : lf - start);
            if (keep && !overlong) {
                if (line.size() + piece.size() > MAX_RESULT_LINE_BYTES) {
                    overlong = true;
                    line.clear();
                } else {
                    line.append(piece);
                }
            }
            if (lf == std::string_view::npos) break;
            take_line();
            line.clear();
            overlong = false;
            ++lines;
            offset = at + lf + 1;
            start = lf + 1;
        }
        at += static_cast<std::uint64_t>(got);
    }
    // Whatever follows the last LF is a line the overlay has not finished: left for later, and
    // remembered only up to the last LF, unless the writer has gone and nothing will finish it.
    scan.lines = lines;
    if (auto tail = tail_before(fd.get(), offset)) {
        scan_marks().remember(path.string(), st, ScanMark{lines, offset, std::move(*tail)}, mark.offset == 0);
    }
    if (through_end && offset < at) {
        take_line();
        ++scan.lines;
    }
    return scan;
}

std::optional<std::string> tail_before(int fd, std::uint64_t offset) {
    std::string tail(std::min<std::uint64_t>(offset, kTailBytes), '\0');
    if (tail.empty()) return tail;
    const ssize_t got = read_at(fd, tail.data(), tail.size(), offset - tail.size());
    if (got != static_cast<ssize_t>(tail.size())) return std::nullopt;
    return tail;
}

}  // namespace

ResultsFileLines read_complete_result_lines(const std::filesystem::path& results_file, const LogLine& log) {
    Scan scan = scan_results_file(results_file, 0, log, false);
    return {scan.readable, std::move(scan.collected)};
}

std::optional<std::int64_t> get_results_line_count(const std::filesystem::path& results_file, const LogLine& log,
                                                   bool through_end) {
    const Scan scan = scan_results_file(results_file, -1, log, through_end);
    if (!scan.readable) return std::nullopt;
    return scan.lines;
}

std::vector<std::string> read_new_result_lines_raw(const std::filesystem::path& results_file,
                                                   std::int64_t last_results_count, const LogLine& log,
                                                   bool through_end) {
    return scan_results_file(results_file, std::max<std::int64_t>(last_results_count, 0), log, through_end).collected;
}

std::vector<std::string> verify_result_lines(const std::vector<std::string>& raw_lines,
                                             const std::optional<std::string>& current_session_key,
                                             const LogLine& log) {
    const std::string expected = current_session_key.value_or(std::string());
    std::vector<std::string> accepted;
    for (const std::string& raw : raw_lines) {
        if (is_blank_line(raw)) continue;
        if (!progress::verify_result_line(raw)) {
            write_log(log, "Result line rejected: bad or missing signature");
            continue;
        }
        auto text = progress::strip_result_signature(raw);
        if (!text) {
            write_log(log, "Result line rejected: undecodable payload");
            continue;
        }
        const auto parsed = parse_lua_result_line(*text);
        if (!parsed) {
            write_log(log, "Result line rejected: unparseable after verification");
            continue;
        }
        if (expected.empty() || parsed->session_key != expected) {
            write_log(log, "Result line rejected: session key mismatch");
            continue;
        }
        accepted.push_back(std::move(*text));
    }
    return accepted;
}

std::vector<std::string> find_all_verified_new_results(const std::filesystem::path& results_file,
                                                       std::int64_t last_results_count,
                                                       const std::optional<std::string>& current_session_key,
                                                       const LogLine& log, bool through_end) {
    return verify_result_lines(read_new_result_lines_raw(results_file, last_results_count, log, through_end),
                               current_session_key, log);
}

std::optional<std::string> find_last_verified_new_result(const std::filesystem::path& results_file,
                                                         std::int64_t last_results_count,
                                                         const std::optional<std::string>& current_session_key,
                                                         const LogLine& log) {
    auto all = find_all_verified_new_results(results_file, last_results_count, current_session_key, log);
    if (all.empty()) return std::nullopt;
    return std::move(all.back());
}

}  // namespace quelvar::results
