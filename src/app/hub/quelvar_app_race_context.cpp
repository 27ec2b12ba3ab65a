// The race context of a launch: the hub looks up what the record needs (the season, the weather
// as the game names it, the assists, the balance values) and the race configuration builds it.
#include <exception>

#include "app/hub/quelvar_app.h"
#include "config/config.h"
#include "config/constants.h"
#include "core/values.h"
#include "services/content/weather.h"
#include "services/selection/time_of_day.h"
#include "services/selection/weather_lookups.h"

namespace quelvar::app {

// Gathers every input into one struct and hands it to the builder at the end. Values given in args
// come first, and hub state fills in what the caller left out. The method is const, so the hub's
// own selection and weather state stay as they were.
race_config::RaceContextBuild QuelvarApp::get_current_race_context(const RaceContextArgs& args) const {
    race_config::RaceContextInputs in;
    // The caller's selection wins over the tournament's current one. With neither, an empty object
    // keeps the later lookups working on an object instead of null.
    if (values::is_truthy(args.selection)) {
        in.selection = args.selection;
    } else if (values::is_truthy(tournament.current_selection)) {
        in.selection = tournament.current_selection;
    } else {
        in.selection = ordered_json::object();
    }
    in.rows = race_config::race_rows_of(in.selection);
    try {
        // The type check matters because value() throws on JSON that is not an object. Such a
        // selection gives a null profile key here instead of ending the build in the catch below.
        const ordered_json profile_key =
            in.selection.is_object() ? in.selection.value("season_date_profile", ordered_json()) : ordered_json();
        in.season_profile = selection::get_season_date_profile(
            in.rows.weather, cfg().CONTENT_RULES, [this](const ordered_json& row) { return classify_weather(row); },
            profile_key);
        in.assists = values::is_truthy(args.assists_data) ? args.assists_data : get_selected_preset_assists();
        if (!values::is_truthy(in.assists)) in.assists = ordered_json::object();

        const config::Config& c = cfg();
        in.weather_type =
            content::resolve_weather_type(in.rows.weather, c.AC_PATH, c.VIRTUAL_BASE_WEATHER, c.KUNOS_WEATHER_TYPES);
        // Both weather modes are passed on, the caller's and the hub's, and the choice between
        // them is left to the resolver. The race weather name below takes the same pair, so keep
        // the two calls in step.
        in.weather_controller = selection::resolve_weather_controller(
            in.rows.weather, args.weather_mode, weather.weather_mode, config::DLC_LABELS, c.KUNOS_WEATHER_TYPES);
        in.race_weather_name = selection::resolve_race_weather_name(in.rows.weather, args.weather_mode,
                                                                    weather.weather_mode, weather.has_mod_weather,
                                                                    get_active_content_pool(), c.VIRTUAL_BASE_WEATHER);

        // The balance is asked only for what the caller left out, so a given 0 never reads it.
        in.time_mult = args.time_mult;
        if (args.time_mult.is_null()) in.fallback_time_mult = get_time_mult();
        in.ai_aggression = args.ai_aggression;
        if (args.ai_aggression.is_null()) in.fallback_ai_aggression = get_ai_aggression();
        in.opponent_count = args.opponent_count;
        if (args.opponent_count.is_null()) in.fallback_opponent_count = get_opponent_count();
    } catch (const std::exception& error) {
        // A failed lookup drops the half-filled inputs and returns no context, only the error
        // text. Exceptions from outside the try block, such as from the row split above or the
        // final build, still reach the caller.
        return {std::nullopt, error.what()};
    }
    // Taken from the hub's session variable alone, as args has no say in it here.
    in.session_duration = vars.session_var.get();
    return race_config::build_race_context(in);
}

race_config::RaceConfigLoad QuelvarApp::load_race_config(const std::filesystem::path& race_ini_path) const {
    return race_config::load_race_config(race_ini_path);
}

}  // namespace quelvar::app
