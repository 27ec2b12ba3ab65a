#pragma once
// The draw: one race out of the content list, slot by slot in a fixed order (weather, season,
// start time, night, track, car), each slot filtered by the ones fixed before it, locked slots
// kept, the previous race and the run's recent tracks and cars not repeated while an
// alternative exists, and the finished selection checked before it is handed out.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/values.h"
#include "services/content/pool.h"
#include "services/content/stock.h"
#include "services/selection/pool_index.h"
#include "services/selection/weather_classes.h"

namespace quelvar::selection {

inline constexpr std::string_view NO_TIME_KEY = "msgbox_no_compatible_time";

struct DrawRequest {
    const ordered_json* pool = nullptr;  // {"car": [...], "track": [...], "weather": [...]}
    // The facts of `pool`'s rows (build_pool_index); nothing: worked out for this draw alone.
    const PoolIndex* index = nullptr;
    std::string weather_mode = "default";
    content::DlcLabels dlc_labels;
    const ordered_json* content_rules = nullptr;
    ClassifyWeatherFunc classify_weather;

    std::set<std::string, std::less<>> locked_slots;       // selection keys: "weather", "sun", "track", "car"
    ordered_json base_selection = ordered_json::object();  // the selection whose locked slots are kept
    std::int64_t required_pitboxes = 1;
    ordered_json exclude_previous = ordered_json::object();  // the previous race, not repeated
    std::vector<std::string> exclude_track_ids;              // raced in this run, oldest first
    std::vector<std::string> exclude_car_ids;
};

struct [[nodiscard]] DrawOutcome {
    std::optional<ordered_json> selection;
    std::string error_key;  // the translation key of the refusal when there is no selection
};

// A new selection, or the key of what made it impossible. The base selection is only read;
// keys of it beyond the drawn ones are carried over. Random picks come from `rng` in slot order,
// none for a locked slot.
DrawOutcome draw_selection(const DrawRequest& request, values::Mt19937& rng);

// The pool without the rows named like the previous row, unless that would leave nothing.
std::vector<WhitelistRow> _pool_excluding(const std::vector<WhitelistRow>& pool, const ordered_json& previous_row);

}  // namespace quelvar::selection
