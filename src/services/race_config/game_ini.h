#pragma once
// Reading and changing single keys of the game's INI files (the extension's weather effects,
// the video settings) without disturbing anything else in them, the weather mode's effects
// implementation, and race.ini read and written as a whole document.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/ini.h"

namespace quelvar::race_config {

inline constexpr std::string_view PURE_WEATHER_FX_IMPLEMENTATION = "pure";
inline constexpr std::string_view PURE_LCS_WEATHER_FX_IMPLEMENTATION = "Pure LCS";

// Empty for a false value, else its text form; trimmed, then every quote character at either
// end stripped.
std::string normalize_ini_value(const nlohmann::ordered_json& value);

struct IniValue {
    std::string value;
    bool found = false;
    bool operator==(const IniValue&) const = default;
};
// The first key line of `key` in a section named `section` (both without regard to case and
// surrounding white space), its value cut at the first ";" and cleaned. Never fails: a missing
// or unreadable file reads as not found.
IniValue read_ini_section_value(const std::filesystem::path& path, std::string_view section, std::string_view key);
std::string read_weather_fx_basic_value(const std::filesystem::path& weather_fx_path, std::string_view key);
std::string read_weather_fx_implementation(const std::filesystem::path& weather_fx_path);
IniValue read_video_post_process_filter(const std::filesystem::path& video_ini_path);

struct [[nodiscard]] IniWriteOutcome {
    bool ok = false;
    std::string error;  // "INI config path is missing", or the system's words
    explicit operator bool() const { return ok; }
};
// Sets (or, with `remove`, deletes) every key line of `key` in every section named `section`,
// adding the key or the section when missing; every other byte of the file stays as it was.
// Removing from a missing file creates nothing.
IniWriteOutcome write_ini_section_value(const std::filesystem::path& path, std::string_view section,
                                        std::string_view key, const std::optional<std::string>& value = std::nullopt,
                                        bool remove = false);
IniWriteOutcome write_weather_fx_implementation(const std::filesystem::path& weather_fx_path,
                                                const std::optional<std::string>& implementation = std::nullopt,
                                                bool remove = false);
IniWriteOutcome write_video_post_process_filter(const std::filesystem::path& video_ini_path,
                                                const std::optional<std::string>& value = std::nullopt,
                                                bool remove = false);

// "Pure LCS" for "pure_lcs", "pure" for "pure", nothing for any other mode (the stock weather).
std::optional<std::string> get_weather_fx_implementation_for_mode(std::string_view weather_mode);
// Writes the mode's implementation, or removes the key for the stock weather.
IniWriteOutcome apply_weather_fx_implementation(const std::filesystem::path& weather_fx_path,
                                                std::string_view weather_mode);

struct [[nodiscard]] RaceConfigLoad {
    ini::Document document;  // empty when the file is missing
    std::string error;       // set when the file exists but cannot be read as the common dialect
    bool ok() const { return error.empty(); }
};
RaceConfigLoad load_race_config(const std::filesystem::path& race_ini_path);
// The whole document as "[NAME]", key=value lines and an empty line after every section.
IniWriteOutcome write_race_config(const ini::Document& config, const std::filesystem::path& race_ini_path);

}  // namespace quelvar::race_config
