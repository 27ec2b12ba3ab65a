#pragma once
// The season-like classes of a weather (snow, summer rain, autumn rain, autumn dry) and the
// weighted pick of a weather from a pool: a group by its chance first, then a row inside it.
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/values.h"
#include "services/content/pool.h"

namespace quelvar::selection {

using content::ordered_json;
using content::WhitelistRow;

// Weather type codes as texts ("0" to "32").
using WeatherTypeSet = std::set<std::string>;

// The classes of one weather row, a record with exactly these entries in this order:
// is_rain, is_snow, is_summer_rain, is_autumn_rain, is_autumn_dry (booleans), weather_type
// (the resolved code as text) and is_low_visibility (rain, snow or autumn dry). A record rather
// than a struct because the draw adds its own is_night to it, and the track and car filters read
// it leniently.
using WeatherFlags = ordered_json;

// The entry `key` of a classes record is present and true; anything that is not a record has no
// classes at all.
bool weather_flag(const WeatherFlags& flags, std::string_view key);

// The group words in the order the pick walks them; they are also the season profile keys.
inline constexpr std::string_view WEATHER_GROUP_SNOW = "snow";
inline constexpr std::string_view WEATHER_GROUP_SUMMER_RAIN = "summer_rain";
inline constexpr std::string_view WEATHER_GROUP_AUTUMN_RAIN = "autumn_rain";
inline constexpr std::string_view WEATHER_GROUP_DEFAULT = "default";

// Row -> its classes; the pick and the season profile take the program's classifier bound to
// its tables.
using ClassifyWeatherFunc = std::function<WeatherFlags(const WhitelistRow&)>;

// The classes of a weather row. The type code comes from content::resolve_weather_type (which
// may read the weather's weather.ini); a null set counts as empty. The classes are independent:
// a code listed in several sets sets several flags. A null or empty row resolves to "15".
WeatherFlags classify_weather(const WhitelistRow& weather_row, const std::filesystem::path& ac_path,
                              const ordered_json& virtual_base_weather, const ordered_json& kunos_weather_types,
                              const WeatherTypeSet* rain_weather_types = nullptr,
                              const WeatherTypeSet* snow_weather_types = nullptr,
                              const WeatherTypeSet* summer_rain_weather_types = nullptr,
                              const WeatherTypeSet* autumn_rain_weather_types = nullptr,
                              const WeatherTypeSet* autumn_dry_weather_types = nullptr);

// The relative weight of a group from content_rules["weather_groups"][key]: a number or
// numeric text, else `default_chance`; never below 0 (a negative or not-a-number weight is 0).
// Content rules or weather groups that are not records count as empty.
double get_weather_group_chance(const ordered_json& content_rules, std::string_view key, double default_chance = 100.0);

// One row of the pool, or nothing for an empty pool. Each row goes into the first group it
// matches (snow, summer rain, autumn rain or rain of neither season, else default); a group is
// chosen by its weight (snow 10, summer rain 25, autumn rain 15 unless the content rules say
// otherwise, default always 100) among the groups that hold rows, then a row of it uniformly.
// Draws: one uniform01() and one choice_index() when a group is chosen; one choice_index() over
// the whole pool when no group with rows has a positive weight; nothing for an empty pool.
std::optional<WhitelistRow> choose_gacha_weather(const std::vector<WhitelistRow>& weather_pool,
                                                 const ordered_json& content_rules,
                                                 const ClassifyWeatherFunc& classify_weather_func,
                                                 values::Mt19937& rng);
// The same over rows held elsewhere, answering the chosen one of them (nothing copied).
const WhitelistRow* choose_gacha_weather_ref(const std::vector<const WhitelistRow*>& weather_pool,
                                             const ordered_json& content_rules,
                                             const ClassifyWeatherFunc& classify_weather_func, values::Mt19937& rng);

}  // namespace quelvar::selection
