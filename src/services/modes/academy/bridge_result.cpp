/*
 * Grades bridge lessons by walking their rules and asking the handed-in checks at the leaves. The
 * goal rule and the star rules are evaluated separately, then folded into one star count, from
 * which the lit stars are derived. A fresh result can then be weighed against a stored one, and
 * the star display reads whichever the caller supplies. No state is kept here; a deferred lookup
 * travels back through a pointer.
 */
#include "services/modes/academy/bridge_result.h"

#include <algorithm>
#include <cstdint>

#include "core/values.h"
#include "services/modes/academy/catalogue.h"
#include "services/modes/academy/grading.h"
#include "services/modes/academy/rules.h"

namespace quelvar::academy {

namespace {

// Gives 0 for a missing, falsy or unconvertible count. Other numbers are wrapped under the same
// key below to get the same conversion.
std::int64_t star_count_of(const ordered_json& result) {
    const ordered_json& value = values::member(result, "star_count");
    return values::is_truthy(value) ? values::to_int(value).value_or(0) : 0;
}

// Stars light from the left: a count of 2 gives true, true, false.
std::vector<bool> thresholds(std::int64_t stars) { return {stars >= 1, stars >= 2, stars >= 3}; }

}  // namespace

bool is_academy_bridge_lesson(const ordered_json& lesson) {
    const std::string type = academy_lesson_type(lesson);
    return type == "tournament_bridge" || type == "competition_bridge";
}

// Combinators call back into this function for each child they examine, with the same `deferred`
// pointer, so a put-off lookup deep in a nested rule still reaches the caller. A check that was
// not handed in, or a rule type not known here, counts as not met.
bool evaluate_academy_external_rule(const ordered_json& rule, const std::string& lesson_id, const BridgeChecks& checks,
                                    bool* deferred) {
    if (!rule.is_object()) return false;
    const std::string kind = academy_rule_type(rule);
    if (kind == "all_of" || kind == "any_of") {
        return evaluate_academy_combinator(rule, kind == "all_of", [&](const ordered_json& child) {
            return evaluate_academy_external_rule(child, lesson_id, checks, deferred);
        });
    }
    if (kind == "tournament_score_at_least") return checks.tournament_meets && checks.tournament_meets(rule);
    if (kind == "accepted_result_exists") {
        if (!checks.competition_meets) return false;
        const ExternalCheckAnswer answer = checks.competition_meets(rule, lesson_id);
        // Only ever set, never cleared, so one flag can gather over several rules; the caller must
        // start it at false.
        if (deferred != nullptr && answer.deferred) *deferred = true;
        return answer.met;
    }
    return false;
}

ordered_json evaluate_academy_external_lesson_result(const ordered_json& lesson, bool unlocked,
                                                     const BridgeChecks& checks) {
    if (!lesson.is_object()) return ordered_json::object();
    ordered_json result;
    result["reason"] = "EXTERNAL_PROGRESS";
    // A locked lesson returns before any check is called, so it costs no lookup.
    if (!unlocked) {
        result["goal_completed"] = false;
        result["star_count"] = 0;
        result["star_rule_statuses"] = {false, false, false};
        result["server_unavailable"] = false;
        result["lookup_deferred"] = false;
        result["finished_at"] = checks.now;
        return result;
    }
    const std::string lesson_id = read_as_text(values::member(lesson, "lesson_id"));
    bool goal = evaluate_academy_external_rule(get_academy_goal_rule(lesson), lesson_id, checks);
    // Only what the star rules' checks leave counts as deferred.
    bool deferred = false;
    bool top_star = false;
    std::int64_t stars = 0;
    for (const ordered_json& definition : get_academy_star_rule_definitions(lesson)) {
        const std::int64_t awards = star_count_of({{"star_count", values::member(definition, "awards_stars")}});
        const bool completed = evaluate_academy_external_rule(definition, lesson_id, checks, &deferred);
        // Recorded whether or not the goal is met, because a completed rule worth three stars
        // carries the goal with it. With the goal unmet, a passed two-star rule gives 0 stars but
        // a passed three-star rule gives 3.
        if (awards >= 3 && completed) top_star = true;
        // The highest award counts, not the sum: passing the rules for 1 and 2 stars gives 2.
        if (goal && completed) stars = std::max(stars, awards);
    }
    if (top_star) {
        goal = true;
        stars = std::max<std::int64_t>(stars, 3);
    }
    if (!goal) stars = 0;
    // A rule may award more than the display holds; an award of 5 ends as 3.
    stars = std::clamp<std::int64_t>(stars, 0, 3);
    result["goal_completed"] = goal;
    result["star_count"] = stars;
    // Built from the count and not from the single rules, so passing just the two-star rule lights
    // the first star as well.
    result["star_rule_statuses"] = goal ? thresholds(stars) : std::vector<bool>{false, false, false};
    result["server_unavailable"] = false;
    result["lookup_deferred"] = deferred;
    result["finished_at"] = checks.now;
    // These keys only describe the tournament behind the result; the goal and stars are settled by
    // now and do not change.
    if (academy_lesson_type(lesson) == "tournament_bridge" && checks.best_tournament) {
        const std::optional<ordered_json> best = checks.best_tournament(lesson);
        if (best && best->is_object()) {
            result["score"] = star_count_of({{"star_count", values::member(*best, "score")}});
            result["mode_id"] = values::member(*best, "mode_id");
            result["preset_id"] = values::member(*best, "preset_id");
            const ordered_json& finished = values::member(*best, "finished_at");
            if (values::is_truthy(finished)) result["tournament_finished_at"] = finished;
        }
    }
    return result;
}

ordered_json academy_locked_bridge_default() {
    return {{"reason", "EXTERNAL_PROGRESS"}, {"goal_completed", false}, {"star_count", 0},
            {"star_rule_statuses", {false, false, false}}};
}

// Fewer fresh stars never replace more stored ones: stored 2 against fresh 1 keeps the stored
// result whole, its other keys included. The goal is compared only when the stars are equal.
ordered_json choose_academy_effective_bridge_result(const ordered_json& stored, const ordered_json& fresh) {
    if (!stored.is_object() || stored.empty()) return fresh;
    const std::int64_t fresh_stars = star_count_of(fresh);
    const std::int64_t stored_stars = star_count_of(stored);
    if (fresh_stars != stored_stars) return fresh_stars > stored_stars ? fresh : stored;
    const bool fresh_goal = values::is_truthy(values::member(fresh, "goal_completed"));
    const bool stored_goal = values::is_truthy(values::member(stored, "goal_completed"));
    return fresh_goal && !stored_goal ? fresh : stored;
}

std::vector<bool> get_academy_star_rule_statuses(const ordered_json& lesson, const ordered_json& lesson_result,
                                                 const std::function<ordered_json()>& bridge_effective_result) {
    if (is_academy_bridge_lesson(lesson)) {
        // Held in a local because `listed` below refers into it.
        const ordered_json effective = bridge_effective_result ? bridge_effective_result() : ordered_json::object();
        const ordered_json& listed = values::member(effective, "star_rule_statuses");
        if (listed.is_array()) {
            std::vector<bool> statuses;
            // The answer is as long as the list, up to three, so a shorter list gives fewer than
            // three entries.
            for (std::size_t q = 0; q < listed.size() && q < 3; ++q) statuses.push_back(values::is_truthy(listed[q]));
            return statuses;
        }
        return thresholds(star_count_of(effective));
    }
    // The presence of "goal_completed", whatever its value, marks a result as already graded;
    // anything else is graded first.
    if (lesson_result.is_object() && lesson_result.contains("goal_completed")) {
        return thresholds(star_count_of(lesson_result));
    }
    return thresholds(star_count_of(evaluate_academy_lesson_result(lesson, lesson_result)));
}

}  // namespace quelvar::academy
