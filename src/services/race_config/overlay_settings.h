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
#include <utility>
#include <vector>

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
    // 48 lines joined by LF, no line end after the last; every value cleaned as
    // clean_settings_value does, so the LFs are the only line breaks in it.
    std::optional<std::string> text;
    std::string error;  // a number argument that is not a number
};
LuaSettingsBuild build_lua_settings_content(const LuaSettingsArgs& args);

// The hub writes a built text with this: every LF becomes CR LF, through the atomic writer.
// Any other control character (a CR among them) becomes a space, so even a text that was not
// built here cannot end a line where no LF stood.
files::WriteOutcome write_lua_settings_content(const std::filesystem::path& path, std::string_view content);

// The entry lines of a settings text in file order, repeated keys not yet merged: a line ends at
// LF, CR LF or a lone CR; a line without "=" is skipped; the line is trimmed and split at its
// first "=", key and value kept as they are then. A byte-order mark is no white space: at the
// start of the file it stays part of the first key.
// Nothing when the bytes are not UTF-8.
using KeyValueLines = std::vector<std::pair<std::string, std::string>>;
std::optional<KeyValueLines> parse_key_value_lines(std::string_view bytes);
// The same merged into a map: a repeated key keeps its first place and takes its last value.
std::optional<SettingsMap> parse_key_value_settings(std::string_view bytes);

// An empty map for a missing file, one that cannot be read (a folder, no regular file, past a
// few MiB), or one that is not UTF-8.
SettingsMap read_key_value_settings(const std::filesystem::path& path);

// A value as the file may hold it: every control character (C0, DEL, C1; CR and LF among them)
// becomes a space, so that a name from outside cannot start a line of its own.
std::string clean_settings_value(std::string_view value);
// The file's bytes for a map: key=value per entry, CR LF between entries and none after the
// last, values cleaned as above. A key holding "=", CR or LF is refused (the readers would split
// it into another key): no text, and `error` says which key.
struct [[nodiscard]] KeyValueText {
    std::optional<std::string> text;
    std::string error;
};
KeyValueText format_key_value_settings(const SettingsMap& settings);
// format_key_value_settings through the atomic writer; a refused key writes nothing.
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
