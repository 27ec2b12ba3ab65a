#pragma once
// What a crash tells the player and the log: the failure's type, text and description, and the
// Markdown report that every crash leaves in the logs folder and the crash dialog copies (on X11
// the clipboard empties when the crashing process exits, so the file is what survives).
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

#include "config/constants.h"

namespace quelvar::app {

struct CrashTexts {
    std::string error_type;     // the exception's type; "Error" when there is none
    std::string error_message;  // what it says; empty when it says nothing
    std::string short_summary;  // "<type>: <message>"
    std::string traceback;      // the full description, ending with a line feed
};

// The texts of a failure; an empty pointer gives type "Error" and no message.
CrashTexts describe_crash(const std::exception_ptr& error);

// The version as the report's first line shows it: empty stays empty, a leading "v" is added
// when missing.
std::string display_version(std::string_view version);

// Seven lines joined by line feeds, none after the last: "# <title> (<version>)", "## <header>",
// "**Summary:** `<summary>`", an empty line, a fence, the traceback, a fence.
std::string format_crash_report(std::string_view title, std::string_view header, std::string_view short_summary,
                                std::string_view traceback, std::string_view version = config::VERSION);

inline constexpr std::string_view CRASH_REPORT_FILE = "crash_report.md";

// Writes the report as "crash_report.md" into `logs_dir` (the latest crash replaces an older
// one). Returns the file written; empty on failure, which is only logged.
std::filesystem::path write_crash_report_file(const std::filesystem::path& logs_dir, const std::string& report);

}  // namespace quelvar::app
