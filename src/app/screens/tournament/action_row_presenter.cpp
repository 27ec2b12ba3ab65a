/*
 * Carries hub state to the tournament's action row and clicks back to the hub. A refresh copies
 * the state into one plain input, has decide_action_row judge it, and turns the decision into a
 * view for the row. Texts that depend on the language alone are kept apart and must be loaded by
 * refresh_localization before a refresh can show them. The pending edit lives in the view state
 * shared with the screen, and the warning's click works from what the last refresh outside an edit
 * stored.
 */
#include "app/screens/tournament/action_row_presenter.h"

#include <tuple>

#include "app/hub/quelvar_app.h"
#include "config/config.h"
#include "ui/screens/tournament/action_row.h"

namespace quelvar::app::tournament {

namespace {

using ui::tournament::ActionButtonView;
using ui::tournament::ActionRowButton;
using ui::tournament::ActionRowView;

ActionRowButton to_row_button(ActionButton button) {
    switch (button) {
        case ActionButton::joker: return ActionRowButton::joker;
        case ActionButton::next_stage: return ActionRowButton::next_stage;
        case ActionButton::roll: return ActionRowButton::roll;
        case ActionButton::start_race: return ActionRowButton::start_race;
        case ActionButton::edit_save: return ActionRowButton::edit_save;
        case ActionButton::edit_cancel: return ActionRowButton::edit_cancel;
        case ActionButton::missing_content: return ActionRowButton::missing_content;
    }
    // Reached only by a value outside the enum, since each listed button returns above.
    return ActionRowButton::joker;
}

// The look's text_key is not carried over: the caller passes the finished text, and build_view
// translates the key itself for the next stage button.
ActionButtonView button_view(std::string text, const ActionButtonLook& look) {
    return {std::move(text), look.enabled, look.fill, look.hover, look.text_color};
}

// Flags come out sorted, as the set holds them: a slot "car" with flags b and a becomes {"car":
// ["a", "b"]}. No picks give an empty object, not null.
ordered_json exclusions_json(const std::map<std::string, std::set<std::string>>& edit) {
    ordered_json out = ordered_json::object();
    for (const auto& [slot, flags] : edit) {
        ordered_json list = ordered_json::array();
        for (const std::string& flag : flags) list.push_back(flag);
        out[slot] = std::move(list);
    }
    return out;
}

}  // namespace

// The handlers capture this presenter, which is why it cannot be copied; it must live as long as
// the row can still report clicks.
ActionRowPresenter::ActionRowPresenter(QuelvarApp& app, ui::tournament::ActionRow& row, TournamentViewState& view)
    : app_(app), row_(row), view_(view) {
    row_.set_on_click(ActionRowButton::joker, [this] { on_joker_click(); });
    row_.set_on_click(ActionRowButton::roll, [this] { on_roll_click(); });
    row_.set_on_click(ActionRowButton::start_race, [this] { on_start_race_click(); });
    row_.set_on_click(ActionRowButton::next_stage, [this] { on_next_stage_click(); });
    row_.set_on_click(ActionRowButton::edit_save, [this] { _on_edit_save(); });
    row_.set_on_click(ActionRowButton::edit_cancel, [this] { _on_edit_cancel(); });
    row_.set_on_click(ActionRowButton::missing_content, [this] { _on_warn_click(); });
}

// Order matters here: the co-op role and progress are read first, because the later branches use
// them to choose which further hub queries to make. Fields whose query is skipped keep the input's
// defaults.
ActionRowInput ActionRowPresenter::gather_input() {
    const auto& t = app_.tournament;
    ActionRowInput in;
    in.tournament_started = t.tournament_started;
    in.awaiting_race_result = t.awaiting_race_result;
    in.spin_animation_active = t.spin_animation_active;
    in.pending_stage_start = app_.launch.pending_stage_start;
    in.prelaunch_steam_check_in_progress = app_.launch.prelaunch_steam_check_in_progress;
    in.coop_mode_active = app_.coop.coop_mode_active;
    in.coop_progress = app_.progress.coop_progress;
    if (in.coop_mode_active) {
        in.coop_role = app_.get_coop_role();
        in.coop_phase = app_.get_coop_phase();
    }
    in.joker_locked_slots = t.joker_locked_slots;
    in.joker_committed_slots = t.joker_committed_slots;
    in.remaining_spins = t.remaining_spins;
    // A draw that is not an object, such as null, becomes an empty one, so the checks below simply
    // find nothing drawn.
    in.current_selection = t.current_selection.is_object() ? t.current_selection : ordered_json::object();
    in.spin_mode = t.spin_mode;
    in.joker_panel_active = t.joker_panel_active;
    in.content_scan_ok = app_.content.content_scan_ok;
    // The joker count is asked for only where the rules read it, in solo play with the joker spin
    // mode.
    if (!in.coop_mode_active && in.spin_mode == "joker") in.joker_available_count = app_.get_joker_available_count();
    if (in.coop_mode_active) {
        if (in.coop_role == "participant") {
            in.participant_ready_to_finish = app_.is_coop_participant_ready_to_finish();
        } else {
            // The local nickname stands in for the organizer's name only when the progress names
            // no first participant, so it is not fetched otherwise.
            if (first_participant_name(in.coop_progress).empty()) in.local_nickname = app_.get_local_nickname();
            in.all_results_received = in.coop_progress.is_object() && app_.coop_all_results_received(in.coop_progress);
        }
    }
    // The issues come from the hub's cache per drawn content: no rescan on every refresh.
    if (warning_selection_drawn(in.current_selection))
        in.selection_content_issues = !app_.get_selection_content_issues(in.current_selection).empty();
    in.custom_whitelist_mode = config::is_custom_whitelist(app_.get_whitelist_mode());
    in.edit_mode_active = view_.edit.edit_mode_active;
    return in;
}

void ActionRowPresenter::refresh() {
    const ActionRowInput in = gather_input();
    const ActionRowDecision decision = decide_action_row(in);
    // The selection and its flag are stored together, so the flag describes that very draw when
    // the warning is clicked. During an edit both stay as they were; the warning button is not in
    // the row then.
    if (!in.edit_mode_active) {
        warn_selection_ = in.current_selection;
        warn_selection_has_issues_ = decision.selection_has_issues;
    }
    decision_ = decision;
    row_.set_view(build_view(decision));
}

ActionRowView ActionRowPresenter::build_view(const ActionRowDecision& d) const {
    ActionRowView v;
    // The view's own default buttons are dropped first, so that the row holds just the decided
    // ones, in the decided order.
    v.packed.clear();
    for (const ActionButton button : d.packed) v.packed.push_back(to_row_button(button));
    v.joker = button_view(app_.get_joker_button_text(), joker_look(d.joker_enabled));
    v.roll = button_view(app_.get_roll_button_text(), roll_look(d.roll_enabled));
    v.start_race = button_view(texts_.start_race, start_look(d.start_enabled));
    // The look also picks the wording, finish or next stage, so it is needed before the text can
    // be translated.
    const ActionButtonLook next = next_stage_look(d.is_last_stage, d.next_stage_enabled);
    v.next_stage = button_view(app_.tr(next.text_key), next);
    v.edit_save = button_view(texts_.edit_save, edit_save_look());
    v.edit_cancel = button_view(texts_.edit_cancel, edit_cancel_look());
    v.warning_tooltip = texts_.warning_tooltip;
    return v;
}

void ActionRowPresenter::refresh_localization() {
    texts_ = {app_.tr("btn_start_race"), app_.tr("custom_whitelist_edit_save"), app_.tr("btn_cancel"),
              app_.tr("missing_content_window_title")};
    // Works on a copy of the row's present view, so buttons, colours and enabled states stay as
    // they are. The joker, roll and next stage texts follow the language only at the next
    // refresh().
    ActionRowView v = row_.view();
    v.start_race.text = texts_.start_race;
    v.edit_save.text = texts_.edit_save;
    v.edit_cancel.text = texts_.edit_cancel;
    v.warning_tooltip = texts_.warning_tooltip;
    row_.set_view(v);
}

void ActionRowPresenter::on_joker_click() { app_.activate_joker(); }
void ActionRowPresenter::on_roll_click() { app_.spin_gacha(); }
void ActionRowPresenter::on_start_race_click() { app_.launch_ac(); }

void ActionRowPresenter::on_next_stage_click() { app_.on_coop_next_stage(); }

void ActionRowPresenter::_on_edit_save() {
    // A failed save leaves the edit and its picks in place, so the player can try again or cancel.
    if (app_.save_whitelist_edit_changes(exclusions_json(view_.edit.active_edit_exclusions))) _on_edit_cancel();
}

void ActionRowPresenter::_on_edit_cancel() {
    std::ignore = cancel_exclusion_edit(view_);
    // Must come after the edit is dropped: the refresh reads edit_mode_active and would otherwise
    // pack Save and Cancel again.
    refresh();
}

void ActionRowPresenter::_on_warn_click() {
    // Uses the stored draw rather than the hub's present one, so the click answers for the warning
    // that the last refresh judged.
    if (warn_selection_has_issues_) {
        std::ignore = app_.ensure_selection_required_content(warn_selection_, true, "warn_button");
        return;
    }
    // The dialog's callback captures the app instead of this presenter, so it does not need the
    // presenter to be alive when it runs.
    QuelvarApp& app = app_;
    app_.show_missing_content_dialog({}, app_.content.content_scan_issues,
                                     [&app] { return app.ensure_required_local_content(true, "refresh_button"); });
}

}  // namespace quelvar::app::tournament
