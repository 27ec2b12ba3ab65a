#include "app/shell/crash_report.h"

#include <cstdlib>
#include <memory>
#include <mutex>

#include <cxxabi.h>

#include "core/atomic_file.h"
#include "core/log/logger.h"

namespace quelvar::app {
namespace {

std::string demangled(const char* name) {
    if (!name) return "Error";
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> readable(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                         &std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(name);
}

}  // namespace

CrashTexts describe_crash(const std::exception_ptr& error) {
    CrashTexts texts;
    texts.error_type = "Error";
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            texts.error_type = demangled(abi::__cxa_current_exception_type()->name());
            texts.error_message = e.what();
        } catch (const std::string& text) {
            texts.error_type = "std::string";
            texts.error_message = text;
        } catch (const char* text) {
            texts.error_type = "const char*";
            texts.error_message = text ? text : "";
        } catch (...) {
            const auto* type = abi::__cxa_current_exception_type();
            texts.error_type = type ? demangled(type->name()) : "Error";
        }
    }
    texts.short_summary = texts.error_type + ": " + texts.error_message;
    // C++ keeps no record of where an exception was thrown; its type and text are the trace.
    texts.traceback = texts.short_summary + "\n";
    return texts;
}

std::string display_version(std::string_view version) {
    if (version.empty()) return {};
    if (version.starts_with('v')) return std::string(version);
    return "v" + std::string(version);
}

std::string format_crash_report(std::string_view title, std::string_view header, std::string_view short_summary,
                                std::string_view traceback, std::string_view version) {
    const std::string shown_version = display_version(version);
    std::string report = "# " + std::string(title);
    if (!shown_version.empty()) report += " (" + shown_version + ")";
    report += "\n## " + std::string(header);
    report += "\n**Summary:** `" + std::string(short_summary) + "`";
    report += "\n";
    report += "\n```";
    report += "\n" + std::string(traceback);
    report += "\n```";
    return report;
}

std::filesystem::path write_crash_report_file(const std::filesystem::path& logs_dir, const std::string& report) {
    const auto path = logs_dir / CRASH_REPORT_FILE;
    // A worker and the main thread may crash together; both write through the same ".tmp" sibling.
    // Recursive: a failure that ends the program in the middle of a write comes back here on the
    // same thread, and must not wait for itself.
    static std::recursive_mutex writing;
    files::WriteOutcome written;
    {
        std::lock_guard lock(writing);
        written = files::write_file_atomic(path, report);
    }
    if (!written) {
        logging::logger()->warn("The crash report cannot be written to " + path.string() + ": " + written.error);
        return {};
    }
    logging::logger()->info("Crash report written to " + path.string());
    return path;
}

}  // namespace quelvar::app
