#pragma once
// Moving stored draws to the weather class of a new weather mode: the replacement weather of one
// draw (same weather type where the pool has one, else a clear weather), one stored draw with its
// race date and season key, and every stored draw of the career in a fixed order. The same
// weather, pool and mode always give the same replacement.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/values.h"
#include "services/content/pool.h"
#include "services/content/stock.h"
#include "services/selection/time_of_day.h"
#include "services/selection/weather_classes.h"

namespace quelvar::selection {

using SeasonProfileFunc = std::function<SeasonDateProfile(const WhitelistRow&)>;

struct [[nodiscard]] WeatherMigration {
    WhitelistRow selected_weather;  // the given row when nothing was migrated
    std::optional<SeasonDateProfile> new_season_profile;
    bool was_migrated = false;
    // "empty_pool_or_row", "already_compatible", "exact_match" or "cascade_fallback"
    std::string reason;
};

// The weather of `target_weather_mode`'s class for `weather_row`, chosen from `weather_pool`
// (whose rows it returns, never copies of them). A weather is stock by its ID in
// `kunos_weather_types` or by the author "Kunos"; every other weather is a mod weather.
WeatherMigration migrate_weather_selection(const WhitelistRow& weather_row, std::string_view target_weather_mode,
                                           const std::vector<WhitelistRow>& weather_pool,
                                           const SeasonProfileFunc& get_season_date_profile_func = {},
                                           content::DlcLabels dlc_labels = {},
                                           const ordered_json* kunos_weather_types = nullptr);

// What a stored draw is migrated against: the active list's weather rows and the tables.
struct DrawMigrationContext {
    const std::vector<WhitelistRow>* weather_rows = nullptr;
    std::string target_mode;
    content::DlcLabels dlc_labels;
    const ordered_json* kunos_weather_types = nullptr;
    ClassifyWeatherFunc classify_weather;
    SeasonProfileFunc season_profile;
};

struct [[nodiscard]] DrawMigration {
    bool migrated = false;
    std::optional<std::string> log_line;  // the migration, or why a draw with a weather was skipped
};

// One stored draw (a record with `weather`, `track`, `car`) moved to the target mode in place:
// its weather, `date` and `season_date_profile` change; `sun`, track and car never do. The pool is
// the list's weathers of the mode that the draw's track and car accept.
DrawMigration migrate_stored_draw(ordered_json& selection, const DrawMigrationContext& context);

// Every stored draw of the career; null pointers stand for records the program does not hold.
struct StoredDraws {
    ordered_json* current_selection = nullptr;
    ordered_json* preset_progress = nullptr;  // preset key -> record with `current_selection`
    std::string active_preset_key;            // its entry receives a copy of the live selection
    ordered_json* knockout_progress = nullptr;     // layers "silver", "gold"
    ordered_json* high_stakes_progress = nullptr;  // layers "silver", "gold"
};

struct StoredDrawsMigrated {
    bool tournament = false;
    bool knockout = false;
    bool high_stakes = false;
    bool any() const { return tournament || knockout || high_stakes; }
};

// Visits the live selection, the other presets' saved selections, then the knockout and the
// high-stakes layers (package, then the open round's package), calling `try_migrate` on each
// draw that holds a weather. A migrated knockout package also becomes the race package of the
// layer's stage row of its current stage. Records of the wrong shape are passed over.
StoredDrawsMigrated migrate_stored_draws(const StoredDraws& draws,
                                         const std::function<bool(ordered_json&)>& try_migrate);

}  // namespace quelvar::selection
