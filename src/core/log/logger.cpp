/*
 * Keeps one process-wide registry of named spdlog loggers that share a single sink, OutputSet, and
 * changes where they write by swapping the sinks held inside it. A message goes from its logger to
 * OutputSet, which passes it to the console sink and the RotatingFileSink, each with its own
 * formatter. setup_logging detaches the earlier outputs, builds new ones, publishes level and path
 * under the registry's mutex, and installs the outputs just before the start line. After
 * close_logging the loggers stay usable but write nowhere.
 */
#include "core/log/logger.h"

#include <cerrno>
#include <cstdio>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <stdexcept>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <spdlog/details/log_msg.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

namespace quelvar::logging {
namespace {

// `%*` is the custom flag that LevelNameFlag fills in. A warning from get_logger("scan") ends in
// "[WARNING] [quelvar.scan]: text".
constexpr const char* kPattern = "[%Y-%m-%d %H:%M:%S] [%*] [%n]: %v";

// Trace has no word of its own and shows as DEBUG; a value outside the six levels, such as `off`,
// gives NOTSET.
std::string_view level_name(spdlog::level::level_enum level) {
    switch (level) {
        case spdlog::level::trace:
        case spdlog::level::debug: return "DEBUG";
        case spdlog::level::info: return "INFO";
        case spdlog::level::warn: return "WARNING";
        case spdlog::level::err: return "ERROR";
        case spdlog::level::critical: return "CRITICAL";
        default: return "NOTSET";
    }
}

class LevelNameFlag final : public spdlog::custom_flag_formatter {
public:
    void format(const spdlog::details::log_msg& msg, const std::tm&, spdlog::memory_buf_t& dest) override {
        const auto name = level_name(msg.level);
        dest.append(name.data(), name.data() + name.size());
    }
    std::unique_ptr<custom_flag_formatter> clone() const override { return std::make_unique<LevelNameFlag>(); }
};

std::unique_ptr<spdlog::formatter> make_formatter() {
    auto formatter = std::make_unique<spdlog::pattern_formatter>();
    // The flag must be added before the pattern is set, because set_pattern compiles the text and
    // looks up custom flags while doing so.
    formatter->add_flag<LevelNameFlag>('*').set_pattern(kPattern);
    return formatter;
}

// Size-rotated file output. Backups are "<file>.1" (newest) to "<file>.<backups>"; the
// rotation happens before the write that would bring the file to its maximum size.
class RotatingFileSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    // Throws when the file cannot be opened; setup_logging catches that and goes on with the
    // console alone.
    RotatingFileSink(std::filesystem::path path, std::uintmax_t max_bytes, int backups)
        : path_(std::move(path)), max_bytes_(max_bytes), backups_(backups) {
        open_or_throw();
    }
    ~RotatingFileSink() override {
        if (file_) std::fclose(file_);
    }
    const std::filesystem::path& path() const { return path_; }

protected:
    // Runs with base_sink's mutex held, so file_ and size_ need no lock of their own.
    void sink_it_(const spdlog::details::log_msg& msg) override {
        spdlog::memory_buf_t formatted;
        formatter_->format(msg, formatted);
        try {
            // At a limit of 2097152, a 52-byte line on a file of 2097100 bytes would reach the
            // limit exactly, so it rotates first. An empty file is not rotated, so a line longer
            // than the limit is still written whole.
            if (size_ > 0 && size_ + formatted.size() >= max_bytes_) rotate();
            // file_ is null here when an earlier rotation closed the file and could not open the
            // next; each new line tries again.
            if (!file_) open_or_throw();
            if (std::fwrite(formatted.data(), 1, formatted.size(), file_) == formatted.size()) {
                size_ += formatted.size();
            }
            std::fflush(file_);
        } catch (...) {
            // A failed write or rotation loses the line; the program goes on logging.
        }
    }
    void flush_() override {
        if (file_) std::fflush(file_);
    }

private:
    // Opened without blocking and kept only when it is a regular file: a FIFO planted at the
    // log's path would otherwise hold the start until something read it, and a device or a
    // folder would swallow or refuse every line.
    void open_or_throw() {
        const int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
        if (fd < 0) {
            // A FIFO that no one reads refuses a non-blocking writer with "no such device".
            if (errno == ENXIO) throw std::runtime_error("cannot open " + path_.string() + ": not a regular file");
            throw std::system_error(errno, std::generic_category(), "cannot open " + path_.string());
        }
        struct stat info {};
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(fd);
            throw std::runtime_error("cannot open " + path_.string() + ": not a regular file");
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        file_ = ::fdopen(fd, "ab");
        if (!file_) {
            // Saved before close, which may overwrite errno.
            const int error = errno;
            ::close(fd);
            throw std::system_error(error, std::generic_category(), "cannot open " + path_.string());
        }
        // The file is opened for appending, so the count starts from what it already holds and a
        // restart does not put off the next rotation.
        size_ = static_cast<std::uintmax_t>(info.st_size);
    }
    std::filesystem::path backup(int index) const { return path_.string() + "." + std::to_string(index); }
    // Shifts from the oldest backup down so that no file is overwritten before it has moved. With
    // three backups, ".2" becomes ".3" (the old ".3" is removed), ".1" becomes ".2", and the log
    // itself becomes ".1".
    void rotate() {
        if (file_) {
            std::fclose(file_);
            // Cleared at once: if the reopening below throws, neither the destructor nor the next
            // write may touch the closed stream.
            file_ = nullptr;
        }
        std::error_code ec;
        for (int i = backups_ - 1; i >= 1; --i) {
            if (std::filesystem::exists(backup(i), ec)) {
                std::filesystem::remove(backup(i + 1), ec);
                std::filesystem::rename(backup(i), backup(i + 1), ec);
            }
        }
        std::filesystem::remove(backup(1), ec);
        std::filesystem::rename(path_, backup(1), ec);
        // Reset before opening, which may throw. With the old size left in place, the next line
        // would rotate again and push the backups along with no new log to save.
        size_ = 0;
        open_or_throw();
    }

    std::filesystem::path path_;
    std::uintmax_t max_bytes_;
    int backups_;
    std::FILE* file_ = nullptr;
    std::uintmax_t size_ = 0;
};

// The one sink every "quelvar" logger holds. Set-up swaps what it writes to, so children
// created before or after set-up always share the current outputs.
class OutputSet final : public spdlog::sinks::sink {
public:
    // The shared lock lets several threads log at once while holding off replace(). Levels are
    // checked here because the logger sees only OutputSet, not the level of each sink inside it.
    void log(const spdlog::details::log_msg& msg) override {
        std::shared_lock lock(mutex_);
        for (auto& sink : sinks_) {
            if (sink->should_log(msg.level)) sink->log(msg);
        }
    }
    void flush() override {
        std::shared_lock lock(mutex_);
        for (auto& sink : sinks_) sink->flush();
    }
    // Formatting belongs to the inner sinks, which setup_logging equips itself, so a pattern or
    // formatter set through a logger changes nothing.
    void set_pattern(const std::string&) override {}
    void set_formatter(std::unique_ptr<spdlog::formatter>) override {}

    // The exclusive lock waits for log calls in progress. The swapped-out sinks sit in the
    // parameter, which outlives the lock, so closing them does not hold up other threads.
    void replace(std::vector<std::shared_ptr<spdlog::sinks::sink>> sinks) {
        std::unique_lock lock(mutex_);
        sinks_.swap(sinks);
        // The old outputs close here, when the last reference goes.
    }
    std::vector<std::shared_ptr<spdlog::sinks::sink>> current() const {
        std::shared_lock lock(mutex_);
        return sinks_;
    }

private:
    mutable std::shared_mutex mutex_;
    std::vector<std::shared_ptr<spdlog::sinks::sink>> sinks_;
};

struct Registry {
    // Guards loggers, level and file. `outputs` is not reassigned after construction and has its
    // own lock, so it is used without this one.
    std::mutex mutex;
    std::shared_ptr<OutputSet> outputs = std::make_shared<OutputSet>();
    std::map<std::string, std::shared_ptr<spdlog::logger>, std::less<>> loggers;
    spdlog::level::level_enum level = spdlog::level::debug;
    std::filesystem::path file;
};

// Never destroyed: worker threads are detached and may still log while the process exits, after
// the destructors of function-local statics have run.
Registry& registry() {
    static Registry* const instance = new Registry;
    return *instance;
}

// Lookup and creation share one lock, so two threads asking for a new name at the same time get
// the same logger.
std::shared_ptr<spdlog::logger> named(const std::string& full_name) {
    auto& reg = registry();
    std::lock_guard lock(reg.mutex);
    if (auto it = reg.loggers.find(full_name); it != reg.loggers.end()) return it->second;
    auto created = std::make_shared<spdlog::logger>(full_name, reg.outputs);
    created->set_level(reg.level);
    // Trace is the lowest level, so every message is followed by a flush.
    created->flush_on(spdlog::level::trace);
    reg.loggers.emplace(full_name, created);
    return created;
}

}  // namespace

std::shared_ptr<spdlog::logger> logger() { return named("quelvar"); }

std::shared_ptr<spdlog::logger> get_logger(std::string_view name) {
    if (name == "quelvar") return logger();
    return named("quelvar." + std::string(name));
}

std::string start_line(std::string_view version, bool is_frozen) {
    std::string text;
    // Both "1.2" and "v1.2" come out as "v1.2".
    if (!version.empty()) text = version.starts_with('v') ? std::string(version) : "v" + std::string(version);
    return "Starting Quelvar " + text + " (frozen=" + (is_frozen ? "True" : "False") + ")";
}

std::shared_ptr<spdlog::logger> setup_logging(std::string_view version, bool is_frozen, const LogFileTarget& target) {
    auto root = logger();
    auto& reg = registry();
    // Lets go of the earlier file sink before a new one opens, perhaps on the same path, so that
    // two sinks do not rotate one file. Lines logged until the second replace() reach no output.
    reg.outputs->replace({});

    const auto level = is_frozen ? spdlog::level::info : spdlog::level::debug;

    std::vector<std::shared_ptr<spdlog::sinks::sink>> sinks;
    auto console = std::make_shared<spdlog::sinks::stdout_sink_mt>();
    console->set_formatter(make_formatter());
    console->set_level(level);
    sinks.push_back(console);

    std::filesystem::path path;
    try {
        // An empty `resolve` also means the fallback; calling it would throw.
        path = target.resolve ? target.resolve() : target.fallback;
    } catch (...) {
        path = target.fallback;
    }
    std::string file_problem;
    std::filesystem::path opened;
    try {
        auto file = std::make_shared<RotatingFileSink>(path, LOG_MAX_BYTES, LOG_BACKUP_COUNT);
        file->set_formatter(make_formatter());
        file->set_level(level);
        sinks.push_back(file);
        // Set only once the sink exists, so current_log_file() stays empty when opening failed.
        opened = path;
    } catch (const std::exception& error) {
        file_problem = error.what();
    }

    {
        // A logger being created by another thread is either already in the map and updated by the
        // loop, or is made afterwards and takes the new reg.level.
        std::lock_guard lock(reg.mutex);
        reg.level = level;
        reg.file = opened;
        for (auto& [name, each] : reg.loggers) each->set_level(level);
    }
    reg.outputs->replace(std::move(sinks));

    root->info(start_line(version, is_frozen));
    // Reported only now, because the console sink had to be installed first for the warning to be
    // seen.
    if (!file_problem.empty()) {
        root->warn("The log file cannot be written (" + file_problem + "); logging to standard output only");
    }
    return root;
}

void close_logging() {
    auto& reg = registry();
    // The loggers stay in the registry, and a later setup_logging gives them outputs again.
    reg.outputs->replace({});
    std::lock_guard lock(reg.mutex);
    reg.file.clear();
}

std::filesystem::path current_log_file() {
    auto& reg = registry();
    std::lock_guard lock(reg.mutex);
    return reg.file;
}

// An exception_ptr can only be looked into by rethrowing it. A null one gives empty text, so
// nothing is added to the message.
std::string describe_exception(const std::exception_ptr& error) {
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return std::string("Exception: ") + e.what();
    } catch (...) {
        return "Exception: unknown exception";
    }
}

std::string exception_text(const std::exception_ptr& error) {
    if (!error) return "unknown error";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        // Covers a what() that is null or empty, either of which would leave the log line without
        // an ending.
        const char* words = e.what();
        return words && *words ? std::string(words) : std::string("unknown error");
    } catch (...) {
        return "unknown error";
    }
}

}  // namespace quelvar::logging
