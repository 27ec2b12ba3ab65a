/*
 * Finds the picture of a preview slot and falls back to text where there is none.
 * `resolve_preview_render` asks `get_preview_source_path`, which chooses the lookup by slot name:
 * weather, track and car rows pass `drawn_row` and are sought below the game folder, while the
 * start time becomes a part of the day with a picture among the assets. Only the weather has a
 * second try, the picture of its type. A missing row, folder or file gives an empty optional and
 * not an error.
 */
#include "services/selection/preview_lookup.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "core/values.h"
#include "platform/game_fs.h"
#include "services/content/pool.h"

namespace quelvar::selection {

namespace {

namespace fs = std::filesystem;
using content::row_text;

// A value as a row column reads it: falsy values are the empty text.
std::string preview_value_text(const ordered_json& value) {
    if (!values::is_truthy(value)) return {};
    return value.is_string() ? value.get<std::string>() : values::to_text(value);
}

// The result refers into `record`, or to one lasting null when the key is absent, so it must not
// be used after `record` is gone.
const ordered_json& preview_member(const ordered_json& record, std::string_view key) {
    static const ordered_json none;
    if (!record.is_object()) return none;
    const auto it = record.find(key);
    return it == record.end() ? none : *it;
}

// The row under `key` when it is a record with an id. Ids come from the game folder and from
// lists the user edits: one that is not a plain folder name ("..", "a/b", "/etc") would reach
// outside the content tree once joined, so such a row has no picture at all.
const ordered_json* drawn_row(const ordered_json& selection, std::string_view key) {
    const ordered_json& row = preview_member(selection, key);
    if (!row.is_object() || !platform::is_plain_component(row_text(row, "ID"))) return nullptr;
    return &row;
}

std::optional<fs::path> existing_asset_path(const fs::path& path) {
    if (path.empty() || !platform::path_exists(path)) return std::nullopt;
    return path;
}

std::optional<fs::path> car_skin_preview(const fs::path& game_dir, const std::string& car_id) {
    const auto skins = platform::resolve_path(game_dir, {"content", "cars", std::string_view(car_id), "skins"});
    if (!skins || !platform::is_directory(*skins)) return std::nullopt;
    const platform::FolderListing listing(*skins);
    // The names are collected and sorted because a folder is listed in no fixed order, and the
    // first match below decides which skin is shown.
    std::vector<std::string> names;
    names.reserve(listing.entries().size());
    for (const auto& entry : listing.entries()) names.push_back(entry.path().filename().string());
    // Byte order of UTF-8 names is their code-point order: "Blue" comes before "alpha".
    std::sort(names.begin(), names.end());
    // A skin folder without a picture is passed over: if the first has none and the second has
    // one, the second is shown.
    for (const std::string& name : names) {
        if (auto preview = platform::resolve_path(*skins, {std::string_view(name), "preview.jpg"})) return preview;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> classify_daypart(const ordered_json& sun) {
    const std::string text = values::trim(preview_value_text(sun));
    const std::size_t colon = text.find(':');
    // A text without a colon is no time of day and has no part of the day.
    if (colon == std::string::npos) return std::nullopt;
    const std::size_t second_colon = text.find(':', colon + 1);
    const std::string_view view(text);
    const auto hours = values::parse_int(view.substr(0, colon));
    // The minutes end at a second colon if there is one, so "14:30:00" gives 14 and 30 and the
    // seconds are ignored.
    const auto minutes = values::parse_int(
        view.substr(colon + 1, second_colon == std::string::npos ? std::string::npos : second_colon - colon - 1));
    if (!hours || !minutes) return std::nullopt;
    // The remainder of a negative number is negative in C++, hence the added 24: hour -1 becomes
    // 23 and hour 25 becomes 1.
    const std::int64_t hour_of_day = ((*hours % 24) + 24) % 24;
    // Minutes far past any day are night; the bound keeps the sum from overflowing.
    if (*minutes > std::numeric_limits<std::int64_t>::max() - 24 * 60) return "night";
    // Minutes are not wrapped into the hour: "23:90" gives 1380 + 90 = 1470. The hour part is at
    // most 1380, below the 1440 kept free by the bound above.
    const std::int64_t total = hour_of_day * 60 + *minutes;
    // Each part includes its start and excludes its end, so a time on a boundary belongs to the
    // later part. What lies in none of the three ranges is night, on either side of midnight.
    if (total >= DAYPART_MORNING_START && total < DAYPART_DAY_START) return "morning";
    if (total >= DAYPART_DAY_START && total < DAYPART_EVENING_START) return "day";
    if (total >= DAYPART_EVENING_START && total < DAYPART_NIGHT_START) return "evening";
    return "night";
}

std::optional<std::string_view> weather_type_preview_file(const ordered_json& weather_type) {
    // Only null means that there is no type; 0 is looked up like any other number.
    if (weather_type.is_null()) return std::nullopt;
    const auto code = values::parse_int(values::to_text(weather_type));
    // The range is tested while the number is still signed: cast first, a negative code would turn
    // into a huge index.
    if (!code || *code < 0 || *code >= static_cast<std::int64_t>(WEATHER_TYPE_PREVIEW_FILES.size())) {
        return std::nullopt;
    }
    return WEATHER_TYPE_PREVIEW_FILES[static_cast<std::size_t>(*code)];
}

std::optional<fs::path> _weather_type_preview_path(const PreviewFolders& folders, const ordered_json& weather_row) {
    const auto file = weather_type_preview_file(preview_member(weather_row, "Weather_Type"));
    // Joined to an empty folder the path would be relative and be looked up in the working
    // directory.
    if (!file || folders.assets_dir.empty()) return std::nullopt;
    return existing_asset_path(folders.assets_dir / "weather_preview" / fs::path(std::string(*file)));
}

std::optional<fs::path> get_preview_source_path(const PreviewFolders& folders, const ordered_json& selection,
                                                std::string_view slot_name) {
    if (slot_name == "Weather") {
        const ordered_json* row = drawn_row(selection, "weather");
        // A weather row refused for its id does not get the picture of its type either.
        if (!row) return std::nullopt;
        const std::string id = row_text(*row, "ID");
        // The weather's own picture comes first; the one of its type stands in only when this is
        // not found.
        if (auto own =
                platform::resolve_path(folders.game_dir, {"content", "weather", std::string_view(id), "preview.jpg"})) {
            return own;
        }
        return _weather_type_preview_path(folders, *row);
    }
    if (slot_name == "Track") {
        const ordered_json* row = drawn_row(selection, "track");
        if (!row) return std::nullopt;
        const std::string id = row_text(*row, "ID");
        const std::string layout = row_text(*row, "ID_layout");
        // A layout shows its own picture or none: the base picture belongs to another layout.
        if (!layout.empty()) {
            return platform::resolve_path(folders.game_dir, {"content", "tracks", std::string_view(id), "ui",
                                                             std::string_view(layout), "preview.png"});
        }
        return platform::resolve_path(folders.game_dir,
                                      {"content", "tracks", std::string_view(id), "ui", "preview.png"});
    }
    if (slot_name == "Car") {
        const ordered_json* row = drawn_row(selection, "car");
        if (!row) return std::nullopt;
        return car_skin_preview(folders.game_dir, row_text(*row, "ID"));
    }
    if (slot_name == "Time") {
        const auto daypart = classify_daypart(preview_member(selection, "sun"));
        if (!daypart || folders.assets_dir.empty()) return std::nullopt;
        return existing_asset_path(folders.assets_dir / ("time_" + *daypart + ".png"));
    }
    // Slot names are compared exactly, so "car" or an unknown name ends here without a picture.
    return std::nullopt;
}

// Tells whether a slot has something to show, without regard to pictures: a row with a name counts
// even if no file is found for it.
bool preview_slot_has_value(const ordered_json& selection, std::string_view slot_name) {
    if (slot_name == "Time") return !values::trim(preview_value_text(preview_member(selection, "sun"))).empty();
    // The lower-case slot name is the selection key, "Car" giving "car". The time was handled
    // above because its key is "sun".
    const ordered_json& value = preview_member(selection, values::to_lower(slot_name));
    if (!value.is_object()) return values::is_truthy(value);
    // The id stands in for a missing name, so a row with only an `ID` still counts as filled.
    std::string shown = row_text(value, "Name");
    if (shown.empty()) shown = row_text(value, "ID");
    return !values::trim(shown).empty();
}

PreviewRenderKey resolve_preview_render(const PreviewFolders& folders, const ordered_json& selection,
                                        std::string_view slot_name, std::string_view display_text) {
    // With a picture the text stays empty, so the key does not change with `display_text`.
    if (auto path = get_preview_source_path(folders, selection, slot_name)) return {std::move(path), {}};
    if (slot_name == "Time") {
        // The start time is shown as the selection holds it; `display_text` is used only when
        // there is none.
        std::string sun = preview_value_text(preview_member(selection, "sun"));
        return {std::nullopt, sun.empty() ? std::string(display_text) : std::move(sun)};
    }
    return {std::nullopt, std::string(display_text)};
}

}  // namespace quelvar::selection
