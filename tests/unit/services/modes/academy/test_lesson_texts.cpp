// Lesson texts through a stub translation table: keys, fallbacks and the star conditions shown.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "services/modes/academy/catalogue.h"
#include "services/modes/academy/lesson_texts.h"

#include "unit/services/modes/academy/shipped_catalogue.h"

namespace {

namespace academy = quelvar::academy;
using nlohmann::ordered_json;

// A translation table as the program's `tr` answers: the key itself when nothing translates it.
academy::Translate table(std::map<std::string, std::string> texts) {
    // The map is moved into the closure, which then owns it and can be kept after this function
    // has returned.
    return [texts = std::move(texts)](const std::string& key) {
        const auto found = texts.find(key);
        // An empty text is answered with the key, just like an unknown one, so a caller recognises
        // a missing translation by getting its own key back.
        return found == texts.end() || found->second.empty() ? key : found->second;
    };
}

TEST(AcademyLessonTexts, LocalizationKeys) {
    // Id and field are put in small letters and the id is trimmed before they are joined, so "
    // Lesson_01 " with "TITLE" and 2 gives academy_lesson_01_title_2. A blank or null id, or an
    // empty field, gives an empty key instead of a broken one.
    const struct { ordered_json id, field; std::optional<std::int64_t> index; const char* want; } cases[] = {
        {" Lesson_01 ", "TITLE", {}, "academy_lesson_01_title"},
        {" Lesson_01 ", "TITLE", 2, "academy_lesson_01_title_2"},
        {"lesson_diploma", "completed_description", {}, "academy_lesson_diploma_completed_description"},
        {"", "title", {}, ""},
        {"   ", "title", {}, ""},
        {nullptr, "title", {}, ""},
        {"lesson_01", "", {}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(academy::get_academy_lesson_localization_key(c.id, c.field, c.index), c.want) << c.id.dump();
    }
}

TEST(AcademyLessonTexts, FallbacksAndTranslations) {
    const academy::Translate none = table({});
    // A null lesson is accepted by each getter: the title has a general word to fall back on, the
    // other texts are empty.
    EXPECT_EQ(academy::get_academy_lesson_title(none, nullptr), "Academy");
    EXPECT_EQ(academy::get_academy_lesson_description(none, nullptr), "");
    EXPECT_EQ(academy::get_academy_lesson_goal_text(none, nullptr), "");
    EXPECT_TRUE(academy::get_academy_lesson_star_conditions(none, nullptr).empty());

    // Has no title on purpose, so that the last fallback can be reached, and blanks around its
    // description to show the trimming.
    const ordered_json lesson = {{"lesson_id", "lesson_x"}, {"description", " Plain "}, {"goal_text", "Goal"}};
    EXPECT_EQ(academy::get_academy_lesson_title(table({{"academy_lesson_x_title", "Translated"}}), lesson), "Translated");
    EXPECT_EQ(academy::get_academy_lesson_title(none, lesson), "Academy");
    // A translation equal to the key, or empty everywhere, is no translation.
    EXPECT_EQ(academy::get_academy_lesson_title(table({{"academy_lesson_x_title", "academy_lesson_x_title"}}), lesson), "Academy");
    EXPECT_EQ(academy::get_academy_lesson_title(table({{"academy_lesson_x_title", ""}}), lesson), "Academy");
    // A title that is present but blank gives an empty text; the general word is for a lesson with
    // no title field.
    EXPECT_EQ(academy::get_academy_lesson_title(none, {{"title", "   "}}), "");

    const academy::Translate both = table({{"academy_lesson_x_description", "Desc"},
                                           {"academy_lesson_x_completed_description", "Done desc"}});
    EXPECT_EQ(academy::get_academy_lesson_description(both, lesson), "Desc");
    EXPECT_EQ(academy::get_academy_lesson_description(both, lesson, true), "Done desc");
    // The completed text has no translation here, and the fallback is the lesson's own
    // description, trimmed, not the translated ordinary one.
    EXPECT_EQ(academy::get_academy_lesson_description(table({{"academy_lesson_x_description", "Desc"}}), lesson, true),
              "Plain");
    EXPECT_EQ(academy::get_academy_lesson_goal_text(none, lesson), "Goal");
    EXPECT_EQ(academy::tr_fallback(both, "  ", "fb"), "fb");
}

TEST(AcademyLessonTexts, StarConditionIndexes) {
    // The six rules give two indexes: the second 3 is a duplicate, and 0, a word and a bare string
    // award nothing.
    const ordered_json rules = {{"lesson_id", "l"},
                                {"star_rules", {{{"awards_stars", 1}}, {{"awards_stars", 3}}, {{"awards_stars", 3}},
                                                {{"awards_stars", 0}}, {{"awards_stars", "lots"}}, "not a rule"}},
                                {"star_conditions", {"one", "two", "three"}}};
    EXPECT_EQ(academy::get_academy_lesson_star_condition_indexes(rules), (std::vector<std::int64_t>{1, 3}));
    const academy::Translate tr = table({{"academy_l_star_condition_3", "Third"}});
    // Index 1 has no translation and takes the first text of the lesson, while index 3 takes its
    // translation over "three". No rule awards 2 stars, so "two" is not shown.
    EXPECT_EQ(academy::get_academy_lesson_star_conditions(tr, rules), (std::vector<std::string>{"one", "Third"}));

    // Without rules the texts themselves are counted after blank ones are dropped, so "b" stands
    // third in the array but gets index 2.
    const ordered_json texts_only = {{"lesson_id", "l"}, {"star_conditions", {"a", "   ", "b"}}};
    EXPECT_EQ(academy::get_academy_lesson_star_condition_indexes(texts_only), (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(academy::get_academy_lesson_star_conditions(table({}), texts_only), (std::vector<std::string>{"a", "b"}));
    // The index is the star value itself, so 5 is kept even though it is the only rule and there
    // are no texts.
    EXPECT_EQ(academy::get_academy_lesson_star_condition_indexes({{"star_rules", {{{"awards_stars", 5}}}}}),
              (std::vector<std::int64_t>{5}));
}

TEST(AcademyLessonTexts, ShippedLessonWithoutTranslations) {
    const ordered_json& catalogue = quelvar::testing::shipped_academy_catalogue();
    const ordered_json* lesson = academy::get_academy_lesson_by_id(catalogue, "lesson_01");
    // Fatal, because the lesson is dereferenced on the lines below.
    ASSERT_NE(lesson, nullptr);
    EXPECT_EQ(academy::get_academy_lesson_title(table({}), *lesson), "Missing localized title: lesson_01");
    // Only the first placeholder names the lesson; the other two are the shared constant, so the
    // list keeps its three entries even without translations.
    EXPECT_EQ(academy::get_academy_lesson_star_conditions(table({}), *lesson),
              (std::vector<std::string>{"Missing localized star condition: lesson_01", academy::ACADEMY_MISSING_STAR_CONDITION,
                                        academy::ACADEMY_MISSING_STAR_CONDITION}));
    EXPECT_EQ(academy::get_academy_lesson_star_conditions(
                  table({}), *academy::get_academy_lesson_by_id(catalogue, "lesson_diploma")).size(),
              3u);
}

}  // namespace
