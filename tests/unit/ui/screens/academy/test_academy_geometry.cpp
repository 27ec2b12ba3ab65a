// The academy screen's sizes and text fitting, by tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <tuple>

#include <QFont>
#include <QFontMetricsF>

#include <nlohmann/json.hpp>

#include "fixtures/qt_app.h"
#include "fixtures/temp_dir.h"
#include "fixtures/test_paths.h"
#include "ui/foundation/canvas.h"
#include "ui/foundation/stars.h"
#include "ui/screens/academy/academy_geometry.h"

namespace test_academy_geometry {

namespace as = quelvar::ui::academy_screen;
using as::ScaleFactors;

// px multiplies by the asset scale and, above a system scale of 1.25, also by that scale divided
// by 1.25.
TEST(AcademyGeometry, ProgressScaleRoundsHalvesToEvenAndCountsTheOsDpiOnlyAbove125) {
    struct Case {
        double asset, dpi, value;
        int expected;
    };
    // 2 * 1.25 = 2.5 goes down to the even 2, and 30 * 1.25 = 37.5 goes up to the even 38. At
    // system scale 1.5 the extra factor is 1.2, so 77 gives 92.4 and then 92. A value of 0 still
    // gives 1 pixel.
    for (const Case c : {Case{1.25, 1.0, 2, 2}, Case{1.25, 1.0, 4, 5}, Case{1.25, 1.0, 30, 38}, Case{1.25, 1.25, 30, 38},
                         Case{1.0, 1.25, 30, 30}, Case{1.0, 1.5, 30, 36}, Case{1.0, 1.5, 77, 92}, Case{1.0, 1.0, 0, 1},
                         Case{1.875, 2.0, 0, 1}, Case{1.875, 1.0, 56, 105}}) {
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ((ScaleFactors{c.asset, c.dpi}.px(c.value)), c.expected) << c.asset << " " << c.dpi << " " << c.value;
    }
}

TEST(AcademyGeometry, DescriptionFontPixels) {
    // The results fit a base of 17 pixels scaled as px does: system scale 2.0 gives 17 * 1.6 =
    // 27.2, so 27.
    EXPECT_EQ(as::description_font_pixels({1.0, 1.0}), 17);
    EXPECT_EQ(as::description_font_pixels({1.0, 1.25}), 17);
    EXPECT_EQ(as::description_font_pixels({1.0, 1.5}), 20);
    EXPECT_EQ(as::description_font_pixels({1.0, 2.0}), 27);
    EXPECT_EQ(as::description_font_pixels({1.25, 1.0}), 21);
}

TEST(AcademyGeometry, HexColoursTakeLeadingHashesAndRefuseShortOnes) {
    EXPECT_EQ(quelvar::ui::parse_hex_color("#2a1800"), QColor(42, 24, 0, 255));
    EXPECT_EQ(quelvar::ui::parse_hex_color("##486581"), QColor(72, 101, 129, 255));
    EXPECT_EQ(quelvar::ui::parse_hex_color("#F5A623"), QColor(245, 166, 35, 255));
    // Three digits are refused and not widened to six as in CSS, so the caller gets an empty
    // optional.
    EXPECT_FALSE(quelvar::ui::parse_hex_color("#abc").has_value());
}

TEST(AcademyGeometry, TheWorkedExampleOfTheTrack) {
    as::IllustrationInputs in;
    in.screen_width = 1000;
    // A canvas width of 0 means there is no layout yet, so the width comes from the screen: 1000
    // gives 968.
    in.canvas_width = 0;
    in.completed_ratio = 0.5;
    const as::IllustrationGeometry g = as::illustration_geometry(in, {1.0, 1.0});
    EXPECT_EQ(g.width, 968);
    // The track follows from the width and the padding: 968 - 2 * 77 = 814 wide, from 77 to 891,
    // where the hat is centred. Half done puts the avatar at 77 + 407 = 484.
    EXPECT_EQ(g.bar_side_padding, 77);
    EXPECT_EQ(g.bar_width, 814);
    EXPECT_DOUBLE_EQ(g.bar_left, 77.0);
    EXPECT_DOUBLE_EQ(g.hat_center_x, 891.0);
    EXPECT_EQ(g.bar_top, 24);
    EXPECT_EQ(g.bar_bottom, 54);
    EXPECT_EQ(g.avatar_size, 103);
    EXPECT_EQ(g.avatar_pad, 5);
    EXPECT_EQ(g.border_px, 6);
    EXPECT_DOUBLE_EQ(g.avatar_r, 51.5);
    EXPECT_DOUBLE_EQ(g.avatar_center_x, 484.0);
    EXPECT_DOUBLE_EQ(g.avatar_center_y, 75.5);
    // 25.6 has no exact binary form, hence the tolerance; the other fractional results are whole
    // or half pixels.
    EXPECT_NEAR(g.hat_center_y, 25.6, 1e-9);
    EXPECT_EQ(g.image_width, 968);
    EXPECT_EQ(g.image_height, 415);
    EXPECT_EQ(g.image_top, 114);
    EXPECT_DOUBLE_EQ(g.image_left, 0.0);
    // The picture's top plus its height: 114 + 415.
    EXPECT_EQ(g.canvas_height, 529);
    EXPECT_EQ(g.hat_max_width, 80);
    EXPECT_EQ(g.hat_max_height, 78);
}

TEST(AcademyGeometry, TheTrackBeforeLayoutAndOnTheDiploma) {
    as::IllustrationInputs in;
    in.screen_width = 1;
    in.canvas_width = 1;
    in.completed_ratio = 0.3;
    // A width of 1 is what a widget may report before layout; it counts as unknown for both screen
    // and canvas, and a fixed width stands in.
    EXPECT_EQ(as::illustration_geometry(in, {1.0, 1.0}).width, 813);
    in.is_finalize = true;
    const auto diploma = as::illustration_geometry(in, {1.0, 1.0});
    // The flag wins over the 0.3 still set in the inputs, so the avatar stands exactly under the
    // hat.
    EXPECT_DOUBLE_EQ(diploma.completed_ratio, 1.0);
    EXPECT_DOUBLE_EQ(diploma.avatar_center_x, diploma.hat_center_x);
    EXPECT_EQ(diploma.end_y_offset_px, 10);
    // A wide canvas keeps the picture at its widest.
    in.canvas_width = 1500;
    EXPECT_EQ(as::illustration_geometry(in, {1.0, 1.0}).image_width, 1100);
}

TEST(AcademyGeometry, PicturesFitTheirBox) {
    // The height is the tighter limit: 471 / 1024 leaves 706.5 of the width, which is cut to 706
    // and not rounded.
    EXPECT_EQ(as::fit_truncated({1536, 1024}, {1100, 471}), QSize(706, 471));
    EXPECT_EQ(as::fit_truncated({100, 50}, {1100, 471}), QSize(942, 471));  // enlarged
    EXPECT_EQ(as::fit_rounded({400, 300}, {104, 104}), QSize(104, 78));
    // The height would come to 0.01 pixel; a side never falls below 1, so that even a thin strip
    // stays visible.
    EXPECT_EQ(as::fit_rounded({1000, 1}, {10, 10}), QSize(10, 1));
}

TEST(AcademyGeometry, EaseAndCollectScales) {
    EXPECT_NEAR(quelvar::ui::star_ease_out_back(0.0), 0.0, 1e-12);
    EXPECT_NEAR(quelvar::ui::star_ease_out_back(1.0), 1.0, 1e-12);
    // The curve runs past its end value before settling at 1.0, which makes a star swell and then
    // shrink back.
    EXPECT_GT(quelvar::ui::star_ease_out_back(0.58), 1.09);
    // Scales after each twelfth of a star's animation, peaking at 1.08 in step 7. They are written
    // to two decimals, so the tolerance is a little over half of the last one.
    const double expected[] = {0.48, 0.69, 0.85, 0.96, 1.03, 1.07, 1.08, 1.07, 1.05, 1.03, 1.01};
    for (int step = 1; step <= 11; ++step)
        EXPECT_NEAR(quelvar::ui::star_collect_scale(step / 12.0), expected[step - 1], 0.006) << step;
}

TEST(AcademyGeometry, CollectFramesAndSound) {
    const auto frames = as::star_collect_frames(1, 3);
    // Stops here on a wrong count, since front() and back() on an empty vector would be undefined.
    ASSERT_EQ(frames.size(), 24u);
    EXPECT_DOUBLE_EQ(frames.front(), 1.0 + 1.0 / 12);
    EXPECT_DOUBLE_EQ(frames.back(), 3.0);
    EXPECT_TRUE(as::star_collect_frames(2, 2).empty());
    EXPECT_TRUE(as::star_collect_frames(5, 3).empty());  // 5 clamps to 3
    // Both ends are clamped to 0 to 3, so -1 to 9 becomes three whole stars of twelve frames.
    EXPECT_EQ(as::star_collect_frames(-1, 9).size(), 36u);
    EXPECT_EQ(as::collect_sound_file(0, 1), "app_collect_1star.wav");
    // The number in the file name is the count of stars gained, 3 - 1 = 2, and not the total
    // reached.
    EXPECT_EQ(as::collect_sound_file(1, 3), "app_collect_2star.wav");
    EXPECT_EQ(as::collect_sound_file(0, 3), "app_collect_3star.wav");
}

// Every character is 10 pixels wide.
double tens(const QString& text) { return 10.0 * text.size(); }

TEST(AcademyGeometry, LineEstimates) {
    struct Case {
        const char* text;
        double wrap;
        int lines;
    };
    for (const Case c : {Case{"", 100, 1}, Case{"one\n\ntwo", 100, 3}, Case{"one\n", 100, 1},
                         Case{"abcdefghijklmnopqrstuvwxyz", 100, 1},   // a first word is taken whole
                         Case{"a abcdefghijklmnopqrstuvwxyz", 100, 4},  // after a short word it is cut: 1 + 2 + 1
                         Case{"aaaa bbbb cccc", 100, 2}, Case{"aaaa bbbb", 90, 1}, Case{"aaaa  bbbb", 90, 2},
                         Case{"one\r\ntwo\rthree", 100, 3}}) {
        EXPECT_EQ(as::estimate_wrapped_lines(QString::fromUtf8(c.text), c.wrap, tens), c.lines) << c.text;
    }
}

// The line count the search finds is the one measuring every line a word longer than the last
// gives: for the academy's lesson texts in every shipped language, at two fonts and from a
// narrow star-condition column to a wide description.
TEST(AcademyGeometryFault, TheLineCountIsTheOneMeasuringEachLongerLineGives) {
    // Font metrics need a running application object.
    quelvar::testing::ensure_qapplication();
    // The slow reference: it measures the whole candidate line again for each word added, which is
    // plain enough to check the search against.
    const auto by_each_longer_line = [](const QString& text, double wrap, const as::TextMeasure& measure) {
        int lines = 0;
        for (const QString& paragraph : as::geometry_detail::paragraphs(text)) {
            QString current;
            for (const QString& word : paragraph.split(QLatin1Char(' '))) {
                const QString candidate = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
                // A word that starts a paragraph is never measured by itself, so it stays whole
                // however wide it is.
                if (!current.isEmpty() && measure(candidate) > wrap) {
                    ++lines;
                    current = word;
                    // Stops at one character, which cannot be cut further even if it is wider than
                    // the wrap.
                    while (current.size() > 1) {
                        const double w = measure(current);
                        if (w <= wrap) break;
                        ++lines;
                        // Drops the share of characters that should fit by average width. At least
                        // one goes each time, so the loop ends even when the share rounds down to
                        // 0.
                        current = current.mid(
                            std::max<qsizetype>(1, static_cast<qsizetype>(current.size() * wrap / std::max(w, 1.0))));
                    }
                } else {
                    current = candidate;
                }
            }
            // Counts the line still open at the paragraph's end, which also gives an empty
            // paragraph its one line.
            ++lines;
        }
        return std::max(1, lines);
    };
    const auto shipped = nlohmann::json::parse(quelvar::testing::read_file(
        std::filesystem::path(quelvar::test_paths::app_source_dir()).parent_path().parent_path() / "assets" /
        "localization.json"));
    int texts = 0;
    for (const auto& [language, table] : shipped.items()) {
        // Entries that are not tables of texts are passed over.
        if (!table.is_object()) continue;
        for (const auto& [key, value] : table.items()) {
            if (!key.starts_with("academy_lesson_") || !value.is_string()) continue;
            const QString text = QString::fromStdString(value.get<std::string>());
            ++texts;
            for (const int pixels : {13, 18}) {
                QFont font;
                font.setPixelSize(pixels);
                const QFontMetricsF metrics(font);
                // Holds `metrics` by reference, so it may only be used within this turn of the
                // loop.
                const as::TextMeasure measure = [&](const QString& line) { return metrics.horizontalAdvance(line); };
                for (const double wrap : {96.0, 180.5, 420.0, 640.0}) {
                    EXPECT_EQ(as::estimate_wrapped_lines(text, wrap, measure), by_each_longer_line(text, wrap, measure))
                        << language << " " << key << ", " << pixels << " px, wrap " << wrap;
                }
            }
        }
    }
    // Without this the test would pass with nothing compared if the key prefix stopped matching.
    EXPECT_GT(texts, 100);
}

TEST(AcademyGeometry, HeightsOfTheDescriptionAndTheLabels) {
    // The count is held between 4 and 9 lines, so a short text keeps some room and a long one
    // stops growing.
    for (const auto& [count, lines] : {std::pair{0, 4}, {1, 4}, {4, 4}, {6, 6}, {9, 9}, {12, 9}})
        EXPECT_EQ(as::description_height_lines(count), lines) << count;
    for (const auto& [n, height] : {std::pair{1, 22}, {2, 38}, {3, 56}, {4, 74}})
        EXPECT_EQ(as::wrapped_label_height(n, false), height) << n;
    // With the flag set, three lines take 1 pixel instead of 56.
    EXPECT_EQ(as::wrapped_label_height(3, true), 1);
    EXPECT_EQ(as::details_wrap_width(0), 220);
    // Takes the result of the call before it: an unknown width of 0 gives 220 and then 120, as
    // 1000 gives 952 and then 309.
    EXPECT_EQ(as::star_condition_wrap_width(220), 120);
    EXPECT_EQ(as::details_wrap_width(1000), 952);
    EXPECT_EQ(as::star_condition_wrap_width(952), 309);
}

TEST(AcademyGeometry, DescriptionMarkup) {
    using as::RunStyle;
    using Runs = std::vector<as::DescriptionRun>;
    // Reads the literals as UTF-8, which the bullet mark needs.
    const auto runs = [](const char* text) { return as::description_runs(QString::fromUtf8(text)); };
    EXPECT_EQ(runs("a <b>bold</b> word"),
              (Runs{{"a ", RunStyle::plain}, {"bold", RunStyle::bold}, {" word", RunStyle::plain}}));
    EXPECT_EQ(runs("<accent_bold>x</accent_bold><accent>y</accent>"),
              (Runs{{"x", RunStyle::accent_bold}, {"y", RunStyle::accent}}));
    // The inner tags of a nested run stay visible.
    EXPECT_EQ(runs("<b>a <accent>b</accent></b>"), (Runs{{"a <accent>b</accent>", RunStyle::bold}}));
    // Across a line break only a whole piece framed by the tags is styled.
    EXPECT_EQ(runs("<b>one\ntwo</b>"), (Runs{{"one\ntwo", RunStyle::bold}}));
    // With text before the tag the piece is no longer framed by it, so the tags stay in the text
    // as written.
    EXPECT_EQ(runs("x <b>one\ntwo</b>"), (Runs{{"x <b>one\ntwo</b>", RunStyle::plain}}));
    // Both `<bullet>` and `<bullet/>` become a mark with a space after it, but the form with a
    // space inside the tag is left as text.
    EXPECT_EQ(runs("<bullet>a<bullet/>b <bullet />"),
              (Runs{{"\u2022 ", RunStyle::bullet}, {"a", RunStyle::plain}, {"\u2022 ", RunStyle::bullet},
                    {"b <bullet />", RunStyle::plain}}));
    // Unknown tags and a tag that is never closed stay visible, so faulty markup loses no words.
    EXPECT_EQ(runs("<i>x</i> <b>open"), (Runs{{"<i>x</i> <b>open", RunStyle::plain}}));
    EXPECT_EQ(as::description_measure_text(QStringLiteral("<bullet/>go <b>fast</b>")), QStringLiteral("\u2022 go fast"));
}

// The text a description is measured by: its style tags dropped in one pass from the left, then
// its bullet tags made marks, as two pattern replacements over the whole text leave it.
TEST(AcademyTextFault, TheMeasuredDescriptionDropsItsTagsInOnePassFromTheLeft) {
    // In "<<b>b>" the inner tag goes and the "<b>" that is left stays, as the pass has already
    // gone by. "<bul<b>let>" becomes "<bullet>" in the first pass and a mark in the second. Nested
    // tags are all dropped here, although description_runs leaves the inner ones visible. The last
    // case has characters of two, three and four UTF-8 bytes around a tag, and ends in a lone "<".
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"", ""},
        {"plain words", "plain words"},
        {"<accent_bold>x</accent_bold> <accent>y</accent> <b>z</b>", "x y z"},
        {"<b>a <accent>b</accent></b>", "a b"},
        // What a dropped tag leaves joined is not looked at again.
        {"<acc<b>ent>x", "<accent>x"},
        {"<<b>b>", "<b>"},
        {"<bul<b>let>", "\u2022 "},
        {"<bullet>a<bullet/>b <bullet /> <bullet//>", "\u2022 a\u2022 b <bullet /> <bullet//>"},
        {"<B>x</B> <i>y</i> <b x> <b", "<B>x</B> <i>y</i> <b x> <b"},
        {"<accent_bol>x<accent_bold", "<accent_bol>x<accent_bold"},
        {"\u00e9<b>\u4e2d</b>\U0001F600<", "\u00e9\u4e2d\U0001F600<"},
    };
    for (const auto& [text, measured] : cases) {
        EXPECT_EQ(as::description_measure_text(QString::fromUtf8(text)), QString::fromUtf8(measured)) << text;
    }
}

}  // namespace test_academy_geometry
