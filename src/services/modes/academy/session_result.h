#pragma once
// The end of a lesson race: the newest result line of the session in the overlay's results file,
// what booking the graded result does to the lesson, and the per-lesson values the launch hands
// the overlay (damage fail limit, timer reset on restart, the goal's damage limit).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/results/result_line.h"

namespace quelvar::academy {

using ordered_json = nlohmann::ordered_json;

// The last line of the file, counting from its end, that carries a valid signature, parses, and
// belongs to the academy session `session_key` and lesson `lesson_id` (both trimmed; an empty or
// "0" key or an empty id finds nothing). A missing, unreadable or oversized file finds nothing.
std::optional<results::ParsedResultLine> find_latest_academy_result(const std::filesystem::path& results_file,
                                                                    const ordered_json& session_key,
                                                                    const ordered_json& lesson_id);

// What the lesson holds before the result is booked.
struct AcademyStoredLessonState {
    std::optional<ordered_json> result;  // the stored lesson result
    std::int64_t stars = 0;              // 0..3
    bool completed = false;
};

struct AcademyStarAnimation {
    std::string lesson_id;
    std::int64_t from_stars = 0;
    std::int64_t to_stars = 0;
    bool operator==(const AcademyStarAnimation&) const = default;
};

enum class AcademyFinalizeKind {
    KeepExisting,  // a repeat that does not improve a completed lesson: nothing changes
    StoreFailed,   // the result is stored, the lesson stays as it was
    Complete,      // the result is stored and the lesson completed with the new stars
};

struct [[nodiscard]] AcademyFinalizeDecision {
    AcademyFinalizeKind kind = AcademyFinalizeKind::KeepExisting;
    std::int64_t new_stars = 0;
    std::optional<AcademyStarAnimation> animation;
    bool goal_met = false;  // the answer finalizing gives
    std::string log_line;   // without the "Academy: " prefix
};

// Books `evaluated` (a graded lesson result) against the lesson's stored state.
AcademyFinalizeDecision decide_academy_finalize(const std::string& lesson_id, const AcademyStoredLessonState& stored,
                                                const ordered_json& evaluated);

// The log lines of a session that books nothing.
std::string academy_session_without_lesson_log();
std::string academy_session_unknown_lesson_log(const std::string& lesson_id);
std::string academy_no_result_log(const std::string& lesson_id, const std::string& session_key);

// The damage percentage at which the overlay fails the lesson; nothing when the lesson sets none.
std::optional<double> resolve_academy_fail_on_damage_percent(const ordered_json& lesson,
                                                             double balance_max_damage_percent);
// The race configuration's own flag wins over the lesson's special rules.
bool resolve_academy_reset_session_timer_on_restart(const ordered_json& race_config, const ordered_json& lesson);
// Every max_damage_percent limit of a rule tree, depth first.
std::vector<double> collect_academy_rule_max_damage_percent_values(const ordered_json& rule);
// The smallest limit of the lesson's goal rule.
std::optional<double> resolve_academy_goal_max_damage_percent(const ordered_json& lesson);

}  // namespace quelvar::academy
