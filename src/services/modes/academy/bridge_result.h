#pragma once
// Grading of the bridge lessons, passed by results gathered elsewhere (finished tournaments, an
// accepted competition record) rather than by a race of their own; the checks that read those
// results are handed in. Also the choice between a stored and a fresh result, and the lit stars.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quelvar::academy {

using ordered_json = nlohmann::ordered_json;

struct ExternalCheckAnswer {
    bool met = false;
    bool deferred = false;  // the competition lookup was put off
};

struct BridgeChecks {
    // "tournament_score_at_least"
    std::function<bool(const ordered_json& rule)> tournament_meets;
    // "accepted_result_exists"
    std::function<ExternalCheckAnswer(const ordered_json& rule, const std::string& lesson_id)> competition_meets;
    // The best completed tournament meeting a tournament bridge lesson's requirements.
    std::function<std::optional<ordered_json>(const ordered_json& lesson)> best_tournament;
    std::string now;  // "%Y-%m-%d %H:%M:%S"
};

bool is_academy_bridge_lesson(const ordered_json& lesson);

// `deferred` collects whether a competition check put its lookup off.
bool evaluate_academy_external_rule(const ordered_json& rule, const std::string& lesson_id, const BridgeChecks& checks,
                                    bool* deferred = nullptr);

// The bridge form of a lesson result; the locked form when `unlocked` is false; {} for a
// value that is not a lesson.
ordered_json evaluate_academy_external_lesson_result(const ordered_json& lesson, bool unlocked,
                                                     const BridgeChecks& checks);

// The four-key result a locked bridge lesson shows.
ordered_json academy_locked_bridge_default();

// The better of a stored and a fresh bridge result: more stars, then a completed goal; the
// stored one on a tie.
ordered_json choose_academy_effective_bridge_result(const ordered_json& stored, const ordered_json& fresh);

// The lit stars: for a bridge lesson from its effective result, else from the result graded
// when it is not yet.
std::vector<bool> get_academy_star_rule_statuses(const ordered_json& lesson, const ordered_json& lesson_result,
                                                 const std::function<ordered_json()>& bridge_effective_result);

}  // namespace quelvar::academy
