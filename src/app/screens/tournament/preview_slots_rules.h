#pragma once
// The decisions of the tournament screen's preview slots, over plain values: which of its seven
// looks a slot's joker save button takes, whether a click on a slot card may toggle its lock,
// which slots offer the exclusion toggles, how a toggle changes the pending exclusion edit, and
// the key under which a slot's rendered picture is kept.
#include <cstdint>
#include <map>
#include <set>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/screens/shared/slot_pictures.h"
#include "app/screens/shared/slot_save_button_rules.h"
#include "app/screens/tournament/tournament_view_state.h"
#include "services/selection/preview_lookup.h"

namespace quelvar::app::tournament {

using ordered_json = nlohmann::ordered_json;

// The joker state a refresh reads once for all four slots.
struct SlotJokerState {
    std::string spin_mode;
    bool awaiting_race_result = false;
    bool spin_animation_active = false;
    bool joker_panel_active = false;
    int remaining_spins = 0;
    std::int64_t available_jokers = 0;
};

// One slot's part of it.
struct SlotJokerFacts {
    bool has_value = false;  // the draw holds a non-empty value for the slot
    bool is_committed = false;
    bool is_locked = false;
};

using app::SaveButtonLook;
using app::SaveButtonStyle;
using app::save_button_style;
using app::PreviewPictureKey;

SaveButtonLook save_button_look(const SlotJokerState& state, const SlotJokerFacts& slot);

// A click on the slot's title or picture toggles its lock: the hand cursor, and the refresh side
// of the card-click guard.
bool slot_card_clickable(const SlotJokerState& state, const SlotJokerFacts& slot);

// The card-click guard, in the order it is asked; `available_jokers` is asked only for a slot
// that is not locked.
template <class AvailableJokers>
bool slot_card_click_allowed(const SlotJokerState& state, const SlotJokerFacts& slot, AvailableJokers&& available_jokers) {
    if (state.spin_mode != "joker" || state.awaiting_race_result) return false;
    if (state.spin_animation_active) return false;
    if (!state.joker_panel_active || state.remaining_spins <= 0) return false;
    if (!slot.has_value) return false;
    if (slot.is_committed) return false;
    return slot.is_locked || available_jokers() > 0;
}

// A saved slot (locked for the next spin or already paid for) is framed, whatever the mode.
bool slot_save_border_shown(const SlotJokerFacts& slot);

// What decides whether a slot offers its exclusion toggles.
struct ExclusionToggleState {
    bool is_custom_mode = false;   // the content list in use is the player's own
    bool slots_populated = false;  // all four slots hold a drawn value
    bool coop_active = false;
    bool spin_animation_active = false;
    bool awaiting_race_result = false;
    bool joker_panel_active = false;
};
bool exclusion_toggles_shown(const ExclusionToggleState& state, bool slot_committed);
// Every slot holds a drawn value (a blank text or a nameless, id-less row counts as none).
bool exclusion_slots_populated(const ordered_json& selection);

// A pending edit ends on its own when what it would exclude is no longer on show: a slot that
// holds selected flags has its toggles hidden (co-op tab, joker panel, a spin, a committed joker,
// the list mode), or the drawn selection changed since the slots last showed it. `edit` is slot
// name to its flags; `toggles_shown` slot name to whether its toggles show now.
bool edit_must_end(bool edit_mode_active, const std::map<std::string, std::set<std::string>>& edit,
                   const std::map<std::string, bool>& toggles_shown, bool selection_changed);

// Records one toggle click in the pending edit; answers whether edit mode began or ended.
bool apply_exclusion_toggle(ExclusionEdit& edit, const std::string& slot_name, const std::string& flag, bool selected);

// The slot's value as the title shows it: a row's "Name" (empty when it has none), any other
// value's text; empty when the draw holds nothing (missing or null) for the slot.
std::string slot_value_text(const ordered_json& selection, std::string_view slot_key);
// Whether the draw holds a non-empty value for the slot (an empty text or record counts as none).
bool slot_has_value(const ordered_json& selection, std::string_view slot_key);
// The selection keys whose value the picture may come from: those the draw holds, null left out.
ordered_json effective_selection(const ordered_json& selection);

}  // namespace quelvar::app::tournament
