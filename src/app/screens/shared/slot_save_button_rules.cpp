/*
 * Decides a slot's save button in two steps: the slot's state picks one look, and the look picks
 * fixed colours, sizes and flags. The card's click rule rests on the same condition as the looks,
 * so button and card agree on when a lock may be toggled.
 */
#include "app/screens/shared/slot_save_button_rules.h"

#include <string_view>

#include "ui/foundation/theme.h"

namespace quelvar::app {

namespace {

std::string token(std::string_view colour) { return std::string(colour); }

// The button takes part in the choice of locks: the panel is open and the slot can still be kept.
bool choosing(const SlotSaveInputs& slot) {
    return slot.joker_context && slot.has_value && slot.joker_panel_active && slot.remaining_spins > 0 &&
           !slot.is_committed;
}

}  // namespace

SaveButtonLook slot_save_button_look(const SlotSaveInputs& slot) {
    // Tested before choosing(), which rejects committed slots: a committed slot keeps this look
    // even with the panel closed or no spins left.
    if (slot.joker_context && slot.has_value && slot.is_committed) return SaveButtonLook::committed;
    if (!choosing(slot)) return SaveButtonLook::hidden;
    if (slot.spin_animation_active) {
        return slot.is_locked ? SaveButtonLook::spinning_locked : SaveButtonLook::spinning_not_locked;
    }
    if (slot.is_locked) return SaveButtonLook::locked;
    // With 2 jokers left an unlocked slot gets can_save, with 0 no_joker_left; a locked slot has
    // already returned above.
    return slot.available_jokers > 0 ? SaveButtonLook::can_save : SaveButtonLook::no_joker_left;
}

SaveButtonStyle save_button_style(SaveButtonLook look) {
    using ui::theme::BTN_BLUE, ui::theme::BTN_BLUE_HOVER, ui::theme::BTN_DISABLED, ui::theme::MUTED_TEXT,
        ui::theme::SLOT_BG;
    switch (look) {
        case SaveButtonLook::committed:
            // The two empty values at the end leave the button's width and height as they were.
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

bool slot_save_card_clickable(const SlotSaveInputs& slot) {
    // True for just the looks locked and can_save, the two that save_button_style enables, so keep
    // both in step. A locked slot stays clickable with 0 jokers left, so that its lock can be
    // taken back.
    return choosing(slot) && !slot.spin_animation_active && (slot.is_locked || slot.available_jokers > 0);
}

}  // namespace quelvar::app
