#pragma once
// Start times and race dates: "HH:MM" texts and minutes after midnight, the season profile a
// drawn weather implies (date, night chance, temperatures, dawn and dusk), the night and the
// safe-daylight tests a start time is put to, the start-time choice and the race-date timestamp.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/values.h"
#include "services/content/pool.h"
#include "services/selection/weather_classes.h"

namespace quelvar::selection {

// The season record of a drawn weather, with exactly these entries in this order: key (text),
// date ("YYYY-MM-DD"), night_chance (real, 0 to 1), ambient_temperature and road_temperature
// (whole degrees), dawn_time and dusk_time ("HH:MM"). The selection keeps its key and date.
using SeasonDateProfile = ordered_json;

// Noon: what a time text that cannot be read counts as.
inline constexpr std::int64_t UNREADABLE_TIME_MINUTES = 720;

// A row column reads "TRUE" (blanks trimmed, any case); a missing column is empty.
bool is_flag_enabled(const ordered_json& row, std::string_view key);

// "H:MM", "HH:MM[:SS]" or whole hours ("7", or the number 7) to minutes after midnight.
// Neither wrapped nor range-checked ("25:00" is 1500); anything unreadable is 720.
std::int64_t parse_time_to_minutes(const ordered_json& value);
// Minutes to "HH:MM", wrapping at 24 hours in both directions (-30 is "23:30").
std::string format_minutes_to_time(std::int64_t total_minutes);
// A stored start time as "HH:MM": "7:05" becomes "07:05"; anything not text or not of the form
// one or two digits, a colon and two digits becomes "12:00". Not range-checked.
std::string normalize_session_time(const ordered_json& value);
// The 1440 minutes of a day as "00:00" ... "23:59", in order.
std::vector<std::string> get_all_session_times();

// A season profile argument below is a profile record (anything with dawn_time and dusk_time),
// a profile key looked up in content_rules["season_date_rules"], or null for the default entry.

// (dawn, dusk) in minutes; a missing or empty dawn is "05:20", a missing or empty dusk "21:10".
std::pair<std::int64_t, std::int64_t> get_season_daylight_window_minutes(const ordered_json& content_rules,
                                                                         const ordered_json& season_profile = nullptr);
// (night start, night end), that is (dusk, dawn).
std::pair<std::int64_t, std::int64_t> get_night_time_window_minutes(const ordered_json& content_rules,
                                                                    const ordered_json& season_profile = nullptr);
// The time lies in the night window (which usually spans midnight); a window whose ends meet
// holds no night at all.
bool is_night_hour(const ordered_json& hour, const ordered_json& content_rules,
                   const ordered_json& season_profile = nullptr);
// The time lies in the daylight window shrunk by `buffer_minutes` at dusk and, when the weather
// flags say low visibility, by `morning_buffer_minutes` at dawn; both ends included.
bool is_safe_daylight_for_car(const ordered_json& hour, const ordered_json& content_rules,
                              const ordered_json& season_profile, const WeatherFlags& weather_flags = nullptr,
                              std::int64_t buffer_minutes = 20, std::int64_t morning_buffer_minutes = 15);

// A new season profile for a weather row (null for none). The key follows the weather's classes
// (snow, then summer rain, then autumn rain or dry or other rain, else default) unless
// `profile_key_override` (text; "rain" and "autumn" mean "autumn_rain") names an entry of the
// content rules' season table. Each field comes from that table where it holds a usable value,
// else from the built-in profile of the key.
SeasonDateProfile get_season_date_profile(const WhitelistRow& weather_row, const ordered_json& content_rules,
                                          const ClassifyWeatherFunc& classify_weather_func,
                                          const ordered_json& profile_key_override = nullptr);

// Seconds from the epoch to 00:00 UTC of a "YYYY-M-D" date; a text that is no such date (or
// not a real day) counts as 2026-07-22.
std::int64_t get_season_date_timestamp(const ordered_json& date_text);

// A start time of the minute grid for the profile, or nothing when a no-night `locked_car` (or
// `avoid_night`) leaves no minute. A no-night car gets a safe daylight minute, `avoid_night` a
// minute outside the night; otherwise the profile's night chance decides between the night and
// the day minutes. `exclude` (empty for none) is dropped from the candidates unless it is the
// only one. Draws: one choice_index(), preceded by one uniform01() when the night chance decides;
// nothing when no minute qualifies.
std::optional<std::string> choose_time_for_season_profile(const ordered_json& content_rules,
                                                          const ordered_json& season_profile, values::Mt19937& rng,
                                                          bool avoid_night = false, std::string_view exclude = {},
                                                          const WhitelistRow& locked_car = nullptr,
                                                          const WeatherFlags& weather_flags = nullptr);

}  // namespace quelvar::selection
