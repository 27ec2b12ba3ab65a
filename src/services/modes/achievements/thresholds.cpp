/*
 * Supplies the numbers behind milestone achievements. The unit table gives a rule type its unit
 * text and rounding step, and the milestone function uses that step to turn fractions of a balance
 * value into whole thresholds. Rules without an anchor or fractions bypass the calculation and
 * keep their stored list. Derived thresholds rise strictly and are multiples of the step.
 */
#include "services/modes/achievements/thresholds.h"

#include <cmath>
#include <map>

#include "core/values.h"
#include "services/modes/achievements/definitions.h"
#include "services/modes/achievements/readings.h"

namespace quelvar::modes::achievements {

UnitMeta achievement_progress_unit_meta(std::string_view rule_type) {
    static const std::map<std::string, UnitMeta, std::less<>> table = {
        {"academy_lessons_three_star_count", {"achievements_progress_lessons", 1}},
        {"academy_three_star_selected_lessons_count", {"achievements_progress_lessons", 1}},
        {"academy_graduation_progress", {"achievements_progress_lessons", 1}},
        {"tournament_mode_points_sum", {"achievements_progress_points", 1}},
        {"tournament_rain_points_sum", {"achievements_progress_points", 1}},
        {"tournament_night_points_sum", {"achievements_progress_points", 1}},
        {"coop_tournament_points_sum", {"achievements_progress_points", 1}},
        {"early_wins_count", {"achievements_progress_wins", 1}},
        {"high_stakes_credits_earned_milestone", {"achievements_progress_credits", 1000}},
        {"knockout_credits_earned_milestone", {"achievements_progress_credits", 1000}},
        {"tournament_single_run_wins_count", {"achievements_progress_wins", 1}},
        {"tournament_clean_completions_count", {"achievements_progress_tournaments", 1}},
        {"tournament_no_restart_completions_count", {"achievements_progress_tournaments", 1}},
        {"competition_accepted_results_count", {"achievements_progress_results", 1}},
    };
    // The type is trimmed and lowercased before the lookup. An unknown one gets an empty unit key
    // and step 1, so callers can still divide by the step.
    const auto it = table.find(values::trim_lower(rule_type));
    return it == table.end() ? UnitMeta{} : it->second;
}

MilestoneThresholds milestone_rule_thresholds(const ordered_json& rule, const BalanceNumber& balance) {
    MilestoneThresholds out;
    const std::string anchor_key = loose_text(field(rule, "anchor_balance_key"));
    const ordered_json& fractions = as_list(field(rule, "threshold_fractions"));
    // Both parts are needed to derive anything; with either one missing, the stored list is
    // returned as it is and anchored stays false.
    if (anchor_key.empty() || fractions.empty()) {
        out.thresholds = as_list(field(rule, "thresholds"));
        return out;
    }
    out.anchored = true;
    const std::optional<double> anchor = balance ? balance(anchor_key) : std::nullopt;
    if (!anchor || !std::isfinite(*anchor)) {
        out.error = "balance value '" + anchor_key + "' is missing or not a number";
        return out;
    }
    const std::int64_t step = std::max<std::int64_t>(1, achievement_progress_unit_meta(rule_type_of(rule)).step);
    std::optional<std::int64_t> last;
    std::size_t used = 0;
    for (const ordered_json& fraction_value : fractions) {
        // Only the first three fractions count; a bad fourth one cannot cause an error.
        if (used++ == 3) break;
        const std::optional<double> fraction = values::to_finite_real(fraction_value);
        const double quotient = fraction ? *fraction * *anchor / static_cast<double>(step) : NAN;
        // The bound keeps the cast and the multiplication below within 64 bits: 9e15 times the
        // largest step, 1000, is 9e18, just under the limit of about 9.22e18. One bad fraction
        // also discards the thresholds already derived.
        if (!fraction || !std::isfinite(quotient) || std::fabs(quotient) > 9e15) {
            out.thresholds = ordered_json::array();
            out.error = "threshold fraction is not a usable number";
            return out;
        }
        // Ties go to the even multiple: with step 1000, 2500 becomes 2000 and 3500 becomes 4000.
        std::int64_t value = static_cast<std::int64_t>(values::round_half_even(quotient)) * step;
        // Keeps tiers apart when rounding merges them. An anchor of 10000 with fractions 0.1, 0.12
        // and 0.5 at step 1000 gives 1000, then 1000 raised to 2000, then 5000.
        if (last && value <= *last) value = *last + step;
        // Lifts a first threshold of zero or less to one step; later ones are already above that
        // through the line before.
        value = std::max(step, value);
        out.thresholds.push_back(value);
        last = value;
    }
    return out;
}

}  // namespace quelvar::modes::achievements
