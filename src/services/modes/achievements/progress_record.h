#pragma once
// The achievements progress record: per-achievement entries (stars, announced tiers), the two
// insignia flags and the local statistics, with their defaults and normalizers. The backfills
// that raise some statistics to what other records prove come in as plain numbers.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quelvar::modes::achievements {

using ordered_json = nlohmann::ordered_json;

ordered_json default_progress_entry();
ordered_json normalize_progress_entry(const ordered_json& raw);
// The "achievements" entries of a record: keys trimmed and lower-cased, only authored ids kept
// (a later spelling of the same id wins), each entry normalized. Needs none of the backfills.
ordered_json normalize_progress_entries(const ordered_json& raw, const ordered_json& authored_map);
ordered_json default_rewards_progress();
ordered_json normalize_rewards_progress(const ordered_json& raw);
ordered_json default_local_stats();

// What other records prove; each only raises its statistic.
struct StatsBackfills {
    std::int64_t academy_three_star_lessons = 0;
    std::int64_t top_step_best_single_run = 0;
    std::int64_t high_stakes_silver_balance = 0;
};
ordered_json normalize_local_stats(const ordered_json& raw, const StatsBackfills& backfills = {});
// Distinct trimmed ids of a list, first appearance kept; anything but a list gives none.
ordered_json normalize_accepted_submission_ids(const ordered_json& raw);
// Stages of a completed tournament finished in first place.
std::int64_t count_tournament_result_wins(const ordered_json& tournament);
// Lessons of a star map holding three stars or more. `skip_unreadable` skips a value that does
// not read; otherwise such a value makes the whole count unknown.
std::optional<std::int64_t> count_three_star_lessons(const ordered_json& lesson_star_counts, bool skip_unreadable);

ordered_json default_achievements_progress(const std::optional<std::string>& default_selected_id);
// The whole record: only authored ids keep entries, the selection is an authored id (or none).
ordered_json normalize_achievements_progress(const ordered_json& raw, const ordered_json& authored_map,
                                             const std::optional<std::string>& default_selected_id,
                                             const StatsBackfills& backfills = {});
// The same normalization when `earlier` is one of its results under the same definitions and
// backfills: a sub-record `raw` holds exactly as `earlier` does is taken from there (normalizing
// a normalized value changes nothing), only the others are normalized anew.
ordered_json renormalize_achievements_progress(const ordered_json& raw, const ordered_json& earlier,
                                               const ordered_json& authored_map,
                                               const std::optional<std::string>& default_selected_id,
                                               const StatsBackfills& backfills = {});

}  // namespace quelvar::modes::achievements
