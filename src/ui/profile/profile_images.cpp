#include "ui/profile/profile_images.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QRgba64>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/regular_file.h"
#include "core/values.h"
#include "ui/profile/picture_checks.h"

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

namespace pc = picture_checks;

// Pictures come from the game folder and from downloads: a file or a declared size past these
// is refused before a single pixel is decoded, so a hostile header cannot ask for gigabytes.
constexpr std::uintmax_t MAX_IMAGE_FILE_BYTES = std::uintmax_t(32) * 1024 * 1024;
constexpr qint64 MAX_IMAGE_PIXELS = qint64(4096) * 4096;
// What the reader may allocate for one picture, in MiB: the pixel cap at 16 bits a channel. The
// reader keeps one limit for the whole process, so it is set once: set per picture, an icon's
// download on its worker would lower it under a preview decoding on the window's thread.
constexpr int READER_ALLOCATION_LIMIT_MB = 128;
// An icon's decoded RGBA pixels: 1448 pixels square at most.
constexpr qint64 ICON_DECODED_BYTES = qint64(8) * 1024 * 1024;
// Decoded bytes a picture may have for each byte of its file once past a megapixel: a header
// over nothing, whose decoding would cost time and memory for no picture. For a PNG the bytes
// compared are its rows at the header's depth against its image data: deflate packs nothing
// tighter than about a thousand to one, so a flat 1-bit picture passes with its few kilobytes.
// Other formats are judged by the file's size.
constexpr qint64 MAX_EXPANSION = 2048;
constexpr qint64 ALWAYS_ALLOWED_DECODED_BYTES = qint64(4) * 1024 * 1024;
// A PNG's rows at most: those of the pixel cap at 8 bits a channel, RGBA. Past them (16 bits a
// channel at the pixel cap: 128 MiB of rows, inflated, checked twice over, unfiltered, then
// halved to 8 bits) the decoding alone takes about a second of the window's time.
constexpr qint64 MAX_PNG_ROW_BYTES = 4096 * (qint64(4096) * 4 + 1);
// Interlaced rows at 16 bits a sample cost the decoder more for each byte (seven passes gathered
// into rows of twice the bytes, halved to 8 bits after): at the row cap Qt's reader alone takes
// 0.8 to 0.9 s, the checks before it more. Half of them, those of a grey picture at the pixel
// cap, keep such a picture within its second.
constexpr qint64 MAX_INTERLACED_16_BIT_ROW_BYTES = 4096 * (qint64(4096) * 2 + 1);

std::string size_text(QSize size) { return std::to_string(size.width()) + "x" + std::to_string(size.height()); }

// The logical screen a GIF's header declares, or an invalid size.
QSize gif_screen(const QByteArray& bytes) {
    if (bytes.size() < 10) return {};
    const auto* u = reinterpret_cast<const unsigned char*>(bytes.constData());
    return QSize(u[6] | (u[7] << 8), u[8] | (u[9] << 8));
}

std::string too_large_for_an_icon(QSize size) { return "image too large for an icon: " + size_text(size); }

bool past_an_icon(QSize size) { return qint64(size.width()) * size.height() * 4 > ICON_DECODED_BYTES; }

// The refusal of a picture whose header asks for more work than `use` allows; empty when it may
// be decoded. A header that gives no size is refused as an icon. An icon's own bound is what
// its decoding may cost, so the proportion to its bytes is not asked. `packed` is what holds the
// picture (a PNG's image data, else the file) and `unpacked` what it unpacks to (a PNG's rows).
std::string declared_size_refusal(QSize declared, PictureUse use, qint64 packed, qint64 unpacked, bool png) {
    if (!declared.isValid()) return use == PictureUse::icon ? std::string("image size unknown") : std::string();
    const qint64 pixels = qint64(declared.width()) * declared.height();
    if (pixels > MAX_IMAGE_PIXELS) return "image too large: " + size_text(declared);
    if (use == PictureUse::icon) return past_an_icon(declared) ? too_large_for_an_icon(declared) : std::string();
    if (pixels * 4 <= ALWAYS_ALLOWED_DECODED_BYTES) return {};
    if (unpacked > std::max<qint64>(packed, 1) * MAX_EXPANSION) {
        return "image size out of proportion to its " + std::to_string(packed) +
               (png ? " bytes of image data: " : " bytes: ") + size_text(declared);
    }
    return {};
}

void limit(QImageReader& reader) {
    static std::once_flag limited;
    std::call_once(limited, [] { QImageReader::setAllocationLimit(READER_ALLOCATION_LIMIT_MB); });
    // The picture as it is stored: no rotation from camera metadata.
    reader.setAutoTransform(false);
}

// Each of the `count` pixels at `bits` (RGBX64) narrowed to RGBA8888 in the front of the same
// buffer, in Qt's own rounding (QRgba64::red8), transparent where its three samples equal `key`.
// Each pixel is read before its 4 bytes are written, and they land at or before it: no pixel is
// overwritten before it is read. Four pixels at a time where the processor has SSE2.
void narrow_keyed_in_place(uchar* bits, qsizetype count, const std::array<std::uint16_t, 3>& key) {
    const quint64 colour = QRgba64::fromRgba64(key[0], key[1], key[2], 0);
    constexpr quint64 COLOUR_BITS = QRgba64::fromRgba64(0xffff, 0xffff, 0xffff, 0);
    qsizetype at = 0;
#if defined(__SSE2__)
    const __m128i half = _mm_set1_epi16(128);
    const __m128i samples = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xff000000u));
    const __m128i keys = _mm_set_epi16(0, static_cast<short>(key[2]), static_cast<short>(key[1]),
                                       static_cast<short>(key[0]), 0, static_cast<short>(key[2]),
                                       static_cast<short>(key[1]), static_cast<short>(key[0]));
    // (x + 128 - ((x + 128) >> 8)) >> 8 in each lane; the sum saturates where it would pass
    // 65535, which gives the same 255.
    const auto eight_bits = [&](__m128i sixteen) {
        const __m128i sum = _mm_adds_epu16(sixteen, half);
        return _mm_srli_epi16(_mm_sub_epi16(sum, _mm_srli_epi16(sum, 8)), 8);
    };
    // A bit for each of the two pixels whose three samples all equal the key.
    const auto keyed = [&](__m128i sixteen) {
        const int same = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(sixteen, samples), keys));
        return ((same & 0xff) == 0xff ? 1 : 0) | ((same >> 8) == 0xff ? 2 : 0);
    };
    for (; at + 4 <= count; at += 4) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bits + at * 8));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bits + at * 8 + 16));
        const int transparent = keyed(first) | (keyed(second) << 2);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bits + at * 4),
                         _mm_or_si128(_mm_packus_epi16(eight_bits(first), eight_bits(second)), opaque));
        if (transparent == 0) continue;
        for (int i = 0; i < 4; ++i)
            if (transparent & (1 << i)) bits[(at + i) * 4 + 3] = 0;
    }
#endif
    for (; at < count; ++at) {
        quint64 sixteen = 0;
        std::memcpy(&sixteen, bits + at * 8, 8);
        const QRgba64 pixel = QRgba64::fromRgba64(sixteen);
        const uchar eight[4] = {pixel.red8(), pixel.green8(), pixel.blue8(),
                                static_cast<uchar>((sixteen & COLOUR_BITS) == colour ? 0 : 255)};
        std::memcpy(bits + at * 4, eight, 4);
    }
}

// A picture of an RGB PNG of 16 bits a sample handed without its transparent colour (PreparedPng),
// read in 8-bit RGBA with its pixels whose three samples equal `key` transparent; a null picture
// when the reader fails. The key is matched at the picture's own depth: once cut to 8 bits,
// colours that differ in a low byte alone would match it too. The reader fills a buffer of ours,
// and each pixel is narrowed in it, the key tested on the way, into the front of the same buffer,
// which then shrinks: the picture costs what one without a key costs, where a second, 8-bit,
// buffer (or a pass of its own to find the key) would be the decoding's largest cost.
QImage read_keyed(QImageReader& reader, const std::array<std::uint16_t, 3>& key) {
    const QSize size = reader.size();
    const qsizetype width = size.width();
    const qsizetype height = size.height();
    const auto release = [](void* pixels) { std::free(pixels); };
    std::unique_ptr<uchar, decltype(release)> pixels(
        size.isEmpty() ? nullptr : static_cast<uchar*>(std::malloc(static_cast<std::size_t>(width * height * 8))),
        release);
    QImage image;
    if (pixels) image = QImage(pixels.get(), size.width(), size.height(), width * 8, QImage::Format_RGBX64);
    if (!reader.read(&image)) return {};
    if (!pixels || image.constBits() != pixels.get() || image.format() != QImage::Format_RGBX64 ||
        image.bytesPerLine() != width * 8) {
        // The reader made a picture of its own: the colour is set at 16 bits before narrowing.
        image.convertTo(QImage::Format_RGBA64);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgba64*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                QRgba64& pixel = line[x];
                if (pixel.red() == key[0] && pixel.green() == key[1] && pixel.blue() == key[2]) pixel.setAlpha(0);
            }
        }
        image.convertTo(QImage::Format_RGBA8888);
        return image;
    }
    image = QImage();
    uchar* const bits = pixels.get();
    narrow_keyed_in_place(bits, width * height, key);
    void* shrunk = std::realloc(bits, static_cast<std::size_t>(width * height * 4));
    // A shrink that fails leaves the block as it was, larger than needed.
    if (!shrunk) shrunk = bits;
    pixels.release();
    return QImage(static_cast<uchar*>(shrunk), size.width(), size.height(), width * 4, QImage::Format_RGBA8888,
                  release, shrunk);
}

// The decoding of bytes already judged, by the reader of `format` alone; `transparent_rgb_16`
// as PreparedPng gives it.
DecodedImage read_judged(const QByteArray& bytes, const char* format, PictureUse use,
                         const std::optional<std::array<std::uint16_t, 3>>& transparent_rgb_16 = std::nullopt) {
    QBuffer held;
    held.setData(bytes);
    held.open(QIODevice::ReadOnly);
    QImageReader reader(&held, format);
    reader.setAutoDetectImageFormat(false);
    limit(reader);
    QImage image = transparent_rgb_16 ? read_keyed(reader, *transparent_rgb_16) : reader.read();
    if (image.isNull()) {
        const QString reason = reader.errorString();
        return {std::nullopt, reason.isEmpty() ? std::string("cannot identify image file") : reason.toStdString()};
    }
    if (use == PictureUse::icon) {
        if (past_an_icon(image.size())) return {std::nullopt, too_large_for_an_icon(image.size())};
        if (image.width() > ICON_SHOWN_SIDE || image.height() > ICON_SHOWN_SIDE) {
            // A side of at least a pixel: a long thin strip would otherwise scale to nothing.
            const QSize shown = image.size()
                                    .scaled(QSize(ICON_SHOWN_SIDE, ICON_SHOWN_SIDE), Qt::KeepAspectRatio)
                                    .expandedTo(QSize(1, 1));
            image = image.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            if (image.isNull()) return {std::nullopt, "image cannot be scaled to " + size_text(shown)};
        }
    }
    // Converted in its own buffer: a second copy of a full-size picture would be the decoding's
    // largest allocation, alive only until this returns.
    image.convertTo(QImage::Format_RGBA8888);
    return {std::move(image), {}};
}

DecodedImage decode_png(const QByteArray& bytes, PictureUse use) {
    const std::optional<pc::PngSides> sides = pc::png_sides(bytes);
    if (!sides) return {std::nullopt, "image header unreadable"};
    if (sides->width > MAX_IMAGE_PIXELS || sides->height > MAX_IMAGE_PIXELS ||
        sides->width * sides->height > MAX_IMAGE_PIXELS) {
        return {std::nullopt, "image too large: " + std::to_string(sides->width) + "x" + std::to_string(sides->height)};
    }
    const std::optional<pc::PngLayout> png = pc::png_layout(bytes, MAX_IMAGE_PIXELS);
    if (!png) return {std::nullopt, "image header unreadable"};
    const QSize declared(static_cast<int>(png->width), static_cast<int>(png->height));
    if (std::string refusal = declared_size_refusal(declared, use, png->data, png->row_data, true); !refusal.empty())
        return {std::nullopt, refusal};
    if (std::string refusal = pc::png_data_refusal(*png); !refusal.empty()) return {std::nullopt, refusal};
    const qint64 most_rows = png->interlaced && png->depth == 16 ? MAX_INTERLACED_16_BIT_ROW_BYTES : MAX_PNG_ROW_BYTES;
    if (png->row_data > most_rows) {
        return {std::nullopt,
                "image rows too large: " + std::to_string(png->row_data) + " bytes for " + size_text(declared)};
    }
    const pc::PreparedPng prepared = pc::prepare_png(bytes, *png);
    if (!prepared.refusal.empty()) return {std::nullopt, prepared.refusal};
    return read_judged(prepared.bytes, "png", use, prepared.transparent_rgb_16);
}

DecodedImage decode_jpeg(const QByteArray& bytes, PictureUse use) {
    // Even its header is read from what the decoder needs: the reader keeps the metadata before
    // the frame as it reads the header.
    const pc::PreparedJpeg prepared = pc::prepare_jpeg(bytes);
    QSize declared;
    {
        QBuffer held;
        held.setData(prepared.bytes);
        held.open(QIODevice::ReadOnly);
        QImageReader header(&held, "jpeg");
        header.setAutoDetectImageFormat(false);
        limit(header);
        declared = header.size();
    }
    const qint64 unpacked = declared.isValid() ? qint64(declared.width()) * declared.height() * 4 : 0;
    if (std::string refusal = declared_size_refusal(declared, use, bytes.size(), unpacked, false); !refusal.empty())
        return {std::nullopt, refusal};
    const qint64 passes = use == PictureUse::icon ? pc::MAX_ICON_JPEG_BLOCK_PASSES : pc::MAX_JPEG_BLOCK_PASSES;
    if (std::string refusal = pc::jpeg_work_refusal(prepared.work, passes); !refusal.empty())
        return {std::nullopt, refusal};
    return read_judged(prepared.bytes, "jpeg", use);
}

// Only PNG and JPEG pictures are decoded, told by their first bytes whatever the file is
// named: the kinds the program ships, the game and its mods hold and channels serve, each with
// its bounds above. Any other decoder would bring work nothing here bounds: an ICO holds a PNG
// the PNG bounds never see, a GIF's frames and compressed data are not judged, and BMP, the
// PBM family, XBM and XPM are never needed. A GIF whose screen is past its use is named by its
// size first, as any picture is.
DecodedImage decode_held(const QByteArray& bytes, PictureUse use) {
    if (use == PictureUse::icon && bytes.size() > MAX_ICON_FILE_BYTES)
        return {std::nullopt, "image file too large for an icon: " + std::to_string(bytes.size()) + " bytes"};
    switch (pc::picture_kind(bytes)) {
        case pc::PictureKind::png: return decode_png(bytes, use);
        case pc::PictureKind::jpeg: return decode_jpeg(bytes, use);
        case pc::PictureKind::gif: {
            // A GIF decodes onto the logical screen its header declares: a one-pixel frame on a
            // 4096 square screen would decode to the whole screen.
            const QSize screen = gif_screen(bytes);
            const qint64 unpacked = screen.isValid() ? qint64(screen.width()) * screen.height() * 4 : 0;
            if (std::string refusal = declared_size_refusal(screen, use, bytes.size(), unpacked, false);
                !refusal.empty())
                return {std::nullopt, refusal};
            return {std::nullopt, "image format not decoded: GIF (only PNG and JPEG are)"};
        }
        case pc::PictureKind::other: break;
    }
    return {std::nullopt, "image format not decoded: only PNG and JPEG are"};
}

}  // namespace profile_images

DecodedImage decode_rgba(const QString& path, PictureUse use) {
    namespace pi = profile_images;
    // A link is followed; what it leads to must be a plain file (a FIFO would block the reader),
    // and the reader is handed the very file that was judged.
    const files::OpenedFile opened = files::open_regular_file(path.toStdString());
    if (!opened) return {std::nullopt, "No such file: " + path.toStdString()};
    const auto bytes = static_cast<std::uintmax_t>(opened.info.st_size);
    if (bytes > pi::MAX_IMAGE_FILE_BYTES) return {std::nullopt, "image file too large: " + std::to_string(bytes) + " bytes"};
    // Read once and decoded from memory: the checks and the decoding see the same bytes.
    QFile file;
    if (!file.open(opened.fd.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return {std::nullopt, file.errorString().toStdString()};
    // The size it has, and the rest up to the cap only when it grew meanwhile: asking for the cap
    // at once would reserve its 32 MiB for every small picture.
    QByteArray held = file.read(static_cast<qint64>(bytes) + 1);
    if (static_cast<std::uintmax_t>(held.size()) > bytes)
        held += file.read(static_cast<qint64>(pi::MAX_IMAGE_FILE_BYTES) + 1 - held.size());
    if (static_cast<std::uintmax_t>(held.size()) > pi::MAX_IMAGE_FILE_BYTES) {
        return {std::nullopt, "image file too large: " + std::to_string(held.size()) + " bytes"};
    }
    return pi::decode_held(held, use);
}

DecodedImage decode_rgba_bytes(const QByteArray& bytes, PictureUse use) {
    namespace pi = profile_images;
    if (static_cast<std::uintmax_t>(bytes.size()) > pi::MAX_IMAGE_FILE_BYTES) {
        return {std::nullopt, "image file too large: " + std::to_string(bytes.size()) + " bytes"};
    }
    return pi::decode_held(bytes, use);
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

namespace {

// The rounded-rectangle mask over `size` (native pixels) as a greyscale cover, drawn `factor`
// times as large and reduced smoothly; only the part in `area` is drawn. Those pixels equal the
// whole mask's there: each cover pixel comes from its own factor-by-factor block, and the shape
// is drawn at the same place.
QImage rounded_cover(QSize size, int radius, int factor, QRect area) {
    QImage mask(area.width() * factor, area.height() * factor, QImage::Format_Grayscale8);
    if (mask.isNull()) return {};
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255));
        painter.translate(-static_cast<double>(area.x()) * factor, -static_cast<double>(area.y()) * factor);
        const double big_radius = static_cast<double>(radius) * factor;
        painter.drawRoundedRect(QRectF(0, 0, static_cast<double>(size.width()) * factor,
                                       static_cast<double>(size.height()) * factor),
                                big_radius, big_radius);
    }
    return mask.scaled(area.width(), area.height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_Grayscale8);
}

// Multiplies `cover` into the alpha of `out` (RGBA) from `at` on.
void multiply_alpha(QImage& out, const QImage& cover, QPoint at) {
    for (int y = 0; y < cover.height(); ++y) {
        const uchar* mask_line = cover.constScanLine(y);
        uchar* line = out.scanLine(at.y() + y) + 4 * at.x();
        for (int x = 0; x < cover.width(); ++x) {
            uchar& alpha = line[x * 4 + 3];
            alpha = static_cast<uchar>((static_cast<int>(alpha) * mask_line[x]) / 255);
        }
    }
}

}  // namespace

QImage round_corners_in_pixels(const QImage& source, int radius, int factor) {
    const int w = source.width();
    const int h = source.height();
    if (radius <= 0 || w <= 0 || h <= 0 || factor < 1) return source;
    QImage out = source.convertToFormat(QImage::Format_RGBA8888);
    if (out.isNull()) return source;
    // Outside the four corner squares the shape covers every pixel whole: only the corners are
    // drawn large, not a mask of up to sixteen times the picture (a large picture's biggest
    // buffer by far, and a smooth reduction spread over Qt's worker threads).
    // Qt reduces a drawing of twice the size by another route, whose corners differ by a shade
    // from the whole mask's: a picture that large keeps the whole mask, bounded as it is.
    const int side = radius + 1;
    std::vector<QRect> areas;
    if (2 * side > w || 2 * side > h || factor < 3) {
        areas.push_back(QRect(0, 0, w, h));
    } else {
        for (const QPoint corner : {QPoint(0, 0), QPoint(w - side, 0), QPoint(0, h - side), QPoint(w - side, h - side)})
            areas.push_back(QRect(corner, QSize(side, side)));
    }
    for (const QRect& area : areas) {
        const QImage cover = rounded_cover(source.size(), radius, factor, area);
        if (cover.size() != area.size()) return source;
        multiply_alpha(out, cover, area.topLeft());
    }
    return out;
}

QImage round_corners(const QImage& source, QSize logical_size, double corner_radius) {
    if (!(corner_radius > 0)) return source;
    if (source.width() <= 0 || source.height() <= 0 || !logical_size.isValid() || logical_size.width() <= 0)
        return source;
    const int radius = native_corner_radius(corner_radius, source.width(), logical_size.width());
    // The super-sampling follows the whole picture's size, as when the whole mask was drawn.
    return round_corners_in_pixels(source, radius, supersampling_for(source.width(), source.height()));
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
