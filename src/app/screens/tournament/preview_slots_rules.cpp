/*
 * Answers, from plain values, how each preview slot looks and reacts and when a pending exclusion
 * edit begins and ends. The joker functions merge the shared state with one slot's facts into a
 * single input record and leave the decision to the shared save button rules. The edit functions
 * keep edit mode equal to whether some slot has a selected flag. The value lookups accept a
 * selection that is not an object and treat it as empty.
 */
#include "app/screens/tournament/preview_slots_rules.h"
#include "app/screens/tournament/colour_token.h"

#include <algorithm>


#include "config/constants.h"
#include "core/values.h"
#include "ui/foundation/theme.h"

namespace quelvar::app::tournament {

namespace {

SlotSaveInputs save_inputs(const SlotJokerState& state, const SlotJokerFacts& slot) {
    SlotSaveInputs in;
    // Joker mode counts only while no race result is awaited, the same first test that
    // slot_card_click_allowed makes.
    in.joker_context = state.spin_mode == "joker" && !state.awaiting_race_result;
    in.spin_animation_active = state.spin_animation_active;
    in.joker_panel_active = state.joker_panel_active;
    in.remaining_spins = state.remaining_spins;
    // The caller must have filled this in: a state left at the default 0 describes a player
    // without jokers.
    in.available_jokers = state.available_jokers;
    in.has_value = slot.has_value;
    in.is_committed = slot.is_committed;
    in.is_locked = slot.is_locked;
    return in;
}

}  // namespace

SaveButtonLook save_button_look(const SlotJokerState& state, const SlotJokerFacts& slot) {
    return slot_save_button_look(save_inputs(state, slot));
}

bool slot_card_clickable(const SlotJokerState& state, const SlotJokerFacts& slot) {
    return slot_save_card_clickable(save_inputs(state, slot));
}

bool slot_save_border_shown(const SlotJokerFacts& slot) { return slot.is_locked || slot.is_committed; }

bool exclusion_toggles_shown(const ExclusionToggleState& state, bool slot_committed) {
    // The committed flag is the only condition that differs between slots, so within one refresh
    // the toggles show on all uncommitted slots or on none.
    return state.is_custom_mode && state.slots_populated && !state.coop_active && !state.spin_animation_active &&
           !state.awaiting_race_result && !state.joker_panel_active && !slot_committed;
}

bool exclusion_slots_populated(const ordered_json& selection) {
    return std::all_of(config::PREVIEW_SLOT_ORDER.begin(), config::PREVIEW_SLOT_ORDER.end(),
                       [&](std::string_view name) { return selection::preview_slot_has_value(selection, name); });
}

bool edit_must_end(bool edit_mode_active, const std::map<std::string, std::set<std::string>>& edit,
                   const std::map<std::string, bool>& toggles_shown, bool selection_changed) {
    if (!edit_mode_active) return false;
    if (selection_changed) return true;
    for (const auto& [slot, flags] : edit) {
        // apply_exclusion_toggle leaves an empty set behind when a slot's last flag is removed;
        // such a slot excludes nothing and must not end the edit.
        if (flags.empty()) continue;
        const auto shown = toggles_shown.find(slot);
        // A slot missing from the map counts as hidden.
        if (shown == toggles_shown.end() || !shown->second) return true;
    }
    return false;
}

bool apply_exclusion_toggle(ExclusionEdit& edit, const std::string& slot_name, const std::string& flag,
                            bool selected) {
    std::set<std::string>& flags = edit.active_edit_exclusions[slot_name];
    if (selected) {
        flags.insert(flag);
    } else {
        flags.erase(flag);
    }
    bool any = false;
    for (const auto& [slot, slot_flags] : edit.active_edit_exclusions) any = any || !slot_flags.empty();
    // Selecting the first flag compares true with false and answers true; a second flag compares
    // true with true and answers false; removing the last flag flips the mode back and answers
    // true.
    if (any == edit.edit_mode_active) return false;
    edit.edit_mode_active = any;
    return true;
}

std::string slot_value_text(const ordered_json& selection, std::string_view slot_key) {
    if (!selection.is_object()) return {};
    const auto found = selection.find(slot_key);
    if (found == selection.end() || found->is_null()) return {};
    if (found->is_object()) {
        const auto name = found->find("Name");
        // A row without a name gives the empty text here, yet slot_has_value can still be true for
        // it, since that tests the whole row.
        return name == found->end() || name->is_null() ? std::string() : values::to_text(*name);
    }
    return values::to_text(*found);
}

bool slot_has_value(const ordered_json& selection, std::string_view slot_key) {
    if (!selection.is_object()) return false;
    const auto found = selection.find(slot_key);
    return found != selection.end() && values::is_truthy(*found);
}

ordered_json effective_selection(const ordered_json& selection) {
    ordered_json effective = ordered_json::object();
    if (!selection.is_object()) return effective;
    // Copied in the order of the slot key table, so other keys are dropped and the order of the
    // result does not depend on the order in the draw.
    for (const auto& [slot_name, key] : config::PREVIEW_SLOT_KEYS) {
        const auto found = selection.find(key);
        if (found != selection.end() && !found->is_null()) effective[std::string(key)] = *found;
    }
    return effective;
}

}  // namespace quelvar::app::tournament
