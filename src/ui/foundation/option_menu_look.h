#pragma once
// The look every option menu shares: a blue rounded field with the text colour of the theme,
// greyed while disabled, and an arrow drawn at the interface's scale (the style sheet's own
// arrow does not scale).
#include <string_view>

class QComboBox;
class QWidget;

namespace quelvar::ui {

class Dropdown;

// A menu's colours: the field, the arrow's button at its right end and that button under the
// pointer. Empty button colours leave the whole field one colour, brightening under the pointer.
struct OptionMenuColours {
    std::string_view body;
    std::string_view hover;
    std::string_view button;
    std::string_view button_hover;
};
// The blue field most menus have.
OptionMenuColours blue_option_menu();
// A quieter panel-coloured field with a darker arrow button, for a menu inside a form.
OptionMenuColours panel_option_menu();

// Styles `menu` and puts the arrow on it; its height stays the caller's.
void apply_option_menu_look(QComboBox& menu, const OptionMenuColours& colours = blue_option_menu());

// A dialog's option menu in that look: `width` (unscaled) wide, one control row high.
Dropdown* make_option_menu(QWidget* parent, const char* name, int width,
                           const OptionMenuColours& colours = blue_option_menu());

}  // namespace quelvar::ui
