/*
 * Answers each control request from the values passed in and leaves applying the answer to the
 * caller. A refusal comes back as an empty optional or as a change whose action is nothing. The
 * joker functions share one count of free charges, which both opening the selection and adding a
 * lock require to be above zero.
 */
#include "app/screens/main_window/state_rules.h"

#include <algorithm>

#include "config/constants.h"
#include "services/selection/spin_rules.h"

namespace quelvar::app::main_window {

namespace {

// An unknown mode has zero spins instead of raising an error.
std::int64_t max_spins_of(std::string_view spin_mode) {
    const config::SpinMode* mode = config::find_spin_mode(spin_mode);
    return mode ? mode->max_spins : 0;
}

// Locking a slot does not lower joker_remaining here; the reservation shows only through the
// pending lock count, worked out from the locked and committed lists.
std::int64_t free_joker_charges(const JokerState& state) {
    return selection::joker_available_count(
        state.joker_remaining, selection::pending_joker_lock_count(state.joker_locked_slots, state.joker_committed_slots));
}

}  // namespace

bool select_preset_refused(bool awaiting_race_result, bool spin_animation_active) {
    return awaiting_race_result || spin_animation_active;
}

std::optional<SpinModeChange> select_spin_mode_change(const SpinModeChoice& choice) {
    if (choice.awaiting_race_result || choice.tournament_started || choice.selected_preset.empty()) return std::nullopt;
    if (choice.spin_mode == choice.mode) return std::nullopt;
    // The leaderboard view moves along with the spin mode. With a maximum of 2, switching to
    // "joker" gives 2 charges, while any other mode gives 0.
    return SpinModeChange{choice.mode, choice.mode, choice.mode == "joker" ? choice.joker_max_charges : 0};
}

SpinCounters cleared_spin_state(const SpinCountersState& state) {
    SpinCounters counters;
    if (state.coop_mode_active) {
        counters.spin_mode = "triple";
        counters.remaining_spins = state.coop_spin_charges;
    } else {
        // An unknown mode is replaced before its spins are looked up, so the mode and the count
        // returned belong together.
        counters.spin_mode =
            config::find_spin_mode(state.spin_mode) ? state.spin_mode : std::string(config::DEFAULT_SPIN_MODE);
        counters.remaining_spins = max_spins_of(counters.spin_mode);
    }
    // Tested on the new mode, not the old one: a co-op run has just become "triple" and so ends
    // with 0 joker charges.
    counters.joker_remaining = counters.spin_mode == "joker" ? state.joker_max_charges : 0;
    return counters;
}

std::int64_t reset_stage_spin_count(const SpinCountersState& state) {
    if (state.coop_mode_active) return state.coop_spin_charges;
    // Only an empty mode keeps the current count; a non-empty unknown one resets it to 0.
    if (state.spin_mode.empty()) return state.remaining_spins;
    return max_spins_of(state.spin_mode);
}

JokerPanelChange activate_joker_change(const JokerState& state) {
    if (state.spin_mode != "joker" || state.awaiting_race_result) return {};
    // Closing comes before the charge and spin checks, so an open selection can still be closed
    // when the last charge is reserved or no spin is left.
    if (state.joker_panel_active) {
        JokerPanelChange change{JokerPanelAction::close, ordered_json::array()};
        if (state.joker_locked_slots.is_array()) {
            for (const ordered_json& entry : state.joker_locked_slots) {
                // Only locks that are also committed survive: locked slots a and b with only a
                // committed leave a. Entries that are not strings are dropped.
                if (entry.is_string() && selection::joker_list_holds(state.joker_committed_slots, entry.get<std::string>()))
                    change.joker_locked_slots.push_back(entry);
            }
        }
        return change;
    }
    if (free_joker_charges(state) <= 0 || state.remaining_spins <= 0) return {};
    return {JokerPanelAction::open,
            state.joker_locked_slots.is_array() ? state.joker_locked_slots : ordered_json::array()};
}

SlotToggleChange toggle_save_slot_change(const JokerState& state, std::string_view slot_name) {
    if (!state.joker_panel_active || state.awaiting_race_result) return {};
    const std::optional<std::string> key = selection::preview_slot_key(slot_name);
    if (!key) return {};
    // A selection that is not an object yields its own end iterator, so the next check treats the
    // slot as not drawn.
    const auto drawn = state.current_selection.is_object() ? state.current_selection.find(*key)
                                                           : state.current_selection.end();
    if (drawn == state.current_selection.end() || drawn->is_null()) return {};
    if (selection::joker_list_holds(state.joker_committed_slots, *key)) return {};

    // The toggle works on a copy, so the caller's state stays as it was. Anything but an array
    // starts as an empty list.
    ordered_json locks = state.joker_locked_slots.is_array() ? state.joker_locked_slots : ordered_json::array();
    const auto locked = std::find(locks.begin(), locks.end(), ordered_json(*key));
    // Unlocking is settled before charges are counted, so a reserved slot can be released even
    // when none is free.
    if (locked != locks.end()) {
        locks.erase(locked);
        return {SlotToggleAction::unlock, std::move(locks)};
    }
    if (free_joker_charges(state) <= 0) return {SlotToggleAction::no_charge, std::move(locks)};
    locks.push_back(*key);
    return {SlotToggleAction::lock, std::move(locks)};
}

// Only the view of the current play flips; the other is returned unchanged. An unexpected value
// turns into "session" in co-op and "leaderboard" in solo play.
std::optional<SidePanelModes> toggled_side_panel_modes(const SidePanelModes& modes, bool coop_mode_active,
                                                       bool spin_animation_active) {
    if (spin_animation_active) return std::nullopt;
    SidePanelModes toggled = modes;
    if (coop_mode_active) {
        toggled.coop_side_panel_mode = modes.coop_side_panel_mode == "session" ? "all_time" : "session";
    } else {
        toggled.tournament_side_panel_mode =
            modes.tournament_side_panel_mode == "leaderboard" ? "score_table" : "leaderboard";
    }
    return toggled;
}

std::string synced_leaderboard_mode(bool tournament_started, std::string_view spin_mode,
                                    std::string_view selected_leaderboard_mode) {
    // In a running tournament with spin mode "joker" and "triple" selected, the target is "joker";
    // before the start it is "triple". An empty spin mode also falls back to the selection.
    const std::string_view target = tournament_started && !spin_mode.empty() ? spin_mode : selected_leaderboard_mode;
    return config::find_spin_mode(target) ? std::string(target) : std::string("triple");
}

bool is_competition_leaderboard_view(std::string_view view_id) { return view_id == "all" || view_id == "trusted"; }

// Without the weather mod the requested mode is ignored and the scan trigger stays empty. With it,
// the mode is passed on unchecked, and "default" gives the trigger "weather_mode_default".
WeatherModeChange select_weather_mode_change(const WeatherModeChoice& choice) {
    if (choice.spin_animation_active) return {};
    if (!choice.has_mod_weather) return {WeatherModeAction::fall_back_to_default, "default", {}};
    return {WeatherModeAction::apply, choice.mode, "weather_mode_" + choice.mode};
}

}  // namespace quelvar::app::main_window
