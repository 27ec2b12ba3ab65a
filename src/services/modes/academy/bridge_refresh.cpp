/*
 * Lists the distinct preset and mode pairs the bridge lessons ask for, fetches each for one
 * channel, and turns the outcome into a plan. The list feeds the worker's loop, and the loop's
 * counts feed the plan, which only describes the finish and carries out none of it. The loop
 * shares the lookup flags with its caller and reads its own failures back from them.
 */
#include "services/modes/academy/bridge_refresh.h"

#include <set>
#include <utility>

#include "core/values.h"
#include "services/modes/academy/bridge_checks.h"
#include "services/modes/academy/bridge_result.h"
#include "services/modes/academy/catalogue.h"

namespace quelvar::academy {

std::vector<BridgeServerCheck> get_academy_bridge_server_checks(const ordered_json& catalogue,
                                                                std::string_view competition_preset) {
    std::vector<BridgeServerCheck> checks;
    std::set<std::pair<std::string, std::string>> seen;
    for (const ordered_json& lesson : academy_lessons_list(catalogue)) {
        if (!is_academy_bridge_lesson(lesson)) continue;
        const std::string lesson_id = read_as_text(values::member(lesson, "lesson_id"));
        // Pointers into the catalogue instead of copies; the catalogue stays unchanged while they
        // are in use.
        std::vector<const ordered_json*> rules;
        const ordered_json& check = values::member(lesson, "completion_check");
        if (check.is_object()) rules.push_back(&check);
        const ordered_json& star_rules = values::member(lesson, "star_rules");
        if (star_rules.is_array()) {
            for (const ordered_json& rule : star_rules) {
                if (rule.is_object()) rules.push_back(&rule);
            }
        }
        for (const ordered_json* rule : rules) {
            if (read_as_text(values::member(*rule, "type")) != "accepted_result_exists") continue;
            std::string preset = values::to_lower(read_as_text(values::member(*rule, "preset_id")));
            if (preset.empty()) preset = values::to_lower(values::trim(competition_preset));
            const std::string mode = read_as_text(values::member(*rule, "mode_id"));
            // Blank values are refused before the insert, so they never enter `seen`. For one
            // mode, a rule naming "Amateur" and a rule without a preset under the competition
            // preset "amateur" give the same pair, and only the first is listed.
            if (preset.empty() || mode.empty() || !seen.insert({preset, mode}).second) continue;
            checks.push_back({lesson_id, preset, mode});
        }
    }
    return checks;
}

BridgeRefreshCounts run_academy_bridge_server_checks(const std::string& channel_id,
                                                     const std::vector<BridgeServerCheck>& checks,
                                                     BridgeRecordSource& source, BridgeFlagRefs flags,
                                                     const std::function<void()>& schedule_retry) {
    BridgeRefreshCounts counts;
    if (channel_id.empty()) return counts;
    for (const BridgeServerCheck& check : checks) {
        // Asked again before each fetch, since an earlier one in this run may have opened the
        // circuit. The checks left over are not tried and add a single failure together.
        if (source.is_supabase_circuit_open()) {
            ++counts.failed;
            if (schedule_retry) schedule_retry();
            break;
        }
        const PublicRecordLookup found =
            source.get_public_accepted_competition_record(channel_id, check.preset_id, check.mode_id, true, true);
        // Has to come before the test below, which reads the failure from the flag and not from
        // the effect.
        apply_bridge_lookup_effect(found.effect, flags, schedule_retry);
        if (flags.lookup_failed) {
            ++counts.failed;
        } else if (found.record.is_object()) {
            ++counts.found;
        }
        // Counts attempts, failed ones included: three checks with one record, one failure and one
        // empty answer give fetched 3, found 1, failed 1.
        ++counts.fetched;
    }
    return counts;
}

BridgeFinishPlan plan_academy_bridge_finish(const std::string& reason, std::size_t check_count,
                                            const BridgeRefreshCounts& counts, bool rerun_requested,
                                            bool academy_mode, bool circuit_open) {
    BridgeFinishPlan plan;
    plan.log_line = "Academy bridge background refresh finished reason=" + (reason.empty() ? "-" : reason) +
                    " checks=" + std::to_string(check_count) + " fetched=" + std::to_string(counts.fetched) +
                    " found=" + std::to_string(counts.found) + " failed=" + std::to_string(counts.failed) +
                    " rerun=" + (rerun_requested ? "True" : "False");
    // Fetched 3, found 0, failed 0 still refreshes, since knowing that no record exists is news;
    // with failed 1 and found 0 the view is left alone.
    plan.refresh_view = academy_mode && (counts.found > 0 || (counts.fetched > 0 && counts.failed == 0));
    plan.rerun = rerun_requested && counts.failed == 0 && !circuit_open;
    // A rerun already requires zero failures, so the plan never asks for both a rerun and a retry.
    plan.arm_retry = !plan.rerun && counts.failed > 0;
    return plan;
}

}  // namespace quelvar::academy
