// The overlay set-up screen's decisions by tables: the picture's size, render size and corner
// radius, the widths and the font of the instructions, and how many lines they take.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/screens/overlay_setup/overlay_setup_rules.h"

namespace overlay_setup_rules_test {
namespace {

using namespace quelvar::app::overlay_setup;

TEST(OverlaySetupRules, ThePictureTakesTheNarrowerWidthUpTo1200) {
    struct Case {
        int details;
        int frame;
        std::optional<int> width;
    };
    const std::vector<Case> cases = {
        {900, 880, 880}, {0, 700, 700},   {900, 1, 900},           {900, 0, 900},
        {1, 700, std::nullopt}, {0, 1, std::nullopt}, {0, 0, std::nullopt}, {1500, 1500, 1200},
        {2, 2000, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(example_target_width(c.details, c.frame), c.width) << c.details << " / " << c.frame;
    }
}

TEST(OverlaySetupRules, ThePictureKeepsItsProportions) {
    struct Case {
        std::optional<int> given;
        int details;
        int frame;
        int picture_w;
        int picture_h;
        std::optional<PixelSize> size;
    };
    const std::vector<Case> cases = {
        // No readable size: half as high as wide.
        {std::nullopt, 900, 880, 0, 0, PixelSize{880, 440}},
        {std::nullopt, 900, 880, 1600, 0, PixelSize{880, 440}},
        {std::nullopt, 1500, 1500, 1600, 900, PixelSize{1200, 675}},
        // A width given is taken as it is, past the cap; 0 counts as none.
        {1500, 0, 0, 1600, 900, PixelSize{1500, 844}},
        {0, 900, 880, 1600, 900, PixelSize{880, 495}},
        {std::nullopt, 1, 700, 1600, 900, std::nullopt},
        // Never flat.
        {std::nullopt, 10, 10, 1000, 1, PixelSize{10, 1}},
    };
    for (const Case& c : cases) {
        const auto size =
            example_target_size(c.given, c.details, c.frame, example_aspect_ratio(c.picture_w, c.picture_h));
        ASSERT_EQ(size.has_value(), c.size.has_value()) << c.details << " / " << c.frame;
        if (size) {
            EXPECT_EQ(size->width, c.size->width);
            EXPECT_EQ(size->height, c.size->height);
        }
    }
}

TEST(OverlaySetupRules, ThePictureRendersAtTheRenderScaleWithScaledCorners) {
    struct Case {
        double scale;
        ExampleRender render;
    };
    const std::vector<Case> cases = {
        {1.0, {{1200, 675}, 6}},
        {1.25, {{1500, 844}, 8}},   // 843.75, and a radius of 7.5 going to the even 8
        {1.5, {{1800, 1012}, 9}},   // 1012.5 goes to the even 1012
        {2.5, {{3000, 1688}, 15}},  // 1687.5 goes to the even 1688
    };
    for (const Case& c : cases) {
        EXPECT_EQ(example_render({1200, 675}, c.scale), c.render) << c.scale;
    }
    EXPECT_EQ(example_render({1, 1}, 1.0).pixels, (PixelSize{1, 1}));
}

TEST(OverlaySetupRules, ThePanelsWidthGivesTheWrapWidths) {
    struct Case {
        int raw;
        double scale;
        DetailsWraps wraps;
    };
    const std::vector<Case> cases = {
        {1000, 1.25, {800, 760, 950}},
        {230, 1.0, {230, 200, 200}},
        // 500.5 goes to the even 500: the same logical width as 1000.
        {1000, 2.0, {500, 460, 920}},
        {1001, 2.0, {500, 460, 921}},
        // No usable width, or no usable scale.
        {0, 1.0, {0, 200, 200}},
        {1000, 0.0, {1000, 960, 1000}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(details_wraps(c.raw, c.scale), c.wraps) << c.raw << " at " << c.scale;
    }
    EXPECT_EQ(fallback_text_wrap(0, 0), 200);
    EXPECT_EQ(fallback_text_wrap(1, 900), 860);
    EXPECT_EQ(fallback_text_wrap(950, 900), 950);
}

TEST(OverlaySetupRules, TheFontGrowsWithTheAssetScaleAndTheDpiAbove125) {
    struct Case {
        double asset;
        double dpi;
        int size;
    };
    const std::vector<Case> cases = {{1.0, 1.0, -16}, {1.0, 1.25, -16}, {1.0, 1.5, -19}, {1.25, 2.0, -32},
                                     {1.6, 1.75, -36}, {0.01, 1.0, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(description_font_size(c.asset, c.dpi), c.size) << c.asset << " / " << c.dpi;
    }
}

TEST(OverlaySetupRules, TheLineEstimateBreaksAtSpacesAndCutsLongWordsAfterABreak) {
    // Every character, the space included, 10 pixels wide; a wrap width of 100.
    const MeasureWidth ten_each = [](const QString& text) { return 10 * static_cast<int>(text.toUcs4().size()); };
    struct Case {
        const char* text;
        int lines;
    };
    const std::vector<Case> cases = {
        {"four four four", 2},
        {"ab abcdefghijklmnopqrstuvwxy", 4},
        {"abcdefghijklmnopqrstuvwxy", 1},
        {"a\n\nb", 3},
        {"", 1},
        {"a\n", 1},
        // Two spaces make an empty word, which still takes its space.
        {"abcd  abcd", 1},
        {"abcde  abcd", 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(estimate_wrapped_line_count(QString::fromUtf8(c.text), 100, ten_each), c.lines) << c.text;
    }
}

TEST(OverlaySetupRules, TheHeightIsTwoToTwelveLines) {
    const std::vector<std::pair<int, int>> cases = {{0, 2}, {1, 2}, {2, 2}, {5, 5}, {12, 12}, {20, 12}};
    for (const auto& [lines, height] : cases) EXPECT_EQ(description_height_lines(lines), height) << lines;
}

TEST(OverlaySetupRules, TheSetupButtonOffersARepeatOnceSaved) {
    EXPECT_EQ(overlay_setup_keys(false).setup_button, "check_overlay_setup");
    EXPECT_EQ(overlay_setup_keys(true).setup_button, "check_overlay_repeat");
    EXPECT_EQ(overlay_setup_keys(true).title, "check_overlay_setup") << "the title keeps its first label";
}

}  // namespace
}  // namespace overlay_setup_rules_test
