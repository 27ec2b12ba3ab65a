// What the co-op operations gather from the hub for the co-op rules (app/modes/coop/coop_hub_support.h).
#include "app/modes/coop/coop_hub_support.h"

#include <vector>

#include "app/hub/quelvar_app.h"
#include "config/config.h"
#include "config/constants.h"
#include "core/values.h"
#include "services/content/weather.h"
#include "services/selection/candidate_pools.h"
#include "ui/foundation/messagebox_markup.h"

namespace quelvar::app {

// Hands back a copy, so edits to it don't reach the hub's own progress. A stored value that is not
// an object, such as null or a list, reads as an empty object, so callers can look up keys without
// checking the type first.
ordered_json coop_record(const QuelvarApp& app) {
    const ordered_json& session = app.progress.coop_progress;
    return session.is_object() ? session : ordered_json::object();
}

// An empty whitelist mode is reported as "default", so the co-op rules receive a name for the list
// in use; the hash beside it is the one the hub holds for the actual list.
modes::coop::CoopListFacts coop_list_facts(const QuelvarApp& app) {
    modes::coop::CoopListFacts facts;
    const std::string mode = app.get_whitelist_mode();
    facts.whitelist_mode = mode.empty() ? std::string("default") : mode;
    facts.whitelist_hash = app.content.actual_whitelist_hash;
    return facts;
}

namespace {

std::string weather_type_of(const QuelvarApp& app, const content::WhitelistRow& row) {
    const config::Config& c = app.cfg();
    return content::resolve_weather_type(row, c.AC_PATH, c.VIRTUAL_BASE_WEATHER, c.KUNOS_WEATHER_TYPES);
}

}  // namespace

// The session length and time multiplier are read once, here, while the callbacks ask the hub each
// time they run. The callbacks hold the hub by reference and content_rules points into its config,
// so the result must not outlive the hub.
modes::coop::CoopStageCodeInputs coop_stage_code_inputs(const QuelvarApp& app) {
    modes::coop::CoopStageCodeInputs in;
    in.list = coop_list_facts(app);
    in.session_minutes = static_cast<double>(app.vars.session_var.get());
    in.base_time_mult = app.get_time_mult();
    in.content_rules = &app.cfg().CONTENT_RULES;
    in.classify_weather = [&app](const ordered_json& row) { return app.classify_weather(row); };
    in.resolve_weather_type = [&app](const content::WhitelistRow& row) { return weather_type_of(app, row); };
    in.points_map = app.get_points_map();
    return in;
}

modes::coop::CoopStageCodeReaders coop_stage_code_readers(QuelvarApp& app) {
    modes::coop::CoopStageCodeReaders readers;
    readers.filter_weather = [&app](const content::WhitelistRow& track_row, const content::WhitelistRow& car_row)
        -> std::optional<std::vector<content::WhitelistRow>> {
        const ordered_json& rows = values::member(app.tournament.pool.json(), "weather");
        // No value means the pool holds no weather list at all; an empty vector means the list was
        // there but the filter left nothing of it. The pool is read on each call, so a reload
        // after the readers were built is seen.
        if (!rows.is_array()) return std::nullopt;
        const std::vector<content::WhitelistRow> weathers(rows.begin(), rows.end());
        return selection::filter_weather_pool(
            weathers, app.weather.weather_mode, config::DLC_LABELS,
            [&app](const ordered_json& row) { return app.classify_weather(row); }, &track_row, &car_row);
    };
    readers.resolve_weather_type = [&app](const content::WhitelistRow& row) { return weather_type_of(app, row); };
    readers.scan_content = [&app](const content::WhitelistRow& car_row, const content::WhitelistRow& track_row,
                                  const content::WhitelistRow& weather_row)
        -> std::optional<std::vector<content::ContentIssueRecord>> {
        const ordered_json selection = {{"car", car_row}, {"track", track_row}, {"weather", weather_row}};
        // The forced check asks for a fresh look at the installed files instead of an answer kept
        // from an earlier check of the same three rows.
        return app.get_selection_content_issues(selection, true);
    };
    return readers;
}

// Keeps the standings' order: with done set to true, false and true, the first and third rows come
// back in that order. Standings that are not an array give an empty array.
ordered_json coop_done_rows(const ordered_json& standings) {
    ordered_json rows = ordered_json::array();
    if (!standings.is_array()) return rows;
    for (const ordered_json& row : standings) {
        if (values::is_truthy(values::member(row, "done"))) rows.push_back(row);
    }
    return rows;
}

std::string escaped(std::string_view text) { return ui::markup::escape_markup(text); }

}  // namespace quelvar::app
