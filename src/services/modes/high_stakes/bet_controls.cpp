/*
 * Decides whether the next bet may be edited and works out the edited layer record. The lock is
 * computed from the whole progress and handed to the target, add and clear functions as a plain
 * flag, so the caller asks for it first. Those functions copy the layer record, change one member
 * and return the copy, leaving the input untouched. The stake limit is shared by the add step and
 * by the check whether an increase is possible.
 */
#include "services/modes/high_stakes/bet_controls.h"

#include <algorithm>
#include <string>

#include "core/values.h"
#include "services/modes/high_stakes/progress_record.h"
#include "services/modes/high_stakes/stored_values.h"

namespace quelvar::modes::high_stakes {

using values::member;

bool are_high_stakes_bet_controls_locked(const ordered_json& progress, bool spin_animation_active,
                                         const HighStakesTuning& tuning) {
    const LayerId layer = get_current_high_stakes_layer_id(progress);
    if (layer == LayerId::gold && !tuning.gold_enabled) return true;
    if (spin_animation_active) return true;
    // Without a ready race there is nothing to bet on, so the package of the active layer alone
    // decides here, while the round test below looks at both layers.
    if (!is_high_stakes_race_package_ready(member(member(progress, layer_name(layer)), "race_package"))) return true;
    return is_high_stakes_round_open_on_any_layer(progress);
}

std::int64_t high_stakes_stake_cap(const ordered_json& layer_record, LayerId layer, const HighStakesTuning& tuning) {
    return std::min(stored::whole_at_least_zero(member(layer_record, "balance")),
                    get_high_stakes_max_bet_for_layer(tuning, layer));
}

std::optional<ordered_json> select_high_stakes_target(const ordered_json& layer_record, LayerId layer,
                                                      const ordered_json& target_key, bool locked,
                                                      const HighStakesTuning& tuning) {
    if (locked) return std::nullopt;
    const std::string key = stored::key_text(target_key);
    // The definitions belong to the layer, so a key that another layer offers is still refused
    // here if this one lacks it.
    if (!target_multiplier(get_high_stakes_target_definitions(tuning, layer), key)) return std::nullopt;
    if (stored::key_text(member(layer_record, "selected_target")) == key) return std::nullopt;
    ordered_json updated = layer_record.is_object() ? layer_record : ordered_json::object();
    updated["selected_target"] = key;
    return updated;
}

std::optional<ordered_json> adjust_high_stakes_stake(const ordered_json& layer_record, LayerId layer,
                                                     const ordered_json& step_key, bool locked,
                                                     const HighStakesTuning& tuning) {
    if (locked) return std::nullopt;
    const std::string key = stored::key_text(step_key);
    const std::int64_t cap = high_stakes_stake_cap(layer_record, layer, tuning);
    // A balance of 0 gives a cap of 0, so even "max" changes nothing.
    if (cap <= 0) return std::nullopt;
    const std::int64_t current = stored::whole_at_least_zero(member(layer_record, "stake_value"));
    std::int64_t stake = cap;
    if (key != "max") {
        const std::int64_t step =
            bet_step_for_key(get_high_stakes_bet_step_values_for_layer(tuning, layer), key).value_or(0);
        if (step <= 0) return std::nullopt;
        // Stake 950 with step 100 and cap 1000 gives 1000, not 1050. A stored stake above the cap
        // comes down to it.
        stake = std::min(current + step, cap);
    }
    // At the cap another press yields the same stake, and returning nothing spares the caller a
    // save.
    if (stake == current) return std::nullopt;
    ordered_json updated = layer_record.is_object() ? layer_record : ordered_json::object();
    updated["stake_value"] = stake;
    return updated;
}

bool can_increase_high_stakes_stake(const ordered_json& layer_record, LayerId layer, const HighStakesTuning& tuning) {
    const std::int64_t cap = high_stakes_stake_cap(layer_record, layer, tuning);
    return cap > 0 && stored::whole_at_least_zero(member(layer_record, "stake_value")) < cap;
}

std::optional<ordered_json> clear_high_stakes_stake(const ordered_json& layer_record, bool locked) {
    if (locked || stored::whole_at_least_zero(member(layer_record, "stake_value")) == 0) return std::nullopt;
    ordered_json updated = layer_record;
    updated["stake_value"] = 0;
    return updated;
}

}  // namespace quelvar::modes::high_stakes
