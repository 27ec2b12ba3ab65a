#pragma once
// Captions and small view states the screens show: the spin and joker buttons' counters, the
// knockout spin button, the high-stakes club button, the knockout gold overlay and the
// full-window waiting overlay.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/screens/main_window/main_window_rules.h"

namespace quelvar::app::main_window {

// "<base> <count>/<maximum>".
std::string counter_caption(std::string_view base, std::int64_t count, std::int64_t maximum);

struct RollCaptionState {
    bool coop_mode_active = false;
    std::int64_t coop_spin_charges = 3;  // get_coop_spin_charges
    std::string spin_mode;
    std::int64_t remaining_spins = 0;
};
// "btn_roll", with the spins left over the maximum in co-op and in the modes of more than one spin.
std::string roll_button_text(const RollCaptionState& state, const Translate& tr);

// "btn_joker" with the charges still free over the tournament's maximum ("joker_max_charges").
std::string joker_button_text(std::int64_t joker_available_count, std::int64_t joker_max_charges,
                              const Translate& tr);

struct KnockoutSpinCaptionState {
    // The current layer's progress: its run's flags and stored spins (any stored value).
    bool tournament_active = false;
    bool tournament_finished = false;
    nlohmann::ordered_json remaining_spins;
    std::int64_t knockout_spin_charges = 1;  // get_knockout_spin_charges
};
// "high_stakes_spin", with the spins left of a running run when a stage has more than one.
std::string knockout_spin_button_text(const KnockoutSpinCaptionState& state, const Translate& tr);

struct GoldClubCaptionState {
    std::string high_stakes_active_layer;  // empty counts as "silver"
    bool high_stakes_gold_club_locked = true;
    // The club button's current label, when the high-stakes mode has set one.
    std::optional<std::string> high_stakes_club_button_display;
};
std::string high_stakes_gold_club_button_text(const GoldClubCaptionState& state, const Translate& tr);

struct KnockoutGoldOverlayState {
    // None: taken from the current layer.
    std::optional<bool> is_gold_layer;
    std::string current_knockout_layer_id = "silver";
    bool knockout_gold_enabled = true;  // get_knockout_gold_enabled
};
struct KnockoutGoldOverlay {
    bool knockout_gold_shell_playable = true;
    std::string message_key;  // empty while playable
    bool operator==(const KnockoutGoldOverlay&) const = default;
};
KnockoutGoldOverlay knockout_gold_overlay(const KnockoutGoldOverlayState& state);

// ---------------------------------------------------------------- the waiting overlay

struct InterstitialState {
    bool awaiting_race_result = false;
    bool pending_stage_start = false;
    bool prelaunch_steam_check_in_progress = false;
    bool academy_launch_active = false;
    bool check_overlay_launch_active = false;
    bool result_dialog_exit_pending = false;
    std::string interstitial_message_key;  // empty: "overlay_in_game"
};
struct InterstitialLook {
    bool shown = false;
    std::string message_key;  // empty while hidden: the text is set only when shown
    bool operator==(const InterstitialLook&) const = default;
};
// Shown while any of the six holds: a race awaited, a stage start, the Steam check before a
// launch, an academy or set-up launch, a result box waiting for the game's exit.
InterstitialLook interstitial_look(const InterstitialState& state);

}  // namespace quelvar::app::main_window
