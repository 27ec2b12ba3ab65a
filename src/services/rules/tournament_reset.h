#pragma once
// What a reset of a preset's tournament keeps and what it starts from: a fresh record that
// carries the preset's history (completed and best tournaments, competition submissions, the
// last finish) and the spin mode that was active.
#include <cstdint>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace quelvar::rules {

using ordered_json = nlohmann::ordered_json;

// The spin mode a reset keeps: the live one when it is a spin mode, else the captured record's
// (unchecked) when it names one, else the default.
std::string reset_spin_mode(const std::string& live_spin_mode, const ordered_json& preserved);

struct ResetInputs {
    ordered_json fresh;      // the default record
    ordered_json preserved;  // the live state captured before the reset
    std::string name;        // the local nickname
    std::string spin_mode;   // from reset_spin_mode
    bool coop = false;       // the co-op tournament is the active mode
    std::int64_t coop_spin_charges = 3;
    std::function<ordered_json()> joker_max_charges;  // the balance value as stored; may throw
};
// The record the preset starts again from.
ordered_json build_reset_preset_progress(const ResetInputs& inputs);

// Whether a start or a reset must wait: a draw is animating, a launch is being prepared, or a
// race is pending or under way.
struct TournamentBusyFlags {
    bool spin_animation_active = false;
    bool awaiting_race_result = false;
    bool pending_stage_start = false;
    bool prelaunch_steam_check_in_progress = false;
};
bool is_tournament_busy(const TournamentBusyFlags& flags);

}  // namespace quelvar::rules
