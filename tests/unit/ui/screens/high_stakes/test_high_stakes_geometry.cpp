// The high-stakes screen's own geometry by tables: the bet-row pads, the bar's size rule, its
// fill and placement, and where the gold overlay starts.
#include <gtest/gtest.h>

#include "ui/screens/high_stakes/geometry.h"

namespace high_stakes_geometry_test {

using namespace quelvar::ui::high_stakes;

TEST(HighStakesGeometry, BetRowPadsAreRoundedHalvesDoubled) {
    EXPECT_EQ(STAKE_PAD_HALF, 28);
    EXPECT_EQ(STAKE_PAD_FULL, 56);
    EXPECT_EQ(TARGET_PAD_HALF, 24);
    EXPECT_EQ(TARGET_PAD_FULL, 48);
}

TEST(HighStakesGeometry, ProgressScaleCountsTheDisplayOnlyBeyond125Percent) {
    struct Case {
        double value, asset, dpi;
        int px;
    };
    for (const Case& c : {Case{26, 1.0, 1.0, 26}, Case{26, 1.0, 1.25, 26}, Case{520, 1.0, 1.25, 520},
                          Case{26, 1.25, 1.0, 32},  // 32.5, half to even
                          Case{26, 1.0, 2.5, 52}, Case{0.1, 1.0, 1.0, 1}})
        EXPECT_EQ(progress_scale_at(c.value, c.asset, c.dpi), c.px) << c.value << " " << c.asset << " " << c.dpi;
}

TEST(HighStakesGeometry, FillFractionByValueGoalAndInheritance) {
    struct Case {
        long long value, goal;
        bool inherited;
        double fraction;
    };
    for (const Case& c : {Case{0, 100000, false, 0.0}, Case{25000, 100000, false, 0.25}, Case{100000, 100000, false, 1.0},
                          Case{250000, 100000, false, 1.0}, Case{-5, 100000, false, 0.0}, Case{5, 0, false, 1.0},
                          Case{0, 100000, true, 1.0}})
        EXPECT_DOUBLE_EQ(progress_fill_fraction(c.value, c.goal, c.inherited), c.fraction) << c.value << "/" << c.goal;
}

TEST(HighStakesGeometry, BarIsCentredAndNeverNarrowerThanItsLeastWidth) {
    // 800 wide, 26 high, a quarter full: insets 16, the bar 16 high in the middle.
    EXPECT_EQ(progress_bar_geometry(800, 26, 0.25, 520, 26, 16, 16),
              (ProgressBarGeometry{16, 784, 5, 21, 16 + 768 * 0.25}));
    // Narrower than the least width: drawn for 520 and cut at the canvas edge.
    EXPECT_EQ(progress_bar_geometry(300, 26, 1.0, 520, 26, 16, 16), (ProgressBarGeometry{16, 504, 5, 21, 504}));
    // Not laid out yet: the wanted height is used.
    EXPECT_EQ(progress_bar_geometry(0, 0, 0.0, 520, 26, 16, 16), (ProgressBarGeometry{16, 504, 5, 21, 16}));
    // An odd gap rounds down.
    EXPECT_EQ(progress_bar_geometry(600, 27, 0.0, 520, 26, 16, 16).top, 5);
}

TEST(HighStakesGeometry, OverlayStartsUnderTheTopRowAndCoversAtLeastTheLowestTwentieth) {
    struct Case {
        int bottom, height;
        double top;
    };
    for (const Case& c : {Case{174, 900, 180.0 / 900}, Case{0, 1, 0.95}, Case{-10, 900, 1.0 / 900},
                          Case{1000, 900, 0.95}, Case{174, 0, 0.95}})
        EXPECT_DOUBLE_EQ(overlay_top_fraction(c.bottom, c.height), c.top) << c.bottom << " " << c.height;
}

TEST(HighStakesGeometry, TheBetRowKeepsItsDesignSizeOnlyWhereTheScreenHasRoom) {
    struct Case {
        int width, design;
        double fit;
    };
    for (const Case& c : {Case{1510, 1510, 1.0}, Case{1920, 1510, 1.0}, Case{1208, 1510, 0.8}, Case{0, 1510, 0.0},
                          Case{500, 0, 1.0}})
        EXPECT_DOUBLE_EQ(bet_row_fit(c.width, c.design), c.fit) << c.width << " " << c.design;
    // At a 1210-wide screen the stake cells and their pads fit a panel of half the main column.
    const double fit = bet_row_fit(1210, 1510);
    EXPECT_LE(2 * fitted(STAKE_BUTTON_WIDTH, fit) + 2 * fitted(STAKE_PAD_HALF, fit), 1210 * 1080 / 1510 / 2);
    EXPECT_EQ(fitted(180, 1.0), 180);
    EXPECT_EQ(fitted(25, 0.5), 13);  // a half goes up
    EXPECT_EQ(fitted(3, 0.0), 1);
}

}  // namespace high_stakes_geometry_test
