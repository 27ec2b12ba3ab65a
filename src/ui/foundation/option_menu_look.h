#pragma once
// The look every option menu shares: a blue rounded field with the text colour of the theme,
// greyed while disabled, and an arrow drawn at the interface's scale (the style sheet's own
// arrow does not scale).
class QComboBox;
class QWidget;

namespace quelvar::ui {

class Dropdown;

// Styles `menu` and puts the arrow on it; its height stays the caller's.
void apply_option_menu_look(QComboBox& menu);

// A dialog's option menu in that look: `width` (unscaled) wide, one control row high.
Dropdown* make_option_menu(QWidget* parent, const char* name, int width);

}  // namespace quelvar::ui
