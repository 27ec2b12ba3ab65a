#pragma once
// Lines the overlay has appended to its results file since the watermark, and the checks a
// line must pass before anything acts on it. The overlay appends from the game's process
// with no lock, so only lines it has finished (those ending in LF) are counted or read: a
// line still being written stays in the file for the next look instead of being consumed.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quelvar::results {

using LogLine = std::function<void(const std::string&)>;

// The longest line the overlay writes is a few hundred bytes; a longer one is no result: it is
// skipped with one log line and still counted.
inline constexpr std::size_t MAX_RESULT_LINE_BYTES = 16 * 1024;

// The file's complete lines, each without its LF (a CR stays at the end of its line).
struct ResultsFileLines {
    bool readable = true;  // false when the file exists but could not be read
    std::vector<std::string> lines;
};
// Missing file: readable and no lines. A read failure is logged.
ResultsFileLines read_complete_result_lines(const std::filesystem::path& results_file, const LogLine& log);

// How many complete lines the file holds: the number of LF bytes, so CR LF counts once and a
// lone CR is no line end, exactly as the reader splits. 0 for a missing file; nothing when
// the file cannot be read (the caller keeps its watermark). With `through_end` (the game has
// gone, so nothing will finish it) text after the last LF counts as one more line.
std::optional<std::int64_t> get_results_line_count(const std::filesystem::path& results_file, const LogLine& log,
                                                   bool through_end = false);

// The complete lines from `last_results_count` on (a negative watermark counts as 0), as
// bytes, and with `through_end` the text after the last LF as the last of them. A missing or
// unreadable file gives none.
std::vector<std::string> read_new_result_lines_raw(const std::filesystem::path& results_file,
                                                   std::int64_t last_results_count, const LogLine& log,
                                                   bool through_end = false);

// The signature-free text of every raw line that passes, in this order, the signature, the
// decoding, the layout and the session key (an absent or empty expected key refuses every
// line). Blank lines are skipped silently; each refusal logs one line.
std::vector<std::string> verify_result_lines(const std::vector<std::string>& raw_lines,
                                             const std::optional<std::string>& current_session_key, const LogLine& log);

// The two above over the file.
std::vector<std::string> find_all_verified_new_results(const std::filesystem::path& results_file,
                                                       std::int64_t last_results_count,
                                                       const std::optional<std::string>& current_session_key,
                                                       const LogLine& log, bool through_end = false);
// The last of find_all_verified_new_results, nothing when it is empty.
std::optional<std::string> find_last_verified_new_result(const std::filesystem::path& results_file,
                                                         std::int64_t last_results_count,
                                                         const std::optional<std::string>& current_session_key,
                                                         const LogLine& log);

}  // namespace quelvar::results
