#pragma once
// Small builders both elevation dialogs use for their header (their buttons are the dialog
// buttons of ui/widgets/themed_button.h).
#include <string_view>

#include <QFont>
#include <QString>

class QLabel;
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

}  // namespace quelvar::ui::elevation
