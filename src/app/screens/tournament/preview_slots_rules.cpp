#include "app/screens/tournament/preview_slots_rules.h"
#include "app/screens/tournament/colour_token.h"

#include "config/constants.h"
#include "core/values.h"
#include "ui/foundation/theme.h"

namespace quelvar::app::tournament {

namespace {

bool joker_context(const SlotJokerState& state) { return state.spin_mode == "joker" && !state.awaiting_race_result; }

// The button takes part in the choice of locks: the panel is open and the slot can still be
// kept.
bool choosing(const SlotJokerState& state, const SlotJokerFacts& slot) {
    return joker_context(state) && slot.has_value && state.joker_panel_active && state.remaining_spins > 0 &&
           !slot.is_committed;
}


}  // namespace

SaveButtonLook save_button_look(const SlotJokerState& state, const SlotJokerFacts& slot) {
    if (joker_context(state) && slot.has_value && slot.is_committed) return SaveButtonLook::committed;
    if (!choosing(state, slot)) return SaveButtonLook::hidden;
    if (state.spin_animation_active) {
        return slot.is_locked ? SaveButtonLook::spinning_locked : SaveButtonLook::spinning_not_locked;
    }
    if (slot.is_locked) return SaveButtonLook::locked;
    return state.available_jokers > 0 ? SaveButtonLook::can_save : SaveButtonLook::no_joker_left;
}

SaveButtonStyle save_button_style(SaveButtonLook look) {
    using ui::theme::BTN_BLUE, ui::theme::BTN_BLUE_HOVER, ui::theme::BTN_DISABLED, ui::theme::MUTED_TEXT,
        ui::theme::SLOT_BG;
    switch (look) {
        case SaveButtonLook::committed:
            return {true, "transparent", true, false, "transparent", token(SLOT_BG), "white", "btn_locked", {}, {}};
        case SaveButtonLook::spinning_locked:
            return {true, token(BTN_BLUE), true, false, "transparent", token(BTN_BLUE), "white", "btn_locked", 100, 30};
        case SaveButtonLook::spinning_not_locked:
            return {true,          "transparent", false, false, token(BTN_DISABLED), token(BTN_DISABLED),
                    token(MUTED_TEXT), "btn_save",    58,    30};
        case SaveButtonLook::locked:
            return {true, token(BTN_BLUE), true, true, "transparent", token(BTN_BLUE), "white", "btn_locked", {}, 30};
        case SaveButtonLook::can_save:
            return {true, "transparent", false, true, token(BTN_BLUE), token(BTN_BLUE_HOVER), "white", "btn_save", 58, 30};
        case SaveButtonLook::no_joker_left:
            return {true,          "transparent", false, false, token(BTN_DISABLED), token(BTN_DISABLED),
                    token(MUTED_TEXT), "btn_save",    58,    30};
        case SaveButtonLook::hidden:
            break;
    }
    return {false, "transparent", false, false, {}, {}, {}, {}, {}, {}};
}

bool slot_card_clickable(const SlotJokerState& state, const SlotJokerFacts& slot) {
    return choosing(state, slot) && !state.spin_animation_active && (slot.is_locked || state.available_jokers > 0);
}

bool slot_save_border_shown(const SlotJokerFacts& slot) { return slot.is_locked || slot.is_committed; }

bool exclusion_toggles_shown(const ExclusionToggleState& state, bool slot_committed) {
    return state.is_custom_mode && state.slots_populated && !state.coop_active && !state.spin_animation_active &&
           !state.awaiting_race_result && !state.joker_panel_active && !slot_committed;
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
    for (const auto& [slot_name, key] : config::PREVIEW_SLOT_KEYS) {
        const auto found = selection.find(key);
        if (found != selection.end() && !found->is_null()) effective[std::string(key)] = *found;
    }
    return effective;
}

}  // namespace quelvar::app::tournament
