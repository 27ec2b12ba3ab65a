// The organizer's side: the confirm and result codes its participants paste back, and the
// session's lifecycle (reset to set-up, start, restart, the next stage with the participant's
// finish on the same button, and leaving a player out).
#include <string>

#include <QMainWindow>

#include "app/hub/quelvar_app.h"
#include "app/modes/coop/coop_hub_support.h"
#include "core/values.h"
#include "services/modes/coop/coop_code_checks.h"
#include "services/modes/coop/coop_handshake.h"
#include "services/modes/coop/coop_record_reading.h"
#include "services/modes/coop/coop_session_rules.h"
#include "services/modes/coop/coop_stage_results.h"
#include "services/modes/coop/coop_standings.h"
#include "ui/foundation/messagebox.h"

namespace quelvar::app {

namespace {

using modes::coop::CoopErrorCode;
using modes::coop::read_text;
using modes::coop::read_trimmed;
using modes::coop::read_whole;
using values::member;

// No slot drawn, in the form the rest of the program and a reloaded save use.
ordered_json empty_selection() {
    return {{"car", nullptr}, {"track", nullptr}, {"weather", nullptr}, {"sun", nullptr}, {"date", nullptr}};
}

// The organizer's own roster name: the first entry's, else the profile's.
std::string organizer_own_name(const QuelvarApp& app, const ordered_json& session) {
    const ordered_json& roster = member(session, "participants");
    if (roster.is_array() && !roster.empty()) {
        std::string name = values::trim(modes::coop::roster_nickname(roster.front()));
        if (!name.empty()) return name;
    }
    return app.get_local_nickname();
}

// The list `key` of the record with `id` appended, when the id is not empty.
void append_stage_id(ordered_json& session, std::string_view key, const ordered_json& row) {
    const std::string id = read_trimmed(row, "ID");
    if (id.empty()) return;
    ordered_json ids = member(session, key).is_array() ? member(session, key) : ordered_json::array();
    ids.push_back(id);
    session[std::string(key)] = std::move(ids);
}

}  // namespace

// ---------------------------------------------------------------- intake

void CoopTournamentMixin::_coop_handle_confirm(const ordered_json& code) {
    QuelvarApp& app = self();
    if (modes::coop::coop_confirm_fault(code)) {
        coop_error_box("coop_error_invalid_code");
        return;
    }
    if (!coop_code_preset_matches(code, true)) return;
    const ordered_json session = coop_record(app);
    if (read_trimmed(session, "session_id").empty() && !coop_no_other_preset_running()) return;
    modes::coop::CoopApplyOutcome applied = modes::coop::coop_apply_confirm(session, code);
    const std::string nickname = read_trimmed(code, "participant");
    if (applied.error == CoopErrorCode::duplicate_nickname) {
        coop_error_box("coop_error_duplicate_nickname", {{"nickname", escaped(nickname)}});
        return;
    }
    if (applied.error) {
        coop_error_box(applied.error == CoopErrorCode::session_mismatch ? "coop_error_session_mismatch"
                                                                        : "coop_error_invalid_code");
        return;
    }
    set_coop_progress(std::move(applied.session));
    app.save_tournament();
    app._coop_refresh_ui();
    ui::showinfo(app.tr("msgbox_info_title"), app.tr("coop_confirm_added", {{"nickname", escaped(nickname)}}));
    const ordered_json& updated = app.progress.coop_progress;
    const std::int64_t player_count = read_whole(member(updated, "player_count"), 0);
    const ordered_json& roster = member(updated, "participants");
    if (player_count > 0 && roster.is_array() && static_cast<std::int64_t>(roster.size()) >= player_count) {
        app._coop_show_hint("coop_hint_organizer_all_ready");
    }
}

void CoopTournamentMixin::_coop_handle_result(const ordered_json& code) {
    QuelvarApp& app = self();
    if (modes::coop::coop_result_code_fault(code)) {
        coop_error_box("coop_error_invalid_code");
        return;
    }
    if (!coop_code_preset_matches(code, true)) return;
    const ordered_json session = coop_record(app);
    if (read_trimmed(session, "session_id").empty() && !coop_no_other_preset_running()) return;
    // A code taken outside phase "tournament" (after the last stage closed, say) would be
    // reported as recorded and never counted: the rules refuse it as of another stage.
    modes::coop::CoopApplyOutcome applied = modes::coop::coop_apply_result(session, code);
    if (applied.error) {
        coop_error_box(modes::coop::coop_error_key(*applied.error));
        return;
    }
    set_coop_progress(std::move(applied.session));
    app.save_tournament();
    app.coop.coop_side_panel_mode = "session";
    app._coop_refresh_ui();
    ui::showinfo(app.tr("msgbox_info_title"),
                 app.tr("coop_result_recorded", {{"nickname", escaped(read_trimmed(code, "participant"))}}));
    const ordered_json updated = coop_record(app);
    if (modes::coop::coop_all_results_received(updated))
        app._coop_show_hint(app._coop_organizer_stage_hint_key(updated));
}

// ---------------------------------------------------------------- lifecycle

// A new session keeps what the old one still owes the co-op leaderboard (a write it refused),
// and tries the write again at once: the stub is the whole record, and the rows would go with it.
void CoopTournamentMixin::_coop_reset_to_setup(std::string_view role) {
    QuelvarApp& app = self();
    const ordered_json stub = {
        {"role", role.empty() ? std::string("organizer") : std::string(role)}, {"session_id", ""}, {"phase", "setup"}};
    set_coop_progress(stub);
    app.tournament.tournament_started = false;
    app.coop.coop_side_panel_mode = "session";
    app.save_tournament();
    coop_record_due_leaderboard_rows();
    app._coop_refresh_ui();
    app._coop_show_setup_hint();
}

void CoopTournamentMixin::on_coop_start_tournament() {
    QuelvarApp& app = self();
    const std::string role = app.get_coop_role();
    const std::string phase = app.get_coop_phase();
    if (role == "organizer" && phase == "complete") {
        _coop_reset_to_setup("organizer");
        return;
    }
    if (role != "organizer" || phase != "setup") return;
    if (!app.get_other_preset_with_active_coop().empty()) return;
    ordered_json session = coop_record(app);
    const std::int64_t player_count = read_whole(member(session, "player_count"), 2);
    const ordered_json& roster = member(session, "participants");
    const std::int64_t entries = roster.is_array() ? static_cast<std::int64_t>(roster.size()) : 0;
    if (entries < player_count) return;
    session["phase"] = "tournament";
    set_coop_progress(std::move(session));
    app.tournament.tournament_started = true;
    app.tournament.spin_mode = "triple";
    app.reset_stage_spins();
    app.save_tournament();
    app._coop_refresh_ui();
    app._coop_show_hint("coop_hint_organizer_next_stage");
}

void CoopTournamentMixin::on_coop_restart_tournament() {
    QuelvarApp& app = self();
    if (app.get_coop_role() != "organizer" || app.get_coop_phase() != "complete") return;
    const std::optional<std::string> session_id = modes::coop::new_coop_session_id();
    if (!session_id) {
        app.log_event("Co-op tournament not restarted: no session id could be drawn");
        return;
    }
    set_coop_progress(modes::coop::coop_restart_session(coop_record(app), *session_id));
    app.tournament.tournament_started = true;
    app.tournament.spin_mode = "triple";
    app.reset_stage_spins();
    app.tournament.current_selection = empty_selection();
    app.coop.coop_side_panel_mode = "session";
    app.save_tournament();
    // The restarted session owes what the finished one still owed; its own rows join them.
    coop_record_due_leaderboard_rows();
    app._coop_refresh_ui();
    app._coop_show_hint("coop_hint_organizer_next_stage");
}

void CoopTournamentMixin::on_coop_next_stage() {
    QuelvarApp& app = self();
    if (app.get_coop_role() == "participant") {
        if (!app.is_coop_participant_ready_to_finish()) return;
        if (ui::askyesno(app.tr("msgbox_finish_title"), app.tr("coop_finish_without_host_confirm"),
                         app.threads.root.data())) {
            finish_coop_participant_locally();
        }
        return;
    }
    ordered_json session = coop_record(app);
    const std::int64_t stage_count = read_whole(member(session, "stage_count"), 0);
    const std::int64_t current_stage = read_whole(member(session, "current_stage"), 0);
    const bool last_stage = current_stage >= stage_count;
    if (!modes::coop::coop_all_results_received(session)) {
        if (!last_stage) return;
        const ordered_json& results = member(session, "current_stage_results");
        if (!results.is_object() || !results.contains(organizer_own_name(app, session))) return;
        if (!ui::askyesno(app.tr("msgbox_finish_title"), app.tr("coop_finish_without_host_confirm"),
                          app.threads.root.data())) {
            return;
        }
        // The box ran its own event loop: what was closed is the record as it stands now.
        session = coop_record(app);
    }
    const ordered_json& selection = app.tournament.current_selection;
    if (selection.is_object()) {
        append_stage_id(session, "stage_tracks", member(selection, "track"));
        append_stage_id(session, "stage_cars", member(selection, "car"));
    }
    ordered_json advanced = modes::coop::coop_advance_stage(session);
    if (!last_stage) {
        app.reset_stage_spins();
        app.tournament.current_selection = empty_selection();
        app.clear_gacha_comment();
        set_coop_progress(advanced);
        app.save_tournament();
        app.coop.coop_side_panel_mode = "session";
        app._coop_refresh_ui();
        app._coop_show_hint("coop_hint_organizer_next_stage");
        return;
    }
    advanced["phase"] = "complete";
    advanced["current_stage"] = stage_count;
    const std::string own_name = organizer_own_name(app, advanced);
    const ordered_json final_code = modes::coop::coop_create_final_code(advanced, app.get_points_map());
    const ordered_json standings =
        member(final_code, "standings").is_array() ? member(final_code, "standings") : ordered_json::array();
    std::string preset = read_trimmed(advanced, "preset_id");
    if (preset.empty()) preset = read_trimmed(final_code, "preset_id");
    if (preset.empty()) preset = app.progress.selected_preset;
    complete_coop_session(std::move(advanced), preset, coop_done_rows(standings));
    app.coop.coop_side_panel_mode = "session";
    // The tournament is over whether or not the code reached the clipboard: Copy code gives the
    // final code again, and a refusal has said so in its box.
    std::ignore = _coop_copy_to_clipboard(final_code);
    app._coop_refresh_ui();
    app._coop_show_hint("coop_hint_organizer_finished");
    _coop_show_final_result_popup(standings, own_name);
}

void CoopTournamentMixin::on_coop_exclude_participant(std::string_view nickname) {
    QuelvarApp& app = self();
    // The organizer's own entry stays: its next race would be booked under whoever took its
    // place at the head of the roster.
    if (!modes::coop::coop_exclude_participant(coop_record(app), nickname)) {
        app.log_event("Co-op participant '" + std::string(nickname) + "' not removed: the organizer's own entry stays");
        return;
    }
    if (!ui::askyesno(app.tr("msgbox_confirm_title"), app.tr("coop_exclude_confirm", {{"nickname", escaped(nickname)}}),
                      app.threads.root.data())) {
        return;
    }
    // The box ran its own event loop: the name is taken out of the record as it stands now.
    std::optional<ordered_json> excluded = modes::coop::coop_exclude_participant(coop_record(app), nickname);
    if (!excluded) return;
    set_coop_progress(std::move(*excluded));
    app.save_tournament();
    app._coop_refresh_ui();
}

}  // namespace quelvar::app
