/*
 * Builds the record a preset restarts from: the default record, overlaid with the local name, the
 * history kept from the captured state, and the spin charges of the mode. reset_spin_mode is meant
 * to run first, as its answer is the `spin_mode` that build_reset_preset_progress reads. The busy
 * check only combines flags and takes no part in the build.
 */
#include "services/rules/tournament_reset.h"

#include "config/constants.h"
#include "core/values.h"

namespace quelvar::rules {

std::string reset_spin_mode(const std::string& live_spin_mode, const ordered_json& preserved) {
    if (config::find_spin_mode(live_spin_mode)) return live_spin_mode;
    if (preserved.is_object()) {
        const auto it = preserved.find("spin_mode");
        if (it != preserved.end() && values::is_truthy(*it)) {
            return it->is_string() ? it->get<std::string>() : values::to_text(*it);
        }
    }
    return std::string(config::DEFAULT_SPIN_MODE);
}

ordered_json build_reset_preset_progress(const ResetInputs& in) {
    ordered_json fresh = in.fresh.is_object() ? in.fresh : ordered_json::object();
    fresh["name"] = in.name;
    static constexpr const char* kKept[] = {"last_completed_tournament",       "last_completed_tournaments_by_mode",
                                            "best_completed_tournament",       "best_completed_tournaments_by_mode",
                                            "last_competition_submission",     "last_competition_submissions_by_mode",
                                            "last_competition_notified_state", "last_finished_status"};
    for (const char* key : kKept) {
        const std::string_view name(key);
        // Stays null when the captured state lacks the key, so every kept key is written,
        // replacing what the default record held.
        ordered_json value;
        if (in.preserved.is_object()) {
            if (const auto it = in.preserved.find(std::string(name)); it != in.preserved.end()) value = *it;
        }
        // The by-mode keys always end up as maps, so null or a list becomes {}.
        if (name.ends_with("_by_mode") && !(value.is_object() && !value.empty())) value = ordered_json::object();
        fresh[key] = std::move(value);
    }
    // Co-op ignores `spin_mode` and always plays "triple" without jokers.
    if (in.coop) {
        fresh["spin_mode"] = "triple";
        fresh["remaining_spins"] = in.coop_spin_charges;
        fresh["joker_remaining"] = 0;
    } else {
        // The mode may come unchecked from the captured record; an unknown one gets 0 spins.
        const auto* mode = config::find_spin_mode(in.spin_mode);
        fresh["spin_mode"] = in.spin_mode;
        fresh["remaining_spins"] = mode ? mode->max_spins : 0;
        // The callback runs only in joker mode, and what it throws passes to the caller;
        // `in.fresh` is untouched, as the work is on a copy.
        fresh["joker_remaining"] =
            (in.spin_mode == "joker" && in.joker_max_charges) ? in.joker_max_charges() : ordered_json(0);
    }
    return fresh;
}

bool is_tournament_busy(const TournamentBusyFlags& flags) {
    return flags.spin_animation_active || flags.awaiting_race_result || flags.pending_stage_start ||
           flags.prelaunch_steam_check_in_progress;
}

}  // namespace quelvar::rules
