#pragma once
// The small rules that turn a raced stage into numbers and text: the points of each finishing
// place, the record of one raced stage, the text form of a time, the stage's time limit, the
// time booked for a stage without a result, and the overlay's restart count and race time.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace quelvar::rules {

using ordered_json = nlohmann::ordered_json;

// Finishing place to points, in the balance table's order. A place it does not hold is worth 0.
using PointsMap = std::vector<std::pair<std::int64_t, std::int64_t>>;

// 1..8 worth 10, 8, 6, 5, 4, 3, 2, 1: what the rules fall back to when the table gives nothing.
PointsMap fallback_points_map();
// The balance value `points` read entry by entry: an entry whose place or points do not convert
// is skipped, a later entry for the same place replaces the value in the earlier position. The
// fallback when nothing usable remains.
PointsMap points_map_from_balance(const ordered_json& points_value);
// 0 when the map does not hold the place.
std::int64_t points_for_place(const PointsMap& points, std::int64_t place);
std::optional<std::int64_t> find_points(const PointsMap& points, std::int64_t place);

// One raced stage (`StageResultEntry`). `race_time` and `restarts` are stored only when given
// (0 included); the damage counts as 0.0 when empty. Throws std::invalid_argument when a given
// value does not convert.
ordered_json build_stage_result_entry_from_rows(const ordered_json& stage_index, const ordered_json& position,
                                                const ordered_json& track_row, const ordered_json& car_row,
                                                const std::optional<ordered_json>& race_time = std::nullopt,
                                                const std::optional<ordered_json>& restarts = std::nullopt,
                                                const ordered_json& max_body_damage_percent = nullptr);

// "MM:SS.mmm" (minutes at least two digits, no hour field; milliseconds rounded half to even)
// or "MM:SS" with the seconds cut. Anything that is not a usable number of seconds, or is
// negative, shows as zero. Never throws.
std::string format_time(const ordered_json& seconds, bool show_ms = true);
std::string format_time(double seconds, bool show_ms = true);

// The balance value `default_session` (minutes) in seconds: a whole number of minutes times 60,
// 600.0 when it does not convert. Not bounded.
double stage_max_session_seconds(const ordered_json& default_session);
// The balance value `dnf_penalty_seconds` as a whole number (a text may hold a fraction, which is
// cut), 10 when it does not convert. Not bounded.
std::int64_t dnf_penalty_seconds(const ordered_json& raw);
// The stage maximum plus the penalty when that is positive.
double dnf_stage_time(double stage_max_seconds, std::int64_t penalty_seconds);

// The overlay's key-value settings as race_config::read_key_value_settings gives them (the same
// insertion-ordered map); missing or unreadable: empty.
using ModSettings = nlohmann::ordered_map<std::string, std::string>;
// The restarts the overlay wrote back under RESTART_COUNT (at least 0; 0 when it is no integer).
std::int64_t mod_restart_count(const ModSettings& settings);
// The race time the overlay wrote back under RACE_TIME (at least 0.0; 0.0 when it is no number).
double mod_race_time(const ModSettings& settings);

}  // namespace quelvar::rules
