// The participant's side of the codes that start and run its part: the organizer's invite,
// and each stage code with its three ways (the stage itself, joining from the code without the
// invite, or only fresher standings once the stage is raced).
#include <algorithm>
#include <string>
#include <vector>

#include "app/hub/quelvar_app.h"
#include "app/modes/coop/coop_hub_support.h"
#include "core/values.h"
#include "services/modes/coop/coop_code_checks.h"
#include "services/modes/coop/coop_handshake.h"
#include "services/modes/coop/coop_record_reading.h"
#include "services/modes/coop/coop_stage_codes.h"
#include "services/modes/coop/coop_stage_path.h"
#include "services/modes/coop/coop_standings.h"
#include "ui/foundation/messagebox.h"

namespace quelvar::app {

namespace {

using modes::coop::read_text;
using modes::coop::read_trimmed;
using modes::coop::read_whole;
using values::member;

// The nickname this machine plays under: the entry's text, else the profile's.
std::string local_player_name(const QuelvarApp& app) {
    // Surrounding blanks are trimmed first, so an entry holding only spaces counts as empty and
    // falls through to the profile's name.
    std::string name = values::trim(app.vars.name.get());
    return name.empty() ? app.get_local_nickname() : name;
}

// The "p" name is the key by which _coop_patch_own_standings_row finds a row again; it then
// overwrites the other three values.
ordered_json zero_standings_row(const std::string& name) { return {{"p", name}, {"pts", 0}, {"t", 0.0}, {"r", 0}}; }

}  // namespace

// ---------------------------------------------------------------- invite

void CoopTournamentMixin::_coop_handle_invite(const ordered_json& code) {
    // Each check below returns with the stored record untouched. The new session is built in a
    // local copy and reaches the record only through set_coop_progress, once the last check has
    // passed.
    QuelvarApp& app = self();
    if (!app.is_coop_whitelist_eligible()) return;
    if (modes::coop::coop_invite_fault(code)) {
        coop_error_box("coop_error_invalid_code");
        return;
    }
    if (!coop_code_preset_matches(code, false)) return;
    if (!coop_no_other_preset_running()) return;
    if (!app.ensure_whitelist_integrity_for_mode({}, true)) return;
    if (!_validate_coop_whitelist_mode(code)) return;
    modes::coop::CoopInviteApply applied = modes::coop::coop_apply_invite(code, app.calculate_whitelist_hash());
    if (!applied.session) {
        coop_error_box("coop_error_invalid_code");
        return;
    }
    // The warning is tested apart from the session because a session can come back together with
    // it; the invite is refused all the same.
    if (applied.whitelist_warning) {
        ui::showerror(app.tr("coop_whitelist_warning_title"), app.tr("coop_whitelist_warning_text"));
        return;
    }
    if (!app.ensure_required_local_content(true, "coop_participant_invite")) return;
    const std::string nickname = local_player_name(app);
    ordered_json session = std::move(*applied.session);
    // Standings rows are matched by name alone and the first match wins. With two equal names, the
    // participant's totals would land on the organizer's row, which is seeded first.
    if (read_text(member(session, "organizer_name")) == nickname) {
        coop_error_box("coop_error_duplicate_nickname", {{"nickname", escaped(nickname)}});
        return;
    }
    session["participant_name"] = nickname;
    session["phase"] = "awaiting_stage";
    // Without a name there is no row to seed, so last_standings stays as the applied invite left
    // it.
    if (!nickname.empty()) {
        session["last_standings"] = ordered_json::array(
            {zero_standings_row(read_text(member(session, "organizer_name"))), zero_standings_row(nickname)});
    }
    // Asked after all the other checks, so an invite that is bound to be refused never gets as far
    // as this question. A no keeps the current session.
    if (!coop_replacing_session_agreed(code)) return;
    set_coop_progress(std::move(session));
    app.save_tournament();
    app._coop_refresh_ui();
    app._coop_show_hint("coop_hint_participant_invite_accepted");
}

// ---------------------------------------------------------------- stage code

void CoopTournamentMixin::_coop_handle_stage(const ordered_json& code) {
    using modes::coop::CoopStagePath;
    // The code and the stored session together choose the path. A mismatch stops here and a
    // standings refresh returns early, while onboarding builds a fresh session and then runs on
    // into the same steps as an ordinary stage code.
    QuelvarApp& app = self();
    if (modes::coop::coop_stage_code_fault(code)) {
        coop_error_box("coop_error_invalid_code");
        return;
    }
    if (!coop_code_preset_matches(code, false)) return;
    ordered_json session = coop_record(app);
    if (!_validate_coop_whitelist_mode(code)) return;

    const CoopStagePath path = modes::coop::coop_stage_code_path(code, session);
    if (path == CoopStagePath::session_mismatch) {
        coop_error_box("coop_error_session_mismatch");
        return;
    }
    if (path == CoopStagePath::onboarding) {
        if (!app.is_coop_whitelist_eligible()) return;
        if (!app.ensure_whitelist_integrity_for_mode({}, true)) return;
        const std::string code_digest = values::trim_lower(read_text(member(code, "whitelist_hash")));
        const std::string local_digest = values::trim_lower(app.calculate_whitelist_hash());
        // The digests are compared only when both are present. Case and outer blanks do not count:
        // "AB12 " matches "ab12".
        if (!code_digest.empty() && !local_digest.empty() && code_digest != local_digest) {
            ui::showerror(app.tr("coop_whitelist_warning_title"), app.tr("coop_whitelist_warning_text"));
            return;
        }
        if (!coop_no_other_preset_running()) return;
        // A name already in the record wins over the entry's text. It must then equal a roster
        // name exactly, as std::find compares case too.
        std::string nickname = read_trimmed(session, "participant_name");
        if (nickname.empty()) nickname = local_player_name(app);
        const std::vector<std::string> roster = modes::coop::coop_stage_code_roster(code);
        if (std::find(roster.begin(), roster.end(), nickname) == roster.end()) {
            coop_error_box("coop_error_unknown_participant");
            return;
        }
        if (!app.ensure_required_local_content(true, "coop_participant_stage_onboard")) return;
        if (!coop_replacing_session_agreed(code)) return;
        ordered_json standings = ordered_json::array();
        for (const std::string& name : roster) standings.push_back(zero_standings_row(name));
        // Still only a local value: if the stage code is refused further down, the stored record
        // has not changed. The phase and current_stage set here are starting values, replaced by
        // "racing" and the code's own stage once the code is applied.
        ordered_json joined = {{"role", "participant"},
                               {"session_id", read_trimmed(code, "session_id")},
                               {"preset_id", read_text(member(code, "preset_id"))},
                               {"player_count", read_whole(member(code, "player_count"), 0)},
                               {"organizer_name", read_text(member(code, "organizer"))},
                               {"participant_name", nickname},
                               {"current_stage", 1},
                               {"stage_count", read_whole(member(code, "stage_total"), 1)},
                               {"phase", "awaiting_stage"},
                               {"stage_results", ordered_json::array()},
                               {"last_standings", std::move(standings)}};
        session = std::move(joined);
    }

    const ordered_json& code_standings = member(code, "standings");
    // A missing or empty list never wipes standings: the session keeps those it has, which after
    // onboarding are the zero rows built from the roster.
    const bool has_standings = code_standings.is_array() && !code_standings.empty();
    // The phase, the current stage and the drawn selection stay as they are here; only
    // last_standings can change.
    if (path == CoopStagePath::standings_refresh) {
        if (has_standings) {
            session["last_standings"] = modes::coop::rank_coop_standings(code_standings);
            // The player's own results on this machine take precedence over the row the code
            // carries for that name.
            _coop_patch_own_standings_row(session);
        }
        set_coop_progress(std::move(session));
        app.save_tournament();
        app._coop_refresh_ui();
        return;
    }

    modes::coop::CoopStageApply applied =
        modes::coop::coop_apply_stage_code(code, session, app.tournament.pool.json(), coop_stage_code_readers(app));
    // A missing selection counts as a failure even when no error is named, and is then reported as
    // an invalid code.
    if (applied.error || !applied.selection) {
        coop_error_box(modes::coop::coop_error_key(applied.error.value_or(modes::coop::CoopErrorCode::invalid_code)));
        return;
    }
    session["current_stage"] = read_whole(member(code, "stage"), 1);
    session["phase"] = "racing";
    session["stage_count"] = read_whole(member(code, "stage_total"), 1);
    if (has_standings) session["last_standings"] = code_standings;
    set_coop_progress(std::move(session));
    app.tournament.current_selection = std::move(*applied.selection);
    // The selection comes ready-made from the code, so the participant has no spins left to draw
    // another.
    app.tournament.remaining_spins = 0;
    // Content issues do not refuse the stage: the record and the selection are already set, and
    // the dialog gets a callback that repeats the content check.
    if (!applied.issues.empty()) {
        // This copy has to come before the dialog call, which moves the issues away.
        app.content.content_scan_issues = applied.issues;
        app.content.content_scan_ok = false;
        app.show_missing_content_dialog({}, std::move(applied.issues),
                                        [&app] { return app.ensure_required_local_content(true, "refresh_button"); });
    }
    // One save follows both the session and the selection, so the phase "racing" is written
    // together with the stage it belongs to.
    app.save_tournament();
    app.coop.coop_side_panel_mode = "session";
    app.apply_preset_progress(app.get_active_tournament_preset());
    app._coop_refresh_ui();
    app.update_start_race_visibility();
    app._coop_show_hint("coop_hint_participant_stage_ready");
}

// Changes only the record passed in; storing it is left to the caller. If the code lists the
// player with 10 points and the local stage results add up to 25, the row ends with 25, and its
// "t" and "r" are replaced likewise. With no name or no local results, the code's row stands.
void CoopTournamentMixin::_coop_patch_own_standings_row(ordered_json& session) const {
    const std::string name = read_trimmed(session, "participant_name");
    const ordered_json& results = member(session, "stage_results");
    if (name.empty() || !results.is_array() || results.empty()) return;
    const modes::coop::CoopStageTotals totals = modes::coop::sum_coop_stage_entries(results, self().get_points_map());
    const ordered_json totals_row = modes::coop::coop_standings_row(name, totals);
    // Checked before the loop because operator[] on a missing key would add a null last_standings
    // to the record.
    if (!member(session, "last_standings").is_array()) return;
    for (ordered_json& row : session["last_standings"]) {
        if (!row.is_object() || read_text(member(row, "p")) != name) continue;
        row["pts"] = totals_row["pts"];
        row["t"] = totals_row["t"];
        row["r"] = totals_row["r"];
        // Only the first row with the name is updated, and its other keys stay as they were. No
        // row is added when none matches.
        return;
    }
}

}  // namespace quelvar::app
