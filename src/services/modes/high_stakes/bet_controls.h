#pragma once
// The stake and target of the next bet: the lock that keeps them fixed, and the changes the bet
// panel's buttons ask for. A change answers the new layer record for the caller to write back and
// save; nothing means there is nothing to write or save (locked, unknown key, no change).
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "services/modes/high_stakes/tuning.h"

namespace quelvar::modes::high_stakes {

using ordered_json = nlohmann::ordered_json;

// The stake and target of the active layer may not change: gold shown while disabled, the slot
// animation running, no complete drawn race on the layer, or a round open on either layer.
// `progress` is normalised.
bool are_high_stakes_bet_controls_locked(const ordered_json& progress, bool spin_animation_active,
                                         const HighStakesTuning& tuning);

// The largest stake the layer record allows now: the smaller of its balance and the layer's
// largest stake.
std::int64_t high_stakes_stake_cap(const ordered_json& layer_record, LayerId layer, const HighStakesTuning& tuning);

// The target (trimmed, lower-cased) as the layer's next; nothing when locked, unknown or already
// selected.
[[nodiscard]] std::optional<ordered_json> select_high_stakes_target(const ordered_json& layer_record, LayerId layer,
                                                                    const ordered_json& target_key, bool locked,
                                                                    const HighStakesTuning& tuning);
// Step "10", "100" or "1000" adds the layer's amount for that button, "max" sets the cap; the
// stake never passes the cap. Nothing when locked, the cap is 0, the key or its amount is not a
// step, or the stake would not change.
[[nodiscard]] std::optional<ordered_json> adjust_high_stakes_stake(const ordered_json& layer_record, LayerId layer,
                                                                   const ordered_json& step_key, bool locked,
                                                                   const HighStakesTuning& tuning);
// The stake is below the cap (the lock is not asked).
bool can_increase_high_stakes_stake(const ordered_json& layer_record, LayerId layer, const HighStakesTuning& tuning);
// Stake 0; nothing when locked or already 0.
[[nodiscard]] std::optional<ordered_json> clear_high_stakes_stake(const ordered_json& layer_record, bool locked);

}  // namespace quelvar::modes::high_stakes
