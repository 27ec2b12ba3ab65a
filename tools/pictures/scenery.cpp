/*
 * Paints the shared outdoor backdrop of sky, ridges, ground and road, and the light and weather
 * laid over it. Painters work back to front, each covering what is already there, so the sky comes
 * before the land and a veil after what it tints. Functions that take a SceneFrame follow its size
 * and horizon, while paint_land uses fixed positions for the slot frame. Random placement comes
 * from a seeded Scatter, so the same seed and sequence of draws give the same picture.
 */
#include "scenery.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QLinearGradient>
#include <QRadialGradient>

namespace quelvar::pictures {

double Scatter::uniform(double low, double high) {
    // A 32-bit linear congruential step (Numerical Recipes' constants); its top bits are the draw.
    state_ = state_ * 1664525u + 1013904223u;
    return low + (high - low) * (static_cast<double>(state_ >> 8) / static_cast<double>(1u << 24));
}

std::vector<QPointF> Scatter::spread(const QRectF& area, int count) {
    std::vector<QPointF> points;
    if (count <= 0) return points;
    const double aspect = area.width() / area.height();
    // Columns follow the area's shape so that cells come out roughly square. Seven points in 200
    // by 100 give ceil(sqrt(14)) = 4 columns and 2 rows, so 8 cells and one to drop.
    const int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(count * aspect))));
    const int rows = std::max(1, (count + columns - 1) / columns);
    const double cell_w = area.width() / columns, cell_h = area.height() / rows;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const double x = area.left() + (column + uniform(0.1, 0.9)) * cell_w;
            const double y = area.top() + (row + uniform(0.1, 0.9)) * cell_h;
            points.emplace_back(x, y);
        }
    }
    // Drop the surplus cells at random rather than the last row, so the bottom is not bare.
    while (static_cast<int>(points.size()) > count) {
        const auto at = static_cast<std::size_t>(uniform(0, static_cast<double>(points.size())));
        points.erase(points.begin() + static_cast<std::ptrdiff_t>(std::min(at, points.size() - 1)));
    }
    return points;
}

void save_scenes(PictureSink& sink, std::span<const ScenePicture> pictures) {
    for (const ScenePicture& picture : pictures) {
        QImage image = blank_canvas(kSceneWidth, kSceneHeight, Qt::black);
        QPainter painter(&image);
        smooth(painter);
        picture.paint(painter);
        // The painter has to let go of the image before it is saved.
        painter.end();
        sink.save(picture.file, image);
    }
}

void paint_sky(QPainter& painter, const Landscape& land, const SceneFrame& frame) {
    QLinearGradient sky(0, 0, 0, frame.horizon);
    sky.setColorAt(0, land.sky_top);
    sky.setColorAt(1, land.sky_horizon);
    painter.fillRect(QRectF(0, 0, frame.width, frame.horizon + 2), sky);
}

void paint_ground(QPainter& painter, const Landscape& land, const SceneFrame& frame) {
    // Two soft ridges behind the circuit, the farther one paler.
    const double h = frame.horizon, w = frame.width, sx = frame.width / kSceneWidth;
    QPainterPath far_ridge;
    far_ridge.moveTo(0, h - 14);
    // The ridges stretch sideways with the frame, but their heights stay in pixels, so hills look
    // flatter in a wider frame.
    far_ridge.cubicTo(90 * sx, h - 34, 170 * sx, h - 8, 250 * sx, h - 20);
    far_ridge.cubicTo(330 * sx, h - 32, 420 * sx, h - 6, w, h - 24);
    // Sky and ridges all reach 2 pixels below the horizon and the ground covers that strip, which
    // leaves no gap between them; the ground therefore has to be painted last.
    painter.fillPath(closed_by(far_ridge, {{w, h + 2}, {0, h + 2}}), mix(land.hills, land.sky_horizon, 0.45));
    QPainterPath near_ridge;
    near_ridge.moveTo(0, h - 4);
    near_ridge.cubicTo(60 * sx, h - 16, 140 * sx, h - 18, 200 * sx, h - 6);
    near_ridge.cubicTo(300 * sx, h + 4, 380 * sx, h - 22, w, h - 10);
    painter.fillPath(closed_by(near_ridge, {{w, h + 2}, {0, h + 2}}), land.hills);

    QLinearGradient ground(0, h, 0, frame.height);
    ground.setColorAt(0, land.ground_far);
    ground.setColorAt(1, land.ground_near);
    painter.fillRect(QRectF(0, h, w, frame.height - h), ground);
}

void paint_land(QPainter& painter, const Landscape& land) {
    paint_ground(painter, land, kSlotFrame);

    // The straight bends gently to the left on its way to the horizon.
    QPainterPath left;
    left.moveTo(96, kSceneHeight);
    left.cubicTo(170, 262, 236, 222, 250, kHorizon);
    QPainterPath right;
    right.moveTo(266, kHorizon);
    right.cubicTo(276, 226, 340, 264, 430, kSceneHeight);
    // Left runs up to the horizon and right runs down from it, so joining them goes once round the
    // road, 334 pixels wide at the bottom and 16 at the horizon. Reversing one side would cross
    // the outline.
    QPainterPath road = left;
    road.lineTo(266, kHorizon);
    road.connectPath(right);
    road.closeSubpath();
    QLinearGradient asphalt(0, kHorizon, 0, kSceneHeight);
    asphalt.setColorAt(0, mix(land.road, land.ground_far, 0.35));
    asphalt.setColorAt(1, land.road);
    painter.fillPath(road, asphalt);
    // The edges are stroked as open paths; stroking the whole road would also draw lines across
    // the horizon and the bottom.
    stroke(painter, left, land.road_edge, 3);
    stroke(painter, right, land.road_edge, 3);
}

void paint_landscape(QPainter& painter, const Landscape& land) {
    paint_sky(painter, land);
    paint_land(painter, land);
}

void paint_veil(QPainter& painter, const QColor& colour, int alpha_top, int alpha_horizon, int alpha_bottom,
                const SceneFrame& frame) {
    QLinearGradient veil(0, 0, 0, frame.height);
    veil.setColorAt(0, with_alpha(colour, alpha_top));
    // The middle stop sits at the horizon's share of the height: 300 of 471 gives 0.637. It has to
    // lie between 0 and 1.
    veil.setColorAt(frame.horizon / frame.height, with_alpha(colour, alpha_horizon));
    veil.setColorAt(1, with_alpha(colour, alpha_bottom));
    painter.fillRect(QRectF(0, 0, frame.width, frame.height), veil);
}

void paint_dusk_band(QPainter& painter, double top, const SceneFrame& frame) {
    QLinearGradient band(0, top, 0, frame.horizon);
    band.setColorAt(0, with_alpha(QColor("#c8607a"), 0));
    // The band fades to nothing at both ends and is strongest 60 percent of the way down: from 100
    // to a horizon of 300, that is at 220. The top must lie above the horizon.
    band.setColorAt(0.6, with_alpha(QColor("#d8687a"), 150));
    band.setColorAt(1, with_alpha(QColor("#f39a55"), 0));
    painter.fillRect(QRectF(0, top, frame.width, frame.horizon - top), band);
}

void paint_ground_shadow(QPainter& painter, QPointF centre, double radius, double flatten) {
    QRadialGradient shadow(centre, radius);
    shadow.setColorAt(0, QColor(0, 0, 0, 120));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    painter.save();
    // Shifting to the centre and back makes the squash happen around it. With the scale alone, a
    // shadow at y 200 flattened by 0.25 would land at y 50.
    painter.translate(centre);
    painter.scale(1, flatten);
    painter.translate(-centre);
    painter.fillPath(circle_path(centre, radius), shadow);
    painter.restore();
}

void paint_sun(QPainter& painter, QPointF centre, double radius, const QColor& core, const QColor& glow,
               double glow_radius) {
    QRadialGradient halo(centre, glow_radius);
    halo.setColorAt(0, with_alpha(glow, 170));
    halo.setColorAt(radius / glow_radius, with_alpha(glow, 110));
    halo.setColorAt(1, with_alpha(glow, 0));
    painter.fillPath(circle_path(centre, glow_radius), halo);
    painter.fillPath(circle_path(centre, radius), core);
}

void paint_rayed_sun(QPainter& painter, QPointF centre, double radius, const QColor& colour) {
    paint_sun(painter, centre, radius, colour, lighter_by(colour, 0.3), radius * 2.1);
    for (int i = 0; i < 12; ++i) {
        // Twelve rays stand 30 degrees apart starting at 15, so none points straight up or
        // sideways. For radius 20 they run from 27 to 35, inside the halo's 42.
        const double angle = i * std::numbers::pi / 6 + std::numbers::pi / 12;
        const QPointF dir(std::cos(angle), std::sin(angle));
        QPainterPath ray;
        ray.moveTo(centre + dir * (radius * 1.35));
        ray.lineTo(centre + dir * (radius * 1.75));
        stroke(painter, ray, colour, radius * 0.16);
    }
}

void paint_crescent_moon(QPainter& painter, QPointF centre, double radius, const QColor& colour, const QColor& sky) {
    QRadialGradient halo(centre, radius * 2.4);
    halo.setColorAt(0, with_alpha(colour, 90));
    halo.setColorAt(1, with_alpha(colour, 0));
    painter.fillPath(circle_path(centre, radius * 2.4), halo);
    const QPainterPath disc = circle_path(centre, radius);
    // The bite sits up and to the right, which leaves the lit crescent at the lower left, about
    // two thirds of the radius at its widest.
    const QPainterPath bite = circle_path(centre + QPointF(radius * 0.45, -radius * 0.25), radius * 0.85);
    painter.fillPath(disc.subtracted(bite), colour);
    // The dark side just shows against the sky.
    painter.fillPath(disc.intersected(bite), mix(sky, colour, 0.12));
}

void paint_stars(QPainter& painter, const QRectF& area, int count, std::uint32_t seed) {
    Scatter scatter(seed);
    for (const QPointF& at : scatter.spread(area, count)) {
        // All positions are drawn before the loop starts; size and alpha then alternate from the
        // same sequence. An extra draw in the loop would change the stars that follow.
        const double size = scatter.uniform(0.8, 2.2);
        const int alpha = static_cast<int>(scatter.uniform(120, 255));
        painter.fillPath(circle_path(at, size), QColor(255, 250, 230, alpha));
    }
}

QPainterPath cloud_path(double centre_x, double base_y, double width) {
    const double w = width;
    QPainterPath cloud;
    cloud.addRoundedRect(QRectF(centre_x - w / 2, base_y - w * 0.2, w, w * 0.2), w * 0.1, w * 0.1);
    // Uniting the circles with the bar gives one outline, so a translucent fill shows no darker
    // overlaps. For width 100 the bar is 20 high and the middle puff tops out 48 above base_y.
    cloud = cloud.united(circle_path({centre_x - w * 0.26, base_y - w * 0.17}, w * 0.16));
    cloud = cloud.united(circle_path({centre_x - w * 0.02, base_y - w * 0.25}, w * 0.23));
    cloud = cloud.united(circle_path({centre_x + w * 0.26, base_y - w * 0.16}, w * 0.17));
    return cloud;
}

void paint_cloud(QPainter& painter, double centre_x, double base_y, double width, const QColor& light,
                 const QColor& shade) {
    const QPainterPath cloud = cloud_path(centre_x, base_y, width);
    const QRectF box = cloud.boundingRect();
    QLinearGradient body(0, box.top(), 0, box.bottom());
    body.setColorAt(0, light);
    body.setColorAt(0.55, mix(light, shade, 0.35));
    body.setColorAt(1, shade);
    painter.fillPath(cloud, body);
}

}  // namespace quelvar::pictures
