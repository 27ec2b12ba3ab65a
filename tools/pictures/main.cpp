// Draws the shipped pictures into an assets folder:
//   quelvar-draw-pictures <assets folder> [family ...]
// Without family names every family is drawn. The pictures are plain vector drawings made here,
// so the same generator on the same Qt gives the same files.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include <QGuiApplication>

#include "families.h"

int main(int argc, char** argv) {
    using namespace quelvar::pictures;
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <assets folder> [family ...]\n", argv[0]);
        return 2;
    }
    // Painting needs no screen; without this a machine with no display refuses to start.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qt_argc = 1;
    QGuiApplication app(qt_argc, argv);

    std::vector<std::string_view> wanted(argv + 2, argv + argc);
    for (const std::string_view name : wanted) {
        bool known = false;
        for (const PictureFamily& family : PICTURE_FAMILIES) known = known || name == family.name;
        if (!known) {
            std::fprintf(stderr, "unknown picture family: %.*s\n", static_cast<int>(name.size()), name.data());
            return 2;
        }
    }
    PictureSink sink(argv[1]);
    for (const PictureFamily& family : PICTURE_FAMILIES) {
        bool chosen = wanted.empty();
        for (const std::string_view name : wanted) chosen = chosen || name == family.name;
        if (chosen) family.draw(sink);
    }
    std::printf("%d pictures written, %d failed\n", sink.written(), sink.failed());
    return sink.failed() == 0 ? 0 : 1;
}
