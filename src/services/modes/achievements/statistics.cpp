/*
 * Applies results of play to the local statistics and reads the local player's share out of a
 * co-op session. The update functions work on a copy; those returning an optional give nothing
 * when there is no change to record, which tells the caller that nothing needs storing. For co-op,
 * the local nickname selects the stage entries, and those entries are then turned into points.
 */
#include "services/modes/achievements/statistics.h"

#include <algorithm>
#include <set>

#include "config/constants.h"
#include "core/values.h"
#include "services/modes/achievements/progress_record.h"
#include "services/modes/achievements/readings.h"

namespace quelvar::modes::achievements {

ordered_json add_local_stat(const ordered_json& stats, const std::string& key, std::int64_t delta) {
    ordered_json out = as_record(stats);
    // A negative delta cannot push the figure below zero: 2 with -5 gives 0. A missing member
    // starts from 0.
    out[key] = std::max<std::int64_t>(0, whole_or(field(out, key.c_str())) + delta);
    return out;
}

ordered_json add_early_win(const ordered_json& stats, std::string_view preset_id) {
    ordered_json out = add_local_stat(stats, "early_wins_count", 1);
    const std::string preset = values::trim_lower(preset_id);
    ordered_json by_preset = as_record(field(out, "early_wins_by_preset"));
    const auto& ids = config::PRESET_IDS;
    // The total above rises for any preset, but only a listed id gets its own count, so the
    // per-preset counts may add up to less than the total.
    if (std::find(ids.begin(), ids.end(), preset) != ids.end()) {
        by_preset[preset] = std::max<std::int64_t>(0, whole_or(field(by_preset, preset.c_str())) + 1);
    }
    out["early_wins_by_preset"] = std::move(by_preset);
    return out;
}

std::optional<ordered_json> add_tournament_points(const ordered_json& stats, std::string_view mode_id,
                                                  const ordered_json& points) {
    const std::string mode = values::trim_lower(mode_id);
    if (mode != "single" && mode != "triple" && mode != "joker") return std::nullopt;
    const std::int64_t value = whole_or(points);
    // Zero, negative and unreadable points all end here, so the stored figure can only grow.
    if (value <= 0) return std::nullopt;
    ordered_json out = as_record(stats);
    ordered_json by_mode = as_record(field(out, "tournament_points_by_mode"));
    by_mode[mode] = std::max<std::int64_t>(0, whole_or(field(by_mode, mode.c_str())) + value);
    out["tournament_points_by_mode"] = std::move(by_mode);
    return out;
}

// The score is a gate for both awards; beyond it the damage and restart awards are judged
// independently, and one tournament can earn both.
std::optional<ordered_json> apply_clean_tournament(const ordered_json& stats, const ordered_json& score,
                                                   const ordered_json& restarts, const ordered_json& stages,
                                                   const CleanTournamentLimits& limits) {
    double highest_damage = 0.0;
    for (const ordered_json& stage : as_list(stages)) {
        const ordered_json& damage = field(stage, "max_body_damage_percent");
        // A stage without a readable damage figure counts as undamaged. Damages of 1.5, 4.0 and
        // none give a highest value of 4.0.
        const double value = values::is_truthy(damage) ? values::to_finite_real(damage).value_or(0.0) : 0.0;
        highest_damage = std::max(highest_damage, value);
    }
    if (whole_or(score) < limits.min_score) return std::nullopt;
    ordered_json out = as_record(stats);
    bool counted = false;
    // The worst single stage decides, and a value exactly on the limit still passes.
    if (highest_damage <= limits.max_body_damage_percent) {
        out = add_local_stat(out, "gentleman_clean_tournaments", 1);
        counted = true;
    }
    if (whole_or(restarts) == 0) {
        out = add_local_stat(out, "flawless_no_restart_tournaments", 1);
        counted = true;
    }
    if (!counted) return std::nullopt;
    return out;
}

std::optional<ordered_json> raise_best(const ordered_json& stats, const std::string& key, const ordered_json& offered) {
    const std::int64_t value = std::max<std::int64_t>(0, whole_or(offered));
    // Only a strictly higher value is written: with 120 stored, 120 gives nothing and 121 replaces
    // it.
    if (value <= whole_or(field(stats, key.c_str()))) return std::nullopt;
    ordered_json out = as_record(stats);
    out[key] = value;
    return out;
}

ordered_json append_session_id(const ordered_json& ids, const std::string& id) {
    ordered_json list = ordered_json::array();
    for (const ordered_json& item : as_list(ids)) list.push_back(loose_text(item));
    // Added before the oldest ids are trimmed from the front, so the trimming makes room for the
    // newest one. Repeats are not looked for here.
    list.push_back(id);
    while (list.size() > COOP_SESSION_IDS_KEPT) list.erase(list.begin());
    return list;
}

std::optional<ordered_json> merge_accepted_submissions(const ordered_json& stats, const ordered_json& history) {
    std::set<std::string> accepted;
    // Starts from the stored ids, so a submission that has left the history stays accepted. The
    // normalized list holds only strings, which is why get<std::string>() cannot fail.
    for (const ordered_json& id : normalize_accepted_submission_ids(field(stats, "competition_accepted_submission_ids"))) {
        accepted.insert(id.get<std::string>());
    }
    const std::size_t before = accepted.size();
    if (history.is_object()) {
        for (const auto& [channel, entries] : history.items()) {
            for (const ordered_json& entry : as_list(entries)) {
                const std::string id = loose_text(field(entry, "submission_id"));
                if (id.empty()) continue;
                const std::string status = loose_key(field(entry, "status"));
                // A hidden submission counts as accepted too.
                if (status == "accepted" || status == "hidden") accepted.insert(id);
            }
        }
    }
    // The set only grows, so an equal size means no new id. Tidying the stored list alone does not
    // count as a change.
    if (accepted.size() == before) return std::nullopt;
    // Only the id list is updated; the latched count is raised the next time
    // normalize_local_stats() runs.
    ordered_json out = as_record(stats);
    // std::set of UTF-8 strings orders byte-wise, which is code-point order.
    out["competition_accepted_submission_ids"] = ordered_json(std::vector<std::string>(accepted.begin(), accepted.end()));
    return out;
}

namespace statistics_detail {

bool is_organizer(const ordered_json& session) { return loose_key(field(session, "role")) == "organizer"; }

}  // namespace statistics_detail

std::string coop_local_nickname(const ordered_json& session) {
    if (!session.is_object()) return {};
    if (statistics_detail::is_organizer(session)) {
        // The organizer's own name is read from the first participant, and the list is checked
        // first because front() on an empty one is undefined.
        const ordered_json& participants = as_list(field(session, "participants"));
        return participants.empty() ? std::string() : loose_text(field(participants.front(), "nickname"));
    }
    return loose_text(field(session, "participant_name"));
}

ordered_json coop_local_stage_entries(const ordered_json& session) {
    ordered_json entries = ordered_json::array();
    if (!session.is_object()) return entries;
    // Other roles keep their own results in one flat list, while the organizer's record files them
    // by nickname.
    if (!statistics_detail::is_organizer(session)) {
        for (const ordered_json& entry : as_list(field(session, "stage_results"))) entries.push_back(entry);
        return entries;
    }
    const std::string nickname = coop_local_nickname(session);
    if (nickname.empty()) return entries;
    // A missing map or nickname reads as null and gives no items, so no separate checks are
    // needed.
    for (const ordered_json& entry : as_list(field(field(session, "all_stage_results"), nickname.c_str()))) {
        entries.push_back(entry);
    }
    // The organizer's current stage is held apart from the finished ones and is added last when it
    // has content.
    const ordered_json& current = field(field(session, "current_stage_results"), nickname.c_str());
    if (values::is_truthy(current)) entries.push_back(current);
    return entries;
}

std::int64_t coop_local_session_points(const ordered_json& session, const rules::PointsMap& points) {
    if (!session.is_object()) return 0;
    std::int64_t total = 0;
    for (const ordered_json& entry : coop_local_stage_entries(session)) {
        const std::optional<std::int64_t> position = loose_whole(field(entry, "position"));
        if (!position) continue;
        // A place worth negative points adds 0 instead of reducing the sum: places worth 10 and -2
        // give 10.
        total += std::max<std::int64_t>(0, rules::points_for_place(points, *position));
    }
    return std::max<std::int64_t>(0, total);
}

}  // namespace quelvar::modes::achievements
