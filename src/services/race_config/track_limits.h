#pragma once
// The track-limits overrides: a table keyed by track and by layout that tells the overlay how
// to judge a car leaving the track (switched off, by spline, by surface; wheels out; allowed
// and forbidden surfaces; stretches of the lap ignored or judged strictly). Nothing here keeps
// state, logs or throws on bad data.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace quelvar::config {
class Config;
}

namespace quelvar::race_config {

using ordered_json = nlohmann::ordered_json;

// Where the table comes from: the compiled table (a packaged build only) and the loose file.
// An empty path reads no file: only a configuration knows where the program root is.
struct TrackLimitsSources {
    std::filesystem::path overrides_path;          // "<program root>/assets/track_limits_overrides.json"
    const ordered_json* compiled_table = nullptr;  // nothing outside the packaged program
};
// The sources a running program uses.
TrackLimitsSources default_track_limits_sources(const config::Config& config);

struct StrictSplineRange {
    double start = 0.0;
    double end = 0.0;
    int wheels = 2;
    bool operator==(const StrictSplineRange&) const = default;
};

struct TrackLimitsOverride {
    std::string mode = "spline";  // "spline", "surface" or "disabled"
    bool disabled = false;
    int min_wheels_out = 3;
    std::vector<std::string> allowed_surfaces;
    std::vector<std::string> forbidden_surfaces;
    std::vector<std::pair<double, double>> ignored_spline_ranges;
    std::vector<StrictSplineRange> strict_spline_ranges;
    bool operator==(const TrackLimitsOverride&) const = default;
};

// The table; an empty object when nothing usable was found. With `is_custom_whitelist` the
// file's entries replace the compiled ones key by key; without it the compiled table wins whole
// and the file only stands in when there is none. The file is UTF-8 JSON without a byte-order
// mark; one that cannot be read or parsed, or is not an object, counts as missing.
ordered_json load_track_limits_overrides_data(const TrackLimitsSources& sources, bool is_custom_whitelist = true);

// "DISABLED", "SURFACE", "SPLINE", or empty when the table has no opinion on the layout.
// `overrides_data`: a loaded table; nothing loads it from `sources` for a custom list.
std::string get_override_limits_mode(const ordered_json& track_id, const ordered_json& layout_id,
                                     const ordered_json* overrides_data, const TrackLimitsSources& sources = {});

struct ResolveRequest {
    ordered_json track_id;
    ordered_json layout_id;  // null: none
    bool is_custom_whitelist = false;
    std::optional<std::string> csv_limits_mode;
    const ordered_json* overrides_data = nullptr;  // nothing: loaded from `sources`
    TrackLimitsSources sources;
};
TrackLimitsOverride resolve_track_limits_override(const ResolveRequest& request);

// One raw range [start, end, ...] checked and put in order, or nothing when it is unusable.
std::optional<std::pair<double, double>> _normalize_spline_interval(const ordered_json& item);

}  // namespace quelvar::race_config
