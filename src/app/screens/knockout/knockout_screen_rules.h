#pragma once
// The decisions of the knockout screen's refresh, over plain values the presenter gathers from
// the mode: which controls can be pressed and how they look, the gold club button, the stage
// buttons' packing, the cash-out row, the slot cards' save buttons and click guard, the exclusion
// toggles and when a pending exclusion edit has to end, and the small texts and colours of the
// balance block, the history tags and the overlay. Texts come in already translated.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/screens/shared/slot_save_button_rules.h"
#include "ui/screens/knockout/knockout_view.h"

namespace quelvar::app::knockout {

using ui::ButtonLook;

// The four flags that lock the knockout controls while a spin, a launch or a race is under way.
struct KnockoutBusy {
    bool spin_animation_active = false;
    bool awaiting_race_result = false;
    bool pending_stage_start = false;
    bool prelaunch_steam_check_in_progress = false;
};
bool controls_locked(const KnockoutBusy& busy);

// --- the gold club button ---
struct GoldClubInput {
    bool gold = false;
    bool gold_unlocked = false;  // unlocked for the active preset
    bool gold_enabled = false;   // the balance table offers the gold layer
    // A layer switch would throw away a pending exclusion edit or change the layer under a spin
    // or a launch: the button is off in edit mode and while busy.
    bool edit_mode_active = false;
    KnockoutBusy busy;
    std::string gold_club_text;         // "knockout_gold_club"
    std::string locked_icon;            // "high_stakes_gold_club_locked_icon"
    std::string return_to_silver_text;  // "high_stakes_return_to_silver"
    std::string required_hint;          // "gold_club_required_hint" with the silver goal
};
ui::knockout::TransferView gold_club_view(const GoldClubInput& in);

// --- the stage buttons ---
struct ActionRowInput {
    bool gold = false;
    bool edit_mode_active = false;
    KnockoutBusy busy;
    bool run_active = false;  // tournament_active set, tournament_finished not
    bool can_spin = false;    // the mode's spin guard
    bool can_start_race = false;
    std::int64_t remaining_spins = 0;
    std::int64_t max_spins = 1;
    bool race_package_ready = false;
    std::int64_t available_jokers = 0;
    bool joker_panel_active = false;
    bool package_has_issues = false;
    std::string joker_text;
    std::string spin_text;
    std::string start_text;
    std::string edit_save_text;
    std::string edit_cancel_text;
};
// Edit mode: Save and Cancel only. Otherwise the joker (gold only), spin and start, then the
// content warning when the drawn package has issues.
std::vector<ui::knockout::ActionButton> action_row_packing(bool edit_mode_active, bool gold, bool package_has_issues);
ButtonLook spin_look(bool enabled, std::string text);
ButtonLook start_race_look(bool enabled, std::string text);
// The joker button: accent colours while its panel is open (pressable with spins left and
// nothing busy), else blue while a joker can be played on a stage already spun once.
ButtonLook joker_look(const ActionRowInput& in);
ui::knockout::ActionRowView action_row_view(const ActionRowInput& in);

// The run's start button: only while no run is open and nothing is busy.
ButtonLook start_tour_look(bool run_active, const KnockoutBusy& busy, std::string text);

// The developer buttons: all off while busy; "next stage" also needs an open run with a ready
// package.
ui::knockout::CheatRowView cheat_row_view(const KnockoutBusy& busy, bool can_apply_next_stage);

// --- the cash-out row ---
struct CashoutInput {
    bool can_cash_out = false;
    bool won_all_stages = false;  // asked only when the cash-out is possible
    std::string caption;
    std::string winnings_text;
    std::string cashout_text;  // "knockout_cashout_button"
    std::string claim_text;    // "knockout_claim_reward_button"
};
ui::knockout::CashoutView cashout_view(const CashoutInput& in);

// --- the slot cards ---
struct SlotCardInput {
    bool gold = false;
    KnockoutBusy busy;
    bool joker_panel_active = false;
    std::int64_t remaining_spins = 0;
    std::int64_t available_jokers = 0;
    bool has_value = false;
    bool is_committed = false;
    bool is_locked = false;
};
SlotSaveInputs slot_save_inputs(const SlotCardInput& in);
// The full guard of a click on a card (the refresh's hand cursor is slot_save_card_clickable):
// gold, nothing busy, the panel open with spins left, a drawn value, not paid for already, and a
// free joker unless the click releases a lock.
bool slot_card_click_allowed(const SlotCardInput& in);
// A locked or paid-for slot is framed on the gold layer, whether or not it holds a value.
bool slot_save_border_shown(bool gold, bool is_committed, bool is_locked);

// A slot offers its exclusion toggles while the player's own content list is in use, all four
// slots are drawn, nothing is busy, the joker panel is closed and the slot is not paid for.
struct ExclusionInput {
    bool custom_content_list = false;
    bool slots_populated = false;
    KnockoutBusy busy;
    bool joker_panel_active = false;  // gold only
};
bool exclusion_toggles_shown(const ExclusionInput& in, bool slot_committed);

// --- the balance block, the tables and the overlay ---
std::string balance_colour(std::int64_t balance, bool gold);
// On silver, an unlocked gold layer counts as the goal reached.
bool goal_reached(std::int64_t balance, std::int64_t goal, bool gold, bool gold_unlocked_for_preset);
// A caption without its trailing colons, then without surrounding blanks.
std::string strip_label_colon(std::string_view text);
// "win" green, "cashed" blue, anything else red; case does not matter.
std::string history_tag_colour(std::string_view result);
bool gold_overlay_shown(bool gold, bool gold_shell_playable);

}  // namespace quelvar::app::knockout
