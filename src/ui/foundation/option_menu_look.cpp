/*
 * Builds a combo box style sheet from theme colour names and applies it with a pointer cursor, no
 * keyboard focus and a separately drawn arrow. make_option_menu creates and sizes a Dropdown, then
 * hands it to apply_option_menu_look, which equally takes a combo box made elsewhere. Lengths are
 * scaled while the sheet's text is built, so a sheet already set keeps the scale of that moment.
 */
#include "ui/foundation/option_menu_look.h"

#include <QColor>
#include <QComboBox>

#include "ui/foundation/dropdown.h"
#include "ui/foundation/dropdown_arrow.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/theme.h"

namespace quelvar::ui {

namespace {

int menu_px(int value) { return theme::scale(value); }

QColor menu_colour(std::string_view name) { return QColor(qs(name)); }

QString option_menu_sheet(const OptionMenuColours& colours) {
    // The arguments fill %1 to %8 strictly by position, so a new value has to keep the numbers and
    // the list in step.
    QString sheet =
        QStringLiteral(
            "QComboBox { background-color: %1; color: %3; border: none; border-radius: %5; padding: 0 %6; }"
            "QComboBox:hover { background-color: %2; }"
            "QComboBox:disabled { background-color: %4; color: %7; }"
            "QComboBox::drop-down { border: none; width: %8; }"
            "QComboBox::down-arrow { image: none; width: 0; height: 0; }")
            .arg(menu_colour(colours.body).name(), menu_colour(colours.hover).name(), menu_colour(theme::TEXT).name(),
                 menu_colour(theme::BTN_DISABLED).name(), px(menu_px(theme::PANEL_RADIUS)), px(menu_px(theme::PAD_SM)),
                 menu_colour(theme::MUTED_TEXT).name(), px(menu_px(theme::PAD_XL)));
    if (!colours.button.empty()) {
        // Appended after the base sheet so that its drop-down background wins, while the border
        // and width set there still hold. Both right corners share %3, matching the field's
        // rounding.
        sheet += QStringLiteral(
                     "QComboBox::drop-down { background-color: %1; border-top-right-radius: %3;"
                     " border-bottom-right-radius: %3; }"
                     "QComboBox::drop-down:hover { background-color: %2; }")
                     .arg(menu_colour(colours.button).name(), menu_colour(colours.button_hover).name(),
                          px(menu_px(theme::PANEL_RADIUS)));
    }
    return sheet;
}

}  // namespace

OptionMenuColours blue_option_menu() { return {theme::BTN_BLUE, theme::BTN_BLUE_HOVER, {}, {}}; }

// Body and hover are the same colour, so only the arrow button reacts to the pointer.
OptionMenuColours panel_option_menu() { return {theme::PANEL, theme::PANEL, theme::PANEL_ALT, theme::BORDER}; }

void apply_option_menu_look(QComboBox& menu, const OptionMenuColours& colours) {
    menu.setStyleSheet(option_menu_sheet(colours));
    menu.setCursor(Qt::PointingHandCursor);
    menu.setFocusPolicy(Qt::NoFocus);
    // Each call makes another DropdownArrow, so a menu gets this look once.
    new DropdownArrow(&menu);
}

Dropdown* make_option_menu(QWidget* parent, const char* name, int width, const OptionMenuColours& colours) {
    auto* menu = new Dropdown(parent);
    menu->setObjectName(name);
    menu->setFixedWidth(theme::scale(width));
    menu->setFixedHeight(theme::scale(28));
    apply_option_menu_look(*menu, colours);
    return menu;
}

}  // namespace quelvar::ui
