// The academy screen's refresh decisions, by tables.
#include <gtest/gtest.h>

#include "app/screens/academy/academy_screen_rules.h"
#include "fixtures/temp_dir.h"
#include "ui/foundation/theme.h"

namespace test_academy_screen_rules {

namespace rules = quelvar::app::academy_screen;
namespace theme = quelvar::ui::theme;
using json = nlohmann::ordered_json;
using rules::ButtonColours;

// Calls the rule functions with plain values and compares what they return, with no hub, window or
// event loop; only the last test needs files on disk. The rules build on each other: a text key
// picks colours that the button looks then show or override, and picture names come first as an
// ordered list, then as spellings with other extensions, then as a file found. The tables lean on
// boundary values such as the last lesson, a missing status or a star count out of range. s()
// turns the theme's constants into the owned strings that ButtonColours is compared with.
std::string s(std::string_view v) { return std::string(v); }

TEST(AcademyScreenRules, ButtonColoursByTextKey) {
    const ButtonColours green{s(theme::GREEN), s(theme::GREEN_HOVER)};
    const ButtonColours blue{s(theme::BTN_BLUE), s(theme::BTN_BLUE_HOVER)};
    const ButtonColours gray{s(theme::BTN_GRAY), s(theme::BTN_GRAY_HOVER)};
    struct Case {
        const char* key;
        ButtonColours start, next;
    };
    // The two diploma keys and the repeat key give both buttons one colour. Other keys, even one
    // such as academy_btn_next that is not a start text, fall back to a green Start beside a gray
    // Next.
    for (const Case& c : {Case{"academy_btn_claim_diploma", green, green}, Case{"academy_btn_improve_diploma", blue, blue},
                          Case{"academy_btn_repeat", blue, blue}, Case{"academy_btn_start", green, gray},
                          Case{"academy_btn_next", green, gray}}) {
        EXPECT_EQ(rules::start_button_colours(c.key), c.start) << c.key;
        EXPECT_EQ(rules::next_button_colours(c.key), c.next) << c.key;
    }
}

TEST(AcademyScreenRules, ButtonStates) {
    EXPECT_FALSE(rules::prev_button_look("Previous", 0).enabled);
    EXPECT_TRUE(rules::prev_button_look("Previous", 1).enabled);

    // The last argument is a hover colour handed in; the disabled look further down returns it
    // unchanged.
    const auto start = rules::start_button_look("Repeat lesson", "academy_btn_repeat", true, "x");
    EXPECT_TRUE(start.enabled);
    EXPECT_EQ(start.fill, theme::BTN_BLUE);
    EXPECT_EQ(start.text_color, "white");
    // Disabled: the disabled grey whatever the key, the hover left as it was.
    const auto locked = rules::start_button_look("Claim diploma", "academy_btn_claim_diploma", false, "#123456");
    EXPECT_FALSE(locked.enabled);
    EXPECT_EQ(locked.fill, theme::BTN_DISABLED);
    EXPECT_EQ(locked.hover, "#123456");
    EXPECT_EQ(locked.text_color, "white");

    // Next turns gray in both fill and hover when disabled, though this key would make it green.
    // Start differs: it takes BTN_DISABLED and keeps the hover it was given.
    const auto next_off = rules::next_button_look("Claim diploma", "academy_btn_claim_diploma", false);
    EXPECT_EQ(next_off.fill, theme::BTN_GRAY);
    EXPECT_EQ(next_off.hover, theme::BTN_GRAY_HOVER);
    EXPECT_EQ(rules::next_button_look("Claim diploma", "academy_btn_claim_diploma", true).fill, theme::GREEN);
}

TEST(AcademyScreenRules, NextFollowsTheContextAndWaitsForTheStarCollect) {
    struct Case {
        std::optional<bool> context;
        int index, count;
        bool animating, enabled;
    };
    // A context value decides by itself, but a running animation overrides even true. Without one
    // the position decides: index 8 of 10 has a lesson after it, index 9 is the last, and 0 of 0
    // must not count as having a next one.
    for (const Case& c : {Case{true, 0, 10, false, true}, Case{false, 0, 10, false, false}, Case{true, 0, 10, true, false},
                          Case{std::nullopt, 8, 10, false, true}, Case{std::nullopt, 9, 10, false, false},
                          Case{std::nullopt, 0, 0, false, false}}) {
        EXPECT_EQ(rules::next_button_enabled(c.context, c.index, c.count, c.animating), c.enabled)
            << c.index << "/" << c.count << " animating " << c.animating;
    }
}

TEST(AcademyScreenRules, MetRowsLoseTheirStarPrefix) {
    const std::string text(theme::TEXT), subtle(theme::SUBTLE_TEXT);
    using Rows = std::vector<rules::GoalRow>;
    // ASCII and full-width colons, blanks around; no prefix; fewer statuses than conditions.
    EXPECT_EQ(rules::goal_rows({"\u2605: Top 10", " \u2605\u2605 \uFF1A Top 5", "Win"}, {true, true, true}, false, 0),
              (Rows{{"\u2713 Top 10", subtle}, {"\u2713 Top 5", subtle}, {"\u2713 Win", subtle}}));
    // The prefix also goes when no colon follows the stars. Only the first status exists, so the
    // second and third conditions count as not met: they keep their stars and the normal text
    // colour.
    EXPECT_EQ(rules::goal_rows({"\u2605 Top 10", "\u2605\u2605 Top 5", "\u2605\u2605\u2605 Win"}, {true}, false, 0),
              (Rows{{"\u2713 Top 10", subtle}, {"\u2605\u2605 Top 5", text}, {"\u2605\u2605\u2605 Win", text}}));
    // The diploma counts its stored stars, whatever the statuses say.
    EXPECT_EQ(rules::goal_rows({"a", "b", "c"}, {false, false, true}, true, 2),
              (Rows{{"\u2713 a", subtle}, {"\u2713 b", subtle}, {"c", text}}));
    // Every condition gets a row; the screen shows the first three.
    EXPECT_EQ(rules::goal_rows({"a", "b", "c", "d"}, {}, false, 0).size(), 4u);
    EXPECT_TRUE(rules::goal_rows({}, {true}, false, 0).empty());
    // Only stars at the start are a prefix; one inside the text leaves it untouched.
    EXPECT_EQ(rules::strip_star_prefix("Star \u2605 inside"), "Star \u2605 inside");
}

TEST(AcademyScreenRules, WhichPendingGainPlays) {
    const auto gain = [](const char* text, std::string_view lesson) {
        return rules::pending_star_collect(json::parse(text), lesson);
    };
    // The id matches once its blanks are trimmed, and 1 to 3 is a gain, so both ends come back as
    // they were given.
    EXPECT_EQ(gain(R"({"lesson_id": " lesson_01 ", "from_stars": 1, "to_stars": 3})", "lesson_01"),
              (rules::StarCollect{1, 3}));
    // A missing from_stars counts as 0 and the text "2" as a number, which makes this a gain from
    // 0 to 2.
    EXPECT_EQ(gain(R"({"lesson_id": "lesson_01", "to_stars": "2"})", "lesson_01"), (rules::StarCollect{0, 2}));
    EXPECT_FALSE(gain(R"({"lesson_id": "lesson_02", "from_stars": 0, "to_stars": 3})", "lesson_01"));
    EXPECT_FALSE(gain(R"({"lesson_id": "lesson_01", "from_stars": 2, "to_stars": 2})", "lesson_01"));
    // Null is what the presenter leaves in the hub once it has taken a record, so it must mean
    // nothing to play and must not throw.
    EXPECT_FALSE(gain("null", "lesson_01"));
}

TEST(AcademyScreenRules, ACollectGoesOnOnlyForItsOwnLesson) {
    // The arguments are two pairs: whether a collect runs and for which lesson, then whether the
    // screen has a lesson and which. It goes on only if both hold and the ids are equal.
    EXPECT_TRUE(rules::star_collect_goes_on(true, "lesson_01", true, "lesson_01"));
    EXPECT_FALSE(rules::star_collect_goes_on(true, "lesson_01", true, "lesson_02"));
    EXPECT_FALSE(rules::star_collect_goes_on(true, "lesson_01", false, ""));
    EXPECT_FALSE(rules::star_collect_goes_on(false, "", true, "lesson_01"));
}

TEST(AcademyScreenRules, LessonNumbersAndDiplomaStars) {
    EXPECT_EQ(rules::lesson_number_text(json(3)), "3");
    // Zero, an empty text and null all count as no number and show a question mark.
    EXPECT_EQ(rules::lesson_number_text(json(0)), "?");
    EXPECT_EQ(rules::lesson_number_text(json("")), "?");
    EXPECT_EQ(rules::lesson_number_text(json()), "?");
    // The count is held between 0 and 3, the range of the diploma pictures: 5 becomes 3 and -2
    // becomes 0. A fraction is cut, not rounded, so 2.7 gives 2.
    EXPECT_EQ(rules::diploma_picture_stars(json(5)), 3);
    EXPECT_EQ(rules::diploma_picture_stars(json(2.7)), 2);
    EXPECT_EQ(rules::diploma_picture_stars(json()), 0);
    EXPECT_EQ(rules::diploma_picture_stars(json(-2)), 0);
}

TEST(AcademyScreenRules, PictureCandidatesInOrder) {
    using Names = std::vector<std::string>;
    // The order is the preference: the diploma for the star count, then the placeholder id, then
    // the lesson number. With 0 stars, as in the next check, the diploma name drops out.
    EXPECT_EQ(rules::lesson_picture_candidates(true, 2, "", "academy_11", "10"),
              (Names{"diploma_2.png", "academy_11.png", "academy_10.png"}));
    EXPECT_EQ(rules::lesson_picture_candidates(true, 0, "", "academy_11", "10"), (Names{"academy_11.png", "academy_10.png"}));
    // Only the diploma lesson looks for diploma pictures.
    EXPECT_EQ(rules::lesson_picture_candidates(false, 3, " intro.jpg ", "", "007"), (Names{"intro.jpg", "academy_07.png"}));
    EXPECT_EQ(rules::lesson_picture_candidates(false, 0, "", "", "3"), (Names{"academy_03.png"}));
    // Two digits are a minimum, so a longer number is not cut.
    EXPECT_EQ(rules::lesson_picture_candidates(false, 0, "", "", "123"), (Names{"academy_123.png"}));
    // The question mark is what lesson_number_text gives for an unknown number; it must not become
    // a file name.
    EXPECT_TRUE(rules::lesson_picture_candidates(false, 0, "", "", "?").empty());

    // The name as written comes first. Its extension is compared without regard to case, so .jpg
    // is not offered again beside .JPG.
    EXPECT_EQ(rules::candidate_file_names("intro.JPG"), (Names{"intro.JPG", "intro.png", "intro.jpeg"}));
    EXPECT_EQ(rules::candidate_file_names("intro"), (Names{"intro", "intro.png", "intro.jpg", "intro.jpeg"}));
    // A leading dot starts the name, not an extension, so all three extensions are appended to the
    // whole of it.
    EXPECT_EQ(rules::candidate_file_names(".hidden"), (Names{".hidden", ".hidden.png", ".hidden.jpg", ".hidden.jpeg"}));
}

TEST(AcademyScreenRules, PicturesAreFoundUnderOtherExtensions) {
    quelvar::testing::TempDir dir;
    // The contents are plain words, not pictures: the search goes by names on disk and decodes
    // nothing.
    quelvar::testing::write_file(dir / "academy_images/intro.png", "png");
    quelvar::testing::write_file(dir / "academy_images/academy_03.jpeg", "jpeg");
    std::filesystem::create_directories(dir / "academy_images/diploma_2.png");  // a folder is no picture
    const auto images = dir / "academy_images";
    // All spellings of one candidate are tried before the next candidate, so intro.png wins
    // although academy_03.jpeg would fit the second name.
    EXPECT_EQ(rules::resolve_lesson_picture(images, {"intro.jpg", "academy_03.png"}), images / "intro.png");
    EXPECT_EQ(rules::resolve_lesson_picture(images, {"diploma_2.png", "academy_03.png"}), images / "academy_03.jpeg");
    EXPECT_FALSE(rules::resolve_lesson_picture(images, {"missing.png"}).has_value());
}

}  // namespace test_academy_screen_rules
