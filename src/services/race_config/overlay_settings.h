#pragma once
// The key-value file the program shares with the overlay app inside the game: written whole
// before every launch (the session, what is raced, the rules the overlay applies, its own layout
// values carried over), marked by the overlay when the race has started, switched inactive when
// the session ends. Nothing here logs.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/atomic_file.h"
#include "services/race_config/track_limits.h"

namespace quelvar::race_config {

// Insertion-ordered: a file is read in its order, a map written in its order, and setting a
// key that exists keeps its place.
using SettingsMap = nlohmann::ordered_map<std::string, std::string>;

// What one launch writes. Numbers may come as numbers or as texts of numbers; null is absent.
struct LuaSettingsArgs {
    std::string session_key;
    nlohmann::ordered_json selection;  // the drawn race: "track", "car", "weather" rows
    std::string player_name;
    nlohmann::ordered_json current_stage_value;
    nlohmann::ordered_json screen_width;
    nlohmann::ordered_json screen_height;
    SettingsMap existing_settings;           // the current file: the overlay's layout values
    nlohmann::ordered_json selected_preset;  // the active preset's assists
    std::string locale;
    nlohmann::ordered_json overtake_duration;  // the base window, before lengthening
    nlohmann::ordered_json session_duration;
    nlohmann::ordered_json early_win_gap;
    nlohmann::ordered_json max_damage_percent;
    nlohmann::ordered_json session_mode = nullptr;
    nlohmann::ordered_json high_stakes_target = nullptr;
    nlohmann::ordered_json academy_lesson_id = nullptr;
    nlohmann::ordered_json academy_fail_on_damage_percent = nullptr;
    bool reset_session_timer_on_restart = false;
    bool overlay_setup_saved = false;
    nlohmann::ordered_json time_mult = nullptr;
    nlohmann::ordered_json weather_type = nullptr;
    nlohmann::ordered_json side_damage_tolerance_mult = nullptr;
    bool enable_whitelist_edit = false;
    bool track_limits_enabled = true;
    bool ai_courtesy_enabled = true;
    nlohmann::ordered_json balance_settings = nullptr;
    bool is_custom_whitelist = false;
    TrackLimitsSources track_limits_sources;  // where the track-limits table is read from
};

struct [[nodiscard]] LuaSettingsBuild {
    std::optional<std::string> text;  // 48 lines joined by LF, no line end after the last
    std::string error;                // a number argument that is not a number
};
LuaSettingsBuild build_lua_settings_content(const LuaSettingsArgs& args);

// An empty map for a missing file, one that cannot be read, or one that is not UTF-8.
SettingsMap read_key_value_settings(const std::filesystem::path& path);
// key=value per entry, CR LF between entries and none after the last, through the atomic
// writer. A key holding "=" or a line break is refused; line breaks and other control
// characters in values are replaced, so no value can add a line of its own.
files::WriteOutcome write_key_value_settings(const std::filesystem::path& path, const SettingsMap& settings);
// The overlay's RACE_STARTED says "1" or "true" (any case).
bool read_race_started(const std::filesystem::path& path);
// A copy in the inactive state, or nothing when `settings` is empty.
std::optional<SettingsMap> deactivate_lua_runtime_session(const SettingsMap& settings,
                                                          std::string_view session_mode = "idle");

struct WrittenFileStatus {
    bool exists = false;
    std::uintmax_t size = 0;
};
WrittenFileStatus get_written_file_status(const std::filesystem::path& path);

}  // namespace quelvar::race_config
