#pragma once
// The application settings record ("app_settings.json"): reading it, bringing any stored
// value into its normal form, and writing it. The keys this file knows are normalised; every
// other key (the window scale, the weather snapshot, the game's configuration folder, ...)
// travels along untouched and in its place.
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/atomic_file.h"
#include "core/json_file.h"
#include "core/values.h"

namespace quelvar::app::settings {

using ordered_json = nlohmann::ordered_json;

// The post-processing filter a weather mode uses when the player chose none.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 3> WEATHER_MODE_PP_FILTER_DEFAULTS = {{
    {"default", "default"},
    {"pure", "pure"},
    {"pure_lcs", "pure"},
}};

// The preview slots' spin durations in milliseconds, in slot order.
inline constexpr std::array<std::pair<std::string_view, int>, 4> SLOT_ANIMATION_DEFAULTS = {{
    {"Time", 750},
    {"Weather", 1050},
    {"Track", 1350},
    {"Car", 1500},
}};
// What a slot name outside the four is given.
inline constexpr int UNKNOWN_SLOT_ANIMATION_MS = 2250;

// The largest settings file the reader takes; the writer keeps within it.
inline constexpr std::uintmax_t APP_SETTINGS_MAX_BYTES = values::MAX_JSON_FILE_BYTES;

// The stored record as it is, not normalised: an empty object when the file is missing
// (silently), not an object (silently), or unreadable or not JSON ("Failed to load app
// settings: ..." is logged, and a file that was read but is not JSON is moved aside to
// "<name>.invalid" so that the next save does not destroy what may still be rescued).
// A UTF-8 byte-order mark is accepted.
ordered_json load_app_settings(const std::filesystem::path& path);

struct NormalizeInputs {
    // Whether the custom content list may be chosen (ENABLE_CUSTOM_WHITELIST_FEATURE).
    bool custom_whitelist_enabled = true;
    // The offered locale for a stored value ("en" when it is not offered).
    std::function<std::string(const ordered_json&)> normalize_locale;
    // Only the weather-mode code passes these two.
    std::string fallback_ppfilter;
    std::string active_weather_mode;
};

// A new normalised record from any value; the argument is not changed and nothing throws.
ordered_json normalize_app_settings(const ordered_json& raw, const NormalizeInputs& inputs);

// One entry per weather mode: the stored filter (text form, trimmed) when non-empty; else the
// fallback when given and `active_weather_mode` is this mode; else the mode's default.
// The weather-mode work owns the rule; the settings normalisation is its first user.
ordered_json normalize_weather_mode_ppfilters(const ordered_json& raw, std::string_view fallback_filter,
                                              std::string_view active_weather_mode);

// The bytes of the file: two-space indent, non-ASCII as it is, no line break at the end; compact
// where the indented text would pass APP_SETTINGS_MAX_BYTES, and nothing (with the reason) where
// even that would.
files::JsonFileText serialize_app_settings(const ordered_json& settings);
// Writes them through the atomic writer; without bytes nothing is written and the old file
// stays. `same` keep: a file already holding these bytes is left as it is. The folder must exist.
files::WriteOutcome write_app_settings(const std::filesystem::path& path, const ordered_json& settings,
                                       files::SameBytes same = files::SameBytes::keep);

// The slot's duration from a normalised record; 2250 for a name outside the four slots.
int slot_animation_duration(const ordered_json& settings, std::string_view slot);

}  // namespace quelvar::app::settings
