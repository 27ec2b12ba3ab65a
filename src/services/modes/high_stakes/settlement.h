#pragma once
// Closing a high-stakes round once its race is over: win or loss, the credits moved, the history
// row, the last result, a bust stamped, the unlock flags raised, and the values the screen keeps
// showing while the game is still up after a profitable win.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "services/modes/high_stakes/progress_record.h"

namespace quelvar::modes::high_stakes {

using ordered_json = nlohmann::ordered_json;

// What the result message and the follow-ups need of a settled round.
struct HighStakesSettlement {
    bool is_win = false;
    bool abandoned = false;        // as passed
    std::string payout_text;       // the payout on a win, minus the stake otherwise
    std::int64_t net_delta = 0;    // the change of the balance
    ordered_json finish_position;  // as passed
    std::int64_t new_balance = 0;
    LayerId normalized_layer_id = LayerId::silver;
    bool previous_chip_unlocked = false;      // silver's chip_unlocked before
    bool previous_gold_goal_reached = false;  // the settled layer's gold_goal_reached before
};

// While set, the screen shows these instead of the stored balance and stake, until the player
// has seen the result message.
struct HighStakesDeferredValues {
    std::optional<std::int64_t> balance;
    std::optional<std::int64_t> stake;
    bool operator==(const HighStakesDeferredValues&) const = default;
};

struct [[nodiscard]] HighStakesSettlementOutcome {
    ordered_json progress;  // normalised, the wallet in step on both layers
    HighStakesSettlement settlement;
    HighStakesDeferredValues deferred;
    // A profitable win while the game is still up: the payout sound, the shell refresh and the
    // achievement notifications wait for the result message to close.
    bool race_return = false;
    // A finishing place given as a whole number below 1: no place a race can give, so the round
    // was settled as without a place; the caller logs it.
    std::optional<std::int64_t> refused_finish_value;
};

// Settles the round of `context` (from get_high_stakes_active_round_context) in `progress`.
// `finish_position` is the place as a whole number, a text or null; `abandoned` loses the stake
// whatever the place; `game_up` is whether the game still runs or its close was requested. A
// bust is stamped with `ctx.now`. Nothing when there is no round.
[[nodiscard]] std::optional<HighStakesSettlementOutcome> settle_high_stakes_round(
    const ordered_json& progress, const std::optional<HighStakesRoundContext>& context,
    const ordered_json& finish_position, bool abandoned, bool game_up, const HighStakesReadContext& ctx);

}  // namespace quelvar::modes::high_stakes
