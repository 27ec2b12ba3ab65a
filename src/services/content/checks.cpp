#include "services/content/checks.h"

#include <optional>
#include <system_error>

#include "platform/game_fs.h"

namespace quelvar::content {

namespace {

namespace fs = std::filesystem;

bool resolves_to_file(const fs::path& root, std::initializer_list<std::string_view> components) {
    const auto path = platform::resolve_path(root, components);
    return path && platform::is_regular_file(*path);
}

// A file named exactly "surfaces.ini" anywhere below the folder; unreadable folders are
// passed over and links to folders are not followed.
bool tree_has_surfaces(const fs::path& folder) {
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    if (ec) return false;
    for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
        if (ec) return false;
        if (it->path().filename() == "surfaces.ini" && !platform::is_directory(it->path())) return true;
    }
    return false;
}

std::string ui_track_label(std::string_view layout_id) {
    return layout_id.empty() ? "ui/ui_track.json" : "ui/" + std::string(layout_id) + "/ui_track.json";
}

std::optional<fs::path> child_folder(const std::optional<fs::path>& root, const std::string& id) {
    if (!root) return std::nullopt;
    return platform::resolve_path(*root, {id});
}

void check_car(const std::optional<fs::path>& cars_root, const WhitelistRow& row, DlcLabels dlc_labels,
               const UiVersionReader& get_ui_version, std::vector<ContentIssueRecord>& issues) {
    const auto car_dir = child_folder(cars_root, row_text_trimmed(row, "ID"));
    if (!car_dir || !validate_car(*car_dir).is_valid) {
        issues.push_back(build_content_issue_record("car", row, "missing", dlc_labels));
        return;
    }
    const std::string expected = row_text_trimmed(row, "version");
    if (expected.empty() || !is_mod_author(get_content_author(row), dlc_labels)) return;
    const auto ui_dir = platform::resolve_path(*car_dir, {"ui"});
    const std::string installed = get_ui_version(ui_dir.value_or(*car_dir / "ui"), "ui_car.json", "");
    if (is_version_older(installed, expected)) {
        issues.push_back(build_content_issue_record("car", row, "version_mismatch", dlc_labels, expected, installed));
    }
}

void check_track(const std::optional<fs::path>& tracks_root, const WhitelistRow& row, DlcLabels dlc_labels,
                 const UiVersionReader& get_ui_version, std::vector<ContentIssueRecord>& issues) {
    const auto track_dir = child_folder(tracks_root, row_text_trimmed(row, "ID"));
    const std::string layout = row_text_trimmed(row, "ID_layout");
    if (!track_dir || !validate_track_presence(*track_dir, layout).is_valid) {
        issues.push_back(
            build_content_issue_record("track", row, "missing", dlc_labels, {}, {}, get_generic_track_issue_name(row)));
        return;
    }
    const std::string expected = row_text_trimmed(row, "version");
    if (expected.empty() || !is_mod_author(get_content_author(row), dlc_labels)) return;
    const auto ui_dir = layout.empty() ? platform::resolve_path(*track_dir, {"ui"})
                                       : platform::resolve_path(*track_dir, {"ui", layout});
    const std::string installed = get_ui_version(ui_dir.value_or(*track_dir / "ui"), "ui_track.json", "");
    if (is_version_older(installed, expected)) {
        issues.push_back(build_content_issue_record("track", row, "version_mismatch", dlc_labels, expected, installed));
    }
}

}  // namespace

// The checks list a car or track folder once and answer every lookup in it from that listing:
// an install holds thousands of them. A folder that cannot be listed holds nothing.
PresenceCheck validate_car(const fs::path& car_dir) {
    if (!platform::is_directory(car_dir)) return {false, "Car directory missing or not a directory"};
    const platform::FolderListing car(car_dir);
    const auto* ui = car.find("ui");
    if (!platform::is_directory(ui) || !resolves_to_file(ui->path(), {"ui_car.json"})) {
        return {false, "Missing ui/ui_car.json metadata file"};
    }
    if (!platform::is_regular_file(car.find("data.acd")) && !platform::is_directory(car.find("data"))) {
        return {false, "Missing physics (data.acd or data/ directory)"};
    }
    // Only the folder itself: a model in a subfolder is not the car's.
    if (!car.has_suffix(".kn5")) return {false, "Missing 3D model (.kn5 file)"};
    return {true, ""};
}

PresenceCheck validate_track_presence(const fs::path& track_dir, std::string_view layout_id) {
    if (!platform::is_directory(track_dir)) return {false, "Track directory missing or not a directory"};
    const platform::FolderListing track(track_dir);
    const bool has_layout = !layout_id.empty();
    // A layout never falls back to the track's own UI file; a layout id that is no plain
    // folder name has no UI file at all.
    const auto* ui = track.find("ui");
    const bool ui_found =
        platform::is_directory(ui) && (has_layout ? resolves_to_file(ui->path(), {layout_id, "ui_track.json"})
                                                  : resolves_to_file(ui->path(), {"ui_track.json"}));
    if (!ui_found) return {false, "Missing " + ui_track_label(layout_id) + " metadata file"};

    const auto* layout = has_layout ? track.find(layout_id) : nullptr;
    const bool layout_is_folder = layout != nullptr && platform::is_directory(layout);
    bool model = track.has_suffix(".kn5");
    if (!model && layout_is_folder) model = platform::FolderListing(layout->path()).has_suffix(".kn5");
    if (!model) return {false, "Missing 3D model (.kn5 file)"};

    const auto* data = track.find("data");
    bool surfaces = platform::is_regular_file(track.find("surfaces.ini")) ||
                    (platform::is_directory(data) && resolves_to_file(data->path(), {"surfaces.ini"}));
    if (!surfaces && layout_is_folder) {
        surfaces = resolves_to_file(layout->path(), {"data", "surfaces.ini"}) ||
                   resolves_to_file(layout->path(), {"surfaces.ini"});
    }
    if (!surfaces && !tree_has_surfaces(track_dir)) return {false, "Missing surfaces.ini"};
    return {true, ""};
}

PresenceCheck validate_weather_presence(const fs::path& ac_path, std::string_view weather_id,
                                        const ordered_json& virtual_base_weather) {
    if (virtual_base_weather.is_object() && !virtual_base_weather.empty() &&
        virtual_base_weather.contains(weather_id)) {
        return {true, ""};
    }
    // An id that is not one plain folder name (from a shared code, say) names nothing here.
    if (ac_path.empty() || !platform::is_plain_component(weather_id)) return {false, "Invalid weather ID or AC path"};
    const auto weather_dir = platform::resolve_path(ac_path, {"content", "weather", weather_id});
    if (!weather_dir || !platform::is_directory(*weather_dir)) return {false, "Weather directory missing"};
    for (const std::string_view file : {"weather.ini", "colorCurves.ini", "manifest.ini"}) {
        if (resolves_to_file(*weather_dir, {file})) return {true, ""};
    }
    return {false, "Missing weather config files (weather.ini, colorCurves.ini, or manifest.ini)"};
}

ContentScanResult scan_required_local_content(const fs::path& ac_path, const std::vector<WhitelistRow>& required_cars,
                                              const std::vector<WhitelistRow>& required_tracks,
                                              const std::vector<WhitelistRow>& required_weather, DlcLabels dlc_labels,
                                              const ordered_json& virtual_base_weather,
                                              const UiVersionReader& get_ui_version) {
    ContentScanResult result;
    const auto cars_root = platform::resolve_path(ac_path, {"content", "cars"});
    const auto tracks_root = platform::resolve_path(ac_path, {"content", "tracks"});

    for (const auto& row : required_cars) check_car(cars_root, row, dlc_labels, get_ui_version, result.issues);
    for (const auto& row : required_tracks) check_track(tracks_root, row, dlc_labels, get_ui_version, result.issues);
    for (const auto& row : required_weather) {
        if (!validate_weather_presence(ac_path, row_text_trimmed(row, "ID"), virtual_base_weather).is_valid) {
            result.issues.push_back(build_content_issue_record("weather", row, "missing", dlc_labels));
        }
    }

    for (const auto& issue : result.issues) {
        if (issue.type == "car") {
            result.missing.cars.push_back(issue.name);
        } else if (issue.type == "track") {
            result.missing.tracks.push_back(issue.name);
        } else if (issue.type == "weather") {
            result.missing.weather.push_back(issue.name);
        }
    }
    result.ok = result.missing.cars.empty() && result.missing.tracks.empty() && result.missing.weather.empty();
    result.target_counts = {required_cars.size(), required_tracks.size(), required_weather.size()};
    return result;
}

std::vector<ContentIssueRecord> validate_selection_content(const fs::path& ac_path, const ordered_json& selection,
                                                           DlcLabels dlc_labels,
                                                           const ordered_json& virtual_base_weather,
                                                           const UiVersionReader& get_ui_version) {
    if (!selection.is_object() || selection.empty()) return {};
    const auto slot = [&](const char* key) {
        std::vector<WhitelistRow> rows;
        const auto it = selection.find(key);
        if (it != selection.end() && it->is_object() && !row_text(*it, "ID").empty()) rows.push_back(*it);
        return rows;
    };
    return scan_required_local_content(ac_path, slot("car"), slot("track"), slot("weather"), dlc_labels,
                                       virtual_base_weather, get_ui_version)
        .issues;
}

}  // namespace quelvar::content
