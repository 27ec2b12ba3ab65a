#include "services/content/checks.h"

#include <optional>
#include <system_error>
#include <unordered_map>

#include "platform/game_fs.h"

namespace quelvar::content {

namespace {

namespace fs = std::filesystem;
using platform::OpenFolder;
using Kind = platform::OpenFolder::Kind;

bool resolves_to_file(const fs::path& root, std::initializer_list<std::string_view> components) {
    const auto path = platform::resolve_path(root, components);
    return path && platform::is_regular_file(*path);
}

bool is_folder(const OpenFolder& folder, const OpenFolder::Entry* entry) { return folder.kind(entry) == Kind::Folder; }

bool is_file(const OpenFolder& folder, const OpenFolder::Entry* entry) { return folder.kind(entry) == Kind::File; }

// The path below `folder` of the regular file named by `components`, each one found as
// find_child finds it in the listings of the folders on the way, spelled as on disk; nothing
// when there is none. With `bytes` the file found is read into it.
std::optional<std::string> find_listed_file(const OpenFolder& folder,
                                            std::initializer_list<std::string_view> components,
                                            std::optional<std::string>* bytes = nullptr) {
    if (components.size() == 0) return std::nullopt;
    std::string relative;
    const OpenFolder* current = &folder;
    OpenFolder below;
    const OpenFolder::Entry* entry = nullptr;
    for (auto it = components.begin(); it != components.end(); ++it) {
        if (it != components.begin()) {
            below = current->open_child(entry->name);
            current = &below;
        }
        entry = current->find(*it);
        if (entry == nullptr) return std::nullopt;
        if (!relative.empty()) relative.push_back('/');
        relative += entry->name;
    }
    if (!is_file(*current, entry)) return std::nullopt;
    if (bytes != nullptr) *bytes = folder.read_file_at(relative).bytes;
    return relative;
}

// find_listed_file, the spelling asked for tried first with one look: when it names a file,
// find_child would have picked every component as written. Only otherwise are the folders on
// the way listed. With `bytes` that look is the file's open.
std::optional<std::string> find_file(const OpenFolder& folder, std::initializer_list<std::string_view> components,
                                     std::optional<std::string>* bytes = nullptr) {
    std::string relative;
    for (const std::string_view component : components) {
        if (!platform::is_plain_component(component)) return std::nullopt;
        if (!relative.empty()) relative.push_back('/');
        relative += component;
    }
    if (relative.empty()) return std::nullopt;
    if (bytes != nullptr) {
        if (auto read = folder.read_file_at(relative); read.kind == Kind::File) {
            *bytes = std::move(read.bytes);
            return relative;
        }
    } else if (folder.kind_at(relative) == Kind::File) {
        return relative;
    }
    return find_listed_file(folder, components, bytes);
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

}  // namespace

PresenceCheck validate_car(const OpenFolder& car, std::string* ui_file_out, std::optional<std::string>* ui_bytes) {
    const auto* ui = car.find("ui");
    std::optional<std::string> ui_file;
    if (is_folder(car, ui)) ui_file = find_file(car, {ui->name, "ui_car.json"}, ui_bytes);
    if (!ui_file) return {false, "Missing ui/ui_car.json metadata file"};
    if (!is_file(car, car.find("data.acd")) && !is_folder(car, car.find("data"))) {
        return {false, "Missing physics (data.acd or data/ directory)"};
    }
    // Only the folder itself: a model in a subfolder is not the car's.
    if (!car.has_suffix(".kn5")) return {false, "Missing 3D model (.kn5 file)"};
    if (ui_file_out != nullptr) *ui_file_out = std::move(*ui_file);
    return {true, ""};
}

PresenceCheck validate_track_presence(TrackFolder& track, std::string_view layout_id, std::string* ui_file_out,
                                      std::optional<std::string>* ui_bytes) {
    const OpenFolder& folder = track.folder;
    const bool has_layout = !layout_id.empty();
    // A layout never falls back to the track's own UI file; a layout id that is no plain
    // folder name has no UI file at all.
    const auto* ui = folder.find("ui");
    std::optional<std::string> ui_file;
    if (is_folder(folder, ui)) {
        ui_file = has_layout ? find_file(folder, {ui->name, layout_id, "ui_track.json"}, ui_bytes)
                             : find_file(folder, {ui->name, "ui_track.json"}, ui_bytes);
    }
    if (!ui_file) return {false, "Missing " + ui_track_label(layout_id) + " metadata file"};

    const auto* layout = has_layout ? folder.find(layout_id) : nullptr;
    const bool layout_is_folder = is_folder(folder, layout);
    // The layout's folder is listed once, and only when a file is not where it is asked for.
    std::optional<OpenFolder> layout_folder;
    const auto layout_listing = [&]() -> const OpenFolder& {
        if (!layout_folder) layout_folder = folder.open_child(layout->name);
        return *layout_folder;
    };
    const auto layout_has_file = [&](std::initializer_list<std::string_view> below) {
        std::string relative = layout->name;
        for (const std::string_view component : below) {
            relative.push_back('/');
            relative += component;
        }
        // The spelling asked for has just been looked at: the layout's listing answers the rest.
        return folder.kind_at(relative) == Kind::File || find_listed_file(layout_listing(), below).has_value();
    };
    bool model = folder.has_suffix(".kn5");
    if (!model && layout_is_folder) model = layout_listing().has_suffix(".kn5");
    if (!model) return {false, "Missing 3D model (.kn5 file)"};

    if (!track.surfaces_in_track) {
        const auto* data = folder.find("data");
        track.surfaces_in_track = is_file(folder, folder.find("surfaces.ini")) ||
                                  (is_folder(folder, data) && find_file(folder, {data->name, "surfaces.ini"}));
    }
    bool surfaces = *track.surfaces_in_track;
    if (!surfaces && layout_is_folder) {
        surfaces = layout_has_file({"data", "surfaces.ini"}) || layout_has_file({"surfaces.ini"});
    }
    if (!surfaces) {
        if (!track.surfaces_in_tree) track.surfaces_in_tree = tree_has_surfaces(folder.path());
        surfaces = *track.surfaces_in_tree;
    }
    if (!surfaces) return {false, "Missing surfaces.ini"};
    if (ui_file_out != nullptr) *ui_file_out = std::move(*ui_file);
    return {true, ""};
}

namespace {

// One scan's view of a content folder (cars or tracks): listed once, each row's id looked
// up in that listing, and the track folders kept with what they share for the rows after.
// Only the folder in use stays open.
class ContentRoot {
public:
    explicit ContentRoot(const std::optional<fs::path>& path) {
        if (!path) return;
        root_ = OpenFolder(*path);
    }

    // The folder named `id`, when it is one.
    const OpenFolder::Entry* folder_entry(const std::string& id) const {
        const auto* entry = root_.find(id);
        return is_folder(root_, entry) ? entry : nullptr;
    }

    OpenFolder open(const OpenFolder::Entry& entry) const { return root_.open_child(entry.name); }

    TrackFolder& track(const OpenFolder::Entry& entry) {
        auto [it, added] = tracks_.try_emplace(&entry);
        if (added) it->second.folder = root_.open_child(entry.name);
        if (current_ != nullptr && current_ != &it->second) current_->folder.close();
        current_ = &it->second;
        return it->second;
    }

private:
    OpenFolder root_;
    std::unordered_map<const OpenFolder::Entry*, TrackFolder> tracks_;
    TrackFolder* current_ = nullptr;
};

// The version a row asks for, when its item is version-tested at all: stock content never is.
std::optional<std::string> version_to_test(const WhitelistRow& row, DlcLabels dlc_labels) {
    std::string expected = row_text_trimmed(row, "version");
    if (expected.empty() || !is_mod_author(get_content_author(row), dlc_labels)) return std::nullopt;
    return expected;
}

void check_car(const ContentRoot& cars, const WhitelistRow& row, DlcLabels dlc_labels,
               const UiVersionReader& get_ui_version, std::vector<ContentIssueRecord>& issues) {
    const auto* entry = cars.folder_entry(row_text_trimmed(row, "ID"));
    const std::optional<std::string> expected_version = version_to_test(row, dlc_labels);
    // The UI file is read by the check that finds it, and only for a row that tests its version.
    std::optional<std::string> ui_bytes;
    if (entry == nullptr ||
        !validate_car(cars.open(*entry), nullptr, expected_version ? &ui_bytes : nullptr).is_valid) {
        issues.push_back(build_content_issue_record("car", row, "missing", dlc_labels));
        return;
    }
    if (!expected_version) return;
    const std::string& expected = *expected_version;
    const std::string installed = get_ui_version(std::move(ui_bytes), "");
    if (is_version_older(installed, expected)) {
        issues.push_back(build_content_issue_record("car", row, "version_mismatch", dlc_labels, expected, installed));
    }
}

void check_track(ContentRoot& tracks, const WhitelistRow& row, DlcLabels dlc_labels,
                 const UiVersionReader& get_ui_version, std::vector<ContentIssueRecord>& issues) {
    const auto* entry = tracks.folder_entry(row_text_trimmed(row, "ID"));
    const std::string layout = row_text_trimmed(row, "ID_layout");
    const std::optional<std::string> expected_version = version_to_test(row, dlc_labels);
    std::optional<std::string> ui_bytes;
    if (entry == nullptr ||
        !validate_track_presence(tracks.track(*entry), layout, nullptr, expected_version ? &ui_bytes : nullptr)
             .is_valid) {
        issues.push_back(
            build_content_issue_record("track", row, "missing", dlc_labels, {}, {}, get_generic_track_issue_name(row)));
        return;
    }
    if (!expected_version) return;
    const std::string& expected = *expected_version;
    const std::string installed = get_ui_version(std::move(ui_bytes), "");
    if (is_version_older(installed, expected)) {
        issues.push_back(build_content_issue_record("track", row, "version_mismatch", dlc_labels, expected, installed));
    }
}

}  // namespace

// The checks list a car or track folder once and answer every lookup in it from that listing:
// an install holds thousands of them. A folder that cannot be listed holds nothing.
PresenceCheck validate_car(const fs::path& car_dir) {
    if (!platform::is_directory(car_dir)) return {false, "Car directory missing or not a directory"};
    return validate_car(OpenFolder(car_dir));
}

PresenceCheck validate_track_presence(const fs::path& track_dir, std::string_view layout_id) {
    if (!platform::is_directory(track_dir)) return {false, "Track directory missing or not a directory"};
    TrackFolder track{OpenFolder(track_dir)};
    return validate_track_presence(track, layout_id);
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
    if (!required_cars.empty()) {
        const ContentRoot cars(platform::resolve_path(ac_path, {"content", "cars"}));
        for (const auto& row : required_cars) check_car(cars, row, dlc_labels, get_ui_version, result.issues);
    }
    if (!required_tracks.empty()) {
        ContentRoot tracks(platform::resolve_path(ac_path, {"content", "tracks"}));
        for (const auto& row : required_tracks) check_track(tracks, row, dlc_labels, get_ui_version, result.issues);
    }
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
