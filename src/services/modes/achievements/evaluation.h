#pragma once
// The stars an achievement's rule awards now, over one view of the player's progress that the
// hub gathers, and the measures shown beside them (credits, graduation lessons, the current
// count towards the next star).
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/modes/achievements/thresholds.h"

namespace quelvar::modes::achievements {

using ordered_json = nlohmann::ordered_json;

struct ProgressView {
    ordered_json local_stats = ordered_json::object();
    std::int64_t knockout_credits = 0;     // credit_measure() of the knockout layers
    std::int64_t high_stakes_credits = 0;  // the same for high stakes
    std::int64_t graduation_lesson_count = 0;
    std::int64_t graduation_completed_count = 0;
    bool diploma_received = false;
    // Academy lesson id -> stored stars, for rules that name their lessons.
    ordered_json lesson_star_counts = ordered_json::object();
    BalanceNumber balance;
};

// The larger current layer balance (gold only when its switch is on and it is unlocked), >= 0.
std::int64_t credit_measure(const ordered_json& silver_layer, const ordered_json& gold_layer, bool gold_enabled,
                            bool gold_unlocked);
// How many of the first three thresholds the value reaches.
int threshold_star_count(const ordered_json& value, const ordered_json& thresholds);
// [t1, t2] lesson counts for the first and second graduation star among `lesson_count` lessons.
std::pair<std::int64_t, std::int64_t> graduation_tier_thresholds(const ordered_json& rule, std::int64_t lesson_count);
// The rule's lesson ids trimmed (case kept), empty and repeated ones dropped.
std::vector<std::string> rule_lesson_ids(const ordered_json& rule);
std::int64_t three_star_selected_lessons_count(const ordered_json& rule, const ordered_json& lesson_star_counts);

int evaluate_achievement_star_count(const ordered_json& rule, const ProgressView& view);
// What the progress line counts for the rule; nothing for a type without a measure.
std::optional<std::int64_t> achievement_current_progress_value(const ordered_json& rule, const ProgressView& view);

}  // namespace quelvar::modes::achievements
