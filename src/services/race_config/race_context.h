#pragma once
// The race context: one record per launch that condenses what is about to be raced (the rows,
// the weather as the game names it, the season's date and temperatures, the opponents, the
// length and the assists) for the launcher and the race.ini writer. The application gathers
// the looked-up values; the defaults and the conversions live here.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace quelvar::race_config {

using ordered_json = nlohmann::ordered_json;

// The rows a race falls back on; each call gives a new record, so a caller that changes one
// never changes a later default.
ordered_json default_race_car_row();
ordered_json default_race_track_row();
ordered_json default_race_weather_row();

// The selection's "car", "track" and "weather" rows, each missing or empty one (all three when
// the selection is not a record) replaced by a new default row.
struct RaceRows {
    ordered_json car;
    ordered_json track;
    ordered_json weather;
};
RaceRows race_rows_of(const ordered_json& selection);

// Everything the record is built from, already looked up. A null number means the argument
// was left out and the matching `fallback_*` (the balance value) is used; 0 is not null.
struct RaceContextInputs {
    ordered_json selection;       // the selection in use (any json; only a record is read)
    RaceRows rows;                // race_rows_of(selection)
    ordered_json season_profile;  // the season profile of rows.weather
    ordered_json assists;         // the preset's assists
    std::string weather_type;
    std::string weather_controller;
    std::string race_weather_name;
    ordered_json time_mult;
    ordered_json ai_aggression;
    ordered_json opponent_count;
    double fallback_time_mult = 1.0;
    std::int64_t fallback_ai_aggression = 0;
    std::int64_t fallback_opponent_count = 0;
    std::int64_t session_duration = 7;
};

struct [[nodiscard]] RaceContextBuild {
    std::optional<ordered_json> context;
    std::string error;  // an argument that is not the number it must be
    explicit operator bool() const { return context.has_value(); }
};
// The record in its fixed key order. A real may be a number or numeric text; a whole number a
// number (a real is cut toward zero) or whole-number text.
RaceContextBuild build_race_context(const RaceContextInputs& inputs);

}  // namespace quelvar::race_config
