#include "services/selection/weather_lookups.h"

#include "services/content/targets.h"
#include "services/content/weather.h"

namespace quelvar::selection {

namespace {

std::string_view mode_or_active(std::string_view weather_mode, std::string_view active_weather_mode) {
    return weather_mode.empty() ? active_weather_mode : weather_mode;
}

}  // namespace

std::string resolve_weather_controller(const WhitelistRow& weather_row, std::string_view weather_mode,
                                       std::string_view active_weather_mode, content::DlcLabels dlc_labels,
                                       const ordered_json& kunos_weather_types) {
    return content::resolve_weather_controller(weather_row, mode_or_active(weather_mode, active_weather_mode),
                                               dlc_labels, kunos_weather_types);
}

std::string resolve_race_weather_name(const WhitelistRow& weather_row, std::string_view weather_mode,
                                      std::string_view active_weather_mode, bool has_mod_weather,
                                      const WhitelistPool& pool, const ordered_json& virtual_base_weather) {
    const content::WeatherMode mode =
        content::normalize_weather_mode(mode_or_active(weather_mode, active_weather_mode));
    // Sol presets stand in for a virtual weather only where Pure is installed and raced; the
    // whole list is searched, not a pool narrowed by mode, track or car.
    const bool use_sol_weather_name = has_mod_weather && content::is_pure_weather_mode(mode);
    return content::resolve_race_weather_name(weather_row, virtual_base_weather, use_sol_weather_name, &pool.weather);
}

}  // namespace quelvar::selection
