// The overlay set-up gate on the hub: the start-up check that raises it, the status line, the
// practice session (its launch, the hand-over to the launch pipeline, the poll of the overlay's
// report, the end), the success state, the completion that opens the academy, and the
// developer's skip.
#include <exception>
#include <stdexcept>
#include <string>

#include <QMainWindow>

#include "app/hub/quelvar_app.h"
#include "core/values.h"
#include "services/overlay_setup/session.h"
#include "services/results/result_line.h"
#include "ui/foundation/messagebox.h"
#include "ui/foundation/messagebox_markup.h"
#include "ui/foundation/sound.h"

namespace quelvar::app {

namespace {

namespace setup = overlay_setup;

// How often the running session looks at the overlay's report, and how long after a saved layout
// the game is asked to close (the overlay finishes its own write meanwhile).
constexpr int CHECK_OVERLAY_POLL_MS = 500;
constexpr double CHECK_OVERLAY_CLOSE_DELAY_SECONDS = 2.5;

// Null becomes no text at all, which keeps a printed null out of the log lines built from it.
std::string text_or_empty(const ordered_json& value) {
    return value.is_null() ? std::string() : values::to_text(value);
}

// Looks up a row by slot and then a column in it: slot "track" with column "ID_layout" reads the
// layout of the selected track. Without a column it reads "ID".
std::string row_id(const ordered_json& selection, const char* slot, const char* column = "ID") {
    return text_or_empty(values::member(values::member(selection, slot), column));
}

}  // namespace

// ---------------------------------------------------------------- the gate and the status line

void QuelvarApp::ensure_overlay_setup_gate() {
    // Raises the gate but never lowers it; that is left to complete_check_overlay_setup. A
    // finished set-up returns here with the flag and the screens untouched.
    if (is_overlay_setup_completed()) return;
    overlay.check_overlay_gate_active = true;
    update_main_menu_buttons();
    update_main_content_mode();
}

void QuelvarApp::set_check_overlay_status(std::string_view key) {
    // The key is stored, not the translated words, so refresh_check_overlay_status can look them
    // up again in the language then in use.
    overlay.check_overlay_status_key = values::trim(key);
    refresh_check_overlay_status();
}

void QuelvarApp::refresh_check_overlay_status() {
    const std::string& key = overlay.check_overlay_status_key;
    // With no key the line is cleared without asking for a translation.
    overlay.check_overlay_status.set(key.empty() ? std::string() : tr(key));
}

// ---------------------------------------------------------------- the practice session

ordered_json QuelvarApp::get_check_overlay_race_config() const {
    // An unknown lesson becomes an empty object, so a missing lesson, a missing start action and a
    // missing race config all end at the one test below and throw. The config is returned by value
    // because the lesson lives only as long as this call.
    const ordered_json lesson =
        get_academy_lesson_by_id(std::string(setup::CHECK_OVERLAY_LESSON_ID)).value_or(ordered_json::object());
    const ordered_json& start_action = values::member(lesson, "start_action");
    const ordered_json& race_config = values::member(start_action, "race_config");
    if (!race_config.is_object() || race_config.empty())
        throw std::runtime_error("Academy lesson_02 race config is missing");
    return race_config;
}

void QuelvarApp::launch_check_overlay_setup() {
    // A launch under way, a stage waiting to start or a race result still awaited makes the
    // request end without a message. Two launches would otherwise compete for the same pending
    // context and settings file.
    if (launch.prelaunch_steam_check_in_progress || launch.pending_stage_start || tournament.awaiting_race_result)
        return;
    if (is_ac_running()) return;

    // Once the status says "launching" the overlay file may be armed: a failure from there on
    // takes the whole pre-launch back, not only the status.
    bool armed = false;
    try {
        const ordered_json race_config = get_check_overlay_race_config();
        const ordered_json lesson = {{"lesson_id", setup::CHECK_OVERLAY_LESSON_ID},
                                     {"start_action", {{"race_config", race_config}}}};
        // This check and the two requirement checks below can leave the method early. All of them
        // come before armed is set, so leaving there needs no rollback.
        if (!ensure_academy_lesson_required_content(lesson, true, setup::CHECK_OVERLAY_MODE)) return;
        const ordered_json selection = build_academy_selection_from_race_config(race_config);
        const ordered_json assists = get_preset_assists(setup::check_overlay_preset(progress.selected_preset));
        if (!find_race_ini(true)) return;
        if (!ensure_non_steam_requirements(true)) return;

        const std::string session_key = generate_session_key();
        // Keeps a player who has already finished the set-up marked as saved while they practise
        // again, so complete_check_overlay_setup still accepts them if this session saves nothing.
        overlay.check_overlay_setup_saved = is_overlay_setup_completed();
        set_check_overlay_status(setup::STATUS_LAUNCHING);
        armed = true;
        refresh_check_overlay_screen();

        const setup::SessionSettings session =
            setup::check_overlay_session_settings(race_config, get_early_win_gap(), get_time_mult());
        OverlaySettingsArgs overlay_args;
        overlay_args.selection = selection;
        overlay_args.assists_data = assists;
        overlay_args.overtake_duration = session.overtake_duration;
        overlay_args.session_duration = session.session_duration;
        overlay_args.early_win_gap = session.early_win_gap;
        overlay_args.max_damage_percent =
            results::resolve_race_max_damage_percent(&race_config, nullptr, get_max_damage_percent());
        overlay_args.session_mode = setup::CHECK_OVERLAY_MODE;
        // A string is passed on purpose in place of null, since null would make the settings
        // builder fill in the hub's current stage.
        overlay_args.current_stage = "";
        // False even for a player who finished earlier. The poll reads the saved state back from
        // the settings file, so the session has to start there as not saved.
        overlay_args.overlay_setup_saved = false;
        const files::WriteOutcome written = write_lua_settings(session_key, overlay_args);
        // Thrown so that a failed write takes the same path as every other failure here: log,
        // rollback, message box.
        if (!written) throw std::runtime_error(written.error);

        RaceContextArgs context_args;
        context_args.selection = selection;
        context_args.assists_data = assists;
        context_args.opponent_count = 0;
        context_args.weather_mode = weather.weather_mode;
        context_args.time_mult = session.time_mult;
        race_config::RaceContextBuild context = get_current_race_context(context_args);
        if (!context) throw std::runtime_error(context.error);
        // A reference into the built context, so the changes below alter it in place. They must
        // come before the copy into pending_race_context, which would not see later ones.
        ordered_json& ctx = *context.context;
        ctx["cm_mode"] = "/Pages/Drive/QuickDrive_Practice.xaml";
        ctx["cm_mode_data"] = {{"StartType", "HOTLAP_START"}};
        ctx["session_mode"] = setup::CHECK_OVERLAY_MODE;
        ctx["is_practice"] = true;
        race_configuration.pending_race_context = ctx;

        log_event("Preparing check_overlay launch car=" + row_id(selection, "car") +
                  " track=" + row_id(selection, "track") + " layout=" + row_id(selection, "track", "ID_layout") +
                  " weather=" + row_id(selection, "weather"));
        // Comes last because the settings file and the pending context have to be ready before
        // control passes to the Steam check.
        begin_prelaunch_steam_check(setup::CHECK_OVERLAY_MODE);
    } catch (const std::exception& error) {
        log_event(std::string("Check overlay launch failed: ") + error.what());
        // A failure before arming, such as a missing race config, needs only the log line and the
        // box.
        if (armed) {
            _rollback_prelaunch_state(setup::CHECK_OVERLAY_MODE);
            refresh_check_overlay_screen();
        }
        ui::showerror(
            tr("msgbox_error_title"),
            tr("msgbox_launch_failed", {{"error", ui::markup::escape_markup(std::string_view(error.what()))}}));
    }
}

// When the game does not start, it returns false before any session flag or timer is touched.
bool QuelvarApp::start_check_overlay_process() {
    if (!spawn_ac_process("Check Overlay")) return false;
    // A flag left raised from an earlier session would stop the poll from asking this game to
    // close after a save.
    launch.ac_close_requested = false;
    // Must be set before the first poll, which returns without scheduling another when it finds
    // the flag down.
    overlay.check_overlay_launch_active = true;
    log_event("ACS started successfully for check_overlay launch");
    // Drops any timer still waiting, so that only one chain of polls runs.
    after_cancel(overlay._check_overlay_after_id);
    overlay._check_overlay_after_id =
        after_cancellable(CHECK_OVERLAY_POLL_MS, [this] { check_for_check_overlay_session_end(); });
    return true;
}

// Serves both as the timed poll and as the handler for the game's exit. Cancelling the timer first
// keeps the two from overlapping, and the active flag makes a call after the end do nothing.
void QuelvarApp::check_for_check_overlay_session_end(bool from_kernel_exit) {
    after_cancel(overlay._check_overlay_after_id);
    if (!overlay.check_overlay_launch_active) return;
    // Read anew on every call, so the verdict at the end rests on the last state of the file and
    // not on an earlier poll. It must also come before the deactivation below, which rewrites that
    // file.
    const bool saved = setup::is_overlay_setup_saved(read_existing_mod_settings());

    // A reported exit skips the question whether the game is running and goes straight to the end
    // of the session.
    if (!from_kernel_exit && is_ac_running()) {
        // Once a close has been requested, later polls only wait. At 500 ms a poll, about five of
        // them pass during the 2.5 second delay.
        if (saved && !launch.ac_close_requested) {
            set_check_overlay_status(setup::STATUS_SAVED_WAITING);
            request_ac_close_after_delay(CHECK_OVERLAY_CLOSE_DELAY_SECONDS);
        }
        overlay._check_overlay_after_id =
            after_cancellable(CHECK_OVERLAY_POLL_MS, [this] { check_for_check_overlay_session_end(); });
        return;
    }

    // Lowered before the clean-up, so another call arriving meanwhile stops at the guard above and
    // the clean-up runs once.
    overlay.check_overlay_launch_active = false;
    launch.ac_process.reset();
    launch.ac_close_requested = false;
    if (launch.crash_monitor) launch.crash_monitor->cleanup_handle();
    update_interstitial_visibility();
    deactivate_lua_runtime_session();
    restore_weather_snapshot();
    restore_conflicting_ai_mods();
    bring_to_front(true);

    // Weighs this session's save together with the stored completion, so the result need not match
    // the saved flag alone. The log line at the end reports what the file said, not this decision.
    const setup::SessionEnd end = setup::decide_check_overlay_session_end(saved, is_overlay_setup_completed());
    overlay.check_overlay_setup_saved = end.setup_saved;
    if (end.success) {
        refresh_check_overlay_success_state();
    } else {
        set_check_overlay_status(end.status_key);
        refresh_check_overlay_screen();
        update_main_content_mode();
        if (end.show_not_saved_box)
            ui::showinfo(tr("check_overlay_title"), tr(setup::STATUS_NOT_SAVED), threads.root.data());
    }
    log_event(std::string("Check overlay session finished saved=") + (saved ? "True" : "False"));
}

// ---------------------------------------------------------------- success, completion, the skip

void QuelvarApp::refresh_check_overlay_success_state() {
    // Stored at once: a restart before the player confirms must not raise the gate again.
    set_overlay_setup_completed(true);
    // Clears the launching or waiting message, which no longer applies once the layout is stored.
    set_check_overlay_status("");
    ui::play_app_sound("app_reward.wav", ui::sound_alias::CHECK_OVERLAY_SUCCESS);
    refresh_check_overlay_screen();
}

void QuelvarApp::complete_check_overlay_setup() {
    // Either sign is enough: the saved mark held in memory or the stored completion. With neither,
    // the gate stays up and nothing changes.
    if (!overlay.check_overlay_setup_saved && !is_overlay_setup_completed()) return;
    // The gate flag and the menu mode change before the updates below, so the buttons and content
    // are refreshed from the new state.
    overlay.check_overlay_gate_active = false;
    tournament.main_menu_mode = "academy";
    update_main_menu_buttons();
    update_main_content_mode();
    update_competition_access_state();
    save_tournament();
}

#if QUELVAR_DEV_TOOLS_BUILT
void QuelvarApp::cheat_skip_overlay_setup_gate() {
    if (!developer_tools_allow("cheat_skip_overlay_setup_gate")) return;
    // Sets the mark that a successful session would leave, then runs the same success and
    // completion steps. The success step comes first because it stores the completion, which keeps
    // the gate down after a restart.
    overlay.check_overlay_setup_saved = true;
    refresh_check_overlay_success_state();
    complete_check_overlay_setup();
    log_event("Overlay setup gate skipped by dev cheat");
}
#endif

}  // namespace quelvar::app
