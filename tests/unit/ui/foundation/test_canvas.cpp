// Drawing helpers of the painted tables and bars: text clipping, rounded boxes, pill bars.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "fixtures/qt_app.h"
#include "ui/foundation/canvas.h"
#include "ui/foundation/theme.h"

namespace theme = quelvar::ui::theme;
namespace ui = quelvar::ui;

namespace {

// Checks the canvas helpers at two levels: the numbers they compute (text cuts, outline points,
// parsed colours, bar geometry) and the pixels a bar leaves on an image. Expected text widths are
// measured with the same font metrics the helpers use, so the tests do not depend on fixed glyph
// sizes. The text cut is also compared with a plain step-by-step version over many texts, fonts
// and widths.
const theme::FontDescription kFont{"DejaVu Sans", -14, false};

class UiCanvas : public ::testing::Test {
protected:
    void SetUp() override { quelvar::testing::ensure_qapplication(); }
    // Dereferences the metrics unchecked, which relies on kFont having a usable size.
    double width(const QString& text) const { return ui::canvas_font_metrics(kFont)->horizontalAdvance(text); }
};

TEST_F(UiCanvas, OneMetricsObjectPerDescription) {
    const auto* first = ui::canvas_font_metrics(kFont);
    ASSERT_NE(first, nullptr);
    // The same address, not just equal values: asking again for one description must return the
    // object already made. Bold belongs to the description, so it gets another.
    EXPECT_EQ(ui::canvas_font_metrics(kFont), first);
    EXPECT_NE(ui::canvas_font_metrics({"DejaVu Sans", -14, true}), first);
    EXPECT_EQ(ui::canvas_font_metrics({"DejaVu Sans", 0, false}), nullptr);
    // Asked a second time because a size of 0 must give null on a repeated request too, not only
    // on the first.
    EXPECT_EQ(ui::canvas_font_metrics({"DejaVu Sans", 0, false}), nullptr);
}

TEST_F(UiCanvas, TruncateToWidth) {
    const QString ell(ui::ELLIPSIS);
    const QString emoji = QString::fromUtf8(
        "ab\xF0\x9F\x98\x80\xF0\x9F\x98\x80"
        "cd");  // two astral characters
    const QString emoji_head = QString::fromUtf8("ab\xF0\x9F\x98\x80");
    struct Case {
        const char* what;
        QString text;
        theme::FontDescription font;
        double max_width;
        QString expected;
    };
    // The limits are built from the expected result's own width. The extra 0.1 keeps rounding from
    // pushing that result over the limit, while staying too small to admit another character. In
    // the case that fits, the limit equals the text's width, so the bound is inclusive.
    const std::vector<Case> cases = {
        {"empty text", "", kFont, 10, ""},
        {"no width keeps the text", "Hello world", kFont, 0, "Hello world"},
        {"negative width keeps the text", "Hello world", kFont, -5, "Hello world"},
        {"a text that fits stays whole", "Hello", kFont, width("Hello"), "Hello"},
        {"unusable font keeps the text", "Hello world", {"DejaVu Sans", 0, false}, 5, "Hello world"},
        {"cut after a space keeps the space", "Hello world", kFont, width("Hello " + ell) + 0.1, "Hello " + ell},
        {"cut inside a word", "Hello world", kFont, width("Hel" + ell) + 0.1, "Hel" + ell},
        {"nothing fits but the ellipsis", "Hello", kFont, 1, ell},
        {"astral characters are cut whole", emoji, kFont, width(emoji_head + ell) + 0.1, emoji_head + ell},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString got = ui::truncate_to_width(c.text, c.font, c.max_width);
        EXPECT_EQ(got, c.expected) << got.toStdString();
        // A lone ellipsis is left out because it is returned even when it is wider than the limit,
        // as with a limit of 1. Texts returned whole are left out too, since a limit of zero or
        // less, or an unusable font, keeps them at their full width.
        if (got.size() > 1 && got != c.text) {
            EXPECT_LE(width(got), c.max_width);
        }
    }
}

// The cut as it was first written: one code point dropped from the end per step, the rest
// measured with the ellipsis each time. The cut that bounds its measuring must keep what this keeps.
QString dropped_until_it_fits(const QString& text, const theme::FontDescription& font, double max_width) {
    if (text.isEmpty() || max_width <= 0) return text;
    const QFontMetricsF* metrics = ui::canvas_font_metrics(font);
    if (!metrics) return text;
    if (metrics->horizontalAdvance(text) <= max_width) return text;
    QString head = text;
    // The width is measured on the joined string, as shaping can make it differ from the sum of
    // its parts. If nothing fits, the loop stops at an empty head and the bare ellipsis is
    // returned.
    while (!head.isEmpty() && metrics->horizontalAdvance(head + ui::ELLIPSIS) > max_width) {
        // QString counts UTF-16 units, and a character outside the basic plane takes two. Removing
        // just one would leave half a character, so a high and low surrogate go together.
        const bool pair =
            head.size() >= 2 && head.back().isLowSurrogate() && head.at(head.size() - 2).isHighSurrogate();
        head.chop(pair ? 2 : 1);
    }
    return head + ui::ELLIPSIS;
}

TEST_F(UiCanvas, TruncateToWidthKeepsWhatDroppingOneCharacterAtATimeKept) {
    // Texts whose width does not simply grow by a fixed amount per character: kerned pairs,
    // ligatures, joined Arabic letters, combining marks, surrogate pairs and line breaks. A cut
    // that estimates its position is most likely to go wrong on these.
    const std::vector<QString> texts = {
        QStringLiteral("Cutting corners at the chicane, twice"),
        QStringLiteral("WqxzWqxzWqxzWqxzWqxzWqxzWqxzWqxz"),
        QString::fromUtf8("Nürburgring Nordschleife — 24h Ölkurve"),
        QString::fromUtf8("违规切弯获利コーナーカット违规切弯获利"),
        QString::fromUtf8(
            "\xF0\x9F\x8F\x81 Grand Prix \xF0\x9F\x8F\x86\xF0\x9F\x8F\x86 \xF0\x9D\x90\x92\xF0\x9D\x90\xA9"
            "\xF0\x9D\x90\x9A \xF0\xA0\x80\x80\xF0\xA0\x80\x81\xF0\xA0\x80\x82"),
        QString::fromUtf8("Ha\xCC\xA3\xCC\x82 No\xCC\xA3\xCC\x82i e\xCC\x81te\xCC\x81 n\xCC\x83u\xCC\x88 "
                          "Z\xCC\xB5\xCD\x8C\xCC\x81"
                          "algo"),
        QStringLiteral("line\nline\nline\nline\nline\n"),
        QString::fromUtf8("Porsche 911 GT3 — 违规 \xF0\x9F\x8F\x81 e\xCC\x81 \xF0\x9D\x90\x92 end "),
        QString::fromUtf8("حلبة دبي أوتودروم — سباق التحمل"),
        QString::fromUtf8("ffi fl Vaporwave AVAWAY Tôkyô ǅemal"),
        // More marks of no width than the cut tries one by one.
        QStringLiteral("Ra") + QString(60, QChar(0x0301)) + QStringLiteral("ce day"),
    };
    const std::vector<theme::FontDescription> fonts = {kFont, theme::font(11), theme::font(11, true),
                                                       theme::table_font(9)};
    int compared = 0;
    for (const theme::FontDescription& font : fonts) {
        const QFontMetricsF* metrics = ui::canvas_font_metrics(font);
        // Fatal, because the metrics are dereferenced for every text below.
        ASSERT_NE(metrics, nullptr);
        for (const QString& text : texts) {
            // Every few pixels up to past the whole text, and each head's own width with the
            // ellipsis, just below and just above it: where the cut moves by one character.
            std::vector<double> widths;
            const double whole = metrics->horizontalAdvance(text);
            for (double w = 0.5; w < whole + 6; w += 3.5) widths.push_back(w);
            for (qsizetype count = 1; count <= text.size(); ++count) {
                // left() may split a surrogate pair here. That does no harm, as the piece is only
                // measured to find a width worth trying.
                const double edge = metrics->horizontalAdvance(text.left(count) + ui::ELLIPSIS);
                widths.insert(widths.end(), {edge - 0.01, edge, edge + 0.01});
            }
            widths.insert(widths.end(), {whole - 0.01, whole, whole + 0.01});
            for (const double w : widths) {
                const QString expected = dropped_until_it_fits(text, font, w);
                const QString got = ui::truncate_to_width(text, font, w);
                ++compared;
                if (got != expected) {
                    ADD_FAILURE() << "font " << font.family << " " << font.size << (font.bold ? " bold" : "")
                                  << ", width " << w << ", text \"" << text.toStdString() << "\": got \""
                                  << got.toStdString() << "\", the one-at-a-time cut gives \"" << expected.toStdString()
                                  << "\"";
                    // Leaves the loop over widths only; the next text is still compared.
                    break;  // one line per text and font
                }
                // Asked again (as a repaint asks), the same.
                EXPECT_EQ(ui::truncate_to_width(text, font, w), expected);
            }
        }
    }
    // Guards against a pass that compared next to nothing. The first text alone has 37 characters,
    // so it gives 3 x 37 edge widths and 3 more for the whole text, 114 per font, before the
    // regular steps are counted.
    EXPECT_GT(compared, 2000);
}

TEST_F(UiCanvas, RoundedRectControlPoints) {
    struct Case {
        const char* what;
        double x0, y0, x1, y1, radius;
        double r;  // the radius in effect
    };
    // The radius in effect is the one asked for, limited to half the shorter side and never below
    // 0. A box 100 by 20 with radius 50 gets 10. The reversed box has a negative width, so its
    // limit is negative and the radius ends at 0.
    const std::vector<Case> cases = {
        {"radius as asked", 0, 0, 100, 40, 8, 8},
        {"limited to half the height", 10, 20, 110, 40, 50, 10},
        {"limited to half the width", 0, 0, 12, 100, 50, 6},
        {"negative radius gives sharp corners", 0, 0, 100, 40, -4, 0},
        {"reversed box gives sharp corners", 100, 0, 0, 40, 8, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto p = ui::rounded_rect_points(c.x0, c.y0, c.x1, c.y1, c.radius);
        // The points run clockwise on screen from the top edge: for each corner, the corner itself
        // with a point one radius away on either side. With a radius of 0 the three fall together.
        // The order matters, since the comparison goes by index.
        const std::array<QPointF, 12> expected = {{
            {c.x0 + c.r, c.y0},
            {c.x1 - c.r, c.y0},
            {c.x1, c.y0},
            {c.x1, c.y0 + c.r},
            {c.x1, c.y1 - c.r},
            {c.x1, c.y1},
            {c.x1 - c.r, c.y1},
            {c.x0 + c.r, c.y1},
            {c.x0, c.y1},
            {c.x0, c.y1 - c.r},
            {c.x0, c.y0 + c.r},
            {c.x0, c.y0},
        }};
        for (std::size_t i = 0; i < p.size(); ++i) EXPECT_EQ(p[i], expected[i]) << "point " << i;
    }
}

TEST_F(UiCanvas, RoundedRectOutlineKeepsEdgesStraightAndRoundsCorners) {
    const QPainterPath rounded = ui::rounded_rect_path(0, 0, 100, 40, 12);
    // Rounding takes area from the corners only, so the outline still touches all four sides of
    // the box.
    EXPECT_EQ(rounded.boundingRect(), QRectF(0, 0, 100, 40));
    EXPECT_TRUE(rounded.contains(QPointF(50, 20)));
    EXPECT_TRUE(rounded.contains(QPointF(50, 0.5)));   // the straight top edge
    EXPECT_TRUE(rounded.contains(QPointF(99.5, 20)));  // the straight right edge
    EXPECT_FALSE(rounded.contains(QPointF(1, 1)));     // the corners are cut
    EXPECT_FALSE(rounded.contains(QPointF(99, 39)));

    const QPainterPath sharp = ui::rounded_rect_path(0, 0, 100, 40, 0);
    // The same two corner points as above now lie inside, which shows that the radius, and not the
    // box, excluded them.
    EXPECT_TRUE(sharp.contains(QPointF(1, 1)));
    EXPECT_TRUE(sharp.contains(QPointF(99, 39)));
}

TEST_F(UiCanvas, HexColoursOfTheTheme) {
    struct Case {
        const char* text;
        std::optional<QColor> expected;
    };
    // Leading hash signs are dropped, then six hex digits are read in pairs: F5, A6 and 23 give
    // 245, 166 and 35. Eight digits are accepted but the last pair has no effect, so the alpha
    // stays 255. The three-digit short form, colour names and an empty text give no colour.
    const std::vector<Case> cases = {
        {"#F5A623", QColor(245, 166, 35, 255)},
        {"##1e1e1e", QColor(30, 30, 30, 255)},
        {"#F5A62380", QColor(245, 166, 35, 255)},  // an alpha pair is ignored
        {"eeeeee", QColor(238, 238, 238, 255)},
        {"#abc", std::nullopt},
        {"red", std::nullopt},
        {"#12345g", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ui::parse_hex_color(c.text), c.expected);
    }
    EXPECT_EQ(ui::theme_color(theme::ACCENT), QColor(245, 166, 35));
    // QColor itself knows this name, but theme colours are read as hex only. The failure comes
    // back as an invalid QColor rather than an empty optional.
    EXPECT_FALSE(ui::theme_color("white").isValid());
}

TEST_F(UiCanvas, PillBarGeometry) {
    struct Case {
        const char* what;
        double x1, y1, x2, y2;
        ui::PillBarGeometry expected;
    };
    // Halves go to the even neighbour: 2.5 becomes 2, 3.5 becomes 4 and 100.5 becomes 100. Width
    // and height are at least 1, so 10.0 to 10.4 still gives a visible bar, as does a reversed
    // one. The radius follows the height alone, half of it with 5 giving 2 and 1 giving 0, even
    // where the bar is narrower than that.
    const std::vector<Case> cases = {
        {"at least one pixel wide", 10.0, 0, 10.4, 5, {10, 0, 1, 5, 2}},
        {"half rounds to even", 0, 0, 100.5, 10, {0, 0, 100, 10, 5}},
        {"corner rounds to even", 2.5, 3.5, 52.5, 23.5, {2, 4, 50, 20, 10}},
        {"reversed gives the minimum", 20, 20, 10, 10, {20, 20, 1, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto g = ui::pill_bar_geometry(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(g.left, c.expected.left);
        EXPECT_EQ(g.top, c.expected.top);
        EXPECT_EQ(g.width, c.expected.width);
        EXPECT_EQ(g.height, c.expected.height);
        EXPECT_EQ(g.radius, c.expected.radius);
    }
}

QImage paint_bar(double x1, double y1, double x2, double y2, const QColor& fill, std::optional<QColor> outline) {
    QImage image(120, 30, QImage::Format_ARGB32);
    // A transparent ground lets the alpha of a pixel tell whether the bar reached it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    ui::draw_pill_bar(painter, x1, y1, x2, y2, fill, outline);
    // The painter must let go of the image before it is returned, as the painter would otherwise
    // still be active on it at the return.
    painter.end();
    return image;
}

TEST_F(UiCanvas, PillBarPaintsRoundEndsAndAnOptionalRing) {
    const QColor fill(245, 166, 35), ring(30, 99, 159);
    struct Probe {
        int x, y;
        std::optional<QColor> colour;  // nothing: transparent
        // Antialiasing leaves edge pixels partly transparent, so their alpha cannot be expected to
        // be full.
        bool solid = true;             // false: an edge pixel, only its colour counts
    };
    struct Case {
        const char* what;
        std::optional<QColor> outline;
        double x1, x2;
        std::vector<Probe> probes;
    };
    // The wide bar covers x 10 to 110 and y 5 to 25, with ends of radius 10. Its box corners at
    // (10, 5) and (109, 24) therefore stay empty, while rows 5 and 24 are the first and last
    // painted ones in the middle, where a ring must show.
    const std::vector<Case> cases = {
        {"fill only",
         std::nullopt,
         10,
         110,
         {{60, 15, fill},
          {60, 5, fill},
          {10, 5, std::nullopt},
          {5, 15, std::nullopt},
          {112, 15, std::nullopt},
          {109, 24, std::nullopt}}},
        {"with a ring", ring, 10, 110, {{60, 15, fill}, {60, 5, ring}, {60, 24, ring}, {10, 5, std::nullopt}}},
        // Two pixels wide: the round ends meet, so the middle column is an edge.
        {"too small for a ring shows the fill", ring, 10, 12, {{11, 15, fill, false}, {10, 15, fill, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage image = paint_bar(c.x1, 5, c.x2, 25, fill, c.outline);
        for (const auto& p : c.probes) {
            SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
            const QColor got = image.pixelColor(p.x, p.y);
            if (p.colour) {
                // rgb() leaves the alpha out, so colour and opacity are judged separately.
                EXPECT_EQ(got.rgb(), p.colour->rgb());
                if (p.solid) {
                    EXPECT_EQ(got.alpha(), 255);
                } else {
                    // More than half covered is enough for an edge pixel to count as painted.
                    EXPECT_GT(got.alpha(), 128);
                }
            } else {
                EXPECT_EQ(got.alpha(), 0);
            }
        }
    }
}

}  // namespace
