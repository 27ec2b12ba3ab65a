/*
 * Offers fixed balance changes for a layer and applies one to the active layer. A key is looked up
 * in the same action list that supplies the labels, which gives the delta for the balance change.
 * That change starts from a normalised record, updates the active layer and the shared balance,
 * and normalises again. The outcome also holds the unlock flags from before the change, so they
 * can be compared with the new record.
 */
#include "services/modes/high_stakes/cheats.h"

#include <algorithm>

#include "core/values.h"
#include "services/modes/high_stakes/labels.h"
#include "services/modes/high_stakes/recovery.h"
#include "services/modes/high_stakes/stored_values.h"

namespace quelvar::modes::high_stakes {

using values::is_truthy;
using values::member;

namespace {
// Paired by index with the step values, so both arrays must keep the same order.
constexpr std::array<const char*, 4> kCheatKeys = {"plus_small", "plus_large", "minus_small", "minus_large"};
}

std::array<std::int64_t, 4> get_high_stakes_cheat_step_values(LayerId layer) {
    if (layer == LayerId::gold) return {50000, 100000, -50000, -100000};
    return {5000, 10000, -5000, -10000};
}

std::vector<HighStakesCheatAction> get_high_stakes_cheat_actions(LayerId layer) {
    std::vector<HighStakesCheatAction> actions = {{"reset", "reset HS", std::nullopt}};
    const auto steps = get_high_stakes_cheat_step_values(layer);
    for (std::size_t i = 0; i < steps.size(); ++i)
        actions.push_back({kCheatKeys[i], format_high_stakes_cheat_delta_label(steps[i]), steps[i]});
    return actions;
}

std::optional<std::int64_t> high_stakes_cheat_delta(const ordered_json& action_key, LayerId layer) {
    const std::string key = stored::key_text(action_key);
    // The reset carries no delta, so it gives the same empty answer as an unknown key; a caller
    // has to recognise "reset" by its key.
    for (const HighStakesCheatAction& action : get_high_stakes_cheat_actions(layer))
        if (action.key == key) return action.delta.value_or(0) == 0 ? std::nullopt : action.delta;
    return std::nullopt;
}

std::optional<HighStakesCheatOutcome> adjust_high_stakes_balance_by_cheat(const ordered_json& progress,
                                                                          std::int64_t delta,
                                                                          const HighStakesReadContext& ctx) {
    const ordered_json current = get_normalized_high_stakes_progress(progress, ctx);
    const LayerId layer = get_current_high_stakes_layer_id(current);
    const std::string layer_key(layer_name(layer));
    // The object test comes first because operator[] on a const json value requires the key to
    // exist.
    ordered_json record = member(current, layer_key).is_object() ? current[layer_key] : ordered_json::object();

    HighStakesCheatOutcome outcome;
    outcome.layer = layer;
    outcome.previous_chip_unlocked = is_truthy(member(member(current, "silver"), "chip_unlocked"));
    outcome.previous_gold_goal_reached = is_truthy(member(member(current, "gold"), "gold_goal_reached"));
    const std::int64_t balance = stored::whole_at_least_zero(member(record, "balance"));
    const std::int64_t total_earned = stored::whole_at_least_zero(member(record, "total_earned"));
    // The balance stops at 0: 3000 with a delta of -5000 gives 0, and a further -5000 is then no
    // change and returns nothing.
    const std::int64_t new_balance = std::max<std::int64_t>(0, balance + delta);
    if (new_balance == balance) return std::nullopt;
    const std::int64_t stake = stored::whole_at_least_zero(member(record, "stake_value"));

    record["balance"] = new_balance;
    // A lower balance pulls the stake down with it: stake 4000 with a new balance of 2000 becomes
    // at most 2000.
    record["stake_value"] =
        std::max<std::int64_t>(0, std::min({stake, new_balance, get_high_stakes_max_bet_for_layer(ctx.tuning, layer)}));
    record["is_busted"] = new_balance == 0;
    record["last_busted_at"] = new_balance == 0 ? ordered_json(format_high_stakes_bust_time(ctx.now)) : ordered_json();
    // Gains count in full towards the earned total; a negative delta adds 0, so taking credits
    // away does not reduce it.
    record["total_earned"] = std::max<std::int64_t>(0, total_earned + std::max<std::int64_t>(0, delta));
    // Both flags latch: once set they stay set, even if the balance later falls below the
    // threshold.
    if (layer == LayerId::gold)
        record["gold_goal_reached"] =
            is_truthy(member(record, "gold_goal_reached")) || new_balance >= ctx.tuning.gold_goal_total;
    else
        record["chip_unlocked"] =
            is_truthy(member(record, "chip_unlocked")) || new_balance >= ctx.tuning.silver_chip_unlock_total;

    ordered_json updated = current;
    // The top-level balance is written along with the layer's so that both agree when the record
    // is normalised.
    updated["balance"] = new_balance;
    updated[layer_key] = std::move(record);
    outcome.progress = get_normalized_high_stakes_progress(updated, ctx);
    // Read back instead of reusing new_balance, because normalising can add a recovery grant.
    outcome.new_balance = stored::whole_at_least_zero(member(outcome.progress, "balance"));
    return outcome;
}

}  // namespace quelvar::modes::high_stakes
