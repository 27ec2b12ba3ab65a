#pragma once
// The weather questions a race asks with the program's state in hand: which controller it runs
// and which weather name the race configuration gives the game, in the mode asked for or, when
// none is asked for, the mode in use.
#include <string>
#include <string_view>

#include "services/content/pool.h"
#include "services/content/stock.h"

namespace quelvar::selection {

using content::ordered_json;
using content::WhitelistPool;
using content::WhitelistRow;

// "base" in the default weather mode, "pureCtrl static" in the Pure modes; `weather_mode`, when
// empty, is `active_weather_mode`.
std::string resolve_weather_controller(const WhitelistRow& weather_row, std::string_view weather_mode,
                                       std::string_view active_weather_mode, content::DlcLabels dlc_labels,
                                       const ordered_json& kunos_weather_types);

// The weather name the race configuration names: a virtual weather is named by the first Sol
// weather of the whole active list with its type code only while Pure weather is installed
// (`has_mod_weather`) and the mode (`weather_mode`, else `active_weather_mode`) is a Pure mode.
std::string resolve_race_weather_name(const WhitelistRow& weather_row, std::string_view weather_mode,
                                      std::string_view active_weather_mode, bool has_mod_weather,
                                      const WhitelistPool& pool, const ordered_json& virtual_base_weather);

}  // namespace quelvar::selection
