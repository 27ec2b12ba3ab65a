#pragma once
// The developer balance actions: fixed steps per layer, their labels, and moving the active
// layer's balance by one of them with the stake re-capped, the bust state and the goal flags
// brought up to date.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/modes/high_stakes/progress_record.h"

namespace quelvar::modes::high_stakes {

using ordered_json = nlohmann::ordered_json;

// plus_small, plus_large, minus_small, minus_large: 5k, 10k on silver; 50k, 100k on gold.
std::array<std::int64_t, 4> get_high_stakes_cheat_step_values(LayerId layer);

struct HighStakesCheatAction {
    std::string key;                    // "reset", "plus_small", "plus_large", "minus_small", "minus_large"
    std::string text;                   // "reset HS", "+5k", ...
    std::optional<std::int64_t> delta;  // none for the reset
    bool operator==(const HighStakesCheatAction&) const = default;
};
// The five actions of the layer, reset first.
std::vector<HighStakesCheatAction> get_high_stakes_cheat_actions(LayerId layer);
// The delta of the action named by `action_key` (trimmed, lower-cased); nothing for the reset,
// an unknown or an empty key.
std::optional<std::int64_t> high_stakes_cheat_delta(const ordered_json& action_key, LayerId layer);

struct [[nodiscard]] HighStakesCheatOutcome {
    ordered_json progress;  // normalised
    LayerId layer = LayerId::silver;
    std::int64_t new_balance = 0;
    bool previous_chip_unlocked = false;
    bool previous_gold_goal_reached = false;
};
// The active layer's balance moved by `delta` (at least 0 after it); nothing when the balance
// would not change. A balance of 0 is stamped with `ctx.now`.
[[nodiscard]] std::optional<HighStakesCheatOutcome> adjust_high_stakes_balance_by_cheat(
    const ordered_json& progress, std::int64_t delta, const HighStakesReadContext& ctx);

}  // namespace quelvar::modes::high_stakes
