#pragma once
// The weather mode in force and its snapshot, and the folder question of the game's
// configuration folder.
#include <filesystem>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace quelvar::app::state {

using ordered_json = nlohmann::ordered_json;

struct Weather {
    std::string weather_mode = "default";
    bool weather_mode_loaded_from_save = false;
    std::string default_weather = "default";
    std::string custom_weather;
    ordered_json weather_mode_snapshot = ordered_json::object();
    bool weather_overrides_active = false;
    bool has_mod_weather = false;
    // Asks the player for a folder (title, start folder); an empty path when cancelled. Empty:
    // the desktop's folder dialog. Tests answer in its place.
    std::function<std::filesystem::path(const std::string& title, const std::filesystem::path& start_folder)>
        choose_folder;
};

}  // namespace quelvar::app::state
