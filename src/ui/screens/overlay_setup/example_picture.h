#pragma once
// The example picture of the overlay set-up screen: where the shipped file is, how big it is,
// and its bitmap at a given pixel size with rounded corners, transparent outside them. Nothing
// is cached here (the screen's presenter keeps the last bitmap). Needs a QGuiApplication.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <QImage>
#include <QSize>

namespace quelvar::ui::overlay_setup {

// Looked for in this order in the assets folder.
inline constexpr std::array<std::string_view, 3> EXAMPLE_PICTURE_NAMES = {
    "check_overlay_example.png", "check_overlay_example.jpg", "check_overlay_example.jpeg"};

// The first of EXAMPLE_PICTURE_NAMES that is a regular file in `assets_dir`.
std::optional<std::filesystem::path> find_example_picture(const std::filesystem::path& assets_dir);

// The picture's size from its header; an empty size when it cannot be read.
QSize read_picture_size(const std::filesystem::path& path);

// `image` with its alpha multiplied by a rounded-rectangle mask (drawn at four times the size
// and reduced smoothly), so transparency already in it stays. `radius` in pixels, halves to
// even; for a radius or a size of 0 the image comes back as it is.
QImage round_image_corners(const QImage& image, double radius);

struct RenderedPicture {
    QImage image;       // null on failure
    std::string error;  // why, on failure
};
// The picture at `path` stretched to exactly `pixels` over a transparent canvas, its corners
// rounded by `corner_radius` pixels; premultiplied, as a pixmap holds it.
RenderedPicture render_example_picture(const std::filesystem::path& path, QSize pixels, int corner_radius);

}  // namespace quelvar::ui::overlay_setup
