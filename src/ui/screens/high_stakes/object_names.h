/*
 * Holds the Qt object names as constants, with one helper that builds further names at run time.
 * Constants ending in an underscore are stems that keyed() completes with a key; the others are
 * whole names. Some names do more than identify a widget: those of the slot cards and their action
 * rows also appear as "#name" selectors in the widgets' own style sheets, so name and sheet have
 * to change together.
 */
#pragma once
// The object names of the high-stakes screen's widgets, for the screen that sets them and the
// click suites that find them. A name here never changes lightly.
#include <string>
#include <string_view>

namespace quelvar::ui::high_stakes::names {

// Each view refers to a string literal, so it stays valid for the whole run, and its size leaves
// out the terminator. Code that passes data() to Qt can therefore give the length along with it.
inline constexpr std::string_view SCREEN = "high_stakes_screen";
inline constexpr std::string_view MAIN_PANEL = "high_stakes_main_panel";
inline constexpr std::string_view SIDE_PANEL = "high_stakes_side_panel";

// Progress section.
inline constexpr std::string_view PROGRESS_PANEL = "high_stakes_progress_panel";
inline constexpr std::string_view BALANCE_CAPTION = "high_stakes_balance_caption";
inline constexpr std::string_view BALANCE_LABEL = "high_stakes_balance_label";
inline constexpr std::string_view BALANCE_RECOVERY_LABEL = "high_stakes_balance_recovery_label";
inline constexpr std::string_view GOAL_CAPTION = "high_stakes_goal_caption";
inline constexpr std::string_view GOAL_LABEL = "high_stakes_goal_label";
inline constexpr std::string_view PROGRESS_BAR = "high_stakes_progress_bar";
inline constexpr std::string_view CHEAT_ROW = "high_stakes_cheat_row";
// Shares its stem with CHEAT_ROW: a key of "row" would produce that same name, so keys must avoid
// it.
inline constexpr std::string_view CHEAT_BUTTON_PREFIX = "high_stakes_cheat_";

// Gold-club panel.
inline constexpr std::string_view TRANSFER_PANEL = "high_stakes_transfer_panel";
inline constexpr std::string_view GOLD_BUTTON = "high_stakes_gold_button";
inline constexpr std::string_view GOLD_REQUIRED_LABEL = "high_stakes_gold_required_label";

// Slots section.
inline constexpr std::string_view GACHA_PANEL = "high_stakes_gacha_panel";
inline constexpr std::string_view GACHA_TITLE = "high_stakes_gacha_title";
// The completed name is written into a style sheet after '#', so the slot name must suit a
// selector. A space in it would split the selector and the card would lose its look.
inline constexpr std::string_view SLOT_CARD_PREFIX = "high_stakes_slot_card_";
inline constexpr std::string_view SLOT_TITLE_PREFIX = "high_stakes_slot_title_";
inline constexpr std::string_view SLOT_PICTURE_PREFIX = "high_stakes_slot_picture_";
// Completed and used as a selector in the same way as the card's name, so the same limit on slot
// names holds here.
inline constexpr std::string_view SLOT_ACTIONS_PREFIX = "high_stakes_slot_actions_";
inline constexpr std::string_view COMMENT_LABEL = "high_stakes_comment_label";
inline constexpr std::string_view GACHA_BUTTONS = "high_stakes_gacha_buttons";
inline constexpr std::string_view SPIN_BUTTON = "high_stakes_spin_button";
inline constexpr std::string_view START_BUTTON = "high_stakes_start_button";
inline constexpr std::string_view MISSING_CONTENT_BUTTON = "high_stakes_missing_content_button";
inline constexpr std::string_view EDIT_SAVE_BUTTON = "high_stakes_edit_save_button";
inline constexpr std::string_view EDIT_CANCEL_BUTTON = "high_stakes_edit_cancel_button";

// Bet row.
inline constexpr std::string_view STAKE_PANEL = "high_stakes_stake_panel";
inline constexpr std::string_view STAKE_TITLE = "high_stakes_stake_title";
inline constexpr std::string_view STAKE_BUTTON_PREFIX = "high_stakes_stake_button_";
inline constexpr std::string_view STAKE_VALUE = "high_stakes_stake_value";
inline constexpr std::string_view CLEAR_BUTTON = "high_stakes_clear_button";
inline constexpr std::string_view TARGET_PANEL = "high_stakes_target_panel";
inline constexpr std::string_view TARGET_TITLE = "high_stakes_target_title";
// Cells are told apart by key alone: one key joined to this stem and to TARGET_MULTIPLIER_PREFIX
// names the two parts of one cell.
inline constexpr std::string_view TARGET_BUTTON_PREFIX = "high_stakes_target_button_";
inline constexpr std::string_view TARGET_MULTIPLIER_PREFIX = "high_stakes_target_multiplier_";
// A whole name despite the constant's ending: it has no trailing underscore, and passing it to
// keyed() would run the key straight into the last word.
inline constexpr std::string_view TARGET_WIN_PREFIX = "high_stakes_target_win_prefix";
inline constexpr std::string_view TARGET_WIN_VALUE = "high_stakes_target_win_value";

// Last result and history.
inline constexpr std::string_view LAST_PANEL = "high_stakes_last_panel";
inline constexpr std::string_view LAST_TITLE = "high_stakes_last_title";
inline constexpr std::string_view LAST_EMPTY = "high_stakes_last_empty";
inline constexpr std::string_view LAST_STATS = "high_stakes_last_stats";
// The same key after this stem and after LAST_VALUE_PREFIX pairs a caption with its value.
inline constexpr std::string_view LAST_CAPTION_PREFIX = "high_stakes_last_caption_";
inline constexpr std::string_view LAST_VALUE_PREFIX = "high_stakes_last_value_";
inline constexpr std::string_view HISTORY_PANEL = "high_stakes_history_panel";
inline constexpr std::string_view HISTORY_TITLE = "high_stakes_history_title";
inline constexpr std::string_view HISTORY_TABLE = "high_stakes_history_table";
inline constexpr std::string_view HISTORY_EMPTY = "high_stakes_history_empty";

// Over the screen.
inline constexpr std::string_view GOLD_OVERLAY = "high_stakes_gold_overlay";
inline constexpr std::string_view GOLD_OVERLAY_LABEL = "high_stakes_gold_overlay_label";
inline constexpr std::string_view LAYER_TRANSITION_COVER = "high_stakes_layer_transition_cover";

// A per-key widget's name: the prefix followed by the key ("high_stakes_stake_button_max").
inline std::string keyed(std::string_view prefix, std::string_view key) {
    // The result owns its characters, so it outlives both arguments. An owning copy is needed
    // anyway, since a view can't be appended to.
    std::string name(prefix);
    // No separator is added, so the prefix has to bring its own underscore. An empty key returns
    // the prefix unchanged.
    name += key;
    return name;
}

}  // namespace quelvar::ui::high_stakes::names
