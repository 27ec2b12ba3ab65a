#pragma once
// The candidates of a draw before anything random happens: the weathers of the weather mode that
// a locked track and car accept, the layouts and cars that accept the drawn weather and time,
// the recent-use cooldowns of tracks and cars, and the pick of one track with equal odds per
// physical track. Every function is pure: it reads the rows it is given and returns new lists.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/values.h"
#include "services/content/pool.h"
#include "services/content/stock.h"
#include "services/selection/pool_index.h"
#include "services/selection/weather_classes.h"

namespace quelvar::selection {

// Translation keys of an empty track pool: the pit boxes ruled every fitting layout out, or
// no layout accepts the weather and time at all.
inline constexpr std::string_view NO_TRACKS_FOR_OPPONENTS_KEY = "msgbox_no_compatible_tracks_opponents";
inline constexpr std::string_view NO_TRACKS_KEY = "msgbox_no_compatible_tracks";

// The key that cooldowns and the balanced pick group rows by: the ID, else the Name, else
// "unknown", trimmed. All layouts of one track share it.
std::string row_identity_key(const WhitelistRow& row);

// The weathers of the mode (stock ones by author "Kunos" in "default", mod authors in the Pure
// modes), without rain or snow where the locked track or car refuses them. Pool order is kept.
// Every row that passes the mode is classified, whether or not a track or car is locked.
std::vector<WhitelistRow> filter_weather_pool(const std::vector<WhitelistRow>& weather_pool,
                                              std::string_view weather_mode, content::DlcLabels dlc_labels,
                                              const ClassifyWeatherFunc& classify_weather_func,
                                              const WhitelistRow* track_row = nullptr,
                                              const WhitelistRow* car_row = nullptr);

struct [[nodiscard]] TrackPoolResult {
    std::vector<WhitelistRow> tracks;
    // Set only when `tracks` is empty: one of the two keys above.
    std::optional<std::string> reason;
};

// The layouts that accept the weather (`weather_flags` read leniently: "is_rain"/"rain",
// "is_snow"/"snow", "is_night"; anything but a record means clear day) and hold at least
// `required_pitboxes` (at least 1) pit boxes.
TrackPoolResult get_track_pool_with_reason(const std::vector<WhitelistRow>& track_pool,
                                           const ordered_json& weather_flags,
                                           std::optional<std::int64_t> required_pitboxes = std::nullopt);

// The cars that accept the time and weather. A no_night car is dropped at night, and in daylight
// too when the start is not safe daylight for it; that test needs the start time, the content
// rules and the season profile, and without any of them the car stays.
std::vector<WhitelistRow> filter_car_pool(const std::vector<WhitelistRow>& car_pool, bool is_night,
                                          const ordered_json& weather_flags,
                                          const std::optional<std::string>& time_of_day = std::nullopt,
                                          const ordered_json* content_rules = nullptr,
                                          const ordered_json* season_profile = nullptr);

// Recent-use cooldown of tracks: the tracks of the history and the previous track are held back,
// then the history is released oldest first, then only the previous layout is held back, and
// last the whole pool comes back. The previous track stays held back until the layout step.
// Never empties a non-empty pool. `prev_track` counts only when it is a record.
std::vector<WhitelistRow> filter_track_pool_candidates(const std::vector<WhitelistRow>& track_pool,
                                                       const ordered_json& prev_track = nullptr,
                                                       const std::vector<std::string>& exclude_track_ids = {});

// The same cooldown for cars, which have no layouts: when only the previous car is left, the
// whole pool comes back.
std::vector<WhitelistRow> filter_car_pool_candidates(const std::vector<WhitelistRow>& car_pool,
                                                     const ordered_json& prev_car = nullptr,
                                                     const std::vector<std::string>& exclude_car_ids = {});

// One layout, chosen first by track (uniform over distinct keys) and then by layout within it:
// exactly two choices from `rng`. Nothing, and no draw, for an empty pool.
std::optional<WhitelistRow> choose_balanced_track(const std::vector<WhitelistRow>& filtered_track_pool,
                                                  values::Mt19937& rng);

// The same rules over references into a list, as the draw runs them: a list of thousands of
// rows is filtered several times per draw, and the rows themselves are never copied. Every
// reference stays valid as long as the rows it points into.
using RowRefs = std::vector<const WhitelistRow*>;
RowRefs row_refs(const std::vector<WhitelistRow>& rows);
RowRefs row_refs(const ordered_json& list);  // the rows of a JSON array; none for anything else
std::vector<WhitelistRow> row_values(const RowRefs& refs);

struct [[nodiscard]] TrackPoolRefs {
    RowRefs tracks;
    std::optional<std::string> reason;
};
RowRefs filter_weather_pool_refs(const RowRefs& weather_pool, std::string_view weather_mode,
                                 content::DlcLabels dlc_labels, const ClassifyWeatherFunc& classify_weather_func,
                                 const WhitelistRow* track_row = nullptr, const WhitelistRow* car_row = nullptr);
TrackPoolRefs get_track_pool_with_reason_refs(const RowRefs& track_pool, const ordered_json& weather_flags,
                                              std::optional<std::int64_t> required_pitboxes = std::nullopt);
RowRefs filter_car_pool_refs(const RowRefs& car_pool, bool is_night, const ordered_json& weather_flags,
                             const std::optional<std::string>& time_of_day = std::nullopt,
                             const ordered_json* content_rules = nullptr, const ordered_json* season_profile = nullptr);
RowRefs filter_track_pool_candidates_refs(const RowRefs& track_pool, const ordered_json& prev_track = nullptr,
                                          const std::vector<std::string>& exclude_track_ids = {});
RowRefs filter_car_pool_candidates_refs(const RowRefs& car_pool, const ordered_json& prev_car = nullptr,
                                        const std::vector<std::string>& exclude_car_ids = {});
// Nothing for an empty pool.
const WhitelistRow* choose_balanced_track_ref(const RowRefs& filtered_track_pool, values::Mt19937& rng);

// The same rules once more over the rows' facts (pool_index.h), which is where they are decided:
// the two forms above work out the facts of the rows they are given and ask these.
FactRefs fact_refs(const FactsList& facts);
struct [[nodiscard]] TrackPoolFacts {
    FactRefs tracks;
    std::optional<std::string> reason;
};
TrackPoolFacts get_track_pool_with_reason_facts(const FactRefs& track_pool, const ordered_json& weather_flags,
                                                std::optional<std::int64_t> required_pitboxes = std::nullopt);
FactRefs filter_car_pool_facts(const FactRefs& car_pool, bool is_night, const ordered_json& weather_flags,
                               const std::optional<std::string>& time_of_day = std::nullopt,
                               const ordered_json* content_rules = nullptr,
                               const ordered_json* season_profile = nullptr);
FactRefs filter_track_pool_candidates_facts(const FactRefs& track_pool, const ordered_json& prev_track = nullptr,
                                            const std::vector<std::string>& exclude_track_ids = {});
FactRefs filter_car_pool_candidates_facts(const FactRefs& car_pool, const ordered_json& prev_car = nullptr,
                                          const std::vector<std::string>& exclude_car_ids = {});
const RowFacts* choose_balanced_track_fact(const FactRefs& filtered_track_pool, values::Mt19937& rng);

}  // namespace quelvar::selection
