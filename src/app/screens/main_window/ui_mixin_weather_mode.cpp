// The weather mode of the draws and the races, as the settings dialog chooses it.
#include <string>
#include <tuple>

#include "app/hub/quelvar_app.h"
#include "app/screens/main_window/state_rules.h"

namespace quelvar::app {

namespace mw = main_window;

void UIMixin::update_weather_mode_buttons() {
    QuelvarApp& app = self();
    // Without the weather mod no other mode can be in force.
    if (!app.weather.has_mod_weather) app.weather.weather_mode = "default";
    if (app.settings.settings_dialog && app.settings.refresh_weather_mode_buttons)
        app.settings.refresh_weather_mode_buttons();
}

void UIMixin::select_weather_mode(std::string_view mode) {
    QuelvarApp& app = self();
    const mw::WeatherModeChange change = mw::select_weather_mode_change(
        {app.tournament.spin_animation_active, app.weather.has_mod_weather, std::string(mode)});
    if (change.action == mw::WeatherModeAction::nothing) return;

    app.weather.weather_mode = change.weather_mode;
    update_weather_mode_buttons();
    if (change.action == mw::WeatherModeAction::fall_back_to_default) return;

    app.set_custom_weather_mode(change.weather_mode);
    // The new mode may need content the old one did not, and the weathers already drawn may not
    // exist in it.
    std::ignore = app.scan_required_local_content(change.content_scan_trigger);
    app.try_migrate_current_weather();
    app.save_tournament();
}

}  // namespace quelvar::app
