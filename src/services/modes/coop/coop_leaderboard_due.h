#pragma once
// The rows a co-op record owes the co-op leaderboard until they are written. The career save
// that books a finish or a last stage carries them, the leaderboard takes them after it, and a
// refused write leaves them owed for the next try; a new session on the machine takes them over
// rather than dropping them.
#include <string_view>

#include <nlohmann/json.hpp>

namespace quelvar::modes::coop {

using ordered_json = nlohmann::ordered_json;

// The record's key of what it owes: {preset_id, rows}, rows in any form the leaderboard takes.
inline constexpr const char* kLeaderboardRowsDue = "leaderboard_rows_due";

// `session` owing `rows` to the co-op leaderboard of `preset`. Rows it owed that preset already
// stay, merged with the new ones per nickname as the leaderboard merges them, so that writing
// the merged rows leaves the board as writing each owing in turn would. Rows owed to another
// preset give way to the new ones.
ordered_json coop_owe_leaderboard_rows(ordered_json session, std::string_view preset, const ordered_json& rows);

// `next`, the record of a new session taking the place of `previous`, owing what `previous`
// still owes besides its own.
ordered_json coop_carry_owed_leaderboard_rows(const ordered_json& previous, ordered_json next);

}  // namespace quelvar::modes::coop
