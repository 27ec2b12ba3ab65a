/*
 * Paints the parts of a lesson scene, most of them through one perspective projection from a
 * distance and a side on the circuit to a point of the picture. circuit_point does the projecting
 * and circuit_strip joins its points into a closed shape, from which the surface, kerbs, racing
 * line and chequered line are all filled. The car from behind takes its foot point and size from
 * the same projection, while the car from the side, the trees and the confetti are placed in
 * picture coordinates. Each painter draws over what is already there, so the caller's order
 * decides what covers what. save_lesson_picture supplies the canvas for such a scene and saves the
 * result with rounded corners.
 */
#include "lesson_scene.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <QLinearGradient>
#include <QRadialGradient>
#include <QTransform>

namespace quelvar::pictures {
namespace {

// Far enough that the circuit has shrunk to a point on the horizon.
constexpr double kFarthest = 80;

// `count` + 1 distances from `near` to `far`, closer together near the viewer, where a step
// shows largest.
std::vector<double> distances(double near, double far, int count) {
    std::vector<double> out;
    // Equal steps in the logarithm give a constant ratio between neighbours: 1 to 16 in 4 steps
    // yields 1, 2, 4, 8, 16. Both distances must be above zero and the count at least 1.
    const double ratio = std::log(far / near);
    for (int i = 0; i <= count; ++i) out.push_back(near * std::exp(ratio * i / count));
    return out;
}

}  // namespace

// Runs out along side_a and back along side_b, so the outline closes without crossing itself on a
// straight. The bend is sampled only at the steps; a long strip over a curve needs more of them to
// look smooth.
QPainterPath circuit_strip(const Circuit& circuit, double side_a, double side_b, double near, double far, int steps) {
    QPainterPath path;
    const std::vector<double> at = distances(near, far, steps);
    path.moveTo(circuit_point(circuit, at.front(), side_a));
    for (std::size_t i = 1; i < at.size(); ++i) path.lineTo(circuit_point(circuit, at[i], side_a));
    for (auto d = at.rbegin(); d != at.rend(); ++d) path.lineTo(circuit_point(circuit, *d, side_b));
    path.closeSubpath();
    return path;
}

// Height above the bottom edge follows 1 / distance: distance 1 lies on the bottom edge, 2 halfway
// up to the horizon, 4 three quarters of the way. The bend is counted in half widths like the
// side, so it shrinks with distance too. Distance must not be zero.
QPointF circuit_point(const Circuit& circuit, double distance, double side) {
    const double y = kLessonHorizon + (kLessonHeight - kLessonHorizon) / distance;
    return {circuit.vanish_x + (circuit.bend(distance) + side) * circuit_scale(circuit, distance), y};
}

// Pixels per unit of side at this distance, which is half the circuit's width there, as its edges
// lie at -1 and 1.
double circuit_scale(const Circuit& circuit, double distance) { return circuit.near_half_width / distance; }

void paint_circuit(QPainter& painter, const Circuit& circuit, const QColor& asphalt, const QColor& edge) {
    // A little nearer than the bottom edge, so the circuit runs out of the picture.
    constexpr double near = 0.9;
    QLinearGradient shade(0, kLessonHorizon, 0, kLessonHeight);
    shade.setColorAt(0, lighter_by(asphalt, 0.25));
    shade.setColorAt(1, asphalt);
    QPainterPath surface = circuit_strip(circuit, -1, 1, near, kFarthest);
    // In a sharp bend the outline can overlap itself, and the default odd-even rule would leave
    // holes there.
    surface.setFillRule(Qt::WindingFill);
    painter.fillPath(surface, shade);
    for (const double side : {-1.0, 1.0})
        painter.fillPath(circuit_strip(circuit, side * 0.97, side, near, kFarthest), edge);
}

void paint_kerbs(QPainter& painter, const Circuit& circuit, double side, double near, double far) {
    const QColor red("#d8342c"), white("#f4f1ea");
    int block = 0;
    // The last block is cut at far: from 1 to 2 the blocks start at 1, 1.45 and 1.9, and the third
    // is only 0.1 long. Multiplying by the signed side makes the kerb grow outwards on either
    // edge.
    for (double d = near; d < far; d += 0.45, ++block)
        painter.fillPath(circuit_strip(circuit, side, side * 1.14, d, std::min(d + 0.45, far), 4),
                         block % 2 ? white : red);
}

void paint_racing_line(QPainter& painter, const Circuit& circuit, double side_near, double side_far,
                       const QColor& colour) {
    constexpr double near = 1.0, far = 14.0, dash = 0.5;
    for (double d = near; d < far; d += 2 * dash) {
        // Each dash keeps the side worked out at its start, so the line shifts sideways in the
        // gaps. The last dash starts at 13, where t is 12/13, just short of side_far.
        const double t = (d - near) / (far - near);
        const double side = side_near + (side_far - side_near) * t;
        painter.fillPath(circuit_strip(circuit, side - 0.035, side + 0.035, d, d + dash, 3), colour);
    }
}

void paint_chequered_line(QPainter& painter, const Circuit& circuit, double distance) {
    constexpr int columns = 18, rows = 2;
    constexpr double depth = 0.12;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            // The 2.0 keeps the division out of integers. Neighbouring cells compute their shared
            // edge from the same numbers, so they meet exactly; each is 2/18 of a half width wide.
            const double a = -1 + 2.0 * column / columns, b = -1 + 2.0 * (column + 1) / columns;
            const double d = distance + row * depth;
            painter.fillPath(circuit_strip(circuit, a, b, d, d + depth, 1),
                             (row + column) % 2 ? QColor("#f4f4f4") : QColor("#1d1e22"));
        }
    }
}

void paint_car_from_behind(QPainter& painter, const Circuit& circuit, double distance, double side, const QColor& paint,
                           bool lit) {
    const QPointF base = circuit_point(circuit, distance, side);
    // The car is as wide as a quarter of the circuit at its distance. All measures below are
    // fractions of this width, with y negative upwards from the ground point.
    const double w = 0.5 * circuit_scale(circuit, distance);
    const auto at = [&](double x, double y) { return QPointF(base.x() + x * w, base.y() + y * w); };
    const auto box = [&](double x0, double y0, double x1, double y1) {
        return QRectF(at(x0, y0), at(x1, y1)).normalized();
    };
    paint_ground_shadow(painter, base, w * 0.62, 0.16);

    const QColor tyre("#17181b");
    for (const double x : {-0.47, 0.31}) {
        QPainterPath wheel;
        wheel.addRoundedRect(box(x, -0.22, x + 0.16, 0.0), w * 0.03, w * 0.03);
        painter.fillPath(wheel, tyre);
    }
    // The cabin reaches down to -0.5 and the wheels up to -0.22, both inside the body's span of
    // -0.56 to -0.1. The body therefore has to be painted after them to hide the joins.
    QPainterPath cabin = polyline({at(-0.43, -0.5), at(-0.31, -0.84), at(0.31, -0.84), at(0.43, -0.5)}, true);
    painter.fillPath(cabin, darker_by(paint, 0.12));
    painter.fillPath(polyline({at(-0.36, -0.54), at(-0.27, -0.79), at(0.27, -0.79), at(0.36, -0.54)}, true),
                     QColor("#27303b"));
    QPainterPath body;
    body.addRoundedRect(box(-0.5, -0.56, 0.5, -0.1), w * 0.08, w * 0.08);
    QLinearGradient sheen(0, base.y() - 0.56 * w, 0, base.y() - 0.1 * w);
    sheen.setColorAt(0, lighter_by(paint, 0.18));
    sheen.setColorAt(1, darker_by(paint, 0.2));
    painter.fillPath(body, sheen);
    painter.fillRect(box(-0.5, -0.18, 0.5, -0.08), QColor("#202227"));
    painter.fillRect(box(-0.1, -0.33, 0.1, -0.23), QColor("#f2f2ee"));
    for (const double x : {-0.44, 0.28}) {
        const QRectF lamp = box(x, -0.47, x + 0.16, -0.38);
        // The glow goes under the lamp, which keeps its crisp edge, and fades to nothing at the
        // rim of its circle.
        if (lit) {
            QRadialGradient glow(lamp.center(), w * 0.4);
            glow.setColorAt(0, QColor(255, 70, 60, 170));
            glow.setColorAt(1, QColor(255, 40, 30, 0));
            painter.fillPath(circle_path(lamp.center(), w * 0.4), glow);
        }
        painter.fillRect(lamp, lit ? QColor("#ff5a4a") : QColor("#b3231d"));
    }
}

// Here y counts upwards from the ground, the opposite of the car from behind, and every measure is
// a fraction of the length.
void paint_car_from_side(QPainter& painter, double centre_x, double ground, double length, const QColor& paint) {
    const double l = length;
    const auto at = [&](double x, double y) { return QPointF(centre_x + x * l, ground - y * l); };
    QPainterPath body;
    body.moveTo(at(-0.5, 0.1));
    body.lineTo(at(-0.5, 0.24));
    body.lineTo(at(-0.2, 0.27));
    body.lineTo(at(-0.08, 0.4));
    body.lineTo(at(0.18, 0.4));
    body.lineTo(at(0.32, 0.27));
    body.lineTo(at(0.5, 0.22));
    body.lineTo(at(0.5, 0.1));
    body.closeSubpath();
    QLinearGradient sheen(0, ground - 0.4 * l, 0, ground - 0.1 * l);
    sheen.setColorAt(0, lighter_by(paint, 0.2));
    sheen.setColorAt(1, darker_by(paint, 0.15));
    painter.fillPath(body, sheen);
    painter.fillPath(polyline({at(-0.17, 0.28), at(-0.06, 0.37), at(0.04, 0.37), at(0.04, 0.28)}, true),
                     QColor("#27303b"));
    painter.fillPath(polyline({at(0.07, 0.28), at(0.07, 0.37), at(0.17, 0.37), at(0.28, 0.28)}, true),
                     QColor("#27303b"));
    // Centre height and radius are both 0.11, so the tyres just touch the ground. They are painted
    // last because the body has no wheel arches cut into it.
    for (const double x : {-0.31, 0.31}) {
        painter.fillPath(circle_path(at(x, 0.11), 0.11 * l), QColor("#17181b"));
        painter.fillPath(circle_path(at(x, 0.11), 0.06 * l), QColor("#c9ccd1"));
    }
}

void paint_tree_line(QPainter& painter, double left, double right, const QColor& colour, std::uint32_t seed) {
    Scatter scatter(seed);
    for (double x = left; x < right; x += scatter.uniform(9, 16)) {
        // A tree's base is 0.56 of its height, about 12 to 22 pixels, against steps of 9 to 16, so
        // many neighbours overlap into one line. The height is drawn before the shade and the
        // step; changing that order changes the picture for a given seed.
        const double height = scatter.uniform(22, 40), half = height * 0.28;
        const double foot = kLessonHorizon + 2;
        painter.fillPath(polyline({{x - half, foot}, {x, foot - height}, {x + half, foot}}, true),
                         mix(colour, QColor("#000000"), scatter.uniform(0, 0.2)));
    }
}

void paint_confetti(QPainter& painter, const QRectF& area, int count, std::uint32_t seed) {
    const std::array<QColor, 5> colours = {QColor("#f5a623"), QColor("#e8554e"), QColor("#4fb0e8"), QColor("#7ed17a"),
                                           QColor("#f4f1ea")};
    Scatter scatter(seed);
    for (const QPointF& at : scatter.spread(area, count)) {
        QTransform turn;
        turn.translate(at.x(), at.y());
        // Qt applies the rotation to the piece first and the translation after it, so the piece,
        // centred on the origin, turns about its own middle. Half a turn covers every look of a
        // rectangle.
        turn.rotate(scatter.uniform(0, 180));
        QPainterPath piece;
        piece.addRect(QRectF(-6, -2.5, 12, 5));
        const auto pick = static_cast<std::size_t>(scatter.uniform(0, static_cast<double>(colours.size())));
        // Truncation gives 0 to 4 for five colours; the min catches a draw of exactly 5, which
        // would index past the end.
        painter.fillPath(turn.map(piece), colours[std::min(pick, colours.size() - 1)]);
    }
}

// The paint function is called without a check, so it must not be null. What it leaves unpainted
// stays black.
void save_lesson_picture(PictureSink& sink, const std::string& file, void (*paint)(QPainter&)) {
    QImage scene = blank_canvas(kLessonWidth, kLessonHeight, Qt::black);
    {
        QPainter painter(&scene);
        smooth(painter);
        paint(painter);
    }
    // The inner blocks end each painter before its image is read as a brush or saved. As a brush
    // the scene starts at the origin, so its pixels land unshifted, and only those inside the
    // rounded outline reach the transparent canvas.
    QImage rounded = blank_canvas(kLessonWidth, kLessonHeight, Qt::transparent);
    {
        QPainter painter(&rounded);
        smooth(painter);
        QPainterPath outline;
        outline.addRoundedRect(QRectF(0, 0, kLessonWidth, kLessonHeight), kLessonCornerRadius, kLessonCornerRadius);
        painter.fillPath(outline, QBrush(scene));
    }
    sink.save(file, rounded);
}

}  // namespace quelvar::pictures
