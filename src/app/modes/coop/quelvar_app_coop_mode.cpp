// The Solo/Co-op switch and the session's small read interface: the role, the phase, the
// roster, the nickname lock, the player the result view shows, and the one request by which
// every co-op operation redraws the tournament screen.
#include <string>

#include "app/hub/quelvar_app.h"
#include "core/values.h"
#include "services/modes/coop/coop_record_reading.h"
#include "ui/foundation/theme.h"

namespace quelvar::app {

namespace {

using values::member;

// The record a preset without co-op progress starts with, fresh each time.
ordered_json coop_setup_stub(std::string_view role = "organizer") {
    return {{"role", std::string(role)}, {"session_id", ""}, {"phase", "setup"}};
}

}  // namespace

// ---------------------------------------------------------------- mode

void CoopTournamentMixin::select_coop_mode(bool active) {
    QuelvarApp& app = self();
    if (active && !app.is_coop_whitelist_eligible()) return;

    auto& screen = app.tournament_screen;
    const bool cover = app.spin.custom_tk_tournament_visible && screen.show_layer_transition_cover;
    if (cover) screen.show_layer_transition_cover(std::string(ui::theme::BG));

    // Every refresh asked for while the state is half swapped is dropped: the screen redraws
    // once, forced, after the swap.
    app.main_window._tournament_refresh_suspended = true;
    try {
        app.store_current_preset_progress();
        app.coop.coop_mode_active = active;
        app.apply_preset_progress(app.get_active_tournament_preset());
        if (active) {
            if (app.get_coop_role() == "organizer" && app.get_coop_phase() == "tournament") {
                app.tournament.tournament_started = true;
            }
            if (!app.progress.coop_progress.is_object()) app.set_coop_progress(coop_setup_stub());
        }
    } catch (...) {
        app.main_window._tournament_refresh_suspended = false;
        throw;
    }
    app.main_window._tournament_refresh_suspended = false;

    app.schedule_deferred_tournament_save();
    screen.custom_tk_tournament_dirty = true;
    app.refresh_custom_tk_tournament_frame(true);
    app.refresh_mode_tab_bar();
    app.refresh_global_difficulty_dropdown();
    if (active) app._coop_show_setup_hint();

    if (cover) {
        // The refresh may have raised widgets of its own: the cover goes on top again, and away
        // once the redrawn screen has settled.
        if (screen.show_layer_transition_cover) screen.show_layer_transition_cover(std::string(ui::theme::BG));
        app.after(120, [&app] {
            if (app.tournament_screen.hide_layer_transition_cover) app.tournament_screen.hide_layer_transition_cover();
        });
    }
}

void CoopTournamentMixin::select_tournament_tab(std::string_view tab) {
    QuelvarApp& app = self();
    const bool want_coop = tab == "coop";
    if (want_coop && !app.is_coop_whitelist_eligible()) return;
    const bool coop_changed = app.coop.coop_mode_active != want_coop;
    if (app.tournament.main_menu_mode != "tournament") {
        if (coop_changed) {
            app.store_current_preset_progress();
            app.coop.coop_mode_active = want_coop;
            app.apply_preset_progress(app.get_active_tournament_preset());
            if (want_coop && !app.progress.coop_progress.is_object()) app.set_coop_progress(coop_setup_stub());
            app.refresh_global_difficulty_dropdown();
            if (want_coop) app._coop_show_setup_hint();
        }
        app.select_main_menu_mode("tournament");
        return;
    }
    if (coop_changed) select_coop_mode(want_coop);
}

// ---------------------------------------------------------------- accessors

std::string QuelvarApp::get_coop_phase() const {
    const ordered_json& phase = member(progress.coop_progress, "phase");
    if (phase.is_null()) return "setup";
    const std::string text = phase.is_string() ? phase.get<std::string>() : values::to_text(phase);
    return text.empty() ? "setup" : text;
}

ordered_json CoopTournamentMixin::get_coop_participants() const {
    const ordered_json& roster = member(self().progress.coop_progress, "participants");
    return roster.is_array() ? roster : ordered_json::array();
}

bool QuelvarApp::is_coop_nickname_locked() const {
    if (!coop.coop_mode_active) return false;
    static const ordered_json kEmpty = ordered_json::object();
    const ordered_json& session = progress.coop_progress.is_object() ? progress.coop_progress : kEmpty;
    if (modes::coop::read_text(member(session, "role")) == "organizer") {
        return !modes::coop::read_trimmed(session, "session_id").empty();
    }
    const std::string phase = get_coop_phase();
    return phase != "setup" && phase != "complete";
}

void CoopTournamentMixin::select_coop_result_view_player(std::string_view nickname) {
    QuelvarApp& app = self();
    app.coop.coop_result_view_player = std::string(nickname);
    app._coop_refresh_ui();
}

void QuelvarApp::_coop_refresh_ui() {
    tournament_screen.custom_tk_tournament_dirty = true;
    refresh_custom_tk_tournament_frame(true);
}

}  // namespace quelvar::app
