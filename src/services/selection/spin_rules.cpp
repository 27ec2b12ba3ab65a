/*
 * Decides what a tournament spin may do from the values and JSON passed in, keeping no state
 * between calls. A spin is first held against the gates; its copy of the locks then settles which
 * slots are revealed, and the exclusions name the tracks and cars to avoid. Payment compares the
 * locks with the committed list and returns new values for the caller to store, leaving its
 * arguments untouched. Slot names and selection keys are two vocabularies joined by
 * config::PREVIEW_SLOT_KEYS: locks hold keys, while reveals and texts go by slot name.
 */
#include "services/selection/spin_rules.h"

#include <algorithm>

#include "config/constants.h"
#include "core/values.h"
#include "services/selection/time_of_day.h"

namespace quelvar::selection {

namespace {

// An id or name as stored: none and the empty text count as missing.
std::optional<std::string> present_text(const ordered_json& record, std::string_view key) {
    // An entry that is not a record reads as missing here, so the loops over rows and stage
    // results need no type check of their own.
    if (!record.is_object()) return std::nullopt;
    const auto it = record.find(key);
    if (it == record.end() || it->is_null()) return std::nullopt;
    std::string text = it->is_string() ? it->get<std::string>() : values::to_text(*it);
    if (text.empty()) return std::nullopt;
    return text;
}

// Keeps the list's order and repeats and drops entries that are not texts; anything but a list
// gives an empty result.
std::vector<std::string> texts_of(const ordered_json& list) {
    std::vector<std::string> out;
    if (!list.is_array()) return out;
    for (const auto& item : list) {
        if (item.is_string()) out.push_back(item.get<std::string>());
    }
    return out;
}

bool contains(const std::vector<std::string>& list, std::string_view value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

// The order of the tests decides the answer: a state that is both unready and out of spins gives
// not_now, and no_spins_left comes out only when nothing else stands in the way. A negative count
// is treated like zero.
SpinGate check_spin_gates(const SpinGateState& state) {
    if (!state.tournament_started || state.car_list_empty || state.awaiting_race_result || state.spin_mode.empty() ||
        state.spin_animation_active) {
        return SpinGate::not_now;
    }
    if (state.remaining_spins <= 0) return SpinGate::no_spins_left;
    return SpinGate::open;
}

std::vector<std::string> spin_locks(std::string_view spin_mode, const ordered_json& joker_locked_slots) {
    if (spin_mode != "joker") return {};
    return texts_of(joker_locked_slots);
}

std::vector<std::string> pending_reveal_slots(const std::vector<std::string>& locks) {
    std::vector<std::string> pending;
    for (const auto& [slot, key] : config::PREVIEW_SLOT_KEYS) {
        // The lock is compared with the key but the slot name is returned, so a lock on "sun"
        // leaves out "Time". The table's own order becomes the reveal order.
        if (!contains(locks, key)) pending.emplace_back(slot);
    }
    return pending;
}

SpinExclusions spin_exclusions(bool coop_organizer, const ordered_json& coop_progress,
                               const ordered_json& stage_results) {
    SpinExclusions out;
    // This branch returns even when coop_progress is not a record, so the run's own results never
    // stand in for the session's stages.
    if (coop_organizer) {
        if (coop_progress.is_object()) {
            out.track_ids = texts_of(coop_progress.value("stage_tracks", ordered_json::array()));
            out.car_ids = texts_of(coop_progress.value("stage_cars", ordered_json::array()));
        }
        return out;
    }
    if (!stage_results.is_array()) return out;
    for (const auto& entry : stage_results) {
        // Track and car are read independently: an entry that lacks one still adds the other.
        if (auto track = present_text(entry, "track_id")) out.track_ids.push_back(std::move(*track));
        if (auto car = present_text(entry, "car_id")) out.car_ids.push_back(std::move(*car));
    }
    return out;
}

bool joker_list_holds(const ordered_json& list, std::string_view key) {
    if (!list.is_array()) return false;
    return std::any_of(list.begin(), list.end(),
                       [&](const ordered_json& entry) { return entry.is_string() && entry.get<std::string>() == key; });
}

std::int64_t pending_joker_lock_count(const ordered_json& joker_locked_slots,
                                      const ordered_json& joker_committed_slots) {
    const std::vector<std::string> committed = texts_of(joker_committed_slots);
    const std::vector<std::string> locked = texts_of(joker_locked_slots);
    // Each locked entry is judged on its own, so a key listed twice counts twice. With "sun" and
    // "car" locked and "sun" committed, the count is 1.
    return std::count_if(locked.begin(), locked.end(),
                         [&](const std::string& key) { return !contains(committed, key); });
}

std::int64_t joker_available_count(std::int64_t joker_remaining, std::int64_t pending_count) {
    // One charge left with two pending locks gives 0, not -1.
    return std::max<std::int64_t>(0, joker_remaining - pending_count);
}

JokerPayment pay_joker_locks(std::string_view spin_mode, std::int64_t joker_remaining,
                             const ordered_json& joker_locked_slots, const ordered_json& joker_committed_slots) {
    // The result starts as an unpaid copy of the input, so both early returns leave the charges as
    // they were and still hand back a list.
    JokerPayment out{joker_remaining, joker_committed_slots.is_array() ? joker_committed_slots : ordered_json::array(),
                     false};
    if (spin_mode != "joker" || !joker_locked_slots.is_array() || joker_locked_slots.empty()) return out;
    const std::int64_t pending = pending_joker_lock_count(joker_locked_slots, joker_committed_slots);
    if (pending <= 0) return out;
    // With 3 charges, "track" and "car" locked and "track" already committed, one lock is pending
    // and 2 charges remain.
    out.joker_remaining = std::max<std::int64_t>(0, joker_remaining - pending);
    // The lock list replaces the committed one as a whole, so a second call with the same locks
    // finds nothing pending and charges nothing.
    out.joker_committed_slots = joker_locked_slots;
    out.paid = true;
    return out;
}

std::optional<std::string> preview_slot_key(std::string_view slot_name) {
    for (const auto& [slot, key] : config::PREVIEW_SLOT_KEYS) {
        if (slot == slot_name) return std::string(key);
    }
    return std::nullopt;
}

std::string reveal_result_text(std::string_view slot_name, const ordered_json& selection) {
    std::string text;
    if (const auto key = preview_slot_key(slot_name); key && selection.is_object()) {
        const auto it = selection.find(*key);
        if (it != selection.end()) {
            // The start time is stored as a bare value, the other slots as rows with a "Name",
            // hence the two ways of reading.
            if (*key == "sun") {
                if (!it->is_null()) text = it->is_string() ? it->get<std::string>() : values::to_text(*it);
            } else if (it->is_object()) {
                text = present_text(*it, "Name").value_or("");
            }
        }
    }
    return text.empty() ? std::string(slot_name) : text;
}

std::vector<std::string> slot_animation_names(std::string_view slot_name, const ordered_json& pool) {
    // The times do not come from the loaded lists, so this has to precede the check of the pool.
    if (slot_name == "Time") return get_all_session_times();
    const auto key = preview_slot_key(slot_name);
    if (!key || !pool.is_object()) return {};
    const auto rows = pool.find(*key);
    std::vector<std::string> names;
    if (rows == pool.end() || !rows->is_array()) return names;
    for (const auto& row : *rows) {
        if (auto name = present_text(row, "Name")) names.push_back(std::move(*name));
    }
    return names;
}

}  // namespace quelvar::selection
