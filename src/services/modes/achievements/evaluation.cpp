/*
 * Measures how far a player has come on an achievement rule and turns the measure into zero to
 * three stars. The rule's type picks the measure from a ProgressView, and both the star count and
 * the progress value draw on it. Stars then come from comparing it with up to three thresholds,
 * while graduation rules use fractions of the lesson count and the diploma. Nothing is stored, so
 * a result can fall again when the view's values do.
 */
#include "services/modes/achievements/evaluation.h"

#include <algorithm>
#include <map>

#include "config/constants.h"
#include "core/values.h"
#include "services/modes/achievements/definitions.h"
#include "services/modes/achievements/readings.h"

namespace quelvar::modes::achievements {

namespace evaluation_detail {

// A statistic: 0 when it does not read; no lower bound.
std::int64_t statistic(const ordered_json& stats, const char* key) { return whole_or(field(stats, key)); }

// Maps a rule type to the key read from `local_stats`, for types that need no other input. Lookups
// use the trimmed, lower-cased type, so a new entry must be written in lower case or it will not
// match.
const std::map<std::string, const char*>& plain_statistics() {
    static const std::map<std::string, const char*> table = {
        {"academy_lessons_three_star_count", "academy_three_star_lesson_clears"},
        {"tournament_rain_points_sum", "rain_tournament_points_earned"},
        {"tournament_night_points_sum", "night_tournament_points_earned"},
        {"tournament_clean_completions_count", "gentleman_clean_tournaments"},
        {"tournament_no_restart_completions_count", "flawless_no_restart_tournaments"},
        {"tournament_single_run_wins_count", "top_step_best_single_run_wins"},
        {"coop_tournament_points_sum", "coop_tournament_points_earned"},
        {"competition_accepted_results_count", "competition_accepted_results_latched"},
    };
    return table;
}

std::int64_t mode_points(const ordered_json& rule, const ordered_json& stats) {
    const std::string mode = loose_key(field(rule, "spin_mode"));
    // The points are looked up by the normalized mode name, and a negative sum counts as 0.
    return std::max<std::int64_t>(0, whole_or(field(field(stats, "tournament_points_by_mode"), mode.c_str())));
}

std::int64_t early_wins(const ordered_json& rule, const ordered_json& stats) {
    std::vector<std::string> presets;
    for (const ordered_json& entry : as_list(field(rule, "presets"))) {
        std::string preset = loose_key(entry);
        // Names not in PRESET_IDS are dropped. Only when none remains does the rule use the
        // overall count instead of the per-preset ones.
        const auto& ids = config::PRESET_IDS;
        if (std::find(ids.begin(), ids.end(), preset) != ids.end()) presets.push_back(std::move(preset));
    }
    if (presets.empty()) return statistic(stats, "early_wins_count");
    std::int64_t sum = 0;
    for (const std::string& preset : presets) {
        // A count that does not read adds nothing, and the others still count.
        if (const auto value = loose_whole(field(field(stats, "early_wins_by_preset"), preset.c_str()))) sum += *value;
    }
    return sum;
}

// An empty result means the type has no measure, which is not the same as a measure of 0: the star
// count turns it into no stars, while the progress value stays empty.
std::optional<std::int64_t> measured_value(const std::string& type, const ordered_json& rule, const ProgressView& view) {
    const ordered_json& stats = view.local_stats;
    if (const auto it = plain_statistics().find(type); it != plain_statistics().end()) return statistic(stats, it->second);
    if (type == "academy_three_star_selected_lessons_count") {
        return three_star_selected_lessons_count(rule, view.lesson_star_counts);
    }
    if (type == "tournament_mode_points_sum") return mode_points(rule, stats);
    if (type == "early_wins_count") return early_wins(rule, stats);
    if (type == "high_stakes_credits_earned_milestone") return view.high_stakes_credits;
    if (type == "knockout_credits_earned_milestone") return view.knockout_credits;
    if (type == "academy_graduation_progress") return view.graduation_completed_count;
    return std::nullopt;
}

}  // namespace evaluation_detail

std::int64_t credit_measure(const ordered_json& silver_layer, const ordered_json& gold_layer, bool gold_enabled,
                            bool gold_unlocked) {
    std::int64_t measure = std::max<std::int64_t>(0, whole_or(field(silver_layer, "balance")));
    // The layers are compared, not added: balances of 400 and 900 give 900, or 400 while gold is
    // off or locked.
    if (gold_enabled && gold_unlocked) {
        measure = std::max(measure, std::max<std::int64_t>(0, whole_or(field(gold_layer, "balance"))));
    }
    return std::max<std::int64_t>(0, measure);
}

int threshold_star_count(const ordered_json& value, const ordered_json& thresholds) {
    const std::int64_t reached = whole_or(value);
    int stars = 0;
    std::size_t seen = 0;
    for (const ordered_json& entry : as_list(thresholds)) {
        // An unreadable entry still uses up one of the three places. Each threshold is checked by
        // itself, so a missed one does not stop the count: 50 against [10, 100, 40, 20] gives 2,
        // as the fourth entry is not looked at.
        if (seen++ == 3) break;
        const std::optional<std::int64_t> threshold = loose_whole(entry);
        if (threshold && reached >= *threshold) ++stars;
    }
    return std::clamp(stars, 0, 3);
}

std::pair<std::int64_t, std::int64_t> graduation_tier_thresholds(const ordered_json& rule, std::int64_t n) {
    if (n <= 0) return {0, 0};
    ordered_json fractions = as_list(field(rule, "tier_fractions"));
    auto fraction = [&](std::size_t i, double fallback) {
        if (i >= fractions.size()) return fallback;
        // A missing, null or unreadable fraction falls back to its own default without affecting
        // the other one.
        const std::optional<double> value = values::to_finite_real(fractions[i]);
        return value && !fractions[i].is_null() ? *value : fallback;
    };
    const double nd = static_cast<double>(n);
    // Adding 0.5 before the cut rounds to the nearest whole: 10 lessons with the default fractions
    // give 3 and 7.
    std::int64_t t1 = static_cast<std::int64_t>(fraction(0, 0.3) * nd + 0.5);
    std::int64_t t2 = static_cast<std::int64_t>(fraction(1, 0.7) * nd + 0.5);
    // Small counts need these bounds: for n = 2 the default fractions round to 1 and 1, and the
    // result becomes {1, 2}, so the second star asks for more lessons than the first.
    t1 = std::max<std::int64_t>(1, std::min(t1, n - 1));
    t2 = std::max(t1 + 1, std::min(t2, n));
    return {t1, t2};
}

std::vector<std::string> rule_lesson_ids(const ordered_json& rule) {
    std::vector<std::string> ids;
    for (const ordered_json& entry : as_list(field(rule, "lesson_ids"))) {
        std::string id = loose_text(entry);
        // Without the check for repeats, a lesson named twice would count twice among the
        // three-star lessons.
        if (!id.empty() && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(std::move(id));
    }
    return ids;
}

std::int64_t three_star_selected_lessons_count(const ordered_json& rule, const ordered_json& lesson_star_counts) {
    std::int64_t count = 0;
    for (const std::string& id : rule_lesson_ids(rule)) {
        if (whole_or(field(lesson_star_counts, id.c_str())) >= 3) ++count;
    }
    return count;
}

int evaluate_achievement_star_count(const ordered_json& rule, const ProgressView& view) {
    const std::string type = rule_type_of(rule);
    // Handled before the general path because the third star depends on the diploma, not on a
    // threshold.
    if (type == "academy_graduation_progress") {
        const auto [t1, t2] = graduation_tier_thresholds(rule, view.graduation_lesson_count);
        int stars = 0;
        if (view.graduation_completed_count >= t1) stars = 1;
        if (view.graduation_completed_count >= t2) stars = 2;
        // The diploma gives all three stars whatever the completed count is. Without it, 7 of 10
        // lessons under the default fractions give 2.
        if (view.diploma_received) stars = 3;
        return stars;
    }
    const std::optional<std::int64_t> value = evaluation_detail::measured_value(type, rule, view);
    if (!value) return 0;
    // Credit milestones work out their thresholds from the rule together with the view's balance
    // numbers; the other measured types read the rule's own list.
    if (type == "high_stakes_credits_earned_milestone" || type == "knockout_credits_earned_milestone") {
        const MilestoneThresholds milestones = milestone_rule_thresholds(rule, view.balance);
        return threshold_star_count(*value, milestones.thresholds);
    }
    return threshold_star_count(*value, field(rule, "thresholds"));
}

std::optional<std::int64_t> achievement_current_progress_value(const ordered_json& rule, const ProgressView& view) {
    const std::optional<std::int64_t> value = evaluation_detail::measured_value(rule_type_of(rule), rule, view);
    if (!value) return std::nullopt;
    // Plain statistics have no lower bound, so a negative one is raised to 0 here, while the star
    // count compares the value as it is.
    return std::max<std::int64_t>(0, *value);
}

}  // namespace quelvar::modes::achievements
