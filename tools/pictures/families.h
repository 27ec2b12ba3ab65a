#pragma once
// The picture families the generator draws, one function each. A new family is a new file with
// one `draw_<family>` function, declared here and entered in PICTURE_FAMILIES.
#include <array>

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

struct PictureFamily {
    const char* name;
    void (*draw)(PictureSink&);
};

inline constexpr std::array<PictureFamily, 7> PICTURE_FAMILIES = {{
    {"avatars", draw_avatars},
    {"insignia", draw_insignia},
    {"time", draw_dayparts},
    {"weather", draw_weather_previews},
    {"spinner", draw_spinner},
    {"checkboxes", draw_checkboxes},
    {"overlay_example", draw_overlay_example},
}};

}  // namespace quelvar::pictures
