#pragma once
// The tournament side of the bridge checks: the requirements a check or lesson names and whether
// the best completed tournament meets them; the best tournament itself is looked up by the caller.
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace quelvar::academy {

using ordered_json = nlohmann::ordered_json;

// {required_score, required_mode, required_preset, min_preset_rank}: the lesson's completion
// check when it has one, else the record itself.
ordered_json extract_tournament_bridge_requirements(const ordered_json& rule_or_lesson);

struct [[nodiscard]] TournamentCheck {
    bool met = false;
    std::optional<std::string> log_line;  // "Tournament bridge satisfied in preset=..."; without the prefix
};
// `best` is the best completed tournament for the check's requirements (null for none).
TournamentCheck tournament_result_meets_check(const ordered_json& completion_check, const ordered_json& best);

// The lesson's completion check by its type (trimmed, letter case kept): the two handed-in
// checks, false for any other type.
bool is_academy_lesson_completion_check_satisfied(
    const ordered_json& lesson, const std::function<bool(const ordered_json& check)>& tournament_check,
    const std::function<bool(const ordered_json& check, const std::string& lesson_id)>& competition_check);

}  // namespace quelvar::academy
