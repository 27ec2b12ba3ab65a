// Questions asked of the academy record over the shipped catalogue: the answers the academy
// screen, the start and the graduation read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "services/modes/academy/catalogue.h"
#include "services/modes/academy/progress.h"
#include "services/modes/academy/queries.h"

#include "unit/services/modes/academy/shipped_catalogue.h"

namespace {

namespace academy = quelvar::academy;
using nlohmann::ordered_json;

const ordered_json& shipped_catalogue() { return quelvar::testing::shipped_academy_catalogue(); }

ordered_json completed(std::initializer_list<const char*> ids, int current = 0) {
    ordered_json list = ordered_json::array();
    for (const char* id : ids) list.push_back(id);
    return academy::get_normalized_academy_progress({{"completed_lesson_ids", list}, {"current_lesson_index", current}},
                                                    shipped_catalogue());
}

ordered_json nine_done(int current) {
    return completed({"lesson_01", "lesson_02", "lesson_03", "lesson_04", "lesson_05", "lesson_06", "lesson_07",
                      "lesson_08", "lesson_09"},
                     current);
}

TEST(AcademyQueries, LessonKeysAreTrimmedAndCaseCounts) {
    const ordered_json& cat = shipped_catalogue();
    ordered_json progress = completed({"lesson_03"});
    progress["lesson_star_counts"]["lesson_03"] = 2;
    progress["lesson_results"]["lesson_03"] = {{"reason", "WIN"}};
    const struct { ordered_json id; bool done; int stars; bool result; } cases[] = {
        {"lesson_03", true, 2, true},  {"  lesson_03 ", true, 2, true}, {"LESSON_03", false, 0, false},
        {"", false, 0, false},         {nullptr, false, 0, false},      {"lesson_04", false, 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(academy::is_academy_lesson_completed(cat, progress, c.id), c.done) << c.id.dump();
        EXPECT_EQ(academy::get_academy_lesson_star_count(cat, progress, c.id), c.stars) << c.id.dump();
        EXPECT_EQ(academy::get_academy_lesson_result(cat, progress, c.id).has_value(), c.result) << c.id.dump();
    }
}

TEST(AcademyQueries, StarCountsReadClamped) {
    const struct { ordered_json stored; int want; } cases[] = {{7, 3}, {-2, 0}, {"many", 0}, {"2", 2}, {nullptr, 0}};
    for (const auto& c : cases) {
        const ordered_json progress = {{"lesson_star_counts", {{"lesson_01", c.stored}}}};
        EXPECT_EQ(academy::get_academy_lesson_star_count(shipped_catalogue(), progress, "lesson_01"), c.want)
            << c.stored.dump();
    }
}

TEST(AcademyQueries, UnlockRule) {
    const ordered_json& cat = shipped_catalogue();
    const ordered_json fresh = academy::get_default_academy_progress();
    const ordered_json two = {{"lesson_id", "x"}, {"unlock_requires", {"lesson_01", "lesson_02"}}};
    EXPECT_TRUE(academy::is_academy_lesson_unlocked(cat, fresh, {{"lesson_id", "x"}, {"unlock_requires", ordered_json::array()}}));
    EXPECT_FALSE(academy::is_academy_lesson_unlocked(cat, fresh, "lesson_01"));
    EXPECT_FALSE(academy::is_academy_lesson_unlocked(cat, completed({"lesson_01"}), two));
    EXPECT_FALSE(academy::is_academy_lesson_unlocked(cat, completed({"lesson_02"}), two));
    EXPECT_TRUE(academy::is_academy_lesson_unlocked(cat, completed({"lesson_02", "lesson_01"}), two));
    EXPECT_FALSE(academy::is_academy_lesson_unlocked(cat, fresh, {{"unlock_requires", {"no_such_lesson"}}}));
    const ordered_json* diploma = academy::get_academy_lesson_by_id(cat, "lesson_diploma");
    ASSERT_NE(diploma, nullptr);
    EXPECT_FALSE(academy::is_academy_lesson_unlocked(cat, completed({"lesson_08"}), *diploma));
    EXPECT_TRUE(academy::is_academy_lesson_unlocked(cat, completed({"lesson_09"}), *diploma));
}

TEST(AcademyQueries, ProgressRatioAndGraduation) {
    const ordered_json& cat = shipped_catalogue();
    const ordered_json empty = {{"lessons", ordered_json::array()}};
    const ordered_json only_diploma = {{"lessons", {{{"lesson_id", "d"}, {"lesson_type", " Academy_Finalize "}}}}};
    EXPECT_DOUBLE_EQ(academy::get_academy_progress_ratio(cat, completed({"lesson_01", "lesson_02", "lesson_03", "lesson_04"}, 4)), 0.4);
    for (int current : {0, 4, 9}) EXPECT_DOUBLE_EQ(academy::get_academy_progress_ratio(cat, nine_done(current)), 1.0);
    EXPECT_DOUBLE_EQ(academy::get_academy_progress_ratio(cat, {{"current_lesson_index", 9}}), 1.0);
    EXPECT_DOUBLE_EQ(academy::get_academy_progress_ratio(empty, academy::get_default_academy_progress()), 0.0);
    EXPECT_TRUE(academy::get_academy_lessons_completed_state(cat, nine_done(0)));
    EXPECT_FALSE(academy::get_academy_lessons_completed_state(cat, completed({"lesson_01"})));
    EXPECT_FALSE(academy::get_academy_lessons_completed_state(empty, nine_done(0)));
    EXPECT_FALSE(academy::get_academy_lessons_completed_state(only_diploma, {{"completed_lesson_ids", {"d"}}}));
    EXPECT_TRUE(academy::is_academy_finalize_lesson(only_diploma["lessons"][0]));
    EXPECT_EQ(academy::get_academy_required_graduation_lessons(cat).size(), 9u);
    EXPECT_EQ(academy::get_academy_required_graduation_lessons(only_diploma).size(), 0u);
}

// Entries kept for lessons a damaged catalogue lacks count for nothing until it knows them again.
TEST(AcademyQueries, OnlyKnownLessonsCount) {
    const ordered_json& cat = shipped_catalogue();
    const ordered_json progress = {{"completed_lesson_ids", {"lesson_01", "lesson_old", "lesson_02"}},
                                   {"lesson_star_counts", {{"lesson_old", 3}}},
                                   {"lesson_results", {{"lesson_old", {{"reason", "WIN"}}}}}};
    EXPECT_EQ(academy::get_completed_academy_lessons_count(cat, progress), 2);
    EXPECT_DOUBLE_EQ(academy::get_academy_progress_ratio(cat, progress), 0.2);
    EXPECT_FALSE(academy::is_academy_lesson_completed(cat, progress, "lesson_old"));
    EXPECT_EQ(academy::get_academy_lesson_star_count(cat, progress, "lesson_old"), 0);
    EXPECT_FALSE(academy::get_academy_lesson_result(cat, progress, "lesson_old"));
    EXPECT_FALSE(academy::is_academy_lesson_unlocked(cat, progress, {{"unlock_requires", {"lesson_old"}}}));
}

TEST(AcademyQueries, CurrentLessonFallsBackToTheFirst) {
    const ordered_json& cat = shipped_catalogue();
    for (const ordered_json& index : {ordered_json(-1), ordered_json(10), ordered_json("x")}) {
        const ordered_json* lesson = academy::get_current_academy_lesson(cat, {{"current_lesson_index", index}});
        ASSERT_NE(lesson, nullptr);
        EXPECT_EQ((*lesson)["lesson_id"], "lesson_01") << index.dump();
    }
    EXPECT_EQ((*academy::get_current_academy_lesson(cat, {{"current_lesson_index", 9}}))["lesson_id"], "lesson_diploma");
    EXPECT_EQ(academy::get_current_academy_lesson({{"lessons", ordered_json::array()}}, {}), nullptr);
}

}  // namespace
