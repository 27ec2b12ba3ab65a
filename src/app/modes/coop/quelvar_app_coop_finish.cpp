// The end of a co-op tournament off the organizer's machine: the organizer's final code taken
// in, the participant's own finish without it, and the finished-tournament box both sides show;
// and the completion every finish, the organizer's too, books with what it owes the co-op
// leaderboard (quelvar_app_coop_owed_rows.cpp writes it).
//
// A finish writes two files. The career save that marks the session complete carries its banked
// points, its completion credit and the leaderboard rows it owes; the rows go to the leaderboard
// after it and are dropped from the record once there. A kill between the two leaves the rows
// owed, and the next start writes them: the finish is on disk whole or not at all. The booking
// of the last stage's race goes the same way. Rows a refused write left owed stay owed, merged
// with what later finishes owe, until a write takes them.
#include <string>

#include "app/hub/quelvar_app.h"
#include "app/modes/coop/coop_hub_support.h"
#include "core/values.h"
#include "services/modes/coop/coop_code_checks.h"
#include "services/modes/coop/coop_leaderboard_due.h"
#include "services/modes/coop/coop_record_reading.h"
#include "services/modes/coop/coop_standings.h"

namespace quelvar::app {

namespace {

using modes::coop::read_text;
using modes::coop::read_trimmed;
using values::member;

}  // namespace

void CoopTournamentMixin::_coop_handle_final(const ordered_json& code) {
    QuelvarApp& app = self();
    if (modes::coop::coop_final_code_fault(code)) {
        coop_error_box("coop_error_invalid_code");
        return;
    }
    if (!coop_code_preset_matches(code, true)) return;
    // Pasted back on the organizer's own machine the code would book the standings a second
    // time and show a score of 0: the rules take it only on a participant's machine.
    modes::coop::CoopApplyOutcome applied = modes::coop::coop_apply_final_code(coop_record(app), code);
    if (applied.error) {
        coop_error_box(modes::coop::coop_error_key(*applied.error));
        return;
    }
    const ordered_json standings = member(applied.session, "last_standings");
    std::string preset = read_text(member(code, "preset_id"));
    if (preset.empty()) preset = read_trimmed(applied.session, "preset_id");
    if (preset.empty()) preset = app.progress.selected_preset;
    complete_coop_session(std::move(applied.session), preset, coop_done_rows(standings));
    app.coop.coop_side_panel_mode = "session";
    _coop_clear_hint();
    app._coop_refresh_ui();
    _coop_show_final_result_popup(standings, read_text(member(app.progress.coop_progress, "participant_name")));
}

void CoopTournamentMixin::finish_coop_participant_locally() {
    QuelvarApp& app = self();
    ordered_json session = coop_record(app);
    session["phase"] = "complete";
    std::string nickname = read_trimmed(session, "participant_name");
    if (nickname.empty()) nickname = app.get_local_nickname();
    const modes::coop::CoopStageTotals totals =
        modes::coop::sum_coop_stage_entries(member(session, "stage_results"), app.get_points_map());
    ordered_json own_row = modes::coop::coop_standings_row(nickname, totals);
    own_row["done"] = true;

    ordered_json standings =
        member(session, "last_standings").is_array() ? member(session, "last_standings") : ordered_json::array();
    bool matched = false;
    for (ordered_json& row : standings) {
        if (!row.is_object() || read_text(member(row, "p")) != nickname) continue;
        row["pts"] = own_row["pts"];
        row["t"] = own_row["t"];
        row["r"] = own_row["r"];
        row["done"] = true;
        matched = true;
        break;
    }
    if (!matched && !nickname.empty()) standings.push_back(own_row);
    standings = modes::coop::rank_coop_standings(standings);
    session["last_standings"] = standings;
    std::string preset = read_trimmed(session, "preset_id");
    if (preset.empty()) preset = app.progress.selected_preset;
    // Only the own row: the other players' rows are not recorded on this machine.
    complete_coop_session(std::move(session), preset, ordered_json::array({own_row}));
    app.coop.coop_side_panel_mode = "session";
    _coop_clear_hint();
    app._coop_refresh_ui();
    _coop_show_final_result_popup(standings, nickname);
}

void CoopTournamentMixin::_coop_show_final_result_popup(const ordered_json& standings, std::string_view own_name) {
    QuelvarApp& app = self();
    ordered_json own_row = ordered_json::object();
    if (standings.is_array()) {
        for (const ordered_json& row : standings) {
            if (read_text(member(row, "p")) == own_name) {
                own_row = row;
                break;
            }
        }
    }
    const std::int64_t score = modes::coop::read_whole(member(own_row, "pts"), 0);
    const std::int64_t restarts = modes::coop::read_whole(member(own_row, "r"), 0);
    const double time = values::to_real(member(own_row, "t")).value_or(0.0);
    app.show_result_message_after_ac_exit(
        app.tr("msgbox_finish_title"),
        app.tr("msgbox_tournament_finished", {{"score", std::to_string(score)},
                                              {"restarts", std::to_string(restarts)},
                                              {"time", QuelvarApp::format_time(time)}}),
        [&app] { app.flush_all_notifications_if_safe(); });
}

void CoopTournamentMixin::complete_coop_session(ordered_json session, std::string_view preset,
                                                const ordered_json& leaderboard_rows) {
    QuelvarApp& app = self();
    app.save_tournament_with([&] {
        set_coop_progress(modes::coop::coop_owe_leaderboard_rows(std::move(session), preset, leaderboard_rows));
        bank_coop_tournament_points_on_complete();
        apply_achievement_progress_from_coop_completion();
    });
    coop_record_due_leaderboard_rows();
}

// Both are keyed by the session's id, so a final code applied twice credits once.
void CoopTournamentMixin::bank_coop_tournament_points_on_complete() {
    QuelvarApp& app = self();
    app.bank_achievement_coop_session_points(app.progress.coop_progress);
}

void CoopTournamentMixin::apply_achievement_progress_from_coop_completion() {
    QuelvarApp& app = self();
    app.credit_achievement_coop_session_completion(app.progress.coop_progress);
}

}  // namespace quelvar::app
