#pragma once
// The weather mode the player's own game settings resolve to, the snapshot of those settings
// that is kept while the program overrides them for a race, and what a restore writes back.
// Plain decisions over values already read; the application reads and writes the files.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/race_config/game_ini.h"

namespace quelvar::race_config {

using ordered_json = nlohmann::ordered_json;

// The three settings that tell which weather system the player runs, as read from the game's
// files: race.ini's [LIGHTING] __CM_WEATHER_CONTROLLER, weather_fx.ini's [BASIC] IMPLEMENTATION
// and video.ini's [POST_PROCESS] FILTER.
struct PlayerWeatherSettings {
    IniValue weather_controller;
    IniValue weather_fx_implementation;
    IniValue post_process_filter;
};

// "default", "pure" or the empty text for a value that is not recognised.
std::string get_weather_mode_from_controller_value(std::string_view controller, bool present);
// "default", "pure", "pure_lcs" or the empty text for a value that is not recognised.
std::string get_weather_mode_from_implementation_value(std::string_view implementation, bool present);

struct ResolvedWeatherMode {
    std::string mode;             // never empty
    std::string weather_fx_mode;  // as detected, empty when not recognised
    std::string race_ini_mode;    // likewise
    bool operator==(const ResolvedWeatherMode&) const = default;
};
// The effects implementation wins; race.ini alone can only ask for "pure".
ResolvedWeatherMode resolve_weather_mode_from_config_values(std::string_view controller, bool controller_present,
                                                            std::string_view implementation,
                                                            bool implementation_present);

struct InitialWeatherModePick {
    std::string mode;
    std::string log_line;
    bool operator==(const InitialWeatherModePick&) const = default;
};
// The first weather mode of a player whose mode was never settled. `configured_mode` is what the
// game's settings resolve to; it is not looked at without a Pure installation.
InitialWeatherModePick pick_initial_weather_mode(bool has_mod_weather, std::string_view configured_mode,
                                                 bool pure_standard_installed, bool pure_lcs_installed);

// A new snapshot of the player's settings (pending_restore false). The player's pick of a mode is
// carried over from `stored_snapshot` unless the game's settings now resolve to it anyway.
ordered_json build_weather_snapshot(const PlayerWeatherSettings& settings, const ordered_json& stored_snapshot);

// Whether the game's files may still hold the program's overrides.
bool is_weather_restore_pending(const ordered_json& snapshot);

// The modes the application runs with, from a snapshot: `custom_weather` is empty when it is the
// detected mode, and `weather_mode` is the pick when there is one, else the detected mode.
struct WeatherModeSettlement {
    std::string default_weather;
    std::string custom_weather;
    std::string weather_mode;
    bool operator==(const WeatherModeSettlement&) const = default;
};
WeatherModeSettlement settle_weather_mode(const ordered_json& snapshot);

// The mode a race is launched in: the stock weather whenever Pure is not installed, else the
// player's pick, the detected mode, then the mode in use.
std::string get_effective_weather_mode_for_launch(bool has_mod_weather, std::string_view custom_weather,
                                                  std::string_view default_weather, std::string_view weather_mode);

// The snapshot stored before the first game file is overridden: `current` with the modes in use and
// the restore marked due. `fresh`, when given, holds the player's values read just now (only read
// while no restore is due, so they cannot be the program's own overrides); they replace the
// recorded ones, so a change the player made between races is what the restore puts back.
ordered_json snapshot_for_overrides(const ordered_json& current, const std::optional<ordered_json>& fresh,
                                    std::string_view default_weather, std::string_view custom_weather);

// What the restore writes: a value to set, or nothing to remove the key.
struct WeatherRestoreValues {
    std::optional<std::string> weather_fx_implementation;
    std::optional<std::string> post_process_filter;
    std::optional<std::string> weather_controller;
    bool operator==(const WeatherRestoreValues&) const = default;
};
WeatherRestoreValues weather_restore_values(const ordered_json& snapshot);

// A file the race's overrides changed, put back exactly as it was: the line editor can restore a
// key's value but not where a removed line stood or its line end. The record holds the bytes
// before the override (or that there was no file) and a digest of what the override left; only
// a file still holding exactly that is written back whole, so a change the game or the player
// made during the race is never undone (the keys are restored one by one then).
ordered_json file_undo_record(const std::optional<std::string>& before, std::string_view after);
// The record after an override: a new one while no restore is due; while one is due the file
// held the last race's overrides, so the player's bytes are still the ones recorded then (none
// recorded: null, and the keys are restored one by one).
ordered_json next_file_undo_record(const ordered_json& recorded, bool restore_pending,
                                   const std::optional<std::string>& before, std::string_view after);
struct FileUndo {
    enum class Action { restore_keys, write_back, remove } action = Action::restore_keys;
    std::string bytes;  // for write_back
};
// `current`: the file's bytes now, nothing when there is no file.
FileUndo plan_file_undo(const ordered_json& record, const std::optional<std::string>& current);

// The post-process filters installed in `ppfilters_dir`: the ".ini" files (any case) by name
// without the extension, each once, sorted without regard to case. An empty list for a missing
// folder; `error` is set when the folder exists but cannot be listed.
struct PpFilterListing {
    std::vector<std::string> names;
    std::string error;
};
PpFilterListing list_ppfilters(const std::filesystem::path& ppfilters_dir);

}  // namespace quelvar::race_config
