#pragma once
// Judging a lesson's local rules against one race result, and grading a raced lesson: whether
// its goal was met and how many stars the pass earns.
#include <nlohmann/json.hpp>

namespace quelvar::academy {

using ordered_json = nlohmann::ordered_json;

// `goal_completed` is what a "goal_completed" rule reports; a goal rule passes none.
bool evaluate_academy_rule(const ordered_json& rule, const ordered_json& lesson_result, bool goal_completed);
bool evaluate_academy_goal_rule(const ordered_json& lesson, const ordered_json& lesson_result);
bool evaluate_academy_star_rule(const ordered_json& rule, const ordered_json& lesson_result, bool goal_completed);
// A copy of the result with "goal_completed" and "star_count" (0..3, the highest award among
// the satisfied star rules, 0 without the goal) set.
ordered_json evaluate_academy_lesson_result(const ordered_json& lesson, const ordered_json& lesson_result);

}  // namespace quelvar::academy
