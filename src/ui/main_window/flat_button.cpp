/*
 * Paints a push button's rounded fill and text straight from four stored colours. The enabled and
 * hover states are read at each paint, so no colour is cached per state. Size comes from the text,
 * font and padding alone, which lets a change of look get by with a repaint and no new layout.
 */
#include "ui/main_window/flat_button.h"

#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "ui/foundation/set_if_changed.h"
#include "ui/main_window/look.h"

namespace quelvar::ui::main_window {

FlatLook flat_look(std::string_view fill, std::string_view hover, std::string_view text,
                   std::string_view disabled_text) {
    // Tokens become colours here, so a stored look keeps them until set_look brings another.
    return {token_colour(fill), token_colour(hover), token_colour(text), token_colour(disabled_text)};
}

// A `radius` of 0 gives square corners; a negative one takes the scaled panel radius.
FlatButton::FlatButton(const FlatLook& look, int padding_x, QWidget* parent, int radius)
    : ThemedButton(parent),
      look_(look),
      padding_x_(padding_x),
      radius_(radius >= 0 ? radius : theme::scale(theme::PANEL_RADIUS)) {
    // The hover fill follows the pointer.
    setAttribute(Qt::WA_Hover);
}

bool FlatButton::set_look(const FlatLook& look) {
    if (look == look_) return false;
    look_ = look;
    update();
    return count_widget_set();
}

QSize FlatButton::sizeHint() const {
    // The text's own size and the padding either side, as the sheet sizes the button; an empty
    // button is as large as four letters.
    const QString shown = text().isEmpty() ? QStringLiteral("XXXX") : text();
    // Measured as a mnemonic, so the ampersand of "&Play" takes no width. Text 60 wide with a
    // padding of 10 gives 80.
    const QSize text_size = fontMetrics().size(Qt::TextShowMnemonic, shown);
    return {text_size.width() + 2 * padding_x_, text_size.height()};
}

// Keeps layouts from squeezing the button below its full text and padding.
QSize FlatButton::minimumSizeHint() const { return sizeHint(); }

void FlatButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const bool enabled = isEnabled();
    // A disabled button keeps its fill whatever the pointer does.
    const QColor fill = enabled && (option.state & QStyle::State_MouseOver) ? look_.hover : look_.fill;
    {
        // Confines antialiasing to the fill; the text is drawn with the painter's earlier
        // settings.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), radius_, radius_);
        painter.fillPath(box, fill);
        painter.restore();
    }
    if (text().isEmpty()) return;
    QPalette palette = option.palette;
    // Set without a colour group, so it holds for the active, inactive and disabled groups alike.
    palette.setColor(QPalette::ButtonText, enabled ? look_.text : look_.disabled_text);
    int flags = Qt::AlignCenter | Qt::TextShowMnemonic;
    // Hiding the mnemonic drops only the underline; the ampersand stays out of the text, matching
    // the measured width.
    if (!style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this)) flags |= Qt::TextHideMnemonic;
    const QRect text_box = rect().adjusted(padding_x_, 0, -padding_x_, 0);
    style()->drawItemText(&painter, text_box, flags, palette, enabled, text(), QPalette::ButtonText);
}

}  // namespace quelvar::ui::main_window
