#pragma once
// The stage code: the organizer's drawn race as content ids with its start time, date and time
// multiplier, the standings so far and, on the first stage, the roster; and a participant
// mapping it onto its own content list. Pure: what reads the game folder or the weather tables
// is passed in.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/content/issues.h"
#include "services/content/pool.h"
#include "services/modes/coop/coop_code_checks.h"
#include "services/modes/coop/coop_handshake.h"
#include "services/rules/scoring.h"
#include "services/selection/weather_classes.h"

namespace quelvar::modes::coop {

using content::ContentIssueRecord;
using content::WhitelistRow;
using ordered_json = nlohmann::ordered_json;

// A weather row's type code when it has none of its own; an empty function for none.
using WeatherTypeResolver = std::function<std::string(const WhitelistRow&)>;

// The row's trimmed `Weather_Type`, else the resolver's answer trimmed, else the empty text.
std::string coop_weather_type(const WhitelistRow& weather_row, const WeatherTypeResolver& resolve_weather_type);

// What the organizer's program adds to the session and the draw.
struct CoopStageCodeInputs {
    CoopListFacts list;
    std::optional<double> session_minutes;  // the race length; 10 when none
    std::optional<double> base_time_mult;   // the tournament's multiplier; 24 when none
    const ordered_json* content_rules = nullptr;
    selection::ClassifyWeatherFunc classify_weather;
    WeatherTypeResolver resolve_weather_type;
    rules::PointsMap points_map;  // for the standings
};

// The stage code of the session's current stage and the draw `selection` ({car, track, weather,
// sun, date, ...}): twelve keys always, then `weather_type`, `layout`, `date` and `standings`
// when not empty, and on stage 1 `roster`, `player_count` and `organizer` when the roster names
// anyone.
ordered_json coop_create_stage_code(const ordered_json& session, const ordered_json& selection,
                                    const CoopStageCodeInputs& inputs);

// What the participant's program lends the mapping. A filter or scan that answers nothing, or
// throws, counts as failed: the whole weather list is used, no content issue is reported.
struct CoopStageCodeReaders {
    // The weathers the local rules allow with the track and car rows; an empty function for none.
    std::function<std::optional<std::vector<WhitelistRow>>(const WhitelistRow& track_row, const WhitelistRow& car_row)>
        filter_weather;
    WeatherTypeResolver resolve_weather_type;
    // The content issues of the three rows on this machine; an empty function reports none.
    std::function<std::optional<std::vector<ContentIssueRecord>>(
        const WhitelistRow& car_row, const WhitelistRow& track_row, const WhitelistRow& weather_row)>
        scan_content;
};

struct [[nodiscard]] CoopStageApply {
    std::optional<ordered_json> selection;  // {car, track, weather, sun, date (null when none), time_mult?}
    ordered_json standings = ordered_json::array();  // the code's, as received
    std::vector<ContentIssueRecord> issues;
    std::optional<CoopErrorCode> error;
};

// The code's race on the local list `pool` ({car: [...], track: [...], weather: [...]}): the
// exact car and track rows (ids and layout trimmed, case counting), else fallback rows carrying
// the ids; the weather as the first of: the exact row among the allowed ones, an allowed row of
// the code's weather type, the exact row of the whole list, a fallback row. Refused: a code that
// cannot be taken (invalid_code); a stage before the working session's `current_stage` (1 when
// missing), which would rewind the participant (wrong_stage).
CoopStageApply coop_apply_stage_code(const ordered_json& code, const ordered_json& session, const ordered_json& pool,
                                     const CoopStageCodeReaders& readers);

}  // namespace quelvar::modes::coop
