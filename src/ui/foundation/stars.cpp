/*
 * Draws three stars on an enlarged transparent image and returns it shrunk to the requested size.
 * The progress is split into one fraction per star, which picks a full star, an empty one, or an
 * empty one with a growing star on top.
 */
#include "ui/foundation/stars.h"

#include <algorithm>
#include <array>

#include <QPainter>
#include <QPointF>
#include <QPolygonF>

#include "services/modes/academy/view_helpers.h"

namespace quelvar::ui {
namespace stars_detail {

// A canvas polygon has no antialiasing of its own: the strip is painted at this factor and
// shrunk smoothly.
constexpr int SUPERSAMPLING = 4;

void paint_star(QPainter& painter, double cx, double cy, double outer, double inner, const QColor& colour) {
    QPolygonF polygon;
    for (const auto& [x, y] : academy::build_star_polygon_points(cx, cy, outer, inner)) polygon << QPointF(x, y);
    painter.setBrush(colour);
    painter.drawPolygon(polygon);
}

}  // namespace stars_detail
using namespace stars_detail;

double star_ease_out_back(double t) {
    // At t = 0, u is -1 and the terms cancel to 0; at t = 0.5 the result is about 1.09, already
    // past the final size.
    const double u = t - 1.0;
    return 1.0 + 2.70158 * u * u * u + 1.70158 * u * u;
}

// Starts at 0.2 and ends at 1.0; halfway it is 0.2 + 0.8 * 1.09, about 1.07.
double star_collect_scale(double fraction) { return std::max(0.0, 0.2 + 0.8 * star_ease_out_back(fraction)); }

QImage render_stars_image(double progress, int width, int height, const StarStripLook& look) {
    // A zero or negative size would give a null image that cannot be painted on.
    const int w = std::max(1, width), h = std::max(1, height);
    QImage big(w * SUPERSAMPLING, h * SUPERSAMPLING, QImage::Format_ARGB32_Premultiplied);
    big.fill(Qt::transparent);
    const double outer = look.outer_radius * SUPERSAMPLING, inner = look.inner_radius * SUPERSAMPLING;
    const double p = std::clamp(progress, 0.0, 3.0);
    {
        // The inner scope ends the painter before the image is scaled.
        QPainter painter(&big);
        painter.setPen(Qt::NoPen);
        const double cy = h / 2.0 * SUPERSAMPLING;
        for (int k = 1; k <= 3; ++k) {
            const double cx = look.centres[static_cast<std::size_t>(k - 1)] * w * SUPERSAMPLING;
            // Progress 1.4 gives the fractions 1, 0.4 and 0: full, growing, empty.
            const double frac = std::clamp(p - (k - 1), 0.0, 1.0);
            if (frac >= 1.0) {
                paint_star(painter, cx, cy, outer, inner, look.fill);
            } else {
                paint_star(painter, cx, cy, outer, inner, look.empty);
                if (frac > 0.0) {
                    const double s = star_collect_scale(frac);
                    paint_star(painter, cx, cy, outer * s, inner * s, look.fill);
                }
            }
        }
    }
    return big.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace quelvar::ui
