/*
 * Turns a finishing place into the next state of a layer record. The stage number and the
 * normalized rows are worked out first from a copy of the record, then the rows are marked, the
 * open stage is closed, and the run fields are written for a cleared or a failed stage. The draw
 * that was raced comes from the round, not from the layer, and is kept in the stage row after the
 * layer's own draw is emptied. The settlement returned beside the record is built from the same
 * values, so the two agree.
 */
#include "services/modes/knockout/settlement.h"
#include "services/modes/knockout/record_reading.h"

#include <algorithm>

#include "config/constants.h"
#include "core/values.h"
#include "services/modes/credits.h"

namespace quelvar::modes::knockout {

namespace {

using values::member;

// The round's own stage_index takes precedence over the layer's current_stage_index, so the result
// is booked on the stage the race was started for. A value that reads false or does not convert
// gives 1, and so does any number below 1.
std::int64_t stage_of(const ordered_json& layer, const ordered_json& round) {
    const ordered_json* stored = values::find_member(round, "stage_index");
    const ordered_json& value = stored != nullptr ? *stored : member(layer, "current_stage_index");
    const auto number = values::is_truthy(value) ? values::to_int(value) : std::optional<std::int64_t>(1);
    return std::max<std::int64_t>(1, number.value_or(1));
}

// Clears the joker marks, closes the round and empties the draw: the next stage starts undrawn.
void close_stage(ordered_json& layer) {
    // Every field is reset here for cleared and failed stages alike; spins and the stage index
    // differ between the two and are left to the caller.
    layer["joker_locked_slots"] = ordered_json::array();
    layer["joker_committed_slots"] = ordered_json::array();
    layer["joker_panel_active"] = false;
    layer["active_round"] = nullptr;
    layer["race_package"] = get_default_high_stakes_race_package();
    layer["gacha_comment_entry"] = nullptr;
}

}  // namespace

// A missing position is written as null rather than left out, so readers find the same keys after
// every settlement.
ordered_json KnockoutSettlement::to_json() const {
    return {{"stage", stage},
            {"position", position ? ordered_json(*position) : ordered_json()},
            {"prize_amount", prize_amount},
            {"prize_text", prize_text},
            {"stage_success", stage_success},
            {"abandoned", abandoned},
            {"is_final_stage", is_final_stage}};
}

std::optional<KnockoutSettlementOutcome> settle_knockout_round(const ordered_json& layer, LayerId layer_id,
                                                               const ordered_json& round,
                                                               const ordered_json& finish_position, bool abandoned,
                                                               const KnockoutRecordContext& context) {
    // Without a round there is nothing to settle, and the caller gets no record to store.
    if (!round.is_object()) return std::nullopt;
    const KnockoutLayerTuning& tuning = context.tuning.of(layer_id);
    KnockoutSettlementOutcome outcome;
    outcome.layer = layer.is_object() ? layer : ordered_json::object();
    ordered_json& record = outcome.layer;

    const std::int64_t stage = stage_of(record, round);
    std::optional<std::int64_t> position = values::to_int(finish_position);
    // Places count from 1: a 0 or a negative place is no place, not a win.
    if (position && *position < 1) {
        // The rejected place is saved before the reset, otherwise the caller could not report it.
        outcome.ignored_position = position;
        position.reset();
    }
    // The limit itself still clears: with a limit of 3, place 3 succeeds and place 4 fails. No
    // place at all fails too.
    const bool cleared = !abandoned && position && *position <= tuning.stage_success_finish_limit;
    // A stage number beyond the count, possible after the tuning was lowered, also counts as the
    // last one.
    const bool last_stage = stage >= tuning.stage_count;

    ordered_json rows = get_normalized_knockout_stage_rows(member(record, "stages"), stage, layer_id, context);
    const ordered_json package =
        get_normalized_high_stakes_race_package(member(round, "race_package"), context.season_date);
    // Clearing stage 2 of 5 marks row 2 "success", row 3 "in_progress" and rows 4 and 5
    // "upcoming". Failing it marks row 2 "defeat" and rows 3 to 5 "upcoming". Earlier rows are not
    // touched.
    for (ordered_json& row : rows) {
        const ordered_json& stored = member(row, "stage");
        const std::int64_t number = values::is_truthy(stored) ? values::to_int(stored).value_or(0) : 0;
        if (number == stage) {
            row["race_package"] = package;
            row["finish_position"] = position ? ordered_json(*position) : ordered_json();
            row["status"] = cleared ? "success" : "defeat";
            row["started"] = true;
        } else if (cleared && !last_stage && number == stage + 1) {
            row["status"] = "in_progress";
        } else if (number > stage) {
            row["status"] = "upcoming";
        }
    }
    record["stages"] = std::move(rows);
    close_stage(record);

    KnockoutSettlement& settlement = outcome.settlement;
    settlement.stage = stage;
    settlement.position = position;
    settlement.stage_success = cleared;
    settlement.abandoned = abandoned;
    settlement.is_final_stage = cleared && last_stage;
    if (cleared) {
        settlement.prize_amount = get_knockout_stage_reward(stage, tuning);
        // The prize is assigned, not added: with a base of 1000 and a growth of 2, clearing stage
        // 3 leaves winnings of 4000, whatever stages 1 and 2 paid.
        record["tournament_winnings"] = settlement.prize_amount;
        record["tournament_finished"] = false;
        record["tournament_active"] = true;
        record["tournament_result"] = nullptr;
        // After the last stage no spins are left and the index stays put, yet the run remains
        // active and unfinished. Otherwise the next stage starts with full spins.
        record["remaining_spins"] = last_stage ? 0 : tuning.spin_charges;
        record["current_stage_index"] = last_stage ? stage : std::min(tuning.stage_count, stage + 1);
    } else {
        record["tournament_winnings"] = 0;
        record["remaining_spins"] = 0;
        record["current_stage_index"] = stage;
        record["tournament_finished"] = true;
        record["tournament_active"] = false;
        record["tournament_result"] = "loss";
        // Only a loss is recorded here. The new row goes in front and the list is cut from the
        // back, so the oldest rows drop out once the limit is passed.
        ordered_json history = get_normalized_knockout_history_rows(member(record, "history_rows"));
        history.insert(history.begin(), ordered_json{{"result", "loss"}, {"stage", stage}, {"amount", 0}});
        if (history.size() > config::HISTORY_ROWS_LIMIT) history.erase(history.begin() + config::HISTORY_ROWS_LIMIT, history.end());
        record["history_rows"] = std::move(history);
    }
    settlement.prize_text = format_credits(settlement.prize_amount);
    return outcome;
}

}  // namespace quelvar::modes::knockout
