#pragma once
// The diploma lesson's result: the graduation tier read from the stars of every other lesson.
// Bridge lessons' stored stars are brought in line with a fresh evaluation by the reconciliation.
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace quelvar::academy {

using ordered_json = nlohmann::ordered_json;

// The graduation form of a lesson result; `now` ("%Y-%m-%d %H:%M:%S") is its finished_at when
// the diploma is earned. An empty record when `lesson` is not one.
ordered_json evaluate_academy_finalize_lesson_result(const ordered_json& catalogue, const ordered_json& progress,
                                                     const ordered_json& lesson, const std::string& now);

struct BridgeReconcileInputs {
    const ordered_json& catalogue;
    const ordered_json& progress;
    std::string channel_id;                // the primary competition channel, trimmed; empty for none
    const ordered_json& local_grants;      // academy_gold_earned, bridge_lesson_stars
    // A fresh evaluation of a bridge lesson from outside progress.
    std::function<ordered_json(const ordered_json& lesson)> evaluate_external;
};

// The record with the bridge lessons' results, stars and completions brought in line with a
// fresh evaluation; nothing when nothing changes. The current lesson and locked lessons are left
// alone. Stars are only raised and completions only added: a lookup that finds less than the
// player earned (another channel, the backend away) never takes a claimed lesson back.
[[nodiscard]] std::optional<ordered_json> reconcile_academy_bridge_progress(const BridgeReconcileInputs& in);

// "Academy refreshed bridge stars after Competition user change from=<old> to=<new>": each side
// its title, else its trimmed id, else "-".
std::string academy_channel_change_log(const ordered_json& previous_id, const ordered_json& previous_title,
                                       const ordered_json& next_id, const ordered_json& next_title);

}  // namespace quelvar::academy
