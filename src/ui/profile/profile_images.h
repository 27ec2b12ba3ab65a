#pragma once
// Picture work for avatars and insignia: decoding to RGBA, shrinking, rounded corners baked into
// the alpha channel, the placeholder badge. Pure image operations on QImage, safe without a
// screen; the application object decides which file to read and what to log.
#include <optional>
#include <string>

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace quelvar::ui::profile {

// A picture for the themed widgets: its native pixels (used for the light and the dark look
// alike) and the logical size it is shown at; the widget scales it to the UI scale itself, so
// a high-resolution picture keeps its sharpness on a dense display.
struct ThemedImage {
    QImage image;
    QSize size;
    // The picture at the logical size times `scale`, for a display of `device_pixel_ratio`.
    QPixmap pixmap(double scale = 1.0, double device_pixel_ratio = 1.0) const;
};

// What a picture is for, and so how much decoding it may cost: a shipped picture or one from the
// game folder may be large; a channel icon (downloaded, cached in the user folder) decodes within
// 8 MiB of RGBA, and one bigger than it is ever shown is kept at ICON_SHOWN_SIDE.
enum class PictureUse { any, icon };
// The largest an icon is shown, in device pixels: the profile panel's 100 logical pixels at a
// scale of 2.5 on a display of density 2. Channels serve their icons at up to 800 pixels a side,
// and a leaderboard holds one for each of its rows.
inline constexpr int ICON_SHOWN_SIDE = 512;
// The largest icon file: an icon's 8 MiB of pixels stored without compression, more than any
// download brings (those keep to 2 MiB). A larger file is work for the decoder past any icon.
inline constexpr qint64 MAX_ICON_FILE_BYTES = qint64(8) * 1024 * 1024;

// The decoded picture in 8-bit RGBA, or the reader's error text; at its native size, except an
// icon larger than ICON_SHOWN_SIDE a side, which comes scaled down to fit it (its aspect kept).
// Only PNG and JPEG are decoded, told by their content whatever the file's name. A picture
// whose header asks for more than its use allows, or for far more pixels than its bytes can
// hold, or whose compressed data is far more than its size needs, or inflates past the rows its
// size needs or in more deflate blocks than they need, or a JPEG whose scans cost more than its
// use allows or that is arithmetic-coded, is refused before decoding (picture_checks.h).
struct DecodedImage {
    std::optional<QImage> image;
    std::string error;
};
DecodedImage decode_rgba(const QString& path, PictureUse use = PictureUse::any);
// The same for a picture held in memory (a download).
DecodedImage decode_rgba_bytes(const QByteArray& bytes, PictureUse use);

// The picture shrunk by an integer factor (each side the larger of 1 and side / factor, cut to
// an integer) with smooth resampling; a factor of 1 or less keeps it as it is.
QImage shrink_by_subsample(const QImage& image, int subsample);

// A corner radius in logical units turned into native pixels by the width ratio alone, halves
// going to the even integer.
int native_corner_radius(double corner_radius, int native_width, int logical_width);

// The source with rounded corners: an anti-aliased rounded-rectangle mask (drawn at 4x4
// super-sampling and shrunk) multiplied into its alpha, so that already transparent pixels stay
// so. The source itself comes back when the radius, the logical width or the picture is empty.
QImage round_corners(const QImage& source, QSize logical_size, double corner_radius);

// The same with the radius in the source's own pixels and the mask drawn `factor` times as
// large; the source comes back for a radius or a picture of 0.
QImage round_corners_in_pixels(const QImage& source, int radius, int factor);

// A transparent RGBA image of `size` holding a rounded rectangle (radius 6 pixels) filled with
// `fill` and outlined 1 pixel wide with `outline`: the stand-in for a missing insignia.
QImage placeholder_badge(QSize size, const QColor& fill, const QColor& outline);

// A fully transparent RGBA image of `size` (at least 1 by 1).
QImage transparent_image(QSize size);

}  // namespace quelvar::ui::profile
