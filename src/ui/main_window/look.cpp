/*
 * Turns theme tokens and logical sizes into the colours, fonts, palettes, labels and style sheets
 * that the main window's widgets use. The helpers that take a token go through token_colour(), and
 * none of them keeps any state.
 */
#include "ui/main_window/look.h"

#include <QLabel>
#include <QPalette>
#include <QWidget>

#include "ui/foundation/fonts.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/text_colour.h"
#include "ui/foundation/theme.h"

namespace quelvar::ui::main_window {

QColor token_colour(std::string_view token) { return QColor(qs(token)); }

QFont pixel_font(int size, bool bold) { return to_qfont({theme::font_family(), -theme::scale(size), bold}); }

void fill_background(QWidget& widget, std::string_view token) {
    // Starting from the widget's own palette leaves its other colour roles alone. The fill flag is
    // needed too: without it a plain child widget does not paint its Window colour.
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, token_colour(token));
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

QLabel* message_label(QWidget* parent, std::string_view name, const QFont& font, std::string_view text_token) {
    auto* label = new QLabel(parent);
    label->setObjectName(qs(name));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    set_text_colour(*label, token_colour(text_token));
    return label;
}

QString flat_button_sheet(std::string_view fill, std::string_view hover, std::string_view text,
                          std::string_view disabled_text) {
    const QString background = token_colour(fill).name();
    // The disabled rule stands last and repeats the fill, so it wins over the hover rule where
    // both match. The single arg() call fills %1 to %6 in one pass.
    return QStringLiteral(
               "QPushButton { background-color: %1; color: %3; border: none; border-radius: %5; padding: 0 %6; }"
               "QPushButton:hover { background-color: %2; }"
               "QPushButton:disabled { background-color: %1; color: %4; }")
        .arg(background, token_colour(hover).name(), token_colour(text).name(), token_colour(disabled_text).name(),
             px(theme::scale(theme::PANEL_RADIUS)), px(theme::scale(theme::PAD_SM)));
}

}  // namespace quelvar::ui::main_window
