#include "ui/foundation/canvas.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <QBrush>
#include <QHash>
#include <QPainter>
#include <QPen>

#include "core/values.h"
#include "ui/foundation/fonts.h"
#include "ui/foundation/outside_text.h"

namespace quelvar::ui {

const QFontMetricsF* canvas_font_metrics(const theme::FontDescription& description) {
    static std::map<theme::FontDescription, QFontMetricsF> cache;
    if (auto it = cache.find(description); it != cache.end()) return &it->second;
    if (description.size == 0) return nullptr;  // Qt refuses a zero size; store nothing so a later call retries
    return &cache.emplace(description, QFontMetricsF(to_qfont(description))).first->second;
}

namespace {

// A cut already made: tables repaint the same cells at the same widths, and a cut measures
// several heads where a text that fits measures itself once.
struct CutKey {
    QString text;
    theme::FontDescription font;
    double max_width = 0;
    bool operator==(const CutKey&) const = default;
};

size_t qHash(const CutKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.text, QByteArrayView(key.font.family.data(), qsizetype(key.font.family.size())),
                      key.font.size, key.font.bold, key.max_width);
}

// Longer texts are cut without the cache: the key would be hashed and compared whole on every
// paint and would keep the text alive. Widgets cut what they show to a display length first.
constexpr qsizetype CACHED_TEXT_LIMIT = 2 * DISPLAY_TEXT_LIMIT;
constexpr qsizetype CACHED_CUTS = 1024;

// The unit count of `text`'s head one code point shorter than `count` units (a surrogate pair
// goes whole, as it came).
qsizetype one_code_point_less(const QString& text, qsizetype count) {
    const bool pair = count >= 2 && text.at(count - 1).isLowSurrogate() && text.at(count - 2).isHighSurrogate();
    return count - (pair ? 2 : 1);
}

// How many code points past the first head too wide the cut starts looking, and how many heads
// it tries one by one before halving: shaped scripts (Arabic joins its letters) do not widen
// with every character, and a cut dropping one character at a time from the end keeps the
// longest head that fits wherever it lies; these keep that head within reach.
constexpr int CODE_POINTS_PAST = 2;
constexpr int HEADS_ONE_BY_ONE = 32;

QString cut_to_width(const QString& text, const QFontMetricsF& metrics, double max_width) {
    // Only a head that reaches past the width can hold the cut: what follows it is never seen,
    // so a long text costs what its visible head costs.
    const QString past = head_past_width(text, metrics, max_width);
    if (past.size() == text.size() && metrics.horizontalAdvance(text) <= max_width) return text;
    qsizetype end = past.size();
    for (int i = 0; i < CODE_POINTS_PAST && end < text.size(); ++i)
        end += text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate() ? 2 : 1;
    const QString head = text.left(end);
    const auto fits = [&](qsizetype count) {
        return metrics.horizontalAdvance(head.left(count) + ELLIPSIS) <= max_width;
    };

    // From there one code point at a time, as the cut was first written; the cut is a few
    // characters short of the first head too wide, so this is where it ends.
    qsizetype too_wide = head.size();
    for (int i = 0; i < HEADS_ONE_BY_ONE && too_wide > 0; ++i) {
        if (fits(too_wide)) return head.left(too_wide) + ELLIPSIS;
        too_wide = one_code_point_less(head, too_wide);
    }
    // Far below it (characters narrower than the ellipsis, marks of no width): heads widen as
    // they grow, so halving finds the longest that fits. `fits_at` holds such a head (the empty
    // one stands for the ellipsis alone), `too_wide` one that does not.
    qsizetype fits_at = 0;
    while (too_wide - fits_at > 1) {
        // Between them, on a code point's boundary: half a surrogate pair measures as a
        // character of its own, and a head ending in one may be narrower than the whole pair.
        qsizetype middle = fits_at + (too_wide - fits_at) / 2;
        if (head.at(middle - 1).isHighSurrogate()) --middle;
        if (middle <= fits_at) middle = fits_at + (head.at(fits_at).isHighSurrogate() ? 2 : 1);
        if (middle >= too_wide) break;  // no boundary lies between them
        (fits(middle) ? fits_at : too_wide) = middle;
    }
    return head.left(fits_at) + ELLIPSIS;
}

}  // namespace

QString truncate_to_width(const QString& text, const theme::FontDescription& font, double max_width) {
    if (text.isEmpty() || max_width <= 0) return text;
    const QFontMetricsF* metrics = canvas_font_metrics(font);
    if (!metrics) return text;
    if (text.size() > CACHED_TEXT_LIMIT) return cut_to_width(text, *metrics, max_width);

    static QHash<CutKey, QString> cuts;
    CutKey key{text, font, max_width};
    if (const auto it = cuts.constFind(key); it != cuts.constEnd()) return it.value();
    if (cuts.size() >= CACHED_CUTS) cuts.clear();  // a table of other texts or at another width
    QString cut = cut_to_width(text, *metrics, max_width);
    cuts.insert(std::move(key), cut);
    return cut;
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
