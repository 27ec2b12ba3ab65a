// The co-op session's queries the tournament screen reads, the clipboard the codes travel by,
// and the way from the hub's co-op operations to the screen's hint line: the hub holds no
// widget, only the calls the screen registered while it lives. Also the two start-up steps that
// bring a co-op player back to where they left off.
#include "app/hub/quelvar_app.h"
#include "core/values.h"
#include "services/modes/coop/coop_record_reading.h"
#include "services/modes/coop/coop_session_rules.h"
#include "services/progress/coop_codes.h"
#include "ui/foundation/clipboard.h"
#include "ui/foundation/messagebox.h"

namespace quelvar::app {

namespace {

using values::member;

}  // namespace

bool CoopTournamentMixin::coop_all_results_received(const ordered_json& session) const {
    return modes::coop::coop_all_results_received(session);
}

bool CoopTournamentMixin::is_coop_participant_ready_to_finish() const {
    const QuelvarApp& app = self();
    return modes::coop::is_coop_participant_ready_to_finish(app.coop.coop_mode_active, app.get_coop_role(),
                                                            app.get_coop_phase(), app.progress.coop_progress,
                                                            app.get_tournament_stage_count());
}

std::pair<std::string, ordered_json> CoopTournamentMixin::get_coop_setup_hint_spec() const {
    const QuelvarApp& app = self();
    modes::coop::CoopHintSpec hint = modes::coop::get_coop_setup_hint_spec(
        app.get_coop_role(), app.get_coop_phase(), app.progress.coop_progress, app.get_other_preset_with_active_coop());
    return {std::move(hint.key), std::move(hint.kwargs)};
}

std::string QuelvarApp::_coop_organizer_stage_hint_key(const ordered_json& session) const {
    const std::int64_t current_stage = values::to_int(member(session, "current_stage")).value_or(0);
    const std::int64_t stage_count = values::to_int(member(session, "stage_count")).value_or(0);
    const bool last_stage = current_stage >= stage_count;
    if (coop_all_results_received(session)) {
        return last_stage ? "coop_hint_organizer_finish_ready" : "coop_hint_organizer_stage_complete";
    }
    return last_stage ? "coop_hint_organizer_final_stage_waiting" : "coop_hint_organizer_race_done";
}

// ---------------------------------------------------------------- the clipboard

bool CoopTournamentMixin::_set_system_clipboard_text(const std::string& text) {
    const auto& put = self().coop.put_on_clipboard;
    return put ? put(text) : ui::set_clipboard_text(text);
}

bool CoopTournamentMixin::_coop_copy_to_clipboard(const ordered_json& code) {
    QuelvarApp& app = self();
    const std::string text = progress::encode_coop_bundle(code);
    if (!_set_system_clipboard_text(text)) {
        // Qt has no second clipboard to fall back on: the player is told, so that no one waits
        // for a code that was never sent.
        app.log_event("Co-op code not copied: the clipboard did not take it");
        ui::showerror(app.tr("msgbox_error_title"),
                      app.tr("coop_error_not_copied", {{"sync_button", app.tr("btn_coop_sync_code")}}));
        return false;
    }
    app.log_event("Co-op code copied: " + modes::coop::read_text(member(code, "bundle_type")));
    return true;
}

// ---------------------------------------------------------------- the hint line

void QuelvarApp::_coop_show_hint(std::string_view key, const ordered_json& kwargs) {
    log_event("Co-op hint: " + std::string(key));
    // The hint line is the tournament screen's, and a remembered hint is stored by it: with no
    // line yet, the screen is built now.
    if (!tournament_screen.show_coop_hint) ensure_custom_tk_frame("tournament");
    if (tournament_screen.show_coop_hint) tournament_screen.show_coop_hint(std::string(key), kwargs);
}

void QuelvarApp::_coop_show_setup_hint() {
    auto [key, kwargs] = get_coop_setup_hint_spec();
    if (!key.empty()) _coop_show_hint(key, kwargs);
}

void CoopTournamentMixin::_coop_clear_hint() {
    QuelvarApp& app = self();
    if (app.progress.coop_progress.is_object()) {
        app.progress.coop_progress.erase("last_hint");
        app.save_tournament();
    }
    if (app.tournament_screen.clear_coop_hint) app.tournament_screen.clear_coop_hint();
}

// ---------------------------------------------------------------- start-up

void CoopTournamentMixin::_restore_coop_content_scan_on_startup() {
    QuelvarApp& app = self();
    if (!app.coop.coop_mode_active) return;
    const std::string role = app.get_coop_role();
    const std::string phase = app.get_coop_phase();
    if (!(role == "participant" && phase == "racing") && !(role == "organizer" && phase == "tournament")) return;
    const ordered_json& selection = app.tournament.current_selection;
    for (const char* slot : {"car", "track", "weather"}) {
        if (!member(selection, slot).is_object()) return;
    }
    std::vector<content::ContentIssueRecord> issues;
    try {
        issues = app.get_selection_content_issues(selection, true);
    } catch (...) {
        // A scan that fails reports nothing missing: the start is not held back on a guess.
        return;
    }
    if (issues.empty()) return;
    app.content.content_scan_issues = std::move(issues);
    app.content.content_scan_ok = false;
    app.update_start_race_visibility();
}

void CoopTournamentMixin::_restore_coop_hint_on_startup() {
    QuelvarApp& app = self();
    if (app.coop.coop_mode_active && app.tournament_screen.refresh_coop_hint) app.tournament_screen.refresh_coop_hint();
}

}  // namespace quelvar::app
