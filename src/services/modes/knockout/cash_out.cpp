/*
 * Decides whether a knockout run may be cashed out, asks for the one-time confirmation and moves
 * the winnings into the layer's balance. run_knockout_cash_out drives the sequence on snapshots
 * taken through `look`, and cash_out_knockout_layer credits the balance through
 * bank_knockout_credits before closing the run. The records are changed as copies and handed back,
 * so the caller must store the result; only the confirmed warning is passed to a storing callback
 * on the way.
 */
#include "services/modes/knockout/cash_out.h"
#include "services/modes/knockout/record_reading.h"

#include <algorithm>
#include <limits>

#include "config/constants.h"
#include "core/values.h"
#include "services/modes/knockout/records.h"

namespace quelvar::modes::knockout {

namespace {

using values::is_truthy;
using values::member;

std::string status_of(const ordered_json& row) { return knockout_normalized_text(member(row, "status")); }

}  // namespace

bool can_cash_out_knockout(const ordered_json& layer, const KnockoutLayerTuning& tuning,
                           const KnockoutBusyFlags& busy) {
    if (busy.any() || !is_knockout_run_open(layer)) return false;
    if (read_whole(member(layer, "tournament_winnings"), 0) <= 0) return false;
    // While a stage race is launched, running or unsettled the winnings stay at stake.
    if (member(layer, "active_round").is_object()) return false;
    const ordered_json& stages = member(layer, "stages");
    // The first row in progress settles the answer. With 3 charges per stage, 3 spins left allow
    // the cash-out and 2 refuse it; without such a row the check falls through to true.
    if (stages.is_array())
        for (const ordered_json& row : stages)
            if (status_of(row) == "in_progress")
                return read_whole(member(layer, "remaining_spins"), 0) >= tuning.spin_charges;
    return true;
}

bool did_win_all_knockout_stages(const ordered_json& layer) {
    const ordered_json& stages = member(layer, "stages");
    // all_of is true for an empty range, so without this test a layer with no stages would count
    // as fully won.
    if (!stages.is_array() || stages.empty()) return false;
    return std::all_of(stages.begin(), stages.end(), [](const ordered_json& row) { return status_of(row) == "success"; });
}

bool has_seen_knockout_cashout_warning(const ordered_json& silver_layer) {
    return is_truthy(member(silver_layer, "cashout_warning_seen"));
}

KnockoutLayerChange mark_knockout_cashout_warning_seen(const ordered_json& silver_layer) {
    // An empty change tells the caller that there is nothing to store.
    if (has_seen_knockout_cashout_warning(silver_layer)) return {};
    ordered_json layer = silver_layer.is_object() ? silver_layer : ordered_json::object();
    layer["cashout_warning_seen"] = true;
    return {std::move(layer)};
}

bool knockout_cash_out_needs_warning(const ordered_json& layer, const ordered_json& silver_layer) {
    return !did_win_all_knockout_stages(layer) && !has_seen_knockout_cashout_warning(silver_layer);
}

KnockoutBanking bank_knockout_credits(const ordered_json& layer, LayerId layer_id, std::int64_t amount,
                                      const KnockoutTuning& tuning) {
    KnockoutBanking banking;
    banking.layer = layer.is_object() ? layer : ordered_json::object();
    ordered_json& record = banking.layer;
    banking.chip_unlocked_before = is_truthy(member(record, "chip_unlocked"));
    banking.gold_goal_reached_before = is_truthy(member(record, "gold_goal_reached"));
    const std::int64_t before = std::max<std::int64_t>(0, read_whole(member(record, "balance"), 0));
    const std::int64_t added = std::max<std::int64_t>(0, amount);
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    // Comparing with the room left avoids the overflow that before + added could cause. Both
    // numbers are at least 0 by now, so the subtraction cannot overflow either.
    banking.new_balance = added > kMax - before ? kMax : before + added;
    record["balance"] = banking.new_balance;
    // Joining the old flag with the new test makes it latch: once set, it stays set even if the
    // balance later starts below the goal. Only the flag of the layer being credited is written.
    if (layer_id == LayerId::silver)
        record["chip_unlocked"] = banking.chip_unlocked_before || banking.new_balance >= tuning.silver.victory_goal;
    else
        record["gold_goal_reached"] =
            banking.gold_goal_reached_before || banking.new_balance >= tuning.gold.victory_goal;
    return banking;
}

std::optional<KnockoutCashOut> cash_out_knockout_layer(const ordered_json& layer, LayerId layer_id,
                                                       const KnockoutTuning& tuning) {
    const std::int64_t winnings = std::max<std::int64_t>(0, read_whole(member(layer, "tournament_winnings"), 0));
    // Leaves before anything is changed, so a run without winnings is neither closed nor given a
    // history row.
    if (winnings == 0) return std::nullopt;
    KnockoutCashOut cash_out;
    cash_out.amount = winnings;
    cash_out.result = did_win_all_knockout_stages(layer) ? "win" : "cashed";
    std::int64_t last_cleared = 0;
    const ordered_json& stages = member(layer, "stages");
    // Takes the highest cleared stage and not the last row, so row order does not matter.
    // Successes on stages 1 and 2 give 2; with none, the current stage index is used, at least 1.
    if (stages.is_array())
        for (const ordered_json& row : stages)
            if (status_of(row) == "success") last_cleared = std::max(last_cleared, read_whole(member(row, "stage"), 0));
    cash_out.stage =
        last_cleared > 0 ? last_cleared : std::max<std::int64_t>(1, read_whole(member(layer, "current_stage_index"), 1));

    cash_out.banking = bank_knockout_credits(layer, layer_id, winnings, tuning);
    // A reference into the result, so the writes below complete the same record that already holds
    // the new balance.
    ordered_json& record = cash_out.banking.layer;
    ordered_json history = get_normalized_knockout_history_rows(member(record, "history_rows"));
    history.insert(history.begin(),
                   ordered_json{{"result", cash_out.result}, {"stage", cash_out.stage}, {"amount", winnings}});
    // The new row went in at the front, so cutting from the end drops the rows furthest back.
    if (history.size() > config::HISTORY_ROWS_LIMIT)
        history.erase(history.begin() + config::HISTORY_ROWS_LIMIT, history.end());
    record["history_rows"] = std::move(history);
    // Cleared in the same record that received the credit. If the two were stored apart, the same
    // winnings could be banked twice.
    record["tournament_winnings"] = 0;
    record["tournament_finished"] = true;
    record["tournament_active"] = false;
    record["tournament_result"] = cash_out.result;
    record["remaining_spins"] = 0;
    record["joker_locked_slots"] = ordered_json::array();
    record["joker_committed_slots"] = ordered_json::array();
    record["joker_panel_active"] = false;
    record["active_round"] = nullptr;
    return cash_out;
}

KnockoutCashOutRun run_knockout_cash_out(const KnockoutCashOutSteps& steps, const KnockoutTuning& tuning) {
    KnockoutCashOutRun run;
    if (!steps.look) return run;
    KnockoutCashOutLook now = steps.look();
    if (!can_cash_out_knockout(now.layer, tuning.of(now.layer_id), now.busy)) return run;
    if (knockout_cash_out_needs_warning(now.layer, now.silver_layer)) {
        run.asked = true;
        // A missing question callback counts as a No: the run comes back with `asked` set and
        // nothing banked.
        if (!steps.ask_warning || !steps.ask_warning()) return run;
        now = steps.look();
        auto marked = mark_knockout_cashout_warning_seen(now.silver_layer);
        // Empty when the flag was set while the question was open; the sequence then goes on
        // without storing it again.
        if (marked.layer) {
            run.silver_marked = std::move(marked.layer);
            if (steps.store_warning_seen) steps.store_warning_seen(*run.silver_marked);
        }
        // Read once more after storing, because on silver the active layer and the record just
        // marked are the same layer. Banking the earlier snapshot would return a record without
        // the flag, and storing it would undo the mark.
        now = steps.look();
        if (!can_cash_out_knockout(now.layer, tuning.of(now.layer_id), now.busy)) return run;
    }
    run.layer_id = now.layer_id;
    run.cash_out = cash_out_knockout_layer(now.layer, now.layer_id, tuning);
    return run;
}

}  // namespace quelvar::modes::knockout
