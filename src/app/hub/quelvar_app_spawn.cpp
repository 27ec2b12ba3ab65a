// Starting the game through the direct launcher and turning its answer into what the player sees.
#include <algorithm>
#include <chrono>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <QCoreApplication>
#include <QMainWindow>
#include <QWidget>

#include "app/hub/quelvar_app.h"
#include "config/config.h"
#include "core/log/logger.h"
#include "core/values.h"
#include "services/ai_guard/isolation.h"
#include "services/race_config/race_length.h"
#include "ui/foundation/messagebox.h"
#include "ui/foundation/messagebox_markup.h"

namespace quelvar::app {

namespace {

namespace fs = std::filesystem;

using ui::markup::escape_markup;

bool is_empty_context(const ordered_json& context) { return context.is_null() || context.empty(); }

ordered_json value_or_null(const ordered_json& context, const char* key) {
    if (!context.is_object()) return nullptr;
    const auto found = context.find(key);
    return found != context.end() ? *found : ordered_json();
}

std::string join_lines(const std::vector<std::string>& lines) {
    std::string joined;
    for (const auto& line : lines) {
        if (!joined.empty()) joined += "\n";
        joined += line;
    }
    return joined;
}

std::string isolation_text(const ai_guard::IsolationResult& result) {
    const auto& error = result.rollback_error();
    return "IsolationResult(isolated_mods=" + values::quoted_list(result.isolated_mods()) +
           ", conflicting_mods=" + values::quoted_list(result.conflicting_mods()) +
           ", csp_conflicts=" + values::quoted_list(result.csp_conflicts()) +
           ", csp_sanitized=" + (result.csp_sanitized() ? "True" : "False") +
           ", rollback_error=" + (error ? values::quote_text(*error, '\'') : std::string("None")) + ")";
}

// The launcher's detail as a log line shows it.
std::string detail_text(const session::LaunchOutcome& outcome) {
    if (const auto* pid = std::get_if<std::int64_t>(&outcome.details)) return std::to_string(*pid);
    if (const auto* isolation = std::get_if<ai_guard::IsolationResult>(&outcome.details)) {
        return isolation_text(*isolation);
    }
    return "None";
}

// The record, crash-monitor and log work of a start report, on the UI thread. A report that
// belongs to an earlier spawn than the latest one must not replace the game that one started.
void record_started_game(QuelvarApp& app, std::int64_t pid, std::uint64_t generation) {
    if (generation != app.launch.launch_generation) {
        app.log_event("[DIRECT LAUNCHER] Start report of an earlier launch ignored (PID " + std::to_string(pid) + ")");
        return;
    }
    state::GameProcessRecord record;
    record.pid = pid;
    // Any "acs.exe" counts: the game may have replaced the process it was started as.
    record.poll = [&app]() -> std::optional<std::int64_t> {
        if (app.is_process_running(session::ACS_EXE_NAME)) return std::nullopt;
        return 0;
    };
    app.launch.ac_process = std::move(record);
    if (app.launch.crash_monitor) app.launch.crash_monitor->attach_process(pid);
    app.log_event("[DIRECT LAUNCHER SUCCESS] Simulator launched successfully with PID " + std::to_string(pid));
    app.log_event(std::string("[DIRECT LAUNCHER] Steam alive at ACS start: ") +
                  (app.is_process_running("steam.exe") ? "True" : "False"));
    app.run_on_ui_thread([&app] {
        app.launch.interstitial_message_key = "overlay_in_game";
        app.update_interstitial_visibility();
    });
}

}  // namespace

bool QuelvarApp::spawn_ac_process(std::string_view label_view, const ordered_json& race_context) {
    const std::string label(label_view);
    launch._abort_launch_in_progress = false;
    const std::uint64_t generation = ++launch.launch_generation;
    log_event("=== LAUNCHING RACE SESSION (" + label + ") ===");

    // Before anything touches the game, so that the dumps and log sizes of earlier runs are
    // known as such.
    if (launch.crash_monitor) {
        fs::path logs_dir;
        if (const auto cfg_dir = find_assetto_corsa_cfg_dir(false)) {
            logs_dir = cfg_dir->lexically_normal();
            if (!logs_dir.has_filename()) logs_dir = logs_dir.parent_path();
            logs_dir = logs_dir.parent_path() / "logs";
        }
        launch.crash_monitor->start_monitoring(logs_dir);
    }

    // It has shown its own box; the cover is the caller's to roll back.
    if (!apply_weather_fx_mode_for_race()) return false;

    if (check_cm_uac_mismatch()) {
        log_event("[CM UAC] " + label + " launch blocked: Content Manager is running elevated.");
        show_cm_uac_resolution_dialog();
        return false;
    }
    if (check_steam_uac_mismatch()) {
        log_event("[STEAM UAC] " + label + " launch blocked: UAC elevation mismatch detected.");
        show_steam_uac_resolution_dialog({}, {}, "steam");
        return false;
    }

    // An error that no step's code word names, the launcher's or one raised here: the line names
    // the code word and the error's words, the box the words alone.
    const auto fail = [this](const session::LaunchOutcome& outcome) {
        const std::string& error = outcome.error;
        logging::logger()->error("[DIRECT LAUNCHER EXCEPTION] Error launching race: " + outcome.error_code + ": " +
                                 error);
        _dismiss_interstitial_overlay();
        try {
            ui::showerror(tr("msgbox_error_title"), tr("msgbox_launch_failed", {{"error", escape_markup(error)}}));
        } catch (const std::exception& box_error) {
            logging::logger()->error(std::string("[DIRECT LAUNCHER EXCEPTION] Error box failed: ") + box_error.what());
        }
        return false;
    };

    try {
        ordered_json context;
        if (!is_empty_context(race_context)) {
            context = race_context;
        } else if (!is_empty_context(race_configuration.pending_race_context)) {
            context = race_configuration.pending_race_context;
        } else {
            race_config::RaceContextBuild built = get_current_race_context({});
            if (!built) throw std::runtime_error(built.error);
            context = std::move(*built.context);
        }
        const int laps = race_config::calculate_race_laps(value_or_null(context, "session_duration"),
                                                          value_or_null(context, "track_length_m"));

        launch._ac_exit_handled = false;

        // The exit watcher and a replacement's start report come from the launcher's own thread;
        // both reach the hub only through its dispatcher, which stops running anything once the
        // hub is gone.
        const std::weak_ptr<UiDispatcher> dispatcher = threads.ui_dispatch;
        session::OnExit on_exit = [this, dispatcher](std::int64_t exit_code) {
            if (const auto live = dispatcher.lock()) {
                live->run_on_ui_thread([this, exit_code] { _on_ac_kernel_exit(exit_code); });
            }
        };
        session::OnStarted on_started = [this, dispatcher, generation](std::int64_t pid) {
            const auto live = dispatcher.lock();
            if (!live) return;
            if (live->on_ui_thread()) {
                record_started_game(*this, pid, generation);
                return;
            }
            live->run_on_ui_thread([this, pid, generation] {
                try {
                    record_started_game(*this, pid, generation);
                } catch (const std::exception& error) {
                    log_event(std::string("[DIRECT LAUNCHER] on_started callback error on replacement PID: ") +
                              error.what());
                }
            });
        };
        const session::PumpEvents pump = [this](double seconds) { return _pump_events(seconds); };

        log_event("[DIRECT LAUNCHER] Triggering direct launch for " + label + "...");
        const auto launch_once = [&](bool skip_ai_isolation) {
            return game_session.launcher.launch_race_direct(context, laps, cfg().AC_PATH, on_started, on_exit, pump,
                                                            skip_ai_isolation);
        };
        session::LaunchOutcome outcome = launch_once(false);

        if (!outcome.ok && outcome.error.empty() && outcome.error_code == "ai_isolation_failed") {
            const auto* found = std::get_if<ai_guard::IsolationResult>(&outcome.details);
            const ai_guard::IsolationResult isolation = found ? *found : ai_guard::IsolationResult();
            const std::string rollback_error = isolation.rollback_error().value_or(std::string());
            log_event("[AI MOD ISOLATOR] Isolation failed: " +
                      (isolation.rollback_error() ? rollback_error : isolation_text(isolation)));
            _dismiss_interstitial_overlay();

            std::vector<std::string> sections;
            const auto add_section = [&](std::string_view label_key, const std::vector<std::string>& names) {
                if (names.empty()) return;
                std::vector<std::string> lines;
                lines.push_back(tr(label_key));
                for (const auto& name : names) lines.push_back("\u2022 " + escape_markup(name));
                sections.push_back(join_lines(lines));
            };
            add_section("msgbox_ai_isolation_mods_label", isolation.conflicting_mods());
            add_section("msgbox_ai_isolation_csp_label", isolation.csp_conflicts());
            std::string conflicts;
            for (const auto& section : sections) conflicts += (conflicts.empty() ? "" : "\n\n") + section;
            if (conflicts.empty()) conflicts = "\u2014";

            const std::string title = tr("msgbox_ai_isolation_failed_title");
            const std::string message = tr("msgbox_ai_isolation_failed_message",
                                           {{"conflicts", conflicts}, {"error", escape_markup(rollback_error)}});
            if (!ui::askokcancel(title, message, threads.root.data())) {
                log_event("[AI MOD ISOLATOR] User aborted launch due to isolation failure.");
                return false;
            }
            log_event("[AI MOD ISOLATOR] User opted to proceed despite isolation failure.");
            if (launch.interstitial_overlay) {
                try {
                    update_interstitial_visibility();
                } catch (const std::exception&) {
                    // The cover is cosmetic; the launch goes on without it.
                }
            }
            outcome = launch_once(true);
        }

        if (!outcome.error.empty()) return fail(outcome);
        if (outcome.ok) return true;

        _dismiss_interstitial_overlay();
        const std::string& code = outcome.error_code;
        if (code == "launch_aborted") {
            log_event("[DIRECT LAUNCHER] Launch was aborted for " + label + ".");
            bring_to_front(true);
        } else if (code == "already_running") {
            log_event("[DIRECT LAUNCHER] Race already running with PID " + detail_text(outcome) + ".");
            ui::showwarning(tr("msgbox_warning_title"), tr("launch_error_already_running"));
        } else if (code == "cm_running") {
            log_event("[DIRECT LAUNCHER] Content Manager is running and could not be closed automatically.");
            ui::showerror(tr("msgbox_error_title"), tr("launch_error_cm_running"));
        } else if (code == "steam_not_running") {
            log_event("[DIRECT LAUNCHER] Steam is not running.");
            ui::showerror(tr("msgbox_error_title"), tr("msgbox_steam_not_ready"));
        } else {
            log_event("[DIRECT LAUNCHER FAILURE] Launch error: " + code + " (" + detail_text(outcome) + ")");
            ui::showerror(tr("msgbox_error_title"), tr("msgbox_launch_failed", {{"error", escape_markup(code)}}));
        }
        return false;
    } catch (...) {
        return fail(session::launch_error(logging::exception_text(std::current_exception())));
    }
}

bool QuelvarApp::start_ac_process() {
    // Only lines appended once the game has started belong to this stage. Counted before the
    // start: a line the game appends while its start is still being handled here (a busy
    // machine, a relaunch through Steam) is this stage's, not an old one.
    const std::optional<std::int64_t> before_start = get_results_line_count();
    // A refused start changes nothing here: the pipeline rolls the launch back.
    if (!spawn_ac_process("ACS")) return false;
    if (before_start) launch.last_results_count = *before_start;
    set_all_spin_buttons_state(false);
    update_start_race_visibility();
    launch.ac_close_requested = false;
    launch.pending_stage_start = true;
    log_event("ACS started successfully");
    after_cancel(launch._results_check_after_id);
    launch._results_check_after_id = after_cancellable(1500, [this] { check_for_new_results(); });
    return true;
}

bool QuelvarApp::_pump_events(double duration) {
    using Clock = std::chrono::steady_clock;
    constexpr auto kSlice = std::chrono::milliseconds(50);
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(std::max(0.0, duration)));
    while (!launch._abort_launch_in_progress) {
        if (threads.root) {
            try {
                QCoreApplication::processEvents(QEventLoop::AllEvents);
            } catch (...) {
                return false;
            }
        } else if (*threads.root_destroyed) {
            // The window closing during a wait is the player abandoning the launch. A hub that
            // runs without a window has nothing to keep alive and simply waits.
            return false;
        }
        const auto remaining = deadline - Clock::now();
        if (remaining <= Clock::duration::zero()) return true;
        std::this_thread::sleep_for(std::min<Clock::duration>(kSlice, remaining));
    }
    return false;
}

void QuelvarApp::_dismiss_interstitial_overlay() {
    try {
        if (launch.interstitial_overlay) launch.interstitial_overlay->hide();
    } catch (...) {
        // Hiding a cover must never stop a launch from reporting its failure.
    }
}

}  // namespace quelvar::app
