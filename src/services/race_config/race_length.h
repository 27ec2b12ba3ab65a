#pragma once
// Two numbers a stage's settings turn into: the lap ceiling written into race.ini (so far above
// what fits into the session that a timed race never ends by laps) and the start-overtake
// window the overlay receives, lengthened for easy cars on the tracks the balance names.
// Neither throws on bad input.
#include <nlohmann/json.hpp>

namespace quelvar::race_config {

inline constexpr int DEFAULT_RACE_LAPS = 60;
inline constexpr int MIN_RACE_LAPS = 5;
inline constexpr double RACE_LAPS_MARGIN = 1.5;
inline constexpr double RACE_AVG_SPEED_MS = 60.0;

// Numbers or numeric texts; anything unusable gives DEFAULT_RACE_LAPS.
int calculate_race_laps(const nlohmann::ordered_json& session_minutes, const nlohmann::ordered_json& track_length_m);

// `selection`: the drawn race ("track" and "car" rows); `balance_settings`: the balance record
// or null for the built-in defaults.
long long resolve_overtake_duration(const nlohmann::ordered_json& selection,
                                    const nlohmann::ordered_json& base_overtake_duration,
                                    const nlohmann::ordered_json& session_mode = nullptr,
                                    const nlohmann::ordered_json& balance_settings = nullptr);

}  // namespace quelvar::race_config
