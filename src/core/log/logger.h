#pragma once
// The application log: one logger "quelvar" whose children "quelvar.<component>" share its
// outputs (standard output and the rotating "quelvar.log"). Any thread may log.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <spdlog/logger.h>

namespace quelvar::logging {

inline constexpr std::uintmax_t LOG_MAX_BYTES = 2097152;
inline constexpr int LOG_BACKUP_COUNT = 3;

// The shared "quelvar" logger; exists before set-up (without outputs) so that components
// may take it at any time.
std::shared_ptr<spdlog::logger> logger();
// "quelvar" itself for the name "quelvar", else the child "quelvar.<name>" (the prefix is
// always added). The same name always gives the same logger.
std::shared_ptr<spdlog::logger> get_logger(std::string_view name = "quelvar");

struct LogFileTarget {
    // Where the log file goes; may throw when the logs folder cannot be made.
    std::function<std::filesystem::path()> resolve;
    // Used when `resolve` throws (the user's home folder).
    std::filesystem::path fallback;
};

// Replaces every output of the "quelvar" logger with a console output and the rotating file
// output, sets the level (INFO when packaged, DEBUG otherwise) and writes the start line
// naming `version`.
// A log file that cannot be opened leaves the console output alone, and says so.
std::shared_ptr<spdlog::logger> setup_logging(std::string_view version, bool is_frozen, const LogFileTarget& target);
// Detaches and closes every output, releasing the log file.
void close_logging();
// The file the log is written to, empty when there is none.
std::filesystem::path current_log_file();

// "Starting Quelvar <version> (frozen=True|False)".
std::string start_line(std::string_view version, bool is_frozen);

// Text of an exception to put after a message, on the lines below it.
std::string describe_exception(const std::exception_ptr& error);
// The exception's own words, for the end of a log line ("unknown error" when it has none).
std::string exception_text(const std::exception_ptr& error);

}  // namespace quelvar::logging
