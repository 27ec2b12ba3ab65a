/*
 * Finds the result line a finished academy session left behind, decides what it means for the
 * stored lesson, and works out the damage and timer settings a lesson asks for. The search returns
 * the newest line that matches both session and lesson. The decision takes a result that has
 * already been evaluated and weighs it against the stored stars and completion; it returns a kind,
 * a log line and sometimes a star animation, and leaves the storing to its caller. The settings
 * functions read just the lesson and race records, independently of any result.
 */
#include "services/modes/academy/session_result.h"

#include <algorithm>

#include "core/values.h"
#include "services/modes/academy/catalogue.h"
#include "services/progress/result_signature.h"
#include "services/results/new_results.h"

namespace quelvar::academy {

namespace {

// Codes 9 to 13 are tab, line feed, vertical tab, form feed and carriage return. The set is
// written out, so the locale does not affect it.
bool blank(const std::string& line) {
    return std::all_of(line.begin(), line.end(), [](unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); });
}

std::int64_t clamped_stars(const ordered_json& value) {
    const std::int64_t stars = values::is_truthy(value) ? values::to_int(value).value_or(0) : 0;
    return std::clamp<std::int64_t>(stars, 0, 3);
}

std::string field_text(const ordered_json& result, const char* key) {
    const ordered_json& value = values::member(result, key);
    return value.is_string() ? value.get<std::string>() : values::to_text(value);
}

// Written with three decimals, so 12.5 appears as 12.500; a value that does not convert is logged
// as zero.
std::string damage_text(const ordered_json& result) {
    const ordered_json& value = values::member(result, "max_damage_percent");
    return values::fixed_decimals(values::to_finite_real(value).value_or(0.0), 3);
}

const ordered_json& special_rules(const ordered_json& lesson) { return values::member(lesson, "special_rules"); }

}  // namespace

std::optional<results::ParsedResultLine> find_latest_academy_result(const std::filesystem::path& results_file,
                                                                    const ordered_json& session_key,
                                                                    const ordered_json& lesson_id) {
    const std::string key = read_as_text(session_key);
    const std::string lesson = read_as_text(lesson_id);
    // A session key of "0" is treated like an empty one, as no session, and the file is not read
    // at all.
    if (key.empty() || key == "0" || lesson.empty()) return std::nullopt;
    // The game may have gone before ending its last line: that piece counts as well.
    const std::vector<std::string> lines = results::read_new_result_lines_raw(results_file, 0, {}, true);
    // Walks from the end of the file, so the first match is the latest one.
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        // The check needs the line with its signature still attached, so it must come before the
        // signature is stripped. A line that fails is passed over and the search goes on to older
        // ones.
        if (line->empty() || blank(*line) || !progress::verify_result_line(*line)) continue;
        const std::optional<std::string> text = progress::strip_result_signature(*line);
        if (!text) continue;
        const std::optional<results::ParsedResultLine> parsed = results::parse_lua_result_line(*text);
        if (!parsed || parsed->session_mode != "academy") continue;
        // Both ids must match: the lesson alone could bring up an earlier attempt, and the session
        // alone a different lesson. The line's ids are trimmed because the ones asked for were.
        if (values::trim(parsed->session_key) != key || values::trim(parsed->lesson_id) != lesson) continue;
        return parsed;
    }
    return std::nullopt;
}

AcademyFinalizeDecision decide_academy_finalize(const std::string& lesson_id, const AcademyStoredLessonState& stored,
                                                const ordered_json& evaluated) {
    AcademyFinalizeDecision decision;
    decision.new_stars = clamped_stars(values::member(evaluated, "star_count"));
    const std::string reason = field_text(evaluated, "reason");
    // A repeat that brings no more stars leaves the stored result alone: with 2 stored, a new 1 or
    // 2 ends here while a 3 goes on. A lesson not yet completed goes on whatever its stored stars.
    if (stored.completed && stored.stars >= decision.new_stars) {
        decision.kind = AcademyFinalizeKind::KeepExisting;
        const ordered_json* goal = stored.result ? values::find_member(*stored.result, "goal_completed") : nullptr;
        // In this branch goal_met describes the stored result, not the new one. Without a stored
        // flag it is taken as true, because the lesson is already marked completed.
        decision.goal_met = goal == nullptr || values::is_truthy(*goal);
        decision.log_line = "Academy repeat result kept existing progress lesson_id=" + lesson_id +
                            " existing_stars=" + std::to_string(stored.stars) +
                            " new_stars=" + std::to_string(decision.new_stars) + " reason=" + reason;
        return decision;
    }
    decision.goal_met = values::is_truthy(values::member(evaluated, "goal_completed"));
    const std::string tail = " restarts=" + field_text(evaluated, "restarts") +
                             " max_damage_percent=" + damage_text(evaluated);
    if (decision.goal_met) {
        decision.kind = AcademyFinalizeKind::Complete;
        decision.log_line = "Academy lesson completed from result lesson_id=" + lesson_id + " reason=" + reason +
                            " stars=" + std::to_string(decision.new_stars) + tail;
        // The animation runs from the old count to the new one, for instance 1 to 3, so it needs a
        // real rise. An uncompleted lesson with 2 stored stars and 1 new star completes without
        // one.
        if (decision.new_stars > stored.stars) {
            decision.animation = AcademyStarAnimation{lesson_id, stored.stars, decision.new_stars};
        }
    } else {
        decision.kind = AcademyFinalizeKind::StoreFailed;
        decision.log_line = "Academy lesson failed lesson_id=" + lesson_id + " reason=" + reason + tail;
    }
    return decision;
}

std::string academy_session_without_lesson_log() { return "Academy session finished without lesson_id"; }

std::string academy_session_unknown_lesson_log(const std::string& lesson_id) {
    return "Academy session finished with unknown lesson_id=" + lesson_id;
}

std::string academy_no_result_log(const std::string& lesson_id, const std::string& session_key) {
    return "No Academy result found for lesson_id=" + lesson_id + ", session_key=" + session_key +
           "; lesson remains incomplete";
}

// An empty optional means that damage does not fail the race. Otherwise the limit is the lesson's
// own number or the balance value: 35 gives 35, -5 gives 0, and true, "global" or unreadable text
// gives the balance value.
std::optional<double> resolve_academy_fail_on_damage_percent(const ordered_json& lesson,
                                                             double balance_max_damage_percent) {
    const ordered_json* raw = values::find_member(special_rules(lesson), "fail_on_damage_percent");
    if (raw == nullptr) return std::nullopt;
    // Handled before the text and number forms, because false is the one stored value that
    // switches the limit off.
    if (raw->is_boolean()) return raw->get<bool>() ? std::optional<double>(balance_max_damage_percent) : std::nullopt;
    const std::string text = values::to_lower(read_as_text(*raw));
    if (text.empty() || text == "global" || text == "default") return balance_max_damage_percent;
    const std::optional<double> number = values::to_finite_real(*raw);
    if (!number) return balance_max_damage_percent;
    return std::max(0.0, *number);
}

// The race config wins whenever it has the member, even when that is false: false there beats true
// in the lesson's special rules.
bool resolve_academy_reset_session_timer_on_restart(const ordered_json& race_config, const ordered_json& lesson) {
    if (const ordered_json* own = values::find_member(race_config, "reset_session_timer_on_restart")) {
        return values::is_truthy(*own);
    }
    const ordered_json* rule = values::find_member(special_rules(lesson), "reset_session_timer_on_restart");
    return rule != nullptr && values::is_truthy(*rule);
}

// Gathers limits depth first through nested rules without regard to how a parent combines its
// children. A rule holding a limit of 30 and a nested rule with a limit of 20 gives 30, 20.
std::vector<double> collect_academy_rule_max_damage_percent_values(const ordered_json& rule) {
    std::vector<double> limits;
    if (!rule.is_object()) return limits;
    if (values::to_lower(read_as_text(values::member(rule, "type"))) == "max_damage_percent") {
        const ordered_json* value = values::find_member(rule, "value");
        // A missing value means a limit of 0, no damage at all, while a value that is present but
        // does not convert adds no limit.
        const std::optional<double> limit = value == nullptr ? std::optional<double>(0.0) : values::to_finite_real(*value);
        if (limit) limits.push_back(std::max(0.0, *limit));
        return limits;
    }
    const ordered_json& children = values::member(rule, "rules");
    if (!children.is_array()) return limits;
    for (const ordered_json& child : children) {
        const std::vector<double> inner = collect_academy_rule_max_damage_percent_values(child);
        limits.insert(limits.end(), inner.begin(), inner.end());
    }
    return limits;
}

std::optional<double> resolve_academy_goal_max_damage_percent(const ordered_json& lesson) {
    const std::vector<double> limits = collect_academy_rule_max_damage_percent_values(values::member(lesson, "goal_rule"));
    // std::min_element returns the end iterator for an empty list, which must not be dereferenced.
    // Otherwise the strictest limit wins, so 30 and 20 give 20.
    if (limits.empty()) return std::nullopt;
    return *std::min_element(limits.begin(), limits.end());
}

}  // namespace quelvar::academy
