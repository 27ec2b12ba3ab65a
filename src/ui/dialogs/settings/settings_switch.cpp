/*
 * Measures and paints the switch by hand. sizeHint() and paintEvent() build on the same scaled
 * constants, so a change to the track or the gap has to suit both, or the caption no longer fits
 * the room asked for. The colour setters only store a value and request a repaint; the checked and
 * enabled states are read afresh at each paint.
 */
#include "ui/dialogs/settings/settings_switch.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/foundation/fonts.h"
#include "ui/foundation/qt_text.h"
#include "ui/foundation/theme.h"

namespace quelvar::ui::settings_dialog {

namespace settings_switch {
constexpr int TRACK_WIDTH = 36;
constexpr int TRACK_HEIGHT = 18;
constexpr int TEXT_GAP = 8;
}  // namespace settings_switch

SettingsSwitch::SettingsSwitch(QWidget* parent)
    : ThemedSwitch(parent), on_colour_(qs(theme::INFO)), text_colour_(qs(theme::TEXT)) {
    setFont(to_qfont(theme::font_sm()));
    setCursor(Qt::PointingHandCursor);
}

void SettingsSwitch::set_on_colour(const QColor& colour) {
    // An unchanged colour costs no repaint. A new one needs only update(), as colour has no part
    // in the size.
    if (colour == on_colour_) return;
    on_colour_ = colour;
    update();
}

void SettingsSwitch::set_text_colour(const QColor& colour) {
    if (colour == text_colour_) return;
    text_colour_ = colour;
    update();
}

QSize SettingsSwitch::sizeHint() const {
    const QFontMetrics metrics(font());
    // Without a caption the gap goes too. Unscaled, a 50 pixel caption gives 36 + 8 + 50 + 2 = 96
    // wide, an empty one 38.
    const int caption = text().isEmpty() ? 0 : theme::scale(settings_switch::TEXT_GAP) + metrics.horizontalAdvance(text());
    return {theme::scale(settings_switch::TRACK_WIDTH) + caption + 2,
            std::max(theme::scale(settings_switch::TRACK_HEIGHT), metrics.height()) + 4};
}

void SettingsSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int width = theme::scale(settings_switch::TRACK_WIDTH);
    const int height = theme::scale(settings_switch::TRACK_HEIGHT);
    const QRectF track(1, (this->height() - height) / 2.0, width, height);
    QColor fill = isChecked() ? on_colour_ : QColor(qs(theme::BTN_GRAY_HOVER));
    // A factor of 140 divides the brightness by 1.4, so 210 becomes 150; it dims the on and off
    // fills alike.
    if (!isEnabled()) fill = fill.darker(140);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, height / 2.0, height / 2.0);
    const double knob = height - 4.0;
    // Unscaled, the track runs from 1 to 37 and the knob is 14 wide, so its left edge is at 21
    // when checked and 3 when not.
    const double knob_x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setBrush(isEnabled() ? QColor(qs(theme::TEXT)) : QColor(qs(theme::SUBTLE_TEXT)));
    painter.drawEllipse(QRectF(knob_x, track.top() + 2, knob, knob));
    if (text().isEmpty()) return;
    // The pen was switched off for the shapes and must be set again, or no text would appear.
    painter.setPen(isEnabled() ? text_colour_ : QColor(qs(theme::DISABLED_TEXT)));
    painter.setFont(font());
    const QRect text_rect(width + theme::scale(settings_switch::TEXT_GAP) + 1, 0, this->width(), this->height());
    painter.drawText(text_rect, Qt::AlignVCenter | Qt::AlignLeft, text());
}

}  // namespace quelvar::ui::settings_dialog
