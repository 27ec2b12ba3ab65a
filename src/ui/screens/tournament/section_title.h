#pragma once
// The title line of each card of the tournament screen (spin settings, co-op settings,
// preview): empty until the first localization, muted, small and bold, left-aligned, with
// 12 px beside it, 9 above and 2 below. The card puts it in its first row.
class QLabel;
class QWidget;

namespace quelvar::ui::tournament {

inline constexpr int SECTION_TITLE_PAD_X = 12;
inline constexpr int SECTION_TITLE_PAD_TOP = 9;
inline constexpr int SECTION_TITLE_PAD_BOTTOM = 2;

QLabel* make_panel_title(QWidget* parent);

}  // namespace quelvar::ui::tournament
