/*
 * Resolves an elevation conflict from either side: it closes Steam and starts it again, or it
 * starts this program again through an installed relauncher. The Steam path has a fixed order: ask
 * it to close, wait until no process is left, start it, wait for a process, and only then read its
 * rights. Its waits pass through a platform scale, while the timeout messages name the unscaled
 * length. The relaunch path turns our own command line into a start description and hands it to
 * the relauncher, which is shared between threads under a mutex. Both public entry points turn
 * standard exceptions into a logged false.
 */
#include "services/environment/steam_restart.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include <unistd.h>

#include "core/log/logger.h"
#include "platform/child_process.h"
#include "platform/game_fs.h"
#include "platform/test_hooks.h"
#include "platform/url_opener.h"
#include "services/environment/elevation.h"
#include "services/environment/steam.h"

namespace quelvar::environment {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto SHUTDOWN_COMMAND_WAIT = 3000ms;
constexpr auto SETTLE_PAUSE = 300ms;
// Steam takes a few seconds to come up; its rights can only be read once it runs.
constexpr double START_WAIT_SECONDS = 15.0;

std::chrono::milliseconds seconds_to_ms(double seconds) {
    // Negative input becomes 0, and so does NaN, since std::max keeps its first argument when the
    // comparison is false. Fractions of a millisecond are cut off: 0.25 gives 250 ms, 0.0004 gives
    // 0.
    return std::chrono::milliseconds(static_cast<std::int64_t>(std::max(0.0, seconds) * 1000.0));
}

void sleep_scaled(std::chrono::milliseconds wait) { std::this_thread::sleep_for(platform::scaled_wait(wait)); }

// Seconds as users read them in the log: "7.0", "2.5", "0.35".
std::string seconds_text(double seconds) {
    char text[64];
    // "%g" alone would print 7.0 as "7", so whole numbers take the branch with one fixed decimal.
    if (seconds == std::floor(seconds)) {
        std::snprintf(text, sizeof text, "%.1f", seconds);
    } else {
        std::snprintf(text, sizeof text, "%g", seconds);
    }
    return text;
}

std::string two_decimals(double seconds) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", seconds);
    return text;
}

void report(const SteamStatusCallback& callback, std::string_view status) {
    if (!callback) return;
    try {
        callback(status);
    } catch (...) {
        // The progress words are a courtesy; the restart goes on without them.
    }
}

// Opens `url` through the desktop; the error's words when that failed.
std::optional<std::string> open_url_error(const std::string& url) {
    // A refusal and an exception both come back as words, so callers have one failure path and an
    // empty optional means the desktop accepted the URL.
    try {
        if (platform::open_url(url)) return std::nullopt;
        return std::string("the desktop did not accept it");
    } catch (const std::exception& error) {
        return std::string(error.what());
    }
}

// Runs "<steam> -shutdown" to its end; the error's words when it did not run to its end.
std::optional<std::string> run_shutdown_command(const fs::path& steam) {
    const auto child = platform::spawn_child(steam, {steam.string(), "-shutdown"}, steam.parent_path(),
                                             platform::current_environment());
    if (!child) return child.error;
    const auto wait = platform::scaled_wait(SHUTDOWN_COMMAND_WAIT);
    // Ending within the wait is all that counts as success here; no exit code is read. Whether
    // Steam really closed is found out later from the process list.
    if (child.process->wait_for(wait)) return std::nullopt;
    // Ends the "-shutdown" command we spawned, which would otherwise stay behind after the wait
    // was given up.
    platform::force_process_end(child.process->pid());
    return "timed out after " + seconds_text(std::chrono::duration<double>(SHUTDOWN_COMMAND_WAIT).count()) + "s";
}

// Waits until `wanted` answers true or `limit` (scaled) has passed, looking every `interval`.
template <typename Test>
std::optional<double> wait_until(Test wanted, std::chrono::milliseconds limit, std::chrono::milliseconds interval) {
    const auto start = Clock::now();
    const auto deadline = start + platform::scaled_wait(limit);
    for (;;) {
        // The test comes before the deadline check, so a condition that already holds succeeds
        // even with a limit of 0, and one that came true during the last sleep is still seen.
        if (wanted()) return std::chrono::duration<double>(Clock::now() - start).count();
        if (Clock::now() >= deadline) return std::nullopt;
        // The sleep never runs far past the deadline. The cast drops fractions, so the added
        // millisecond keeps the last sleep from ending just short of it: with a 250 ms interval
        // and 100.4 ms left, it sleeps 101 ms.
        std::this_thread::sleep_for(
            std::min(platform::scaled_wait(interval),
                     std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now() + 1ms)));
    }
}

bool restart(double timeout, double check_interval, const SteamStatusCallback& status_callback,
             const platform::ProcessFinder& find_pids, const fs::path& registry) {
    auto log = logging::logger();
    report(status_callback, STEAM_STATUS_CLOSING);

    // Looked up once, before the shutdown, and used again for the direct start further down.
    const auto steam = get_steam_executable_path(registry);
    log->info("[STEAM SERVICE] Initiating clean Steam shutdown (executable: " + (steam ? steam->string() : "None") +
              ")...");
    bool request_sent = false;
    if (steam && platform::is_regular_file(*steam)) {
        if (const auto error = run_shutdown_command(*steam)) {
            log->debug("[STEAM SERVICE] steam.exe -shutdown invocation failed: " + *error);
        } else {
            request_sent = true;
        }
    }
    // Reached when no executable was found and also when the command failed or timed out; the URL
    // is then the remaining way to ask.
    if (!request_sent) {
        if (const auto error = open_url_error("steam://exit"))
            log->debug("[STEAM SERVICE] steam://exit protocol invocation failed: " + *error);
    }

    // A check interval of 0 or less would make the waits below poll without a pause, so at least 1
    // ms goes in, before scaling.
    const auto interval = std::max(1ms, seconds_to_ms(check_interval));
    const auto ended = wait_until([&] { return !is_steam_running(find_pids); }, seconds_to_ms(timeout), interval);
    // This tests whether a time is present, not its value, so a Steam that was not running at all
    // passes at the first look and is then started.
    if (!ended) {
        log->warn("[STEAM SERVICE] Steam shutdown timed out after " + seconds_text(timeout) + "s");
        return false;
    }
    log->info("[STEAM SERVICE] Steam processes terminated in " + two_decimals(*ended) + "s");

    sleep_scaled(SETTLE_PAUSE);
    report(status_callback, STEAM_STATUS_STARTING);
    log->info("[STEAM SERVICE] Relaunching Steam with standard privileges...");
    bool started = false;
    if (const auto error = open_url_error("steam://open/main")) {
        log->debug("[STEAM SERVICE] steam://open/main startfile failed: " + *error);
    } else {
        // Means only that the desktop took the request. Whether a Steam process appears is settled
        // by the wait below.
        started = true;
    }
    // The direct start is used only after the URL failed, so that Steam is not launched twice. The
    // file is checked again because the path was found before the shutdown.
    if (!started && steam && platform::is_regular_file(*steam)) {
        // Apart from us, as a player's Steam runs: it stays up after we end.
        const auto child = platform::spawn_child(*steam, {steam->string()}, steam->parent_path(),
                                                 platform::current_environment(), platform::ChildStanding::apart);
        if (child) {
            started = true;
        } else {
            log->warn("[STEAM SERVICE] Direct steam.exe Popen failed: " + child.error);
        }
    }
    if (!started) return false;

    // Its rights say nothing until it runs: a Steam that is still on its way would pass the
    // check below and leave the game to meet an elevated Steam after all.
    if (!wait_until([&] { return is_steam_running(find_pids); }, seconds_to_ms(START_WAIT_SECONDS), interval)) {
        log->warn("[STEAM SERVICE] Steam did not start within " + seconds_text(START_WAIT_SECONDS) + "s");
        return false;
    }
    sleep_scaled(SETTLE_PAUSE);
    // A Steam whose rights cannot be read counts as still elevated here, so the restart is
    // reported as failed in that case too.
    if (check_steam_elevation(find_pids)) {
        log->warn("[STEAM SERVICE] Steam UAC mismatch persists after restart (Steam still elevated).");
        return false;
    }
    return true;
}

// Guards installed_relauncher, which is read and replaced only while this is held.
std::mutex relauncher_mutex;
ElevatedRelauncher installed_relauncher;

// The answer 0 is not above ELEVATION_STARTED_ABOVE, so the caller treats it as a start that did
// not happen.
int system_relauncher(const ElevatedStart&) { return ELEVATION_NOT_SUPPORTED; }

// Linux ends each argument in this file with a zero byte, so the bytes "a", 0, "-x", 0 become
// {"a", "-x"}. Two zero bytes in a row keep an empty argument. An unreadable file gives an empty
// list.
std::vector<std::string> own_command_line() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    std::string current;
    for (const char c : bytes) {
        if (c == '\0') {
            arguments.push_back(current);
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    // Keeps a last argument that has no closing zero byte.
    if (!current.empty()) arguments.push_back(current);
    return arguments;
}

}  // namespace

bool restart_steam_cleanly(double timeout, double check_interval, const SteamStatusCallback& status_callback,
                           const platform::ProcessFinder& find_pids, const fs::path& registry) {
    try {
        return restart(timeout, check_interval, status_callback, find_pids, registry);
    } catch (const std::exception& error) {
        logging::logger()->warn("[STEAM SERVICE] Steam restart failed: " + std::string(error.what()));
        return false;
    }
}

ElevatedStart build_elevated_start(const std::vector<std::string>& command_line, const fs::path& own_executable,
                                   const fs::path& working_dir, std::int64_t own_pid) {
    ElevatedStart start;
    // Always the executable itself: this program has no interpreted development run.
    start.target = own_executable.is_absolute() ? own_executable : working_dir / own_executable;
    start.working_dir = working_dir;
    // Starts at 1 because argv[0] is replaced by the target. With own_pid 34, {"q",
    // "--wait-for-pid", "12", "-x"} becomes {"-x", "--wait-for-pid", "34"}.
    for (std::size_t i = 1; i < command_line.size(); ++i) {
        if (command_line[i] == WAIT_FOR_PID_OPTION) {
            // Steps over the option's value as well. If the option is the last argument, this
            // moves past the end and the loop stops.
            ++i;
            continue;
        }
        start.parameters.push_back(command_line[i]);
    }
    start.parameters.emplace_back(WAIT_FOR_PID_OPTION);
    start.parameters.push_back(std::to_string(own_pid));
    return start;
}

ElevatedRelauncher set_elevated_relauncher(ElevatedRelauncher relauncher) {
    std::lock_guard lock(relauncher_mutex);
    // Swapping under one lock leaves no gap in which another thread's relauncher could be lost
    // between reading the old one and storing the new one.
    return std::exchange(installed_relauncher, std::move(relauncher));
}

bool relaunch_quelvar_as_admin(bool exit_on_success, const std::function<void()>& close_program) {
    auto log = logging::logger();
    try {
        std::error_code ec;
        const fs::path cwd = fs::current_path(ec);
        const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
        const auto start = build_elevated_start(own_command_line(), exe, cwd, ::getpid());
        // The joined and quoted text is for the log alone; the relauncher receives the parameters
        // as separate strings.
        std::string parameter_text;
        for (const auto& parameter : start.parameters) {
            if (!parameter_text.empty()) parameter_text += ' ';
            parameter_text += '"' + parameter + '"';
        }
        log->info("[STEAM SERVICE] Requesting UAC elevation for: " + start.target.string() + " " + parameter_text +
                  " (cwd: " + start.working_dir.string() + ")");
        ElevatedRelauncher relauncher;
        {
            // The relauncher is copied under the lock and called after its release. It may take
            // long or install another one itself, which would deadlock on this non-recursive mutex
            // if it were still held.
            std::lock_guard lock(relauncher_mutex);
            relauncher = installed_relauncher;
        }
        const int result = relauncher ? relauncher(start) : system_relauncher(start);
        // The limit itself is a failure: 32 is refused, 33 counts as started.
        if (result <= ELEVATION_STARTED_ABOVE) {
            log->warn("[STEAM SERVICE] Admin elevation failed or cancelled by user (code " + std::to_string(result) +
                      ")");
            return false;
        }
        log->info("[STEAM SERVICE] Admin elevation successful (code " + std::to_string(result) +
                  "). Exiting current process.");
        if (exit_on_success && close_program) close_program();
        return true;
    } catch (const std::exception& error) {
        log->error("[STEAM SERVICE] Exception during relaunch_quelvar_as_admin: " + std::string(error.what()));
        return false;
    }
}

}  // namespace quelvar::environment
