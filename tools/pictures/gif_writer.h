#pragma once
// Qt reads GIF but cannot write it, so the spinner's animation is encoded here: GIF89a with one
// global palette, full frames of palette indices, LZW-compressed, looping forever.
#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QRgb>
#include <QSize>

namespace quelvar::pictures {

// One frame: `size.width() * size.height()` indices into the palette, row by row.
using IndexedFrame = std::vector<std::uint8_t>;

// `palette` holds 2 to 256 colours (padded with black to a power of two); every index of every
// frame must be below its size. Each frame is shown for `delay_centiseconds`.
QByteArray encode_looping_gif(QSize size, const std::vector<QRgb>& palette, const std::vector<IndexedFrame>& frames,
                              int delay_centiseconds);

}  // namespace quelvar::pictures
