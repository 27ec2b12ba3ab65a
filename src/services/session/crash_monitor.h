#pragma once
// Tells a crash of the game (or of the shader patch inside it) from a player who left the race:
// a snapshot of the game's logs folder at the launch, a watch on the game process while it
// runs, and after the exit a verdict from new crash files, crash markers in the new part of the
// logs, and the exit code, tried in that order.
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace quelvar::platform {
class ProcessWatch;
}

namespace quelvar::session {

// File-name patterns of crash dumps and crash archives in the logs folder, in this order.
inline constexpr std::array<std::string_view, 3> DUMP_GLOBS = {"dmp-*", "*.dmp", "crash_*.zip*"};
// Lower-case crash signatures looked for in the new part of the watched logs, in this order.
inline constexpr std::array<std::string_view, 7> CRASH_LOG_MARKERS = {
    "unhandled exception",  "crashed, trying to generate a report", "mini dump has been written",
    "report file is ready", "physics calculations got stuck",       "crash in:",
    "fatal error",
};
// When false, any non-zero exit code would count as a crash too; a plain non-zero code is how
// a player's Alt+F4 or a killed game ends, so it does not.
inline constexpr bool STRICT_CRASH_DETECTION = true;
// The watched logs, always searched in this order: the shader patch's, then the game's.
inline constexpr std::array<std::string_view, 2> WATCHED_LOGS = {"custom_shaders_patch.log", "log.txt"};
inline constexpr std::string_view CRASH_TXT_FILENAME = "crash.txt";
// Characters of new text read from each log per verdict.
inline constexpr std::size_t MAX_LOG_DELTA_CHARS = 5242880;

// True when `name` matches `pattern`: "*" stands for any run of characters, letters match
// without regard to case (ASCII), and a name that begins with a dot never matches.
bool dump_name_matches(std::string_view name, std::string_view pattern);

// The reason text of an exit code that decides a crash ("0xc0000005", "-0x3ffffffb"), or
// nothing when the code is a normal exit.
std::optional<std::string> exit_code_crash_reason(std::int64_t exit_code);

struct CrashVerdict {
    bool crashed = false;
    std::string reason;
    std::filesystem::path evidence;  // the file that decided, empty otherwise
};

class CrashSessionMonitor {  // one mutex held by every public operation
public:
    CrashSessionMonitor();
    ~CrashSessionMonitor();
    CrashSessionMonitor(const CrashSessionMonitor&) = delete;
    CrashSessionMonitor& operator=(const CrashSessionMonitor&) = delete;

    // Begins watching a new launch; an empty path means no logs folder is known.
    void start_monitoring(const std::filesystem::path& ac_logs_dir);
    // Takes the game process under watch (again for a process that replaced it).
    void attach_process(std::int64_t pid);
    // The exit code the launcher's exit watcher read; it wins over the watch.
    void set_process_exit_code(std::int64_t exit_code);
    // The verdict; always leaves the monitor without a process watch.
    CrashVerdict is_crash_detected();
    void cleanup_handle();

private:
    // Where a watched log stood at the launch: its size, which file it was and how it began,
    // since the game recreates its log at every start and an offset into another text means
    // nothing. The first bytes catch what the file's identity cannot: a log truncated and
    // written again in place, or a new file that was given the old one's inode number.
    struct LogMark {
        std::uint64_t offset = 0;
        std::optional<std::pair<dev_t, ino_t>> identity;
        std::string head;
    };
    struct FileState {
        std::int64_t mtime_ns = 0;
        std::uint64_t size = 0;
        bool operator==(const FileState&) const = default;
    };

    void cleanup_handle_locked();
    std::set<std::string> collect_existing_dumps() const;
    std::optional<std::filesystem::path> find_new_dump_archive(std::int64_t exit_ns) const;
    std::optional<FileState> get_crash_txt_state() const;
    bool has_crash_txt_updated(std::int64_t exit_ns) const;
    std::map<std::string, LogMark, std::less<>> capture_log_offsets() const;
    std::optional<std::pair<std::string, std::filesystem::path>> check_log_deltas() const;
    std::optional<std::int64_t> get_exit_code() const;
    bool within_session(std::int64_t mtime_ns, std::int64_t exit_ns) const;

    mutable std::mutex mutex_;
    std::filesystem::path ac_logs_dir;
    std::int64_t launch_time_ns = 0;  // wall clock of the last start_monitoring
    std::set<std::string> existing_dumps;
    std::optional<FileState> crash_txt_snapshot;
    std::map<std::string, LogMark, std::less<>> log_offsets;
    std::optional<std::int64_t> acs_pid;
    std::unique_ptr<platform::ProcessWatch> process_handle;
    std::optional<std::int64_t> _injected_exit_code;
    std::optional<std::int64_t> exit_time_ns;  // when the exit code was handed in
};

}  // namespace quelvar::session
