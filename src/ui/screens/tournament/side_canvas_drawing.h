#pragma once
// What the side panel's canvas paints: rectangles and one-line texts in canvas pixels, in the
// order they are painted (a later item covers an earlier one), and the boxes a click is tested
// against, each naming what it removes. A table is turned into one of these for a given size
// by a pure function; the canvas keeps the result for that size and paints from it.
#include <functional>
#include <string>
#include <vector>

#include <QString>

#include "ui/foundation/theme.h"

namespace quelvar::ui::tournament {

struct CanvasRect {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::string fill;  // a theme colour token
    bool operator==(const CanvasRect&) const = default;
};

enum class TextAnchor { west, center };

// A text placed by its anchor point: its left edge (west) or its middle (center) at x, its
// middle at y either way.
struct CanvasText {
    double x = 0, y = 0;
    QString text;
    TextAnchor anchor = TextAnchor::center;
    std::string color;  // a theme colour token
    theme::FontDescription font;
    bool operator==(const CanvasText&) const = default;
};

struct CanvasItem {
    enum class Kind { rect, text } kind = Kind::rect;
    CanvasRect rect;
    CanvasText text;
    bool operator==(const CanvasItem&) const = default;
};

// Edges included: x0 <= x <= x1 and y0 <= y <= y1 hit.
struct CanvasHitBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::string nickname;
    bool operator==(const CanvasHitBox&) const = default;
};

struct CanvasDrawing {
    std::vector<CanvasItem> items;
    std::vector<CanvasHitBox> hit_boxes;
    // The height the whole table takes, every row included, also where rows were left out
    // for lack of room: the canvas grows to it, and the panel scrolls to the rows below.
    double content_height = 0;

    void add_rect(double x0, double y0, double x1, double y1, std::string_view fill) {
        items.push_back({CanvasItem::Kind::rect, {x0, y0, x1, y1, std::string(fill)}, {}});
    }
    void add_text(double x, double y, QString text, TextAnchor anchor, std::string_view color,
                  theme::FontDescription font) {
        items.push_back(
            {CanvasItem::Kind::text, {}, {x, y, std::move(text), anchor, std::string(color), std::move(font)}});
    }
    bool operator==(const CanvasDrawing&) const = default;
};

// The drawing of one table at a width (at least 1) and a height: a row that would end below the
// height is left out rather than cut (the canvas then grows to the content height).
using CanvasLayout = std::function<CanvasDrawing(int width, int height)>;

}  // namespace quelvar::ui::tournament
