// Draws the pictures into a source tree, each family into its own folder of it (the shipped ones
// into assets/):
//   quelvar-draw-pictures <source tree> [family ...]
// Without family names every family is drawn. The pictures are plain vector drawings made here,
// so the same generator on the same Qt gives the same files.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include <QGuiApplication>

#include "families.h"

int main(int argc, char** argv) {
    using namespace quelvar::pictures;
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <source tree> [family ...]\n", argv[0]);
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
    const std::filesystem::path source_tree(argv[1]);
    int written = 0, failed = 0;
    for (const PictureFamily& family : PICTURE_FAMILIES) {
        bool chosen = wanted.empty();
        for (const std::string_view name : wanted) chosen = chosen || name == family.name;
        if (!chosen) continue;
        PictureSink sink(source_tree / family.folder);
        family.draw(sink, source_tree);
        written += sink.written();
        failed += sink.failed();
    }
    std::printf("%d pictures written, %d failed\n", written, failed);
    return failed == 0 ? 0 : 1;
}
