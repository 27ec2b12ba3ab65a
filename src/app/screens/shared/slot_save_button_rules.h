#pragma once
// The joker save button of a preview slot card, shared by the mode screens that keep drawn
// slots through a re-spin: which of its seven looks it takes, what each look sets, and whether a
// click on the card may toggle the slot's lock. Each screen says when its jokers are in play
// (`joker_context`); the rest is the same everywhere.
#include <cstdint>
#include <optional>
#include <string>

namespace quelvar::app {

// What the decision reads for one slot.
struct SlotSaveInputs {
    // The screen's jokers are in play at all (the tournament's joker spin mode with no race
    // awaited; the knockout's gold layer).
    bool joker_context = false;
    bool spin_animation_active = false;
    bool joker_panel_active = false;
    std::int64_t remaining_spins = 0;
    std::int64_t available_jokers = 0;
    bool has_value = false;  // the draw holds a value for the slot
    bool is_committed = false;
    bool is_locked = false;
};

enum class SaveButtonLook {
    committed,
    spinning_locked,
    spinning_not_locked,
    locked,
    can_save,
    no_joker_left,
    hidden,
};

SaveButtonLook slot_save_button_look(const SlotSaveInputs& slot);

// What a look sets. Sizes in layout pixels; an empty size is left as it was.
struct SaveButtonStyle {
    bool shown = false;
    std::string action_row_fill;
    bool fills_row = false;
    bool enabled = false;
    std::string fill;
    std::string hover;
    std::string text_colour;
    std::string text_key;
    std::optional<int> width;
    std::optional<int> height;
    bool operator==(const SaveButtonStyle&) const = default;
};
SaveButtonStyle save_button_style(SaveButtonLook look);

// A click on the slot's title or picture toggles its lock: the hand cursor, and the refresh side
// of the card-click guard.
bool slot_save_card_clickable(const SlotSaveInputs& slot);

}  // namespace quelvar::app
