#pragma once
// The look every option menu shares: a blue rounded field with the text colour of the theme,
// greyed while disabled, and an arrow drawn at the interface's scale (the style sheet's own
// arrow does not scale).
class QComboBox;

namespace quelvar::ui {

// Styles `menu` and puts the arrow on it; its height stays the caller's.
void apply_option_menu_look(QComboBox& menu);

}  // namespace quelvar::ui
