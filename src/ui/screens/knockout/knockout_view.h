#pragma once
// What the knockout screen shows, one record per section. The presenter builds them from the
// mode's state; the screen compares each with what it shows and writes only what differs, so a
// refresh with nothing changed sets no widget. Texts are ready to show (translated, amounts
// written out); colours are theme tokens, "transparent" or colour names.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/foundation/button_look.h"
#include "ui/foundation/theme.h"
#include "ui/widgets/preview_panel.h"

namespace quelvar::ui::knockout {

// The top-left panel: balance and goal, and the balance-to-goal bar.
struct ProgressView {
    std::string balance_caption;
    std::string balance_text;
    std::string balance_colour = std::string(theme::GREEN_HOVER);
    // Both empty once the goal is reached.
    std::string goal_caption;
    std::string goal_text;
    // The bar: filled to balance / goal, or full once the goal is unlocked; gold fills in the
    // accent colour, silver in green.
    std::int64_t balance = 0;
    std::int64_t goal = 1;
    bool gold = false;
    bool goal_unlocked = false;
    bool operator==(const ProgressView&) const = default;
};

// The developer buttons; their captions are fixed. Only a screen built with them has them.
struct CheatRowView {
    bool credits_enabled = true;
    bool next_stage_enabled = false;
    bool operator==(const CheatRowView&) const = default;
};

// The top-right panel: the gold club button and the hint under it.
struct TransferView {
    ButtonLook gold_button{{}, true, std::string(theme::BTN_GRAY), std::string(theme::BTN_GRAY_HOVER),
                           std::string(theme::TEXT)};
    std::string required_hint;
    bool operator==(const TransferView&) const = default;
};

// The gacha panel: the run's start button above the cards, the four cards in the order of
// PREVIEW_SLOT_ORDER, and the commentary under them.
struct GachaView {
    std::string title;
    ButtonLook start_tour{{}, true, std::string(theme::BTN_BLUE), std::string(theme::BTN_BLUE_HOVER), "white"};
    std::array<PreviewSlotView, 4> slot_views;
    std::string comment;
};

enum class ActionButton { joker, spin, start_race, missing_content, edit_save, edit_cancel };
inline constexpr std::array<ActionButton, 6> ACTION_BUTTONS = {ActionButton::joker,           ActionButton::spin,
                                                             ActionButton::start_race,      ActionButton::missing_content,
                                                             ActionButton::edit_save,       ActionButton::edit_cancel};

// The stage buttons under the cards. Every button is built once and a button that is not
// packed is hidden in place.
struct ActionRowView {
    // The buttons shown, left to right (always in the order of ACTION_BUTTONS).
    std::vector<ActionButton> packed = {ActionButton::spin, ActionButton::start_race};
    ButtonLook joker{{}, false, std::string(theme::BTN_DISABLED), std::string(theme::BTN_DISABLED), "white"};
    ButtonLook spin{{}, false, std::string(theme::BTN_DISABLED), std::string(theme::BTN_BLUE_HOVER), "white"};
    ButtonLook start_race{{}, false, std::string(theme::BTN_DISABLED), std::string(theme::BTN_DISABLED), "white"};
    ButtonLook edit_save{{}, true, std::string(theme::GREEN), std::string(theme::GREEN_HOVER), "white"};
    ButtonLook edit_cancel{{}, true, std::string(theme::BTN_GRAY), std::string(theme::BTN_GRAY_HOVER),
                           std::string(theme::TEXT)};
    bool operator==(const ActionRowView&) const = default;
};

// The row under the stage table: the run's winnings, the cash-out and the rules button.
struct CashoutView {
    std::string caption;
    std::string winnings_text;
    ButtonLook button{{}, false, std::string(theme::BTN_DISABLED), std::string(theme::BTN_DISABLED),
                      std::string(theme::MUTED_TEXT)};
    bool operator==(const CashoutView&) const = default;
};

// One stage: its texts in the order of KNOCKOUT_STANDINGS_KEYS, and whether it is being played.
struct StandingsRowView {
    std::array<std::string, 7> cells;
    bool active = false;
    bool operator==(const StandingsRowView&) const = default;
};

// The stage table. Every drawn value is part of the record, so any change repaints it.
struct StandingsView {
    std::string title;
    std::array<std::string, 7> headers;
    std::vector<StandingsRowView> rows;
    // The prize colours: accent on gold, green on silver.
    bool gold = false;
    bool operator==(const StandingsView&) const = default;
};

// One finished run: the coloured tag and the line beside it.
struct HistoryRowView {
    std::string tag_text;
    std::string tag_colour = std::string(theme::BTN_RED);
    std::string detail_text;
    bool operator==(const HistoryRowView&) const = default;
};

struct HistoryView {
    std::string title;
    // Shown while there are no rows.
    std::string empty_text;
    std::vector<HistoryRowView> rows;
    bool operator==(const HistoryView&) const = default;
};

// The gold overlay over everything below the top row, with its message.
struct OverlayView {
    bool shown = false;
    std::string message;
    bool operator==(const OverlayView&) const = default;
};

// The whole screen.
struct KnockoutScreenView {
    // The five panels take the gold border on the gold layer.
    bool gold_accent = false;
    ProgressView progress;
    CheatRowView cheats;
    TransferView transfer;
    GachaView gacha;
    ActionRowView actions;
    CashoutView cashout;
    StandingsView standings;
    HistoryView history;
    OverlayView overlay;
};

}  // namespace quelvar::ui::knockout
