#pragma once
// A lesson's grading rules: its goal rule, its star rules with the stars each awards, the
// defaults a race lesson falls back to, and the numeric operands of a rule.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quelvar::academy {

using ordered_json = nlohmann::ordered_json;

// The lesson's "lesson_type", trimmed and lower-cased.
std::string academy_lesson_type(const ordered_json& lesson);
// The rule's "type", trimmed and lower-cased.
std::string academy_rule_type(const ordered_json& rule);

// What Start does for the lesson: its start action's "type", else its "lesson_type", trimmed. The
// letter case stays: Start compares it exactly.
std::string academy_start_action_type(const ordered_json& lesson);
// A lesson race, the bridge to the tournament or the diploma claim. Start refuses any other
// action: a misspelt one must not hand out stars.
bool is_known_academy_start_action(std::string_view action_type);

ordered_json get_academy_default_goal_rule(const ordered_json& lesson);
// Its own goal rule, else its completion check, else the default of its type; always a record.
ordered_json get_academy_goal_rule(const ordered_json& lesson);
ordered_json get_academy_default_star_rules(const ordered_json& lesson);
ordered_json get_academy_star_rules(const ordered_json& lesson);
// At most three star rules, each with an integer "awards_stars" from 1 to 3.
ordered_json get_academy_star_rule_definitions(const ordered_json& lesson);

// The rule's "value" converted like the default (whole or real); the default when it is absent,
// false or does not convert.
std::int64_t get_rule_numeric_value(const ordered_json& rule, std::int64_t default_value);
double get_rule_numeric_value(const ordered_json& rule, double default_value);
// "score", else "value", as a whole number; 0 when absent, false or not convertible.
std::int64_t get_rule_score_value(const ordered_json& rule);

// An "all_of" (`all`) or "any_of" rule over its record children, judged in order until the answer
// is known; without children it is never satisfied.
bool evaluate_academy_combinator(const ordered_json& rule, bool all,
                                 const std::function<bool(const ordered_json& child)>& judge);

}  // namespace quelvar::academy
