// Where the knockout screen's painted parts go: the stage table's columns, the gold overlay's
// top edge, the balance bar's pixel scale, box and fill.
#include <gtest/gtest.h>

#include <vector>

#include "ui/screens/knockout/knockout_geometry.h"

namespace knockout_geometry_test {

using namespace quelvar::ui::knockout;

TEST(KnockoutGeometry, StandingsColumnsShareTheWidthByTheirWeights) {
    struct Row {
        int width;
        std::vector<int> bounds;
    };
    const Row rows[] = {
        {700, {0, 56, 119, 182, 245, 336, 518, 700}},
        {1000, {0, 80, 170, 260, 350, 480, 740, 1000}},
        // 333: every share truncated, the car column takes the rest.
        {333, {0, 26, 55, 84, 113, 156, 242, 333}},
        // Not laid out yet: drawn at width 1.
        {0, {0, 0, 0, 0, 0, 0, 0, 1}},
        {-5, {0, 0, 0, 0, 0, 0, 0, 1}},
    };
    for (const Row& row : rows) EXPECT_EQ(knockout_standings_boundaries(row.width), row.bounds) << row.width;
    EXPECT_TRUE(standings_column_left_aligned("status"));
    EXPECT_TRUE(standings_column_left_aligned("car"));
    EXPECT_FALSE(standings_column_left_aligned("prize"));
}

TEST(KnockoutGeometry, TheOverlayStartsUnderTheTopRow) {
    struct Row {
        int lower_edge;
        int height;
        double top;
    };
    const Row rows[] = {
        {114, 1000, 0.12},     // 114 + 6 over 1000
        {0, 1, 0.22},          // not laid out: the fallback
        {200, 150, 0.22},      // the screen is not taller than its top row
        {200, 206, 0.22},      // exactly as tall
        {954, 1000, 0.95},     // 960 / 1000 is held at 0.95
        {-50, 100, 0.01},      // the bottom is at least 1
    };
    for (const Row& row : rows)
        EXPECT_DOUBLE_EQ(gold_overlay_top(row.lower_edge, row.height), row.top) << row.lower_edge << " " << row.height;
}

TEST(KnockoutGeometry, TheBarScaleGrowsOnlyAboveTheLayoutsDpi) {
    struct Row {
        double value, asset, dpi;
        int px;
    };
    const Row rows[] = {
        {0, 1.0, 1.0, 1},     {26, 1.0, 1.0, 26}, {26, 1.0, 1.25, 26}, {26, 1.0, 1.5, 31},
        {26, 0.8, 1.0, 21},   {520, 1.0, 2.0, 832}, {2.5, 1.0, 1.0, 2},  {3.5, 1.0, 1.0, 4},
    };
    for (const Row& row : rows)
        EXPECT_EQ(progress_scale(row.value, row.asset, row.dpi), row.px) << row.value << " " << row.asset << " " << row.dpi;
}

TEST(KnockoutGeometry, TheBarFillsToTheBalanceOverTheGoal) {
    EXPECT_DOUBLE_EQ(progress_fill_fraction(50000, 200000, false), 0.25);
    EXPECT_DOUBLE_EQ(progress_fill_fraction(300000, 200000, false), 1.0);
    EXPECT_DOUBLE_EQ(progress_fill_fraction(10, 200000, true), 1.0);
    EXPECT_DOUBLE_EQ(progress_fill_fraction(-5, 200000, false), 0.0);
    EXPECT_DOUBLE_EQ(progress_fill_fraction(5, 0, false), 1.0);

    const ProgressBarGeometry quarter = progress_bar_geometry(816, 26, 0.25, 1.0, 1.0);
    EXPECT_EQ(quarter.left, 16);
    EXPECT_EQ(quarter.right, 800);
    EXPECT_EQ(quarter.top, 5);
    EXPECT_EQ(quarter.bottom, 21);
    EXPECT_DOUBLE_EQ(quarter.fill_end, 16 + 784 * 0.25);
    EXPECT_TRUE(quarter.fill_shown);

    // Balance 0: the track alone. A canvas narrower than the design width keeps the bar that
    // wide, clipped; a canvas without a height yet is drawn at the design height.
    const ProgressBarGeometry empty = progress_bar_geometry(300, 0, 0.0, 1.0, 1.0);
    EXPECT_FALSE(empty.fill_shown);
    EXPECT_EQ(empty.right, 520 - 16);
    EXPECT_EQ(empty.top, 5);
}

}  // namespace knockout_geometry_test
