#pragma once
// The gold layer's jokers: a joker keeps one drawn slot of the stage through the next re-spin.
// Counting (pending marks, jokers available), the button caption, opening and closing the panel,
// marking a slot and charging the marks when a spin ends. Pure: each change answers the new
// layer record, or nothing when it is refused (silently, as the screen expects).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "services/modes/knockout/guards.h"
#include "services/modes/knockout/tuning.h"
#include "services/modes/race_package.h"

namespace quelvar::modes::knockout {

using ordered_json = nlohmann::ordered_json;

// A changed layer record, or nothing when the operation was refused and nothing is to be stored.
struct [[nodiscard]] KnockoutLayerChange {
    std::optional<ordered_json> layer;
    explicit operator bool() const { return layer.has_value(); }
};

// Entries of `joker_locked_slots` not in `joker_committed_slots`, repeats counted.
std::int64_t get_knockout_pending_joker_lock_count(const ordered_json& layer);
// max(0, `joker_remaining` − pending count).
std::int64_t get_knockout_joker_available_count(const ordered_json& layer);
// tr("btn_joker"), a blank, then available/charges of the layer ("Joker 1/3"; silver "Joker 0/0").
std::string get_knockout_joker_button_text(const ordered_json& layer, const KnockoutLayerTuning& tuning,
                                           const TranslateKey& tr);

// The slot key of a screen slot name ("Time" -> "sun"); empty for any other name.
std::string_view knockout_slot_key(std::string_view slot_name);

// Opens the gold panel (jokers available, a spin left, the package drawn) or closes it, dropping
// the marks not yet paid for. Refused off gold, while busy, or without an open run.
KnockoutLayerChange activate_knockout_joker(const ordered_json& gold_layer, LayerId active_layer,
                                            const KnockoutBusyFlags& busy);
// Marks or unmarks a drawn slot while the gold panel is open; a paid slot is left alone, and a
// new mark needs a joker available.
KnockoutLayerChange toggle_knockout_save_slot(const ordered_json& gold_layer, LayerId active_layer,
                                              const KnockoutBusyFlags& busy, std::string_view slot_name);
// The marks paid for: `joker_remaining` lowered by the pending count (never below 0) and the
// committed list made the locked list. Checks nothing; the end of a gold spin calls it.
ordered_json commit_knockout_joker_selection(ordered_json layer);

}  // namespace quelvar::modes::knockout
