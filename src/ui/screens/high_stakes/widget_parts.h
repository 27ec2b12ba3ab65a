#pragma once
// The small makers the high-stakes screen builds its sections from: a plain label in a theme
// colour and font, a fixed-size button, and the look of a button from its view. Main thread only.
#include <string_view>

#include <QMargins>
#include <QString>

#include "ui/foundation/theme.h"
#include "ui/screens/high_stakes/views.h"

class QLabel;
class QPushButton;
class QWidget;

namespace quelvar::ui::high_stakes {

// The style sheet of a label's text colour on a transparent background.
QString label_sheet(std::string_view colour);
QLabel* make_label(QWidget* parent, std::string_view object_name, std::string_view colour,
                   const theme::FontDescription& font, Qt::Alignment alignment);
// A button `width` x `height` design pixels (0: the width its text needs), with room outside
// its face for `outside` design pixels of margin (left and right are used), no focus.
QPushButton* make_button(QWidget* parent, std::string_view object_name, int width, int height,
                         const theme::FontDescription& font, QMargins outside = {});
// Brings the button to `view` (caption, enabled, colours), keeping the margin it was made
// with; whether it wrote anything.
bool apply_button_view(QPushButton* button, const ButtonView& view);

}  // namespace quelvar::ui::high_stakes
