/*
 * Keeps a row of buttons in step with a view that says how each looks and which are shown, in what
 * order. All buttons are created once in the constructor; later views only restyle, reorder, show
 * or hide them. view_ records what is on screen and each new view is compared with it, so it may
 * be replaced only after the differences are applied. layout_order_ records the order in the
 * layout, hidden buttons included. Clicks go to one replaceable callback per button.
 */
#include "ui/screens/tournament/action_row.h"

#include <algorithm>

#include <QHBoxLayout>

#include "ui/foundation/fonts.h"
#include "ui/foundation/panel.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/set_if_changed.h"
#include "ui/screens/tournament/object_names_actions.h"
#include "ui/widgets/themed_button.h"

namespace quelvar::ui::tournament {

namespace {

// The same index serves buttons_ and callbacks_, so both need a slot for each enumerator's value.
std::size_t index_of(ActionRowButton button) { return static_cast<std::size_t>(button); }

// There is no default case, so a compiler that checks enum switches can point out a new enumerator
// without a name.
std::string_view object_name(ActionRowButton button) {
    switch (button) {
        case ActionRowButton::joker: return names::JOKER_BUTTON;
        case ActionRowButton::next_stage: return names::NEXT_STAGE_BUTTON;
        case ActionRowButton::roll: return names::ROLL_BUTTON;
        case ActionRowButton::start_race: return names::START_RACE_BUTTON;
        case ActionRowButton::edit_save: return names::EDIT_SAVE_BUTTON;
        case ActionRowButton::edit_cancel: return names::EDIT_CANCEL_BUTTON;
        case ActionRowButton::missing_content: return names::MISSING_CONTENT_BUTTON;
    }
    return {};
}

// Unscaled and without padding; the constructor scales it and adds the padding on both sides.
int width_of(ActionRowButton button) {
    return button == ActionRowButton::edit_save || button == ActionRowButton::edit_cancel ? EDIT_BUTTON_WIDTH
                                                                                            : ACTION_BUTTON_WIDTH;
}

// The packing's padding is the button's own margin, so a hidden button leaves no gap behind.
QString button_sheet(const ActionButtonView& look) {
    return button_look_sheet(look, theme::scale(ACTION_BUTTON_RADIUS), theme::scale(ACTION_BUTTON_PADX));
}

// The pointer leads into `view` and is valid only as long as that is. It is null for
// missing_content, whose look does not come from the view, so callers must test it or rule that
// button out before dereferencing.
const ActionButtonView* look_of(const ActionRowView& view, ActionRowButton button) {
    switch (button) {
        case ActionRowButton::joker: return &view.joker;
        case ActionRowButton::next_stage: return &view.next_stage;
        case ActionRowButton::roll: return &view.roll;
        case ActionRowButton::start_race: return &view.start_race;
        case ActionRowButton::edit_save: return &view.edit_save;
        case ActionRowButton::edit_cancel: return &view.edit_cancel;
        case ActionRowButton::missing_content: return nullptr;
    }
    return nullptr;
}

}  // namespace

// Creates every button, shown or not, and styles it from the default view_. That has to match,
// because set_view returns early for a view equal to view_ and would leave a wrong start as it is.
ActionRow::ActionRow(QWidget* parent) : QFrame(parent) {
    setObjectName(qs(names::ACTIONS_FRAME));
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    layout_ = new QHBoxLayout(this);
    layout_->setContentsMargins(0, theme::scale(ACTION_ROW_PAD_TOP), 0, theme::scale(ACTION_ROW_PAD_BOTTOM));
    layout_->setSpacing(0);
    // The frame is as wide as what it shows, so its cell can centre it.
    layout_->setSizeConstraint(QLayout::SetFixedSize);

    const QFont font = to_qfont(theme::font_sm());
    for (const ActionRowButton which : ACTION_ROW_BUTTONS) {
        QPushButton* button = nullptr;
        if (which == ActionRowButton::missing_content) {
            warning_ = create_missing_content_warn_button(this, [this, which] {
                if (callbacks_[index_of(which)]) callbacks_[index_of(which)]();
            });
            // Its padding before it, as the other buttons carry theirs.
            const int pad = theme::scale(WARNING_BUTTON_PADX);
            // Appended to the sheet the button came with, so that its own look stays.
            warning_->setStyleSheet(warning_->styleSheet() +
                                    QStringLiteral("QPushButton { margin-left: %1; }").arg(px(pad)));
            // A style sheet margin lies inside the widget's rectangle, so the width grows by the
            // same amount: 30 pixels with a pad of 6 become 36, and the visible part keeps its 30.
            warning_->setFixedSize(warning_->width() + pad, warning_->height());
            button = warning_;
        } else {
            button = new ThemedButton(this);
            button->setFont(font);
            button->setCursor(Qt::PointingHandCursor);
            // The fixed width includes the padding on both sides: a scaled width of 100 with a
            // padding of 4 gives 108.
            button->setFixedSize(theme::scale(width_of(which)) + 2 * theme::scale(ACTION_BUTTON_PADX),
                                 theme::scale(ACTION_BUTTON_HEIGHT));
            button->setStyleSheet(button_sheet(*look_of(view_, which)));
            connect(button, &QPushButton::clicked, this, [this, which] {
                if (callbacks_[index_of(which)]) callbacks_[index_of(which)]();
            });
        }
        button->setObjectName(qs(object_name(which)));
        // A click on the row does not take the keyboard focus from where it was.
        button->setFocusPolicy(Qt::NoFocus);
        buttons_[index_of(which)] = button;
        layout_->addWidget(button, 0, Qt::AlignVCenter);
        layout_order_.push_back(which);
        const bool packed = std::find(view_.packed.begin(), view_.packed.end(), which) != view_.packed.end();
        button->setVisible(packed);
    }
}

// Replaces the earlier callback of that button; an empty one makes its clicks do nothing.
void ActionRow::set_on_click(ActionRowButton button, std::function<void()> callback) {
    callbacks_[index_of(button)] = std::move(callback);
}

QPushButton* ActionRow::button(ActionRowButton button) const { return buttons_[index_of(button)]; }

// Follows the layout order, left to right in a left-to-right layout. isHidden() asks only about
// the button itself, so the answer is right even while the row or its window is not shown;
// isVisible() would then be false for all.
std::vector<ActionRowButton> ActionRow::shown_buttons() const {
    std::vector<ActionRowButton> shown;
    for (const ActionRowButton which : layout_order_) {
        if (!button(which)->isHidden()) shown.push_back(which);
    }
    return shown;
}

// Hands over the look on screen, from view_, beside the new one, so it must run before set_view
// replaces view_. Not for missing_content, which has no look to dereference.
bool ActionRow::apply_button(ActionRowButton which, const ActionButtonView& look) {
    return apply_button_look(button(which), look, *look_of(view_, which), theme::scale(ACTION_BUTTON_RADIUS),
                             theme::scale(ACTION_BUTTON_PADX));
}

// Example: the layout holds joker, next_stage, roll and `packed` is roll, joker. Filtering the
// layout order gives joker, roll, which differs, so the order becomes roll, joker, next_stage, and
// next_stage is hidden. `packed` should name a button at most once, since the filtered list never
// repeats one.
bool ActionRow::apply_packing(const std::vector<ActionRowButton>& packed) {
    bool changed = false;
    // The layout keeps one order; a packing in another order re-places its buttons first.
    std::vector<ActionRowButton> placed;
    for (const ActionRowButton which : layout_order_) {
        if (std::find(packed.begin(), packed.end(), which) != packed.end()) placed.push_back(which);
    }
    if (placed != packed) {
        std::vector<ActionRowButton> order = packed;
        // Buttons that are not packed keep their relative order behind the packed ones. They must
        // stay in the list, as later packings are built from it.
        for (const ActionRowButton which : layout_order_) {
            if (std::find(order.begin(), order.end(), which) == order.end()) order.push_back(which);
        }
        // All are taken out before the first is put back, since addWidget appends at the end.
        // removeWidget only ends the layout's hold; the buttons remain children of the row.
        for (const ActionRowButton which : layout_order_) layout_->removeWidget(button(which));
        for (const ActionRowButton which : order) layout_->addWidget(button(which), 0, Qt::AlignVCenter);
        layout_order_ = std::move(order);
        changed = true;
    }
    for (const ActionRowButton which : ACTION_ROW_BUTTONS) {
        const bool shown = std::find(packed.begin(), packed.end(), which) != packed.end();
        changed |= set_visible_if_changed(button(which), shown);
    }
    return changed;
}

// Returns whether a widget changed, which can be false even for a different view. The |= evaluates
// its right side each time, so an early change does not keep the later steps from running.
bool ActionRow::set_view(const ActionRowView& view) {
    if (view == view_) return false;
    bool changed = false;
    for (const ActionRowButton which : ACTION_ROW_BUTTONS) {
        // Skips missing_content, whose look is null; of the view it takes only the tooltip below
        // and its place in the packing.
        if (const ActionButtonView* look = look_of(view, which)) changed |= apply_button(which, *look);
    }
    changed |= set_tooltip_if_changed(warning_, qs(view.warning_tooltip));
    changed |= apply_packing(view.packed);
    // Stored last, because apply_button reads the previous looks from it.
    view_ = view;
    return changed;
}

}  // namespace quelvar::ui::tournament
