/*
 * Works on a copy of the layer record and returns it with log lines, so the stored record stays as
 * it was until the caller saves. The stage rows are normalized first and held apart while the draw
 * is rebuilt. On gold the joker locks decide slot by slot what is carried from the old draw to the
 * new one; on silver nothing is carried. The resulting draw is then copied into the current
 * stage's row, the rows go back into the record, and the spin count is settled last.
 */
#include "services/modes/knockout/selection_repair.h"
#include "services/modes/knockout/record_reading.h"

#include <algorithm>

#include "core/values.h"
#include "services/content/pool.h"
#include "services/modes/knockout/jokers.h"

namespace quelvar::modes::knockout {

namespace {

using values::is_truthy;
using values::member;

std::string layout_of(const ordered_json& row) { return values::trim(content::row_text(row, "ID_layout")); }

// A missing or non-array list counts as holding nothing, so a slot checked against it is treated
// as excluded. IDs are compared as JSON values: the text "7" does not match the number 7. Tracks
// need the layout too, because rows with one ID can differ in layout.
bool still_in_pool(const ordered_json& pool, const std::string& slot, const ordered_json& item) {
    const ordered_json& rows = member(pool, slot);
    if (!rows.is_array()) return false;
    const ordered_json& id = member(item, "ID");
    return std::any_of(rows.begin(), rows.end(), [&](const ordered_json& row) {
        if (member(row, "ID") != id) return false;
        return slot != "track" || layout_of(row) == layout_of(item);
    });
}

// Erases at most one occurrence and does nothing when the entry is absent, so it can be called on
// the committed list for a slot that was locked but never committed.
void remove_first(ordered_json& list, const std::string& entry) {
    if (const auto found = std::find(list.begin(), list.end(), ordered_json(entry)); found != list.end())
        list.erase(found);
}

}  // namespace

KnockoutSelectionRepair repair_knockout_selection_after_whitelist_exclusion(const ordered_json& layer,
                                                                            LayerId layer_id,
                                                                            const ordered_json& pool,
                                                                            const KnockoutRecordContext& context) {
    KnockoutSelectionRepair repair;
    // A layer that is no record becomes an empty one; the reads below then fall back to their
    // defaults and the writes create the keys.
    repair.layer = layer.is_object() ? layer : ordered_json::object();
    ordered_json& record = repair.layer;
    const KnockoutLayerTuning& tuning = context.tuning.of(layer_id);

    // Stages count from 1, so a missing index, a 0 or a negative number all select stage 1.
    const std::int64_t current_stage = std::max<std::int64_t>(1, read_whole(member(record, "current_stage_index"), 0));
    ordered_json stages =
        get_normalized_knockout_stage_rows(member(record, "stages"), current_stage, layer_id, context);
    const auto is_current = [current_stage](const ordered_json& row) {
        return read_whole(member(row, "stage"), 0) == current_stage;
    };
    // This has to run before active_round is cleared below, since that value tells whether a race
    // was open. Without the reset the current row would still read as started with no round behind
    // it. A row already marked "success" keeps its flag.
    if (is_truthy(member(record, "active_round"))) {
        for (ordered_json& row : stages)
            if (is_current(row) && knockout_normalized_text(member(row, "status")) != "success") row["started"] = false;
    }
    record["active_round"] = nullptr;

    if (layer_id == LayerId::gold) {
        // The old draw is normalized before its slots are compared, so blank or malformed entries
        // already read as null here. The new draw starts with each slot null, and just the locked
        // slots that pass the checks below are copied over.
        const ordered_json old_package =
            get_normalized_high_stakes_race_package(member(record, "race_package"), context.season_date);
        ordered_json new_package = get_default_high_stakes_race_package();
        ordered_json locked = read_list(record, "joker_locked_slots");
        ordered_json committed = read_list(record, "joker_committed_slots");
        std::vector<std::string> to_remove;
        for (const ordered_json& entry : ordered_json(locked)) {
            const std::string slot = entry.is_string() ? entry.get<std::string>() : values::to_text(entry);
            const ordered_json& item = member(old_package, slot);
            // A lock on an empty slot protects nothing. It is dropped without a log line and
            // without a joker refund.
            if (!is_truthy(item)) {
                to_remove.push_back(slot);
                continue;
            }
            // The start time is a plain value with no pool row. It must be handled before the
            // object check below, which would otherwise unlock it.
            if (slot == "sun") {
                new_package["sun"] = item;
                continue;
            }
            if (!item.is_object()) {
                to_remove.push_back(slot);
                continue;
            }
            if (still_in_pool(pool, slot, item)) {
                new_package[slot] = item;
                continue;
            }
            repair.log_lines.push_back("Locked knockout slot '" + slot + "' item '" +
                                       values::to_text(member(item, "ID")) + "' was excluded. Unlocking slot.");
            // Removal waits until the loop has ended, because the refund test on the next line
            // still needs the committed list as it was stored.
            to_remove.push_back(slot);
            if (std::find(committed.begin(), committed.end(), entry) != committed.end()) {
                // A paid joker comes back; a lock still pending cost nothing.
                const std::int64_t jokers = read_whole(member(record, "joker_remaining"), 0);
                // The count is read from the record again for each slot, so several refunds add up
                // but stop at the layer's charges. With 1 joker left, 2 charges and two excluded
                // committed slots, the first refund gives 2 and the second is skipped.
                if (jokers < tuning.joker_charges) {
                    record["joker_remaining"] = jokers + 1;
                    repair.log_lines.push_back("Refunded 1 knockout joker charge for excluded locked slot '" + slot +
                                               "'. New joker_remaining=" + std::to_string(jokers + 1));
                }
            }
        }
        for (const std::string& slot : to_remove) {
            remove_first(locked, slot);
            remove_first(committed, slot);
        }
        // A date goes with the weather: if the weather slot was not carried over, the date stays
        // null. Otherwise the old date is kept, and the season lookup is asked only when there was
        // none. A blank answer is stored as null.
        if (!new_package["weather"].is_null()) {
            const ordered_json& old_date = member(old_package, "date");
            if (is_truthy(old_date)) {
                new_package["date"] = old_date;
            } else if (context.season_date) {
                const std::string date = values::trim(context.season_date(new_package["weather"]));
                new_package["date"] = date.empty() ? ordered_json() : ordered_json(date);
            }
        }
        record["race_package"] = new_package;
        // The available count is that of the stored record: a joker given back above does not
        // keep the panel open.
        if (is_truthy(member(record, "joker_panel_active")) && locked.empty() &&
            get_knockout_joker_available_count(layer) <= 0)
            record["joker_panel_active"] = false;
        // The lists are moved out only now because the panel check above still reads whether any
        // lock is left.
        record["joker_locked_slots"] = std::move(locked);
        record["joker_committed_slots"] = std::move(committed);
    } else {
        // No joker locks are consulted here, so the whole draw is emptied.
        record["race_package"] = get_default_high_stakes_race_package();
    }

    // The current row carries its own copy of the draw, which must match the record's. Only the
    // first matching row is updated.
    for (ordered_json& row : stages) {
        if (!is_current(row)) continue;
        row["race_package"] = record["race_package"];
        break;
    }
    record["stages"] = std::move(stages);
    record["gacha_comment_entry"] = nullptr;

    const std::int64_t spins = read_whole(member(record, "remaining_spins"), 0);
    repair.log_lines.push_back("Spin refund check (Knockout): layer=" + std::string(layer_name(layer_id)) +
                               ", remaining_spins=" + std::to_string(spins) +
                               ", max_spins=" + std::to_string(tuning.spin_charges));
    // The refund applies to both layers and does not depend on whether a locked slot was lost.
    // With 3 charges, 2 remaining spins become 3, while 3 stay 3.
    if (spins < tuning.spin_charges) {
        record["remaining_spins"] = spins + 1;
        repair.log_lines.push_back("Refunded 1 knockout spin. New remaining_spins=" + std::to_string(spins + 1));
    } else {
        repair.log_lines.push_back("Spin refund skipped (Knockout): already at max_spins.");
    }
    return repair;
}

}  // namespace quelvar::modes::knockout
