#pragma once
// The rows a co-op record owes the co-op leaderboard until they are written. The career save
// that books a finish or a last stage carries them, the leaderboard takes them after it, and a
// refused write leaves them owed for the next try; whatever record takes the place of the one
// that owes them (a new session, a reset, a list change that ends the session) takes them over
// rather than dropping them.
#include <string_view>

#include <nlohmann/json.hpp>

namespace quelvar::modes::coop {

using ordered_json = nlohmann::ordered_json;

// The record's key of what it owes: {preset_id, rows} while one preset's board is owed, a list
// of those when several are; rows in any form the leaderboard takes.
inline constexpr const char* kLeaderboardRowsDue = "leaderboard_rows_due";

// What `record` owes, one {preset_id, rows} per preset in the order they were first owed; empty
// when it owes nothing (or holds no owing that can be read).
ordered_json coop_owed_leaderboard_rows(const ordered_json& record);

// `session` owing `rows` to the co-op leaderboard of `preset`. Rows it owed that preset already
// stay, merged with the new ones per nickname as the leaderboard merges them, so that writing
// the merged rows leaves the board as writing each owing in turn would. What it owes other
// presets stays as it was.
ordered_json coop_owe_leaderboard_rows(ordered_json session, std::string_view preset, const ordered_json& rows);

// `next`, the record taking the place of `previous`, owing what `previous` still owes besides
// its own.
ordered_json coop_carry_owed_leaderboard_rows(const ordered_json& previous, ordered_json next);

// Everything the machine's co-op records owe: the live session's `coop_progress` and the session
// of every stored co-op tournament record (the "_coop_" keys of `preset_progress`), merged per
// preset.
ordered_json coop_owed_by_records(const ordered_json& coop_progress, const ordered_json& preset_progress);

// `record` (an empty record when it is none) owing exactly `owed`, a list as
// coop_owed_leaderboard_rows answers it; without the key when the list is empty.
ordered_json coop_with_owed_leaderboard_rows(ordered_json record, const ordered_json& owed);

}  // namespace quelvar::modes::coop
