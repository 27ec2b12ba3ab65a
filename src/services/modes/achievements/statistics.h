#pragma once
// The statistic updates that play feeds into the local statistics: counters that never drop
// below 0, best values that only rise, the co-op sessions credited once each (the last 50 ids
// kept), the accepted competition submissions sorted by code point. Each answers the new
// statistics, or nothing when nothing is to be stored.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "services/rules/scoring.h"

namespace quelvar::modes::achievements {

using ordered_json = nlohmann::ordered_json;

inline constexpr std::size_t COOP_SESSION_IDS_KEPT = 50;

ordered_json add_local_stat(const ordered_json& stats, const std::string& key, std::int64_t delta);
ordered_json add_early_win(const ordered_json& stats, std::string_view preset_id);
std::optional<ordered_json> add_tournament_points(const ordered_json& stats, std::string_view mode_id,
                                                  const ordered_json& points);
struct CleanTournamentLimits {
    std::int64_t min_score = 0;
    double max_body_damage_percent = 0.0;
};
std::optional<ordered_json> apply_clean_tournament(const ordered_json& stats, const ordered_json& score,
                                                   const ordered_json& restarts, const ordered_json& stages,
                                                   const CleanTournamentLimits& limits);
// The stored best raised to `offered` when that is strictly greater.
std::optional<ordered_json> raise_best(const ordered_json& stats, const std::string& key, const ordered_json& offered);
// The list with `id` appended and only the last 50 kept.
ordered_json append_session_id(const ordered_json& ids, const std::string& id);
// The stats with the ids the history confirms added, or nothing when none is new.
std::optional<ordered_json> merge_accepted_submissions(const ordered_json& stats, const ordered_json& history);

// The local player's side of a co-op session.
std::string coop_local_nickname(const ordered_json& session);
ordered_json coop_local_stage_entries(const ordered_json& session);
std::int64_t coop_local_session_points(const ordered_json& session, const rules::PointsMap& points);

}  // namespace quelvar::modes::achievements
