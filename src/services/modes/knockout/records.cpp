/*
 * Builds new knockout records and repairs stored ones by laying the stored members over a complete
 * default, then checking the known fields one by one. The progress normaliser picks the source
 * record, settles one balance and hands it to both layers. The layer normaliser in turn repairs
 * its package, active round, stages and history. Limits and grids come from the tuning in the
 * context, so a changed tuning takes effect the next time a record is normalised.
 */
#include "services/modes/knockout/records.h"
#include "services/modes/knockout/record_reading.h"

#include <algorithm>
#include <limits>

#include "config/constants.h"
#include "core/json_ordered.h"
#include "core/values.h"
#include "services/modes/session_key.h"

namespace quelvar::modes::knockout {

namespace {

using values::is_truthy;
using values::member;

// read_whole limited to low..high.
std::int64_t clamp_whole(const ordered_json& value, std::int64_t fallback, std::int64_t low,
                         std::int64_t high = std::numeric_limits<std::int64_t>::max()) {
    // The lower bound is applied last and wins if the bounds cross. With bounds 1 to 5, a stored 9
    // gives 5 and a stored -2 gives 1; the fallback is limited in the same way.
    return std::max(low, std::min(read_whole(value, fallback), high));
}

// The match is exact, so callers holding free text pass it through knockout_normalized_text first.
bool is_one_of(std::string_view text, const auto& words) {
    return std::find(words.begin(), words.end(), text) != words.end();
}

// Slot keys are compared as stored, without trimming or lower-casing. The type test must come
// first, because get_ref throws on a json value that is not a string.
bool is_slot_key(const ordered_json& entry) {
    if (!entry.is_string()) return false;
    const std::string& text = entry.get_ref<const std::string&>();
    return is_one_of(text, RACE_PACKAGE_SLOT_KEYS);
}

// The stored entries that are slot keys, in order and with repeats.
ordered_json slot_key_list(const ordered_json& value) {
    // Repeats are kept because the joker count works per entry; removing them here would change
    // the number of pending marks.
    ordered_json kept = ordered_json::array();
    if (!value.is_array()) return kept;
    for (const ordered_json& entry : value)
        if (is_slot_key(entry)) kept.push_back(entry);
    return kept;
}

// The nested braces form a json object because each pair starts with a string key. Stage numbers
// start at 1, and that stage alone begins in progress.
ordered_json new_stage_row(std::int64_t stage, LayerId layer, const KnockoutTuning& tuning) {
    return {{"stage", stage},
            {"grid", get_knockout_stage_grid_size(stage, tuning.of(layer))},
            {"status", stage == 1 ? "in_progress" : "upcoming"},
            {"finish_position", nullptr},
            {"race_package", get_default_high_stakes_race_package()},
            {"started", false}};
}

// Null stays null; anything else its whole number, null when it does not convert.
ordered_json nullable_whole(const ordered_json& value) {
    // Unlike read_whole, this has no fallback number: a value that does not convert becomes null,
    // so an unreadable finish is not mistaken for a position.
    if (value.is_null()) return nullptr;
    const auto number = values::to_int(value);
    return number ? ordered_json(*number) : ordered_json();
}

}  // namespace

// The fallback also replaces values that merely read false, not just unreadable ones. Where a
// stored zero must be told apart from a missing value, call values::to_int directly, as the joker
// count does.
std::int64_t read_whole(const ordered_json& value, std::int64_t fallback) {
    return is_truthy(value) ? values::to_int(value).value_or(fallback) : fallback;
}

ordered_json read_list(const ordered_json& record, std::string_view key) {
    const ordered_json& value = member(record, key);
    // The list is returned as a copy, so callers may edit it without changing the record.
    return value.is_array() ? value : ordered_json::array();
}

std::string knockout_normalized_text(const ordered_json& value) {
    return is_truthy(value) ? values::trim_lower(values::to_text(value)) : std::string();
}

ordered_json get_default_knockout_stage_rows(LayerId layer, const KnockoutTuning& tuning) {
    ordered_json rows = ordered_json::array();
    // Stages run from 1 to the layer's stage count inclusive; a count of 0 gives an empty list.
    for (std::int64_t stage = 1; stage <= tuning.of(layer).stage_count; ++stage)
        rows.push_back(new_stage_row(stage, layer, tuning));
    return rows;
}

ordered_json get_default_knockout_layer_progress(LayerId layer, const KnockoutTuning& tuning) {
    // This object is the base of get_normalized_knockout_layer_progress, which reads its fields
    // with record[...]. A field added there needs its default here, or an older save would yield
    // null for it. The order of the entries is also the key order of the record.
    return {{"balance", 0},
            {"tournament_winnings", 0},
            {"chip_unlocked", false},
            {"club_invite_seen", false},
            {"cashout_warning_seen", false},
            {"tournament_active", false},
            {"tournament_finished", false},
            {"tournament_result", nullptr},
            {"current_stage_index", 1},
            {"remaining_spins", 0},
            {"joker_remaining", tuning.of(layer).joker_charges},
            {"joker_locked_slots", ordered_json::array()},
            {"joker_committed_slots", ordered_json::array()},
            {"joker_panel_active", false},
            {"race_package", get_default_high_stakes_race_package()},
            {"gacha_comment_entry", nullptr},
            {"active_round", nullptr},
            {"stages", get_default_knockout_stage_rows(layer, tuning)},
            {"history_rows", ordered_json::array()},
            {"gold_goal_reached", false},
            {"gold_invite_seen", false}};
}

ordered_json get_default_knockout_progress(const KnockoutTuning& tuning) {
    // A default balance must not be listed here: the progress normaliser would take it for a
    // stored one and prefer it to the other layer's balance when the active layer has none.
    return {{"version", 1},
            {"active_layer", "silver"},
            {"silver", get_default_knockout_layer_progress(LayerId::silver, tuning)},
            {"gold", get_default_knockout_layer_progress(LayerId::gold, tuning)}};
}

ordered_json get_normalized_knockout_history_rows(const ordered_json& raw_rows) {
    ordered_json rows = ordered_json::array();
    if (!raw_rows.is_array()) return rows;
    // The limit counts stored entries, not accepted ones. If 20 are stored and 2 of the first 16
    // are invalid, 14 rows remain and the last 4 are not looked at.
    const std::size_t examined = std::min<std::size_t>(raw_rows.size(), config::HISTORY_ROWS_LIMIT);
    for (std::size_t i = 0; i < examined; ++i) {
        const ordered_json& entry = raw_rows[i];
        if (!entry.is_object()) continue;
        const std::string result = knockout_normalized_text(member(entry, "result"));
        if (!is_one_of(result, KNOCKOUT_RESULTS)) continue;
        // Rebuilding the row drops any other stored key, unlike stage rows and layer records,
        // which keep theirs. A stage below 1 becomes 1 and a negative amount becomes 0.
        rows.push_back({{"result", result},
                        {"stage", clamp_whole(member(entry, "stage"), 1, 1)},
                        {"amount", clamp_whole(member(entry, "amount"), 0, 0)}});
    }
    return rows;
}

ordered_json get_normalized_knockout_stage_rows(const ordered_json& raw_rows, std::int64_t current_stage_index,
                                                LayerId layer, const KnockoutRecordContext& context) {
    // Starting from the full default set fixes the number of rows. With 5 stages and 3 stored
    // rows, rows 4 and 5 stay new; with 7 stored rows, the last two are ignored.
    ordered_json rows = get_default_knockout_stage_rows(layer, context.tuning);
    if (!raw_rows.is_array()) return rows;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ordered_json& row = rows[i];
        const auto stage = static_cast<std::int64_t>(i) + 1;
        // Stored rows are matched by position, and the stage number they carry is not consulted.
        if (i < raw_rows.size()) values::overlay_members(row, raw_rows[i]);
        // Number and grid are written after the overlay so that stored values cannot override the
        // position or the current tuning.
        row["stage"] = stage;
        row["grid"] = get_knockout_stage_grid_size(stage, context.tuning.of(layer));
        const std::string status = knockout_normalized_text(row["status"]);
        // A known status is kept even when it disagrees with the current stage index; the index
        // only decides for an unknown one. With index 2, an unreadable status on row 2 becomes
        // "in_progress" and on row 3 "upcoming".
        row["status"] = is_one_of(status, KNOCKOUT_STAGE_STATUSES) ? status
                        : stage == current_stage_index             ? "in_progress"
                                                                   : "upcoming";
        row["finish_position"] = nullable_whole(row["finish_position"]);
        row["race_package"] = get_normalized_high_stakes_race_package(row["race_package"], context.season_date);
        row["started"] = is_truthy(row["started"]);
    }
    return rows;
}

ordered_json get_normalized_knockout_active_round(const ordered_json& raw_round, const SeasonDateLookup& season_date) {
    if (!raw_round.is_object()) return nullptr;
    ordered_json session_key = stored_round_session_key(member(raw_round, "session_key"));
    // Only the lower bound of the stage is enforced, since the layer and its stage count are not
    // known here.
    return {{"stage_index", clamp_whole(member(raw_round, "stage_index"), 1, 1)},
            {"race_package", get_normalized_high_stakes_race_package(member(raw_round, "race_package"), season_date)},
            {"session_key", std::move(session_key)},
            {"started", is_truthy(member(raw_round, "started"))}};
}

ordered_json get_normalized_knockout_layer_progress(const ordered_json& raw_layer, LayerId layer,
                                                    std::optional<std::int64_t> shared_balance,
                                                    const KnockoutRecordContext& context) {
    const KnockoutLayerTuning& own = context.tuning.of(layer);
    ordered_json record = get_default_knockout_layer_progress(layer, context.tuning);
    // Stored members replace the defaults, so from here on any field may hold a value of the wrong
    // type. Each known one is therefore read through a converter and written back below.
    values::overlay_members(record, raw_layer);

    const std::int64_t balance =
        shared_balance ? std::max<std::int64_t>(0, *shared_balance) : clamp_whole(record["balance"], 0, 0);
    const std::int64_t winnings = clamp_whole(record["tournament_winnings"], 0, 0);
    // The stage is limited to the layer's own stage count, and this corrected index is what the
    // stage rows are later checked against.
    const std::int64_t stage = clamp_whole(record["current_stage_index"], 1, 1, own.stage_count);
    const std::int64_t spins = clamp_whole(record["remaining_spins"], 0, 0, own.spin_charges);
    const ordered_json& stored_jokers = record["joker_remaining"];
    // read_whole is avoided because its fallback for values that read false would give a full set
    // back to a layer that has used all its jokers. With 3 charges, null or unreadable gives 3, 0
    // stays 0, 7 becomes 3 and -1 becomes 0.
    const std::int64_t jokers =
        std::max<std::int64_t>(0, std::min(stored_jokers.is_null()
                                               ? own.joker_charges
                                               : values::to_int(stored_jokers).value_or(own.joker_charges),
                                           own.joker_charges));
    const std::string result = knockout_normalized_text(record["tournament_result"]);

    record["balance"] = balance;
    record["tournament_winnings"] = winnings;
    // The unlock is lasting: once stored as true it stays true when the balance later falls. With
    // a goal of 100, a balance of 120 sets it and a later 30 keeps it. Silver's goal is used on
    // both layers.
    record["chip_unlocked"] = is_truthy(record["chip_unlocked"]) || balance >= context.tuning.silver.victory_goal;
    for (const char* flag : {"club_invite_seen", "cashout_warning_seen", "tournament_active", "tournament_finished"})
        record[flag] = is_truthy(record[flag]);
    // An unknown result becomes null, the same value as for a run that has not ended.
    record["tournament_result"] = is_one_of(result, KNOCKOUT_RESULTS) ? ordered_json(result) : ordered_json();
    record["current_stage_index"] = stage;
    record["remaining_spins"] = spins;
    record["joker_remaining"] = jokers;
    record["joker_locked_slots"] = slot_key_list(record["joker_locked_slots"]);
    record["joker_committed_slots"] = slot_key_list(record["joker_committed_slots"]);
    record["joker_panel_active"] = is_truthy(record["joker_panel_active"]);
    record["race_package"] = get_normalized_high_stakes_race_package(record["race_package"], context.season_date);
    // Only the type is checked here; the contents of a comment record pass through unchanged.
    if (!record["gacha_comment_entry"].is_object()) record["gacha_comment_entry"] = nullptr;
    record["active_round"] = get_normalized_knockout_active_round(record["active_round"], context.season_date);
    record["stages"] = get_normalized_knockout_stage_rows(record["stages"], stage, layer, context);
    record["history_rows"] = get_normalized_knockout_history_rows(record["history_rows"]);
    // Works like chip_unlocked, but against gold's goal, and again on both layers because they
    // share the balance.
    record["gold_goal_reached"] = is_truthy(record["gold_goal_reached"]) || balance >= context.tuning.gold.victory_goal;
    record["gold_invite_seen"] = is_truthy(record["gold_invite_seen"]);
    return record;
}

ordered_json get_normalized_knockout_progress(const ordered_json& raw_progress, std::string_view selected_preset,
                                              const KnockoutRecordContext& context) {
    ordered_json progress = get_default_knockout_progress(context.tuning);
    const ordered_json* source = &raw_progress;
    // Either layer key is enough to mark the newer form; the preset search runs only when both are
    // absent.
    if (raw_progress.is_object() && !raw_progress.contains("silver") && !raw_progress.contains("gold")) {
        // An older save: one record per difficulty preset.
        const ordered_json& selected = member(raw_progress, selected_preset);
        // "pro" is tried only when the selected entry reads false. A selected entry that reads
        // true but is not a record skips "pro" and goes straight to the search in preset order.
        const ordered_json& candidate = is_truthy(selected) ? selected : member(raw_progress, "pro");
        if (candidate.is_object()) {
            source = &candidate;
        } else {
            // If no preset holds a record either, the source remains the raw value itself.
            for (std::string_view preset : config::PRESET_IDS) {
                const ordered_json& entry = member(raw_progress, preset);
                if (entry.is_object()) {
                    source = &entry;
                    break;
                }
            }
        }
    }
    const ordered_json stored = *source;  // a copy: `source` may point into `raw_progress`
    values::overlay_members(progress, stored);

    const std::string active = knockout_normalized_text(
        is_truthy(progress["active_layer"]) ? progress["active_layer"] : ordered_json("silver"));
    // Any name other than "gold" falls back to silver, so the stored layer name is always one of
    // the two.
    progress["active_layer"] = active == "gold" ? "gold" : "silver";

    // Returns a pointer into the progress record, or null when the layer is not a record or its
    // balance is missing or null. A stored 0 still counts as a balance.
    const auto layer_balance = [&progress](const char* layer) -> const ordered_json* {
        const ordered_json& record = progress[layer];
        if (!record.is_object()) return nullptr;
        const ordered_json* balance = values::find_member(record, "balance");
        return balance != nullptr && !balance->is_null() ? balance : nullptr;
    };
    const ordered_json* silver_balance = layer_balance("silver");
    const ordered_json* gold_balance = layer_balance("gold");
    const ordered_json* top_balance = values::find_member(progress, "balance");
    if (top_balance != nullptr && top_balance->is_null()) top_balance = nullptr;
    // The active layer's balance wins even when another is larger: with silver active, silver 300
    // and gold 900, the shared balance is 300. The top-level value comes next, and only then the
    // remaining layer.
    const ordered_json* balance_source = (active == "gold" && gold_balance)       ? gold_balance
                                         : (active == "silver" && silver_balance) ? silver_balance
                                         : top_balance                            ? top_balance
                                         : silver_balance                         ? silver_balance
                                                                                  : gold_balance;
    // The number is taken out before the progress is written to, because the pointers lead into it
    // and adding the balance key may move its members.
    const std::int64_t balance =
        balance_source ? std::max<std::int64_t>(0, values::to_int(*balance_source).value_or(0)) : 0;

    progress["balance"] = balance;
    const ordered_json silver = progress["silver"];
    // Both layers receive the same number, so a second pass finds equal balances and settles on
    // the same one whichever layer is active.
    progress["silver"] = get_normalized_knockout_layer_progress(silver, LayerId::silver, balance, context);
    const ordered_json gold = progress["gold"];
    progress["gold"] = get_normalized_knockout_layer_progress(gold, LayerId::gold, balance, context);
    return progress;
}

}  // namespace quelvar::modes::knockout
