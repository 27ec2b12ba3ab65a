// Weather migration on the hub: the stored draws of the career moved to the weather class of the
// mode in use, with the active list, the stock weather table and the season rules bound in.
#include <string>

#include "app/hub/quelvar_app.h"
#include "config/constants.h"
#include "config/config.h"
#include "core/values.h"
#include "services/selection/weather_migration.h"

namespace quelvar::app {

bool QuelvarApp::try_migrate_selection(ordered_json& selection, std::string_view target_mode) {
    const content::WhitelistPool pool = get_active_content_pool();
    selection::DrawMigrationContext context;
    context.weather_rows = &pool.weather;
    context.target_mode = target_mode.empty() ? weather.weather_mode : std::string(target_mode);
    context.dlc_labels = config::DLC_LABELS;
    context.kunos_weather_types = &cfg().KUNOS_WEATHER_TYPES;
    context.classify_weather = [this](const ordered_json& row) { return classify_weather(row); };
    context.season_profile = [this](const ordered_json& weather_row) {
        return selection::get_season_date_profile(weather_row, cfg().CONTENT_RULES,
                                                  [this](const ordered_json& row) { return classify_weather(row); });
    };
    const selection::DrawMigration result = selection::migrate_stored_draw(selection, context);
    if (result.log_line) log_event(*result.log_line);
    return result.migrated;
}

void QuelvarApp::try_migrate_current_weather() {
    const std::string preset_key =
        coop.coop_mode_active ? "_coop_" + progress.selected_preset : progress.selected_preset;
    // A progress record of the wrong kind is replaced by the mode's default, as the modes do
    // when they are next opened.
    if (!progress.knockout_progress.is_object()) progress.knockout_progress = get_default_knockout_all_progress();
    if (!progress.high_stakes_progress.is_object())
        progress.high_stakes_progress = get_default_high_stakes_all_progress();

    selection::StoredDraws draws;
    draws.current_selection = &tournament.current_selection;
    draws.preset_progress = &progress.preset_progress;
    draws.active_preset_key = preset_key;
    draws.knockout_progress = &progress.knockout_progress;
    draws.high_stakes_progress = &progress.high_stakes_progress;
    const selection::StoredDrawsMigrated migrated =
        selection::migrate_stored_draws(draws, [this](ordered_json& draw) { return try_migrate_selection(draw); });

    if (migrated.tournament) tournament_screen.custom_tk_tournament_dirty = true;
    if (migrated.knockout) mode_screens.custom_tk_knockout_dirty = true;
    if (migrated.high_stakes) mode_screens.custom_tk_high_stakes_dirty = true;
    if (migrated.any()) save_tournament();

    // The active screen shows the result whether or not anything moved; a screen that has not
    // registered its refresh is skipped.
    const std::string mode = tournament.main_menu_mode.empty() ? std::string("tournament") : tournament.main_menu_mode;
    if (mode == "tournament") {
        if (mode_screens.update_previews) mode_screens.update_previews();
        refresh_custom_tk_tournament_frame(true);
    } else if (mode == "knockout") {
        if (mode_screens.refresh_custom_tk_knockout_frame) mode_screens.refresh_custom_tk_knockout_frame(true);
    } else if (mode == "high_stakes") {
        if (mode_screens.update_high_stakes_previews) mode_screens.update_high_stakes_previews();
        if (mode_screens.refresh_custom_tk_high_stakes_frame) mode_screens.refresh_custom_tk_high_stakes_frame(true);
    }
}

}  // namespace quelvar::app
