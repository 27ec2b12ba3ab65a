// The demo game install's pictures for every car and track layout it installs: the demo's own
// reading of the shipped content lists says which, so a list change is a redraw away.
#include <cstdio>
#include <exception>
#include <filesystem>

#include "demo_content.h"
#include "families.h"
#include "fixtures/demo_install.h"

namespace quelvar::pictures {

namespace {
// A photograph's quality, as the game's own previews are stored; the whole folder stays small.
constexpr int kPreviewJpegQuality = 85;
}  // namespace

void draw_demo_content(PictureSink& sink, const std::filesystem::path& source_tree) {
    testing::DemoContentIds ids;
    try {
        ids = testing::demo_content_ids(source_tree / "assets");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cannot read the demo's content: %s\n", error.what());
        sink.fail();
        return;
    }
    for (const std::string& car : ids.cars)
        sink.save(testing::demo_car_picture(car).string(), draw_car_preview(car), kPreviewJpegQuality);
    for (const auto& [track, layout] : ids.layouts) {
        const std::filesystem::path folder = testing::demo_track_pictures(track, layout);
        sink.save((folder / "preview.png").string(), draw_track_preview(track, layout));
        sink.save((folder / "outline.png").string(), draw_track_outline(track, layout));
    }
}

}  // namespace quelvar::pictures
