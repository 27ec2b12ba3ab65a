#include "ui/profile/profile_images.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include "core/regular_file.h"
#include "core/values.h"

namespace quelvar::ui::profile {

namespace {

constexpr int SUPERSAMPLING = 4;
// The largest rounding mask drawn (8-bit pixels): a huge downloaded picture would otherwise ask
// for sixteen times its own pixel count; it is then drawn with less super-sampling.
constexpr qint64 MAX_MASK_PIXELS = qint64(16) * 1024 * 1024;

int supersampling_for(int w, int h) {
    int factor = SUPERSAMPLING;
    while (factor > 1 && qint64(w) * h * factor * factor > MAX_MASK_PIXELS) --factor;
    return factor;
}
constexpr int BADGE_CORNER_RADIUS = 6;

}  // namespace

QPixmap ThemedImage::pixmap(double scale, double device_pixel_ratio) const {
    if (image.isNull()) return {};
    const double factor = std::max(scale, 0.01) * std::max(device_pixel_ratio, 0.01);
    const QSize logical = size.isValid() && !size.isEmpty() ? size : image.size();
    const QSize target(std::max(1, static_cast<int>(std::lround(logical.width() * factor))),
                       std::max(1, static_cast<int>(std::lround(logical.height() * factor))));
    QPixmap out = QPixmap::fromImage(image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    out.setDevicePixelRatio(device_pixel_ratio);
    return out;
}

namespace profile_images {

// Pictures come from the game folder and from downloads: a file or a declared size past these
// is refused before a single pixel is decoded, so a hostile header cannot ask for gigabytes.
constexpr std::uintmax_t MAX_IMAGE_FILE_BYTES = std::uintmax_t(32) * 1024 * 1024;
constexpr qint64 MAX_IMAGE_PIXELS = qint64(4096) * 4096;
// What the reader may allocate for one picture, in MiB (the pixel cap's RGBA image and some).
constexpr int READER_ALLOCATION_LIMIT_MB = 128;

// The refusal of a picture whose declared size is past the caps; empty when it may be read.
// A header the reader cannot size is left to the decoding, which then fails on its own.
std::string declared_size_refusal(const QImageReader& reader) {
    const QSize declared = reader.size();
    if (!declared.isValid()) return {};
    if (qint64(declared.width()) * declared.height() > MAX_IMAGE_PIXELS) {
        return "image too large: " + std::to_string(declared.width()) + "x" + std::to_string(declared.height());
    }
    return {};
}

void limit(QImageReader& reader) {
    reader.setAllocationLimit(READER_ALLOCATION_LIMIT_MB);
    // The picture as it is stored: no rotation from camera metadata.
    reader.setAutoTransform(false);
}

}  // namespace profile_images

DecodedImage decode_rgba(const QString& path) {
    namespace pi = profile_images;
    // A link is followed; what it leads to must be a plain file (a FIFO would block the reader),
    // and the reader is handed the very file that was judged.
    const files::OpenedFile opened = files::open_regular_file(path.toStdString());
    if (!opened) return {std::nullopt, "No such file: " + path.toStdString()};
    const auto bytes = static_cast<std::uintmax_t>(opened.info.st_size);
    if (bytes > pi::MAX_IMAGE_FILE_BYTES) return {std::nullopt, "image file too large: " + std::to_string(bytes) + " bytes"};
    QFile file;
    if (!file.open(opened.fd.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return {std::nullopt, file.errorString().toStdString()};
    // The shipped pictures are PNG files: read as such, guessing the format from the content
    // would load every image plugin installed on the way to the first window.
    if (path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) {
        QImageReader png(&file, "png");
        png.setAutoDetectImageFormat(false);
        pi::limit(png);
        if (std::string refusal = pi::declared_size_refusal(png); !refusal.empty()) return {std::nullopt, refusal};
        const QImage image = png.read();
        if (!image.isNull()) return {image.convertToFormat(QImage::Format_RGBA8888), {}};
    }
    // The name's ending is the reader's first guess, as when it opens the file by name.
    file.seek(0);
    QImageReader reader(&file, QFileInfo(path).suffix().toLower().toLatin1());
    pi::limit(reader);
    if (std::string refusal = pi::declared_size_refusal(reader); !refusal.empty()) return {std::nullopt, refusal};
    QImage image = reader.read();
    if (image.isNull()) {
        const QString reason = reader.errorString();
        return {std::nullopt, reason.isEmpty() ? std::string("cannot identify image file") : reason.toStdString()};
    }
    return {image.convertToFormat(QImage::Format_RGBA8888), {}};
}

QImage shrink_by_subsample(const QImage& image, int subsample) {
    if (subsample <= 1 || image.isNull()) return image;
    const int width = std::max(1, image.width() / subsample);
    const int height = std::max(1, image.height() / subsample);
    return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(image.format());
}

int native_corner_radius(double corner_radius, int native_width, int logical_width) {
    if (!(corner_radius > 0) || native_width <= 0 || logical_width <= 0) return 0;
    const double native = corner_radius * (static_cast<double>(native_width) / logical_width);
    const double rounded = values::round_half_even(native);
    if (!std::isfinite(rounded) || rounded <= 0) return 0;
    // A radius past the picture's own size draws the same ellipse as half of it.
    return static_cast<int>(std::min(rounded, static_cast<double>(std::max(native_width, 1) * 2)));
}

QImage round_corners(const QImage& source, QSize logical_size, double corner_radius) {
    if (!(corner_radius > 0)) return source;
    const int w = source.width();
    const int h = source.height();
    if (w <= 0 || h <= 0 || !logical_size.isValid() || logical_size.width() <= 0) return source;
    const int radius = native_corner_radius(corner_radius, w, logical_size.width());
    if (radius <= 0) return source;

    const int factor = supersampling_for(w, h);
    QImage mask(w * factor, h * factor, QImage::Format_Grayscale8);
    if (mask.isNull()) return source;
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255));
        const double big_radius = static_cast<double>(radius) * factor;
        painter.drawRoundedRect(QRectF(0, 0, mask.width(), mask.height()), big_radius, big_radius);
    }
    const QImage small =
        mask.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_Grayscale8);

    QImage out = source.convertToFormat(QImage::Format_RGBA8888);
    if (small.size() != source.size() || out.isNull()) return source;
    for (int y = 0; y < h; ++y) {
        const uchar* mask_line = small.constScanLine(y);
        uchar* line = out.scanLine(y);
        for (int x = 0; x < w; ++x) {
            uchar& alpha = line[x * 4 + 3];
            alpha = static_cast<uchar>((static_cast<int>(alpha) * mask_line[x]) / 255);
        }
    }
    return out;
}

QImage placeholder_badge(QSize size, const QColor& fill, const QColor& outline) {
    QImage badge = transparent_image(size);
    QImage canvas = badge.convertToFormat(QImage::Format_ARGB32);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing, false);
        QPen pen(outline);
        pen.setWidth(1);
        painter.setPen(pen);
        painter.setBrush(fill);
        // Corners (0, 0) and (width - 1, height - 1) inclusive: the pen covers both edges.
        painter.drawRoundedRect(QRect(0, 0, canvas.width() - 1, canvas.height() - 1), BADGE_CORNER_RADIUS,
                                BADGE_CORNER_RADIUS);
    }
    return canvas.convertToFormat(QImage::Format_RGBA8888);
}

QImage transparent_image(QSize size) {
    QImage image(std::max(1, size.width()), std::max(1, size.height()), QImage::Format_RGBA8888);
    image.fill(Qt::transparent);
    return image;
}

}  // namespace quelvar::ui::profile
