#pragma once
// The end of a knockout stage: the outcome of the stage race decides whether the stage is
// cleared, and the layer record takes the consequences (stage rows, run state, winnings, spins,
// jokers, history). A cleared stage replaces the winnings with its prize and opens the next stage;
// clearing the last one leaves the run open for the cash-out; a failed stage ends the run lost.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "services/modes/knockout/records.h"

namespace quelvar::modes::knockout {

using ordered_json = nlohmann::ordered_json;

// What the result processing shows from a settlement.
struct KnockoutSettlement {
    std::int64_t stage = 1;
    std::optional<std::int64_t> position;  // none when no usable finishing place was given
    std::int64_t prize_amount = 0;         // the stage prize when cleared, else 0
    std::string prize_text = "0 cr";       // prize_amount as "2,000 cr"
    bool stage_success = false;
    bool abandoned = false;
    bool is_final_stage = false;  // cleared, and the last stage of the run
    bool operator==(const KnockoutSettlement&) const = default;
    // The record with the seven keys stage, position, prize_amount, prize_text, stage_success,
    // abandoned and is_final_stage.
    ordered_json to_json() const;
};

struct KnockoutSettlementOutcome {
    ordered_json layer;  // the layer record to store and save
    KnockoutSettlement settlement;
    // A whole-number place below 1: no place at all, so the stage failed as without one. The
    // caller logs it; a race result should never carry one.
    std::optional<std::int64_t> ignored_position;
};

// Settles `round`, the open round of `layer` (a layer record on `layer_id`), with the finishing
// place (any value: whole numbers, reals truncated, booleans and integer texts convert; anything
// else is no place) and whether the race counts as abandoned (which fails the stage whatever the
// place). Nothing when `round` is no record: no round is open.
[[nodiscard]] std::optional<KnockoutSettlementOutcome> settle_knockout_round(const ordered_json& layer,
                                                                             LayerId layer_id,
                                                                             const ordered_json& round,
                                                                             const ordered_json& finish_position,
                                                                             bool abandoned,
                                                                             const KnockoutRecordContext& context);

}  // namespace quelvar::modes::knockout
