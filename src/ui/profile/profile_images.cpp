#include "ui/profile/profile_images.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

#include <zlib.h>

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

std::string size_text(QSize size) { return std::to_string(size.width()) + "x" + std::to_string(size.height()); }

std::uint32_t big_endian(const char* at) {
    const auto* u = reinterpret_cast<const unsigned char*>(at);
    return (std::uint32_t(u[0]) << 24) | (std::uint32_t(u[1]) << 16) | (std::uint32_t(u[2]) << 8) | u[3];
}

// What a PNG's header and chunk lengths tell before anything is inflated: its size, the bytes
// its rows inflate to at the header's depth (without interlacing, the least a picture of that
// size needs; and as the header lays them out, interlaced or not), and the image data (IDAT) it
// carries.
struct PngLayout {
    qint64 width = 0;
    qint64 height = 0;
    qint64 row_data = 0;
    qint64 rows = 0;
    qint64 data = 0;
};

// One chunk of a PNG: its type, the length it declares and as much of its data as the bytes hold.
struct PngChunk {
    std::string_view type;
    qint64 length = 0;
    std::string_view data;
};

// Calls `visit` with each chunk after the signature, in order, up to IEND or the end of the
// bytes, until it answers false.
template <typename Visit>
void for_each_png_chunk(std::string_view all, std::size_t at, Visit&& visit) {
    while (at + 12 <= all.size()) {
        PngChunk chunk{all.substr(at + 4, 4), big_endian(all.data() + at), {}};
        chunk.data = all.substr(at + 8, static_cast<std::size_t>(chunk.length));
        if (chunk.type == "IEND" || !visit(chunk)) return;
        at += 12 + static_cast<std::size_t>(chunk.length);
    }
}

// The bytes of `height` rows of `width` pixels at `bits` a pixel, each after its filter byte.
qint64 filtered_rows(qint64 width, qint64 height, qint64 bits) {
    return width == 0 || height == 0 ? 0 : height * ((width * bits + 7) / 8 + 1);
}

// Nothing when the bytes are no PNG or its sides are past the pixel cap (the declared size
// refuses those).
std::optional<PngLayout> png_layout(const QByteArray& bytes) {
    constexpr std::string_view SIGNATURE = "\x89PNG\r\n\x1a\n";
    const std::string_view all(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (!all.starts_with(SIGNATURE) || all.size() < SIGNATURE.size() + 8 + 13) return std::nullopt;
    const std::size_t at = SIGNATURE.size();
    if (all.substr(at + 4, 4) != "IHDR") return std::nullopt;
    PngLayout png;
    png.width = big_endian(all.data() + at + 8);
    png.height = big_endian(all.data() + at + 12);
    const int depth = static_cast<unsigned char>(all[at + 16]);
    const int colour = static_cast<unsigned char>(all[at + 17]);
    const bool interlaced = all[at + 20] == 1;
    const int channels = colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
    // Each side alone first: two sides of up to 2^32 - 1 would overflow their product.
    if (png.width <= 0 || png.height <= 0 || png.width > MAX_IMAGE_PIXELS || png.height > MAX_IMAGE_PIXELS ||
        png.width * png.height > MAX_IMAGE_PIXELS)
        return std::nullopt;
    const qint64 bits = qint64(channels) * std::max(depth, 1);
    png.row_data = filtered_rows(png.width, png.height, bits);
    png.rows = png.row_data;
    if (interlaced) {
        // The seven passes of Adam7, each its own rows: first column and row, then their steps.
        constexpr int PASSES[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                      {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
        png.rows = 0;
        for (const auto& pass : PASSES) {
            png.rows += filtered_rows((png.width - pass[0] + pass[2] - 1) / pass[2],
                                      (png.height - pass[1] + pass[3] - 1) / pass[3], bits);
        }
    }
    for_each_png_chunk(all, at, [&](const PngChunk& chunk) {
        if (chunk.type == "IDAT") png.data += chunk.length;
        return true;
    });
    return png;
}

// For a PNG, before anything is inflated: the image data as stored is bounded by the rows
// (interlacing adds a few bytes a row) and deflate's worst case of stored blocks; anything past
// that is refused. Empty when it keeps to the bound.
std::string png_data_refusal(const PngLayout& png) {
    const qint64 rows = png.row_data + 7 * (png.height + 8) * 2;
    const qint64 allowed = rows + rows / 8 + 1024;
    if (png.data <= allowed) return {};
    return "image data too large for its size: " + std::to_string(png.data) + " bytes for " +
           std::to_string(png.width) + "x" + std::to_string(png.height);
}

// The scratch the counting inflates into.
constexpr std::size_t INFLATE_SCRATCH_BYTES = 64 * 1024;

// For a PNG: the decoder inflates the image data to its end, past the last row too, before it
// returns, so a picture whose stored data keeps to its size can still carry a gigabyte of zeros
// to inflate. The data is inflated here into a scratch buffer, chunk after chunk as the decoder
// reads it, and counted; the count stops one byte past the rows, where the refusal is certain.
// A stream that ends early, breaks or runs out before its end is the decoder's to judge, as it
// inflates no more of it than was counted. Empty when the data keeps to the rows.
std::string png_inflated_refusal(const QByteArray& bytes, const PngLayout& png) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return {};
    std::vector<Bytef> scratch(INFLATE_SCRATCH_BYTES);
    qint64 inflated = 0;
    const std::string_view all(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    for_each_png_chunk(all, 8, [&](const PngChunk& chunk) {
        if (chunk.type != "IDAT") return true;
        // The data lives in `bytes`, which zlib only reads.
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data.data()));
        stream.avail_in = static_cast<uInt>(chunk.data.size());
        for (;;) {
            const auto room = static_cast<uInt>(std::min<qint64>(scratch.size(), png.rows - inflated + 1));
            stream.next_out = scratch.data();
            stream.avail_out = room;
            const int status = inflate(&stream, Z_NO_FLUSH);
            inflated += room - stream.avail_out;
            if (inflated > png.rows || status == Z_STREAM_END) return false;
            // The chunk's data is used up: the stream goes on in the next one.
            if (status == Z_BUF_ERROR || (status == Z_OK && stream.avail_in == 0 && stream.avail_out > 0)) return true;
            if (status != Z_OK) return false;
        }
    });
    inflateEnd(&stream);
    if (inflated <= png.rows) return {};
    return "image data inflates past its rows: more than " + std::to_string(png.rows) + " bytes for " +
           std::to_string(png.width) + "x" + std::to_string(png.height);
}

// Scans a JPEG may have. The decoder works through the whole picture for every scan, however few
// bytes it holds, so its time grows with their number: a thousand repeated scans in 25 KB keep a
// 1448 square icon decoding for two seconds. libjpeg's progressive script writes 10 scans for a
// colour picture (6 for grey, 18 for four channels); the report that made this attack known
// (libjpeg-turbo and Mozilla, 2016) sees no real picture needing more than 100.
constexpr int MAX_JPEG_SCANS = 100;

// The scans of a JPEG as its decoder meets them up to the end of the picture, counted up to one
// past `most`. Markers are found as the decoder's reader finds them: stray bytes before a marker
// and 0xFF fill bytes are passed over, 0xFF00 (a stuffed 0xFF of scan data) and the restart
// markers belong to the scan, and each other segment is passed by its length, so a marker inside
// metadata (an embedded thumbnail's) is not counted.
int jpeg_scans(std::string_view all, int most) {
    std::size_t at = 2;
    int scans = 0;
    while (scans <= most) {
        at = all.find('\xff', at);
        if (at == std::string_view::npos) break;
        while (at < all.size() && all[at] == '\xff') ++at;
        if (at >= all.size()) break;
        const auto code = static_cast<unsigned char>(all[at++]);
        if (code == 0x00 || code == 0x01 || (code >= 0xd0 && code <= 0xd7)) continue;
        // The end of the picture; a second start is an error to the decoder.
        if (code == 0xd9 || code == 0xd8 || at + 2 > all.size()) break;
        const std::size_t length = (std::size_t(static_cast<unsigned char>(all[at])) << 8) |
                                   static_cast<unsigned char>(all[at + 1]);
        if (length < 2) break;
        if (code == 0xda) ++scans;
        at += length;
    }
    return scans;
}

// What the picture's own bytes tell before decoding: image data inflating past its rows, a JPEG
// with more scans than encoders write. Empty when neither.
std::string content_refusal(const QByteArray& bytes, const std::optional<PngLayout>& png) {
    if (png) return png_inflated_refusal(bytes, *png);
    const std::string_view all(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (all.starts_with("\xff\xd8") && jpeg_scans(all, MAX_JPEG_SCANS) > MAX_JPEG_SCANS) {
        return "image has more than " + std::to_string(MAX_JPEG_SCANS) + " scans";
    }
    return {};
}

// The size the decoding fills. The reader sizes a GIF by its first frame, yet paints every frame
// onto the logical screen its header declares: a one-pixel frame on a 4096 square screen decodes
// to the whole screen.
QSize declared_size(const QImageReader& reader, const QByteArray& bytes) {
    QSize size = reader.size();
    if ((bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a")) && bytes.size() >= 10) {
        const auto* u = reinterpret_cast<const unsigned char*>(bytes.constData());
        const QSize screen(u[6] | (u[7] << 8), u[8] | (u[9] << 8));
        size = size.isValid() ? size.expandedTo(screen) : screen;
    }
    return size;
}

std::string too_large_for_an_icon(QSize size) { return "image too large for an icon: " + size_text(size); }

bool past_an_icon(QSize size) { return qint64(size.width()) * size.height() * 4 > ICON_DECODED_BYTES; }

// The refusal of a picture whose header asks for more work than `use` allows; empty when it may
// be decoded. A header the reader cannot size is left to the decoding unless it is an icon. An
// icon's own bound is what its decoding may cost, so the proportion to its bytes is not asked.
std::string declared_size_refusal(const QImageReader& reader, const QByteArray& bytes, PictureUse use,
                                  const std::optional<PngLayout>& png) {
    const QSize declared = declared_size(reader, bytes);
    if (!declared.isValid()) return use == PictureUse::icon ? std::string("image size unknown") : std::string();
    const qint64 pixels = qint64(declared.width()) * declared.height();
    if (pixels > MAX_IMAGE_PIXELS) return "image too large: " + size_text(declared);
    if (use == PictureUse::icon) return past_an_icon(declared) ? too_large_for_an_icon(declared) : std::string();
    const qint64 decoded = pixels * 4;
    if (decoded <= ALWAYS_ALLOWED_DECODED_BYTES) return {};
    const qint64 packed = png ? png->data : bytes.size();
    const qint64 unpacked = png ? png->row_data : decoded;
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

// One attempt with `reader` over `bytes`: the refusal, the reader's error or the picture.
// `content` keeps what the bytes themselves told, for a second attempt over the same bytes.
DecodedImage read_bounded(QImageReader& reader, const QByteArray& bytes, PictureUse use,
                          std::optional<std::string>& content) {
    limit(reader);
    const std::optional<PngLayout> png = png_layout(bytes);
    if (std::string refusal = declared_size_refusal(reader, bytes, use, png); !refusal.empty()) {
        return {std::nullopt, refusal};
    }
    if (png) {
        if (std::string refusal = png_data_refusal(*png); !refusal.empty()) return {std::nullopt, refusal};
    }
    if (!content) content = content_refusal(bytes, png);
    if (!content->empty()) return {std::nullopt, *content};
    QImage image = reader.read();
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

DecodedImage decode_held(const QByteArray& bytes, PictureUse use, const char* format) {
    QBuffer held;
    held.setData(bytes);
    held.open(QIODevice::ReadOnly);
    std::optional<std::string> content;
    // The shipped pictures are PNG files: read as such, guessing the format from the content
    // would load every image plugin installed on the way to the first window.
    if (format != nullptr) {
        QImageReader named(&held, format);
        named.setAutoDetectImageFormat(false);
        DecodedImage decoded = read_bounded(named, bytes, use, content);
        if (decoded.image || decoded.error.starts_with("image ")) return decoded;
        held.seek(0);
    }
    QImageReader reader(&held);
    return read_bounded(reader, bytes, use, content);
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
    const bool png = path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive);
    return pi::decode_held(held, use, png ? "png" : nullptr);
}

DecodedImage decode_rgba_bytes(const QByteArray& bytes, PictureUse use, const char* format) {
    namespace pi = profile_images;
    if (static_cast<std::uintmax_t>(bytes.size()) > pi::MAX_IMAGE_FILE_BYTES) {
        return {std::nullopt, "image file too large: " + std::to_string(bytes.size()) + " bytes"};
    }
    return pi::decode_held(bytes, use, format);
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
