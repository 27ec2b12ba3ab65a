// The picture a preview slot shows while it spins: a ring of dots on the slot's dark tile, the
// bright head running round in just under a second with a fading tail behind it. Every colour
// in it lies between the tile's grey and the accent orange, so a ramp of 64 shades holds it
// exactly.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "families.h"
#include "gif_writer.h"
#include "scenery.h"

namespace quelvar::pictures {
namespace {

constexpr int kFrames = 12;
// A step of the slot's spin animation is 75 ms; the file's own pace is close to it.
constexpr int kDelayCentiseconds = 8;
constexpr int kShades = 64;
// The tile a slot shows where it has no picture, and the accent of the theme.
const QColor kTile(36, 36, 36);
const QColor kAccent("#F5A623");

QColor shade(double t) { return mix(kTile, kAccent, t); }

QImage paint_frame(int frame) {
    QImage image = blank_canvas(kSceneWidth, kSceneHeight, kTile);
    QPainter painter(&image);
    smooth(painter);
    const QPointF centre(kSceneWidth / 2.0, kSceneHeight / 2.0);
    const double ring = 72;
    stroke(painter, circle_path(centre, ring), shade(0.1), 3);
    for (int dot = 0; dot < kFrames; ++dot) {
        // How many places this dot trails the head.
        const int behind = (frame - dot + kFrames) % kFrames;
        const double t = std::max(0.16, 1.0 - behind / 8.0);
        const double angle = -std::numbers::pi / 2 + dot * 2 * std::numbers::pi / kFrames;
        const QPointF at = centre + QPointF(std::cos(angle), std::sin(angle)) * ring;
        painter.fillPath(circle_path(at, 7 + 5 * t), shade(t));
    }
    return image;
}

// Each pixel's place on the ramp from the tile to the accent.
IndexedFrame to_ramp(const QImage& image) {
    const double dr = kAccent.red() - kTile.red(), dg = kAccent.green() - kTile.green(),
                 db = kAccent.blue() - kTile.blue();
    const double span = dr * dr + dg * dg + db * db;
    IndexedFrame indices;
    indices.reserve(static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const double t = ((qRed(row[x]) - kTile.red()) * dr + (qGreen(row[x]) - kTile.green()) * dg +
                              (qBlue(row[x]) - kTile.blue()) * db) /
                             span;
            indices.push_back(static_cast<std::uint8_t>(std::lround(std::clamp(t, 0.0, 1.0) * (kShades - 1))));
        }
    }
    return indices;
}

}  // namespace

void draw_spinner(PictureSink& sink) {
    std::vector<QRgb> palette;
    for (int i = 0; i < kShades; ++i) palette.push_back(shade(static_cast<double>(i) / (kShades - 1)).rgb());
    std::vector<IndexedFrame> frames;
    for (int frame = 0; frame < kFrames; ++frame) frames.push_back(to_ramp(paint_frame(frame)));
    const QSize size(kSceneWidth, kSceneHeight);
    sink.save_bytes("slot_spinner.gif", encode_looping_gif(size, palette, frames, kDelayCentiseconds), size);
}

}  // namespace quelvar::pictures
