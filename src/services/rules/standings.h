#pragma once
// The rows of the tournament standings table: one per stage, in stage order, and the closing
// totals, from the live tournament while one runs, else from the last completed tournament.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "services/rules/scoring.h"

namespace quelvar::rules {

using ordered_json = nlohmann::ordered_json;

// The translated texts the rows show.
struct StandingsLabels {
    std::string success;      // a finished stage
    std::string dnf;          // a stage without a result
    std::string in_progress;  // the stage being played
    std::string tbd;          // what is not known yet
};

struct StandingsInputs {
    std::int64_t stage_count = 1;
    PointsMap points;
    StandingsLabels labels;
    bool started = false;
    bool awaiting = false;
    // Read only when neither started nor awaiting: the last completed tournament (null: none).
    ordered_json completed;
    // Read only while started or awaiting: the live state.
    ordered_json stage_results;
    std::int64_t stage_counter = 1;
    ordered_json current_selection;
    std::int64_t points_total = 0;
    double total_time = 0.0;
    std::int64_t total_restarts = 0;
};

struct StandingsTable {
    ordered_json rows;    // StandingsDisplayRow records
    ordered_json totals;  // StandingsTotals: score, time, restarts
};

StandingsTable build_standings_rows(const StandingsInputs& inputs);

// "P" and the place as a whole number; "-" when it is not one.
std::string format_position(const ordered_json& place);

}  // namespace quelvar::rules
