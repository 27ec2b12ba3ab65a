#include "services/modes/academy/bridge_checks.h"

#include <cstdint>

#include "core/values.h"
#include "services/modes/academy/catalogue.h"
#include "services/modes/academy/rules.h"
#include "services/rules/presets.h"

namespace quelvar::academy {

namespace {

ordered_json text_or_null(std::string text) { return text.empty() ? ordered_json() : ordered_json(std::move(text)); }

std::string stored_text(const ordered_json& value) {
    if (value.is_null()) return "None";
    return value.is_string() ? value.get<std::string>() : values::to_text(value);
}

}  // namespace

ordered_json extract_tournament_bridge_requirements(const ordered_json& rule_or_lesson) {
    ordered_json requirements = {{"required_score", 0}, {"required_mode", nullptr}, {"required_preset", nullptr},
                                 {"min_preset_rank", nullptr}};
    if (!rule_or_lesson.is_object()) return requirements;
    const ordered_json& nested = values::member(rule_or_lesson, "completion_check");
    const ordered_json& check = nested.is_object() ? nested : rule_or_lesson;
    requirements["required_score"] = get_rule_score_value(check);
    requirements["required_mode"] = text_or_null(read_as_text(values::member(check, "mode_id")));
    requirements["required_preset"] = text_or_null(values::to_lower(read_as_text(values::member(check, "preset_id"))));
    const ordered_json& min_rank = values::member(check, "min_preset_rank");
    const int rank = min_rank.is_null() ? -1 : rules::get_preset_rank(min_rank);
    if (rank >= 0) requirements["min_preset_rank"] = rank;
    return requirements;
}

TournamentCheck tournament_result_meets_check(const ordered_json& completion_check, const ordered_json& best) {
    if (!completion_check.is_object() || !best.is_object()) return {};
    const std::int64_t required = extract_tournament_bridge_requirements(completion_check)["required_score"].get<std::int64_t>();
    const ordered_json& raw_score = values::member(best, "score");
    const std::int64_t score = values::is_truthy(raw_score) ? values::to_int(raw_score).value_or(0) : 0;
    if (score < required) return {};
    return {true, "Tournament bridge satisfied in preset=" + stored_text(values::member(best, "preset_id")) +
                      ", mode=" + stored_text(values::member(best, "mode_id")) + ", score=" + std::to_string(score) +
                      " (required=" + std::to_string(required) + ")"};
}

bool is_academy_lesson_completion_check_satisfied(
    const ordered_json& lesson, const std::function<bool(const ordered_json& check)>& tournament_check,
    const std::function<bool(const ordered_json& check, const std::string& lesson_id)>& competition_check) {
    if (!lesson.is_object()) return false;
    const ordered_json& stored = values::member(lesson, "completion_check");
    const ordered_json check = stored.is_object() ? stored : ordered_json::object();
    const std::string type = read_as_text(values::member(check, "type"));
    if (type == "tournament_score_at_least") return tournament_check && tournament_check(check);
    if (type == "accepted_result_exists") {
        return competition_check && competition_check(check, read_as_text(values::member(lesson, "lesson_id")));
    }
    return false;
}

}  // namespace quelvar::academy
