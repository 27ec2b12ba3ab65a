// The scale factors every screen sizes itself with.
#include <gtest/gtest.h>

#include "ui/foundation/theme.h"

namespace theme = quelvar::ui::theme;

namespace {

// The factors are shared state in the theme namespace, so they are put back after each test here.
// Without that, a factor set by one test would still apply to the next one in the same process.
class ThemeScale : public ::testing::Test {
protected:
    void TearDown() override { theme::reset_scale(); }
};

TEST_F(ThemeScale, DefaultsBeforeStartUpSetsThem) {
    theme::reset_scale();
    EXPECT_EQ(theme::scale(7), 7);
    // Zero is raised to the minimum of one too, so a size never vanishes.
    EXPECT_EQ(theme::scale(0), 1);
    EXPECT_EQ(theme::os_dpi_scale(), 1.0);
    EXPECT_EQ(theme::max_fit_scale(), 3.0);
}

TEST_F(ThemeScale, SizesRoundHalfToEvenWithAMinimumOfOne) {
    struct Case {
        double factor;
        double value;
        int expected;
    };
    // Exact halves tell the rounding rule apart: 1.25 x 10 = 12.5 goes down to 12, while 1.25 x 14
    // = 17.5 goes up to 18. Zero and negative results, such as 1.0 x 0.5 rounded to 0 or -3,
    // become 1.
    const std::vector<Case> cases = {
        {1.25, 10, 12}, {1.25, 14, 18}, {1.25, 6, 8}, {1.25, 2, 2}, {1.0, -3, 1}, {0.4, 1, 1},
        {1.6, 10, 16},  {1.5, 3, 4},    {1.5, 5, 8},  {1.5, 1, 2},  {2.5, 1, 2},  {1.0, 0.5, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.factor) + " x " + std::to_string(c.value));
        theme::set_scale(c.factor);
        EXPECT_EQ(theme::scale(c.value), c.expected);
        EXPECT_EQ(theme::asset_scale(c.value), c.expected);
        EXPECT_EQ(theme::table_scale(c.value), c.expected);
    }
}

TEST_F(ThemeScale, FactorsDefaultToTheUserFactor) {
    theme::set_scale(1.6);
    EXPECT_EQ(theme::scale_state().asset_scale, 1.6);
    EXPECT_EQ(theme::scale_state().table_scale, 1.6);
    EXPECT_EQ(theme::os_dpi_scale(), 1.0);
    EXPECT_EQ(theme::max_fit_scale(), 3.0);
    // In order: user, asset, table, DPI and max-fit factor. The table factor turns 1 into 0.4,
    // which rounds to 0 and is raised to 1.
    theme::set_scale(1.0, 0.8, 0.4, 1.5, 1.2);
    EXPECT_EQ(theme::asset_scale(10), 8);
    EXPECT_EQ(theme::table_scale(1), 1);
    EXPECT_EQ(theme::table_scale(10), 4);
    EXPECT_EQ(theme::os_dpi_scale(), 1.5);
    EXPECT_EQ(theme::max_fit_scale(), 1.2);
}

TEST_F(ThemeScale, ArgumentsForAMonitor) {
    struct Case {
        double factor, dpi, width, height;
        double asset, table, max_fit;
    };
    // max_fit by hand: 0.95 x 1080 / (900 x 1.25) = 1026 / 1125 = 0.912; the height binds on these screens.
    const std::vector<Case> cases = {
        {1.0, 1.25, 1920, 1080, 1.0, 1.0, 0.912},  // design DPI: all equal the user factor
        {1.0, 1.0, 1920, 1080, 0.8, 0.8, 1.14},    // below it assets and tables shrink
        {1.0, 2.0, 3840, 2160, 1.0, 1.6, 1.14},    // above it tables grow
        {2.0, 2.5, 0, 0, 2.0, 3.0, 3.0},           // tables stop at 3.0; unknown work area
    };
    for (const auto& c : cases) {
        const auto args = theme::scale_arguments(c.factor, c.dpi, c.width, c.height);
        EXPECT_DOUBLE_EQ(args.ui_scale, c.factor);
        EXPECT_DOUBLE_EQ(args.asset_scale, c.asset);
        EXPECT_DOUBLE_EQ(args.table_scale, c.table);
        EXPECT_DOUBLE_EQ(args.os_dpi_scale, c.dpi);
        EXPECT_DOUBLE_EQ(args.max_fit_scale, c.max_fit);
    }
}

TEST(ThemeTokens, AliasesKeepTheirRampValues) {
    EXPECT_EQ(theme::CARD_FILL, "#282828");
    EXPECT_EQ(theme::PROGRESS_GOLD_FILL, "#F5A623");
    EXPECT_EQ(theme::STAR_EMPTY, "#666666");
    EXPECT_EQ(theme::BORDER_LIGHT, "#555555");
    EXPECT_EQ(theme::ACADEMY_PLACEHOLDER_COLORS[0], theme::ACADEMY_PLACEHOLDER_DEFAULT);
    EXPECT_EQ(theme::ACADEMY_PLACEHOLDER_COLORS[4], "#6b4f7d");
}

}  // namespace
