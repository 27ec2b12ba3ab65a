#include "ui/screens/overlay_setup/example_picture.h"

#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include <QImageReader>
#include <QPainter>

#include "core/values.h"
#include "ui/profile/kept_pictures.h"
#include "ui/profile/profile_images.h"

namespace quelvar::ui::overlay_setup {

namespace fs = std::filesystem;

namespace {

QString qpath(const fs::path& path) { return QString::fromStdString(path.string()); }

// The format its name gives: guessing it from the content would load every image plugin, and
// the screen is built at start.
std::unique_ptr<QImageReader> picture_reader(const fs::path& path) {
    const std::string suffix = path.extension().string();
    auto reader = std::make_unique<QImageReader>(
        qpath(path), suffix == ".png" ? QByteArrayLiteral("png") : QByteArrayLiteral("jpeg"));
    reader->setAutoDetectImageFormat(false);
    return reader;
}

}  // namespace

std::optional<fs::path> find_example_picture(const fs::path& assets_dir) {
    for (const std::string_view name : EXAMPLE_PICTURE_NAMES) {
        const fs::path candidate = assets_dir / name;
        std::error_code error;
        if (fs::is_regular_file(candidate, error)) return candidate;
    }
    return std::nullopt;
}

QSize read_picture_size(const fs::path& path) {
    const QSize size = picture_reader(path)->size();
    return size.isValid() ? size : QSize();
}

QImage round_image_corners(const QImage& image, double radius) {
    if (image.isNull()) return image;
    return profile::round_corners_in_pixels(image, static_cast<int>(values::round_half_even(radius)), 4);
}

namespace {

RenderedPicture render_anew(const fs::path& path, QSize pixels, int corner_radius) {
    const std::unique_ptr<QImageReader> reader = picture_reader(path);
    QImage source = reader->read();
    if (source.isNull()) {
        const QString why = reader->errorString();
        return {{}, why.isEmpty() ? std::string("the picture cannot be read") : why.toStdString()};
    }
    // Converted in its own buffer and let go once reduced: the full-size picture is the render's
    // largest buffer, and a copy beside it would double the first start's peak. An opaque one
    // goes straight to the format Qt's smooth scaling works in, which would otherwise make that
    // copy; one with transparency keeps its route through RGBA, whose premultiplying rounds
    // differently from a direct one.
    const bool opaque = !source.hasAlphaChannel();
    source.convertTo(opaque ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGBA8888);
    QImage shown = source.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    source = QImage();
    if (opaque) {
        // Over a transparent canvas of its own size an opaque picture covers every pixel: the
        // canvas would be its own pixels, converted.
        shown.convertTo(QImage::Format_RGBA8888);
    } else {
        QImage canvas(pixels, QImage::Format_RGBA8888);
        canvas.fill(Qt::transparent);
        {
            QPainter painter(&canvas);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QPoint(0, 0), shown);
        }
        shown = canvas;
    }
    // Premultiplied once here and kept so: shown from the kept file, it needs no conversion on
    // its way into the pixmap.
    return {round_image_corners(shown, corner_radius).convertToFormat(QImage::Format_ARGB32_Premultiplied), {}};
}

}  // namespace

RenderedPicture render_example_picture(const fs::path& path, QSize pixels, int corner_radius) {
    if (pixels.isEmpty()) return {{}, "empty render size"};
    // The set-up screen shows again on every start until the overlay is set up.
    RenderedPicture rendered;
    const std::string recipe = "stretch " + std::to_string(pixels.width()) + "x" + std::to_string(pixels.height()) +
                               " corners " + std::to_string(corner_radius) + " v2";
    const auto image = profile::kept_or_made("overlay_example", QString::fromStdString(path.string()), recipe,
                                             [&]() -> std::optional<QImage> {
                                                 rendered = render_anew(path, pixels, corner_radius);
                                                 if (rendered.image.isNull()) return std::nullopt;
                                                 return rendered.image;
                                             });
    if (image) rendered.image = *image;
    return rendered;
}

}  // namespace quelvar::ui::overlay_setup
