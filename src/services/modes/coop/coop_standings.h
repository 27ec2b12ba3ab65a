#pragma once
// The standings of a co-op tournament: one player's totals over stage entries, the rows and
// their order (shared with the race-result booking on either machine), the merged standings of
// a running session, the final code, taking a final code on a participant's machine, and the
// restart of a finished tournament.
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "services/modes/coop/coop_code_checks.h"
#include "services/rules/scoring.h"

namespace quelvar::modes::coop {

using ordered_json = nlohmann::ordered_json;

// Points, time and restarts of stage entries ({position, time, restarts, ...}). Nothing stored
// counts as 0; an entry that is not a record, or a value that is not a number, counts as 0 and
// marks the totals unreadable (a broken save: the booking refuses it, the standings show 0).
struct CoopStageTotals {
    std::int64_t points = 0;
    double time = 0.0;
    std::int64_t restarts = 0;
    bool unreadable = false;
    void add(const ordered_json& entry, const rules::PointsMap& points_map);
};
[[nodiscard]] CoopStageTotals sum_coop_stage_entries(const ordered_json& entries, const rules::PointsMap& points_map);

// {p, pts, t (rounded half to even to 3 decimals), r}.
ordered_json coop_standings_row(std::string_view name, const CoopStageTotals& totals);
// More points first, then fewer restarts, then less time; missing or unreadable keys count as
// 0; equal rows keep their order. Anything but a list is an empty list.
ordered_json rank_coop_standings(const ordered_json& rows);

// The stages a player must have raced to be done: the smaller of `stage_count` and the longest
// history when `stage_count` is above 0, else the longest history.
std::int64_t coop_required_stage_count(const ordered_json& session);

// A row for every player named by the history, the current stage's results or the roster
// (trimmed): the finished stages plus a current result, ranked; rows that tie on every key
// follow the roster, then the order names were first seen. `done` in a complete session: every
// required stage raced; otherwise: the player's current result is in.
ordered_json coop_compute_standings_merged(const ordered_json& session, const rules::PointsMap& points_map);

// {bundle_type, session_id, preset_id, standings}: the merged standings, `done` true for the
// players whose finished stages reach the required count (never when that count is 0).
ordered_json coop_create_final_code(const ordered_json& session, const rules::PointsMap& points_map);

// A participant takes a final code: the code's standings ranked, a row without `done` counted
// as done, stored as `last_standings` with phase "complete". Refused: a code that cannot be
// taken (invalid_code); a machine that organizes, or another session (session_mismatch).
CoopApplyOutcome coop_apply_final_code(const ordered_json& session, const ordered_json& code);

// A new run with the same roster: `new_session_id` (the caller draws it), stage 1, an empty
// history for every named player, no tracks, cars or standings, phase "tournament"; every
// other key kept.
ordered_json coop_restart_session(const ordered_json& session, std::string_view new_session_id);

}  // namespace quelvar::modes::coop
