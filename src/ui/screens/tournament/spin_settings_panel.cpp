/*
 * Builds the spin settings card from the spin-mode table and keeps, beside each button, the look
 * last given to it. A text setter copies that look, changes the caption and goes through the look
 * setter, so captions and colours share one comparison and one path to the widget. The look
 * setters store the new look and pass it on with the old one. Clicks go out through callbacks that
 * may be unset.
 */
#include "ui/screens/tournament/spin_settings_panel.h"

#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "config/constants.h"
#include "ui/foundation/fonts.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/set_if_changed.h"
#include "ui/foundation/theme.h"
#include "ui/screens/tournament/button_look.h"
#include "ui/screens/tournament/object_names_frame.h"
#include "ui/widgets/themed_button.h"

namespace quelvar::ui::tournament {

namespace spin_settings_panel_detail {

// Before the first refresh every button is blue, enabled and white-lettered.
ButtonLook initial_look() {
    // The caption is empty until a text is set. The constructor stores this same look for each
    // button, so the kept looks agree with the widgets from the start.
    return {{}, true, std::string(theme::BTN_BLUE), std::string(theme::BTN_BLUE_HOVER), "white"};
}

QPushButton* make_button(QWidget* parent, std::string_view name, int width) {
    auto* button = new ThemedButton(parent);
    button->setObjectName(qs(name));
    button->setFont(to_qfont(theme::font_sm()));
    button->setFixedSize(theme::scale(width), theme::scale(TOURNAMENT_BUTTON_HEIGHT));
    button->setCursor(Qt::PointingHandCursor);
    // A new button has no earlier look, so the initial one is passed as both the new and the
    // previous look.
    apply_tournament_button_look(button, initial_look(), initial_look());
    return button;
}

}  // namespace spin_settings_panel_detail

SpinSettingsPanel::SpinSettingsPanel(QWidget* parent) : Panel(parent) {
    using namespace spin_settings_panel_detail;
    setObjectName(qs(names::SPIN_PANEL));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    title_ = make_panel_title(this);
    title_->setObjectName(qs(names::SPIN_TITLE));
    column->addWidget(title_);

    // The row keeps its buttons' width and sits in the middle of the card.
    spin_row_ = new QWidget(this);
    spin_row_->setObjectName(qs(names::SPIN_ROW));
    auto* row = new QHBoxLayout(spin_row_);
    const int pad = theme::scale(5);
    // Half a gap at each end and a full one between buttons: at scale 1 that is 5 px outside and
    // 10 px between, so each button has 5 px on either side.
    row->setContentsMargins(pad, 0, pad, 0);
    row->setSpacing(2 * pad);
    for (const config::SpinMode& mode : config::SPIN_MODES) {
        const std::string id(mode.key);
        QPushButton* button = make_button(spin_row_, names::spin_mode_button(id), SPIN_MODE_BUTTON_WIDTH);
        // The id is captured by value, since the click comes long after the loop's own string is
        // gone.
        QObject::connect(button, &QPushButton::clicked, this, [this, id] {
            if (on_mode_) on_mode_(id);
        });
        row->addWidget(button);
        // The three containers are filled together, so an id found in one is present in the
        // others; set_mode_look relies on that.
        mode_ids_.push_back(id);
        mode_buttons_.emplace(id, button);
        mode_looks_.emplace(id, initial_look());
    }
    column->addSpacing(theme::scale(4));
    column->addWidget(spin_row_, 0, Qt::AlignHCenter);
    // The spare height goes between the modes and the start button, which sits at the bottom.
    column->addStretch(1);

    start_cell_ = new QWidget(this);
    auto* start_layout = new QVBoxLayout(start_cell_);
    start_layout->setContentsMargins(0, 0, 0, theme::scale(START_TOUR_BOTTOM_PADDING));
    start_ = make_button(start_cell_, names::START_TOUR_BUTTON, START_TOUR_BUTTON_WIDTH);
    start_layout->addWidget(start_, 0, Qt::AlignHCenter);
    start_look_ = initial_look();
    QObject::connect(start_, &QPushButton::clicked, this, [this] {
        if (on_start_) on_start_();
    });
    column->addWidget(start_cell_);
}

bool SpinSettingsPanel::set_title(const std::string& text) { return set_text_if_changed(title_, qs(text)); }

bool SpinSettingsPanel::set_mode_text(std::string_view mode, const std::string& text) {
    // For an unknown mode this is a default look, which set_mode_look then drops because it finds
    // no entry for the mode.
    ButtonLook look = mode_look(mode);
    look.text = text;
    return set_mode_look(mode, look);
}

bool SpinSettingsPanel::set_mode_look(std::string_view mode, const ButtonLook& look) {
    const auto found = mode_looks_.find(mode);
    if (found == mode_looks_.end() || found->second == look) return false;
    // The kept look is replaced first and the old one handed on for comparison. The button lookup
    // cannot give null here, as the mode was just found among the looks.
    const ButtonLook before = std::exchange(found->second, look);
    return apply_tournament_button_look(mode_button(mode), look, before);
}

bool SpinSettingsPanel::set_start_text(const std::string& text) {
    ButtonLook look = start_look_;
    look.text = text;
    return set_start_look(look);
}

bool SpinSettingsPanel::set_start_look(const ButtonLook& look) {
    // An equal look ends here, so repeating a refresh with the same values does not touch the
    // button.
    if (start_look_ == look) return false;
    const ButtonLook before = std::exchange(start_look_, look);
    return apply_tournament_button_look(start_, look, before);
}

// The whole cell goes, so the card loses the start button's bottom padding with it.
bool SpinSettingsPanel::set_start_shown(bool shown) { return set_visible_if_changed(start_cell_, shown); }

// isHidden reads the cell's own flag, so the answer is true even while the card or its window is
// not on screen; isVisible would say false then.
bool SpinSettingsPanel::start_shown() const { return !start_cell_->isHidden(); }

QPushButton* SpinSettingsPanel::mode_button(std::string_view mode) const {
    // The map's transparent comparison lets find take the string_view without building a string.
    const auto found = mode_buttons_.find(mode);
    return found == mode_buttons_.end() ? nullptr : found->second;
}

ButtonLook SpinSettingsPanel::mode_look(std::string_view mode) const {
    const auto found = mode_looks_.find(mode);
    return found == mode_looks_.end() ? ButtonLook{} : found->second;
}

}  // namespace quelvar::ui::tournament
