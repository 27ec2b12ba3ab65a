#pragma once
// Banking a knockout run's winnings: whether the cash-out is open now, the one-time warning
// before a cash-out that leaves stages unplayed, and the banking itself (shared with the
// developer credits action). The hub asks the question, stores, saves, announces unlocks and
// plays the sound; everything decided is here.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "services/modes/knockout/guards.h"
#include "services/modes/knockout/jokers.h"
#include "services/modes/knockout/tuning.h"

namespace quelvar::modes::knockout {

using ordered_json = nlohmann::ordered_json;

// Not busy, the run open with winnings above 0, no round open, and either every stage cleared
// or the stage in progress not yet spun (its spins still at the layer's charges).
bool can_cash_out_knockout(const ordered_json& layer, const KnockoutLayerTuning& tuning,
                           const KnockoutBusyFlags& busy);
// The layer has stage rows and every one is "success".
bool did_win_all_knockout_stages(const ordered_json& layer);
// The silver record's `cashout_warning_seen` (the one flag for both layers).
bool has_seen_knockout_cashout_warning(const ordered_json& silver_layer);
// The silver record with the flag set; nothing when it was set already.
KnockoutLayerChange mark_knockout_cashout_warning_seen(const ordered_json& silver_layer);
// Only a cash-out that leaves stages unplayed asks, and only until the warning was confirmed.
bool knockout_cash_out_needs_warning(const ordered_json& layer, const ordered_json& silver_layer);

// Banking `amount` into the layer: balance := max(0, balance) + amount (saturating); silver's
// `chip_unlocked` or gold's `gold_goal_reached` latches when the new balance reaches the goal.
struct KnockoutBanking {
    ordered_json layer;
    std::int64_t new_balance = 0;
    bool chip_unlocked_before = false;      // for the unlock announcement
    bool gold_goal_reached_before = false;  // likewise
};
[[nodiscard]] KnockoutBanking bank_knockout_credits(const ordered_json& layer, LayerId layer_id, std::int64_t amount,
                                                    const KnockoutTuning& tuning);

struct KnockoutCashOut {
    KnockoutBanking banking;  // banking.layer is the finished run's record
    std::int64_t amount = 0;  // the banked winnings
    std::string result;       // "win" or "cashed"
    std::int64_t stage = 1;   // the last cleared stage, as the history row holds it
};
// Banks the winnings and ends the run ("win" when every stage is cleared, else "cashed") with a
// history row first; nothing when the winnings are 0. The guard and the warning come before.
[[nodiscard]] std::optional<KnockoutCashOut> cash_out_knockout_layer(const ordered_json& layer, LayerId layer_id,
                                                                     const KnockoutTuning& tuning);

// What the cash-out looks at: the active layer's record and id, the silver record that holds the
// warning flag, and the busy flags.
struct KnockoutCashOutLook {
    ordered_json layer;
    LayerId layer_id = LayerId::silver;
    ordered_json silver_layer;
    KnockoutBusyFlags busy;
};
// How the cash-out reaches the program: `look` reads the state now, `ask_warning` puts the
// question (true for Yes), `store_warning_seen` stores and saves the confirmed silver record.
struct KnockoutCashOutSteps {
    std::function<KnockoutCashOutLook()> look;
    std::function<bool()> ask_warning;
    std::function<void(const ordered_json& silver_marked)> store_warning_seen;
};
struct [[nodiscard]] KnockoutCashOutRun {
    bool asked = false;
    std::optional<ordered_json> silver_marked;  // the silver record with the warning confirmed
    std::optional<KnockoutCashOut> cash_out;    // the banked run, for the hub to store and save
    LayerId layer_id = LayerId::silver;         // the layer it was banked on
};
// The whole sequence of the cash-out button: the guard, the warning once, then the banking. The
// question's event loop runs timers, so after a Yes the state is looked at again: the warning is
// marked on the silver record as it stands after the answer, and the run is guarded again and
// banked as it stands once the mark is stored.
KnockoutCashOutRun run_knockout_cash_out(const KnockoutCashOutSteps& steps, const KnockoutTuning& tuning);

}  // namespace quelvar::modes::knockout
