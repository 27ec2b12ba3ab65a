/*
 * Pins a triangle to its parent's right end: an event filter on the parent repeats the placement
 * on resize, and painting works from the widget's own rectangle.
 */
#include "ui/foundation/dropdown_arrow.h"

#include <QEvent>
#include <QPainter>

#include "ui/foundation/canvas.h"
#include "ui/foundation/theme.h"

namespace quelvar::ui {

DropdownArrow::DropdownArrow(QWidget* selector) : QWidget(selector) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Qt sends a child no event when its parent resizes, so the arrow watches the parent's own.
    selector->installEventFilter(this);
    follow();
}

bool DropdownArrow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) follow();
    return QWidget::eventFilter(watched, event);
}

void DropdownArrow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Disabling the selector disables its children too, so the arrow mutes with it.
    painter.setBrush(theme_color(isEnabled() ? theme::TEXT : theme::MUTED_TEXT));
    const double half = theme::scale(5);
    const QPointF centre = QRectF(rect()).center();
    // With half at 5, the triangle is 10 wide, 5 high and points down.
    const QPointF tip[] = {{centre.x() - half, centre.y() - half / 2}, {centre.x() + half, centre.y() - half / 2},
                           {centre.x(), centre.y() + half / 2}};
    painter.drawPolygon(tip, 3);
}

void DropdownArrow::follow() {
    const QWidget* selector = parentWidget();
    const int width = theme::scale(theme::PAD_XL);
    setGeometry(selector->width() - width, 0, width, selector->height());
}

}  // namespace quelvar::ui
