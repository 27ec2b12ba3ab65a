#pragma once
// Keeps the local leaderboard document in shape: safe number reading, ranking and cutting of
// record lists, repair of the document's tree, and the co-op personal bests (one per nickname).
// Stateless, no file access, never throws on malformed records.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "config/constants.h"

namespace quelvar::progress {

using ordered_json = nlohmann::ordered_json;

// An empty value (null, false, 0, "", [], {}) reads as 0; integers, booleans, finite reals
// (truncated toward zero) and decimal integer texts convert; anything else gives `default_value`.
std::int64_t _safe_int(const ordered_json& val, std::int64_t default_value = 0);
// The same towards a real: decimal texts with an exponent are read; non-finite values and
// anything else give `default_value`.
double _safe_float(const ordered_json& val, double default_value = 0.0);

// The records that are objects with a score above 0, best first (score down, restarts up,
// time up; ties keep their input order), cut to `limit` when it is above 0. Records are
// copied whole, whatever keys or text-typed numbers they hold. Not a list: an empty list.
ordered_json sort_and_limit_leaderboard_records(const ordered_json& records, int limit = 20);

// Repairs a loaded document for one season: every preset of `preset_ids` gets an object with
// a sorted, cut list per spin mode and a consolidated co-op list. A document that is not an
// object, or whose `seasons` is not an object, is replaced by `default_leaderboard_data`.
// Season, preset and `leaderboards` nodes that are not objects become empty objects.
// Everything the lists do not name is left as it was.
ordered_json normalize_leaderboard_data(ordered_json data, const ordered_json& default_leaderboard_data,
                                        std::string_view season_id, std::span<const std::string_view> preset_ids,
                                        std::span<const std::string_view> spin_modes, int limit = 20);
// The same with the spin-mode table; its keys are used in table order.
ordered_json normalize_leaderboard_data(ordered_json data, const ordered_json& default_leaderboard_data,
                                        std::string_view season_id, std::span<const std::string_view> preset_ids,
                                        std::span<const config::SpinMode> spin_modes, int limit = 20);

// Strictly better by score, then fewer restarts, then shorter time; equal is never better.
bool is_coop_record_better(const ordered_json& candidate, const ordered_json& baseline);

// The co-op record {name, score, restarts, time, date} from a stored record or a standings
// row (`p`, `pts`, `t`, `r`; a canonical key wins whenever it is present). Nothing when the
// input is not an object, the name is blank or the score is not above 0. A missing date
// becomes `default_date`, or today's local date when that is empty too.
std::optional<ordered_json> normalize_coop_record(const ordered_json& raw, std::string_view default_date = {});

// One personal best per nickname (compared without letter case) from the stored list and
// the incoming standings, best first, cut to `limit` when above 0. A better incoming result
// replaces the whole kept record, nickname spelling and date included.
ordered_json consolidate_coop_leaderboard_records(const ordered_json& existing_records,
                                                  const ordered_json& incoming_standings = nullptr, int limit = 25);
ordered_json normalize_coop_leaderboard_data(const ordered_json& records, int limit = 25);

}  // namespace quelvar::progress
