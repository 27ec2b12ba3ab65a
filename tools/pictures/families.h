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

struct PictureFamily {
    const char* name;
    void (*draw)(PictureSink&);
};

inline constexpr std::array<PictureFamily, 2> PICTURE_FAMILIES = {{
    {"avatars", draw_avatars},
    {"insignia", draw_insignia},
}};

}  // namespace quelvar::pictures
