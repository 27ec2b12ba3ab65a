#pragma once
// Readers of the game's UI metadata files ("ui_car.json", "ui_track.json"). Mods write these
// by hand: numbers as text, units, commas, and sometimes JSON that does not parse. Every
// reader tries JSON first and falls back to fixed patterns over the raw text; none throws,
// logs or caches. Paths into the game folder should come from platform::resolve_path;
// file names inside a folder are matched here without regard to case.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quelvar::content {

using ordered_json = nlohmann::ordered_json;

struct CarUiMetadata {
    std::string name;
    std::string version;
    std::string author = "Mod";
    ordered_json specs = ordered_json::object();  // from JSON: the file's "specs" as it is
    ordered_json raw = ordered_json::object();    // the whole document; empty after a text search
};

struct TrackUiMetadata {
    std::string name;
    std::string version;
    std::string author = "Mod";
    std::string pitboxes;
    std::string length;  // whole metres, see normalize_track_length_m
    ordered_json raw = ordered_json::object();
    // `raw` is the file's document as the strict reading gives it (no control characters had to
    // be escaped first), for a caller that would otherwise read the same file strictly again.
    bool raw_is_strict = false;
};

// Whole metres as decimal digits from any length value ("5,8 km" -> "5800", 5.793 -> "5793");
// values below 100 are kilometres. Empty text when no positive length of at least half a
// metre can be read.
std::string normalize_track_length_m(const ordered_json& raw);

// One field of a "ui_track.json" file (a file path); empty text when it cannot be read.
std::string get_track_pitboxes(const std::filesystem::path& track_ui_path);
std::string get_track_length(const std::filesystem::path& track_ui_path);

// The "name" value of path/file_name as stored (not converted, not trimmed), or `default_value`.
ordered_json get_real_name(const std::filesystem::path& path, std::string_view file_name,
                           const ordered_json& default_value);
// The value of `key` in path/file_name as trimmed text, or `default_value`.
std::string get_ui_json_value(const std::filesystem::path& path, std::string_view file_name, std::string_view key,
                              std::string_view default_value = "");
// The author, or `default_value` when there is none.
std::string get_ui_author(const std::filesystem::path& path, std::string_view file_name,
                          std::string_view default_value = "Mod");
std::string get_ui_version(const std::filesystem::path& path, std::string_view file_name,
                           std::string_view default_value = "");
// The same from a UI file's bytes, read already (nothing: the file could not be read).
std::string get_ui_version_of_bytes(std::optional<std::string> bytes, std::string_view default_value = "");

// Every field of a car from one read: `ui_path_or_dir` is a "ui_car.json" file, a car's "ui"
// folder or a car folder.
CarUiMetadata read_car_ui_metadata(const std::filesystem::path& ui_path_or_dir);
// Every field of a layout from one read: a "ui_track.json" file or the folder holding it.
TrackUiMetadata read_track_ui_metadata(const std::filesystem::path& track_ui_path);

// The same from the file itself, found already (the list build's presence checks find it):
// nothing is looked up or tested before the read.
CarUiMetadata read_car_ui_file(const std::filesystem::path& ui_car_json);
TrackUiMetadata read_track_ui_file(const std::filesystem::path& ui_track_json);

}  // namespace quelvar::content
