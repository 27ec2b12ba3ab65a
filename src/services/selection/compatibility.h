#pragma once
// The last gate before a race: does a drawn selection fit the weather mode and the night, rain
// and snow flags of its track and car? It names the first thing that is wrong and shows
// nothing: the application turns a refusal into its one error box (titled by
// "msgbox_error_title"), or stays silent where its caller asks for that.
#include <optional>
#include <string>
#include <string_view>

#include "services/content/pool.h"
#include "services/content/stock.h"
#include "services/selection/candidate_pools.h"

namespace quelvar::selection {

// Translation keys of a refusal.
inline constexpr std::string_view NO_WEATHER_KEY = "msgbox_no_compatible_weather";
inline constexpr std::string_view NO_CARS_KEY = "msgbox_no_compatible_cars";

struct [[nodiscard]] CompatibilityCheck {
    // The translation key of the first rule that failed; nothing when the selection passes.
    std::optional<std::string> error_key;
    bool ok() const { return !error_key.has_value(); }
};

// Judges a selection record ("weather", "track" and "car" rows, start time "sun"). The rules in
// their order: the weather's author fits the mode (only when `enforce_weather_mode`), then the
// track refuses neither the night, the rain nor the snow of the start, then the car. An empty or
// missing track or car has no flag on; a missing weather has no author. `classify_weather` and
// `content_rules` give the weather's classes and its season, which decides what is night.
CompatibilityCheck validate_selection_compatibility(const ordered_json& selection, std::string_view weather_mode,
                                                    content::DlcLabels dlc_labels, const ordered_json& content_rules,
                                                    const ClassifyWeatherFunc& classify_weather,
                                                    bool enforce_weather_mode = true);

}  // namespace quelvar::selection
