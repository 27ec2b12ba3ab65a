/*
 * Decides when a mouse release earns the click sound, and gives small-dialog buttons their font,
 * colours and minimum size, with make_dialog_button leaving the look to style_dialog_button so
 * that new and existing buttons match.
 */
#include "ui/widgets/themed_button.h"

#include "ui/foundation/qt_text.h"
#include "ui/foundation/sound.h"
#include "ui/foundation/theme.h"

namespace quelvar::ui {

void click_on_mouse_activation(const QAbstractButton& button, const QMouseEvent& event, bool suppressed, bool hit) {
    // Must run before Qt's own release handling, which resets isDown(); a press dragged off the
    // button and released outside has no hit and stays silent.
    if (event.button() == Qt::LeftButton && button.isEnabled() && button.isDown() && hit) {
        play_button_click_sound(suppressed);
    }
}

void style_dialog_button(QPushButton* button, bool primary) {
    const std::string_view fill = primary ? theme::BTN_BLUE : theme::BTN_GRAY;
    const std::string_view hover = primary ? theme::BTN_BLUE_HOVER : theme::BTN_GRAY_HOVER;
    QFont font(qs(theme::font_family()));
    font.setPixelSize(theme::scale(theme::FONT_SM));
    font.setBold(primary);
    button->setFont(font);
    // The three strings fill %1 to %3 in one pass; each later arg then takes the lowest marker
    // left, so radius must come before padding.
    button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %3; border: none;"
                                         " border-radius: %4px; padding: 0 %5px; }"
                                         "QPushButton:hover { background-color: %2; }")
                              .arg(qs(fill), qs(hover), qs(theme::TEXT))
                              .arg(theme::scale(6))
                              .arg(theme::scale(10)));
}

QPushButton* make_dialog_button(QWidget* parent, const QString& text, bool primary, int min_width) {
    auto* button = new ThemedButton(text, parent);
    button->setMinimumWidth(theme::scale(min_width));
    button->setMinimumHeight(theme::scale(28));
    button->setAutoDefault(false);
    style_dialog_button(button, primary);
    return button;
}

}  // namespace quelvar::ui
