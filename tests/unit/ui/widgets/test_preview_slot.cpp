// The preview slots' sizes at the widget scales players run (picture and gap in whole device
// pixels, the width a title may use, the render scale), the floor and fallback of the widget
// scale, title clipping with a fixed 10-pixel-per-character metric and with the real font, the
// title cache, and four real slots side by side.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "fixtures/qt_app.h"
#include "ui/foundation/fonts.h"
#include "ui/foundation/theme.h"
#include "ui/widgets/preview_slot.h"

namespace {

namespace ui = quelvar::ui;
namespace theme = quelvar::ui::theme;
using quelvar::testing::ensure_qapplication;

const QString ELLIPSIS = QString(QChar(0x2026));

// Every character 10 device pixels wide, the ellipsis too.
std::optional<double> ten_per_character(const QString& text) { return 10.0 * text.toUcs4().size(); }

QString repeat(QChar c, int count) { return QString(count, c); }

// A picture's layout size is its whole device size divided by the scale. At 1.25 the 258 by 150
// device pixels give 206.4 by 120, and the 2-pixel gap gives 2 / 1.25 = 1.6.
TEST(PreviewSlotGeometry, SizesAtTheWidgetScalesPlayersRun) {
    struct Case {
        double scale;
        double picture_width;  // layout pixels, to 2 decimals
        int device_width, device_height;
        int gap_device;
        double gap_layout;
        // Counted in device pixels, unlike picture_width: the picture's device width less about 6
        // pixels times the scale, such as 206 - 6 = 200 at 1.0 and 310 - 9 = 301 at 1.5.
        int title_width;
        // Follows the widget scale only between 1.0 and 2.5, so the 0.8 row expects 1.0 and the
        // 3.0 row expects 2.5.
        double render_scale;
    };
    const Case cases[] = {
        {0.8, 205.00, 164, 96, 1, 1.25, 159, 1.0},    {1.0, 206.00, 206, 120, 1, 1.0, 200, 1.0},
        {1.25, 206.40, 258, 150, 2, 1.6, 250, 1.25},  {1.5, 206.67, 310, 180, 2, 1.33, 301, 1.5},
        {1.75, 205.71, 360, 210, 2, 1.14, 350, 1.75}, {2.0, 206.00, 412, 240, 3, 1.5, 400, 2.0},
        {2.5, 206.40, 516, 300, 4, 1.6, 501, 2.5},    {3.0, 206.00, 618, 360, 4, 1.33, 600, 2.5},
    };
    for (const Case& c : cases) {
        const QSizeF display = ui::get_preview_display_size(c.scale);
        EXPECT_NEAR(display.width(), c.picture_width, 0.005) << c.scale;
        // The height is compared without the 2-decimal tolerance of the width, because the table
        // holds its device pixels and the division gives the exact expected value.
        EXPECT_DOUBLE_EQ(display.height(), c.device_height / c.scale) << c.scale;
        // Times the scale, every consumer lands on the same whole device pixel.
        EXPECT_NEAR(display.width() * c.scale, c.device_width, 1e-9) << c.scale;
        EXPECT_NEAR(display.height() * c.scale, c.device_height, 1e-9) << c.scale;
        const double gap = ui::get_preview_slot_gap(c.scale);
        EXPECT_NEAR(gap * c.scale, c.gap_device, 1e-9) << c.scale;
        EXPECT_NEAR(gap, c.gap_layout, 0.005) << c.scale;
        EXPECT_EQ(ui::title_available_width(c.scale), c.title_width) << c.scale;
        EXPECT_DOUBLE_EQ(ui::render_scale_from(c.scale), c.render_scale) << c.scale;
    }
}

// Halves round up, in pairs when an even result is asked for: 257 is 128.5 pairs and becomes 129
// pairs, 258, while 256.9 is 128.45 pairs and becomes 256. Tiny values stop at 1 pixel, or at 2
// when even, so nothing vanishes.
TEST(PreviewSlotGeometry, SnappingRoundsToWholeDevicePixelsEvenWhereAsked) {
    const struct {
        double value;
        bool even;
        double device;
    } cases[] = {
        {257, true, 258},    {255, true, 256}, {256.9, true, 256}, {257, false, 257},
        {256.5, false, 257}, {0.2, false, 1},  {0.2, true, 2},     {0.0001, true, 2},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(ui::snap_to_device_px(c.value, 1.0, c.even), c.device) << c.value << " " << c.even;
    }
    // 0.2 at scale 2 is 0.4 device pixels, which is raised to the minimum of 1. Divided by the
    // scale again, that is 0.5 layout pixels.
    EXPECT_DOUBLE_EQ(ui::snap_to_device_px(0.2, 2.0, false), 0.5);  // 1 device pixel at 2x
}

TEST(PreviewSlotGeometry, WidgetScaleIsUserFactorTimesPixelRatioWithAFloorAndAFallback) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double ui, ratio, expected;
    } cases[] = {
        {1.0, 1.0, 1.0}, {1.25, 1.0, 1.25}, {1.0, 1.5, 1.5}, {1.25, 2.0, 2.5}, {0.3, 1.0, 0.4},  {0.2, 1.5, 0.4},
        {nan, 1.0, 1.0}, {1.0, nan, 1.0},   {inf, 1.0, 1.0}, {0.0, 1.0, 1.0},  {-1.0, 1.0, 1.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ui::widget_scale_from(c.ui, c.ratio), c.expected) << c.ui << " " << c.ratio;

    // The theme's factors are what the slots read.
    theme::set_scale(1.25, {}, {}, 1.5);
    // 1.25 x 1.5 = 1.875 lies within the render limits, so both scales report the same number
    // here. The next two settings push the render scale past its upper and lower ends.
    EXPECT_DOUBLE_EQ(ui::get_widget_scale(), 1.875);
    EXPECT_DOUBLE_EQ(ui::get_render_scale(), 1.875);
    EXPECT_DOUBLE_EQ(ui::device_pixel_ratio(), 1.5);
    theme::set_scale(3.0);
    EXPECT_DOUBLE_EQ(ui::get_render_scale(), 2.5);
    theme::set_scale(0.5);
    EXPECT_DOUBLE_EQ(ui::get_render_scale(), 1.0);
    // The factors are shared theme state that outlives the test. This suite has no fixture to
    // restore them, so leaving this out would pass the last factor on to later tests.
    theme::reset_scale();
    EXPECT_DOUBLE_EQ(ui::get_widget_scale(), 1.0);
}

// Qt sizes are whole logical pixels, so with a fractional pixel ratio the painted size can miss
// the snapped one. With ratio 1.5 the picture is 310 / 1.5 = 206.67 wide, rounds to 207, and
// covers 310.5 device pixels instead of 310.
TEST(PreviewSlotGeometry, QtLogicalPixelsAreExactAtWholeRatiosAndNearestAtFractionalOnes) {
    // (user factor, pixel ratio) -> the picture label's Qt size, and how many device pixels Qt
    // paints for it against the snapped device size.
    const struct {
        double ui, ratio;
        int logical_width, logical_height;
        int snapped_device_width;
    } cases[] = {
        {1.0, 1.0, 206, 120, 206},  {1.25, 1.0, 258, 150, 258}, {1.5, 1.0, 310, 180, 310},
        {1.0, 2.0, 206, 120, 412},  {1.0, 1.25, 206, 120, 258},  // 206 x 1.25 = 257.5: 1 px narrower
        {1.0, 1.75, 206, 120, 360},                              // 206 x 1.75 = 360.5: 1 px wider
        {1.0, 1.5, 207, 120, 310},                               // 207 x 1.5 = 310.5
    };
    for (const auto& c : cases) {
        // The display size is computed from the combined scale, but the conversion to Qt pixels
        // also needs the ratio alone, since Qt applies that part itself when painting.
        const double s = ui::widget_scale_from(c.ui, c.ratio);
        const QSizeF display = ui::get_preview_display_size(s);
        EXPECT_EQ(ui::qt_logical_px(display.width(), s, c.ratio), c.logical_width) << c.ui << " " << c.ratio;
        EXPECT_EQ(ui::qt_logical_px(display.height(), s, c.ratio), c.logical_height) << c.ui << " " << c.ratio;
        EXPECT_NEAR(display.width() * s, c.snapped_device_width, 1e-9);
        // Rounding to the nearest logical pixel is off by at most half of one, which is at most 1
        // device pixel up to the largest ratio in the table, 2.0.
        EXPECT_LE(std::abs(c.logical_width * c.ratio - c.snapped_device_width), 1.0) << c.ui << " " << c.ratio;
    }
}

TEST(SlotTitle, ClippedToTheLongestHeadThatFitsWithTheEllipsis) {
    // A missing result becomes a marker text that equals none of the expected titles, so a
    // comparison fails readably instead of throwing on an empty optional.
    const auto clip = [](const QString& text, int avail) {
        return ui::clip_title_to_width(text, avail, ten_per_character).value_or(QStringLiteral("<unmeasured>"));
    };
    EXPECT_EQ(clip(repeat('a', 20), 200), repeat('a', 20));  // exactly as wide as the slot: whole
    // The ellipsis takes its share of the width: 19 letters and the ellipsis fill 200 pixels
    // exactly, so a 20th letter has no room.
    EXPECT_EQ(clip(repeat('a', 21), 200), repeat('a', 19) + ELLIPSIS);
    EXPECT_EQ(clip(repeat('a', 300), 200), repeat('a', 19) + ELLIPSIS);
    // 14 letters and the ellipsis take 150 pixels. A 15th letter would make 160, one more than the
    // 159 available at scale 0.8.
    EXPECT_EQ(clip(repeat('a', 21), 159), repeat('a', 14) + ELLIPSIS);
    // The blank before the ellipsis stays.
    EXPECT_EQ(clip(QStringLiteral("abcdefghijklmnopqr stuvwxyz"), 200),
              QStringLiteral("abcdefghijklmnopqr ") + ELLIPSIS);
    // Characters, not UTF-16 units: a car emoji is one character and is never split.
    QString cars;
    // This character takes two UTF-16 units, so the 25 cars have a QString size of 50 but measure
    // 250 pixels under the fixed metric.
    for (int i = 0; i < 25; ++i) cars += QString::fromUcs4(U"\U0001F3CE", 1);
    const QString clipped = clip(cars, 200);
    // 19 cars and the ellipsis. The count goes through toUcs4 because size() would count each car
    // twice.
    EXPECT_EQ(clipped.toUcs4().size(), 20);
    EXPECT_TRUE(clipped.endsWith(ELLIPSIS));
    // The first two units must still form one whole car, which a cut between the halves of a
    // surrogate pair would not guarantee at the end of the head.
    EXPECT_EQ(clipped.left(2), QString::fromUcs4(U"\U0001F3CE", 1));
    // Not even one character and the ellipsis fit: the ellipsis alone, however wide.
    EXPECT_EQ(clip(QStringLiteral("abc"), 15), ELLIPSIS);
    // Here the ellipsis itself, at 10 pixels, is wider than the space, and it is still returned
    // rather than an empty text.
    EXPECT_EQ(clip(QStringLiteral("abc"), 5), ELLIPSIS);
    // Nothing to measure with: no answer, so the caller keeps the whole text.
    EXPECT_EQ(ui::clip_title_to_width(QStringLiteral("abc"), 5, [](const QString&) { return std::nullopt; }),
              std::nullopt);
}

TEST(SlotTitle, EachTitleIsMeasuredOncePerScaleToFourDecimals) {
    int measured = 0;
    // The counter sits inside the measuring function, so the checks below tell a cached answer
    // from one that was worked out again with the same result.
    ui::SlotTitleClipper clipper([&](const QString& text) {
        ++measured;
        return ten_per_character(text);
    });
    EXPECT_EQ(clipper.truncate(QString(), 1.0), QString());
    EXPECT_EQ(measured, 0);

    const QString long_title = repeat('x', 40);
    EXPECT_EQ(clipper.truncate(long_title, 1.0), repeat('x', 19) + ELLIPSIS);
    const int first = measured;
    // One measurement finds that the whole text is too wide, and at least one more is needed to
    // find a head that fits.
    EXPECT_GE(first, 2);
    EXPECT_LE(first, 1 + 6);  // the whole text, then at most ceil(log2(41)) heads
    EXPECT_EQ(clipper.truncate(long_title, 1.0), repeat('x', 19) + ELLIPSIS);
    EXPECT_EQ(clipper.truncate(long_title, 1.00004), repeat('x', 19) + ELLIPSIS);  // same to 4 decimals
    EXPECT_EQ(measured, first);
    // A different scale means a different width, so the cached answer must not be reused: 24
    // letters and the ellipsis fill the 250 pixels available at 1.25.
    EXPECT_EQ(clipper.truncate(long_title, 1.25), repeat('x', 24) + ELLIPSIS);  // 250 px
    EXPECT_GT(measured, first);
    // One entry for 1.0, which 1.00004 shares, and one for 1.25. The empty title added none.
    EXPECT_EQ(clipper.cached_count(), 2u);

    const int before_short = measured;
    EXPECT_EQ(clipper.truncate(QStringLiteral("Short"), 1.0), QStringLiteral("Short"));
    // A title that fits costs a single measurement, that of the whole text. The repeat below costs
    // none, so unclipped titles are cached as well.
    EXPECT_EQ(measured, before_short + 1);
    EXPECT_EQ(clipper.truncate(QStringLiteral("Short"), 1.0), QStringLiteral("Short"));
    EXPECT_EQ(measured, before_short + 1);
}

TEST(SlotTitle, ATitleThatCannotBeMeasuredComesBackWholeAndIsTriedAgainLater) {
    bool can_measure = false;
    int asked = 0;
    // The return type is spelled out because the two return statements, nullopt and an optional
    // double, would otherwise not deduce to one type.
    ui::SlotTitleClipper clipper([&](const QString& text) -> std::optional<double> {
        ++asked;
        if (!can_measure) return std::nullopt;
        return ten_per_character(text);
    });
    const QString title = repeat('y', 30);
    EXPECT_EQ(clipper.truncate(title, 1.0), title);
    // Caching the whole text after a failed measurement would keep the title unclipped for good,
    // even once measuring works.
    EXPECT_EQ(clipper.cached_count(), 0u);
    can_measure = true;
    EXPECT_EQ(clipper.truncate(title, 1.0), repeat('y', 19) + ELLIPSIS);
    EXPECT_EQ(clipper.cached_count(), 1u);
    EXPECT_GT(asked, 1);
}

// The theme scale is reset before and after each test, so a test neither inherits a factor from an
// earlier one nor leaves its own behind. The application object comes first because widgets and
// font metrics need it.
class PreviewSlotWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensure_qapplication();
        theme::reset_scale();
    }
    void TearDown() override { theme::reset_scale(); }
};

TEST_F(PreviewSlotWidgetsTest, TitlesAreClippedToOneLineInTheRealFont) {
    const QString long_name = QStringLiteral("Scuderia Glickenhaus SCG 003C Competizione Evo Long Tail Edition");
    const QString shown = ui::truncate_slot_title(long_name);
    // Fatal on purpose: the checks below take the last character to be the ellipsis and strip it
    // with chopped(1).
    ASSERT_TRUE(shown.endsWith(ELLIPSIS)) << shown.toStdString();
    EXPECT_TRUE(long_name.startsWith(shown.chopped(1)));
    // Measures with the title font at scale 1.0, where layout and device pixels coincide, so the
    // advance can be compared directly with the available width.
    const QFontMetrics metrics(ui::to_qfont(ui::_slot_title_font()));
    EXPECT_LE(metrics.horizontalAdvance(shown), ui::title_available_width(1.0));
    // One more character would not have fitted.
    EXPECT_GT(metrics.horizontalAdvance(long_name.left(shown.size()) + ELLIPSIS), ui::title_available_width(1.0));
    EXPECT_EQ(ui::truncate_slot_title(QStringLiteral("Monza")), QStringLiteral("Monza"));
    EXPECT_EQ(ui::truncate_slot_title(QString()), QString());

    QLabel label;
    label.setText(QStringLiteral("Monza"));
    ui::set_slot_title(&label, long_name);
    EXPECT_EQ(label.text(), shown);
}

TEST_F(PreviewSlotWidgetsTest, FourSlotsSitSideBySideOneGapApartAndHugTheirPictures) {
    for (const double factor : {1.0, 1.5}) {
        // The factor has to be in place before the slots are built, and each pass builds a new
        // row, so no size from the earlier factor is carried over.
        theme::set_scale(factor);
        QWidget row;
        ui::PreviewSlotWidgets cards[4];
        for (int column = 0; column < 4; ++column) cards[column] = ui::build_slot_widgets(&row, column);
        // Whatever the screen puts in an action row neither widens the slot nor raises the row.
        auto* wide =
            new QPushButton(QStringLiteral("A very wide button that would not fit any slot"), cards[0].action_row);
        // The cast is unchecked and relies on build_slot_widgets giving the action row a
        // QGridLayout.
        static_cast<QGridLayout*>(cards[0].action_row->layout())->addWidget(wide, 0, 0);
        for (auto& card : cards)
            ui::set_slot_title(card.title_label,
                               QStringLiteral("A title long enough to need clipping in every one of the four slots"));
        // Positions and sizes are only final once the layouts have run, so the row is shown and
        // pending events are handled before any geometry is read.
        row.show();
        QApplication::processEvents();

        const QSize picture(ui::qt_logical_px(ui::get_preview_display_size().width()),
                            ui::qt_logical_px(ui::get_preview_display_size().height()));
        const int gap = ui::qt_logical_px(ui::get_preview_slot_gap());
        EXPECT_EQ(picture, factor == 1.0 ? QSize(206, 120) : QSize(310, 180));
        EXPECT_EQ(gap, factor == 1.0 ? 1 : 2);
        for (int column = 0; column < 4; ++column) {
            const ui::PreviewSlotWidgets& slot = cards[column];
            EXPECT_EQ(slot.image_label->size(), picture) << factor << " " << column;
            EXPECT_EQ(slot.slot->width(), picture.width()) << factor << " " << column;
            // Each slot starts one picture and one gap after the one before: at factor 1.0 column
            // 3 starts at 3 x (206 + 1) = 621.
            EXPECT_EQ(slot.slot->x(), column * (picture.width() + gap)) << factor << " " << column;
            EXPECT_EQ(slot.action_row->height(), theme::scale(30)) << factor << " " << column;
            EXPECT_EQ(slot.action_row->width(), picture.width()) << factor << " " << column;
            EXPECT_EQ(slot.title_label->y(), 0);
            // The picture starts below the 30-pixel action row and a 4-pixel space, both scaled:
            // 34 at factor 1.0. The title sits at the top, so it adds no height of its own.
            EXPECT_EQ(slot.image_label->y(), theme::scale(30) + theme::scale(4));
            EXPECT_TRUE(slot.title_label->text().endsWith(ELLIPSIS));
        }
        // No gap after the last slot.
        EXPECT_EQ(cards[3].slot->geometry().right() + 1, 4 * picture.width() + 3 * gap);
        EXPECT_EQ(row.sizeHint().width(), 4 * picture.width() + 3 * gap);
    }
}

TEST_F(PreviewSlotWidgetsTest, AColumnPastTheLastOneAndARowWithAnotherLayout) {
    QWidget row;
    const ui::PreviewSlotWidgets extra = ui::build_slot_widgets(&row, 5);
    auto* grid = qobject_cast<QGridLayout*>(row.layout());
    // Fatal, since the grid is used right below. The row had no layout before the call, so
    // build_slot_widgets must have installed this one.
    ASSERT_NE(grid, nullptr);
    int r = -1, c = -1, rs = 0, cs = 0;
    grid->getItemPosition(grid->indexOf(extra.slot), &r, &c, &rs, &cs);
    EXPECT_EQ(c, 5);
    // The row is never shown, so this height has to be set by the build itself and not by a later
    // layout pass.
    EXPECT_EQ(extra.action_row->height(), theme::scale(30));

    QWidget other;
    new QHBoxLayout(&other);
    // A row that already has a layout of another kind is refused with an exception; the slots need
    // a grid to place their columns.
    EXPECT_THROW(ui::build_slot_widgets(&other, 0), std::logic_error);
}

}  // namespace
