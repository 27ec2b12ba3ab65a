/*
 * Turns the hub's co-op state into calls on the settings panel, and the panel's callbacks into
 * calls on the hub. Each refresh takes a fresh snapshot through current_look and lets the panel
 * rules decide, so no look is cached here; the presenter's own changing state is the flash timer
 * id. A pick or click goes to a handler, which changes the hub or the co-op record and leaves the
 * redraw to the hub or to a refresh step. Hints travel as a key with values and become text only
 * when drawn, so a language change can redraw them.
 */
#include "app/screens/tournament/coop_panel_presenter.h"

#include <map>

#include <QMainWindow>

#include "app/hub/quelvar_app.h"
#include "app/screens/tournament/coop_panel_rules.h"
#include "core/values.h"
#include "services/modes/coop/coop_session_rules.h"
#include "ui/foundation/messagebox.h"
#include "ui/screens/tournament/coop_settings_panel.h"

namespace quelvar::app::tournament {

namespace {

// The look carries a caption key and views of theme tokens; the caller passes the translated text,
// and the colours are copied into strings the view owns.
ui::tournament::CoopButtonView coop_button_view(const CoopButtonLook& look, const std::string& text) {
    return {look.shown, text, look.enabled, std::string(look.fill), std::string(look.hover), std::string(look.text)};
}

ui::tournament::CoopMenuView coop_menu_view(CoopMenuValues values) {
    return {std::move(values.labels), values.current_index};
}

}  // namespace

CoopPanelPresenter::CoopPanelPresenter(QuelvarApp& app, ui::tournament::CoopSettingsPanel& panel,
                                       TournamentViewState& view, std::unique_ptr<main_window::Scheduler> scheduler)
    : app_(app), panel_(panel), view_(view), scheduler_(std::move(scheduler)) {
    // Runs before any callback is wired, so show_hint_after_copy and cancel_flash can use
    // scheduler_ without a null check.
    if (!scheduler_) scheduler_ = std::make_unique<main_window::QtScheduler>(&panel_, &panel_);
    panel_.set_on_role_chosen([this](const std::string& label) { _on_coop_role_change(label); });
    panel_.set_on_player_count_chosen([this](const std::string& label) { _on_coop_player_count_change(label); });
    panel_.set_on_code_changed([this](const std::string&) { _update_coop_apply_button(); });
    panel_.set_on_apply([this] { _on_coop_apply_code(); });
    panel_.set_on_sync([this] { _on_coop_sync_code(); });
    panel_.set_on_start([this] { app_.on_coop_start_tournament(); });
    panel_.set_on_restart([this] { app_.on_coop_restart_tournament(); });

    // These hooks capture this presenter, so the destructor has to empty them before the hub could
    // call into a dead object.
    auto& screen = app_.tournament_screen;
    screen.show_coop_hint = [this](const std::string& key, const ordered_json& kwargs) { show_coop_hint(key, kwargs); };
    screen.clear_coop_hint = [this] { clear_coop_hint(); };
    screen.refresh_coop_hint = [this] { _refresh_coop_hint(); };
}

CoopPanelPresenter::~CoopPanelPresenter() {
    // The pending timer's callback also holds this presenter, so it is cancelled while the
    // scheduler still exists.
    cancel_flash();
    auto& screen = app_.tournament_screen;
    screen.show_coop_hint = {};
    screen.clear_coop_hint = {};
    screen.refresh_coop_hint = {};
}

std::string CoopPanelPresenter::tr(std::string_view key) const { return app_.tr(key); }

// Captures the hub and not the presenter, so the function stays usable for as long as the hub
// lives.
TranslateFields CoopPanelPresenter::translator() const {
    return [&app = app_](std::string_view key, const std::map<std::string, std::string>& fields) {
        return app.tr(key, fields);
    };
}

CoopPanelLook CoopPanelPresenter::current_look() const {
    const CoopPanelState state{app_.coop.coop_mode_active, app_.get_coop_role(), app_.get_coop_phase(),
                               app_.is_coop_nickname_locked(), !app_.get_other_preset_with_active_coop().empty()};
    return coop_panel_look(state, app_.progress.coop_progress, app_.tournament.current_selection);
}

void CoopPanelPresenter::refresh() {
    const CoopPanelLook look = current_look();
    // Outside co-op the look holds only defaults; drawing it would disable the menus and blank the
    // captions.
    if (!look.coop_active) return;
    panel_.set_role_menu_enabled(look.role_menu_enabled);
    // The index is a row, not the count: a session of 4 players selects row 2. Without a session
    // count the row stays as the user left it.
    if (look.session_player_count) panel_.set_player_count_index(coop_player_count_index(*look.session_player_count));
    panel_.set_player_count_enabled(look.player_count_enabled);
    panel_.set_sync_button(coop_button_view(look.sync, tr(look.sync.text_key)));
    _update_coop_apply_button();
    panel_.set_start_button(coop_button_view(look.start, tr(look.start.text_key)));
    panel_.set_restart_button(coop_button_view(look.restart, tr(look.restart.text_key)));
}

// The hint comes last and is redrawn from its key and values, or from the copied key while the
// flash is pending, so its text follows the new language without restarting the timer.
void CoopPanelPresenter::refresh_localization() {
    localize_panel();
    _refresh_coop_role_menu_values();
    _refresh_coop_hint();
}

void CoopPanelPresenter::localize_panel() {
    panel_.set_title(tr("coop_settings_title"));
    panel_.set_code_label(tr("coop_code_label"));
    _update_coop_apply_button();
}

void CoopPanelPresenter::_refresh_coop_role_menu_values() {
    const TranslateFields translate = translator();
    panel_.set_role_menu(
        coop_menu_view(coop_role_menu_values(coop_role_or_organizer(app_.get_coop_role()), translate)));
    // Starts from the user's own pick. With a pick of 2 and a locked session of 4, the index moves
    // from row 0 to row 2 before the menu is drawn once.
    CoopMenuValues counts = coop_player_count_menu_values(app_.coop.coop_player_count_selection, translate);
    // Where the count cannot be edited the state refresh shows the session's own: shown at once,
    // the menu does not go from one to the other on every full refresh.
    if (const CoopPanelLook look = current_look(); look.session_player_count) {
        counts.current_index = coop_player_count_index(*look.session_player_count);
    }
    panel_.set_player_count_menu(coop_menu_view(std::move(counts)));
}

// Depends only on the code field's text, so it also runs on each change of that field, without a
// full refresh.
void CoopPanelPresenter::_update_coop_apply_button() {
    panel_.set_apply_button(coop_button_view(coop_apply_button_look(panel_.code_text()), tr("btn_coop_apply")));
}

// ---------------------------------------------------------------- the hint line

void CoopPanelPresenter::cancel_flash() {
    // Id 0 stands for no pending flash, which copied_flash_pending relies on too.
    if (flash_timer_ == 0) return;
    scheduler_->cancel(flash_timer_);
    flash_timer_ = 0;
}

// Only draws: it touches neither the timer nor the record, which lets a refresh repaint a pending
// flash without ending it or saving anything.
void CoopPanelPresenter::_render_coop_hint(std::string_view key, const ordered_json& kwargs) {
    const TranslateFields translate = translator();
    const CoopHintLine line = render_coop_hint(key, kwargs, translate);
    panel_.set_hint(line.text, line.colour);
}

void CoopPanelPresenter::show_coop_hint(std::string_view key, const ordered_json& kwargs) {
    cancel_flash();
    _render_coop_hint(key, kwargs);
    ordered_json& session = app_.progress.coop_progress;
    // Also guards the write below: indexing a null JSON value by key would turn it into an object
    // and so make a record where there is no session.
    if (!coop_hint_is_remembered(key, session)) return;
    session["last_hint"] = coop_last_hint_record(key, kwargs);
    app_.save_tournament();
}

// The record's last_hint is left alone, so a later refresh can bring the remembered hint back.
void CoopPanelPresenter::clear_coop_hint() {
    cancel_flash();
    const CoopHintLine blank = blank_coop_hint_line();
    panel_.set_hint(blank.text, blank.colour);
}

void CoopPanelPresenter::_refresh_coop_hint() {
    if (copied_flash_pending()) {
        _render_coop_hint(COOP_COPIED_HINT_KEY, ordered_json::object());
        return;
    }
    _restore_coop_last_hint_or_blank();
}

void CoopPanelPresenter::_restore_coop_last_hint_or_blank() {
    // When the timer calls this its id is already spent; left set, it would make every later
    // refresh draw the copied flash again.
    flash_timer_ = 0;
    const std::string phase = app_.get_coop_phase();
    auto [setup_key, setup_kwargs] = app_.get_coop_setup_hint_spec();
    const std::optional<CoopHintSpec> hint =
        coop_hint_to_restore(phase, {std::move(setup_key), std::move(setup_kwargs)}, app_.progress.coop_progress);
    if (hint) {
        _render_coop_hint(hint->key, hint->kwargs);
    } else {
        // No colour is passed, so the line keeps its present one, unlike clear_coop_hint, which
        // sets the muted colour.
        panel_.set_hint(std::string(), std::nullopt);
    }
}

void CoopPanelPresenter::show_hint_after_copy(bool first_invite) {
    const std::string_view key = coop_hint_after_copy(first_invite);
    // Has to precede the new timer, because showing a hint cancels the pending one. A second copy
    // after 1000 ms therefore gets its own full 2500 ms.
    show_coop_hint(key);
    if (first_invite) return;
    // The copied key was not written to the record, so the restore finds the hint that was
    // remembered before the copy.
    flash_timer_ = scheduler_->after(COOP_COPIED_FLASH_MS, [this] { _restore_coop_last_hint_or_blank(); });
}

// ---------------------------------------------------------------- the handlers

void CoopPanelPresenter::_on_coop_role_change(const std::string& label) {
    const TranslateFields translate = translator();
    const std::string role = coop_role_from_label(label, translate);
    // The role already in force keeps its session: nothing to reset.
    if (role == coop_role_or_organizer(app_.get_coop_role())) return;
    // Asks only when there is a roster or results to lose; otherwise the role changes at once.
    if (modes::coop::coop_record_holds_roster_or_results(app_.progress.coop_progress)) {
        const bool reset =
            ui::askyesno(tr("msgbox_confirm_title"), app_.tr("coop_role_change_confirm", {{"role", label}}),
                         app_.threads.root.data());
        // The box ran its own event loop: the session may have moved on meanwhile.
        if (!reset || role == coop_role_or_organizer(app_.get_coop_role())) {
            // The menu already shows the label just picked, so it is set back to the role in
            // force.
            _refresh_coop_role_menu_values();
            return;
        }
    }
    app_.coop.coop_mode_active = true;
    app_._coop_reset_to_setup(role);
}

void CoopPanelPresenter::_on_coop_player_count_change(const std::string& label) {
    const TranslateFields translate = translator();
    const int count = coop_player_count_from_label(label, translate);
    // Kept on the hub even without a session, so the menu can show it again; a record, when there
    // is one, gets the same count and is saved.
    app_.coop.coop_player_count_selection = count;
    if (app_.progress.coop_progress.is_object()) {
        app_.progress.coop_progress["player_count"] = count;
        app_.save_tournament();
    }
    app_._coop_refresh_ui();
}

void CoopPanelPresenter::_on_coop_apply_code() {
    // Trimmed as the apply button's rule trims it, so a field of blanks sends nothing.
    const std::string code = values::trim(panel_.code_text());
    if (code.empty()) return;
    app_.on_coop_apply_code(code);
    panel_.clear_code();
}

void CoopPanelPresenter::_on_coop_sync_code() {
    // Read before the sync call, which may change the record this answer depends on, such as by
    // giving it a session id.
    const bool first_invite =
        coop_sync_is_first_invite(app_.get_coop_role(), app_.get_coop_phase(), app_.progress.coop_progress);
    // Only a code that reached the clipboard is confirmed on the hint line, and only then kept.
    if (!app_.on_coop_sync_code()) return;
    show_hint_after_copy(first_invite);
}

}  // namespace quelvar::app::tournament
