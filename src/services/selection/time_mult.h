#pragma once
// The time multiplier a launch runs with: the mode's base, cut down for a car that must not race
// in the dark so that the whole session ends before the dusk of the race's season.
#include <optional>

#include "services/content/pool.h"
#include "services/selection/weather_classes.h"

namespace quelvar::selection {

// `selection`: the drawn race (car, sun, weather, date and its season profile entries).
// A usable stored "time_mult" wins as it is. Otherwise a car without no_night gets the base (null
// counts as 24). A no_night car gets the largest whole multiplier of at least 1 and at most the
// truncated base under which start + multiplier x session stays before dusk; the dusk is that of
// `season_profile`, else the selection's profile (record or key), else the season profile the
// draw gives its weather row, else the profile of its date. A null or zero session counts as 10
// minutes, a negative one as 1.
double resolve_effective_time_mult(const ordered_json& selection, std::optional<double> session_duration,
                                   std::optional<double> base_time_mult, const ordered_json& content_rules,
                                   const ClassifyWeatherFunc& classify_weather_func,
                                   const ordered_json& season_profile = nullptr);

}  // namespace quelvar::selection
