#pragma once
// The results of a co-op stage: the participant's result code, the organizer taking it into the
// stage in progress, moving the stage's results into the history, and leaving a player out.
// Pure: each answers a new record and leaves its argument as it was.
#include <cstdint>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "services/modes/coop/coop_code_checks.h"

namespace quelvar::modes::coop {

using ordered_json = nlohmann::ordered_json;

// {bundle_type, session_id, preset_id, stage (the session's, 1 when missing or 0), participant
// (trimmed), position, time (rounded half to even to 3 decimals), restarts}.
ordered_json coop_create_result_code(const ordered_json& session, std::int64_t position, double time,
                                     std::int64_t restarts);

// The sender's {position, time, restarts} under its nickname in `current_stage_results`,
// replacing an earlier one. Refused, in this order: a code that cannot be taken (invalid_code);
// another session or none (session_mismatch); a session that is not in phase "tournament", or a
// code of another stage (wrong_stage); a nickname not in the roster, case counting
// (unknown_participant).
CoopApplyOutcome coop_apply_result(const ordered_json& session, const ordered_json& result);

// Every current result appended to its player's history as {stage, ...its fields}, the current
// results emptied and the stage one further (from 1 when missing or 0). Phase, tracks and cars
// stay.
ordered_json coop_advance_stage(const ordered_json& session);

// The session without the player: roster entries, history and current result of exactly that
// nickname. Nothing when the nickname is the roster's first entry or one with `internal_id` 0,
// the organizer's own: its next race would be booked under the name that took its place.
[[nodiscard]] std::optional<ordered_json> coop_exclude_participant(const ordered_json& session,
                                                                   std::string_view nickname);

}  // namespace quelvar::modes::coop
