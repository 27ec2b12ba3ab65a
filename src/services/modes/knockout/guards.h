#pragma once
// Whether the knockout screen may spin the current stage, start its race or apply the developer
// next-stage action, and the busy test those and the jokers and the cash-out rest on. Pure
// answers over the active layer's record and the hub's four busy flags.
#include <nlohmann/json.hpp>

#include "services/modes/knockout/tuning.h"

namespace quelvar::modes::knockout {

using ordered_json = nlohmann::ordered_json;

// The hub's activities that lock every knockout action while one of them runs.
struct KnockoutBusyFlags {
    bool knockout_spin_animation_active = false;
    bool awaiting_race_result = false;
    bool pending_stage_start = false;
    bool prelaunch_steam_check_in_progress = false;
    bool any() const {
        return knockout_spin_animation_active || awaiting_race_result || pending_stage_start ||
               prelaunch_steam_check_in_progress;
    }
};

// `tournament_active` is true and `tournament_finished` is not.
bool is_knockout_run_open(const ordered_json& layer);

// Not busy, the run open, a spin left and, on gold, fewer than four slots locked.
bool can_spin_knockout(const ordered_json& layer, LayerId layer_id, const KnockoutBusyFlags& busy);
// Not busy, the run open, at least one of the stage's `spin_charges` spins used and the drawn
// package ready: only a drawn stage is raced, after any of its spins.
bool can_start_knockout_race(const ordered_json& layer, const KnockoutLayerTuning& tuning,
                             const KnockoutBusyFlags& busy);
// Not busy, the run open and the drawn package ready; the spins are not looked at.
bool can_apply_knockout_next_stage_cheat(const ordered_json& layer, const KnockoutBusyFlags& busy);

}  // namespace quelvar::modes::knockout
