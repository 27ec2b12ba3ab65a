#pragma once
// What every picture family shares: a blank canvas, an anti-aliased painter, colour mixing,
// simple shapes, and the sink that writes the finished pictures below the assets folder.
#include <filesystem>
#include <initializer_list>
#include <string>

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QSize>

namespace quelvar::pictures {

// Writes pictures below one root folder, creating the folders a name needs. A failed write is
// reported on stderr and counted; the generator's exit code says whether any failed.
class PictureSink {
public:
    // Flat painted colours need a high quality to keep their edges free of ringing.
    static constexpr int kJpegQuality = 92;

    explicit PictureSink(std::filesystem::path root) : root_(std::move(root)) {}
    // PNG as Qt writes it with its rows stored again unfiltered (png_rows.h), or JPEG of
    // `jpeg_quality` when the name ends in ".jpg".
    void save(const std::string& relative_path, const QImage& image, int jpeg_quality = kJpegQuality);
    // A file the generator encoded itself.
    void save_bytes(const std::string& relative_path, const QByteArray& bytes, QSize size);
    // A family that could not start counts as a failed write.
    void fail() { ++failed_; }
    int written() const { return written_; }
    int failed() const { return failed_; }

private:
    std::filesystem::path prepared_target(const std::string& relative_path);
    void report(const std::string& relative_path, bool saved, QSize size);

    std::filesystem::path root_;
    int written_ = 0;
    int failed_ = 0;
};

// A square canvas of `side` pixels: transparent, or filled with `fill` when one is given.
QImage blank_canvas(int side, const QColor& fill = Qt::transparent);
// A `width` by `height` canvas filled with `fill`.
QImage blank_canvas(int width, int height, const QColor& fill);
// A painter with anti-aliasing for shapes and smooth scaling for pixmaps.
void smooth(QPainter& painter);

// `a` moved towards `b` by `amount` (0 keeps `a`, 1 gives `b`), alpha included.
QColor mix(const QColor& a, const QColor& b, double amount);
QColor lighter_by(const QColor& colour, double amount);  // towards white
QColor darker_by(const QColor& colour, double amount);   // towards black
QColor with_alpha(const QColor& colour, int alpha);

// Straight lines through `points`, closed into a shape when `closed`.
QPainterPath polyline(std::initializer_list<QPointF> points, bool closed);

// The shape an open `edge` makes when lines through `corners` take it back to its start.
QPainterPath closed_by(QPainterPath edge, std::initializer_list<QPointF> corners);

// `path` outlined with round caps and joins.
void stroke(QPainter& painter, const QPainterPath& path, const QColor& colour, double width);

// A star of `points` points around `centre`, its first point straight up.
QPainterPath star_path(QPointF centre, double outer_radius, double inner_radius, int points = 5);
// A circle as a path.
QPainterPath circle_path(QPointF centre, double radius);

}  // namespace quelvar::pictures
