#pragma once
// The tournament screen's action row: the line of buttons under the preview slots that offers
// the next step of a stage (joker, spin, start the race, the co-op next stage or finish), the
// Save and Cancel of a content-list edit, and the small missing-content warning at its end. It
// shows the record it is given and reports clicks through callbacks; a button that is not in
// the record's packing is hidden in place, and a refresh that changes nothing writes nothing.
// Main thread only.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include <QFrame>

#include "ui/foundation/button_look.h"
#include "ui/foundation/theme.h"

class QHBoxLayout;
class QPushButton;

namespace quelvar::ui {
class MissingContentWarnButton;
}

namespace quelvar::ui::tournament {

enum class ActionRowButton { joker, next_stage, roll, start_race, edit_save, edit_cancel, missing_content };
inline constexpr std::array<ActionRowButton, 7> ACTION_ROW_BUTTONS = {
    ActionRowButton::joker,     ActionRowButton::next_stage,  ActionRowButton::roll,
    ActionRowButton::start_race, ActionRowButton::edit_save, ActionRowButton::edit_cancel,
    ActionRowButton::missing_content};

// Unscaled logical pixels.
inline constexpr int ACTION_BUTTON_WIDTH = 190;
inline constexpr int EDIT_BUTTON_WIDTH = 120;
inline constexpr int ACTION_BUTTON_HEIGHT = 28;
inline constexpr int ACTION_BUTTON_RADIUS = 6;
inline constexpr int ACTION_BUTTON_PADX = 5;      // either side of each button
inline constexpr int WARNING_BUTTON_PADX = 2;     // before the warning only
inline constexpr int ACTION_ROW_PAD_TOP = 4;
inline constexpr int ACTION_ROW_PAD_BOTTOM = 12;

// One button: its caption, whether it can be pressed, and its colours.
using ActionButtonView = ui::ButtonLook;

// The whole row. The defaults are the row as built: joker, roll and start shown, blank.
struct ActionRowView {
    // The buttons shown, left to right; every other one is hidden.
    std::vector<ActionRowButton> packed = {ActionRowButton::joker, ActionRowButton::roll, ActionRowButton::start_race};
    ActionButtonView joker{{}, true, std::string(theme::BTN_BLUE), std::string(theme::BTN_BLUE_HOVER), "white"};
    ActionButtonView next_stage{{}, true, std::string(theme::ACCENT), std::string(theme::ACCENT_HOVER), "black"};
    ActionButtonView roll{{}, true, std::string(theme::BTN_BLUE), std::string(theme::BTN_BLUE_HOVER),
                          std::string(theme::TEXT)};
    ActionButtonView start_race{{}, true, std::string(theme::GREEN), std::string(theme::GREEN_HOVER),
                                std::string(theme::TEXT)};
    ActionButtonView edit_save{{}, true, std::string(theme::GREEN), std::string(theme::GREEN_HOVER), "white"};
    ActionButtonView edit_cancel{{}, true, std::string(theme::BTN_GRAY), std::string(theme::BTN_GRAY_HOVER),
                                 std::string(theme::TEXT)};
    // The warning's tooltip; its face is the glyph and never changes.
    std::string warning_tooltip;
    bool operator==(const ActionRowView&) const = default;
};

class ActionRow : public QFrame {
public:
    explicit ActionRow(QWidget* parent = nullptr);

    // Brings the row in line with `view`; returns whether any widget changed.
    bool set_view(const ActionRowView& view);
    const ActionRowView& view() const { return view_; }

    // Called on a click of that button (the warning included); an empty callback does nothing.
    void set_on_click(ActionRowButton button, std::function<void()> callback);

    QPushButton* button(ActionRowButton button) const;
    MissingContentWarnButton* warning_button() const { return warning_; }
    // The buttons shown, left to right, as the row lays them out now.
    std::vector<ActionRowButton> shown_buttons() const;

private:
    bool apply_button(ActionRowButton which, const ActionButtonView& look);
    bool apply_packing(const std::vector<ActionRowButton>& packed);

    QHBoxLayout* layout_ = nullptr;
    std::array<QPushButton*, ACTION_ROW_BUTTONS.size()> buttons_{};
    MissingContentWarnButton* warning_ = nullptr;
    std::array<std::function<void()>, ACTION_ROW_BUTTONS.size()> callbacks_;
    // The layout's order (shown or not).
    std::vector<ActionRowButton> layout_order_;
    ActionRowView view_;
};

}  // namespace quelvar::ui::tournament
