#pragma once
// What the main window's widgets share of their look: colours from theme tokens, fonts at a
// scaled pixel size, and the flat button style of the menu.
#include <string_view>

#include <QColor>
#include <QFont>
#include <QString>

#include "ui/foundation/theme.h"

class QLabel;
class QWidget;

namespace quelvar::ui::main_window {

// A theme token ("#rrggbb") or a colour name as a colour.
QColor token_colour(std::string_view token);

// The UI family at `size` logical pixels (scaled), as the layouts give their font sizes.
QFont pixel_font(int size, bool bold = false);

// A solid background of `token` that Qt paints itself; an opaque cover also spares Qt the
// painting of what lies under it.
void fill_background(QWidget& widget, std::string_view token);

// A page's one message: centred, wrapped, shown as plain text.
QLabel* message_label(QWidget* parent, std::string_view name, const QFont& font, std::string_view text_token);

// The menu's flat button: `fill` and `hover` backgrounds, `text` colour, rounded corners; a
// disabled button keeps its fill and shows its text in `disabled_text` (grey unless told).
QString flat_button_sheet(std::string_view fill, std::string_view hover, std::string_view text,
                          std::string_view disabled_text = theme::DISABLED_TEXT);

}  // namespace quelvar::ui::main_window
