/*
 * Turns the hub's state and the settings into the paths, lookups, keys and modes that career
 * operations work with, and queues their warnings. The nickname is read when the sources are
 * built, while balance values and season dates are asked of the hub at each call. Unusable
 * settings fall back to a default instead of failing.
 */
#include "app/hub/career_support.h"

#include <algorithm>
#include <utility>

#include <QMainWindow>

#include "app/hub/quelvar_app.h"
#include "config/config.h"
#include "config/constants.h"
#include "core/values.h"
#include "services/selection/time_of_day.h"
#include "services/whitelist/rows.h"
#include "ui/foundation/messagebox.h"

namespace quelvar::app::career {

progress::CareerFiles career_files(const config::Config& cfg) {
    return {cfg.resolve_progress_file_path(), cfg.get_progress_file_path(), cfg.get_pipeline_state_file_path()};
}

rules::PresetProgressSources preset_progress_sources(const QuelvarApp& app) {
    rules::PresetProgressSources sources;
    sources.name = app.get_local_nickname();
    // The lambda holds the hub by reference, so these sources must not outlive it.
    sources.balance_value = [&app](std::string_view key) { return app.get_balance_value(key); };
    sources.season_date = season_date_lookup(app);
    return sources;
}

std::function<std::string(const ordered_json& weather_row)> season_date_lookup(const QuelvarApp& app) {
    return [&app](const ordered_json& weather_row) {
        const ordered_json profile =
            selection::get_season_date_profile(weather_row, app.cfg().CONTENT_RULES,
                                               [&app](const ordered_json& row) { return app.classify_weather(row); });
        // The JSON default lets a date of another type reach to_text; a string default would make
        // value() throw on it.
        return profile.is_object() ? values::trim(values::to_text(profile.value("date", ordered_json(""))))
                                   : std::string();
    };
}

std::string active_tournament_preset(const std::string& selected) {
    const auto& ids = config::PRESET_IDS;
    return std::find(ids.begin(), ids.end(), selected) != ids.end() ? selected : std::string("pro");
}

std::string storage_key(const QuelvarApp& app, const std::string& preset) {
    return app.coop.coop_mode_active ? "_coop_" + preset : preset;
}

std::string whitelist_mode(const ordered_json& app_settings) {
    if (app_settings.is_object()) {
        const auto it = app_settings.find("whitelist_mode");
        // The type is checked first because get<std::string>() throws on a non-string; an empty
        // string counts as no mode.
        if (it != app_settings.end() && it->is_string() && !it->get<std::string>().empty())
            return it->get<std::string>();
    }
    return std::string(config::WHITELIST_MODES[0]);
}

std::string normalize_main_menu_mode(const ordered_json& value) {
    return whitelist::normalize_main_menu_mode(value.is_null() ? std::string() : values::to_text(value));
}

void warn_later(QuelvarApp& app, std::string title_key, std::string message_key) {
    // The closure runs after this call has returned, so it owns both keys; they are translated
    // only when the box opens.
    app.after(0, [&app, title_key = std::move(title_key), message_key = std::move(message_key)] {
        ui::showwarning(app.tr(title_key), app.tr(message_key), app.threads.root.data());
    });
}

void warn_once_save_failed(QuelvarApp& app) {
    if (app.progress.save_failure_shown) return;
    // Set before the box is queued, so a second failure in between adds no second box.
    app.progress.save_failure_shown = true;
    warn_later(app, "msgbox_warning_title", "progress_save_failed");
}

}  // namespace quelvar::app::career
