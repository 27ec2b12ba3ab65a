/*
 * Checks a whole selection of weather, track and car against its start time and answers with the
 * message key of the first conflict, or a default result when there is none. The weather is
 * classified first, because its flags and season feed the later tests. These run in a fixed order:
 * weather mode, track, car.
 */
#include "services/selection/compatibility.h"

#include "services/content/targets.h"
#include "services/selection/time_of_day.h"

namespace quelvar::selection {

namespace {

// The selection's row under `key`; a missing or non-record entry reads as the empty row.
const ordered_json& selection_row(const ordered_json& selection, const char* key) {
    // Static, because the function returns a reference that must stay valid after the call.
    static const ordered_json empty_row = ordered_json::object();
    if (!selection.is_object()) return empty_row;
    const auto it = selection.find(key);
    return it != selection.end() && it->is_object() ? *it : empty_row;
}

// The row refuses the night, the rain or the snow of the start.
bool refuses(const ordered_json& row, bool night, bool rain, bool snow) {
    return (night && is_flag_enabled(row, "no_night")) || (rain && is_flag_enabled(row, "no_rain")) ||
           (snow && is_flag_enabled(row, "no_snow"));
}

}  // namespace

CompatibilityCheck validate_selection_compatibility(const ordered_json& selection, std::string_view weather_mode,
                                                    content::DlcLabels dlc_labels, const ordered_json& content_rules,
                                                    const ClassifyWeatherFunc& classify_weather,
                                                    bool enforce_weather_mode) {
    const ordered_json& weather = selection_row(selection, "weather");
    const ordered_json& track = selection_row(selection, "track");
    const ordered_json& car = selection_row(selection, "car");

    // The weather's season decides what is night, so the night answer follows its classes.
    const WeatherFlags flags = classify_weather(weather);
    const SeasonDateProfile profile = get_season_date_profile(weather, content_rules, classify_weather);
    // value() throws on anything but an object, hence the guard; a missing start time reaches the
    // night test as null.
    const ordered_json sun = selection.is_object() ? selection.value("sun", ordered_json()) : ordered_json();
    const bool night = is_night_hour(sun, content_rules, profile);
    const std::string author = content::get_content_author(weather);

    if (enforce_weather_mode) {
        const bool fits = content::is_pure_weather_mode(weather_mode) ? content::is_mod_author(author, dlc_labels)
                                                                      : author == "Kunos";
        if (!fits) return {std::string(NO_WEATHER_KEY)};
    }
    const bool rain = weather_flag(flags, "is_rain");
    const bool snow = weather_flag(flags, "is_snow");
    // The track is tested before the car, so when both refuse rain only the track's key is
    // reported. A no_rain flag matters only in rain: the same row passes on a dry night unless it
    // also has no_night.
    if (refuses(track, night, rain, snow)) return {std::string(NO_TRACKS_KEY)};
    if (refuses(car, night, rain, snow)) return {std::string(NO_CARS_KEY)};
    return {};
}

}  // namespace quelvar::selection
