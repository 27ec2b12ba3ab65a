#include "ui/foundation/canvas.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <QBrush>
#include <QPainter>
#include <QPen>

#include "core/values.h"
#include "ui/foundation/fonts.h"

namespace quelvar::ui {

const QFontMetricsF* canvas_font_metrics(const theme::FontDescription& description) {
    static std::map<theme::FontDescription, QFontMetricsF> cache;
    if (auto it = cache.find(description); it != cache.end()) return &it->second;
    if (description.size == 0) return nullptr;  // Qt refuses a zero size; store nothing so a later call retries
    return &cache.emplace(description, QFontMetricsF(to_qfont(description))).first->second;
}

QString truncate_to_width(const QString& text, const theme::FontDescription& font, double max_width) {
    if (text.isEmpty() || max_width <= 0) return text;
    const QFontMetricsF* metrics = canvas_font_metrics(font);
    if (!metrics) return text;
    if (metrics->horizontalAdvance(text) <= max_width) return text;

    QString head = text;
    while (!head.isEmpty() && metrics->horizontalAdvance(head + ELLIPSIS) > max_width) {
        // One code point per step: never leave half of a surrogate pair behind.
        const bool pair =
            head.size() >= 2 && head.back().isLowSurrogate() && head.at(head.size() - 2).isHighSurrogate();
        head.chop(pair ? 2 : 1);
    }
    return head + ELLIPSIS;
}

std::array<QPointF, 12> rounded_rect_points(double x0, double y0, double x1, double y1, double radius) {
    const double r = std::max(0.0, std::min({radius, (x1 - x0) / 2.0, (y1 - y0) / 2.0}));
    return {{
        {x0 + r, y0},
        {x1 - r, y0},
        {x1, y0},
        {x1, y0 + r},
        {x1, y1 - r},
        {x1, y1},
        {x1 - r, y1},
        {x0 + r, y1},
        {x0, y1},
        {x0, y1 - r},
        {x0, y0 + r},
        {x0, y0},
    }};
}

QPainterPath smoothed_polygon_path(const QPointF* points, std::size_t count) {
    QPainterPath path;
    if (count < 3) return path;
    auto mid = [](const QPointF& a, const QPointF& b) { return (a + b) / 2.0; };
    path.moveTo(mid(points[count - 1], points[0]));
    for (std::size_t i = 0; i < count; ++i) {
        path.quadTo(points[i], mid(points[i], points[(i + 1) % count]));
    }
    path.closeSubpath();
    return path;
}

QPainterPath rounded_rect_path(double x0, double y0, double x1, double y1, double radius) {
    const auto points = rounded_rect_points(x0, y0, x1, y1, radius);
    return smoothed_polygon_path(points.data(), points.size());
}

void draw_rounded_rect(QPainter& painter, double x0, double y0, double x1, double y1, double radius, const QBrush& fill,
                       const QPen& outline) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(fill);
    painter.setPen(outline);
    painter.drawPath(rounded_rect_path(x0, y0, x1, y1, radius));
    painter.restore();
}

std::optional<QColor> parse_hex_color(std::string_view hex_color) {
    while (!hex_color.empty() && hex_color.front() == '#') hex_color.remove_prefix(1);
    if (hex_color.size() < 6) return std::nullopt;
    int channels[3];
    for (int i = 0; i < 3; ++i) {
        int value = 0;
        for (char c : hex_color.substr(static_cast<std::size_t>(i) * 2, 2)) {
            int digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                return std::nullopt;
            value = value * 16 + digit;
        }
        channels[i] = value;
    }
    return QColor(channels[0], channels[1], channels[2], 255);
}

QColor theme_color(std::string_view token) { return parse_hex_color(token).value_or(QColor()); }

PillBarGeometry pill_bar_geometry(double x1, double y1, double x2, double y2) {
    PillBarGeometry g;
    g.width = std::max(1, static_cast<int>(values::round_half_even(x2 - x1)));
    g.height = std::max(1, static_cast<int>(values::round_half_even(y2 - y1)));
    g.radius = g.height / 2;
    g.left = static_cast<int>(values::round_half_even(x1));
    g.top = static_cast<int>(values::round_half_even(y1));
    return g;
}

PillBarGeometry draw_pill_bar(QPainter& painter, double x1, double y1, double x2, double y2, const QColor& fill,
                              const std::optional<QColor>& outline) {
    const PillBarGeometry g = pill_bar_geometry(x1, y1, x2, y2);
    const QRectF outer(g.left, g.top, g.width, g.height);
    const bool ring = outline && g.width >= 3 && g.height >= 3;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ring ? *outline : fill);
    painter.drawRoundedRect(outer, g.radius, g.radius);
    if (ring) {
        const double inner_radius = std::max(0, g.radius - 1);
        painter.setBrush(fill);
        painter.drawRoundedRect(outer.adjusted(1, 1, -1, -1), inner_radius, inner_radius);
    }
    painter.restore();
    return g;
}

std::vector<int> weighted_column_boundaries(int width, std::span<const int> weights) {
    const long long w = std::max(1, width);
    long long sum = 0;
    for (const int weight : weights) sum += std::max(0, weight);
    std::vector<int> bounds;
    bounds.reserve(weights.size() + 1);
    bounds.push_back(0);
    long long position = 0;
    for (std::size_t i = 0; i + 1 < weights.size(); ++i) {
        if (sum > 0) position += w * std::max(0, weights[i]) / sum;
        bounds.push_back(static_cast<int>(position));
    }
    bounds.push_back(static_cast<int>(w));
    return bounds;
}

void draw_cell_text(QPainter& painter, const QRectF& box, const QString& text, const theme::FontDescription& font,
                    const QColor& colour, bool left) {
    if (text.isEmpty()) return;
    painter.setFont(to_qfont(font));
    painter.setPen(colour);
    const QRectF where = left ? box : QRectF(box.center().x() - 2000, box.top(), 4000, box.height());
    painter.drawText(where, Qt::TextSingleLine | Qt::AlignVCenter | (left ? Qt::AlignLeft : Qt::AlignHCenter), text);
}

}  // namespace quelvar::ui
