/*
 * Judges rules against a race result and turns a lesson's star rules into a grade.
 * evaluate_academy_rule follows all_of and any_of down to single rules, which read the fields of
 * the result. The goal is judged first; the star rules are looked at only when it is met, and they
 * then see it as completed.
 */
#include "services/modes/academy/grading.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>

#include "core/values.h"
#include "services/modes/academy/catalogue.h"
#include "services/modes/academy/rules.h"

namespace quelvar::academy {

namespace {

// With no usable reasons in the rule, any result passes. Both sides are read as trimmed text, so a
// listed " A " accepts the reason "A", and blank entries are dropped rather than matching a result
// without a reason.
bool reason_accepted(const ordered_json& rule, const ordered_json& result) {
    std::set<std::string> accepted;
    const ordered_json& reasons = values::member(rule, "reasons");
    if (reasons.is_array()) {
        for (const ordered_json& reason : reasons) {
            std::string text = read_as_text(reason);
            if (!text.empty()) accepted.insert(std::move(text));
        }
    }
    return accepted.empty() || accepted.count(read_as_text(values::member(result, "reason"))) != 0;
}

std::int64_t result_int(const ordered_json& result, const char* key) {
    const ordered_json& value = values::member(result, key);
    return values::is_truthy(value) ? values::to_int(value).value_or(0) : 0;
}

double result_real(const ordered_json& result, const char* key) {
    const ordered_json& value = values::member(result, key);
    return values::is_truthy(value) ? values::to_finite_real(value).value_or(0.0) : 0.0;
}

}  // namespace

bool evaluate_academy_rule(const ordered_json& rule, const ordered_json& lesson_result, bool goal_completed) {
    if (!rule.is_object() || !lesson_result.is_object()) return false;
    const std::string kind = academy_rule_type(rule);
    // Nested rules are judged through this closure, so they see the same result and goal flag at
    // whatever depth they sit.
    const auto judge = [&](const ordered_json& child) {
        return evaluate_academy_rule(child, lesson_result, goal_completed);
    };
    if (kind == "all_of") return evaluate_academy_combinator(rule, true, judge);
    if (kind == "any_of") return evaluate_academy_combinator(rule, false, judge);
    if (kind == "goal_completed") return goal_completed;
    if (kind == "reason_in") return reason_accepted(rule, lesson_result);

    const std::int64_t position = result_int(lesson_result, "position");
    const std::int64_t restarts = result_int(lesson_result, "restarts");
    const double damage = result_real(lesson_result, "max_damage_percent");
    const double time = result_real(lesson_result, "time_seconds");
    // A missing or unreadable position reads as 0, which would satisfy any positive limit;
    // position > 0 shuts it out. With a limit of 3, position 3 passes and 0 fails.
    if (kind == "position_at_most") return position > 0 && position <= get_rule_numeric_value(rule, std::int64_t{1});
    if (kind == "position_at_least") return position > 0 && position >= get_rule_numeric_value(rule, std::int64_t{1});
    // Missing restarts and damage also read as 0 but have no such guard, so a result without them
    // meets a maximum of 0.
    if (kind == "max_restarts") return restarts <= get_rule_numeric_value(rule, std::int64_t{0});
    if (kind == "min_restarts") return restarts >= get_rule_numeric_value(rule, std::int64_t{0});
    if (kind == "max_damage_percent") return damage <= get_rule_numeric_value(rule, 0.0);
    if (kind == "min_damage_percent") return damage >= get_rule_numeric_value(rule, 0.0);
    // As with position, a time of 0 stands for no time and must not beat the limit.
    if (kind == "max_time_seconds") return time > 0 && time <= get_rule_numeric_value(rule, 0.0);
    if (kind == "min_time_seconds") return time >= get_rule_numeric_value(rule, 0.0);
    return false;
}

bool evaluate_academy_goal_rule(const ordered_json& lesson, const ordered_json& lesson_result) {
    // Passing false means a "goal_completed" rule inside the goal rule is unmet, so the goal
    // cannot confirm itself.
    return evaluate_academy_rule(get_academy_goal_rule(lesson), lesson_result, false);
}

bool evaluate_academy_star_rule(const ordered_json& rule, const ordered_json& lesson_result, bool goal_completed) {
    return goal_completed && evaluate_academy_rule(rule, lesson_result, true);
}

ordered_json evaluate_academy_lesson_result(const ordered_json& lesson, const ordered_json& lesson_result) {
    // Anything but a record is graded as an empty one; setting keys on a list or text further down
    // would throw.
    const ordered_json result = lesson_result.is_object() ? lesson_result : ordered_json::object();
    const bool goal = evaluate_academy_goal_rule(lesson, result);
    std::int64_t stars = 0;
    if (goal) {
        for (const ordered_json& definition : get_academy_star_rule_definitions(lesson)) {
            if (!evaluate_academy_star_rule(definition, result, goal)) continue;
            const ordered_json& awards = values::member(definition, "awards_stars");
            // Awards compete rather than add up: satisfied rules awarding 1 and 2 stars give 2,
            // not 3.
            stars = std::max(stars, values::is_truthy(awards) ? values::to_int(awards).value_or(0) : 0);
        }
    }
    ordered_json graded = result;
    graded["goal_completed"] = goal;
    graded["star_count"] = std::clamp<std::int64_t>(stars, 0, 3);
    return graded;
}

}  // namespace quelvar::academy
