// The example picture of the overlay set-up screen: the circuit's straight seen from the
// driver's seat with the overlay's panels over it, one of them being moved into place (dashed
// accent outline, handles, move arrows) and the overlay's save button under it. Plain shapes
// only, no text, so the picture says the same in every language. The screen shows it at up to
// 1200 logical pixels across.
#include "families.h"
#include "scenery.h"

namespace quelvar::pictures {
namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 720;

const QColor kAccent("#F5A623");
const QColor kPanel(18, 18, 18, 205);
const QColor kRow(255, 255, 255, 34);
const QColor kInk(236, 236, 236);
const QColor kMutedInk(184, 184, 184);
const QColor kGreen("#3d9140");

const Landscape kAfternoon{QColor("#4f86c6"), QColor("#c9dcec"), QColor("#5d7f4a"), QColor("#7aa35a"),
                           QColor("#3f6b2f"), QColor("#4a4d52"), QColor("#d9d9d9")};

QPainterPath rounded(const QRectF& rect, double radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// A line of text stands in as a rounded bar.
void text_bar(QPainter& painter, double x, double y, double width, double height, const QColor& colour) {
    painter.fillPath(rounded(QRectF(x, y, width, height), height / 2), colour);
}

void paint_scene(QPainter& painter) {
    // The slot pictures' landscape, enlarged, with its horizon a little under the middle.
    painter.save();
    painter.translate(-25, -240);
    painter.scale(3.2, 3.2);
    paint_landscape(painter, kAfternoon);
    painter.restore();
    // The dashboard's top edge and the steering wheel's rim at the bottom of the view.
    painter.fillRect(QRectF(0, 676, kWidth, 44), QColor(52, 54, 58));
    QPainterPath rim;
    rim.addEllipse(QPointF(kWidth / 2.0, 830), 270, 180);
    painter.strokePath(rim, QPen(QColor(66, 68, 72), 34));
}

void paint_standings(QPainter& painter) {
    const QRectF box(40, 36, 330, 214);
    painter.fillPath(rounded(box, 12), kPanel);
    text_bar(painter, 60, 54, 150, 14, kMutedInk);
    for (int row = 0; row < 6; ++row) {
        const double y = 84 + row * 26;
        const bool player = row == 2;
        if (player) painter.fillPath(rounded(QRectF(50, y - 4, 310, 24), 6), with_alpha(kAccent, 60));
        else if (row % 2 == 1) painter.fillPath(rounded(QRectF(50, y - 4, 310, 24), 6), kRow);
        painter.fillPath(rounded(QRectF(60, y, 18, 16), 4), player ? kAccent : QColor(90, 90, 90));
        text_bar(painter, 90, y + 3, 120 + (row * 37) % 70, 10, player ? kInk : kMutedInk);
        text_bar(painter, 290, y + 3, 56, 10, kMutedInk);
    }
}

void paint_timer(QPainter& painter) {
    const QRectF box(620, 28, 360, 92);
    painter.fillPath(rounded(box, 12), kPanel);
    text_bar(painter, 650, 46, 90, 12, kMutedInk);
    text_bar(painter, 650, 72, 190, 28, kInk);
    // The gap to the car ahead: green is gaining.
    painter.fillPath(rounded(QRectF(866, 66, 92, 38), 8), with_alpha(kGreen, 230));
    text_bar(painter, 882, 80, 60, 10, kInk);
}

// The panel the player is placing: dashed in the accent colour, with corner handles and the
// four-way move mark.
void paint_moving_panel(QPainter& painter) {
    const QRectF box(1176, 236, 360, 188);
    painter.fillPath(rounded(box, 12), kPanel);
    for (int row = 0; row < 3; ++row) {
        const double y = box.top() + 58 + row * 38;
        text_bar(painter, box.left() + 24, y, 110, 12, kMutedInk);
        painter.fillPath(rounded(QRectF(box.left() + 150, y - 2, 180, 16), 8), QColor(70, 70, 70));
        painter.fillPath(rounded(QRectF(box.left() + 150, y - 2, 60 + row * 45, 16), 8), kAccent);
    }
    QPen dashed(kAccent, 4, Qt::DashLine, Qt::RoundCap, Qt::RoundJoin);
    dashed.setDashPattern({3, 2.5});
    painter.strokePath(rounded(box.adjusted(-10, -10, 10, 10), 16), dashed);
    for (const QPointF corner : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()}) {
        const QPointF outward((corner.x() < box.center().x() ? -10 : 10), (corner.y() < box.center().y() ? -10 : 10));
        painter.fillPath(rounded(QRectF(corner + outward - QPointF(8, 8), QSizeF(16, 16)), 3), kAccent);
    }
    // Four arrows round a dot, above the panel's rows.
    const QPointF centre(box.center().x(), box.top() + 26);
    painter.fillPath(circle_path(centre, 4), kAccent);
    for (int turn = 0; turn < 4; ++turn) {
        painter.save();
        painter.translate(centre);
        painter.rotate(90.0 * turn);
        stroke(painter, polyline({{0, -6}, {0, -15}}, false), kAccent, 3);
        painter.fillPath(polyline({{-6, -13}, {0, -20}, {6, -13}}, true), kAccent);
        painter.restore();
    }
    // Where it came from: a faint outline and a dotted trail to the new place.
    QPen faint(with_alpha(kInk, 110), 3, Qt::DotLine, Qt::RoundCap);
    painter.strokePath(rounded(QRectF(1176, 470, 360, 150), 12), faint);
    stroke(painter, polyline({{1356, 468}, {1356, 440}}, false), with_alpha(kInk, 110), 3);
}

// The overlay's save button, with a floppy disk on it.
void paint_save_button(QPainter& painter) {
    const QRectF button(700, 584, 200, 64);
    painter.fillPath(rounded(button.translated(0, 4), 14), QColor(0, 0, 0, 90));
    painter.fillPath(rounded(button, 14), kGreen);
    const QRectF disk(button.left() + 24, button.top() + 14, 36, 36);
    painter.fillPath(rounded(disk, 5), kInk);
    painter.fillRect(QRectF(disk.left() + 8, disk.top(), 20, 11), kGreen);
    painter.fillRect(QRectF(disk.left() + 21, disk.top() + 2, 4, 7), kInk);
    painter.fillPath(rounded(QRectF(disk.left() + 6, disk.top() + 19, 24, 13), 2), kGreen);
    text_bar(painter, button.left() + 76, button.top() + 26, 100, 12, kInk);
}

QImage overlay_example() {
    QImage image = blank_canvas(kWidth, kHeight, QColor("#151515"));
    QPainter painter(&image);
    smooth(painter);
    paint_scene(painter);
    paint_standings(painter);
    paint_timer(painter);
    paint_moving_panel(painter);
    paint_save_button(painter);
    return image;
}

}  // namespace

void draw_overlay_example(PictureSink& sink) { sink.save("check_overlay_example.png", overlay_example()); }

}  // namespace quelvar::pictures
