#pragma once
// The picture families the generator draws, one function each. A new family is a new file with
// one `draw_<family>` function, declared here and entered in PICTURE_FAMILIES with the folder of
// the source tree its pictures go to.
#include <array>
#include <filesystem>

#include "fixtures/demo_install.h"
#include "picture_kit.h"

namespace quelvar::pictures {

// avatars/avatar_NN.png and avatars/youtube_icon_slot.png
void draw_avatars(PictureSink& sink);
// insignia/<icon id>.png: the silver and gold medal of every insignia slot and its empty slot
void draw_insignia(PictureSink& sink);
// time_<part of the day>.png: the Time slot's pictures
void draw_dayparts(PictureSink& sink);
// weather_preview/<type>.jpg: the Weather slot's picture of each weather type
void draw_weather_previews(PictureSink& sink);
// slot_spinner.gif: the animation of a spinning slot
void draw_spinner(PictureSink& sink);
// icon_checkbox_on.png and icon_checkbox_off.png: the difficulty table's on and off marks
void draw_checkboxes(PictureSink& sink);
// check_overlay_example.png: the overlay set-up screen's example of placing the overlay
void draw_overlay_example(PictureSink& sink);
// academy_images/: the lesson pictures academy_01 to academy_09, the diploma lesson's academy_11,
// diploma_1.png to diploma_3.png and mortarboard.png
void draw_academy(PictureSink& sink);
// For the demo game install (tests/doubles/demo_pictures): cars/<car>.jpg, and preview.png and
// outline.png of every track layout, for the content the demo installs from `source_tree`.
void draw_demo_content(PictureSink& sink, const std::filesystem::path& source_tree);

// The pictures shipped with the program.
inline constexpr const char* ASSETS_FOLDER = "assets";

struct PictureFamily {
    const char* name;
    const char* folder;  // below the source tree
    void (*draw)(PictureSink&, const std::filesystem::path& source_tree);
};

// The families that draw from nothing but themselves.
template <void (*Draw)(PictureSink&)>
void draw_alone(PictureSink& sink, const std::filesystem::path&) {
    Draw(sink);
}

inline constexpr std::array<PictureFamily, 9> PICTURE_FAMILIES = {{
    {"avatars", ASSETS_FOLDER, draw_alone<draw_avatars>},
    {"insignia", ASSETS_FOLDER, draw_alone<draw_insignia>},
    {"time", ASSETS_FOLDER, draw_alone<draw_dayparts>},
    {"weather", ASSETS_FOLDER, draw_alone<draw_weather_previews>},
    {"spinner", ASSETS_FOLDER, draw_alone<draw_spinner>},
    {"checkboxes", ASSETS_FOLDER, draw_alone<draw_checkboxes>},
    {"overlay_example", ASSETS_FOLDER, draw_alone<draw_overlay_example>},
    {"academy", ASSETS_FOLDER, draw_alone<draw_academy>},
    {"demo_content", testing::DEMO_PICTURES_FOLDER.data(), draw_demo_content},
}};

}  // namespace quelvar::pictures
