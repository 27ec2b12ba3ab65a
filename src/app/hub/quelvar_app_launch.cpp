// The launch road's start: the tournament's start handler, the pre-launch pipeline that waits
// for Steam and resolves elevation conflicts, and the stage start and cancel.
#include <exception>
#include <stdexcept>
#include <string>
#include <thread>

#include <QMainWindow>
#include <QMetaObject>

#include "app/hub/quelvar_app.h"
#include "app/hub/steam_readiness.h"
#include "config/config.h"
#include "config/constants.h"
#include "core/log/logger.h"
#include "core/values.h"
#include "services/environment/elevation.h"
#include "services/environment/steam_restart.h"
#include "services/selection/time_mult.h"
#include "ui/dialogs/elevation/cm_uac_dialog.h"
#include "ui/dialogs/elevation/steam_uac_dialog.h"
#include "ui/foundation/messagebox.h"
#include "ui/foundation/messagebox_markup.h"
#include "ui/foundation/sound.h"

namespace quelvar::app {

namespace {

constexpr std::string_view MODE_TOURNAMENT = "tournament";
constexpr std::string_view MODE_KNOCKOUT = "knockout";
constexpr std::string_view MODE_HIGH_STAKES = "high_stakes";
constexpr std::string_view MODE_ACADEMY = "academy";
constexpr std::string_view MODE_CHECK_OVERLAY = "check_overlay";

// Returns an owned string, so the result stays valid after the caller's view has gone. An empty
// mode becomes "tournament", and other text passes through unchanged.
std::string mode_or_tournament(std::string_view mode) {
    return mode.empty() ? std::string(MODE_TOURNAMENT) : std::string(mode);
}

// Null gives an empty text, which lets a caller test for "nothing there". The launch log does this
// with the weather controller and writes "-" in its place.
std::string text_of(const ordered_json& value) {
    if (value.is_null()) return {};
    return values::to_text(value);
}

// The callback runs only while the hub that made it still exists: dialogs and workers may
// outlive it.
std::function<void()> while_alive(QPointer<QObject> guard, std::function<void()> callback) {
    // The guard is tested when the callback is called, not when it is wrapped, since the hub may
    // go away in between. An empty callback is tolerated too, so a dialog can call its wrapped
    // handler unconditionally.
    return [guard = std::move(guard), callback = std::move(callback)] {
        if (guard && callback) callback();
    };
}

}  // namespace

// ---------------------------------------------------------------- the tournament's start

void QuelvarApp::launch_ac() {
    try {
        // Without a race file the start ends here, before a session key is made or a setting is
        // written.
        const std::optional<std::filesystem::path> race_ini = find_race_ini(true);
        if (!race_ini) return;
        log_event("Writing config to: " + race_ini->string());

        const ordered_json& selection = tournament.current_selection;
        // Looks a key up only when the selection is an object, because value() throws on other
        // JSON types. A missing key reads as null and so counts as not filled.
        const auto filled = [&selection](const char* key) {
            return selection.is_object() && values::is_truthy(selection.value(key, ordered_json()));
        };
        if (!filled("car") || !filled("track") || !filled("weather")) return;
        if (!validate_selection_compatibility(selection)) return;
        if (!ensure_selection_required_content(selection, true, "launch_ac")) return;

        // A resumed launch passes through here as well. It gets past this test only because the
        // rollback has lowered both flags before the resolution dialog opens.
        if (launch.prelaunch_steam_check_in_progress || launch.pending_stage_start) return;
        // A race on track or a game still running would have its session key replaced under it.
        if (tournament.awaiting_race_result || is_race_active() || is_ac_running()) {
            log_event("Launch refused: a race is still under way");
            return;
        }

        if (!ensure_non_steam_requirements(true)) return;
        ui::play_app_sound("app_engine.wav", ui::sound_alias::ENGINE);

        const int session_minutes = vars.session_var.get();
        // The multiplier is resolved once and given to both the overlay settings and the race
        // context below, so the two describe the same race.
        const double time_mult = selection::resolve_effective_time_mult(
            selection, static_cast<double>(session_minutes), get_time_mult(), cfg().CONTENT_RULES,
            [this](const ordered_json& row) { return classify_weather(row); });

        const std::string session_key = generate_session_key();
        OverlaySettingsArgs overlay_args;
        overlay_args.time_mult = time_mult;
        const files::WriteOutcome written = write_lua_settings(session_key, overlay_args);
        // A failed write leaves by exception, so it reaches the same error box as a failed race
        // context or a Steam check that could not start.
        if (!written) throw std::runtime_error(written.error);

        RaceContextArgs context_args;
        context_args.weather_mode = weather.weather_mode;
        context_args.time_mult = time_mult;
        const race_config::RaceContextBuild context = get_current_race_context(context_args);
        if (!context) throw std::runtime_error(context.error);
        // Stored before the Steam check begins, because this function returns while the worker is
        // still waiting for its answer.
        race_configuration.pending_race_context = *context.context;

        const ordered_json& ctx = *context.context;
        const ordered_json weather_row = ctx.value("weather", ordered_json());
        const std::string controller = text_of(ctx.value("weather_controller", ordered_json()));
        log_event("Preparing tournament launch weather=" +
                  text_of(weather_row.is_object() ? weather_row.value("ID", ordered_json()) : ordered_json()) +
                  " weather_type=" + text_of(ctx.value("weather_type", ordered_json())) + " weather_mode=" +
                  weather.weather_mode + " weather_controller=" + (controller.empty() ? std::string("-") : controller));

        // Returning from this call does not mean the game has started. The launch goes on in
        // finish_prelaunch_steam_check once the worker has answered.
        begin_prelaunch_steam_check(MODE_TOURNAMENT);
    } catch (const std::exception& error) {
        log_event(std::string("Critical launch error: ") + error.what());
        ui::showerror(
            tr("msgbox_error_title"),
            tr("msgbox_launch_failed", {{"error", ui::markup::escape_markup(std::string_view(error.what()))}}));
    }
}

// ---------------------------------------------------------------- the pre-launch pipeline

void QuelvarApp::begin_prelaunch_steam_check(std::string_view launch_mode) {
    // While one check is running, a further start is dropped without a message, so two workers
    // cannot answer for the same launch.
    if (launch.prelaunch_steam_check_in_progress) return;
    // An older race's restore must not run in the gap before this race's game appears.
    cancel_weather_restore_poll();
    // A conflict already visible now goes to its dialog at once, without a wait for Steam.
    // finish_prelaunch_steam_check asks again, since things may change during the wait.
    if (check_cm_uac_mismatch()) {
        _handle_prelaunch_cm_uac_mismatch(launch_mode);
        return;
    }
    const std::string mode = mode_or_tournament(launch_mode);
    // The worker's answer carries only a yes or no. The mode waits here until
    // finish_prelaunch_steam_check picks it up.
    launch.pending_launch_mode = mode;
    launch.prelaunch_steam_check_in_progress = true;
    launch.interstitial_message_key = "overlay_waiting_steam";
    // The cover is worked out from the launch flags and the message key, so both must be set
    // before this call.
    update_interstitial_visibility();

    // The worker gets copies: it may outlive the application object by up to its time-out.
    if (!start_launch_worker([probe = make_steam_probe(*this), back = HubHandBack(*this, timer_context_.data())] {
            const bool is_ready = steam_readiness::ensure_steam_ready(probe);
            back.post([is_ready](QuelvarApp& app) { app.finish_prelaunch_steam_check(is_ready); });
        })) {
        // Without a worker no answer would ever clear the flag and the cover.
        launch.pending_launch_mode.clear();
        _rollback_prelaunch_state(mode);
        // Thrown only after the rollback, so whoever catches it finds the launch already taken
        // back. For the tournament that is launch_ac, which shows the launch-failed box.
        throw std::runtime_error("the Steam check could not be started");
    }
}

void QuelvarApp::_run_prelaunch_steam_check() {
    // The worker's body when run in place; begin_prelaunch_steam_check gives its worker copies.
    const bool is_ready = steam_readiness::ensure_steam_ready(make_steam_probe(*this));
    HubHandBack(*this, timer_context_.data()).post([is_ready](QuelvarApp& app) {
        app.finish_prelaunch_steam_check(is_ready);
    });
}

// Second half of the pipeline. The gates run in a fixed order: Steam ready, mod integrity, Content
// Manager elevation, Steam elevation. The first one that fails lowers the check flag and leaves
// through an abort or a resolution dialog, and both of those roll the launch back. Only after all
// four does the mode's own process start.
void QuelvarApp::finish_prelaunch_steam_check(bool is_ready) {
    // Taken and cleared before the gates, so no early return leaves an old mode behind for the
    // next launch.
    const std::string mode = mode_or_tournament(launch.pending_launch_mode);
    launch.pending_launch_mode.clear();

    if (!is_ready) {
        launch.prelaunch_steam_check_in_progress = false;
        _abort_pending_launch(mode, "msgbox_steam_not_ready");
        return;
    }
    const auto [mod_ok, mod_missing] = check_mod_integrity();
    if (!mod_ok) {
        launch.prelaunch_steam_check_in_progress = false;
        log_event(std::string("Launch blocked by mod integrity check (missing=") + (mod_missing ? "True" : "False") +
                  ")");
        _abort_pending_launch(mode, "msgbox_mod_integrity_failed");
        return;
    }
    // With both conflicts present only the Content Manager dialog opens. After it is resolved the
    // mode's start runs the pipeline anew, and the Steam conflict is then found by the next test.
    if (check_cm_uac_mismatch()) {
        launch.prelaunch_steam_check_in_progress = false;
        _handle_prelaunch_cm_uac_mismatch(mode);
        return;
    }
    if (check_steam_uac_mismatch()) {
        launch.prelaunch_steam_check_in_progress = false;
        _handle_prelaunch_steam_uac_mismatch(mode, environment::UAC_MISMATCH_STEAM);
        return;
    }

    launch.interstitial_message_key = "overlay_loading";
    // One flag takes over from the Steam check, chosen by mode: "academy" and "check_overlay" have
    // their own, while tournament, knockout and high stakes share pending_stage_start. It is
    // raised before the check flag drops, so the cover update below still sees a launch under way.
    if (mode == MODE_ACADEMY) {
        academy.academy_launch_active = true;
    } else if (mode == MODE_CHECK_OVERLAY) {
        overlay.check_overlay_launch_active = true;
    } else {
        launch.pending_stage_start = true;
    }
    launch.prelaunch_steam_check_in_progress = false;
    update_interstitial_visibility();

    // Shared ending for a process that did not start. The caller must lower its mode's flag first,
    // because the cover is recomputed here from those flags and would otherwise stay up.
    const auto back_to_rest = [this] {
        deactivate_lua_runtime_session();
        restore_weather_snapshot();
        launch.interstitial_message_key = "overlay_in_game";
        update_interstitial_visibility();
    };

    if (mode == MODE_CHECK_OVERLAY) {
        if (start_check_overlay_process()) return;
        overlay.check_overlay_launch_active = false;
        // The status said "launching"; nothing is under way any more.
        set_check_overlay_status("");
        back_to_rest();
        return;
    }
    if (mode == MODE_ACADEMY) {
        // On failure the pending and the active session are both emptied, so no result is awaited
        // for a lesson that never ran.
        if (!start_academy_process()) {
            academy.pending_academy_lesson_id.reset();
            academy.pending_academy_session = ordered_json::object();
            academy.active_academy_session = ordered_json::object();
            academy.academy_launch_active = false;
            back_to_rest();
            return;
        }
        academy.pending_academy_lesson_id.reset();
        // The pending session becomes the active one only once the process has started. A value
        // that is not an object turns into an empty one, which the test below reads as "no session
        // to log".
        academy.active_academy_session =
            academy.pending_academy_session.is_object() ? academy.pending_academy_session : ordered_json::object();
        academy.pending_academy_session = ordered_json::object();
        const ordered_json& active = academy.active_academy_session;
        if (!active.empty()) {
            log_academy_event("Academy lesson launched and waiting for result lesson_id=" +
                              text_of(active.value("lesson_id", ordered_json())) +
                              " session_key=" + text_of(active.value("session_key", ordered_json())));
        }
        return;
    }

    // On success pending_stage_start stays raised until mark_stage_started takes over.
    if (start_ac_process()) return;
    // High stakes and knockout have an active round to clear when the game does not start, and the
    // change is saved at once. A plain tournament has nothing to take back, since its stage number
    // moves only in mark_stage_started.
    if (mode == MODE_HIGH_STAKES) {
        clear_high_stakes_active_round(true);
        save_tournament();
    } else if (mode == MODE_KNOCKOUT) {
        clear_knockout_active_round(true);
        save_tournament();
    }
    launch.pending_stage_start = false;
    back_to_rest();
}

// Takes back what a launch has set up before its process started, by mode, and recomputes the
// cover last, when the flags are down. The return value is the academy lesson to resume with, and
// null for the other modes. Callers that do not resume ignore it.
ordered_json QuelvarApp::_rollback_prelaunch_state(std::string_view launch_mode) {
    tournament.current_session_key.reset();
    ordered_json saved_lesson = nullptr;
    if (launch_mode == MODE_ACADEMY) {
        // Read before the academy fields are reset, so that the resets cannot affect which lesson
        // is handed back.
        saved_lesson = get_current_academy_lesson();
        academy.pending_academy_lesson_id.reset();
        academy.pending_academy_session = ordered_json::object();
        academy.active_academy_session = ordered_json::object();
        academy.academy_launch_active = false;
    } else if (launch_mode == MODE_HIGH_STAKES) {
        clear_high_stakes_active_round(true);
        save_tournament();
    } else if (launch_mode == MODE_KNOCKOUT) {
        clear_knockout_active_round(true);
        save_tournament();
    } else if (launch_mode == MODE_CHECK_OVERLAY) {
        overlay.check_overlay_launch_active = false;
        set_check_overlay_status("");
    }
    launch.prelaunch_steam_check_in_progress = false;
    deactivate_lua_runtime_session();
    restore_weather_snapshot();
    launch.interstitial_message_key = "overlay_in_game";
    update_interstitial_visibility();
    return saved_lesson;
}

// Resuming means starting over: the mode's own start function is called again, not the step that
// was interrupted. This relies on a rollback having gone before. "knockout" leads to
// start_knockout_race, for example, while "tournament", an empty mode or an unknown one leads to
// launch_ac.
void QuelvarApp::_resume_prelaunch_mode(std::string_view launch_mode, const ordered_json& saved_lesson) {
    log_event("[UAC RESOLUTION] Auto-resuming launch for mode '" + std::string(launch_mode) + "'.");
    if (launch_mode == MODE_CHECK_OVERLAY) {
        launch_check_overlay_setup();
    } else if (launch_mode == MODE_ACADEMY) {
        // A lesson saved by the rollback is launched again directly. With null or an empty value
        // the current lesson is started in the ordinary way.
        if (values::is_truthy(saved_lesson)) {
            // Resumed from a dialog's callback: a failed preparation ends in the launch-failed
            // box, as at Start, never in the crash dialog.
            launch_current_academy_race_or_report(saved_lesson);
        } else {
            start_current_academy_lesson();
        }
    } else if (launch_mode == MODE_KNOCKOUT) {
        start_knockout_race();
    } else if (launch_mode == MODE_HIGH_STAKES) {
        start_high_stakes_race();
    } else {
        launch_ac();
    }
}

void QuelvarApp::_abort_pending_launch(std::string_view launch_mode, std::string_view message_key) {
    // The rollback comes before the box, so the message does not appear while the launch still
    // counts as running and the cover still says it is waiting.
    _rollback_prelaunch_state(launch_mode);
    ui::showerror(tr("msgbox_error_title"), tr(message_key));
}

void QuelvarApp::_handle_prelaunch_cm_uac_mismatch(std::string_view launch_mode) {
    // The mode arrives as a view, possibly of a string local to the caller. The dialog's callbacks
    // run after that caller has returned, so they need a copy of their own.
    const std::string mode(launch_mode);
    log_event("[CM UAC] Intercepted prelaunch for '" + mode + "' due to Content Manager UAC mismatch.");
    // Rolled back before the dialog opens, not after the user's choice. Success can then start
    // afresh, and cancelling needs no more than a log line and a redraw. The lesson travels inside
    // the callback because the academy fields are empty by then.
    const ordered_json saved_lesson = _rollback_prelaunch_state(mode);
    show_cm_uac_resolution_dialog([this, mode, saved_lesson] { _resume_prelaunch_mode(mode, saved_lesson); },
                                  [this, mode] {
                                      log_event("[CM UAC] User cancelled resolution dialog for '" + mode + "'.");
                                      update_interstitial_visibility();
                                  });
}

void QuelvarApp::_handle_prelaunch_steam_uac_mismatch(std::string_view launch_mode, std::string_view conflict_type) {
    const std::string mode(launch_mode);
    // Copied for the same reason as the mode.
    const std::string type(conflict_type);
    log_event("[STEAM UAC] Intercepted prelaunch for '" + mode + "' due to UAC mismatch (type=" + type + ").");
    const ordered_json saved_lesson = _rollback_prelaunch_state(mode);
    show_steam_uac_resolution_dialog(
        [this, mode, saved_lesson] {
            log_event("[STEAM UAC] Auto-resuming launch for '" + mode + "' after successful UAC resolution.");
            _resume_prelaunch_mode(mode, saved_lesson);
        },
        [this, mode] {
            log_event("[STEAM UAC] User cancelled resolution dialog for '" + mode + "'.");
            update_interstitial_visibility();
        },
        type);
}

// ---------------------------------------------------------------- the resolution dialogs

ui::elevation::ElevationServices QuelvarApp::elevation_services() {
    ui::elevation::ElevationServices services;
    // The finder is copied into each service, and the worker starter further down likewise. The
    // services hold no pointer to the hub, so a dialog or worker that outlives it can still call
    // them.
    const platform::ProcessFinder finder = game_session.find_pids;
    services.check_cm_uac_mismatch = [finder] { return environment::check_cm_uac_mismatch(std::nullopt, finder); };
    services.get_uac_mismatch_type = [finder] { return environment::get_uac_mismatch_type(finder); };
    services.restart_steam_cleanly = [finder](double timeout, double interval,
                                              const ui::elevation::ElevationServices::StatusCallback& status) {
        return environment::restart_steam_cleanly(
            timeout, interval, [&status](std::string_view stage) { status(std::string(stage)); }, finder);
    };
    // A started elevated copy takes over through the window's regular close, so that a pending
    // deferred save is written first.
    QPointer<QMainWindow> root = threads.root;
    services.relaunch_quelvar_as_admin = [root](bool exit_on_success) {
        return environment::relaunch_quelvar_as_admin(exit_on_success, [root] {
            // The close request is queued to the window's own thread, and so runs from its event
            // loop, not inside the relaunch call. If the window is already gone, nothing is sent.
            if (root) QMetaObject::invokeMethod(root.data(), "close", Qt::QueuedConnection);
        });
    };
    const auto start_worker = game_session.start_worker;
    services.spawn_worker = [start_worker](const std::string& /*name*/, std::function<void()> body) {
        if (start_worker) {
            start_worker(std::move(body));
        } else {
            // Without a configured starter the body runs on a detached thread. Nobody joins it, so
            // the body must own whatever it uses.
            std::thread(std::move(body)).detach();
        }
    };
    return services;
}

ui::elevation::ElevationTexts QuelvarApp::elevation_texts() const {
    ui::elevation::ElevationTexts texts;
    QPointer<QObject> guard = timer_context_;
    texts.app_tr = [this, guard](const std::string& key) -> std::string {
        // The lambda holds a bare pointer to the hub, so the guard must be tested before tr is
        // called. Once the hub's timer context is gone, the text comes back empty.
        if (!guard) return {};
        return tr(key);
    };
    texts.locale = current_locale();
    texts.base_dir = cfg().APP_INSTALL_DIR;
    return texts;
}

QPointer<QWidget> QuelvarApp::show_cm_uac_resolution_dialog(std::function<void()> on_success,
                                                            std::function<void()> on_cancel) {
    try {
        // Both handlers are wrapped, since the dialog may still be open when the hub goes away. If
        // the constructor throws, the result is null and neither handler runs. The launch was
        // rolled back beforehand, so it simply ends with the log entry.
        return new ui::elevation::CmUacDialog(threads.root.data(), elevation_texts(), elevation_services(),
                                              while_alive(timer_context_, std::move(on_success)),
                                              while_alive(timer_context_, std::move(on_cancel)));
    } catch (const std::exception& error) {
        log_event(std::string("[CM UAC] Failed to open CMUACDialog: ") + error.what());
        return nullptr;
    }
}

QPointer<QWidget> QuelvarApp::show_steam_uac_resolution_dialog(std::function<void()> on_success,
                                                               std::function<void()> on_cancel,
                                                               std::string_view conflict_type) {
    try {
        return new ui::elevation::SteamUacDialog(threads.root.data(), elevation_texts(), elevation_services(),
                                                 while_alive(timer_context_, std::move(on_success)),
                                                 while_alive(timer_context_, std::move(on_cancel)),
                                                 ui::elevation::STATE_INITIAL, std::string(conflict_type));
    } catch (const std::exception& error) {
        log_event(std::string("[STEAM UAC] Failed to open SteamUACDialog: ") + error.what());
        return nullptr;
    }
}

// The flags hand over to one another during a launch. A tournament start goes from the Steam check
// to pending_stage_start and then to awaiting_race_result, while the academy and the overlay check
// use their own flag after the Steam check. A new launch state needs adding here too, or it would
// count as idle.
bool QuelvarApp::is_launch_under_way() const {
    return launch.prelaunch_steam_check_in_progress || launch.pending_stage_start || tournament.awaiting_race_result ||
           academy.academy_launch_active || overlay.check_overlay_launch_active || is_race_active();
}

// ---------------------------------------------------------------- the race start and the cancel

void QuelvarApp::mark_stage_started() {
    // Repeated calls for the same race stop here, so the stage is counted once. A tournament at
    // stage 3 goes to 4 on the first call and stays at 4 on the second.
    if (tournament.awaiting_race_result) return;
    tournament.awaiting_race_result = true;
    launch.pending_stage_start = false;
    // A high stakes or knockout round keeps its own count of the start. The tournament's stage
    // moves only when neither kind of round is active.
    if (is_high_stakes_round_active()) {
        mark_high_stakes_round_started();
    } else if (is_knockout_round_active()) {
        mark_knockout_round_started();
    } else {
        vars.stage.set(vars.stage.get() + 1);
        save_tournament();
    }
    update_interstitial_visibility();
}

// Shared clean-up for leaving a race. It neither clears rounds nor redraws the screen, so the
// caller does both afterwards, as cancel_pending_race_launch shows.
void QuelvarApp::_leave_race() {
    if (launch.crash_monitor) launch.crash_monitor->cleanup_handle();
    tournament.current_session_key.reset();
    launch.pending_stage_start = false;
    launch.ac_close_requested = false;
    deactivate_lua_runtime_session();
    restore_weather_snapshot();
    restore_conflicting_ai_mods();
}

void QuelvarApp::cancel_pending_race_launch() {
    // The timer is stopped first, so that a results check armed for this race cannot fire after
    // its state has been taken down.
    after_cancel(launch._results_check_after_id);
    launch.prelaunch_steam_check_in_progress = false;
    launch.interstitial_message_key = "overlay_in_game";
    launch.ac_process.reset();
    _leave_race();
    // Two separate tests, not an either-or, so each round that is active is cleared and saved.
    if (is_high_stakes_round_active()) {
        clear_high_stakes_active_round(true);
        save_tournament();
    }
    if (is_knockout_round_active()) {
        clear_knockout_active_round(true);
        save_tournament();
    }
    // The redraws come last because they show the state changed above.
    update_start_race_visibility();
    update_spin_buttons();
    update_interstitial_visibility();
}

}  // namespace quelvar::app
