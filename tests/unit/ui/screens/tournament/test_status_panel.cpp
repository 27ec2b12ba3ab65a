// The status panel on its own: where the standings columns and rows go, the painted table that
// repaints on a resize and sets its height only when the rows need another, and the panel's
// parts and clicks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTest>

#include "config/tournament_standings.h"
#include "fixtures/qt_app.h"
#include "ui/foundation/dropdown.h"
#include "ui/foundation/set_if_changed.h"
#include "ui/foundation/theme.h"
#include "ui/screens/tournament/object_names_status.h"
#include "ui/screens/tournament/standings_canvas.h"
#include "ui/screens/tournament/standings_geometry.h"
#include "ui/screens/tournament/status_panel.h"

namespace status_panel_test {

using namespace quelvar::ui::tournament;
namespace theme = quelvar::ui::theme;

// Checks the standings table from its arithmetic up to the finished panel. The geometry functions
// turn a width into column boundaries and a table scale into row heights; StandingsCanvas paints
// by those numbers, and StatusPanel places its header titles on the same boundaries. The scale is
// shared state, so tests with fixed heights hold a ScaleGuard, which sets the table scale and
// resets it when the scope ends, even if an ASSERT leaves the test early.
struct ScaleGuard {
    explicit ScaleGuard(double table) { theme::set_scale(1.0, std::nullopt, table); }
    ~ScaleGuard() { theme::reset_scale(); }
};

TEST(StandingsGeometry, ColumnBoundariesAtTheIssuesWidths) {
    // Seven columns need eight boundaries: column i runs from entry i to entry i + 1, and the last
    // entry is the full width.
    EXPECT_EQ(standings_column_boundaries(900), (std::vector<int>{0, 50, 170, 370, 630, 700, 790, 900}));
    // The widths at 900 are scaled and rounded down one by one, then added up: 50, 120, 200, 260,
    // 70 and 90 become 55, 133, 222, 288, 77 and 100, which ends at 875. The last column takes
    // what is left, 125, so rounding never leaves a strip at the right edge.
    EXPECT_EQ(standings_column_boundaries(1000), (std::vector<int>{0, 55, 188, 410, 698, 775, 875, 1000}));
    // A canvas not laid out yet reports no width: every column but the last is 0 wide.
    EXPECT_EQ(standings_column_boundaries(0), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 1}));
}

TEST(StandingsGeometry, HeightsFollowTheTableScale) {
    {
        ScaleGuard scale(1.0);
        const StandingsMetrics m = standings_metrics();
        // In order: the row height, the gap after a row, and the height of the totals row, which
        // is 1.3 times a row (1.3 x 30 = 39).
        EXPECT_EQ(m, (StandingsMetrics{30, 3, 39}));
        // Five rows with their gaps take 5 x (30 + 3) = 165, which is where the totals row starts;
        // its own 39 + 3 brings the canvas to 207.
        EXPECT_EQ(standings_canvas_height(5, m), 207);
        EXPECT_EQ(standings_totals_top(5, m), 165);
        EXPECT_EQ(standings_canvas_height(0, m), 42) << "no rows: the totals row and its gap";
    }
    {
        ScaleGuard scale(1.5);
        EXPECT_EQ(standings_metrics(), (StandingsMetrics{45, 4, 58})) << "4.5 and 58.5 go to the even neighbour";
    }
    {
        ScaleGuard scale(1.75);  // 52.5 -> 52 rows, 1.3 x 52 = 67.6 -> 68
        // The gap scales too: 3 x 1.75 = 5.25, which rounds to 5.
        EXPECT_EQ(standings_metrics(), (StandingsMetrics{52, 5, 68}));
    }
}

// The default for `active` lies beyond the few rows these tests ask for, so no row is active
// unless one is named. Equal arguments give equal views, which the "same rows" checks rely on.
StandingsView rows_view(std::size_t count, std::size_t active = 99) {
    StandingsView view;
    for (std::size_t i = 0; i < count; ++i) {
        view.rows.push_back({{std::to_string(i + 1), "Completed", "Monza", "Abarth 500", "12", "0", "01:40.000"},
                             i == active});
    }
    view.totals = {"Result", "60", "0", "08:20.000"};
    return view;
}

TEST(StandingsCanvasTest, AResizeRepaintsTheSameRowsAndLeavesTheHeight) {
    quelvar::testing::ensure_qapplication();
    ScaleGuard scale(1.0);
    StandingsCanvas canvas;
    canvas.resize(900, canvas.height());
    canvas.show();
    ASSERT_TRUE(canvas.set_view(rows_view(5, 2)));
    EXPECT_EQ(canvas.height(), 207);
    EXPECT_FALSE(canvas.set_view(rows_view(5, 2))) << "the same rows are not taken again";
    // A paint comes through the event loop, so the boundaries it used are read only once a paint
    // has been counted.
    ASSERT_TRUE(quelvar::testing::pump_until([&] { return canvas.paints() > 0; }));
    EXPECT_EQ(canvas.last_boundaries(), (std::vector<int>{0, 50, 170, 370, 630, 700, 790, 900}));

    // Baselines: the checks after the resize compare with these, so the first view's height write
    // and paints do not count.
    const auto height_sets = canvas.height_sets();
    const auto paints = canvas.paints();
    const StandingsView before = canvas.view();
    quelvar::ui::WidgetSetTally tally;
    // The current height is passed back in, so the width is the only thing that changes.
    canvas.resize(1000, canvas.height());
    ASSERT_TRUE(quelvar::testing::pump_until([&] { return canvas.paints() > paints; }));
    EXPECT_EQ(canvas.last_boundaries(), (std::vector<int>{0, 55, 188, 410, 698, 775, 875, 1000}));
    EXPECT_EQ(canvas.height_sets(), height_sets);
    EXPECT_EQ(canvas.height(), 207);
    EXPECT_EQ(canvas.view(), before);
    EXPECT_EQ(tally.sets(), 0u) << "a resize sets nothing";

    // New rows of the same count: repainted, the height left alone.
    StandingsView other = rows_view(5, 3);
    // Only the active row moves, from 2 to 3. That is enough to make the view differ, while five
    // rows still need 207 pixels.
    ASSERT_TRUE(canvas.set_view(other));
    EXPECT_EQ(canvas.height_sets(), height_sets);
    // Another count: one height write.
    ASSERT_TRUE(canvas.set_view(rows_view(0)));
    EXPECT_EQ(canvas.height(), 42);
    EXPECT_EQ(canvas.height_sets(), height_sets + 1);
}

TEST(StandingsCanvasTest, TheActiveRowIsTheOnlyBlueOneAndScoresStandOutWhite) {
    quelvar::testing::ensure_qapplication();
    ScaleGuard scale(1.0);
    StandingsCanvas canvas;
    canvas.resize(900, 10);
    // Replaces the starting height of 10 with 3 x 33 + 42 = 141, so the rows and the totals row
    // sampled below lie inside the image.
    canvas.set_view(rows_view(3, 1));
    // grab() renders the widget into a pixmap, so the canvas need not be shown.
    const QImage image = canvas.grab().toImage();
    const QColor blue = quelvar::testing::colour(theme::ROW_SUBSCRIBER);
    const QColor panel = quelvar::testing::colour(theme::PANEL);
    // Row backgrounds, sampled at the right end of the car column (past any text).
    EXPECT_EQ(image.pixelColor(620, 5), panel);
    // Rows start 30 + 3 = 33 pixels apart, so this point is 5 pixels into row 1, the active one.
    EXPECT_EQ(image.pixelColor(620, 33 + 5), blue);
    EXPECT_EQ(image.pixelColor(620, 66 + 5), panel);
    // The totals row's rounded box, at the left of the score column.
    EXPECT_EQ(image.pixelColor(632, 99 + 20), quelvar::testing::colour(theme::PANEL_ALT));
    // Somewhere in the muted row's score cell a white pixel: the points.
    bool white = false;
    // At width 900 the score column runs from 630 to 700, and y below 30 is row 0, which is not
    // active. Text edges are blended with the background, so the scan looks for one bright pixel
    // anywhere in the cell.
    for (int x = 630; x < 700 && !white; ++x) {
        for (int y = 0; y < 30 && !white; ++y) white = image.pixelColor(x, y).lightness() > 240;
    }
    EXPECT_TRUE(white);
    // And none in its car cell, which is muted.
    bool bright = false;
    // The same row in the car column, 370 to 630. The limit is lower here, 215 against 240, so
    // text even close to white would fail.
    for (int x = 370; x < 630 && !bright; ++x) {
        for (int y = 0; y < 30 && !bright; ++y) bright = image.pixelColor(x, y).lightness() > 215;
    }
    EXPECT_FALSE(bright);
}

TEST(StatusPanelTest, PartsColumnsAndCardSizes) {
    quelvar::testing::ensure_qapplication();
    theme::reset_scale();
    StatusPanel panel(true);
    panel.resize(1056, 420);
    panel.show();
    QCoreApplication::processEvents();
    // Seven titles, no "finish".
    for (const auto& column : quelvar::config::TOURNAMENT_STANDINGS_VISIBLE) {
        ASSERT_NE(panel.standings_header_label(column.key), nullptr) << column.key;
    }
    EXPECT_EQ(panel.standings_header_label("finish"), nullptr);
    // Counting by name prefix catches an additional title that the lookups by key above would not
    // notice.
    EXPECT_EQ(panel.findChildren<QLabel*>(QRegularExpression("^tournament_standings_header_")).size(), 7);
    // Titles sit on the rows' boundaries.
    const int width = panel.standings_header()->width();
    // Titles and rows line up only if both widgets are equally wide, because the boundaries are
    // computed from the width.
    EXPECT_EQ(panel.standings_canvas()->width(), width);
    const std::vector<int> bounds = standings_column_boundaries(width);
    // Entry 2 is the left edge of the third column; titles are inset 4 pixels from their column's
    // edges.
    EXPECT_EQ(panel.standings_header_label("track")->geometry().left(), bounds[2] + 4);
    // QRect::right() is the last pixel inside the rectangle, left + width - 1, hence the + 1
    // before comparing with a boundary.
    EXPECT_EQ(panel.standings_header_label("time")->geometry().right() + 1, bounds[7] - 4);
    EXPECT_TRUE(panel.standings_header_label("car")->alignment() & Qt::AlignLeft);
    EXPECT_TRUE(panel.standings_header_label("score")->alignment() & Qt::AlignHCenter);

    EXPECT_EQ(panel.cards_frame()->size(), QSize(548, 127));
    for (const std::string_view key : RESULT_CARD_KEYS) {
        ASSERT_NE(panel.card_value(key), nullptr);
        // The cap of 118 is below the card's width of 127, so a long value has to wrap instead of
        // pushing its card wider.
        EXPECT_LE(panel.card_value(key)->maximumWidth(), 118);
    }
    EXPECT_EQ(panel.card_value("score")->font().pixelSize(), 40);
    EXPECT_EQ(panel.card_value("stage")->font().pixelSize(), 16);
    EXPECT_EQ(panel.card_value("time")->font().pixelSize(), 20);
    // The card row keeps its size whatever the texts.
    panel.set_content(StatusContent::cards);
    panel.set_card_values({"A rather long stage state that wraps", "120", "59:59.999", "12"});
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.cards_frame()->size(), QSize(548, 127));
    EXPECT_EQ(panel.findChild<QWidget*>(QString::fromUtf8("tournament_result_card_score"))->width(), 127);
}

TEST(StatusPanelTest, ButtonsAndMenuReportClicks) {
    quelvar::testing::ensure_qapplication();
    theme::reset_scale();
    StatusPanel panel(true);
    int resets = 0, devs = 0;
    std::vector<std::string> chosen;
    panel.set_on_reset([&] { ++resets; });
    panel.set_on_dev_result([&] { ++devs; });
    panel.set_on_player_chosen([&](const std::string& name) { chosen.push_back(name); });
    panel.resize(1056, 420);
    panel.show();
    panel.set_reset_button({"Reset progress", true});
    panel.set_dev_button("Cheat result", true);
    QTest::mouseClick(panel.reset_button(), Qt::LeftButton);
    QTest::mouseClick(panel.dev_button(), Qt::LeftButton);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(devs, 1);
    panel.set_reset_button({"Reset progress", false});
    // The click is sent as before, but a disabled button does not emit it, so the count stays at
    // 1.
    QTest::mouseClick(panel.reset_button(), Qt::LeftButton);
    EXPECT_EQ(resets, 1) << "a disabled reset does nothing";

    EXPECT_TRUE(panel.player_menu()->isHidden());
    // The last value is the chosen row, counted from 0, so 1 selects "Bo".
    ASSERT_TRUE(panel.set_player_menu({true, {"Ada", "Bo"}, 1}));
    EXPECT_FALSE(panel.set_player_menu({true, {"Ada", "Bo"}, 1}));
    EXPECT_EQ(panel.player_menu()->currentText(), "Bo");
    EXPECT_TRUE(chosen.empty()) << "a row set by code is not a choice";
    // Emitting the signal by hand stands in for the player picking a row in the list.
    panel.player_menu()->textActivated(QStringLiteral("Ada"));
    EXPECT_EQ(chosen, std::vector<std::string>{"Ada"});

    // Hidden in place: the reset button keeps its cell when the developer button goes.
    QCoreApplication::processEvents();
    // Taken once the layout has settled; the comparison below follows another round of events, so
    // a reset button that moved into the freed space would be seen.
    const QRect reset_place = panel.reset_button()->geometry();
    panel.set_dev_button("Cheat result", false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel.dev_button()->isHidden());
    EXPECT_EQ(panel.reset_button()->geometry(), reset_place);
}

TEST(StatusPanelTest, WithoutDeveloperToolsThereIsNoDeveloperButton) {
    quelvar::testing::ensure_qapplication();
    StatusPanel panel(false);
    EXPECT_EQ(panel.dev_button(), nullptr);
    // With no button to write to, the setter must do nothing and report no change.
    EXPECT_FALSE(panel.set_dev_button("Cheat result", true));
    // findChild searches the whole widget tree, so this also rules out a button that exists but is
    // not returned by dev_button().
    EXPECT_EQ(panel.findChild<QPushButton*>(QString::fromUtf8(names::FAKE_RESULT_BUTTON.data())), nullptr);
    panel.resize(1056, 420);
    panel.show();
    QCoreApplication::processEvents();
    // The reset button stays in the middle third.
    const QWidget* row = panel.reset_button()->parentWidget();
    // The tolerance of 2 pixels absorbs the rounding when the row is divided and its centre is
    // halved.
    EXPECT_NEAR(panel.reset_button()->geometry().center().x(), row->width() / 2, 2);
}

TEST(StatusPanelTest, SwitchingContentShowsOneViewAndSetsOnlyOnChange) {
    quelvar::testing::ensure_qapplication();
    StatusPanel panel(true);
    EXPECT_EQ(panel.content(), StatusContent::standings);
    quelvar::ui::WidgetSetTally tally;
    EXPECT_FALSE(panel.set_content(StatusContent::standings));
    EXPECT_EQ(tally.sets(), 0u);
    EXPECT_TRUE(panel.set_content(StatusContent::cards));
    // findChild looks among descendants, so this shows that the cards frame lies inside the page
    // now on top.
    EXPECT_EQ(panel.content_stack()->currentWidget()->findChild<QWidget*>(
                  QString::fromUtf8(names::RESULT_CARDS.data())),
              panel.cards_frame());
    // The tally has run since before both calls, so the one write belongs to the real switch and
    // the repeated content added none.
    EXPECT_EQ(tally.sets(), 1u);
}

}  // namespace status_panel_test
