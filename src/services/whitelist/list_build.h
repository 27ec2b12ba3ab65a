#pragma once
// Building a content list from what is installed in the game: every usable car, track layout
// and weather gets a row, what the donor lists said about the same item is carried over, and
// the items left out are named with their reason in "whitelist_filter.log" beside the list.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quelvar::whitelist {

using ordered_json = nlohmann::ordered_json;

struct ListBuildRequest {
    std::filesystem::path ac_path;
    std::vector<std::filesystem::path> donor_csv_paths;  // highest priority first
    std::filesystem::path target_csv_path;
    ordered_json virtual_base_weather = ordered_json::object();  // id -> {Name, Weather_Type, ...}
    ordered_json kunos_weather_types = ordered_json::object();   // stock id -> type code
    const ordered_json* content_rules = nullptr;
    std::function<void(std::size_t)> progress_callback;  // called with the item total after each item
    int default_session_minutes = 15;
    const ordered_json* track_limits_overrides = nullptr;  // nothing: loaded for a custom list
    std::filesystem::path track_limits_overrides_path;     // the loose file, when the table is loaded here
    const ordered_json* compiled_track_limits = nullptr;   // the compiled table, when loaded here
};

struct [[nodiscard]] ListBuildResult {
    std::size_t count = 0;                 // rows written
    std::vector<std::string> ignored;      // items left out, in discovery order
    std::vector<std::string> filter_logs;  // filter-log entries, as written
};

// Thrown when the list being updated cannot be read: nothing is written then.
struct CorruptDonorError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws on any failure other than an unreadable donor (CorruptDonorError for the first donor
// of an update); the previous list and filter log then stay as they were.
ListBuildResult scan_and_merge_whitelist(const ListBuildRequest& request);

}  // namespace quelvar::whitelist
