#pragma once
// What the high-stakes screen shows for the active layer, computed in one pass from the progress,
// the launch and animation flags and the deferred balance and stake. The screen reads only this.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "services/modes/high_stakes/progress_record.h"
#include "services/modes/high_stakes/settlement.h"

namespace quelvar::modes::high_stakes {

using ordered_json = nlohmann::ordered_json;

// The application's state that the view depends on besides the progress.
struct HighStakesShellFlags {
    bool spin_animation_active = false;
    bool prelaunch_steam_check_in_progress = false;
    bool pending_stage_start = false;
    bool awaiting_race_result = false;
    bool has_content_pool = false;  // the content list has cars, tracks and weathers
    bool gold_club_locked = true;   // the profile's gold-unlock test failed for the active preset
};

struct HighStakesShellView {
    std::string balance_label_key;    // "high_stakes_available_label" with a stake, else "high_stakes_balance_label"
    std::int64_t progress_value = 0;  // the balance, not reduced by the stake
    std::int64_t progress_goal = 100000;
    bool gold_club_locked = true;
    std::string balance_display;        // "7,500": the balance less the stake while one is chosen
    std::string recovery_display;       // "(...)" while busted and waiting for the grant
    std::string goal_display;           // "100,000"
    std::string club_button_display;    // translated "high_stakes_return_to_silver" / "high_stakes_gold_club"
    std::string stake_value = "0";      // "2,500"
    std::string round_win_if = "0 cr";  // "+3,000 cr"
    std::string last_finished = "-";
    std::string last_target = "-";
    std::string last_payout = "-";
    ordered_json history_rows = ordered_json::array();
    ordered_json preview_display_values = ordered_json::object();
    bool spin_enabled = false;
    bool start_enabled = false;
    LayerId active_layer = LayerId::silver;
    bool gold_shell_playable = false;
    std::string overlay_message;  // translated "high_stakes_gold_shell_message" on a disabled gold layer
    bool bet_controls_locked = true;
    bool can_increase_stake = false;
};

// The view of the active layer of `progress` (normalised). A round open on either layer keeps
// spin and start disabled, as the operations behind them refuse it.
HighStakesShellView build_high_stakes_shell_view(const ordered_json& progress, const HighStakesShellFlags& flags,
                                                 const HighStakesDeferredValues& deferred,
                                                 const HighStakesReadContext& ctx);

}  // namespace quelvar::modes::high_stakes
