/*
 * Writes finished images to disk and supplies the small colour and path helpers the painters draw
 * with. A PNG is encoded in memory, passed through with_unfiltered_rows and written by save_bytes,
 * while a JPEG goes from Qt straight to its file. Both routes end in report, which keeps the
 * written and failed counts that main adds up for its exit code. An empty path or an empty byte
 * array carries a failure from one step to the next.
 */
#include "picture_kit.h"

#include "png_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <system_error>

#include <QBuffer>
#include <QFile>
#include <QString>

namespace quelvar::pictures {

namespace fs = std::filesystem;

fs::path PictureSink::prepared_target(const std::string& relative_path) {
    const fs::path target = root_ / relative_path;
    std::error_code ec;
    // The error code is tested, not the return value, which is also false when the folders already
    // exist.
    fs::create_directories(target.parent_path(), ec);
    return ec ? fs::path() : target;
}

void PictureSink::report(const std::string& relative_path, bool saved, QSize size) {
    if (!saved) {
        std::fprintf(stderr, "cannot write %s\n", (root_ / relative_path).string().c_str());
        ++failed_;
        return;
    }
    std::printf("%s (%dx%d)\n", relative_path.c_str(), size.width(), size.height());
    ++written_;
}

void PictureSink::save(const std::string& relative_path, const QImage& image, int jpeg_quality) {
    // The match is exact: a name ending in .jpeg or .JPG is stored as PNG, and jpeg_quality then
    // has no effect.
    if (fs::path(relative_path).extension() == ".jpg") {
        // Photographs in the game's own folders are JPEG; the weather pictures stand in for them.
        const fs::path target = prepared_target(relative_path);
        const bool saved = !target.empty() && image.save(QString::fromStdString(target.string()), "JPG", jpeg_quality);
        report(relative_path, saved, image.size());
        return;
    }
    // Qt chooses what the file holds (colour type, depth, resolution); its rows are then stored
    // unfiltered, which the program decodes at every start in half the time for a file about as big.
    QByteArray qt_png;
    QBuffer buffer(&qt_png);
    const bool encoded = buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG");
    save_bytes(relative_path, encoded ? with_unfiltered_rows(qt_png) : QByteArray(), image.size());
}

void PictureSink::save_bytes(const std::string& relative_path, const QByteArray& bytes, QSize size) {
    const fs::path target = prepared_target(relative_path);
    QFile file(QString::fromStdString(target.string()));
    // The checks run left to right and opening truncates, so an empty array leaves an earlier file
    // of that name untouched. The flush drains QFile's buffer before the result is counted;
    // otherwise a full disk could show only when the file closes.
    const bool saved = !target.empty() && !bytes.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                       file.write(bytes) == bytes.size() && file.flush();
    report(relative_path, saved, size);
}

QImage blank_canvas(int side, const QColor& fill) { return blank_canvas(side, side, fill); }

QImage blank_canvas(int width, int height, const QColor& fill) {
    // Opaque pictures are stored without an alpha channel: smaller files, same pixels.
    QImage image(width, height, fill.alpha() == 255 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so even a transparent canvas needs this fill.
    image.fill(fill);
    return image;
}

void smooth(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

QColor mix(const QColor& a, const QColor& b, double amount) {
    // An amount outside 0 to 1 stops at the nearer colour: 1.5 gives b, not a colour beyond it.
    const double t = std::clamp(amount, 0.0, 1.0);
    const auto lerp = [t](double x, double y) { return x + (y - x) * t; };
    QColor result;
    result.setRgbF(static_cast<float>(lerp(a.redF(), b.redF())), static_cast<float>(lerp(a.greenF(), b.greenF())),
                   static_cast<float>(lerp(a.blueF(), b.blueF())), static_cast<float>(lerp(a.alphaF(), b.alphaF())));
    return result;
}

QColor lighter_by(const QColor& colour, double amount) {
    // White takes the colour's own alpha, so mixing changes the shade but not the opacity.
    return mix(colour, QColor(255, 255, 255, colour.alpha()), amount);
}
QColor darker_by(const QColor& colour, double amount) { return mix(colour, QColor(0, 0, 0, colour.alpha()), amount); }

QColor with_alpha(const QColor& colour, int alpha) {
    QColor result = colour;
    result.setAlpha(alpha);
    return result;
}

QPainterPath polyline(std::initializer_list<QPointF> points, bool closed) {
    QPainterPath path;
    for (const QPointF& point : points) {
        if (path.elementCount() == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    if (closed) path.closeSubpath();
    return path;
}

QPainterPath closed_by(QPainterPath edge, std::initializer_list<QPointF> corners) {
    // The edge is a copy, so the caller's path stays open for stroking. Corners are joined in the
    // order given, starting from the edge's last point; in the wrong order the outline crosses
    // itself.
    for (const QPointF& corner : corners) edge.lineTo(corner);
    edge.closeSubpath();
    return edge;
}

void stroke(QPainter& painter, const QPainterPath& path, const QColor& colour, double width) {
    painter.strokePath(path, QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

QPainterPath star_path(QPointF centre, double outer_radius, double inner_radius, int points) {
    QPainterPath path;
    for (int i = 0; i < points * 2; ++i) {
        const double radius = i % 2 == 0 ? outer_radius : inner_radius;
        // Screen y grows downwards, so -90 degrees points up. Five points give ten corners 36
        // degrees apart, outer and inner in turn: -90 outer, -54 inner, -18 outer.
        const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / points;
        const QPointF corner(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
        if (i == 0)
            path.moveTo(corner);
        else
            path.lineTo(corner);
    }
    path.closeSubpath();
    return path;
}

QPainterPath circle_path(QPointF centre, double radius) {
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

}  // namespace quelvar::pictures
