#pragma once
// What the hub's career operations share: the three career files, the preset record's inputs
// from the hub, the storage key of the active preset, and the warnings they leave for later.
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "services/progress/career.h"
#include "services/rules/preset_progress.h"

namespace quelvar::config {
class Config;
}

namespace quelvar::app {

class QuelvarApp;

namespace career {

using ordered_json = nlohmann::ordered_json;

progress::CareerFiles career_files(const config::Config& cfg);
rules::PresetProgressSources preset_progress_sources(const QuelvarApp& app);
// The season date ("YYYY-MM-DD") of a weather row under the hub's content rules; empty for none.
// A saved draw without a date takes it, as a new draw would.
std::function<std::string(const ordered_json& weather_row)> season_date_lookup(const QuelvarApp& app);
// The selected preset when it is a preset id, else "pro".
std::string active_tournament_preset(const std::string& selected);
// Where a preset's record lives: "_coop_" + preset while co-op mode is on, else the preset id.
std::string storage_key(const QuelvarApp& app, const std::string& preset);
// The content-list mode of the settings ("default" when they name none).
std::string whitelist_mode(const ordered_json& app_settings);
// Trimmed text; "casino" is the old name of "tournament", nothing means "academy".
std::string normalize_main_menu_mode(const ordered_json& value);

// A warning shown once the current operation has returned (never inside a save or a load).
void warn_later(QuelvarApp& app, std::string title_key, std::string message_key);
// "Could not save progress", once until a save works again.
void warn_once_save_failed(QuelvarApp& app);

// The loaded document into the hub's fields, its sequence numbers first.
void apply_loaded_career(QuelvarApp& app, const ordered_json& document);

}  // namespace career
}  // namespace quelvar::app
