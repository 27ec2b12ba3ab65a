#include "ui/screens/overlay_setup/example_picture.h"

#include <memory>
#include <system_error>

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include "core/values.h"

namespace quelvar::ui::overlay_setup {

namespace fs = std::filesystem;

namespace {

QString qpath(const fs::path& path) { return QString::fromStdString(path.string()); }

// The format its name gives: guessing it from the content would load every image plugin, and
// the screen is built at start.
std::unique_ptr<QImageReader> picture_reader(const fs::path& path) {
    const std::string suffix = path.extension().string();
    auto reader = std::make_unique<QImageReader>(qpath(path), suffix == ".png" ? QByteArrayLiteral("png")
                                                                                : QByteArrayLiteral("jpeg"));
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

namespace {

// The rounded-rectangle mask over `size` (device pixels), as a greyscale cover: drawn four times
// as large and reduced smoothly, for edges as smooth as the picture's own. Only the part in
// `area` is drawn; the whole mask's pixels there are these, since each cover pixel comes from
// its own four-by-four block and the shape is drawn at the same place.
QImage rounded_cover(QSize size, int r, QRect area) {
    QImage mask(4 * area.width(), 4 * area.height(), QImage::Format_Grayscale8);
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(-4.0 * area.x(), -4.0 * area.y());
        QPainterPath shape;
        shape.addRoundedRect(QRectF(0, 0, 4.0 * size.width(), 4.0 * size.height()), 4.0 * r, 4.0 * r);
        painter.fillPath(shape, QColor(255, 255, 255));
    }
    return mask.scaled(area.width(), area.height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void multiply_alpha(QImage& rounded, const QImage& cover, QPoint at) {
    for (int y = 0; y < cover.height(); ++y) {
        const uchar* coverage = cover.constScanLine(y);
        uchar* pixel = rounded.scanLine(at.y() + y) + 4 * at.x();
        for (int x = 0; x < cover.width(); ++x)
            pixel[4 * x + 3] = static_cast<uchar>(coverage[x] * pixel[4 * x + 3] / 255);
    }
}

}  // namespace

QImage round_image_corners(const QImage& image, double radius) {
    const int r = static_cast<int>(values::round_half_even(radius));
    if (r <= 0 || image.isNull() || image.width() <= 0 || image.height() <= 0) return image;
    const int w = image.width();
    const int h = image.height();
    QImage rounded = image.convertToFormat(QImage::Format_RGBA8888);
    // Outside the four corner squares the shape covers every pixel whole: only the corners are
    // drawn, not a mask of sixteen times the picture (a large picture's biggest buffer by far).
    const int side = r + 1;
    if (2 * side > w || 2 * side > h) {
        multiply_alpha(rounded, rounded_cover(image.size(), r, QRect(0, 0, w, h)), {0, 0});
        return rounded;
    }
    for (const QPoint corner : {QPoint(0, 0), QPoint(w - side, 0), QPoint(0, h - side), QPoint(w - side, h - side)})
        multiply_alpha(rounded, rounded_cover(image.size(), r, QRect(corner, QSize(side, side))), corner);
    return rounded;
}

RenderedPicture render_example_picture(const fs::path& path, QSize pixels, int corner_radius) {
    if (pixels.isEmpty()) return {{}, "empty render size"};
    const std::unique_ptr<QImageReader> reader = picture_reader(path);
    const QImage source = reader->read();
    if (source.isNull()) {
        const QString why = reader->errorString();
        return {{}, why.isEmpty() ? std::string("the picture cannot be read") : why.toStdString()};
    }
    QImage canvas(pixels, QImage::Format_RGBA8888);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QPoint(0, 0), source.convertToFormat(QImage::Format_RGBA8888)
                                            .scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    return {round_image_corners(canvas, corner_radius), {}};
}

}  // namespace quelvar::ui::overlay_setup
