// The bet of the next high-stakes round: its stake and target on the active layer, the lock that
// keeps them fixed, and the shell view of the active layer that the screen reads.
#include <string>

#include "app/hub/quelvar_app.h"
#include "core/values.h"
#include "services/modes/high_stakes/bet_controls.h"
#include "services/modes/high_stakes/shell_view.h"

namespace quelvar::app {

namespace hs = modes::high_stakes;

// ---------------------------------------------------------------- the lock

bool HighStakesModeMixin::are_high_stakes_bet_controls_locked() const {
    // The read reports missing values instead of throwing, and missing values count as locked.
    // change_high_stakes_bet relies on that: it asks this lock first and calls the throwing
    // get_high_stakes_tuning only afterwards.
    const hs::HighStakesTuningRead read = read_high_stakes_tuning();
    if (!read.tuning) return true;
    // The rule gets the normalised record of both layers, not just the active one, because a round
    // open on either layer holds the lock.
    return hs::are_high_stakes_bet_controls_locked(get_current_high_stakes_progress(),
                                                   self().high_stakes.high_stakes_spin_animation_active, *read.tuning);
}

// ---------------------------------------------------------------- stake and target

void HighStakesModeMixin::select_high_stakes_target(std::string_view target_key) {
    // The rule only proposes a changed record; the lock, the storing and the save belong to
    // change_high_stakes_bet. Capturing by reference is enough, since the callback runs before
    // that call returns.
    change_high_stakes_bet([&](const ordered_json& record, hs::LayerId layer, const hs::HighStakesTuning& tuning) {
        return hs::select_high_stakes_target(record, layer, ordered_json(std::string(target_key)), false, tuning);
    });
}

void HighStakesModeMixin::adjust_high_stakes_stake(std::string_view step_key) {
    change_high_stakes_bet([&](const ordered_json& record, hs::LayerId layer, const hs::HighStakesTuning& tuning) {
        return hs::adjust_high_stakes_stake(record, layer, ordered_json(std::string(step_key)), false, tuning);
    });
}

bool HighStakesModeMixin::can_increase_high_stakes_stake(std::string_view layer_id) const {
    const hs::HighStakesTuningRead read = read_high_stakes_tuning();
    if (!read.tuning) return false;
    // `id` is the resolved layer, so the rule and the record agree even when `layer_id` is empty
    // and the active layer was taken.
    const auto [record, id] = get_high_stakes_progress_for_layer(layer_id);
    return hs::can_increase_high_stakes_stake(record, hs::layer_from_text(id), *read.tuning);
}

void HighStakesModeMixin::clear_high_stakes_stake() {
    // Clearing needs neither layer nor tuning, yet it takes the same path as the other bet
    // changes, so an open round's stake cannot be cleared here.
    change_high_stakes_bet([](const ordered_json& record, hs::LayerId, const hs::HighStakesTuning&) {
        return hs::clear_high_stakes_stake(record, false);
    });
}

void HighStakesModeMixin::change_high_stakes_bet(const HighStakesBetChange& change) {
    // Nothing moves while the lock holds: the bet of an open round, a spin or a missing draw.
    if (are_high_stakes_bet_controls_locked()) return;
    // The layer is resolved once and its id is reused for the write below, so the change goes back
    // to the layer it was computed from.
    const auto [record, id] = get_high_stakes_progress_for_layer();
    const std::optional<ordered_json> changed = change(record, hs::layer_from_text(id), get_high_stakes_tuning());
    // No answer from the rule means no change: nothing is stored, redrawn or saved.
    if (!changed) return;
    // Storing also refreshes the shell view, but it does not save. The save has to follow it, or
    // the file would keep the previous bet.
    set_high_stakes_progress_for_layer(*changed, id);
    self().save_tournament();
}

// ---------------------------------------------------------------- the shell view

void HighStakesModeMixin::refresh_high_stakes_shell_state() {
    QuelvarApp& app = self();
    // While start-up defers refreshes, the view fields keep their present values; code that reads
    // them in that phase does not see the held record's state.
    if (app.defer_startup_refresh("refresh_high_stakes_shell_state")) return;
    const hs::HighStakesTuningRead read = read_high_stakes_tuning();
    // Without tuning the view keeps what it last showed, and the screen is not told to update.
    if (!read.tuning) return;
    // The context refers to the tuning inside `read`, so `read` has to stay alive until the view
    // is built.
    const hs::HighStakesReadContext ctx = high_stakes_read_context(*read.tuning);
    // This normalised copy feeds the view only. The held record is not written here, so a refresh
    // changes no progress.
    const ordered_json progress = hs::get_normalized_high_stakes_progress(app.progress.high_stakes_progress, ctx);

    state::HighStakesView& v = app.high_stakes;
    hs::HighStakesShellFlags flags;
    flags.spin_animation_active = v.high_stakes_spin_animation_active;
    flags.prelaunch_steam_check_in_progress = app.launch.prelaunch_steam_check_in_progress;
    flags.pending_stage_start = app.launch.pending_stage_start;
    flags.awaiting_race_result = app.tournament.awaiting_race_result;
    const ordered_json& pool = app.tournament.pool.json();
    // A kind counts only when its rows are a non-empty array. With cars and tracks present but an
    // empty weather list, has_content_pool is false.
    const auto filled = [&pool](const char* kind) {
        const ordered_json& rows = values::member(pool, kind);
        return rows.is_array() && !rows.empty();
    };
    flags.has_content_pool = filled("car") && filled("track") && filled("weather");
    // The unlock is asked for the preset in force, which is "pro" when the selected one is not a
    // known preset id.
    flags.gold_club_locked = !app.is_gold_unlocked_for_preset("high_stakes", get_active_high_stakes_preset());
    // The whole view is built before the first field below is assigned, so an exception in the
    // build leaves the previous view intact.
    const hs::HighStakesShellView view = hs::build_high_stakes_shell_view(
        progress, flags, {v._hs_deferred_ui_balance, v._hs_deferred_ui_stake}, ctx);

    v.high_stakes_balance_label_key = view.balance_label_key;
    v.high_stakes_progress_value = view.progress_value;
    v.high_stakes_progress_goal = view.progress_goal;
    // open_high_stakes_gold_club tests this stored value, so the club button goes by the last
    // refresh. A change that opens the club needs a refresh before the button responds.
    v.high_stakes_gold_club_locked = view.gold_club_locked;
    // Each text is set only when it changed: a listener hears a real change, never a rewrite.
    const auto put = [](Observable<std::string>& variable, const std::string& text) {
        if (variable.get() != text) variable.set(text);
    };
    put(v.high_stakes_balance_display, view.balance_display);
    put(v.high_stakes_recovery_display, view.recovery_display);
    put(v.high_stakes_goal_display, view.goal_display);
    put(v.high_stakes_club_button_display, view.club_button_display);
    put(v.high_stakes_stake_value, view.stake_value);
    put(v.high_stakes_round_win_if, view.round_win_if);
    put(v.high_stakes_last_finished, view.last_finished);
    put(v.high_stakes_last_target, view.last_target);
    put(v.high_stakes_last_payout, view.last_payout);
    v.high_stakes_history_rows = view.history_rows;
    v.high_stakes_preview_display_values = view.preview_display_values;
    v.high_stakes_spin_enabled = view.spin_enabled;
    v.high_stakes_start_enabled = view.start_enabled;
    v.high_stakes_active_layer = std::string(hs::layer_name(view.active_layer));
    v.high_stakes_gold_shell_playable = view.gold_shell_playable;
    v.high_stakes_overlay_message = view.overlay_message;
    // This copy is for the screen. change_high_stakes_bet works the lock out afresh, so a stale
    // value here does not let a bet through.
    v.high_stakes_bet_controls_locked = view.bet_controls_locked;
    v.high_stakes_can_increase_stake = view.can_increase_stake;
    // Comes last, so that the screen reads fields that all stem from the same record.
    app.update_high_stakes_shell();
}

}  // namespace quelvar::app
