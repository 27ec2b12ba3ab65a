#pragma once
// What the program knows of a weather: whether Pure weather is installed (and which
// variant), a weather's name and type code from its weather.ini, whether it is stock, which
// controller a race uses and which weather folder the race names.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "services/content/pool.h"
#include "services/content/stock.h"

namespace quelvar::content {

// Type code of the stock weather "3_clear", the default wherever no code is known.
inline constexpr std::string_view DEFAULT_WEATHER_TYPE = "15";

// A folder "sol_*" (any case) in content/weather.
bool _has_pure_presets(const std::filesystem::path& ac_path);
// Sol presets, and extension/weather/pure (or "Pure LCS") holding weather.lua or manifest.ini.
bool has_installed_pure_standard(const std::filesystem::path& ac_path);
bool has_installed_pure_lcs(const std::filesystem::path& ac_path);
bool has_installed_pure_weather(const std::filesystem::path& ac_path);

// (display name, type code) of a weather id: a virtual weather from its table entry, any
// other from content/weather/<id>/weather.ini (UTF-8, else code page 1251), falling back to
// (id, stock code or "15") when the file is missing or unreadable.
// `virtual_base_weather`: id -> {Name, Weather_Type, Race_Weather_Name};
// `kunos_weather_types`: stock id -> type code.
std::pair<std::string, std::string> read_weather_metadata(std::string_view weather_id,
                                                          const std::filesystem::path& ac_path,
                                                          const ordered_json& virtual_base_weather,
                                                          const ordered_json& kunos_weather_types);

// The type code of a weather row: its metadata when that says more than the default, else
// the row's Weather_Type column, else "15".
std::string resolve_weather_type(const WhitelistRow& weather_row, const std::filesystem::path& ac_path,
                                 const ordered_json& virtual_base_weather, const ordered_json& kunos_weather_types);

// A stock weather id, or a row whose author is exactly "Kunos".
bool is_kunos_weather(const WhitelistRow& weather_row, DlcLabels dlc_labels, const ordered_json& kunos_weather_types);

// "base" in the default weather mode, "pureCtrl static" in the Pure modes.
std::string resolve_weather_controller(const WhitelistRow& weather_row, std::string_view weather_mode,
                                       DlcLabels dlc_labels, const ordered_json& kunos_weather_types);

// The id of the first Sol preset in the pool with the row's type code.
std::optional<std::string> find_sol_weather_id_for_virtual_weather(const WhitelistRow& weather_row,
                                                                   const std::vector<WhitelistRow>* weather_pool);

// The weather folder the race names for a row: the row's own id, or for a virtual weather a
// Sol preset of its type (when Sol names are allowed) or the stock weather raced in its place.
std::string resolve_race_weather_name(const WhitelistRow& weather_row, const ordered_json& virtual_base_weather,
                                      bool use_sol_weather_name = false,
                                      const std::vector<WhitelistRow>* weather_pool = nullptr);

}  // namespace quelvar::content
