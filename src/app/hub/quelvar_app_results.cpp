// The results poll and the routing of the overlay's verified output to the career: the
// exclusion requests written into the custom list, and the race result booked by its mode.
#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include <QDate>
#include <QDateTime>

#include "app/hub/quelvar_app.h"
#include "config/config.h"
#include "config/constants.h"
#include "core/values.h"
#include "services/race_config/overlay_settings.h"
#include "services/results/mod_integrity.h"
#include "services/results/new_results.h"
#include "services/rules/scoring.h"
#include "services/selection/exclusions.h"
#include "services/whitelist/update.h"
#include "ui/foundation/messagebox.h"
#include "ui/foundation/messagebox_markup.h"

namespace quelvar::app {

namespace {

constexpr int RESULTS_POLL_MS = 1500;

std::string join_lines(const std::vector<std::string>& lines) {
    std::string joined;
    for (const std::string& line : lines) {
        if (!joined.empty()) joined += '\n';
        joined += line;
    }
    return joined;
}

bool is_spin_mode_key(std::string_view mode) { return config::find_spin_mode(mode) != nullptr; }

// The race result line of an exclusion batch that ends a knockout stage: the last line without a
// request that carries a place. A stage raced to its end counts even when the player asked for an
// exclusion in the same moment; nothing outside a knockout round is looked for.
std::optional<std::string> knockout_result_line_of_batch(QuelvarApp& app, const std::string& text) {
    if (app.coop.coop_mode_active || app.is_high_stakes_round_active() || !app.is_knockout_round_active())
        return std::nullopt;
    std::optional<std::string> found;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = text.substr(start, end - start);
        if (!results::has_exclusion_request(line) && results::derive_race_result_values(line).position_text)
            found = line;
        start = end + 1;
    }
    return found;
}

// Writes the batch's requests into the custom list and, when one applied, reloads the lists and
// resets the draw of the main menu's mode; saves in every case and reports failed requests.
// After a scored knockout stage the settlement has closed that stage and emptied the draw: the
// reloaded list is what the next spin draws from, and the repair of a draw is not run, as it
// would rewrite the settled stage's row and give a spin to a run that may have ended.
void apply_exclusion_requests(QuelvarApp& app, const std::string& text, bool after_knockout_result) {
    const std::filesystem::path list_path = app.cfg().get_custom_whitelist_file_path();
    std::vector<std::string> errors;
    bool applied = false;
    for (const results::ExclusionRequest& request : results::find_exclusion_requests(text)) {
        if (request.columns.empty()) continue;
        ordered_json updates = ordered_json::object();
        for (const std::string& column : request.columns) updates[column] = "TRUE";
        const whitelist::RowUpdate result =
            whitelist::update_custom_whitelist_row(list_path, request.type, request.id, updates, request.layout);
        if (result.success) {
            applied = true;
            app.log_event("Applied IPC whitelist exclusion for " + request.type + ":" + request.id);
        } else {
            errors.push_back(result.message);
        }
    }

    if (applied) {
        app.load_whitelist_data();
        const std::string& mode = app.tournament.main_menu_mode;
        if (mode == "tournament") {
            app.reset_selection_after_whitelist_exclusion();
            const selection::SpinRefund refund =
                selection::decide_spin_refund(app.tournament.spin_mode, app.tournament.remaining_spins);
            app.log_event("Spin refund check (IPC): main_menu_mode=" + mode + ", spin_mode=" +
                          (app.tournament.spin_mode.empty() ? std::string("None") : app.tournament.spin_mode) +
                          ", remaining_spins=" + std::to_string(app.tournament.remaining_spins) +
                          ", max_spins=" + std::to_string(refund.max_spins));
            if (refund.refunded) {
                app.tournament.remaining_spins = refund.remaining_spins;
                app.log_event("Refunded 1 spin (IPC). New remaining_spins=" +
                              std::to_string(app.tournament.remaining_spins));
            } else {
                app.log_event("Spin refund skipped (IPC): already at max_spins.");
            }
            app.refresh_custom_tk_tournament_frame(true);
        } else if (mode == "high_stakes") {
            app.clear_high_stakes_active_round(false);
            if (app.mode_screens.refresh_custom_tk_high_stakes_frame)
                app.mode_screens.refresh_custom_tk_high_stakes_frame(true);
        } else if (mode == "knockout") {
            if (!after_knockout_result) app.reset_knockout_selection_after_whitelist_exclusion();
            if (app.mode_screens.refresh_custom_tk_knockout_frame)
                app.mode_screens.refresh_custom_tk_knockout_frame(true);
        }
    }
    // Saved in every case: the race has ended, and a tournament stage was set back, even when no
    // request applied.
    app.save_tournament();

    if (!errors.empty()) {
        app.log_event("IPC whitelist exclusion failed: " + values::quoted_list(errors));
        std::string message = "Failed to update custom whitelist from overlay:";
        for (const std::string& error : errors) message += "\n" + ui::markup::escape_markup(error);
        ui::showerror(app.tr("app_title"), message);
    }
}

}  // namespace

std::pair<bool, bool> QuelvarApp::check_mod_integrity() const {
    const results::ModIntegrity verdict = results::check_mod_integrity(
        results::mod_integrity_inputs(cfg()), [this](const std::string& line) { log_event(line); });
    return {verdict.ok, verdict.missing};
}

std::optional<std::int64_t> QuelvarApp::get_results_line_count(bool through_end) const {
    return results::get_results_line_count(
        cfg().RESULTS_FILE, [this](const std::string& line) { log_event(line); }, through_end);
}

// ---------------------------------------------------------------- the poll

void QuelvarApp::check_for_new_results(bool from_kernel_exit) {
    after_cancel(launch._results_check_after_id);
    if (launch._ac_exit_handled && !from_kernel_exit) return;

    const auto rearm = [this] {
        launch._results_check_after_id = after_cancellable(RESULTS_POLL_MS, [this] { check_for_new_results(); });
    };
    const auto log_line = [this](const std::string& line) { log_event(line); };

    // Once the game has gone, a last line without its line end is read too: nothing will finish
    // it, and its signature still decides whether it counts.
    const bool game_gone = from_kernel_exit || !is_ac_running();
    // An unreadable file gives no count: the watermark stays and the next look tries again.
    const std::optional<std::int64_t> count = get_results_line_count(game_gone);
    if (count && *count > launch.last_results_count) {
        if (launch.pending_stage_start) mark_stage_started();
        std::vector<std::string> accepted;
        if (!check_mod_integrity().first) {
            log_event("Result ignored: mod file hash mismatch at result time");
        } else {
            accepted = results::find_all_verified_new_results(cfg().RESULTS_FILE, launch.last_results_count,
                                                              tournament.current_session_key, log_line, game_gone);
        }
        if (!accepted.empty()) {
            const std::string joined = join_lines(accepted);
            process_last_result(results::has_exclusion_request(joined) ? joined : accepted.back());
            // The booking moved the watermark past the finished lines; an unfinished last line
            // taken after the game's end is behind it too.
            if (game_gone && !tournament.awaiting_race_result) {
                launch.last_results_count = std::max(launch.last_results_count, *count);
            }
            return;
        }
        launch.last_results_count = *count;
        if (game_gone) {
            _handle_ac_exit_without_valid_result();
            return;
        }
        rearm();
        return;
    }

    if (launch.pending_stage_start) {
        if (!game_gone) {
            if (race_config::read_race_started(cfg().MOD_SETTINGS)) mark_stage_started();
            rearm();
            return;
        }
        // The overlay reports the race on track between two looks: a game left or crashed
        // within a look of the start has still raced, and its end is booked as such.
        if (race_config::read_race_started(cfg().MOD_SETTINGS)) {
            mark_stage_started();
            _handle_ac_exit_without_valid_result();
            return;
        }
        std::string exit_text = "N/A";
        if (launch.ac_process) {
            const std::optional<std::int64_t> status =
                launch.ac_process->poll ? launch.ac_process->poll() : std::nullopt;
            exit_text = status ? std::to_string(*status) : std::string("still running");
        }
        log_event("[ACS EXIT] Exit code: " + exit_text);
        log_event(std::string("[ACS EXIT] Steam alive: ") + (is_process_running("steam.exe") ? "True" : "False"));
        _log_csp_tail();
        if (launch.crash_monitor) launch.crash_monitor->cleanup_handle();
        log_event("ACS process exited before race start on track, launch cancelled without DNF");
        cancel_pending_race_launch();
        return;
    }

    if (game_gone) {
        _handle_ac_exit_without_valid_result();
        return;
    }
    rearm();
}

// ---------------------------------------------------------------- routing

void QuelvarApp::process_last_result(const std::string& text) {
    try {
        if (results::has_exclusion_request(text)) {
            if (const std::optional<std::string> line = knockout_result_line_of_batch(*this, text)) {
                process_last_result(*line);
                apply_exclusion_requests(*this, text, true);
                return;
            }
            _apply_exclusion_batch(text);
            return;
        }
        const results::RaceResultValues values = results::derive_race_result_values(text);
        if (!values.position_text) return;

        tournament.current_session_key.reset();
        deactivate_lua_runtime_session();

        const bool in_coop = coop.coop_mode_active;
        const std::string role = in_coop ? get_coop_role() : std::string();
        if (in_coop && role == "organizer" && get_coop_phase() == "tournament") {
            _process_coop_organizer_result(values);
        } else if (in_coop && role == "participant") {
            _process_coop_participant_result(values);
        } else if (is_high_stakes_round_active()) {
            _process_high_stakes_result(values);
        } else if (is_knockout_round_active()) {
            _process_knockout_result(values);
        } else {
            _process_tournament_result(values);
        }
    } catch (const std::exception& error) {
        log_event(std::string("Failed to process race result: ") + error.what());
    }
}

void QuelvarApp::_close_race_for_result(const results::RaceResultValues& values, bool start_visibility) {
    tournament.awaiting_race_result = false;
    launch.pending_stage_start = false;
    launch.ac_close_requested = false;
    if (const auto count = get_results_line_count()) launch.last_results_count = *count;
    if (start_visibility) update_start_race_visibility();
    request_ac_close_after_delay(
        get_ac_close_delay_for_result(values.parsed ? std::string_view(values.parsed->reason) : std::string_view()));
    schedule_weather_restore_after_ac_exit();
}

void QuelvarApp::_apply_exclusion_batch(const std::string& text) {
    tournament.current_session_key.reset();
    tournament.awaiting_race_result = false;
    launch.pending_stage_start = false;
    launch.ac_close_requested = false;
    deactivate_lua_runtime_session();
    if (const auto count = get_results_line_count()) launch.last_results_count = *count;
    restore_weather_snapshot();
    restore_conflicting_ai_mods();
    request_ac_close_after_delay(0.5);
    // The race start moved the stage on; the race ends unbooked, so the stage goes back to
    // the one after the last booked stage whatever the requests achieve below.
    if (!coop.coop_mode_active && !is_high_stakes_round_active() && !is_knockout_round_active()) {
        const auto booked = static_cast<int>(progress.stage_results.is_array() ? progress.stage_results.size() : 0);
        vars.stage.set(booked + 1);
    }
    update_start_race_visibility();
    update_spin_buttons();
    update_interstitial_visibility();

    apply_exclusion_requests(*this, text, false);
}

// ---------------------------------------------------------------- the solo tournament

void QuelvarApp::_process_tournament_result(const results::RaceResultValues& values) {
    const int completed_stage = std::max(1, vars.stage.get() - 1);

    // Everything the booking needs is worked out before anything is changed, so a failure
    // leaves the stage unbooked and still awaited (its DNF at the game's exit books it once).
    double stage_time = 0.0;
    std::int64_t earned = 0;
    ordered_json entry;
    if (values.disqualified) {
        stage_time = get_dnf_stage_time();
        entry = build_stage_result_entry(completed_stage, 0, ordered_json(stage_time), ordered_json(values.restarts));
        entry["abandoned"] = true;
    } else {
        const double cap = get_stage_max_session_seconds();
        stage_time = std::min(values.time_seconds, cap);
        const std::int64_t position = values.parsed ? values.parsed->position : 0;
        entry = build_stage_result_entry(
            completed_stage, position, ordered_json(stage_time), ordered_json(values.restarts),
            values.parsed ? ordered_json(values.parsed->max_body_damage_percent) : ordered_json());
        earned = rules::points_for_place(get_points_map(), position);
    }
    std::int64_t first_places = 0;
    if (progress.stage_results.is_array()) {
        for (const ordered_json& booked : progress.stage_results) {
            if (booked.is_object() && values::to_int(booked.value("position", ordered_json())).value_or(0) == 1)
                ++first_places;
        }
    }
    if (!values.disqualified && values.parsed && values.parsed->position == 1) ++first_places;

    // Cleared first: once the stage is booked, the DNF path finds nothing awaited.
    tournament.awaiting_race_result = false;
    if (!progress.stage_results.is_array()) progress.stage_results = ordered_json::array();
    progress.stage_results.push_back(entry);
    vars.points.set(vars.points.get() + static_cast<int>(earned));
    vars.total_time.set(vars.total_time.get() + stage_time);
    vars.total_restarts.set(vars.total_restarts.get() + static_cast<int>(values.restarts));

    if (!values.disqualified) credit_condition_tournament_points(earned);
    if (values.reason == "WIN (GAP)") add_achievement_early_win(get_active_tournament_preset());
    update_achievement_top_step_best_single_run(first_places);

    _close_race_for_result(values, true);

    const std::string title = tr("msgbox_finish_stage_title");
    if (values.disqualified) {
        show_result_message_after_ac_exit(
            title,
            tr("msgbox_stage_result_dnf", {{"status", tr("tournament_status_dsq")},
                                           {"restarts", std::to_string(values.restarts)},
                                           {"time", format_time(stage_time)},
                                           {"penalty", std::to_string(get_dnf_penalty_seconds())}}),
            [this] { flush_all_notifications_if_safe(); });
    } else {
        show_result_message_after_ac_exit(title,
                                          tr("msgbox_stage_result", {{"position", *values.position_text},
                                                                     {"points", std::to_string(earned)},
                                                                     {"restarts", std::to_string(values.restarts)},
                                                                     {"time", format_time(stage_time)}}),
                                          [this] { flush_all_notifications_if_safe(); });
    }

    _advance_tournament_after_booking(completed_stage);
}

void QuelvarApp::_advance_tournament_after_booking(int completed_stage) {
    if (completed_stage >= get_tournament_stage_count()) {
        finalize_tournament();
    } else {
        reset_stage_spins();
        save_tournament();
        update_spin_buttons();
    }
    tournament_screen.custom_tk_tournament_dirty = true;
    update_interstitial_visibility();
    refresh_custom_tk_tournament_frame(true);
}

void QuelvarApp::finalize_tournament() {
    const ordered_json record = {{"name", get_effective_player_name()},
                                 {"score", vars.points.get()},
                                 {"time", vars.total_time.get()},
                                 {"restarts", vars.total_restarts.get()},
                                 {"date", QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toStdString()}};
    const std::string preset = get_active_tournament_preset();
    const std::string mode =
        is_spin_mode_key(tournament.spin_mode) ? tournament.spin_mode : std::string(config::DEFAULT_SPIN_MODE);

    ordered_json completed = ordered_json::object();
    completed["season_id"] = std::string(config::DEFAULT_SEASON_ID);
    completed["preset_id"] = preset;
    completed["mode_id"] = mode;
    completed["score"] = record["score"];
    completed["time_seconds"] = record["time"];
    completed["restarts"] = record["restarts"];
    completed["stages"] = progress.stage_results.is_array() ? progress.stage_results : ordered_json::array();
    completed["finished_at"] =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toStdString();
    progress.last_completed_tournament = completed;
    set_completed_tournament_for_preset(preset, completed);
    progress.last_finished_status = {{"name", record["name"]},
                                     {"points", record["score"]},
                                     {"time", record["time"]},
                                     {"restarts", record["restarts"]}};
    apply_achievement_progress_from_completed_tournament(completed);
    // The leaderboard is a copy of what the career holds: failing to write it must not keep
    // the finished tournament live, or every later stage would finish it again.
    try {
        append_leaderboard_record(preset, mode, record);
    } catch (const std::exception& error) {
        log_event(std::string("Failed to store the finished tournament in the local leaderboard: ") + error.what());
    }

    vars.name.set(get_local_nickname());
    vars.points.set(0);
    vars.stage.set(1);
    vars.total_time.set(0.0);
    vars.total_restarts.set(0);
    tournament.tournament_started = false;
    tournament.awaiting_race_result = false;
    launch.ac_close_requested = false;
    progress.stage_results = ordered_json::array();
    clear_spin_state();
    tournament.selected_leaderboard_mode = mode;
    tournament.current_selection = {
        {"car", nullptr}, {"track", nullptr}, {"weather", nullptr}, {"sun", nullptr}, {"date", nullptr}};
    save_tournament();

    update_preset_buttons();
    update_spin_buttons();
    refresh_leaderboard();
    update_start_race_visibility();
    update_interstitial_visibility();
    update_competition_summary();
    update_competition_access_state();
    refresh_competition_status_context();

    show_result_message_after_ac_exit(
        tr("msgbox_finish_title"),
        tr("msgbox_tournament_finished", {{"score", std::to_string(completed["score"].get<int>())},
                                          {"restarts", std::to_string(completed["restarts"].get<int>())},
                                          {"time", format_time(completed["time_seconds"])}}),
        [this] { flush_all_notifications_if_safe(); });
}

}  // namespace quelvar::app
