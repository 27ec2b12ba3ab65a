#pragma once
// The title line at the top left of a screen's card (spin settings, co-op settings, the preview
// panel, the mode screens' panels): empty until the first localization, muted, small and bold,
// with 12 px beside it, 9 above and 2 below. The card puts it in its first row.
#include <string_view>

class QLabel;
class QWidget;

namespace quelvar::ui {

inline constexpr int PANEL_TITLE_PAD_X = 12;
inline constexpr int PANEL_TITLE_PAD_TOP = 9;
inline constexpr int PANEL_TITLE_PAD_BOTTOM = 2;

// `object_name`, when given, names the label for tests and the window's list of controls.
QLabel* make_panel_title(QWidget* parent, std::string_view object_name = {});

}  // namespace quelvar::ui
