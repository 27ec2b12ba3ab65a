// A track layout's two pictures. The preview is the time and weather pictures' landscape under a
// fair sky, its colours those of one of a few kinds of country (meadow, hills, forest, dry
// south, mountains), with trees, a grandstand and kerbs placed by the seed. The outline is a
// closed circuit: corners at seeded distances round a centre, joined by a smooth curve, drawn
// as the game's outline pictures are, a light line with a dark edge on transparency.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <QLinearGradient>

#include "demo_content.h"
#include "picture_kit.h"
#include "scenery.h"

namespace quelvar::pictures {
namespace {

struct Country {
    Landscape land;
    QColor trees;
    bool mountains;
};

const std::array<Country, 5> kCountries = {{
    {{QColor("#2a78d2"), QColor("#a7d3f5"), QColor("#4f8a55"), QColor("#7fbf5a"), QColor("#3f8a34"), QColor("#55585e"),
      QColor("#f4f4f4")},
     QColor("#2f6b35"),
     false},
    {{QColor("#3b7fc4"), QColor("#cfe3ef"), QColor("#5f7f5a"), QColor("#8aab62"), QColor("#557f3c"), QColor("#5a5c61"),
      QColor("#f0f0f0")},
     QColor("#38573a"),
     true},
    {{QColor("#4a86c8"), QColor("#bcd8ec"), QColor("#2f5e3c"), QColor("#5d8f4a"), QColor("#2e5f2c"), QColor("#4f5257"),
      QColor("#ececec")},
     QColor("#1f4228"),
     false},
    {{QColor("#3f8fdc"), QColor("#f1dfb8"), QColor("#9a8a5a"), QColor("#c2b27a"), QColor("#8f8a4e"), QColor("#66656a"),
      QColor("#f6f1e6")},
     QColor("#5d6b38"),
     false},
    {{QColor("#2d6fb8"), QColor("#dbe8f2"), QColor("#6d7f8f"), QColor("#7aa05c"), QColor("#4d7a3c"), QColor("#525459"),
      QColor("#f2f2f2")},
     QColor("#2c4a32"),
     true},
}};

std::string layout_key(std::string_view track_id, std::string_view layout) {
    std::string key(track_id);
    if (!layout.empty()) key += "/" + std::string(layout);
    return key;
}

void paint_mountains(QPainter& painter, Scatter& scatter, const Landscape& land) {
    QPainterPath range;
    range.moveTo(0, kHorizon - 20);
    double x = 0;
    while (x < kSceneWidth) {
        const double peak_x = x + scatter.uniform(40, 90);
        const double peak_y = kHorizon - scatter.uniform(60, 110);
        range.lineTo(peak_x, peak_y);
        x = peak_x + scatter.uniform(40, 90);
        range.lineTo(x, kHorizon - scatter.uniform(15, 40));
    }
    const QColor rock = mix(QColor("#7c8794"), land.sky_horizon, 0.35);
    painter.fillPath(closed_by(range, {{x, kHorizon + 2}, {0, kHorizon + 2}}), rock);
}

void paint_tree(QPainter& painter, QPointF foot, double height, const QColor& leaves) {
    painter.fillRect(QRectF(foot.x() - height * 0.05, foot.y() - height * 0.3, height * 0.1, height * 0.3),
                     QColor("#4a3826"));
    QPainterPath crown = circle_path({foot.x(), foot.y() - height * 0.62}, height * 0.32);
    crown = crown.united(circle_path({foot.x() - height * 0.18, foot.y() - height * 0.42}, height * 0.22));
    crown = crown.united(circle_path({foot.x() + height * 0.18, foot.y() - height * 0.44}, height * 0.22));
    QLinearGradient light(0, foot.y() - height, 0, foot.y() - height * 0.2);
    light.setColorAt(0, lighter_by(leaves, 0.18));
    light.setColorAt(1, darker_by(leaves, 0.2));
    painter.fillPath(crown, light);
}

// A covered stand beside the straight, on the side the seed chooses.
void paint_grandstand(QPainter& painter, bool left, const QColor& seats) {
    const double x = left ? 24 : 350;
    const double w = 140;
    const double base = kHorizon + 18;
    QPainterPath stand = polyline({{x, base}, {x + w, base}, {x + w, base - 34}, {x, base - 18}}, true);
    painter.fillPath(stand, seats);
    for (int row = 1; row < 5; ++row) {
        const double t = row / 5.0;
        stroke(painter, polyline({{x, base - 18 * t}, {x + w, base - 34 * t}}, false), darker_by(seats, 0.25), 1.2);
    }
    QPainterPath roof =
        polyline({{x - 6, base - 22}, {x + w + 6, base - 42}, {x + w + 6, base - 48}, {x - 6, base - 27}}, true);
    painter.fillPath(roof, QColor("#d9dcdf"));
    for (const double post : {x + 4, x + w - 4})
        painter.fillRect(QRectF(post - 1.5, base - 40, 3, 40), QColor("#8a8e93"));
}

// Red and white blocks along the straight's right edge near the viewer.
void paint_kerb(QPainter& painter) {
    for (int block = 0; block < 6; ++block) {
        const double t0 = 0.45 + block * 0.09, t1 = t0 + 0.09;
        const auto edge = [](double t) {
            // The straight's right edge (scenery.cpp) as a cubic from (266, horizon) to (430, bottom).
            const QPointF p0(266, kHorizon), p1(276, 226), p2(340, 264), p3(430, kSceneHeight);
            const double u = 1 - t;
            return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
        };
        const double width = 4 + 10 * t0;
        const QPointF a = edge(t0), b = edge(t1);
        QPainterPath piece = polyline({a, b, b + QPointF(width, 0), a + QPointF(width, 0)}, true);
        painter.fillPath(piece, block % 2 == 0 ? QColor("#d8232a") : QColor("#f4f4f4"));
    }
}

}  // namespace

QImage draw_track_preview(std::string_view track_id, std::string_view layout) {
    // The track's own seed sets its country, so that every layout of it lies in the same one;
    // the layout's seed places what is in it.
    Scatter country_pick(id_seed(track_id));
    const auto at = static_cast<std::size_t>(country_pick.uniform(0, kCountries.size()));
    const Country& country = kCountries[std::min(at, kCountries.size() - 1)];
    Scatter scatter(id_seed(layout_key(track_id, layout)));

    QImage image = blank_canvas(kDemoPictureWidth, kDemoPictureHeight, Qt::black);
    QPainter painter(&image);
    smooth(painter);
    // The landscape is laid out at the slot's largest size; this picture is two thirds of it.
    painter.scale(static_cast<double>(kDemoPictureWidth) / kSceneWidth,
                  static_cast<double>(kDemoPictureHeight) / kSceneHeight);
    paint_sky(painter, country.land);
    paint_rayed_sun(painter, {scatter.uniform(60, 460), scatter.uniform(40, 80)}, 22, QColor("#fff3b0"));
    for (int cloud = 0; cloud < 2; ++cloud) {
        paint_cloud(painter, scatter.uniform(60, 460), scatter.uniform(70, 130), scatter.uniform(90, 150),
                    QColor("#ffffff"), QColor("#d9e6f2"));
    }
    if (country.mountains) paint_mountains(painter, scatter, country.land);
    paint_land(painter, country.land);
    const bool stand_left = scatter.uniform(0, 1) < 0.5;
    // Trees along the horizon, clear of the stand.
    const int trees = static_cast<int>(scatter.uniform(5, 12));
    for (int tree = 0; tree < trees; ++tree) {
        double x = scatter.uniform(0, kSceneWidth);
        if (x > 200 && x < 316) x += 140;  // not on the straight
        if (stand_left == (x < 200) && std::abs(x - (stand_left ? 94 : 420)) < 80) continue;
        const double height = scatter.uniform(22, 44);
        paint_tree(painter, {x, kHorizon + scatter.uniform(2, 10)}, height, country.trees);
    }
    paint_grandstand(painter, stand_left, mix(QColor("#b94a3e"), QColor("#3e6fb9"), scatter.uniform(0, 1)));
    paint_kerb(painter);
    painter.end();
    return image;
}

QImage draw_track_outline(std::string_view track_id, std::string_view layout) {
    Scatter scatter(id_seed("outline:" + layout_key(track_id, layout)));
    // Corners round the centre at seeded distances, in order of their angle: the line through
    // them never crosses itself.
    const int corners = static_cast<int>(scatter.uniform(7, 13));
    std::vector<QPointF> points;
    const double turn = scatter.uniform(0, 2 * std::numbers::pi);
    for (int i = 0; i < corners; ++i) {
        const double angle = turn + (i + scatter.uniform(-0.3, 0.3)) * 2 * std::numbers::pi / corners;
        const double reach = scatter.uniform(0.45, 1.0);
        points.emplace_back(std::cos(angle) * reach, std::sin(angle) * reach);
    }
    // A smooth closed curve through the corners (Catmull-Rom), then fitted to the picture.
    std::vector<QPointF> curve;
    for (int i = 0; i < corners; ++i) {
        const QPointF& p0 = points[(i + corners - 1) % corners];
        const QPointF& p1 = points[i];
        const QPointF& p2 = points[(i + 1) % corners];
        const QPointF& p3 = points[(i + 2) % corners];
        for (int step = 0; step < 24; ++step) {
            const double t = step / 24.0, t2 = t * t, t3 = t2 * t;
            curve.push_back(0.5 * ((2 * p1) + (-p0 + p2) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t2 +
                                   (-p0 + 3 * p1 - 3 * p2 + p3) * t3));
        }
    }
    double left = curve.front().x(), right = left, top = curve.front().y(), bottom = top;
    for (const QPointF& p : curve) {
        left = std::min(left, p.x()), right = std::max(right, p.x());
        top = std::min(top, p.y()), bottom = std::max(bottom, p.y());
    }
    const QRectF box(QPointF(left, top), QPointF(right, bottom));
    const double margin = 16;
    const double fit = std::min((kDemoPictureWidth - 2 * margin) / std::max(box.width(), 1e-6),
                                (kDemoPictureHeight - 2 * margin) / std::max(box.height(), 1e-6));
    const QPointF centre(kDemoPictureWidth / 2.0, kDemoPictureHeight / 2.0);
    QPainterPath line;
    for (const QPointF& p : curve) {
        const QPointF placed = centre + (p - box.center()) * fit;
        if (line.elementCount() == 0)
            line.moveTo(placed);
        else
            line.lineTo(placed);
    }
    line.closeSubpath();

    QImage image = blank_canvas(kDemoPictureWidth, kDemoPictureHeight, Qt::transparent);
    QPainter painter(&image);
    smooth(painter);
    stroke(painter, line, QColor(0, 0, 0, 170), 9);
    stroke(painter, line, QColor("#f4f4f4"), 5);
    // The start line across the circuit where it begins.
    const QPointF start = line.elementAt(0);
    const QPointF ahead = line.elementAt(3);
    QPointF across(-(ahead.y() - start.y()), ahead.x() - start.x());
    across /= std::max(std::hypot(across.x(), across.y()), 1e-6);
    stroke(painter, polyline({start - across * 8, start + across * 8}, false), QColor("#d8232a"), 3);
    painter.end();
    return image;
}

}  // namespace quelvar::pictures
