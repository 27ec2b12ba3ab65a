#pragma once
// The high-stakes screen's observed texts and preview, and the balance it holds back while a
// winning result waits to be shown.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include <QPixmap>

#include <nlohmann/json.hpp>

#include "app/hub/observable.h"

namespace quelvar::app::state {

using ordered_json = nlohmann::ordered_json;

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
    int high_stakes_progress_value = 0;
    int high_stakes_progress_goal = 100000;
    bool high_stakes_gold_club_locked = true;
    // "silver" or "gold", as the shell's refresh last found it; empty counts as "silver".
    std::string high_stakes_active_layer;
    ordered_json high_stakes_history_rows = ordered_json::array();
    ordered_json high_stakes_preview_display_values = ordered_json::object();
    std::map<std::string, QPixmap> high_stakes_preview_images;
    bool high_stakes_spin_enabled = false;
    bool high_stakes_start_enabled = false;
    bool high_stakes_spin_animation_active = false;
    // A winning round's balance and stake from before it, shown until its result box is closed,
    // so that the new balance appears together with the payout sound.
    std::optional<std::int64_t> _hs_deferred_ui_balance;
    std::optional<std::int64_t> _hs_deferred_ui_stake;
};

}  // namespace quelvar::app::state
