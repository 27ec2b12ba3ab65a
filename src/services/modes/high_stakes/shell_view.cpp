/*
 * Gathers everything the high-stakes screen shows for the active layer into one view, without
 * changing the record. Target and stake come from the open round or, without one, from the layer's
 * selection; deferred values then replace the stored balance and stake. Amounts, labels and button
 * states are derived from these after the replacement, so they agree while a result message is
 * pending. The record is not normalised as a whole here: round, last result, package and history
 * are each normalised as they are read.
 */
#include "services/modes/high_stakes/shell_view.h"

#include <algorithm>

#include "core/values.h"
#include "services/modes/credits.h"
#include "services/modes/high_stakes/bet_controls.h"
#include "services/modes/high_stakes/recovery.h"
#include "services/modes/high_stakes/stored_values.h"

namespace quelvar::modes::high_stakes {

using values::is_truthy;
using values::member;

HighStakesShellView build_high_stakes_shell_view(const ordered_json& progress, const HighStakesShellFlags& flags,
                                                 const HighStakesDeferredValues& deferred,
                                                 const HighStakesReadContext& ctx) {
    const HighStakesTuning& tuning = ctx.tuning;
    // Without a translation function the key itself is shown.
    const auto tr = [&ctx](std::string_view key) { return ctx.tr ? ctx.tr(key, {}) : std::string(key); };
    HighStakesShellView view;
    const LayerId layer = get_current_high_stakes_layer_id(progress);
    const bool is_gold = layer == LayerId::gold;
    const ordered_json& layer_record = member(progress, layer_name(layer));
    const ordered_json round =
        get_normalized_high_stakes_active_round(member(layer_record, "active_round"), layer, ctx);

    std::string target_key;
    std::int64_t stake = 0;
    // A placed stake is shown as it was placed, while a stake still being chosen is capped at the
    // layer's maximum bet. With a cap of 5000, a stored 8000 shows as 8000 in an open round and as
    // 5000 otherwise.
    if (is_truthy(round)) {
        target_key = stored::key_text(member(round, "target_key"));
        if (target_key.empty()) target_key = stored::key_text(member(layer_record, "selected_target"));
        stake = stored::whole_at_least_zero(member(round, "stake_value"));
    } else {
        target_key = stored::key_text(member(layer_record, "selected_target"));
        stake = std::max<std::int64_t>(0, std::min(stored::whole(member(layer_record, "stake_value")),
                                                   get_high_stakes_max_bet_for_layer(tuning, layer)));
    }
    if (target_key.empty()) target_key = DEFAULT_HIGH_STAKES_TARGET;
    // This has to come before the potential win is computed, so that stake and win on screen
    // belong together; settling has already set the stored stake to 0.
    if (deferred.stake) stake = *deferred.stake;
    const double multiplier =
        high_stakes_payout_multiplier(get_high_stakes_target_definitions(tuning, layer), target_key);
    const std::int64_t raw_balance = stored::whole_at_least_zero(member(layer_record, "balance"));
    const std::int64_t balance = deferred.balance.value_or(raw_balance);
    const std::int64_t goal = get_high_stakes_goal_for_layer(tuning, layer);
    const auto potential_win = stored::whole_credits(static_cast<double>(stake) * multiplier);
    const ordered_json last_result = get_normalized_high_stakes_last_result(member(layer_record, "last_result"), ctx);
    const ordered_json package =
        get_normalized_high_stakes_race_package(member(layer_record, "race_package"), ctx.season_date);
    // The recovery status is taken from the stored balance, not the deferred one.
    const HighStakesRecoveryStatus recovery =
        get_high_stakes_recovery_status(layer_record, layer, progress, ctx.now, tuning, ctx.tr);

    // A chosen stake is shown as already set aside: 5000 with 1200 staked reads 3800 under the
    // "available" label. The progress bar below still gets the full 5000.
    const std::int64_t effective_balance = std::max<std::int64_t>(0, balance - stake);
    view.balance_label_key = stake > 0 ? "high_stakes_available_label" : "high_stakes_balance_label";
    view.balance_display = group_thousands(stake > 0 ? effective_balance : balance);
    // The wait is shown only while it is running; a grant that is due shows nothing here, and a
    // deferred balance above 0 hides the text too.
    if (recovery.eligible && balance <= 0 && !recovery.should_grant) {
        const std::string text = values::trim(recovery.display_text);
        // A text that brings its own opening bracket is kept, so brackets are not doubled: "+500
        // cr in 7 hours" becomes "(+500 cr in 7 hours)".
        if (!text.empty()) view.recovery_display = text.front() == '(' ? text : "(" + text + ")";
    }
    view.progress_value = balance;
    view.progress_goal = goal;
    view.gold_club_locked = flags.gold_club_locked;
    view.goal_display = group_thousands(goal);
    view.club_button_display = tr(is_gold ? "high_stakes_return_to_silver" : "high_stakes_gold_club");
    view.stake_value = group_thousands(stake);
    // This is the full payout with the stake in it, not the gain.
    view.round_win_if = format_high_stakes_credit_amount(potential_win);

    const std::string finished = stored::text(member(last_result, "finished"));
    view.last_finished = finished.empty() ? std::string("-") : finished;
    const std::string last_target_key = stored::key_text(member(last_result, "target_key"));
    view.last_target =
        last_target_key.empty() ? std::string("-") : get_high_stakes_target_label(last_target_key, ctx.tr);
    const std::string payout = stored::text(member(last_result, "payout"));
    view.last_payout = payout.empty() ? std::string("-") : payout;
    view.history_rows = get_normalized_high_stakes_history_rows(member(layer_record, "history_rows"), ctx);
    view.preview_display_values = build_high_stakes_preview_display_values(package, tr);

    const bool package_ready = is_high_stakes_race_package_ready(package);
    const bool layer_playable = is_high_stakes_layer_enabled(tuning, layer);
    // The operations refuse a round open on either layer; the buttons must say the same.
    const bool round_open = is_high_stakes_round_open_on_any_layer(progress);
    // Any of these flags means a launch or a race is under way, which blocks both buttons.
    const bool launch_idle =
        !flags.prelaunch_steam_check_in_progress && !flags.pending_stage_start && !flags.awaiting_race_result;
    // Spin needs a package that is not ready and start needs one that is, so the two are never
    // enabled together.
    view.spin_enabled = layer_playable && flags.has_content_pool && !flags.spin_animation_active && !package_ready &&
                        !round_open && launch_idle;
    // Staking the whole balance is allowed: 500 of 500 can start, although the available amount
    // then reads 0. The comparison uses the full balance, because the reduced one has the stake
    // taken off already.
    view.start_enabled = layer_playable && package_ready && stake > 0 && stake <= balance && !round_open &&
                         !flags.spin_animation_active && launch_idle;
    view.active_layer = layer;
    view.gold_shell_playable = is_gold && tuning.gold_enabled;
    // Gold can be the active layer while it is disabled; the message then covers the screen, and
    // in other cases it stays at its default.
    if (is_gold && !tuning.gold_enabled) view.overlay_message = tr("high_stakes_gold_shell_message");
    view.bet_controls_locked = are_high_stakes_bet_controls_locked(progress, flags.spin_animation_active, tuning);
    // This looks at the stake stored in the layer record, so a deferred stake has no effect on it.
    view.can_increase_stake = can_increase_high_stakes_stake(layer_record, layer, tuning);
    return view;
}

}  // namespace quelvar::modes::high_stakes
