#pragma once
// What the high-stakes screen is given: one record per section, all texts final and all
// colours theme tokens (or "white"), so the screen decides nothing but its own geometry. A
// record equal to the one shown writes nothing.
#include <array>
#include <string>
#include <vector>

#include <QPixmap>
#include <QString>

#include "ui/foundation/theme.h"
#include "ui/screens/high_stakes/geometry.h"

namespace quelvar::ui::high_stakes {

// A button's caption, whether it can be pressed and its colours. A disabled button shows the
// colours it is given (the screen greys a button by giving it BTN_DISABLED).
struct ButtonView {
    QString text;
    bool enabled = true;
    std::string fill = std::string(theme::BTN_BLUE);
    std::string hover = std::string(theme::BTN_BLUE_HOVER);
    std::string text_colour = "white";
    bool operator==(const ButtonView&) const = default;
};

// The fixed captions of the screen in the current language; the same on both layers.
struct CaptionsView {
    QString goal_caption;  // without its trailing colon
    QString stake_title;
    QString target_title;
    QString gacha_title;
    QString history_title;
    QString last_result_title;
    QString to_win;
    QString clear;
    QString spin;
    QString start;
    QString edit_save;
    QString edit_cancel;
    QString no_results;  // the empty history and the empty last result
    std::array<QString, 3> last_result_captions;  // LAST_RESULT_KEYS order
    bool operator==(const CaptionsView&) const = default;
};

// The seven panels' border: the gold accent on the gold layer, the neutral one on silver.
struct FrameView {
    bool gold_accent = false;
    bool operator==(const FrameView&) const = default;
};

// The balance and goal above the bar, and the bar itself.
struct ProgressView {
    QString balance_caption;
    QString balance_text;
    std::string balance_colour = std::string(theme::PROGRESS_SILVER_FILL);
    QString recovery_text;
    // Both blank while the goal is reached.
    bool goal_reached = false;
    QString goal_text;
    // The bar: progress_fill_fraction of these; the gold fill on the gold layer.
    long long value = 0;
    long long goal = 100000;
    bool inherited_unlock = false;
    bool gold = false;
    bool operator==(const ProgressView&) const = default;
};

// The gold-club button and the hint under it.
struct GoldClubView {
    ButtonView button{{}, false, std::string(theme::BTN_GRAY), std::string(theme::BTN_GRAY), "white"};
    QString hint;
    bool operator==(const GoldClubView&) const = default;
};

struct StakeView {
    std::array<ButtonView, 4> steps;  // STAKE_STEP_KEYS order
    QString stake_text;
    ButtonView clear{{}, true, std::string(theme::PANEL_ALT), std::string(theme::PANEL_ALT), "white"};
    bool operator==(const StakeView&) const = default;
};

struct TargetCellView {
    ButtonView button;
    QString multiplier;
    bool operator==(const TargetCellView&) const = default;
};

struct TargetView {
    std::array<TargetCellView, 4> cells;  // TARGET_KEYS order
    QString win_text;
    bool operator==(const TargetView&) const = default;
};

// The last settled round; without one the empty line shows in place of the three cards.
struct LastResultView {
    bool has_result = false;
    std::array<QString, 3> values;  // LAST_RESULT_KEYS order
    bool operator==(const LastResultView&) const = default;
};

struct SlotView {
    QString title;  // clipped to the card by the screen
    // A null picture keeps the one shown.
    QPixmap picture;
    // The exclusion toggles are offered; hiding them also drops their selection.
    bool exclusions_shown = false;
    bool operator==(const SlotView& other) const {
        return title == other.title && picture.cacheKey() == other.picture.cacheKey() &&
               exclusions_shown == other.exclusions_shown;
    }
};

struct SlotsView {
    std::array<SlotView, 4> cards;  // PREVIEW_SLOT_ORDER: Time, Weather, Track, Car
    QString comment;
    bool operator==(const SlotsView&) const = default;
};

// The button row under the slots: spin and start (and the warning when content is missing),
// or, while an exclusion edit is pending, its Save and Cancel in their place.
struct ActionsView {
    bool edit_mode = false;
    bool warning_shown = false;
    ButtonView spin;
    ButtonView start{{}, true, std::string(theme::GREEN), std::string(theme::GREEN_HOVER), "white"};
    bool operator==(const ActionsView&) const = default;
};

struct HistoryRowView {
    QString finish;
    QString bet;
    QString delta;
    bool positive = false;
    bool operator==(const HistoryRowView&) const = default;
};

// Newest first.
struct HistoryView {
    std::vector<HistoryRowView> rows;
    bool operator==(const HistoryView&) const = default;
};

struct OverlayView {
    bool shown = false;
    QString message;
    bool operator==(const OverlayView&) const = default;
};

// A developer button (only in a build with the developer tools).
struct CheatButtonView {
    QString text;
    bool enabled = true;
    bool operator==(const CheatButtonView&) const = default;
};
using CheatView = std::array<CheatButtonView, 5>;  // CHEAT_KEYS order

}  // namespace quelvar::ui::high_stakes
