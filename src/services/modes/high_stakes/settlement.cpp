/*
 * Turns a finished race into a new progress record plus the facts its result message needs. The
 * record is normalised first, then target, stake and multiplier give the credits moved, and these
 * feed the history row, the last result, the flags and the bust stamp. All changes go into a copy
 * of the layer record, which is written back once at the end so that the wallet reaches both
 * layers. The arguments are left untouched, and the caller has to store the returned progress.
 */
#include "services/modes/high_stakes/settlement.h"

#include <algorithm>

#include "config/constants.h"
#include "core/values.h"
#include "services/modes/high_stakes/recovery.h"
#include "services/modes/high_stakes/stored_values.h"

namespace quelvar::modes::high_stakes {

namespace {

using values::is_truthy;
using values::member;

std::string row_name_or_dash(const ordered_json& package, const char* key) {
    const std::string name = stored::text(member(member(package, key), "Name"));
    return name.empty() ? std::string("-") : name;
}

}  // namespace

std::optional<HighStakesSettlementOutcome> settle_high_stakes_round(
    const ordered_json& progress, const std::optional<HighStakesRoundContext>& context,
    const ordered_json& finish_position, bool abandoned, bool game_up, const HighStakesReadContext& ctx) {
    if (!context || !is_truthy(context->round)) return std::nullopt;
    const LayerId layer = context->layer;
    const ordered_json& round = context->round;
    // Normalising puts both layer records in place, which the lookup below relies on: operator[]
    // on a const object needs its key to exist. layer_record refers into this copy, so it must
    // stay unchanged until the end.
    const ordered_json current = get_normalized_high_stakes_progress(progress, ctx);
    const ordered_json& layer_record = current[std::string(layer_name(layer))];

    HighStakesSettlementOutcome outcome;
    HighStakesSettlement& settlement = outcome.settlement;
    settlement.abandoned = abandoned;
    settlement.finish_position = finish_position;
    settlement.normalized_layer_id = layer;
    // The flags are read before anything is updated, so that a caller can tell one raised by this
    // round from one that was already set.
    settlement.previous_chip_unlocked = is_truthy(member(member(current, "silver"), "chip_unlocked"));
    settlement.previous_gold_goal_reached = is_truthy(member(layer_record, "gold_goal_reached"));

    // The target the round was opened with comes first; the layer's current selection only fills
    // in when the round has none.
    std::string target_key = stored::key_text(member(round, "target_key"));
    if (target_key.empty()) target_key = stored::key_text(member(layer_record, "selected_target"));
    if (target_key.empty()) target_key = DEFAULT_HIGH_STAKES_TARGET;
    const std::int64_t stake = stored::whole_at_least_zero(member(round, "stake_value"));
    const ordered_json package =
        get_normalized_high_stakes_race_package(member(round, "race_package"), ctx.season_date);
    const double multiplier =
        high_stakes_payout_multiplier(get_high_stakes_target_definitions(ctx.tuning, layer), target_key);
    const std::int64_t threshold = get_high_stakes_target_finish_threshold(target_key);

    // A place counts from 1: 0 or a negative value is no place a race gives, and would otherwise
    // meet every target.
    std::optional<std::int64_t> finish_value = values::to_int(finish_position);
    if (finish_value && *finish_value < 1) {
        outcome.refused_finish_value = finish_value;
        finish_value.reset();
    }
    // Without a readable place the round is lost. With a threshold of 3, places 1 to 3 win and 4
    // loses.
    const bool win = !abandoned && finish_value && *finish_value <= threshold;
    // The payout includes the stake, which is still in the balance at this point: 1000 at 2.5 pays
    // 2500 and moves the balance by +1500, while a loss moves it by -1000.
    const auto payout = stored::whole_credits(static_cast<double>(stake) * multiplier);
    const std::int64_t net_delta = win ? payout - stake : -stake;
    const std::int64_t old_balance = stored::whole_at_least_zero(member(layer_record, "balance"));
    // A loss larger than the wallet stops at 0, as with 300 held and 500 staked.
    const std::int64_t new_balance =
        std::max<std::int64_t>(0, stored::whole(member(layer_record, "balance")) + net_delta);
    // The whole payout is added, stake included; a loss leaves the total as it was.
    const std::int64_t total_earned =
        std::max<std::int64_t>(0, stored::whole(member(layer_record, "total_earned")) + (win ? payout : 0));
    const std::string payout_text = format_high_stakes_credit_amount(win ? payout : -stake);
    std::string finish_text = "-";
    if (abandoned)
        finish_text = ctx.tr ? ctx.tr("tournament_status_dnf", {}) : std::string("tournament_status_dnf");
    else if (finish_value)
        finish_text = "#" + std::to_string(*finish_value);

    ordered_json history = get_normalized_high_stakes_history_rows(member(layer_record, "history_rows"), ctx);
    history.insert(history.begin(), ordered_json{{"finish", finish_text},
                                                 {"stake_value", stake},
                                                 {"target_key", target_key},
                                                 {"delta", payout_text},
                                                 {"positive", win},
                                                 {"abandoned", abandoned}});
    // The newest row was put at the front, so cutting from the end drops the oldest.
    if (history.size() > static_cast<std::size_t>(config::HISTORY_ROWS_LIMIT))
        history.erase(history.begin() + config::HISTORY_ROWS_LIMIT, history.end());
    const std::string sun = stored::text(member(package, "sun"));
    const ordered_json last_result = {{"finished", finish_text},
                                      {"target_key", target_key},
                                      {"payout", payout_text},
                                      {"time", sun.empty() ? std::string("-") : sun},
                                      {"weather", row_name_or_dash(package, "weather")},
                                      {"track", row_name_or_dash(package, "track")},
                                      {"car", row_name_or_dash(package, "car")},
                                      {"abandoned", abandoned}};

    // Winning is not enough: at a multiplier of 1 the net is 0 and nothing is held back. When it
    // is set, the screen keeps the balance and stake from before the settlement.
    outcome.race_return = win && net_delta > 0 && game_up;
    if (outcome.race_return) outcome.deferred = {old_balance, stake};

    // Starting from a copy keeps the keys that are not set below, such as the selected target.
    ordered_json updated = layer_record;
    updated["balance"] = new_balance;
    updated["total_earned"] = total_earned;
    updated["stake_value"] = 0;
    updated["history_rows"] = std::move(history);
    updated["last_result"] = last_result;
    // Either flag stays true once raised, even if the balance later falls under its total. Only
    // the settled layer's own flag can change here.
    if (layer == LayerId::silver)
        updated["chip_unlocked"] =
            is_truthy(member(layer_record, "chip_unlocked")) || new_balance >= ctx.tuning.silver_chip_unlock_total;
    else
        updated["gold_goal_reached"] =
            settlement.previous_gold_goal_reached || new_balance >= ctx.tuning.gold_goal_total;
    // The flag and the time are set together, since the recovery wait needs a balance of 0 and a
    // bust time; a positive balance clears both.
    updated["is_busted"] = new_balance <= 0;
    updated["last_busted_at"] = new_balance <= 0 ? ordered_json(format_high_stakes_bust_time(ctx.now)) : ordered_json();
    updated["active_round"] = nullptr;
    // With the package emptied, the next round has to begin with a new spin before it can start.
    updated["race_package"] = get_default_high_stakes_race_package();
    updated["gacha_comment_entry"] = nullptr;

    // The write normalises again and would apply a due grant. A bust stamped from the same clock
    // is less than a second old there, so the fresh wait is kept.
    outcome.progress = write_high_stakes_layer(current, updated, layer, ctx);
    settlement.is_win = win;
    settlement.payout_text = payout_text;
    settlement.net_delta = net_delta;
    settlement.new_balance = new_balance;
    return outcome;
}

}  // namespace quelvar::modes::high_stakes
