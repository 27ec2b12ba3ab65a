// The end of a lesson race: the session's newest result line in a real results file, the booking
// of a graded result, and the per-lesson values handed to the overlay.
#include <gtest/gtest.h>

#include <string>

#include "fixtures/temp_dir.h"
#include "services/modes/academy/session_result.h"
#include "services/progress/result_signature.h"

namespace {

namespace academy = quelvar::academy;
namespace progress = quelvar::progress;
using nlohmann::ordered_json;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;

std::string lesson_line(const std::string& key, const std::string& lesson, const std::string& reason = "WIN (GAP)",
                        const std::string& mode = "academy", int position = 3) {
    return "[2026-12-19 08:00:00] " + reason + " | Cars: 6 | Pos: " + std::to_string(position) +
           " | Gap: 1.25s | Time: 300.5 | Restarts: 0 | Track: Monza | Car: Abarth 500 | Max damage: 4.5% | "
           "Max body damage: 2% | Session key: " + key + " | Session mode: " + mode + " | Lesson: " + lesson +
           " | Driver | Stage 1/1";
}

std::string sign(const std::string& message, const std::string& end = "\n") {
    return message + std::string(progress::RESULT_SIG_SEP) + progress::compute_result_signature(message) + end;
}

const std::string kKey = "1234567890123456789";

TEST(AcademyLatestResult, NewestMatchingLineOfTheSession) {
    TempDir dir;
    const auto file = dir.path() / "results.txt";
    const auto find = [&](const ordered_json& key, const ordered_json& lesson) {
        return academy::find_latest_academy_result(file, key, lesson);
    };
    EXPECT_FALSE(find(kKey, "lesson_01"));  // no file

    const std::string tampered = lesson_line(kKey, "lesson_01", "WIN (GAP)", "academy", 1);
    write_file(file, sign(lesson_line(kKey, "lesson_01", "WIN (GAP)", "academy", 4)) +
                         sign(lesson_line(kKey, "lesson_01", "TIME EXPIRED", "academy", 2), "\r\n") + "   \n" +
                         sign(lesson_line(kKey, "lesson_01", "WIN (GAP)", "tournament", 1)) +
                         sign(lesson_line(kKey, "lesson_02", "WIN (GAP)", "academy", 1)) +
                         sign(lesson_line("0", "lesson_01", "WIN (GAP)", "academy", 1)) +
                         sign(lesson_line("0000000000000000001", "lesson_01")) +
                         tampered + std::string(progress::RESULT_SIG_SEP) + "0123456789abcdef\n");
    const auto found = find(" " + kKey + " ", "lesson_01");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->reason, "TIME EXPIRED");  // the later of two, its CR LF no hindrance; bad signature skipped
    EXPECT_EQ(found->position, 2);
    EXPECT_EQ(find(kKey, "lesson_02")->position, 1);
    EXPECT_FALSE(find("0", "lesson_01"));
    EXPECT_FALSE(find("   ", "lesson_01"));
    EXPECT_FALSE(find(kKey, ""));
    EXPECT_FALSE(find(kKey, "LESSON_01"));
    EXPECT_FALSE(find(kKey, "lesson_03"));
}

TEST(AcademyLatestResult, LastLineWithoutLineFeedCounts) {
    TempDir dir;
    const auto file = dir.path() / "results.txt";
    write_file(file, sign(lesson_line(kKey, "lesson_01", "WIN (GAP)", "academy", 5)) +
                         sign(lesson_line(kKey, "lesson_01", "WIN (GAP)", "academy", 1), ""));
    ASSERT_TRUE(academy::find_latest_academy_result(file, kKey, "lesson_01"));
    EXPECT_EQ(academy::find_latest_academy_result(file, kKey, "lesson_01")->position, 1);
}

ordered_json graded(bool goal, int stars, const char* reason = "WIN (GAP)") {
    return {{"goal_completed", goal}, {"star_count", stars}, {"reason", reason}, {"restarts", 1},
            {"max_damage_percent", 4.5}};
}

TEST(AcademyFinalize, TheOutcomes) {
    using Kind = academy::AcademyFinalizeKind;
    const academy::AcademyStoredLessonState fresh{};
    const academy::AcademyStoredLessonState two{ordered_json{{"goal_completed", true}, {"star_count", 2}}, 2, true};
    const academy::AcademyStoredLessonState three_no_result{std::nullopt, 3, true};
    const academy::AcademyStoredLessonState three_failed_stored{ordered_json{{"goal_completed", false}}, 3, true};
    const struct {
        const char* name;
        academy::AcademyStoredLessonState stored;
        ordered_json evaluated;
        Kind kind;
        bool answer;
        std::optional<academy::AcademyStarAnimation> animation;
    } cases[] = {
        {"first pass", fresh, graded(true, 2), Kind::Complete, true, academy::AcademyStarAnimation{"lesson_01", 0, 2}},
        {"better repeat", two, graded(true, 3), Kind::Complete, true, academy::AcademyStarAnimation{"lesson_01", 2, 3}},
        {"equal repeat", two, graded(true, 2), Kind::KeepExisting, true, std::nullopt},
        {"failed repeat", three_no_result, graded(false, 0, "ACADEMY_DAMAGE_FAIL"), Kind::KeepExisting, true, std::nullopt},
        {"kept answers stored goal", three_failed_stored, graded(true, 3), Kind::KeepExisting, false, std::nullopt},
        {"failed first try", fresh, graded(false, 0, "ACADEMY_DAMAGE_FAIL"), Kind::StoreFailed, false, std::nullopt},
        {"stars clamped", fresh, graded(true, 9), Kind::Complete, true, academy::AcademyStarAnimation{"lesson_01", 0, 3}},
    };
    for (const auto& c : cases) {
        const academy::AcademyFinalizeDecision d = academy::decide_academy_finalize("lesson_01", c.stored, c.evaluated);
        EXPECT_EQ(d.kind, c.kind) << c.name;
        EXPECT_EQ(d.goal_met, c.answer) << c.name;
        EXPECT_EQ(d.animation, c.animation) << c.name;
    }
    EXPECT_EQ(academy::decide_academy_finalize("lesson_01", fresh, graded(true, 2)).log_line,
              "Academy lesson completed from result lesson_id=lesson_01 reason=WIN (GAP) stars=2 restarts=1 "
              "max_damage_percent=4.500");
    EXPECT_EQ(academy::decide_academy_finalize("lesson_01", two, graded(true, 1)).log_line,
              "Academy repeat result kept existing progress lesson_id=lesson_01 existing_stars=2 new_stars=1 "
              "reason=WIN (GAP)");
    EXPECT_EQ(academy::decide_academy_finalize("lesson_01", fresh, graded(false, 0, "ACADEMY_DAMAGE_FAIL")).log_line,
              "Academy lesson failed lesson_id=lesson_01 reason=ACADEMY_DAMAGE_FAIL restarts=1 max_damage_percent=4.500");
    EXPECT_EQ(academy::academy_no_result_log("lesson_01", kKey),
              "No Academy result found for lesson_id=lesson_01, session_key=" + kKey + "; lesson remains incomplete");
}

TEST(AcademyResolvers, DamageFailLimit) {
    const struct { ordered_json rules; std::optional<double> want; } cases[] = {
        {{{"fail_on_damage_percent", true}}, 60.0},   {{{"fail_on_damage_percent", false}}, std::nullopt},
        {{{"fail_on_damage_percent", "Global"}}, 60.0}, {{{"fail_on_damage_percent", " default "}}, 60.0},
        {{{"fail_on_damage_percent", ""}}, 60.0},     {{{"fail_on_damage_percent", nullptr}}, 60.0},
        {{{"fail_on_damage_percent", "35"}}, 35.0},   {{{"fail_on_damage_percent", 35}}, 35.0},
        {{{"fail_on_damage_percent", -5}}, 0.0},      {{{"fail_on_damage_percent", 0}}, 60.0},
        {{{"fail_on_damage_percent", "lots"}}, 60.0}, {ordered_json::object(), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(academy::resolve_academy_fail_on_damage_percent({{"special_rules", c.rules}}, 60.0), c.want)
            << c.rules.dump();
    }
    EXPECT_EQ(academy::resolve_academy_fail_on_damage_percent(nullptr, 60.0), std::nullopt);
}

TEST(AcademyResolvers, TimerResetAndGoalDamageLimit) {
    const ordered_json says_yes = {{"special_rules", {{"reset_session_timer_on_restart", true}}}};
    EXPECT_TRUE(academy::resolve_academy_reset_session_timer_on_restart(nullptr, says_yes));
    EXPECT_FALSE(academy::resolve_academy_reset_session_timer_on_restart({{"reset_session_timer_on_restart", false}}, says_yes));
    EXPECT_TRUE(academy::resolve_academy_reset_session_timer_on_restart({{"reset_session_timer_on_restart", 1}}, nullptr));
    EXPECT_FALSE(academy::resolve_academy_reset_session_timer_on_restart(nullptr, nullptr));

    const ordered_json goal = {{"type", "all_of"},
                               {"rules", {{{"type", "max_damage_percent"}, {"value", 40}},
                                          {{"type", "any_of"}, {"rules", {{{"type", "MAX_DAMAGE_PERCENT"}, {"value", "25"}}}}},
                                          {{"type", "max_damage_percent"}, {"value", "broken"}},
                                          {{"type", "max_damage_percent"}, {"value", -3}}}}};
    EXPECT_EQ(academy::collect_academy_rule_max_damage_percent_values(goal), (std::vector<double>{40.0, 25.0, 0.0}));
    EXPECT_EQ(academy::resolve_academy_goal_max_damage_percent({{"goal_rule", goal}}), 0.0);
    EXPECT_EQ(academy::resolve_academy_goal_max_damage_percent({{"goal_rule", {{"type", "finish_position"}}}}), std::nullopt);
    EXPECT_EQ(academy::resolve_academy_goal_max_damage_percent(
                  {{"goal_rule", {{"type", "all_of"}, {"rules", {goal["rules"][0], goal["rules"][1]}}}}}),
              25.0);
}

}  // namespace
