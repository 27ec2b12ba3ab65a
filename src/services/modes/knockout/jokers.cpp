/*
 * Works out joker use from two slot lists and one counter: a slot that is locked but not committed
 * is pending, and pending marks reduce what is available without touching the counter. Opening the
 * panel allows slots to be marked, closing it drops the pending marks, and the commit turns them
 * into a charge. Changes are made on a copy, so a refusal leaves the caller's record as it was.
 */
#include "services/modes/knockout/jokers.h"
#include "services/modes/knockout/record_reading.h"

#include <algorithm>

#include "config/constants.h"
#include "core/values.h"

namespace quelvar::modes::knockout {

namespace {

using values::member;

bool contains(const ordered_json& list, const ordered_json& entry) {
    return std::find(list.begin(), list.end(), entry) != list.end();
}

}  // namespace

// A committed slot stays in the locked list but is not counted again, so a joker paid for on one
// spin is not charged on the next.
std::int64_t get_knockout_pending_joker_lock_count(const ordered_json& layer) {
    const ordered_json committed = read_list(layer, "joker_committed_slots");
    std::int64_t pending = 0;
    for (const ordered_json& entry : read_list(layer, "joker_locked_slots"))
        if (!contains(committed, entry)) ++pending;
    return pending;
}

std::int64_t get_knockout_joker_available_count(const ordered_json& layer) {
    // With 2 remaining, three slots locked and one of them committed, 2 are pending and 0 are
    // available.
    return std::max<std::int64_t>(
        0, read_whole(member(layer, "joker_remaining"), 0) - get_knockout_pending_joker_lock_count(layer));
}

std::string get_knockout_joker_button_text(const ordered_json& layer, const KnockoutLayerTuning& tuning,
                                           const TranslateKey& tr) {
    const std::string label = tr ? tr("btn_joker") : std::string("btn_joker");
    return label + " " + std::to_string(get_knockout_joker_available_count(layer)) + "/" +
           std::to_string(tuning.joker_charges);
}

std::string_view knockout_slot_key(std::string_view slot_name) {
    for (const auto& [name, key] : config::PREVIEW_SLOT_KEYS)
        if (name == slot_name) return key;
    return {};
}

KnockoutLayerChange activate_knockout_joker(const ordered_json& gold_layer, LayerId active_layer,
                                            const KnockoutBusyFlags& busy) {
    if (active_layer != LayerId::gold || busy.any() || !is_knockout_run_open(gold_layer)) return {};
    ordered_json layer = gold_layer;
    // Closing is handled before the availability checks, so the panel can still be closed when
    // pending marks have used up the last joker.
    if (values::is_truthy(member(layer, "joker_panel_active"))) {
        // Closing: marks never paid for are dropped, nothing is charged or given back.
        const ordered_json committed = read_list(layer, "joker_committed_slots");
        ordered_json kept = ordered_json::array();
        for (const ordered_json& entry : read_list(layer, "joker_locked_slots"))
            if (contains(committed, entry)) kept.push_back(entry);
        layer["joker_locked_slots"] = std::move(kept);
        layer["joker_panel_active"] = false;
        return {std::move(layer)};
    }
    // The panel serves the re-spins of a drawn stage.
    if (get_knockout_joker_available_count(layer) <= 0 || read_whole(member(layer, "remaining_spins"), 0) <= 0 ||
        !is_high_stakes_race_package_ready(member(layer, "race_package")))
        return {};
    layer["joker_panel_active"] = true;
    return {std::move(layer)};
}

KnockoutLayerChange toggle_knockout_save_slot(const ordered_json& gold_layer, LayerId active_layer,
                                              const KnockoutBusyFlags& busy, std::string_view slot_name) {
    if (active_layer != LayerId::gold || busy.any()) return {};
    if (!values::is_truthy(member(gold_layer, "joker_panel_active"))) return {};
    const std::string_view key = knockout_slot_key(slot_name);
    if (key.empty()) return {};
    const ordered_json package = get_normalized_high_stakes_race_package(member(gold_layer, "race_package"));
    if (!values::is_truthy(member(package, key))) return {};
    const ordered_json entry = std::string(key);
    // A paid slot cannot be unmarked, since its joker has already left the counter.
    if (contains(read_list(gold_layer, "joker_committed_slots"), entry)) return {};

    ordered_json locked = read_list(gold_layer, "joker_locked_slots");
    // Unmarking comes before the availability test, so the mark that took the last joker can still
    // be removed.
    if (const auto found = std::find(locked.begin(), locked.end(), entry); found != locked.end()) {
        locked.erase(found);
    } else {
        if (get_knockout_joker_available_count(gold_layer) <= 0) return {};
        locked.push_back(entry);
    }
    ordered_json layer = gold_layer;
    layer["joker_locked_slots"] = std::move(locked);
    return {std::move(layer)};
}

ordered_json commit_knockout_joker_selection(ordered_json layer) {
    if (!layer.is_object()) layer = ordered_json::object();
    // Count before the committed list is overwritten; afterwards nothing would be pending and the
    // jokers would be free. For the same reason a second commit charges nothing.
    const std::int64_t pending = get_knockout_pending_joker_lock_count(layer);
    layer["joker_remaining"] = std::max<std::int64_t>(0, read_whole(layer["joker_remaining"], 0) - pending);
    layer["joker_committed_slots"] = read_list(layer, "joker_locked_slots");
    return layer;
}

}  // namespace quelvar::modes::knockout
