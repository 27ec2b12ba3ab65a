// The co-op panel's copy and apply: the one code the role and phase call for on the clipboard,
// a pasted code decoded and handed to the handler of its kind, the content-list mode check the
// invite and stage handlers share, and the step after each of the organizer's spins.
#include <functional>
#include <map>
#include <string>

#include "app/hub/quelvar_app.h"
#include "app/modes/coop/coop_hub_support.h"
#include "core/values.h"
#include "services/modes/coop/coop_code_checks.h"
#include "services/modes/coop/coop_code_fit.h"
#include "services/modes/coop/coop_handshake.h"
#include "services/modes/coop/coop_record_reading.h"
#include "services/modes/coop/coop_session_rules.h"
#include "services/modes/coop/coop_stage_codes.h"
#include "services/modes/coop/coop_stage_results.h"
#include "services/modes/coop/coop_standings.h"
#include "services/progress/coop_codes.h"
#include "ui/foundation/messagebox.h"

namespace quelvar::app {

namespace {

using modes::coop::read_text;
using modes::coop::read_trimmed;
using modes::coop::read_whole;
using values::member;

using CodeHandler = void (CoopTournamentMixin::*)(const ordered_json&);

// The five kinds by their `bundle_type`, compared exactly.
const std::map<std::string, CodeHandler, std::less<>>& code_handlers() {
    // Built on the first call and shared afterwards, so the iterators of separate calls belong to
    // the same map and can be compared with end().
    static const std::map<std::string, CodeHandler, std::less<>> handlers = {
        {"quelvar_coop_invite", &CoopTournamentMixin::_coop_handle_invite},
        {"quelvar_coop_confirm", &CoopTournamentMixin::_coop_handle_confirm},
        {"quelvar_coop_result", &CoopTournamentMixin::_coop_handle_result},
        {"quelvar_coop_stage", &CoopTournamentMixin::_coop_handle_stage},
        {"quelvar_coop_final", &CoopTournamentMixin::_coop_handle_final},
    };
    return handlers;
}

// An invite and, for a new session, the organizer's record it starts, which is stored only once
// the invite reached the clipboard.
struct OrganizerInvite {
    ordered_json invite;
    // Empty when the invite belongs to a session already stored, in which case there is no record
    // to replace.
    std::optional<ordered_json> new_session;
};

// The invite of the set-up under way, or of a new session; nothing when a check refused it
// (each check has shown its own window, or there is nothing to tell).
std::optional<OrganizerInvite> organizer_invite(QuelvarApp& app) {
    // Each check ends the attempt before a session id is drawn or anything is built, so a refusal
    // leaves the session record as it was.
    if (!app.is_coop_whitelist_eligible()) return std::nullopt;
    if (!app.ensure_whitelist_integrity_for_mode({}, true)) return std::nullopt;
    if (!app.ensure_required_local_content(true, "coop_organizer_invite")) return std::nullopt;
    if (!app.get_other_preset_with_active_coop().empty()) return std::nullopt;
    std::string organizer_name = values::trim(app.vars.name.get());
    if (organizer_name.empty()) organizer_name = app.get_local_nickname();

    const modes::coop::CoopListFacts list = coop_list_facts(app);
    ordered_json& session = app.progress.coop_progress;
    // A session id means this set-up already has its session. Copying again sends an invite for
    // that same session, so players who took the first one are not left with a dead id.
    if (!read_trimmed(session, "session_id").empty()) {
        // Worked on as a copy: the player count filled in below goes into the invite, while the
        // stored record keeps its 0.
        ordered_json stored = session;
        if (read_whole(member(stored, "player_count"), 0) == 0) {
            stored["player_count"] = app.coop.coop_player_count_selection;
        }
        ordered_json invite = modes::coop::coop_invite_code(stored, list);
        if (read_trimmed(invite, "organizer").empty()) invite["organizer"] = organizer_name;
        return OrganizerInvite{std::move(invite), std::nullopt};
    }
    // Drawing an id can fail. Without one there is no session to invite to, so the attempt is
    // logged and dropped.
    const std::optional<std::string> session_id = modes::coop::new_coop_session_id();
    if (!session_id) {
        app.log_event("Co-op invite not made: no session id could be drawn");
        return std::nullopt;
    }
    modes::coop::CoopNewSession created = modes::coop::coop_create_invite(
        *session_id, app.get_active_tournament_preset(), app.coop.coop_player_count_selection, organizer_name,
        app.get_tournament_stage_count(), list);
    // The new session travels back beside its invite, since this function must not store it before
    // the copy has succeeded.
    return OrganizerInvite{std::move(created.invite), std::move(created.session)};
}

// The stage code of the organizer's draw; nothing before the draw is complete.
std::optional<ordered_json> organizer_stage_code(const QuelvarApp& app) {
    // Empty here makes the caller answer false without touching the clipboard, so an unfinished
    // draw cannot be published.
    if (!modes::coop::coop_selection_complete(app.tournament.current_selection)) return std::nullopt;
    return modes::coop::coop_create_stage_code(coop_record(app), app.tournament.current_selection,
                                               coop_stage_code_inputs(app));
}

// Publishing the stage gives up the spins left: the drawn race is final.
void give_up_spins_left(QuelvarApp& app) {
    // With 2 spins left the count drops to 0 and is saved; with none left there is nothing to
    // change, so a repeated copy of the same stage causes no further save.
    if (app.tournament.remaining_spins <= 0) return;
    app.tournament.remaining_spins = 0;
    app.save_tournament();
    app.update_gacha_comment("single");
}

}  // namespace

// ---------------------------------------------------------------- copy

bool CoopTournamentMixin::on_coop_sync_code() {
    QuelvarApp& app = self();
    const std::string role = app.get_coop_role();
    const std::string phase = app.get_coop_phase();
    // A copy taken before any state changes; the codes built from it below describe the session as
    // it stood when the button was pressed.
    const ordered_json session = coop_record(app);
    // Every code is made first and state changes only once it is on the clipboard: a copy that
    // did not happen sends nothing, so it must change nothing either.
    if (role == "organizer" && phase == "setup") {
        std::optional<OrganizerInvite> invite = organizer_invite(app);
        // The invite is tested first, so a refused one never reaches the clipboard. Either failure
        // leaves before the new session is stored.
        if (!invite || !_coop_copy_to_clipboard(invite->invite)) return false;
        if (invite->new_session) {
            set_coop_progress(std::move(*invite->new_session));
        }
        app.save_tournament();
        app._coop_refresh_ui();
        return true;
    }
    // Only reads the session, so the final code can be copied as often as needed.
    if (role == "organizer" && phase == "complete") {
        return _coop_copy_to_clipboard(modes::coop::coop_create_final_code(session, app.get_points_map()));
    }
    if (role == "organizer" && phase == "tournament") {
        const std::optional<ordered_json> stage_code = organizer_stage_code(app);
        // The spins are given up below this line on purpose: if the clipboard refuses the code,
        // the organizer still has them and can go on drawing.
        if (!stage_code || !_coop_copy_to_clipboard(*stage_code)) return false;
        give_up_spins_left(app);
        app._coop_refresh_ui();
        app._coop_show_hint("coop_hint_organizer_stage_set");
        return true;
    }
    if (role == "participant" && phase == "awaiting_stage") {
        if (!_coop_copy_to_clipboard(
                modes::coop::coop_create_confirm(session, read_text(member(session, "participant_name"))))) {
            return false;
        }
        app._coop_refresh_ui();
        return true;
    }
    if (role == "participant" && phase == "awaiting_next") {
        // A field that is missing or unreadable falls back to position 1, time 0.0 and 0 restarts,
        // so a result code can still be built from a partial record.
        const std::int64_t position = read_whole(member(session, "last_race_position"), 1);
        const double time = values::to_real(member(session, "last_race_time")).value_or(0.0);
        const std::int64_t restarts = read_whole(member(session, "last_race_restarts"), 0);
        return _coop_copy_to_clipboard(modes::coop::coop_create_result_code(session, position, time, restarts));
    }
    // Any other pairing, such as a participant still in "setup", has no code to send, and the
    // clipboard is left alone.
    return false;
}

// ---------------------------------------------------------------- apply

void CoopTournamentMixin::on_coop_apply_code(std::string_view code) {
    // The checks run from the outside in: the decoding, the kind, the fit with this machine, and
    // last the handler. The session record is handed to no handler until all of them have passed.
    const progress::CoopDecode decoded = progress::decode_coop_bundle(code);
    // Told apart before the general failure, because the player needs a different message for a
    // code of another version than for damaged text.
    if (decoded.status == progress::CoopCodeStatus::version_mismatch) {
        coop_error_box("coop_error_version_mismatch");
        return;
    }
    // A good status alone is not enough: the handlers read named members, so the data must be
    // there and be an object.
    if (decoded.status != progress::CoopCodeStatus::ok || !decoded.data || !decoded.data->is_object()) {
        coop_error_box("coop_error_invalid_code");
        return;
    }
    const std::string kind = read_trimmed(*decoded.data, "bundle_type");
    const auto handler = code_handlers().find(kind);
    if (handler == code_handlers().end()) {
        coop_error_box("coop_error_invalid_code");
        return;
    }
    if (!coop_code_fits_here(*decoded.data)) return;
    self().log_event("Co-op code applied: " + kind);
    (this->*(handler->second))(*decoded.data);
}

// A code that cannot be read as its kind is left to its handler, which says so.
bool CoopTournamentMixin::coop_code_fits_here(const ordered_json& code) const {
    // True does not mean the code is good, only that no refusal applies. It also covers an unknown
    // kind and a code with a fault.
    const QuelvarApp& app = self();
    const std::optional<modes::coop::CoopCodeKind> kind =
        modes::coop::coop_code_kind(read_trimmed(code, "bundle_type"));
    if (!kind || modes::coop::coop_code_fault(*kind, code)) return true;
    const modes::coop::CoopCodeFacts facts =
        modes::coop::coop_code_facts(*kind, app.progress.coop_progress, code, app.has_active_coop_session());
    const modes::coop::CoopCodeFit fit = modes::coop::coop_code_fit(facts);
    // A fit of `ask_first` passes here as well; that question is put separately by
    // coop_replacing_session_agreed.
    if (fit.fit != modes::coop::CoopCodeFitKind::refuse) return true;
    // All three fields are passed whichever refusal was chosen, so one call serves every message.
    // The nickname comes from the pasted code and is escaped for the box.
    coop_error_box(fit.refusal_key, {{"stage", std::to_string(facts.code_stage)},
                                     {"current", std::to_string(facts.current_stage)},
                                     {"nickname", escaped(read_trimmed(code, "participant"))}});
    return false;
}

// Works out the fit afresh from the current record, so it has to be called before that record is
// replaced; afterwards there would be no old session left to ask about.
bool CoopTournamentMixin::coop_replacing_session_agreed(const ordered_json& code) const {
    const QuelvarApp& app = self();
    const std::optional<modes::coop::CoopCodeKind> kind =
        modes::coop::coop_code_kind(read_trimmed(code, "bundle_type"));
    if (!kind) return true;
    const modes::coop::CoopCodeFit fit = modes::coop::coop_code_fit(
        modes::coop::coop_code_facts(*kind, app.progress.coop_progress, code, app.has_active_coop_session()));
    // The player is asked only when the rules demand it; every other fit counts as agreement
    // without a window.
    if (fit.fit != modes::coop::CoopCodeFitKind::ask_first) return true;
    const bool agreed = ui::askyesno(app.tr("msgbox_confirm_title"), app.tr("coop_replace_session_confirm"));
    app.log_event(agreed ? "Co-op session replaced by a code of another session"
                         : "Co-op code of another session not taken: the session under way stays");
    return agreed;
}

// Both sides are trimmed and lowercased before comparing, so letter case or stray blanks cause no
// mismatch.
bool CoopTournamentMixin::_validate_coop_whitelist_mode(const ordered_json& code) {
    const QuelvarApp& app = self();
    const std::string incoming = values::trim_lower(read_text(member(code, "whitelist_mode")));
    if (incoming.empty()) return true;
    if (incoming == values::trim_lower(app.get_whitelist_mode())) return true;
    const std::string key = "whitelist_mode_" + incoming;
    const std::string translated = app.tr(key);
    // A translation equal to its key means no text exists for that mode, so the name from the code
    // is shown instead of the raw key.
    const std::string label = translated == key ? incoming : translated;
    ui::showerror(app.tr("coop_whitelist_warning_title"),
                  app.tr("coop_whitelist_mode_mismatch", {{"mode", escaped(label)}}));
    return false;
}

// The log gets the message key rather than the translated text, so its entries read the same in
// every language.
void CoopTournamentMixin::coop_error_box(std::string_view key, const std::map<std::string, std::string>& fields) const {
    const QuelvarApp& app = self();
    app.log_event("Co-op code refused: " + std::string(key));
    ui::showerror(app.tr("msgbox_error_title"), app.tr(key, fields));
}

// The id may come from a pasted code, and an id without a translation can end up in the text
// itself, hence the escaping of the whole result.
std::string CoopTournamentMixin::coop_preset_name(std::string_view preset_id) const {
    return escaped(self().tr("preset_" + std::string(preset_id)));
}

// The code's preset is compared exactly as read, without trimming. A blank one is accepted only if
// the caller asks for that; otherwise it gets the difficulty box like any other mismatch.
bool CoopTournamentMixin::coop_code_preset_matches(const ordered_json& code, bool blank_passes) const {
    const QuelvarApp& app = self();
    const std::string preset = read_text(member(code, "preset_id"));
    if (preset == app.progress.selected_preset || (blank_passes && preset.empty())) return true;
    coop_error_box(
        "coop_error_difficulty_mismatch",
        {{"preset", coop_preset_name(preset)}, {"current_preset", coop_preset_name(app.progress.selected_preset)}});
    return false;
}

bool CoopTournamentMixin::coop_no_other_preset_running() const {
    const std::string other = self().get_other_preset_with_active_coop();
    if (other.empty()) return true;
    coop_error_box("coop_hint_active_tournament_on_other_preset", {{"preset", coop_preset_name(other)}});
    return false;
}

// ---------------------------------------------------------------- after a spin

void QuelvarApp::handle_coop_organizer_post_spin() {
    // Runs the step the rules choose from the mode, role, phase and spins left. Outside the
    // organizer's own drawing that step is expected to be `nothing`, which leaves screen and
    // clipboard untouched.
    modes::coop::CoopPostSpinStep step = modes::coop::coop_post_spin_step(coop.coop_mode_active, get_coop_role(),
                                                                          get_coop_phase(), tournament.remaining_spins);
    if (step == modes::coop::CoopPostSpinStep::nothing) return;
    // The copy is tried only for `stage_set`; the && keeps any other step from building a code or
    // overwriting the player's clipboard.
    if (step == modes::coop::CoopPostSpinStep::stage_set &&
        !_coop_copy_to_clipboard(modes::coop::coop_create_stage_code(coop_record(*this), tournament.current_selection,
                                                                     coop_stage_code_inputs(*this)))) {
        // Not on the clipboard: the hint asks for the copy instead of saying it was made.
        step = modes::coop::CoopPostSpinStep::stage_rolled;
    }
    _coop_refresh_ui();
    // Reads the step after its possible change above, so the hint matches what really happened to
    // the clipboard.
    _coop_show_hint(std::string(modes::coop::coop_post_spin_hint(step)));
}

}  // namespace quelvar::app
