#pragma once
// Building a content list from what is installed in the game: every usable car, track layout
// and weather gets a row, what the donor lists said about the same item is carried over, and
// the items left out are named with their reason in "whitelist_filter.log" beside the list.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/race_config/track_limits.h"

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
    const ordered_json* track_limits_overrides = nullptr;  // nothing: loaded from the sources for a custom list
    race_config::TrackLimitsSources track_limits_sources;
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

// One installed track layout to validate and turn into a row.
struct TrackWork {
    std::string tid;             // the track's folder name
    std::filesystem::path tp;    // the track's folder
    std::filesystem::path ui_p;  // its "ui" folder
    std::string layout;          // the layout's folder name in "ui", empty for the root layout
    // The layout's ui_track.json as the build's presence check found it, spelled as on disk:
    // the task then looks up no path the check or the task itself has found. Empty: the task
    // finds the file below `ui_p`.
    std::filesystem::path ui_track_file = {};
};

struct DonorRow {
    ordered_json row;          // column -> text, exactly as read
    bool from_target = false;  // read from the list being rebuilt
};
using DonorTable = std::unordered_map<std::string, DonorRow>;

// What every track task reads and nobody changes while the tasks run.
struct TrackTaskContext {
    const DonorTable* donor_data = nullptr;
    const ordered_json* content_rules = nullptr;
    int default_session_minutes = 15;
    const ordered_json* track_limits_overrides = nullptr;
    // Log keys whose exclusion the previous build made itself (a failed validation), not the
    // player: such a layout is excluded again only when it still fails.
    const std::unordered_set<std::string>* auto_excluded_keys = nullptr;
};

struct [[nodiscard]] TrackTaskResult {
    ordered_json row;
    std::optional<std::string> loc_filter_log;
    bool was_auto_track = false;
    bool was_auto_surface = false;
};

// "[" + track + "/" + layout + "]", or "[" + track + "]" for the root layout.
std::string layout_log_key(std::string_view tid, std::string_view layout);

// One layout's row: never drops the layout (a failing one is written excluded). Throws what
// the readers throw; the build drops the layout then.
TrackTaskResult process_track_task(const TrackTaskContext& context, const TrackWork& work);

// Throws on any failure other than an unreadable donor (CorruptDonorError for the first donor
// of an update); the previous list and filter log then stay as they were.
ListBuildResult scan_and_merge_whitelist(const ListBuildRequest& request);

}  // namespace quelvar::whitelist
