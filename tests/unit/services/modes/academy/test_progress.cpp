// The academy record as every reader sees it: the normaliser over damaged and old records, and
// the entries of lessons the catalogue does not know, which must survive a reload.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "services/modes/academy/catalogue.h"
#include "services/modes/academy/progress.h"

#include "unit/services/modes/academy/shipped_catalogue.h"

namespace {

namespace academy = quelvar::academy;
using nlohmann::ordered_json;

const ordered_json& shipped() { return quelvar::testing::shipped_academy_catalogue(); }

ordered_json norm(const ordered_json& raw) { return academy::get_normalized_academy_progress(raw, shipped()); }

std::vector<std::string> keys(const ordered_json& record) {
    std::vector<std::string> out;
    for (const auto& [key, value] : record.items()) out.push_back(key);
    return out;
}

TEST(AcademyProgress, DefaultForWhatIsNotARecord) {
    for (const ordered_json& raw : {ordered_json(), ordered_json::array({1}), ordered_json("x"), ordered_json(3)}) {
        EXPECT_EQ(norm(raw), academy::get_default_academy_progress()) << raw.dump();
    }
    EXPECT_EQ(keys(academy::get_default_academy_progress()),
              (std::vector<std::string>{"version", "current_lesson_index", "completed_lesson_ids", "lesson_star_counts",
                                        "lesson_results", "diploma_page_reached", "insignia"}));
}

TEST(AcademyProgress, CurrentIndexClampedToTheTenLessons) {
    const struct { ordered_json stored; int want; } cases[] = {
        {12, 9}, {-2, 0}, {"4", 4}, {"four", 0}, {nullptr, 0}, {3.9, 3}, {" 7 ", 7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(norm({{"current_lesson_index", c.stored}})["current_lesson_index"], c.want) << c.stored.dump();
    }
    const ordered_json empty_catalogue = {{"lessons", ordered_json::array()}};
    EXPECT_EQ(academy::get_normalized_academy_progress({{"current_lesson_index", 5}}, empty_catalogue)["current_lesson_index"], 0);
}

TEST(AcademyProgress, CompletedIdsTrimmedOnceKnownFirstUnknownKeptAfter) {
    const ordered_json out = norm({{"completed_lesson_ids", {" lesson_02", "lesson_02", "lesson_77", "", nullptr, "lesson_01",
                                                             "LESSON_01", "lesson_77"}}});
    EXPECT_EQ(out["completed_lesson_ids"], ordered_json({"lesson_02", "lesson_01", "lesson_77", "LESSON_01"}));
    // The kept entries grant nothing and read the same once more.
    EXPECT_FALSE(out["lesson_star_counts"].contains("lesson_77"));
    EXPECT_EQ(norm(out), out);
}

TEST(AcademyProgress, StarCountsClampedAndCompletedLessonsHoldAtLeastOne) {
    const ordered_json out = norm({{"completed_lesson_ids", {"lesson_01", "lesson_03", "lesson_04"}},
                                   {"lesson_star_counts", {{"lesson_01", 5}, {"lesson_02", "many"}, {"lesson_03", 0},
                                                           {" lesson_05 ", "2"}, {"lesson_06", -4}}}});
    EXPECT_EQ(out["lesson_star_counts"],
              ordered_json({{"lesson_01", 3}, {"lesson_02", 0}, {"lesson_03", 1}, {"lesson_05", 2}, {"lesson_06", 0},
                            {"lesson_04", 3}}));
}

TEST(AcademyProgress, StoredResultKeepsExactlyTheEightFields) {
    const ordered_json out = norm({{"lesson_results",
                                    {{"lesson_01", {{"position", "first"}, {"time_seconds", "61.5"}, {"star_count", 7},
                                                    {"star_rule_statuses", {1, 2}}}},
                                     {"lesson_02", "not a record"},
                                     {"lesson_03", {{"reason", "  WIN (GAP) "}, {"position", 2.8}, {"restarts", "1"},
                                                    {"max_damage_percent", "nan"}, {"goal_completed", 1},
                                                    {"star_count", -1}, {"finished_at", " 2026-01-01 "}}}}}});
    EXPECT_EQ(out["lesson_results"]["lesson_01"],
              ordered_json({{"reason", ""}, {"position", 0}, {"restarts", 0}, {"time_seconds", 61.5},
                            {"max_damage_percent", 0.0}, {"goal_completed", false}, {"star_count", 3}, {"finished_at", ""}}));
    EXPECT_FALSE(out["lesson_results"].contains("lesson_02"));
    EXPECT_EQ(out["lesson_results"]["lesson_03"],
              ordered_json({{"reason", "WIN (GAP)"}, {"position", 2}, {"restarts", 1}, {"time_seconds", 0.0},
                            {"max_damage_percent", 0.0}, {"goal_completed", true}, {"star_count", 0},
                            {"finished_at", "2026-01-01"}}));
}

// A catalogue that lost lessons (a broken file gives the nine placeholders; a renamed lesson
// gives another id) must not erase what was earned: the next save would make it final.
TEST(AcademyProgress, UnknownLessonsSurviveACatalogueThatLacksThem) {
    const ordered_json earned = norm({{"current_lesson_index", 9},
                                      {"completed_lesson_ids", {"lesson_01", "lesson_09", "lesson_diploma"}},
                                      {"lesson_star_counts", {{"lesson_01", 2}, {"lesson_09", 3}, {"lesson_diploma", 3}}},
                                      {"lesson_results", {{"lesson_09", {{"reason", "WIN"}, {"star_count", 3}}}}}});
    const ordered_json placeholder = academy::get_default_academy_lessons_document();
    const ordered_json shrunk = {{"lessons", {{{"lesson_id", "lesson_01"}}}}};
    for (const ordered_json& catalogue : {placeholder, shrunk}) {
        const ordered_json reread = academy::get_normalized_academy_progress(earned, catalogue);
        EXPECT_EQ(norm(reread)["completed_lesson_ids"], earned["completed_lesson_ids"]);
        EXPECT_EQ(norm(reread)["lesson_star_counts"], earned["lesson_star_counts"]);
        EXPECT_EQ(norm(reread)["lesson_results"], earned["lesson_results"]);
    }
    const ordered_json in_shrunk = academy::get_normalized_academy_progress(earned, shrunk);
    EXPECT_EQ(in_shrunk["current_lesson_index"], 0);
    EXPECT_EQ(in_shrunk["completed_lesson_ids"], ordered_json({"lesson_01", "lesson_09", "lesson_diploma"}));
    EXPECT_EQ(keys(in_shrunk["lesson_star_counts"]), (std::vector<std::string>{"lesson_01", "lesson_09", "lesson_diploma"}));
}

TEST(AcademyProgress, InsigniaDiplomaVersionAndFurtherKeys) {
    const ordered_json out = norm({{"version", 7},
                                   {"diploma_page_reached", "yes"},
                                   {"kept_key", {{"a", 1}}},
                                   {"insignia", {{"endpoint_sent", 1}, {"bound_channel_id", "   "}, {"extra", "x"}}}});
    EXPECT_EQ(out["version"], 1);
    EXPECT_EQ(out["diploma_page_reached"], true);
    EXPECT_EQ(out["kept_key"], ordered_json({{"a", 1}}));
    EXPECT_EQ(keys(out).back(), "kept_key");
    EXPECT_EQ(out["insignia"], ordered_json({{"endpoint_sent", true}, {"bound_channel_id", nullptr},
                                             {"bound_channel_title", nullptr}, {"extra", "x"}}));
    EXPECT_EQ(academy::get_normalized_academy_insignia_progress({{"bound_channel_title", " Team "}})["bound_channel_title"],
              "Team");
    EXPECT_EQ(academy::get_normalized_academy_insignia_progress("x"), academy::get_default_academy_insignia_progress());
}

}  // namespace
