#pragma once
// Small builders both elevation dialogs use for their header and buttons.
#include <string_view>

#include <QFont>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace quelvar::ui::elevation {

struct HeaderRow {
    QWidget* frame = nullptr;
    QLabel* icon = nullptr;   // "⚠" in the accent colour
    QLabel* label = nullptr;  // the title, wrapping
};
HeaderRow make_header_row(QWidget* parent);

// The UI family at a widget size (scaled).
QFont theme_font(int size, bool bold = false);
QString colour_style(std::string_view colour);
// A blue (primary, bold) or grey button at least `min_width` (scaled) wide.
QPushButton* make_button(QWidget* parent, const QString& text, bool primary, int min_width);
// Makes an existing button blue and bold, or grey and regular.
void style_button(QPushButton* button, bool primary);

}  // namespace quelvar::ui::elevation
