/*
 * Chooses the rules a lesson is graded by and reads the numbers inside them. A lesson's own rules
 * come first, with built-in ones standing in for race lessons; the star rules are then cut to
 * three and given a star value each. Judging a single rule is left to the caller: the combinator
 * takes a callback for its children, and that callback can call the combinator again for nested
 * rules.
 */
#include "services/modes/academy/rules.h"

#include <algorithm>
#include <string>

#include "core/values.h"
#include "services/modes/academy/catalogue.h"

namespace quelvar::academy {

namespace {

// An empty object counts as absent, so an empty goal_rule lets the completion check or the default
// take over.
bool nonempty_record(const ordered_json& value) { return value.is_object() && !value.empty(); }

// The pointer leads into the rule and is null for a missing or falsy value alike, so callers
// cannot tell the two apart.
const ordered_json* rule_operand(const ordered_json& rule) {
    if (!rule.is_object()) return nullptr;
    const ordered_json* value = values::find_member(rule, "value");
    return value != nullptr && values::is_truthy(*value) ? value : nullptr;
}

}  // namespace

std::string academy_lesson_type(const ordered_json& lesson) {
    return values::to_lower(read_as_text(values::member(lesson, "lesson_type")));
}

std::string academy_rule_type(const ordered_json& rule) {
    return values::to_lower(read_as_text(values::member(rule, "type")));
}

std::string academy_start_action_type(const ordered_json& lesson) {
    const auto text = [](const ordered_json& value) {
        // A null gives empty text, which is what lets the lesson type stand in for a missing
        // action type.
        return value.is_null() ? std::string() : values::trim(values::to_text(value));
    };
    const std::string own = text(values::member(values::member(lesson, "start_action"), "type"));
    return own.empty() ? text(values::member(lesson, "lesson_type")) : own;
}

// The match is exact: "Academy_Race" is not accepted, although academy_lesson_type would
// lower-case it.
bool is_known_academy_start_action(std::string_view action_type) {
    return action_type == "academy_race" || action_type == "open_tournament" || action_type == "academy_finalize";
}

ordered_json get_academy_default_goal_rule(const ordered_json& lesson) {
    if (!lesson.is_object() || academy_lesson_type(lesson) != "academy_race") return ordered_json::object();
    // The inner braces make a one-element array, so "reasons" is a list even with a single reason.
    return {{"type", "reason_in"}, {"reasons", {"WIN (GAP)"}}};
}

ordered_json get_academy_goal_rule(const ordered_json& lesson) {
    if (!lesson.is_object()) return ordered_json::object();
    const ordered_json& goal = values::member(lesson, "goal_rule");
    if (nonempty_record(goal)) return goal;
    const ordered_json& check = values::member(lesson, "completion_check");
    if (nonempty_record(check)) return check;
    return get_academy_default_goal_rule(lesson);
}

// These rules carry no awards_stars, so get_academy_star_rule_definitions numbers them by
// position. Reordering them would change what each is worth: 1 for the goal, 2 for no restarts, 3
// for first place.
ordered_json get_academy_default_star_rules(const ordered_json& lesson) {
    if (!lesson.is_object() || academy_lesson_type(lesson) != "academy_race") return ordered_json::array();
    return {{{"type", "goal_completed"}},
            {{"type", "max_restarts"}, {"value", 0}},
            {{"type", "position_at_most"}, {"value", 1}}};
}

ordered_json get_academy_star_rules(const ordered_json& lesson) {
    if (!lesson.is_object()) return ordered_json::array();
    const ordered_json& stored = values::member(lesson, "star_rules");
    // The defaults replace a missing or empty list. A list that has entries but no objects among
    // them gives an empty result instead.
    if (!stored.is_array() || stored.empty()) return get_academy_default_star_rules(lesson);
    ordered_json rules = ordered_json::array();
    for (const ordered_json& rule : stored) {
        if (rule.is_object()) rules.push_back(rule);
    }
    return rules;
}

ordered_json get_academy_star_rule_definitions(const ordered_json& lesson) {
    const ordered_json rules = get_academy_star_rules(lesson);
    ordered_json definitions = ordered_json::array();
    // Rules after the third are ignored, since a lesson has three stars at most.
    for (std::size_t q = 0; q < rules.size() && q < 3; ++q) {
        ordered_json definition = rules[q];
        const auto position = static_cast<std::int64_t>(q + 1);
        const ordered_json& raw = values::member(definition, "awards_stars");
        // A rule without a usable award takes its position, so the second rule gives 2; an award
        // of 5 is cut to 3. The number is worked out before the assignment below, which may move
        // the members that raw refers to.
        const std::int64_t stars = values::is_truthy(raw) ? values::to_int(raw).value_or(position) : position;
        definition["awards_stars"] = std::clamp<std::int64_t>(stars, 1, 3);
        definitions.push_back(std::move(definition));
    }
    return definitions;
}

// The type of the default picks the overload. A plain int argument fits both equally well and does
// not compile, so callers must pass a std::int64_t or a double.
std::int64_t get_rule_numeric_value(const ordered_json& rule, std::int64_t default_value) {
    const ordered_json* value = rule_operand(rule);
    return value == nullptr ? default_value : values::to_int(*value).value_or(default_value);
}

double get_rule_numeric_value(const ordered_json& rule, double default_value) {
    const ordered_json* value = rule_operand(rule);
    return value == nullptr ? default_value : values::to_finite_real(*value).value_or(default_value);
}

std::int64_t get_rule_score_value(const ordered_json& rule) {
    if (!rule.is_object()) return 0;
    const ordered_json* score = values::find_member(rule, "score");
    // "value" is consulted just when "score" is absent: a rule with score 0 and value 5 gives 0.
    if (score == nullptr) score = values::find_member(rule, "value");
    if (score == nullptr || !values::is_truthy(*score)) return 0;
    return values::to_int(*score).value_or(0);
}

bool evaluate_academy_combinator(const ordered_json& rule, bool all,
                                 const std::function<bool(const ordered_json& child)>& judge) {
    const ordered_json& children = values::member(rule, "rules");
    bool any_child = false;
    if (children.is_array()) {
        for (const ordered_json& child : children) {
            if (!child.is_object()) continue;
            any_child = true;
            const bool passed = judge(child);
            // One failed child settles an "all" rule and one passed child settles an "any" rule,
            // so later children are not judged.
            if (all && !passed) return false;
            if (!all && passed) return true;
        }
    }
    // Reaching this point means no child failed for "all", or none passed for "any". The any_child
    // test makes an "all" rule without object children fail instead of passing by default.
    return any_child && all;
}

}  // namespace quelvar::academy
