#pragma once
// The preview panel of the mode screens that draw a race package: its title, the four slot
// cards of the draw (title, picture, the joker save button and the exclusion toggles in each
// card's action row, the blue border of a saved slot), the commentary line under them, and the
// empty cells where the screen puts its own buttons above the cards and its action row below. It shows what it is given and reports clicks; it keeps no game state. Every setter
// writes only what differs from what the widgets already show. Main thread only.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <QPixmap>
#include <QString>

#include "ui/foundation/messagebox_dialog.h"
#include "ui/foundation/panel.h"
#include "ui/widgets/slot_exclusion_controls.h"

class QFrame;
class QLabel;
class QPushButton;

namespace quelvar::ui {

// How one slot's save button looks. Sizes are layout pixels; a size left empty keeps the one
// the button had.
struct SaveButtonView {
    bool shown = false;
    // Spans its action row; otherwise it keeps its width, centred in the row.
    bool fills_row = false;
    bool enabled = false;
    // Theme tokens, "transparent", or a colour name.
    std::string fill = "transparent";
    std::string hover = "transparent";
    std::string text_colour = "white";
    QString text;
    std::optional<int> width;
    std::optional<int> height;
    // The background of the action row under the button.
    std::string action_row_fill = "transparent";
    bool operator==(const SaveButtonView&) const = default;
};

struct PreviewSlotView {
    // Shown on one line, clipped with "…" to the card.
    QString title;
    // A null picture leaves the one shown.
    QPixmap picture;
    // A click on the title or the picture does something: they show the hand cursor.
    bool clickable = false;
    SaveButtonView save;
    bool border_shown = false;
    // The exclusion toggles are offered; hiding them also drops their selection.
    bool exclusions_shown = false;
};

// The object names a screen gives the panel's parts; a per-slot name is its prefix followed by
// the slot name ("tournament_slot_card_Track").
struct PreviewPanelNames {
    std::string_view panel;
    std::string_view title;
    std::string_view body;
    std::string_view row;
    std::string_view comment;
    std::string_view action_row_cell;
    std::string_view top_cell;
    std::string_view slot_card_prefix;
    std::string_view slot_title_prefix;
    std::string_view slot_picture_prefix;
    std::string_view slot_actions_prefix;
    std::string_view save_button_prefix;
    std::string_view save_border_prefix;
};

// How a screen draws the save buttons: corner radius (layout pixels) and font.
struct PreviewPanelStyle {
    int save_button_radius = 6;
    bool save_button_small_bold_font = false;
};

class PreviewPanel : public Panel {
public:
    using SlotCallback = std::function<void(const std::string& slot_name)>;

    // Builds every widget, empty; `tr` gives the exclusion toggles their texts.
    PreviewPanel(QWidget* parent, const PreviewPanelNames& names, Translator tr = {}, PreviewPanelStyle style = {});
    ~PreviewPanel() override;

    // A left press on a slot's title or picture.
    void set_on_slot_click(SlotCallback callback) { on_slot_click_ = std::move(callback); }
    // A click on a slot's save button.
    void set_on_save_click(SlotCallback callback) { on_save_click_ = std::move(callback); }
    // Every click on an exclusion toggle, after the toggle shows its new state.
    void set_on_exclusion_toggle(SlotExclusionControls::ToggleCallback callback) {
        on_exclusion_toggle_ = std::move(callback);
    }

    void set_title(const QString& text);
    void set_comment(const QString& text);
    // The whole slot; nothing for a name that is not a slot.
    void set_slot_view(std::string_view slot_name, const PreviewSlotView& view);

    // One part of a slot, as the spin animation draws it between refreshes.
    void set_slot_title(std::string_view slot_name, const QString& text);
    void set_slot_picture(std::string_view slot_name, const QPixmap& picture);

    // Re-texts the exclusion toggles.
    void refresh_localization();
    // Unselects every slot's toggles without reporting the change.
    void clear_exclusion_selection();

    // Where the action row goes: row 3 of the body, empty and without a layout.
    QWidget* action_row_cell() const;
    // Row 0 of the body, above the cards, for a screen's own button: made, empty and without a
    // layout, on the first call (a screen that never asks has no such row).
    QWidget* top_cell();

    // The parts, for the presenter and the tests; null for a name that is not a slot.
    SlotExclusionControls* exclusion_controls(std::string_view slot_name) const;
    QFrame* slot_card(std::string_view slot_name) const;
    QLabel* slot_title(std::string_view slot_name) const;
    QLabel* slot_picture(std::string_view slot_name) const;
    QFrame* slot_action_row(std::string_view slot_name) const;
    QPushButton* save_button(std::string_view slot_name) const;
    QWidget* save_border(std::string_view slot_name) const;
    QLabel* title_label() const;
    QLabel* comment_label() const;

private:
    struct Slot;
    Slot* find(std::string_view slot_name) const;
    void apply_save_button(Slot& slot, const SaveButtonView& view);

    std::array<std::unique_ptr<Slot>, 4> slots_;
    QLabel* title_ = nullptr;
    QLabel* comment_ = nullptr;
    QWidget* action_row_cell_ = nullptr;
    QWidget* top_cell_ = nullptr;
    std::string top_cell_name_;
    PreviewPanelStyle style_;
    SlotCallback on_slot_click_;
    SlotCallback on_save_click_;
    SlotExclusionControls::ToggleCallback on_exclusion_toggle_;
};

}  // namespace quelvar::ui
