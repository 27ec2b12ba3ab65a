// A lesson's rules and its grading against race results, over hand-made lessons and the
// defaults a race lesson falls back to.
#include <gtest/gtest.h>

#include <string>

#include "services/modes/academy/grading.h"
#include "services/modes/academy/rules.h"

namespace {

namespace academy = quelvar::academy;
using nlohmann::ordered_json;

// Carries nothing but its type, so every rule read from it is a default. Tests that need more copy
// it first, since it is shared and const.
const ordered_json race = {{"lesson_type", "academy_race"}};

TEST(AcademyRules, GoalRuleSources) {
    // What a race lesson without a rule of its own asks for: a result whose reason is the win by
    // gap.
    const ordered_json default_goal = {{"type", "reason_in"}, {"reasons", {"WIN (GAP)"}}};
    EXPECT_EQ(academy::get_academy_goal_rule(race), default_goal);
    // The lesson type is trimmed and compared without regard to case, so this spelling still finds
    // the race defaults.
    EXPECT_EQ(academy::get_academy_goal_rule({{"lesson_type", " Academy_Race "}}), default_goal);
    // These types have no default rules. They give an empty record and an empty list, so callers
    // need no null check.
    for (const char* type : {"tournament_bridge", "competition_bridge", "academy_finalize"}) {
        EXPECT_EQ(academy::get_academy_goal_rule({{"lesson_type", type}}), ordered_json::object()) << type;
        EXPECT_TRUE(academy::get_academy_star_rules({{"lesson_type", type}}).empty()) << type;
    }
    const ordered_json check = {{"type", "tournament_score_at_least"}, {"score", 20}};
    // An empty goal_rule counts as absent, which lets completion_check take its place. The type's
    // default comes after both, as the next check shows for a goal_rule that is no record.
    EXPECT_EQ(academy::get_academy_goal_rule({{"goal_rule", ordered_json::object()}, {"completion_check", check}}), check);
    EXPECT_EQ(academy::get_academy_goal_rule({{"goal_rule", "x"}, {"lesson_type", "academy_race"}}), default_goal);
    EXPECT_EQ(academy::get_academy_goal_rule("not a lesson"), ordered_json::object());
}

TEST(AcademyRules, StarRulesAndDefinitions) {
    ordered_json lesson = race;
    lesson["star_rules"] = ordered_json::array();
    // An empty list means no rules were given, so the three defaults apply. A list that holds only
    // unusable entries does not fall back: it leaves the lesson without star rules.
    EXPECT_EQ(academy::get_academy_star_rules(lesson).size(), 3u);
    lesson["star_rules"] = {1, "two"};
    EXPECT_TRUE(academy::get_academy_star_rules(lesson).empty());

    // Awards are held between 1 and 3: 5 comes down to 3, and -2 and 0 go up to 1. "2" is read as
    // a number and 2.9 is cut to 2. Null and unreadable text give 1 for this rule, which is first
    // in its list.
    const struct { ordered_json awards; int want; } awards[] = {{5, 3}, {-2, 1}, {0, 1}, {nullptr, 1}, {"2", 2}, {2.9, 2}, {"lots", 1}};
    for (const auto& a : awards) {
        lesson["star_rules"] = {{{"type", "goal_completed"}, {"awards_stars", a.awards}}};
        EXPECT_EQ(academy::get_academy_star_rule_definitions(lesson)[0]["awards_stars"], a.want) << a.awards.dump();
    }
    // Five rules go in and three come out. None names an award, so each gets its place in the
    // list, which makes the third worth 3 stars.
    lesson["star_rules"] = {{{"type", "a"}}, {{"type", "b"}}, {{"type", "c"}}, {{"type", "d"}}, {{"type", "e"}}};
    const ordered_json definitions = academy::get_academy_star_rule_definitions(lesson);
    ASSERT_EQ(definitions.size(), 3u);
    // Objects in ordered_json compare with their key order, so awards_stars has to come after type
    // for this to match.
    EXPECT_EQ(definitions[2], ordered_json({{"type", "c"}, {"awards_stars", 3}}));
    EXPECT_FALSE(lesson["star_rules"][0].contains("awards_stars"));  // copies, the lesson untouched
}

TEST(AcademyRules, Operands) {
    // The type of the fallback decides how the operand is read: std::int64_t gives a whole number
    // and double keeps the fraction.
    EXPECT_EQ(academy::get_rule_numeric_value({{"value", "many"}}, std::int64_t{1}), 1);
    EXPECT_EQ(academy::get_rule_numeric_value({{"value", 0}}, 0.0), 0.0);
    EXPECT_EQ(academy::get_rule_numeric_value({{"value", "12.5"}}, 0.0), 12.5);
    EXPECT_EQ(academy::get_rule_numeric_value({{"value", 3.9}}, std::int64_t{1}), 3);
    // A number with a fraction is cut, as 3.9 was to 3, but the text "7.5" is not a whole number
    // and gives the fallback 1.
    EXPECT_EQ(academy::get_rule_numeric_value({{"value", "7.5"}}, std::int64_t{1}), 1);
    EXPECT_EQ(academy::get_rule_score_value({{"value", 30}}), 30);
    // The value field stands in only when score is absent. A score that is present but null gives
    // 0, and the 30 is not looked at.
    EXPECT_EQ(academy::get_rule_score_value({{"score", nullptr}, {"value", 30}}), 0);
    EXPECT_EQ(academy::get_rule_score_value({{"score", 20.7}}), 20);
    EXPECT_EQ(academy::get_rule_score_value({{"score", "many"}}), 0);
    EXPECT_EQ(academy::get_rule_score_value({{"score", "20"}}), 20);
    EXPECT_EQ(academy::get_rule_score_value("x"), 0);
}

TEST(AcademyGrading, RuleKinds) {
    // Sits exactly on the limits used below, 600 seconds and 10 percent, to show that they are
    // inclusive. The blank after the reason shows that it is trimmed.
    const ordered_json win = {{"reason", "WIN (GAP) "}, {"position", 1}, {"restarts", 0}, {"time_seconds", 600.0},
                              {"max_damage_percent", 10.0}};
    // A reason list that is empty or blank accepts any record, and reasons compare with their
    // letter case. Position 0 or none means not placed, so it fails at_most 10 although 0 is less
    // than 10. A position limit that is absent or 0 acts as 1. A time of 0 fails the maximum but
    // meets a minimum of 0. Missing damage passes the maximum, and unreadable restarts count as 0.
    // An all_of without rules is false, not true by default.
    const struct { ordered_json rule; ordered_json result; bool want; } cases[] = {
        {{{"type", "reason_in"}, {"reasons", ordered_json::array()}}, ordered_json::object(), true},
        {{{"type", "reason_in"}, {"reasons", {"  ", ""}}}, ordered_json::object(), true},
        {{{"type", "reason_in"}, {"reasons", {"WIN (GAP)"}}}, win, true},
        {{{"type", "reason_in"}, {"reasons", {"WIN (GAP)"}}}, {{"reason", "win (gap)"}}, false},
        {{{"type", "position_at_most"}, {"value", 10}}, {{"position", 0}}, false},
        {{{"type", "position_at_least"}, {"value", 1}}, ordered_json::object(), false},
        {{{"type", "position_at_most"}}, {{"position", 2}}, false},
        {{{"type", "position_at_most"}}, {{"position", 1}}, true},
        {{{"type", "position_at_most"}, {"value", 0}}, {{"position", 1}}, true},
        {{{"type", "max_time_seconds"}, {"value", 600}}, {{"time_seconds", 0}}, false},
        {{{"type", "max_time_seconds"}, {"value", 600}}, win, true},
        {{{"type", "min_time_seconds"}, {"value", 0}}, {{"time_seconds", 0}}, true},
        {{{"type", "max_damage_percent"}, {"value", 10.0}}, win, true},
        {{{"type", "max_damage_percent"}, {"value", 10.0}}, {{"position", 1}}, true},
        {{{"type", "max_damage_percent"}, {"value", 10.0}}, {{"max_damage_percent", 10.01}}, false},
        {{{"type", "min_damage_percent"}, {"value", 5}}, win, true},
        {{{"type", "max_restarts"}, {"value", 0}}, {{"restarts", "x"}}, true},
        {{{"type", "min_restarts"}, {"value", 1}}, win, false},
        {{{"type", "all_of"}, {"rules", ordered_json::array()}}, win, false},
        {{{"type", "any_of"}, {"rules", {1, "x"}}}, win, false},
        {{{"type", "all_of"}, {"rules", {{{"type", "position_at_most"}, {"value", 1}}, {{"type", "min_restarts"}, {"value", 1}}}}}, win, false},
        {{{"type", "any_of"}, {"rules", {{{"type", "min_restarts"}, {"value", 1}}, {{"type", "position_at_most"}}}}}, win, true},
        {{{"type", "tournament_score_at_least"}, {"score", 0}}, win, false},
        {{{"type", "no_such_kind"}}, win, false},
        {{{"type", ""}}, win, false},
        {{{"type", " Position_At_Most "}, {"value", 3}}, win, true},
    };
    for (const auto& c : cases) {
        // The goal flag is false for the whole table, so no row can pass because of it.
        EXPECT_EQ(academy::evaluate_academy_rule(c.rule, c.result, false), c.want) << c.rule.dump() << " " << c.result.dump();
    }
    // This kind only repeats the third argument, so the caller has to settle the goal before it
    // grades the star rules.
    EXPECT_FALSE(academy::evaluate_academy_rule({{"type", "goal_completed"}}, win, false));
    EXPECT_TRUE(academy::evaluate_academy_rule({{"type", "goal_completed"}}, win, true));
    // A null result fails even with the goal flag set, whereas an empty record could still meet a
    // reason rule.
    EXPECT_FALSE(academy::evaluate_academy_rule({{"type", "reason_in"}}, nullptr, true));
}

TEST(AcademyGrading, LessonGrades) {
    // Without a result there is nothing to copy, so the grade holds just these two fields.
    EXPECT_EQ(academy::evaluate_academy_lesson_result(race, nullptr),
              ordered_json({{"goal_completed", false}, {"star_count", 0}}));
    // Default rules: a win with restarts still earns the top award.
    const ordered_json won = academy::evaluate_academy_lesson_result(
        race, {{"reason", "WIN (GAP)"}, {"position", 1}, {"restarts", 2}, {"track_name", "Monza"}});
    EXPECT_EQ(won["goal_completed"], true);
    EXPECT_EQ(won["star_count"], 3);
    // Fields of the race result that grading does not use are carried over into the graded record.
    EXPECT_EQ(won["track_name"], "Monza");

    ordered_json lesson = race;
    // As the goal itself, this rule asks about a goal not yet decided. It has to come out false,
    // even for a win.
    lesson["goal_rule"] = {{"type", "goal_completed"}};
    EXPECT_EQ(academy::evaluate_academy_lesson_result(lesson, {{"reason", "WIN (GAP)"}})["goal_completed"], false);

    lesson = race;
    lesson["goal_rule"] = {{"type", "reason_in"}, {"reasons", {"WIN (GAP)"}}};
    // The first rule holds on a win and gives 2 stars. The second needs five restarts, which
    // neither result reports. When the goal fails too, no rule holds and the count is 0.
    lesson["star_rules"] = {{{"type", "goal_completed"}, {"awards_stars", 2}}, {{"type", "min_restarts"}, {"value", 5}}};
    EXPECT_EQ(academy::evaluate_academy_lesson_result(lesson, {{"reason", "WIN (GAP)"}})["star_count"], 2);
    EXPECT_EQ(academy::evaluate_academy_lesson_result(lesson, {{"reason", "ACADEMY_DAMAGE_FAIL"}})["star_count"], 0);
}

}  // namespace
