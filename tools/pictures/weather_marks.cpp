/*
 * Draws weather marks with plain geometry, in the painter's own coordinates, where y grows
 * downwards and so "up" is a subtraction. Each function stands alone: it works out points, joins
 * them into paths, then fills or strokes those on the painter it is given. Nothing is kept between
 * calls, and the marks that need irregularity build a new Scatter from a seed each time. What is
 * painted later covers what came before, so the order of the layers inside a function is part of
 * its picture.
 */
#include "weather_marks.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QLinearGradient>
#include <QPainterPathStroker>
#include <QRadialGradient>
#include <QTransform>

namespace quelvar::pictures {
namespace {

constexpr double kDegree = std::numbers::pi / 180;

}  // namespace

// The streaks share one direction, worked out once: a slant of 0 gives (0, 1), straight down, and
// 30 gives about (0.5, 0.87), down and to the right.
void paint_fall(QPainter& painter, const QRectF& area, const Fall& fall, std::uint32_t seed) {
    Scatter scatter(seed);
    const QPointF along(std::sin(fall.slant * kDegree), std::cos(fall.slant * kDegree));
    for (const QPointF& at : scatter.spread(area, fall.count)) {
        // A nominal length of 20 gives streaks from 15 to 23, enough to break up the pattern.
        const double length = fall.length * scatter.uniform(0.75, 1.15);
        QPainterPath streak;
        streak.moveTo(at);
        streak.lineTo(at + along * length);
        stroke(painter, streak, fall.colour, fall.width);
    }
}

void paint_snowflakes(QPainter& painter, const QRectF& area, int count, double smallest, double largest,
                      const QColor& colour, std::uint32_t seed) {
    Scatter scatter(seed);
    for (const QPointF& at : scatter.spread(area, count)) {
        const double size = scatter.uniform(smallest, largest);
        // Six arms look the same again after 60 degrees, so a larger turn would add no new
        // positions.
        const double turn = scatter.uniform(0, 60) * kDegree;
        QPainterPath arms;
        for (int i = 0; i < 3; ++i) {
            const double angle = turn + i * std::numbers::pi / 3;
            const QPointF half(std::cos(angle) * size / 2, std::sin(angle) * size / 2);
            arms.moveTo(at - half);
            arms.lineTo(at + half);
        }
        // The floor of 1.6 takes over for flakes under 10 across, whose arms would otherwise grow
        // too thin to see; at 20 across they are 3.2 wide.
        stroke(painter, arms, colour, std::max(1.6, size * 0.16));
        painter.fillPath(circle_path(at, size * 0.14), colour);
    }
}

void paint_specks(QPainter& painter, const QRectF& area, int count, double largest, const QColor& colour,
                  std::uint32_t seed) {
    Scatter scatter(seed);
    for (const QPointF& at : scatter.spread(area, count)) {
        painter.fillPath(circle_path(at, scatter.uniform(largest * 0.35, largest)),
                         with_alpha(colour, static_cast<int>(scatter.uniform(0.5, 1.0) * colour.alpha())));
    }
}

void paint_bolt(QPainter& painter, QPointF top, double height, bool mirrored) {
    // The bolt is laid out on a grid 100 units tall and scaled to `height`. With a height of 200,
    // the corner (26, 36) lands 52 right of `top` and 72 below it, or 52 left when mirrored.
    const double s = height / 100, m = mirrored ? -1 : 1;
    const auto at = [&](double x, double y) { return QPointF(top.x() + m * x * s, top.y() + y * s); };
    QPainterPath bolt =
        polyline({at(-4, 0), at(18, 0), at(8, 36), at(26, 36), at(-6, 100), at(2, 52), at(-14, 52)}, true);
    // Gradient and circle share centre and radius, so the glow reaches zero alpha just at the rim
    // and shows no edge. It goes down before the bolt, which must lie on top.
    QRadialGradient glow(at(6, 50), height * 0.8);
    glow.setColorAt(0, QColor(255, 240, 170, 110));
    glow.setColorAt(1, QColor(255, 240, 170, 0));
    painter.fillPath(circle_path(at(6, 50), height * 0.8), glow);
    painter.fillPath(bolt, QColor("#ffe15a"));
    stroke(painter, bolt, QColor("#fff6c2"), 2);
}

void paint_gust(QPainter& painter, QPointF start, double length, const QColor& colour, double width) {
    const double curl = length * 0.16;
    QPainterPath gust;
    gust.moveTo(start);
    const QPointF end = start + QPointF(length, 0);
    // Where two curves meet, the control points on both sides lie level with the joint, so the
    // line passes through without a kink. Moving one of them off that level puts a corner there.
    gust.cubicTo(start + QPointF(length * 0.4, -curl * 0.3), end - QPointF(length * 0.25, 0), end);
    gust.cubicTo(end + QPointF(curl, 0), end + QPointF(curl, -curl * 1.6), end + QPointF(0, -curl * 1.6));
    gust.cubicTo(end + QPointF(-curl * 0.8, -curl * 1.6), end + QPointF(-curl * 0.8, -curl * 0.7),
                 end + QPointF(-curl * 0.2, -curl * 0.7));
    stroke(painter, gust, colour, width);
}

void paint_windsock(QPainter& painter, QPointF foot) {
    const QPointF head = foot - QPointF(0, 110);
    QPainterPath pole;
    pole.moveTo(foot);
    pole.lineTo(head - QPointF(0, 6));
    stroke(painter, pole, QColor("#d9dde2"), 5);
    painter.fillPath(circle_path(head - QPointF(0, 7), 4.5), QColor("#d9dde2"));
    // Five bands, narrowing away from the pole.
    const double length = 120, open = 42, tail = 22;
    for (int band = 0; band < 5; ++band) {
        const double x0 = band * length / 5, x1 = (band + 1) * length / 5;
        // The height shrinks evenly from 42 at the pole to 22 at the tail: the first band goes
        // from 42 to 38, the last from 26 to 22.
        const double h0 = open + (tail - open) * x0 / length, h1 = open + (tail - open) * x1 / length;
        // The centre line lies 4 below `head` at both ends and 10 below it halfway, a slight sag.
        // It depends on x alone, as the heights do, so neighbouring bands meet along the same
        // edge.
        const auto y_mid = [&](double x) { return head.y() + 4 + 6 * std::sin(x / length * std::numbers::pi); };
        const QPainterPath piece = polyline({{head.x() + x0, y_mid(x0) - h0 / 2},
                                             {head.x() + x1, y_mid(x1) - h1 / 2},
                                             {head.x() + x1, y_mid(x1) + h1 / 2},
                                             {head.x() + x0, y_mid(x0) + h0 / 2}},
                                            true);
        painter.fillPath(piece, band % 2 == 0 ? QColor("#f26b1d") : QColor("#f7f4ee"));
    }
    // The hoop comes last to cover the edge of the first band, and overlaps the 42-high mouth by 2
    // at top and bottom.
    painter.fillRect(QRectF(head.x() - 2, head.y() + 4 - open / 2 - 2, 6, open + 4), QColor("#c9cdd2"));
}

void paint_fog_bands(QPainter& painter, double top, double bottom, int count, const QColor& colour, int alpha,
                     std::uint32_t seed) {
    Scatter scatter(seed);
    for (int i = 0; i < count; ++i) {
        // Each band keeps to the middle of its own slot, so bands stay in order and spread evenly.
        // From 100 to 200 with four bands, the first falls between 105 and 115, the second between
        // 130 and 145.
        const double y = top + (bottom - top) * (i + scatter.uniform(0.2, 0.8)) / count;
        const double thickness = scatter.uniform(10, 20);
        const double x = scatter.uniform(-120, 200);
        const double width = scatter.uniform(300, 480);
        QLinearGradient across(x, 0, x + width, 0);
        across.setColorAt(0, with_alpha(colour, 0));
        across.setColorAt(0.3, with_alpha(colour, alpha));
        across.setColorAt(0.7, with_alpha(colour, alpha));
        across.setColorAt(1, with_alpha(colour, 0));
        // Three layers of falling strength give the band a soft top and bottom.
        for (const double spread : {1.0, 0.66, 0.33}) {
            // The layers are 1.6, 1.26 and 0.93 times `thickness` high and share one centre line,
            // so the middle gets three coats and the rims one.
            const double h = thickness * (0.6 + spread);
            QPainterPath band;
            band.addRoundedRect(QRectF(x, y - h / 2, width, h), h / 2, h / 2);
            painter.setOpacity(0.45);
            painter.fillPath(band, across);
            // Opacity stays set on the painter, and would thin whatever is painted next.
            painter.setOpacity(1.0);
        }
    }
}

void paint_funnel(QPainter& painter, double top_y, QPointF foot, const QColor& colour) {
    // Rings stacked from the wide top to the narrow foot, swaying a little as they go down.
    const int rings = 16;
    for (int i = 0; i < rings; ++i) {
        // Dividing by `rings - 1` makes the last ring land exactly at the foot's height, with t =
        // 1.
        const double t = static_cast<double>(i) / (rings - 1);
        const double y = top_y + (foot.y() - top_y) * t;
        const double sway = 16 * std::sin(t * std::numbers::pi * 1.2);
        const double x = foot.x() + 30 * (1 - t) + sway;
        // The half width falls from 87 at the top to 9 at the foot, quickly at first; the added 9
        // keeps the last ring from shrinking to nothing.
        const double half = 78 * std::pow(1 - t, 1.4) + 9;
        QPainterPath ring;
        ring.addEllipse(QRectF(x - half, y - half * 0.2 - 6, half * 2, half * 0.4 + 12));
        painter.fillPath(ring, mix(colour, QColor("#202326"), 0.1 + 0.35 * t));
        stroke(painter, ring, lighter_by(colour, 0.22), 2);
    }
    // Dust thrown up where it touches down.
    Scatter scatter(0x7041u);
    for (int i = 0; i < 46; ++i) {
        const double angle = scatter.uniform(0, 2 * std::numbers::pi);
        const double reach = scatter.uniform(12, 70);
        // The negated absolute sine keeps the dust at or above the ground, and 0.45 flattens it: a
        // reach of 70 rises 31.5 at most.
        const QPointF at = foot + QPointF(std::cos(angle) * reach, -std::abs(std::sin(angle)) * reach * 0.45);
        painter.fillPath(circle_path(at, scatter.uniform(2, 4.5)), with_alpha(colour, 220));
    }
}

void paint_cyclone(QPainter& painter, QPointF centre, double radius, const QColor& colour) {
    for (int arm = 0; arm < 2; ++arm) {
        QPainterPath spiral;
        const int steps = 48;
        for (int i = 0; i <= steps; ++i) {
            const double t = static_cast<double>(i) / steps;
            // The second arm starts half a turn from the first, and each sweeps 243 degrees.
            const double angle = arm * std::numbers::pi + t * 1.35 * std::numbers::pi;
            // Arms start at 0.32 of the radius, within the ring painted last (0.2 to 0.42), which
            // joins them together.
            const double r = radius * (0.32 + 0.68 * t);
            const QPointF at = centre + QPointF(std::cos(angle) * r, std::sin(angle) * r * 0.78);
            if (i == 0)
                spiral.moveTo(at);
            else
                spiral.lineTo(at);
        }
        // An arm is thick near the eye and thins out to its tip.
        QPainterPathStroker thick;
        thick.setCapStyle(Qt::RoundCap);
        for (int layer = 0; layer < 3; ++layer) {
            const qreal end = 1.0 - layer * 0.3;
            QPainterPath part;
            // The layers stop at steps 48, 33 and 19 while their widths grow from 0.12 to 0.28 of
            // the radius, so the thick strokes cover just the inner part. The spiral holds one
            // element per step, so `last` must not pass `steps`.
            const int last = static_cast<int>(steps * end);
            for (int i = 0; i <= last; ++i) {
                const QPointF at = spiral.elementAt(i);
                if (i == 0)
                    part.moveTo(at);
                else
                    part.lineTo(at);
            }
            thick.setWidth(radius * (0.12 + 0.08 * layer));
            painter.fillPath(thick.createStroke(part), colour);
        }
    }
    // Subtracting the inner circle leaves the eye open instead of painting over it.
    painter.fillPath(circle_path(centre, radius * 0.42).subtracted(circle_path(centre, radius * 0.2)), colour);
}

void paint_plume(QPainter& painter, QPointF source, double height, const QColor& colour, std::uint32_t seed) {
    Scatter scatter(seed);
    const int puffs = 16;
    // Painted from the top down, so the smaller, denser puffs near the source lie over the wide,
    // faint ones.
    for (int i = puffs - 1; i >= 0; --i) {
        const double t = static_cast<double>(i) / (puffs - 1);
        // Squaring t lets the smoke rise almost straight before it bends away: for a height of 100
        // the drift is 35 halfway up and 140 at the top, give or take 6.
        const QPointF at = source + QPointF(t * t * height * 1.4 + scatter.uniform(-6, 6), -t * height);
        const double radius = 12 + 34 * t + scatter.uniform(-4, 4);
        painter.fillPath(circle_path(at, radius), with_alpha(mix(colour, QColor("#1c1c1c"), 0.35 * (1 - t)),
                                                             static_cast<int>(colour.alpha() * (1 - 0.5 * t))));
    }
}

void paint_thermometer(QPainter& painter, QPointF bulb_centre, double level, const QColor& fluid) {
    const double bulb = 17, tube = 9, length = 104;
    const QRectF tube_box(bulb_centre.x() - tube, bulb_centre.y() - length, tube * 2, length);
    QPainterPath glass;
    glass.addRoundedRect(tube_box, tube, tube);
    // Uniting the shapes gives a single outline; stroked apart, their edges would cross where tube
    // and bulb overlap.
    glass = glass.united(circle_path(bulb_centre, bulb));
    painter.fillPath(glass, QColor(255, 255, 255, 235));
    stroke(painter, glass, QColor(60, 64, 70, 200), 2.5);
    const double inner = tube - 4.5;
    // An empty column ends 12 above the bulb's centre, level with the top of the fluid in the
    // bulb, and a full one at 92, 12 short of the glass top. A level of 0.5 gives 52; values
    // outside 0 to 1 are held at the ends.
    const double top = bulb_centre.y() - 12 - (length - 24) * std::clamp(level, 0.0, 1.0);
    QPainterPath column;
    column.addRoundedRect(QRectF(bulb_centre.x() - inner, top, inner * 2, bulb_centre.y() - top), inner, inner);
    column = column.united(circle_path(bulb_centre, bulb - 5));
    painter.fillPath(column, fluid);
    // The scale's ticks beside the tube.
    for (int i = 0; i < 5; ++i) {
        QPainterPath tick;
        const double y = bulb_centre.y() - 26 - i * 16;
        tick.moveTo(bulb_centre.x() + tube + 4, y);
        tick.lineTo(bulb_centre.x() + tube + (i % 2 == 0 ? 14 : 10), y);
        stroke(painter, tick, QColor(255, 255, 255, 220), 2.5);
    }
}

}  // namespace quelvar::pictures
