/*
 * Supplies compile-time strings and nothing else: no function, no state. Each constant is inline,
 * so several source files can include the header and still share one definition. Code that sets or
 * looks up a name through its constant follows a changed value after a rebuild, while a literal
 * copy of the text would not. Values must stay distinct, because a Qt lookup by object name cannot
 * tell two widgets with the same name apart.
 */
#pragma once
// The object names of the knockout screen's widgets, for the screen that sets them and the
// click suites that find them. A per-slot name is its prefix followed by the slot name
// ("knockout_slot_card_Track").
#include <string_view>

namespace quelvar::ui::knockout::names {

inline constexpr std::string_view SCREEN = "knockout_screen";
inline constexpr std::string_view PROGRESS_PANEL = "knockout_progress_panel";
inline constexpr std::string_view TRANSFER_PANEL = "knockout_transfer_panel";
inline constexpr std::string_view STANDINGS_PANEL = "knockout_standings_panel";
inline constexpr std::string_view HISTORY_PANEL = "knockout_history_panel";

inline constexpr std::string_view BALANCE_CAPTION = "knockout_balance_caption";
inline constexpr std::string_view BALANCE_LABEL = "knockout_balance_label";
inline constexpr std::string_view GOAL_CAPTION = "knockout_goal_caption";
inline constexpr std::string_view GOAL_LABEL = "knockout_goal_label";
inline constexpr std::string_view PROGRESS_BAR = "knockout_progress_bar";
// The developer row and its buttons exist only on a screen built with dev_tools, so a lookup of
// these four names must allow for finding nothing.
inline constexpr std::string_view CHEAT_ROW = "knockout_cheat_row";
// KnockoutScreen::cheat_button() takes the short key instead: "plus_50k" there,
// "knockout_cheat_plus_50k" here.
inline constexpr std::string_view CHEAT_PLUS_50K = "knockout_cheat_plus_50k";
inline constexpr std::string_view CHEAT_PLUS_500K = "knockout_cheat_plus_500k";
inline constexpr std::string_view CHEAT_NEXT_STAGE = "knockout_cheat_next_stage";

inline constexpr std::string_view GOLD_BUTTON = "knockout_gold_button";
inline constexpr std::string_view GOLD_REQUIRED_LABEL = "knockout_gold_required_label";

// The gacha panel is the shared preview panel under these names.
inline constexpr std::string_view GACHA_PANEL = "knockout_gacha_panel";
inline constexpr std::string_view GACHA_TITLE = "knockout_gacha_title";
inline constexpr std::string_view GACHA_BODY = "knockout_gacha_body";
inline constexpr std::string_view SLOTS_ROW = "knockout_slots_row";
inline constexpr std::string_view COMMENT_LABEL = "knockout_comment_label";
inline constexpr std::string_view GACHA_BUTTONS_CELL = "knockout_gacha_buttons_cell";
inline constexpr std::string_view START_TOUR_CELL = "knockout_start_tour_cell";
// The slot name follows the final underscore directly, so SLOT_TITLE_PREFIX with "Track" gives
// "knockout_slot_title_Track". Build a std::string from the prefix before appending, since two
// string_views cannot be joined with +.
inline constexpr std::string_view SLOT_CARD_PREFIX = "knockout_slot_card_";
inline constexpr std::string_view SLOT_TITLE_PREFIX = "knockout_slot_title_";
inline constexpr std::string_view SLOT_PICTURE_PREFIX = "knockout_slot_picture_";
inline constexpr std::string_view SLOT_ACTIONS_PREFIX = "knockout_slot_actions_";
inline constexpr std::string_view SAVE_BUTTON_PREFIX = "knockout_save_button_";
inline constexpr std::string_view SAVE_BORDER_PREFIX = "knockout_save_border_";

inline constexpr std::string_view START_TOUR_BUTTON = "knockout_start_tour_button";
// This text also begins GACHA_BUTTONS_CELL, so match the whole name; a starts-with search would
// catch both.
inline constexpr std::string_view GACHA_BUTTONS = "knockout_gacha_buttons";
// The six stage buttons follow the order of ACTION_BUTTONS. One that is not packed is hidden, not
// destroyed, so finding it by name does not prove that it is shown.
inline constexpr std::string_view JOKER_BUTTON = "knockout_joker_button";
inline constexpr std::string_view SPIN_BUTTON = "knockout_spin_button";
inline constexpr std::string_view START_BUTTON = "knockout_start_button";
inline constexpr std::string_view MISSING_CONTENT_BUTTON = "knockout_missing_content_button";
inline constexpr std::string_view EDIT_SAVE_BUTTON = "knockout_edit_save_button";
inline constexpr std::string_view EDIT_CANCEL_BUTTON = "knockout_edit_cancel_button";

inline constexpr std::string_view STANDINGS_TITLE = "knockout_standings_title";
inline constexpr std::string_view STANDINGS_HEADER = "knockout_standings_header";
// Differs from STANDINGS_HEADER only by the trailing underscore, which keeps a suffixed name apart
// from the header's own.
inline constexpr std::string_view STANDINGS_HEADER_PREFIX = "knockout_standings_header_";
inline constexpr std::string_view STANDINGS_CANVAS = "knockout_standings_canvas";
inline constexpr std::string_view WINNINGS_CAPTION = "knockout_winnings_caption";
inline constexpr std::string_view WINNINGS_LABEL = "knockout_winnings_label";
inline constexpr std::string_view CASHOUT_BUTTON = "knockout_cashout_button";
inline constexpr std::string_view RULES_BUTTON = "knockout_rules_button";

inline constexpr std::string_view HISTORY_TITLE = "knockout_history_title";
inline constexpr std::string_view HISTORY_LIST = "knockout_history_list";
inline constexpr std::string_view HISTORY_EMPTY = "knockout_history_empty";

inline constexpr std::string_view GOLD_OVERLAY = "knockout_gold_overlay";
inline constexpr std::string_view GOLD_OVERLAY_LABEL = "knockout_gold_overlay_label";
// The cover is made on the first show_layer_transition_cover(), so before that call there is no
// widget to find; the gold overlay, by contrast, is built hidden with the screen.
inline constexpr std::string_view LAYER_TRANSITION_COVER = "knockout_layer_transition_cover";

}  // namespace quelvar::ui::knockout::names
