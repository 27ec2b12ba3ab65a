// A race that ends without a valid result: the DNF booking of the solo tournament, or the
// rollback after a crash, which gives the player the stage again.
#include <algorithm>
#include <filesystem>
#include <string>

#include "app/hub/quelvar_app.h"
#include "app/screens/competition/competition_submit_presenter.h"
#include "config/config.h"
#include "core/values.h"

namespace quelvar::app {

// Closes a race that left nothing to score. The crash verdict picks between two opposite outcomes:
// a booking, which enters the race as not finished, or a rollback, which in the solo tournament
// lowers the stage counter by one. Both start from the awaited mark and clear it, and the rollback
// also accepts a start that is still pending. High-stakes rounds are tested first, then knockout,
// then co-op, and the solo tournament takes what remains.
void QuelvarApp::_handle_ac_exit_without_valid_result() {
    restore_weather_snapshot();
    restore_conflicting_ai_mods();
    bool crashed = false;
    std::string reason = "Normal process exit";
    std::filesystem::path evidence;
    // Without a monitor the exit counts as normal, and the race goes on to the booking.
    if (launch.crash_monitor) {
        const session::CrashVerdict verdict = launch.crash_monitor->is_crash_detected();
        crashed = verdict.crashed;
        reason = verdict.reason;
        evidence = verdict.evidence;
    }
    if (crashed) {
        log_event("[RACE CRASH DETECTED] " + reason + " -> Aborting DNF, restoring session state");
        // The file that decided, for whoever looks into the crash afterwards.
        if (!evidence.empty()) log_event("[RACE CRASH DETECTED] Crash evidence: " + evidence.string());
        handle_race_crash(reason);
        return;
    }
    finish_stage_without_result(true);
}

void QuelvarApp::finish_stage_without_result(bool show_message) {
    // A call with no awaited race ends here, before the session key or the Lua session is touched.
    if (!tournament.awaiting_race_result) return;
    tournament.current_session_key.reset();
    deactivate_lua_runtime_session();

    const bool in_coop = coop.coop_mode_active;
    const std::string role = in_coop ? get_coop_role() : std::string();
    // The order decides: a high-stakes or knockout round takes the booking even while co-op is
    // active. An organizer whose phase is not "tournament", for example "setup", reaches the solo
    // booking at the end.
    if (is_high_stakes_round_active()) {
        _finish_high_stakes_without_result(show_message);
    } else if (is_knockout_round_active()) {
        _finish_knockout_without_result(show_message);
    } else if (in_coop && role == "organizer" && get_coop_phase() == "tournament") {
        _finish_coop_organizer_without_result(show_message);
    } else if (in_coop && role == "participant") {
        _finish_coop_participant_without_result(show_message);
    } else {
        _finish_tournament_without_result(show_message);
    }
}

void QuelvarApp::_finish_tournament_without_result(bool show_message) {
    // The counter stands one past the stage being raced, so a counter of 4 books stage 3. The
    // lower bound keeps a counter of 0 or 1 on stage 1.
    const int completed_stage = std::max(1, vars.stage.get() - 1);
    tournament.awaiting_race_result = false;
    launch.pending_stage_start = false;
    launch.ac_close_requested = false;

    // A stage whose result was booked already (its booking and this exit raced each other, or
    // a restart found the race still marked as awaited) is never booked a second time.
    bool already_booked = false;
    if (progress.stage_results.is_array()) {
        for (const ordered_json& booked : progress.stage_results) {
            if (booked.is_object() &&
                values::to_int(booked.value("stage", ordered_json())).value_or(0) == completed_stage) {
                already_booked = true;
            }
        }
    }
    // The flags were cleared above, so this path still has to save, or the next start would find
    // the race awaited again. Totals and stage counter stay as they are.
    if (already_booked) {
        log_event("Stage " + std::to_string(completed_stage) + " is already booked; no DNF is added");
        update_start_race_visibility();
        save_tournament();
        update_interstitial_visibility();
        return;
    }

    // Time and restarts are read once, so that the entry, the totals and the message agree.
    const double dnf_time = get_dnf_stage_time();
    const std::int64_t dnf_restarts = get_current_mod_restart_count();
    ordered_json entry =
        build_stage_result_entry(completed_stage, 0, ordered_json(dnf_time), ordered_json(dnf_restarts));
    entry["abandoned"] = true;
    // push_back throws on a stored text, number or object, so a value that is not a list is
    // replaced by an empty one first.
    if (!progress.stage_results.is_array()) progress.stage_results = ordered_json::array();
    progress.stage_results.push_back(entry);
    // The totals grow by the same figures as the entry: 1000 s so far and a DNF time of 600 s give
    // 1600 s. The points total is not touched.
    vars.total_time.set(vars.total_time.get() + dnf_time);
    vars.total_restarts.set(vars.total_restarts.get() + static_cast<int>(dnf_restarts));

    update_start_race_visibility();
    clear_joker_selection();
    if (show_message) {
        show_result_message_after_ac_exit(
            tr("msgbox_finish_stage_title"),
            tr("msgbox_stage_result_dnf", {{"status", tr("tournament_status_dnf")},
                                           {"restarts", std::to_string(dnf_restarts)},
                                           {"time", format_time(dnf_time)},
                                           {"penalty", std::to_string(get_dnf_penalty_seconds())}}),
            [this] { flush_all_notifications_if_safe(); });
    }
    // Comes after the entry and the totals, so the step onward starts from a complete booking.
    _advance_tournament_after_booking(completed_stage);
}

void QuelvarApp::handle_race_crash(std::string_view /*reason*/) {
    // Only a race that was awaited or about to start has anything to roll back; a second
    // report of the same exit must not take the stage back twice.
    if (!tournament.awaiting_race_result && !launch.pending_stage_start) return;
    tournament.awaiting_race_result = false;
    _leave_race();

    if (is_high_stakes_round_active()) {
        clear_high_stakes_active_round(true);
        save_tournament();
        update_start_race_visibility();
        update_spin_buttons();
        update_interstitial_visibility();
        refresh_high_stakes_shell_state();
        return;
    }
    if (is_knockout_round_active()) {
        clear_knockout_active_round(true);
        save_tournament();
        update_start_race_visibility();
        update_spin_buttons();
        update_interstitial_visibility();
        mode_screens.custom_tk_knockout_dirty = true;
        if (mode_screens.refresh_custom_tk_knockout_frame) mode_screens.refresh_custom_tk_knockout_frame(true);
        return;
    }
    // Co-op has no counter to take back here: the session's stage stays as it is, and dropping the
    // awaited mark and saving is enough.
    if (coop.coop_mode_active) {
        save_tournament();
        _coop_refresh_ui();
        update_start_race_visibility();
        update_interstitial_visibility();
        if (get_coop_role() == "organizer") _coop_show_hint(_coop_organizer_stage_hint_key(progress.coop_progress));
        return;
    }
    // Undoes the step the counter had taken for this race: 4 becomes 3, and 1 stays 1. It must
    // come before the save, or a restart would load the higher counter.
    vars.stage.set(std::max(1, vars.stage.get() - 1));
    save_tournament();
    tournament_screen.custom_tk_tournament_dirty = true;
    update_start_race_visibility();
    update_spin_buttons();
    update_interstitial_visibility();
    refresh_custom_tk_tournament_frame(true);
}

// ---------------------------------------------------------------- the competition's part

void QuelvarApp::refresh_competition_status_context() { competition_submit::refresh_competition_status_context(*this); }

void QuelvarApp::on_competition_video_change() { competition_submit::on_competition_video_change(*this); }

}  // namespace quelvar::app
