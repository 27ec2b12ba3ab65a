#pragma once
// Is the content a list or a drawn race needs installed, and recent enough? The presence
// checks test only that the files and folders the game needs exist (nothing is parsed); the
// required-content scan runs them over a pool's targets and compares mod versions.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/game_fs.h"
#include "services/content/issues.h"
#include "services/content/pool.h"
#include "services/content/stock.h"

namespace quelvar::content {

// The reason texts reach the user's filter log as they are: they are not translated.
struct [[nodiscard]] PresenceCheck {
    bool is_valid = false;
    std::string reason;
};

// `car_dir`: the car's folder (resolve it with platform::resolve_path).
PresenceCheck validate_car(const std::filesystem::path& car_dir);
// `track_dir`: the track's folder; `layout_id`: the layout's folder name, empty for none.
PresenceCheck validate_track_presence(const std::filesystem::path& track_dir, std::string_view layout_id = {});

// The same checks over folders listed already, for a scan that looks at each folder once and
// then reads what the check found: `ui_file` receives the path below the folder of the UI file
// the check found (ui_car.json, or the layout's ui_track.json), spelled as on disk, when the
// item is present; `ui_bytes`, when given, receives that file's bytes (nothing when it could
// not be read), read as the check finds it.
PresenceCheck validate_car(const platform::OpenFolder& car, std::string* ui_file = nullptr,
                           std::optional<std::string>* ui_bytes = nullptr);
// A track folder listed once for all its layouts, with what they share: where surfaces.ini lies
// for the whole track.
struct TrackFolder {
    platform::OpenFolder folder;
    std::optional<bool> surfaces_in_track = std::nullopt;  // the track folder or its data folder
    std::optional<bool> surfaces_in_tree = std::nullopt;   // anywhere below
};
PresenceCheck validate_track_presence(TrackFolder& track, std::string_view layout_id, std::string* ui_file = nullptr,
                                      std::optional<std::string>* ui_bytes = nullptr);

// A virtual weather (a key of `virtual_base_weather`) is always present.
PresenceCheck validate_weather_presence(const std::filesystem::path& ac_path, std::string_view weather_id,
                                        const ordered_json& virtual_base_weather = ordered_json());

struct [[nodiscard]] ContentScanResult {
    struct Names {
        std::vector<std::string> cars;
        std::vector<std::string> tracks;
        std::vector<std::string> weather;
    };
    struct Counts {
        std::size_t cars = 0;
        std::size_t tracks = 0;
        std::size_t weather = 0;
    };

    bool ok = true;                          // no issue of any kind
    std::vector<ContentIssueRecord> issues;  // cars, then tracks, then weathers, in input order
    Names missing;                           // the issues' names per kind, outdated ones too
    Counts target_counts;                    // rows passed in, not distinct ids
};

// (the bytes of the UI file the presence check found, nothing when it could not be read;
// default) -> the version that file gives, or the default. The scan reads each file it needs
// once, through the folder it holds open, and hands the bytes over.
using UiVersionReader = std::function<std::string(std::optional<std::string> ui_bytes, std::string_view)>;

// Every row checked on disk: absent content is "missing"; a present mod whose UI file says an
// older version than its row is "version_mismatch". Stock content is never version-tested.
// Ids that are not one plain folder name count as missing.
ContentScanResult scan_required_local_content(const std::filesystem::path& ac_path,
                                              const std::vector<WhitelistRow>& required_cars,
                                              const std::vector<WhitelistRow>& required_tracks,
                                              const std::vector<WhitelistRow>& required_weather, DlcLabels dlc_labels,
                                              const ordered_json& virtual_base_weather,
                                              const UiVersionReader& get_ui_version);

// The issues of one drawn selection ({"car": row, "track": row, "weather": row}); slots
// without a row or with an empty id are not checked.
std::vector<ContentIssueRecord> validate_selection_content(const std::filesystem::path& ac_path,
                                                           const ordered_json& selection, DlcLabels dlc_labels,
                                                           const ordered_json& virtual_base_weather,
                                                           const UiVersionReader& get_ui_version);

}  // namespace quelvar::content
