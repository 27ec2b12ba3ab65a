/*
 * Builds button captions and the look of two overlays from small state records, with texts looked
 * up through the caller's translate function. The spin captions show a counter only where it tells
 * something, while the joker caption has one in every case. The overlay functions return message
 * keys, not texts, so translating those is left to the caller.
 */
#include "app/screens/main_window/caption_rules.h"

#include <algorithm>

#include "config/constants.h"
#include "core/values.h"

namespace quelvar::app::main_window {

std::string counter_caption(std::string_view base, std::int64_t count, std::int64_t maximum) {
    return std::string(base) + " " + std::to_string(count) + "/" + std::to_string(maximum);
}

std::string roll_button_text(const RollCaptionState& state, const Translate& tr) {
    const std::string base = tr("btn_roll");
    // Co-op is decided first, so spin_mode is not looked at there and the counter appears even
    // with a single charge.
    if (state.coop_mode_active) return counter_caption(base, state.remaining_spins, state.coop_spin_charges);
    const config::SpinMode* mode = config::find_spin_mode(state.spin_mode);
    // An unknown spin mode gives a null pointer and gets the plain caption, like a mode with one
    // spin.
    if (!mode || mode->max_spins <= 1) return base;
    return counter_caption(base, state.remaining_spins, mode->max_spins);
}

std::string joker_button_text(std::int64_t joker_available_count, std::int64_t joker_max_charges,
                              const Translate& tr) {
    return counter_caption(tr("btn_joker"), joker_available_count, joker_max_charges);
}

std::string knockout_spin_button_text(const KnockoutSpinCaptionState& state, const Translate& tr) {
    const std::string base = tr("high_stakes_spin");
    if (!state.tournament_active || state.tournament_finished || state.knockout_spin_charges <= 1) return base;
    // The stored value can be of any JSON type: one that does not convert counts as 0, and with 3
    // charges a stored 5 shows as 3/3 and -1 as 0/3. The return above guarantees at least 2
    // charges, so the clamp's bounds are in order.
    const std::int64_t remaining =
        std::clamp<std::int64_t>(values::to_int(state.remaining_spins).value_or(0), 0, state.knockout_spin_charges);
    return counter_caption(base, remaining, state.knockout_spin_charges);
}

std::string high_stakes_gold_club_button_text(const GoldClubCaptionState& state, const Translate& tr) {
    // Case and outer blanks are ignored, so " Gold " is gold; every other name takes the silver
    // branch.
    std::string layer = values::trim_lower(state.high_stakes_active_layer);
    if (layer.empty()) layer = "silver";
    if (layer == "gold")
        return state.high_stakes_club_button_display.value_or(tr("high_stakes_return_to_silver"));
    const std::string icon = state.high_stakes_gold_club_locked ? tr("high_stakes_gold_club_locked_icon") : std::string();
    const std::string label = state.high_stakes_club_button_display.value_or(tr("high_stakes_gold_club"));
    return icon.empty() ? label : icon + " " + label;
}

KnockoutGoldOverlay knockout_gold_overlay(const KnockoutGoldOverlayState& state) {
    // An explicit is_gold_layer wins over the layer id, which is compared exactly, without the
    // trimming used for the club button.
    const bool gold = state.is_gold_layer.value_or(state.current_knockout_layer_id == "gold");
    if (!gold || state.knockout_gold_enabled) return {};
    return {false, "knockout_gold_shell_message"};
}

InterstitialLook interstitial_look(const InterstitialState& state) {
    const bool wanted = state.awaiting_race_result || state.pending_stage_start ||
                        state.prelaunch_steam_check_in_progress || state.academy_launch_active ||
                        state.check_overlay_launch_active || state.result_dialog_exit_pending;
    // The hidden look drops the message key, so two hidden looks compare equal whatever key the
    // state holds.
    if (!wanted) return {};
    return {true, state.interstitial_message_key.empty() ? std::string("overlay_in_game")
                                                         : state.interstitial_message_key};
}

}  // namespace quelvar::app::main_window
