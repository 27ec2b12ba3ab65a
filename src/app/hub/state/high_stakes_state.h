#pragma once
// The high-stakes screen's observed texts and preview, the view values the mode's shell refresh
// publishes, the spin and the layer it began on, what the screen offers the layer switch, and the
// balance it holds back while a winning result waits to be shown.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <QPixmap>

#include <nlohmann/json.hpp>

#include "app/hub/observable.h"

namespace quelvar::app::state {

using ordered_json = nlohmann::ordered_json;

// What the high-stakes screen offers the layer switch; an operation left empty is skipped.
struct HighStakesScreenOperations {
    // Lays the layer-switch cover over the screen and raises it.
    std::function<void()> show_layer_transition_cover;
    // Draws what is pending and raises the cover again over the redrawn screen.
    std::function<void()> raise_layer_transition_cover;
    std::function<void()> hide_layer_transition_cover;
    std::function<void()> hide_gold_overlay;
    // Draws what is pending on the screen now.
    std::function<void()> update_idletasks;
};

struct HighStakesView {
    Observable<std::string> high_stakes_balance_display;
    Observable<std::string> high_stakes_recovery_display;
    Observable<std::string> high_stakes_goal_display;
    Observable<std::string> high_stakes_club_button_display;
    Observable<std::string> high_stakes_stake_value{"0"};
    Observable<std::string> high_stakes_round_target{"-"};
    Observable<std::string> high_stakes_round_stake{"0"};
    Observable<std::string> high_stakes_round_multiplier{"x1"};
    Observable<std::string> high_stakes_round_win_if{"0 cr"};
    Observable<std::string> high_stakes_round_lose_if{"0 cr"};
    Observable<std::string> high_stakes_last_finished{"-"};
    Observable<std::string> high_stakes_last_target{"-"};
    Observable<std::string> high_stakes_last_payout{"-"};
    Observable<std::string> high_stakes_last_time{"-"};
    Observable<std::string> high_stakes_last_weather{"-"};
    Observable<std::string> high_stakes_last_track{"-"};
    Observable<std::string> high_stakes_last_car{"-"};
    // "high_stakes_available_label" while a stake is chosen, else "high_stakes_balance_label".
    std::string high_stakes_balance_label_key = "high_stakes_balance_label";
    std::int64_t high_stakes_progress_value = 0;
    std::int64_t high_stakes_progress_goal = 100000;
    bool high_stakes_gold_club_locked = true;
    // The gold layer is shown and switched on; the overlay's text while it is shown but off.
    bool high_stakes_gold_shell_playable = false;
    std::string high_stakes_overlay_message;
    // The stake and target buttons, as the shell refresh last found them.
    bool high_stakes_bet_controls_locked = true;
    bool high_stakes_can_increase_stake = false;
    // "silver" or "gold", as the shell's refresh last found it; empty counts as "silver".
    std::string high_stakes_active_layer;
    ordered_json high_stakes_history_rows = ordered_json::array();
    ordered_json high_stakes_preview_display_values = ordered_json::object();
    std::map<std::string, QPixmap> high_stakes_preview_images;
    bool high_stakes_spin_enabled = false;
    bool high_stakes_start_enabled = false;
    bool high_stakes_spin_animation_active = false;
    // The layer ("silver" or "gold") the running spin began on: its end stores there.
    std::optional<std::string> high_stakes_spin_layer;
    // None until the high-stakes screen is built.
    std::optional<HighStakesScreenOperations> high_stakes_ctk_frame;
    // A winning round's balance and stake from before it, shown until its result box is closed,
    // so that the new balance appears together with the payout sound.
    std::optional<std::int64_t> _hs_deferred_ui_balance;
    std::optional<std::int64_t> _hs_deferred_ui_stake;
};

}  // namespace quelvar::app::state
