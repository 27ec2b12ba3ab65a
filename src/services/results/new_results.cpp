#include "services/results/new_results.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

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

// The whole file, or nothing (logged) when it exists but cannot be read; a missing file is
// the empty text.
std::optional<std::string> read_bytes(const std::filesystem::path& path, const LogLine& log) {
    std::error_code ec;
    const bool exists = std::filesystem::exists(path, ec);
    if (!ec && !exists) return std::string();
    if (!ec && std::filesystem::is_directory(path, ec)) {
        write_log(log, "Failed to read results file " + path.string() + ": is a directory");
        return std::nullopt;
    }
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (errno == ENOENT) return std::string();
        write_log(log, "Failed to read results file " + path.string() + ": " + std::strerror(errno ? errno : EIO));
        return std::nullopt;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        write_log(log, "Failed to read results file " + path.string() + ": read error");
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

ResultsFileLines read_complete_result_lines(const std::filesystem::path& results_file, const LogLine& log) {
    ResultsFileLines result;
    const auto bytes = read_bytes(results_file, log);
    if (!bytes) {
        result.readable = false;
        return result;
    }
    std::size_t start = 0;
    for (std::size_t lf = bytes->find('\n'); lf != std::string::npos; lf = bytes->find('\n', start)) {
        result.lines.emplace_back(*bytes, start, lf - start);
        start = lf + 1;
    }
    // Whatever follows the last LF is a line the overlay has not finished: left for later.
    return result;
}

std::optional<std::int64_t> get_results_line_count(const std::filesystem::path& results_file, const LogLine& log) {
    const ResultsFileLines read = read_complete_result_lines(results_file, log);
    if (!read.readable) return std::nullopt;
    return static_cast<std::int64_t>(read.lines.size());
}

std::vector<std::string> read_new_result_lines_raw(const std::filesystem::path& results_file,
                                                   std::int64_t last_results_count, const LogLine& log) {
    ResultsFileLines read = read_complete_result_lines(results_file, log);
    const auto from = static_cast<std::size_t>(last_results_count < 0 ? 0 : last_results_count);
    if (from >= read.lines.size()) return {};
    return {std::make_move_iterator(read.lines.begin() + static_cast<std::ptrdiff_t>(from)),
            std::make_move_iterator(read.lines.end())};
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
                                                       const LogLine& log) {
    return verify_result_lines(read_new_result_lines_raw(results_file, last_results_count, log), current_session_key,
                               log);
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
