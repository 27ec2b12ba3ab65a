// The on and off marks of the difficulty table: a filled accent box with a tick, and an empty
// box with a grey rim. The table shows them at 18 logical pixels.
#include "families.h"

namespace quelvar::pictures {
namespace {

constexpr int kSide = 18;

QPainterPath box() {
    QPainterPath path;
    path.addRoundedRect(QRectF(1.5, 1.5, kSide - 3, kSide - 3), 3.5, 3.5);
    return path;
}

QImage checked() {
    QImage image = blank_canvas(kSide);
    QPainter painter(&image);
    smooth(painter);
    painter.fillPath(box(), QColor("#F5A623"));
    stroke(painter, polyline({{5, 9.5}, {7.8, 12.3}, {13, 6}}, false), QColor("#111111"), 2.2);
    return image;
}

QImage unchecked() {
    QImage image = blank_canvas(kSide);
    QPainter painter(&image);
    smooth(painter);
    const QPainterPath rim = box();
    painter.fillPath(rim, QColor("#1a1a1a"));
    painter.strokePath(rim, QPen(QColor("#8e8e8e"), 1.6));
    return image;
}

}  // namespace

void draw_checkboxes(PictureSink& sink) {
    sink.save("icon_checkbox_on.png", checked());
    sink.save("icon_checkbox_off.png", unchecked());
}

}  // namespace quelvar::pictures
