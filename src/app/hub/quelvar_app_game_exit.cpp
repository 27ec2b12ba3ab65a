// The running game: its running check, the polite close after a result, and the routing of its
// exit on the main thread.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <filesystem>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <QString>

#include "app/hub/quelvar_app.h"
#include "core/atomic_file.h"
#include "core/values.h"
#include "platform/process_list.h"
#include "platform/test_hooks.h"
#include "services/session/close_requests.h"

namespace quelvar::app {

namespace {

namespace fs = std::filesystem;

inline constexpr std::string_view kCspLogName = "custom_shaders_patch.log";

// The game's "logs" folder lies beside its cfg folder in the player's documents.
fs::path logs_dir_beside(const fs::path& cfg_dir) {
    fs::path folder = cfg_dir.lexically_normal();
    if (!folder.has_filename()) folder = folder.parent_path();
    return folder.parent_path() / "logs";
}

// The text's lines with their ends, a line end being LF, CR LF or a lone CR; each end is given
// back as LF, so that the application log does not carry carriage returns.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string current;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            current += '\n';
            lines.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) lines.push_back(std::move(current));
    return lines;
}

std::string strip_trailing_space(const std::string& text) {
    QString decoded = QString::fromStdString(text);
    qsizetype end = decoded.size();
    while (end > 0 && decoded.at(end - 1).isSpace()) --end;
    decoded.truncate(end);
    return decoded.toStdString();
}

}  // namespace

bool QuelvarApp::is_ac_running() const {
    try {
        return is_process_running(session::ACS_EXE_NAME);
    } catch (...) {
        return false;
    }
}

void QuelvarApp::_log_csp_tail(int lines) {
    try {
        const std::optional<fs::path> cfg_dir = find_assetto_corsa_cfg_dir(false);
        if (!cfg_dir) {
            log_event("[CSP LOG] Could not locate AC cfg dir to find CSP log");
            return;
        }
        const fs::path path = logs_dir_beside(*cfg_dir) / kCspLogName;
        if (!fs::exists(path)) {
            log_event("[CSP LOG] Not found: " + path.string());
            return;
        }
        const files::ReadOutcome read = files::read_file(path);
        if (!read.bytes) throw std::runtime_error(read.error);
        const std::string& bytes = *read.bytes;

        const std::vector<std::string> all = split_lines(values::replace_invalid_utf8(bytes));
        const std::size_t wanted = static_cast<std::size_t>(std::max(0, lines));
        const std::size_t first = all.size() > wanted ? all.size() - wanted : 0;
        std::string tail;
        for (std::size_t i = first; i < all.size(); ++i) tail += all[i];
        log_event("[CSP LOG] Last " + std::to_string(lines) + " lines of " + path.string() + ":\n" +
                  strip_trailing_space(tail));
    } catch (const std::exception& error) {
        log_event(std::string("[CSP LOG] Failed to read CSP log: ") + error.what());
    } catch (...) {
        log_event("[CSP LOG] Failed to read CSP log: unknown error");
    }
}

double QuelvarApp::get_ac_close_delay_for_result(std::string_view result_reason) {
    const std::string reason = values::to_upper(values::trim(result_reason));
    if (reason == "TIME EXPIRED") return 9.3;
    if (reason == "WIN (GAP)" || reason == "ACADEMY_DAMAGE_FAIL") return 8.3;
    return 6.3;
}

void QuelvarApp::request_ac_close_after_delay(double delay_seconds) {
    // The pending request stands, with its own pause.
    if (launch.ac_close_requested) return;
    launch.ac_close_requested = true;
    // Aimed at the game of this moment: a game started during the pause is not this one.
    if (!launch.ac_process) return;
    const std::int64_t pid = launch.ac_process->pid;
    const std::uint64_t generation = launch.launch_generation;

    // A day at most: any longer and the race it was meant for is long over.
    const double seconds = std::clamp(delay_seconds, 0.0, 86400.0);
    const auto pause = platform::scaled_wait(
        std::chrono::milliseconds(static_cast<std::int64_t>((std::isnan(seconds) ? 0.0 : seconds) * 1000.0)));
    const std::weak_ptr<UiDispatcher> dispatcher = threads.ui_dispatch;
    // The worker only waits; the check and the close run on the main thread, where the record
    // of the game lives.
    std::function<void()> body = [this, dispatcher, pause, pid, generation] {
        std::this_thread::sleep_for(pause);
        if (const auto live = dispatcher.lock()) {
            live->run_on_ui_thread([this, pid, generation] { std::ignore = close_ac_gracefully(pid, generation); });
        }
    };
    if (start_launch_worker(body)) return;
    try {
        std::thread(std::move(body)).detach();
    } catch (const std::exception& error) {
        // Without a worker no close will come: a later result may ask again.
        launch.ac_close_requested = false;
        log_event(std::string("[DIRECT LAUNCHER] Delayed close could not be scheduled: ") + error.what());
    }
}

bool QuelvarApp::close_ac_gracefully(std::int64_t pid, std::uint64_t generation) {
    if (!launch.ac_process) return false;
    if (launch.ac_process->pid != pid || launch.launch_generation != generation) {
        log_event("[DIRECT LAUNCHER] Delayed close skipped: the game was started again since it was requested");
        return false;
    }
    // Only a process that is still the game: an id the system has since given to another
    // program must not receive the close.
    const std::vector<std::int64_t> games = platform::find_pids(game_session.find_pids, session::ACS_EXE_NAME);
    if (std::find(games.begin(), games.end(), pid) == games.end()) return false;
    return session::_post_wm_close_to_pids({pid}) > 0;
}

void QuelvarApp::_on_ac_kernel_exit(std::optional<std::int64_t> exit_code) {
    if (academy.academy_launch_active) {
        check_for_academy_session_end(true);
        return;
    }
    if (overlay.check_overlay_launch_active) {
        check_for_check_overlay_session_end(true);
        return;
    }
    _handle_standard_race_kernel_exit(exit_code);
}

void QuelvarApp::_handle_standard_race_kernel_exit(std::optional<std::int64_t> exit_code) {
    // The code read at the moment of the exit beats anything the monitor could ask later.
    if (launch.crash_monitor && exit_code) launch.crash_monitor->set_process_exit_code(*exit_code);
    // The record only knows whether a game still runs; the exit's own code is the one to report.
    if (launch.ac_process && exit_code)
        launch.ac_process->poll = [code = *exit_code]() -> std::optional<std::int64_t> { return code; };
    after_cancel(launch._results_check_after_id);
    if (tournament.awaiting_race_result || launch.pending_stage_start) check_for_new_results(true);
    launch._ac_exit_handled = true;
    if (!launch._pending_ac_exit_dialogs.empty()) {
        after_cancel(launch._ac_exit_poller_after_id);
        after_cancel(launch._ac_exit_drain_after_id);
        launch._ac_exit_poller_active = false;
        _drain_pending_ac_exit_dialogs();
        return;
    }
    bring_to_front(true);
}

}  // namespace quelvar::app
