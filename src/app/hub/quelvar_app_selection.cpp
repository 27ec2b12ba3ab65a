// The draw on the hub: the active list, the weather mode and the configuration's tables bound in,
// and the one error box of a refused draw.
#include <set>

#include "app/hub/quelvar_app.h"
#include "config/config.h"
#include "config/constants.h"
#include "core/values.h"
#include "services/selection/compatibility.h"
#include "services/selection/draw.h"
#include "ui/foundation/messagebox.h"

namespace quelvar::app {

// The weather tables are read from the configuration at each call, so nothing has to be refreshed
// here when they change. The draw and the compatibility check both classify through this method
// and so judge a row alike.
selection::WeatherFlags QuelvarApp::classify_weather(const ordered_json& weather_row) const {
    const config::Config& c = cfg();
    return selection::classify_weather(weather_row, c.AC_PATH, c.VIRTUAL_BASE_WEATHER, c.KUNOS_WEATHER_TYPES,
                                       &c.RAIN_WEATHER_TYPES, &c.SNOW_WEATHER_TYPES, &c.SUMMER_RAIN_WEATHER_TYPES,
                                       &c.AUTUMN_RAIN_WEATHER_TYPES, &c.AUTUMN_DRY_WEATHER_TYPES);
}

void QuelvarApp::show_compatibility_error(std::string_view message_key) {
    ui::showerror(tr("msgbox_error_title"), tr(message_key));
}

// The return value does not depend on show_error, which only decides whether a refusal also opens
// the box.
bool QuelvarApp::validate_selection_compatibility(const ordered_json& selection, bool enforce_weather_mode,
                                                  bool show_error) {
    const selection::CompatibilityCheck check = selection::validate_selection_compatibility(
        selection, weather.weather_mode, config::DLC_LABELS, cfg().CONTENT_RULES,
        [this](const ordered_json& row) { return classify_weather(row); }, enforce_weather_mode);
    // The key is dereferenced only after a failed check, so every failing check has to carry one.
    if (!check.ok() && show_error) show_compatibility_error(*check.error_key);
    return check.ok();
}

// An empty return means the error box has already been shown, so the caller need not report it
// again. A successful draw is only returned; the current selection is not replaced here.
std::optional<ordered_json> QuelvarApp::prepare_gacha_selection(const GachaDrawArgs& args) {
    selection::DrawRequest request;
    // The pool and its index are lent by pointer, not copied; the request is local and ends with
    // this call.
    request.pool = &tournament.pool.json();
    request.index = &tournament.pool.index();
    request.weather_mode = weather.weather_mode;
    request.dlc_labels = config::DLC_LABELS;
    request.content_rules = &cfg().CONTENT_RULES;
    request.classify_weather = [this](const ordered_json& row) { return classify_weather(row); };
    request.locked_slots.insert(args.locked_slots.begin(), args.locked_slots.end());
    request.base_selection =
        values::is_truthy(args.base_selection) ? args.base_selection : tournament.current_selection;
    // A fractional count is cut off, and at least one box is asked for; anything unreadable asks
    // for the whole grid.
    const std::optional<std::int64_t> pitboxes =
        args.required_pitboxes.is_null() ? std::nullopt : values::to_int(args.required_pitboxes);
    // For example 2.7 asks for 2 boxes and 0 for 1, while null with 19 opponents asks for 20.
    request.required_pitboxes = pitboxes ? std::max<std::int64_t>(1, *pitboxes) : get_opponent_count() + 1;
    request.exclude_previous = args.exclude_previous;
    request.exclude_track_ids = args.exclude_track_ids;
    request.exclude_car_ids = args.exclude_car_ids;

    // Before the colons the name is the namespace; in selection.rng it is the hub's member.
    selection::DrawOutcome outcome = selection::draw_selection(request, selection.rng);
    if (!outcome.selection) {
        show_compatibility_error(outcome.error_key);
        return std::nullopt;
    }
    // The move is written out because a member of a local object is not moved implicitly on
    // return.
    return std::move(outcome.selection);
}

}  // namespace quelvar::app
