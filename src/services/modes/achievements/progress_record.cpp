/*
 * Builds the stored progress record and brings loose or damaged input into its expected form. The
 * entry, rewards, statistics and whole-record normalizers lay the raw value over the defaults,
 * then rewrite the known members with checked types and ranges. The two whole-record functions
 * share normalize_record, which treats the achievements, rewards and local statistics as separate
 * parts and can reuse a part from an earlier result. The counting functions read finished
 * tournaments and lesson stars with the same loose number rules.
 */
#include "services/modes/achievements/progress_record.h"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "core/json_ordered.h"
#include "core/values.h"
#include "services/modes/achievements/readings.h"

namespace quelvar::modes::achievements {

namespace progress_record_detail {

// The base comes by value, so the raw members are written over a private copy.
ordered_json overlay(ordered_json base, const ordered_json& raw) {
    values::overlay_members(base, raw);
    return base;
}

// Negative and unreadable counts both become 0.
std::int64_t count(const ordered_json& value) { return std::max<std::int64_t>(0, whole_or(value)); }

// The result holds exactly the given keys in the given order, whatever was stored. With keys
// joker, triple and single, a stored {"joker": 5, "other": 2} becomes joker 5, triple 0, single 0.
// The fixed order matters because same_value() compares members in sequence.
ordered_json keyed_counts(const ordered_json& stored, std::initializer_list<const char*> keys) {
    ordered_json out = ordered_json::object();
    for (const char* key : keys) out[key] = stored.is_object() ? count(field(stored, key)) : 0;
    return out;
}

ordered_json session_ids(const ordered_json& raw) {
    ordered_json out = ordered_json::array();
    std::unordered_set<std::string> seen;
    for (const ordered_json& item : as_list(raw)) {
        std::string id = loose_text(item);
        // The set takes a copy of the id, so moving the string into the list afterwards is fine.
        // The list [" a ", "a", ""] comes out as ["a"].
        if (!id.empty() && seen.insert(id).second) out.push_back(std::move(id));
    }
    return out;
}

}  // namespace progress_record_detail

ordered_json default_progress_entry() {
    return ordered_json{{"stars", 0}, {"notified_star_tiers", ordered_json::array()}};
}

ordered_json normalize_progress_entry(const ordered_json& raw) {
    ordered_json entry = progress_record_detail::overlay(default_progress_entry(), raw);
    // A stored 7 becomes 3 and a stored -1 becomes 0.
    entry["stars"] = std::clamp<std::int64_t>(whole_or(entry["stars"]), 0, 3);
    ordered_json tiers = ordered_json::array();
    for (const ordered_json& item : as_list(entry["notified_star_tiers"])) {
        const std::optional<std::int64_t> tier = loose_whole(item);
        // Values that read false convert to 0, so the lower bound drops them together with the
        // out-of-range numbers.
        if (!tier || *tier < 1 || *tier > 3) continue;
        // Keeps the first appearance without sorting: [3, 3, 0, 1] becomes [3, 1].
        if (std::find(tiers.begin(), tiers.end(), *tier) == tiers.end()) tiers.push_back(*tier);
    }
    // Replaced only now, because the loop above reads the entry's own list.
    entry["notified_star_tiers"] = std::move(tiers);
    return entry;
}

ordered_json default_rewards_progress() {
    return ordered_json{{"silver_insignia_unlocked", false}, {"gold_insignia_unlocked", false}};
}

ordered_json normalize_rewards_progress(const ordered_json& raw) {
    ordered_json rewards = progress_record_detail::overlay(default_rewards_progress(), raw);
    for (const char* key : {"silver_insignia_unlocked", "gold_insignia_unlocked"}) {
        // Turns whatever was stored into a real boolean, so later comparisons see one kind of
        // value.
        rewards[key] = values::is_truthy(rewards[key]);
    }
    return rewards;
}

// normalize_local_stats() rewrites every member listed here by name. A new statistic needs a place
// in both functions, otherwise its stored value passes through unchecked.
ordered_json default_local_stats() {
    return ordered_json{
        {"academy_three_star_lesson_clears", 0},
        {"tournament_points_by_mode", {{"joker", 0}, {"triple", 0}, {"single", 0}}},
        {"early_wins_count", 0},
        {"early_wins_by_preset", {{"beginner", 0}, {"amateur", 0}, {"pro", 0}}},
        {"high_stakes_silver_best_balance", 0},
        {"top_step_best_single_run_wins", 0},
        {"rain_tournament_points_earned", 0},
        {"night_tournament_points_earned", 0},
        {"gentleman_clean_tournaments", 0},
        {"flawless_no_restart_tournaments", 0},
        {"coop_tournament_points_earned", 0},
        {"coop_points_banked_session_ids", ordered_json::array()},
        {"coop_completion_credited_session_ids", ordered_json::array()},
        {"competition_accepted_submission_ids", ordered_json::array()},
        {"competition_accepted_results_latched", 0},
    };
}

ordered_json normalize_local_stats(const ordered_json& raw, const StatsBackfills& backfills) {
    using namespace progress_record_detail;
    // After the overlay every known member exists, so the lookups with [] below find the stored
    // value or its default.
    ordered_json stats = overlay(default_local_stats(), raw);
    stats["academy_three_star_lesson_clears"] =
        std::max(count(stats["academy_three_star_lesson_clears"]), backfills.academy_three_star_lessons);
    stats["tournament_points_by_mode"] = keyed_counts(stats["tournament_points_by_mode"], {"joker", "triple", "single"});
    stats["early_wins_count"] = count(stats["early_wins_count"]);
    stats["early_wins_by_preset"] = keyed_counts(stats["early_wins_by_preset"], {"beginner", "amateur", "pro"});
    // The larger of the two figures wins: a stored 400 with a backfill of 650 gives 650, while a
    // stored 900 stays 900.
    stats["high_stakes_silver_best_balance"] =
        std::max(count(stats["high_stakes_silver_best_balance"]), backfills.high_stakes_silver_balance);
    stats["top_step_best_single_run_wins"] =
        std::max(count(stats["top_step_best_single_run_wins"]), backfills.top_step_best_single_run);
    for (const char* key : {"coop_tournament_points_earned", "rain_tournament_points_earned",
                            "night_tournament_points_earned", "gentleman_clean_tournaments",
                            "flawless_no_restart_tournaments"}) {
        stats[key] = count(stats[key]);
    }
    for (const char* key : {"coop_points_banked_session_ids", "coop_completion_credited_session_ids"}) {
        stats[key] = session_ids(stats[key]);
    }
    // Repeated and empty ids are removed first, so the size used below counts distinct
    // submissions.
    ordered_json accepted = normalize_accepted_submission_ids(stats["competition_accepted_submission_ids"]);
    // The latched count can exceed the list but not fall below it: 5 latched with 3 ids stays 5,
    // and 1 latched with 3 ids becomes 3.
    stats["competition_accepted_results_latched"] =
        std::max(count(stats["competition_accepted_results_latched"]), static_cast<std::int64_t>(accepted.size()));
    // Has to follow the size reading above, since a moved-from JSON value is null and has size 0.
    stats["competition_accepted_submission_ids"] = std::move(accepted);
    return stats;
}

ordered_json normalize_accepted_submission_ids(const ordered_json& raw) {
    if (!raw.is_array()) return ordered_json::array();
    return progress_record_detail::session_ids(raw);
}

std::int64_t count_tournament_result_wins(const ordered_json& tournament) {
    if (!tournament.is_object()) return 0;
    std::int64_t wins = 0;
    for (const ordered_json& stage : as_list(field(tournament, "stages"))) {
        // An unreadable position gives an empty optional, which does not equal 1, so that stage is
        // passed over.
        if (stage.is_object() && loose_whole(field(stage, "position")) == 1) ++wins;
    }
    return wins;
}

std::optional<std::int64_t> count_three_star_lessons(const ordered_json& lesson_star_counts, bool skip_unreadable) {
    std::int64_t lessons = 0;
    // Without a map the answer is a known 0, even when unreadable values are not to be skipped.
    if (!lesson_star_counts.is_object()) return lessons;
    for (const auto& [id, stars] : lesson_star_counts.items()) {
        const std::optional<std::int64_t> value = loose_whole(stars);
        if (!value) {
            if (skip_unreadable) continue;
            return std::nullopt;
        }
        // Star values of 3, 2 and 4 count as two lessons.
        if (*value >= 3) ++lessons;
    }
    return lessons;
}

ordered_json default_achievements_progress(const std::optional<std::string>& default_selected_id) {
    return ordered_json{{"version", 1},
                        {"selected_achievement_id", default_selected_id ? ordered_json(*default_selected_id) : nullptr},
                        {"achievements", ordered_json::object()},
                        {"rewards", default_rewards_progress()},
                        {"local_stats", default_local_stats()}};
}

ordered_json normalize_progress_entries(const ordered_json& raw, const ordered_json& authored_map) {
    ordered_json entries = ordered_json::object();
    if (!raw.is_object() || !authored_map.is_object()) return entries;
    for (const auto& [key, value] : raw.items()) {
        const std::string id = values::trim_lower(key);
        // The lookup uses the trimmed, lower-cased key, so `authored_map` must itself be keyed
        // that way; an authored id with a capital letter would match nothing.
        if (!id.empty() && authored_map.contains(id)) entries[id] = normalize_progress_entry(value);
    }
    return entries;
}

namespace progress_record_detail {

// The normalized sub-record under `key`: taken from `earlier` when the value is the same there.
template <typename Normalize>
ordered_json sub_record(const ordered_json& value, const ordered_json* earlier, const char* key, Normalize normalize) {
    if (earlier) {
        const ordered_json& before = field(*earlier, key);
        // The comparison is strict about number kinds and member order, so a stored 1.0 is not
        // mistaken for a normalized 1. Such a value simply goes through the normalizer again.
        if (same_value(value, before)) return before;
    }
    return normalize(value);
}

// Shared body of the full and the repeated normalization; a null `earlier` means that no part can
// be reused.
ordered_json normalize_record(const ordered_json& raw, const ordered_json* earlier, const ordered_json& authored_map,
                              const std::optional<std::string>& default_selected_id, const StatsBackfills& backfills) {
    ordered_json record = overlay(default_achievements_progress(default_selected_id), raw);
    const std::string selected = loose_key(record["selected_achievement_id"]);
    // An unknown or empty selection falls back to the default id. That default is not looked up in
    // the map, so the caller has to pass an authored one.
    const bool authored = !selected.empty() && authored_map.is_object() && authored_map.contains(selected);
    ordered_json entries = sub_record(record["achievements"], earlier, "achievements", [&](const ordered_json& value) {
        return normalize_progress_entries(value, authored_map);
    });
    // Written after the overlay so that a version from the raw record does not remain.
    record["version"] = 1;
    record["selected_achievement_id"] =
        authored ? ordered_json(selected) : (default_selected_id ? ordered_json(*default_selected_id) : nullptr);
    record["achievements"] = std::move(entries);
    record["rewards"] = sub_record(record["rewards"], earlier, "rewards", normalize_rewards_progress);
    // A reused part is returned without consulting the backfills. If they have risen since
    // `earlier` was made, the new figures would not reach the record, so the full normalization is
    // needed then.
    record["local_stats"] = sub_record(record["local_stats"], earlier, "local_stats", [&](const ordered_json& value) {
        return normalize_local_stats(value, backfills);
    });
    return record;
}

}  // namespace progress_record_detail

ordered_json normalize_achievements_progress(const ordered_json& raw, const ordered_json& authored_map,
                                             const std::optional<std::string>& default_selected_id,
                                             const StatsBackfills& backfills) {
    return progress_record_detail::normalize_record(raw, nullptr, authored_map, default_selected_id, backfills);
}

ordered_json renormalize_achievements_progress(const ordered_json& raw, const ordered_json& earlier,
                                               const ordered_json& authored_map,
                                               const std::optional<std::string>& default_selected_id,
                                               const StatsBackfills& backfills) {
    return progress_record_detail::normalize_record(raw, &earlier, authored_map, default_selected_id, backfills);
}

}  // namespace quelvar::modes::achievements
