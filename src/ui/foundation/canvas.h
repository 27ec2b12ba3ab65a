#pragma once
// Drawing helpers for screens that paint their own tables and bars: clipping a text to a
// width with an ellipsis, the rounded box that matches the themed widgets, the pill-shaped
// progress bar, and the colour texts of the theme read as colours.
#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <QColor>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>

#include "ui/foundation/theme.h"

class QPainter;
class QBrush;
class QPen;

namespace quelvar::ui {

inline constexpr QChar ELLIPSIS = QChar(0x2026);

// One metrics object per description, kept for the life of the process (clipping measures
// the same font many times per call). Nothing for a description Qt cannot size (size 0).
// Needs a QGuiApplication.
const QFontMetricsF* canvas_font_metrics(const theme::FontDescription& description);

// `text` when it fits `max_width` pixels (or the width is 0 or less, or the font is unusable);
// otherwise the longest head of it, cut by whole code points, followed by the ellipsis, and
// the ellipsis alone when not even one character fits. Never wraps.
QString truncate_to_width(const QString& text, const theme::FontDescription& font, double max_width);

// The twelve control points of a rounded box, clockwise from the top edge, each corner as
// the point before it, the corner and the point after it. The radius is limited to half the
// box and never below 0, so a reversed box gets sharp corners.
std::array<QPointF, 12> rounded_rect_points(double x0, double y0, double x1, double y1, double radius);
// The closed outline through those points, corners smoothed by quadratic curves through the
// midpoints with each point as control: straight edges stay straight, corners turn round.
QPainterPath smoothed_polygon_path(const QPointF* points, std::size_t count);
QPainterPath rounded_rect_path(double x0, double y0, double x1, double y1, double radius);
void draw_rounded_rect(QPainter& painter, double x0, double y0, double x1, double y1, double radius, const QBrush& fill,
                       const QPen& outline);

// "#rrggbb" with any number of leading '#'; digits after the sixth are ignored and alpha is
// always 255. Nothing for fewer than six hexadecimal digits or a colour name.
std::optional<QColor> parse_hex_color(std::string_view hex_color);
// A theme colour token as a QColor (an invalid QColor for a text that is not one).
QColor theme_color(std::string_view token);

// A painted table's cell text in `font` and `colour`, vertically centred in `box`: from its left
// edge, or centred on it and not clipped to it (a centred value is drawn whole).
void draw_cell_text(QPainter& painter, const QRectF& box, const QString& text, const theme::FontDescription& font,
                    const QColor& colour, bool left);

// The x boundaries of weighted columns over `width` (at least 1): 0, then each column's share of
// the width with its fraction dropped, added up, and the full width last, so the last column
// takes whatever the truncation left over. The header strips above painted tables use the same
// weights, so a header and its cells line up at any width.
std::vector<int> weighted_column_boundaries(int width, std::span<const int> weights);

// Where a pill bar lands for a box given in real coordinates: whole pixels, at least 1 each
// way, the end radius half the height rounded down.
struct PillBarGeometry {
    int left = 0, top = 0, width = 1, height = 1, radius = 0;
};
PillBarGeometry pill_bar_geometry(double x1, double y1, double x2, double y2);
// Paints the bar into the box (antialiased vectors, so it stays crisp at any pixel ratio):
// the fill with round ends and, with an outline colour, a 1-pixel ring of it around the fill.
// A bar too small to hold a ring shows the fill alone. Returns where it went.
PillBarGeometry draw_pill_bar(QPainter& painter, double x1, double y1, double x2, double y2, const QColor& fill,
                              const std::optional<QColor>& outline = std::nullopt);

}  // namespace quelvar::ui
