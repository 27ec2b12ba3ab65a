/*
 * Yes-or-no checks over a layer record and the hub's busy flags, with nothing changed or stored.
 * Spin, race start and the cheat each test the flags and the open run first, then add their own
 * condition on spins or on the drawn package. The joker code reuses the open-run test.
 */
#include "services/modes/knockout/guards.h"
#include "services/modes/knockout/record_reading.h"

#include "core/values.h"
#include "services/modes/race_package.h"

namespace quelvar::modes::knockout {

bool is_knockout_run_open(const ordered_json& layer) {
    return values::is_truthy(values::member(layer, "tournament_active")) &&
           !values::is_truthy(values::member(layer, "tournament_finished"));
}

bool can_spin_knockout(const ordered_json& layer, LayerId layer_id, const KnockoutBusyFlags& busy) {
    if (busy.any() || !is_knockout_run_open(layer) || read_whole(values::member(layer, "remaining_spins"), 0) <= 0) return false;
    if (layer_id != LayerId::gold) return true;
    // Every slot kept by a joker leaves nothing to draw.
    const ordered_json& locked = values::member(layer, "joker_locked_slots");
    // A value that is not a list counts as no locks.
    return !locked.is_array() || locked.size() < 4;
}

bool can_start_knockout_race(const ordered_json& layer, const KnockoutLayerTuning& tuning,
                             const KnockoutBusyFlags& busy) {
    if (busy.any() || !is_knockout_run_open(layer)) return false;
    // With 3 charges, 3 remaining spins refuse the race, while 2, 1 or 0 go on to the package
    // check.
    if (read_whole(values::member(layer, "remaining_spins"), 0) >= tuning.spin_charges) return false;
    return is_high_stakes_race_package_ready(values::member(layer, "race_package"));
}

bool can_apply_knockout_next_stage_cheat(const ordered_json& layer, const KnockoutBusyFlags& busy) {
    if (busy.any() || !is_knockout_run_open(layer)) return false;
    return is_high_stakes_race_package_ready(values::member(layer, "race_package"));
}

}  // namespace quelvar::modes::knockout
