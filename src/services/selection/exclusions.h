#pragma once
// Exclusions from a draw: which rows of the custom list an edit of the preview slots writes and
// with which columns, and how the tournament draw, its joker locks and its spin are repaired once
// the pools were reloaded. Pure: the hub writes the rows, reloads, applies the answers and saves.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/values.h"
#include "services/content/pool.h"
#include "services/selection/time_of_day.h"

namespace quelvar::selection {

// The columns an edit's flags set, each to "TRUE", in the order the flags are tested:
// "Exclude", "no_night", "no_rain", "no_snow", "no_rain_snow" (the last sets rain and snow).
// `flags`: an array of flag texts; anything else, and unknown flags, set nothing.
ordered_json exclusion_column_updates(const ordered_json& flags);

// One row update of an edit: the drawn row of a slot and the columns to set on it.
struct ExclusionWrite {
    std::string slot;          // "Car", "Track" or "Weather"
    std::string content_type;  // "car", "track" or "weather"
    std::string content_id;
    std::string layout_id;  // tracks only: the drawn layout, trimmed; empty when none
    ordered_json updates;
};

// The row updates of an edit (slot name -> flags), in the edit's order. Other slot names, slots
// without flags or without a resulting column, and slots whose drawn row is missing or has no
// `ID` are left out without complaint. `draw` is only read.
std::vector<ExclusionWrite> plan_exclusion_writes(const ordered_json& edit, const ordered_json& draw);

// The spin given back after a tournament exclusion: one, up to the spin mode's maximum (0 for a
// mode that is none of the spin modes).
struct SpinRefund {
    int max_spins = 0;
    int remaining_spins = 0;  // after the refund
    bool refunded = false;
};
SpinRefund decide_spin_refund(std::string_view spin_mode, int remaining_spins);

// What the tournament repair reads; `pool` is the reloaded list ({"car": [...], ...}).
struct SelectionRepairInput {
    ordered_json old_selection;  // null or a record
    std::string spin_mode;
    ordered_json joker_locked_slots;     // list of selection keys
    ordered_json joker_committed_slots;  // list of selection keys
    int joker_remaining = 0;
    // The cap of joker charges; read only when a charge may come back.
    std::function<std::int64_t()> joker_max_charges;
    const ordered_json* pool = nullptr;
    // The season profile of a weather row; called only when a kept weather lacks date or key.
    std::function<SeasonDateProfile(const WhitelistRow&)> season_profile;
};

struct SelectionRepair {
    ordered_json selection;  // car, track, weather, sun, date (+ season_date_profile with a weather)
    ordered_json joker_locked_slots;
    ordered_json joker_committed_slots;
    int joker_remaining = 0;
    std::vector<std::string> log_lines;
};

// The tournament draw after an exclusion: only locked slots (joker spin mode) whose item the
// reloaded pool still holds survive; a locked item the pool lost is unlocked and gives one joker
// charge back, up to the cap.
SelectionRepair repair_selection_after_exclusion(const SelectionRepairInput& input);

// The stage a tournament is at after its raced stages (`stage_results`: a list, anything else
// counts as none), when `stage` holds another one; nothing when it is right.
std::optional<int> corrected_tournament_stage(const ordered_json& stage_results, int stage);

}  // namespace quelvar::selection
