#pragma once
// The quality gate of every installed track layout while the custom list is built: enough pit
// boxes, a known length, the "circuit" tag, no word of the type blacklist, a real AI line and
// surface file, and for short, slow, point-to-point and track-day layouts a sane starting grid.
#include <filesystem>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace quelvar::whitelist {

struct [[nodiscard]] TrackVerdict {
    std::string exclude;      // "TRUE" on a failure, else empty
    std::string reason;       // the filter-log reason of a failure
    std::string limits_mode;  // "SURFACE" or empty
    bool operator==(const TrackVerdict&) const = default;
};

struct TrackValidationInput {
    std::filesystem::path track_ui_path;   // the layout's ui_track.json
    std::filesystem::path fast_lane_path;  // the layout's ai/fast_lane.ai
    std::string pitboxes;                  // as read from ui_track.json
    std::string length_m_str;              // whole metres as read from ui_track.json
    std::filesystem::path track_dir;
    std::string layout_id;  // empty for a track's single root layout
    double default_session_minutes = 15.0;
    bool skip_limits_heuristic = false;  // the caller already has a limits mode
    // Both paths are spelled as on disk already (found below `track_dir` without regard to
    // case): they are not looked up again.
    bool paths_on_disk = false;
    // The document of `track_ui_path` as read already (as content::read_track_ui_file reads it,
    // when its strict reading gave an object), so that the file is not read twice; a discarded
    // value for a file read already that gave none. nullptr: the file is read here.
    const nlohmann::ordered_json* track_ui_document = nullptr;
};

// Stock tracks come back with three empty texts without a file being read. Reads files only;
// safe to run for several layouts at once. Throws std::runtime_error when the track folder cannot
// be listed for the layout's model files; every other problem with the layout is a verdict.
TrackVerdict validate_track(const TrackValidationInput& input);

}  // namespace quelvar::whitelist
