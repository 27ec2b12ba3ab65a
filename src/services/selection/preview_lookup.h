#pragma once
// Which picture a preview slot shows for a drawn race: the daypart of a start time, the
// weather-type pictures we ship, the game's own preview files of a weather, a track layout and
// a car, and the pair a slot's image is rendered from (a picture, or the text of a dark tile).
// Every call looks at the disk anew; nothing is kept.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quelvar::selection {

using ordered_json = nlohmann::ordered_json;

// Start minutes (after midnight) of the dayparts; everything before the morning or from the
// night on is night.
inline constexpr std::int64_t DAYPART_MORNING_START = 300;
inline constexpr std::int64_t DAYPART_DAY_START = 600;
inline constexpr std::int64_t DAYPART_EVENING_START = 1020;
inline constexpr std::int64_t DAYPART_NIGHT_START = 1260;

// The picture in the assets folder "weather_preview" for each Custom Shaders Patch weather
// type code, by code.
inline constexpr std::array<std::string_view, 32> WEATHER_TYPE_PREVIEW_FILES = {
    "41_light_thunderstorm.jpg",
    "42_thunderstorm.jpg",
    "43_heavy_thunderstorm.jpg",
    "31_light_drizzle.jpg",
    "32_drizzle.jpg",
    "33_heavy_drizzle.jpg",
    "34_light_rain.jpg",
    "35_rain.jpg",
    "36_heavy_rain.jpg",
    "51_light_snow.jpg",
    "52_snow.jpg",
    "53_heavy_snow.jpg",
    "54_light_sleet.jpg",
    "55_sleet.jpg",
    "56_heavy_sleet.jpg",
    "01_clear.jpg",
    "02_few_clouds.jpg",
    "03_scattered_clouds.jpg",
    "05_broken_clouds.jpg",
    "06_overcast.jpg",
    "12_fog.jpg",
    "11_mist.jpg",
    "24_smoke.jpg",
    "21_haze.jpg",
    "23_sand.jpg",
    "22_dust.jpg",
    "44_squalls.jpg",
    "45_tornado.jpg",
    "46_hurricane.jpg",
    "29_cold.jpg",
    "30_hot.jpg",
    "04_windy.jpg",
};

// Where the pictures live: the game's install folder and our assets folder.
struct PreviewFolders {
    std::filesystem::path game_dir;
    std::filesystem::path assets_dir;
};

// What a slot's image is drawn from: a picture (and no text), or no picture and the text of the
// dark tile (possibly empty). The screens keep a slot's image under this and the render scale.
struct PreviewRenderKey {
    std::optional<std::filesystem::path> source_path;
    std::string center_text;
    bool operator==(const PreviewRenderKey&) const = default;
};

// "morning", "day", "evening" or "night" for a start time "H:MM" (a third part is ignored, the
// hours wrap at 24, the minutes are taken as they are); nothing when it does not read.
std::optional<std::string> classify_daypart(const ordered_json& sun);

// The shipped picture's file name for a weather type code as a row stores it (a whole number,
// as text with blanks allowed or as a number); nothing for "7.0", a code outside the table or
// none.
std::optional<std::string_view> weather_type_preview_file(const ordered_json& weather_type);

// The picture of the weather row's type in the assets folder, when that file exists.
std::optional<std::filesystem::path> _weather_type_preview_path(const PreviewFolders& folders,
                                                                const ordered_json& weather_row);

// The existing picture for a slot ("Time", "Weather", "Track", "Car", compared exactly) of the
// selection: the weather's own preview, else its type's; the layout's own preview (never the
// track's base one in its place) or the base one for a track without a layout; the first skin
// in code-point order with a preview for a car; the daypart's picture for the time. Game paths
// are matched without regard to case; an id that is not one plain folder name finds nothing.
std::optional<std::filesystem::path> get_preview_source_path(const PreviewFolders& folders,
                                                             const ordered_json& selection, std::string_view slot_name);

// Whether the selection holds a drawn value for the slot: a start time that is not blank for
// "Time"; for the others a row whose name (its id when the name is empty) is not blank, or any
// other non-empty value.
bool preview_slot_has_value(const ordered_json& selection, std::string_view slot_name);

// The slot's picture when there is one; otherwise the tile's text: the start time itself for
// "Time" (the caption when there is none), the caption for the others.
PreviewRenderKey resolve_preview_render(const PreviewFolders& folders, const ordered_json& selection,
                                        std::string_view slot_name, std::string_view display_text);

}  // namespace quelvar::selection
