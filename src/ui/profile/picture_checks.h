#pragma once
// What a picture's own bytes tell before a decoder sees them, so that no picture within the caps
// costs more than its use allows: its kind by its first bytes, a PNG's rows and image data
// (inflated once here and handed to the decoder stored, without the chunks the decoder would
// inflate besides), the work a JPEG's scans cost for its size.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include <QByteArray>
#include <QSize>

namespace quelvar::ui::profile::picture_checks {

// The kinds told apart by their first bytes, whatever the file is named.
enum class PictureKind { png, jpeg, gif, other };
PictureKind picture_kind(const QByteArray& bytes);

// A PNG's sides as its header declares them; nothing when the bytes hold no header.
struct PngSides {
    qint64 width = 0;
    qint64 height = 0;
};
std::optional<PngSides> png_sides(const QByteArray& bytes);

// What a PNG's header and chunk lengths tell before anything is inflated: the bytes its rows
// inflate to at the header's depth (without interlacing, the least a picture of that size
// needs; and as the header lays them out, interlaced or not), and the image data (IDAT) it
// carries; its depth and interlacing. Nothing when the bytes are no PNG or its sides are past
// `max_pixels`.
struct PngLayout {
    qint64 width = 0;
    qint64 height = 0;
    int depth = 0;
    bool interlaced = false;
    qint64 row_data = 0;
    qint64 rows = 0;
    qint64 data = 0;
};
std::optional<PngLayout> png_layout(const QByteArray& bytes, qint64 max_pixels);

// The image data as stored is bounded by the rows and deflate's worst case of stored blocks;
// empty when it keeps to the bound, else the refusal.
std::string png_data_refusal(const PngLayout& png);

// Deflate blocks a PNG's image data may hold: any number up to BASE_DEFLATE_BLOCKS, and one more
// for each ROW_BYTES_PER_DEFLATE_BLOCK of its rows. Each block costs its decoding the same
// whatever it holds (a block's code tables are built anew), so millions of empty ones cost
// seconds before a single row.
inline constexpr qint64 BASE_DEFLATE_BLOCKS = 4096;
inline constexpr qint64 ROW_BYTES_PER_DEFLATE_BLOCK = 4096;
qint64 allowed_deflate_blocks(const PngLayout& png);

// A PNG ready for its decoder: the same picture with its image data inflated here, once, and
// stored without compression, so that the decoder only copies it; the chunks that only carry
// text, colour profiles or other metadata are left out (some of them compressed: text, iTXt,
// the ICC profile), those its pixels are made of kept, one of each kind. Or the refusal: data
// inflating past the rows, more deflate blocks than allowed, broken image data or chunks.
// `inflated` and `blocks` count the work done here.
// An RGB picture of 16 bits a sample is handed without its transparent colour (tRNS): given one,
// the decoder makes a picture of four samples a pixel and fills its rows with the file's three,
// so its colours come out shuffled and a quarter of each row unwritten. Without it the pixels
// come right, and the colour, given in `transparent_rgb_16`, is for the caller to apply.
struct PreparedPng {
    QByteArray bytes;
    std::string refusal;
    qint64 inflated = 0;
    qint64 blocks = 0;
    std::optional<std::array<std::uint16_t, 3>> transparent_rgb_16;
};
PreparedPng prepare_png(const QByteArray& bytes, const PngLayout& png);

// Scans a JPEG may have, whatever its size.
inline constexpr int MAX_JPEG_SCANS = 100;
// Block passes a JPEG's decoding may take (each scan's blocks, counted over the components it
// holds, the final pass over every block of the picture, and its scans' data, a progressive
// byte as a pass, a sequential one as a quarter): the window's pictures (about 80 ns a pass
// here, so well within a second), and the icons, which are smaller and decoded for a whole
// leaderboard. A progressive picture of the pixel cap in libjpeg's 10 scans takes 2.5 million
// passes (4.5 at full colour resolution) and its data: 5.5 to 7.5 MB of it as a preview;
// sequential, 0.8 to 1.6 million passes and up to the file cap.
inline constexpr qint64 MAX_JPEG_BLOCK_PASSES = qint64(10) * 1000 * 1000;
inline constexpr qint64 MAX_ICON_JPEG_BLOCK_PASSES = qint64(2500) * 1000;

// What a JPEG's markers tell, walked as its decoder reads them, up to its end or one scan past
// MAX_JPEG_SCANS: its scans, its segments (each costing a block pass, kept or left out),
// whether its frame is arithmetic-coded, and the block passes its frame, segments, scans and
// their data cost.
struct JpegWork {
    int scans = 0;
    qint64 segments = 0;
    bool arithmetic = false;
    qint64 block_passes = 0;
    QSize size;
};
JpegWork jpeg_work(const QByteArray& bytes);

// A JPEG ready for its decoder: the same picture rebuilt from the segments its pixels are made
// of (the tables, the restart interval, the frame, the scans with their data, the end) and,
// before them, JFIF's APP0 and Adobe's APP14 where they tell its colours; comments, every
// other application segment, fill and stray bytes, and anything after the end are left out.
// `work` is the walk's, as jpeg_work counts it.
struct PreparedJpeg {
    QByteArray bytes;
    JpegWork work;
};
PreparedJpeg prepare_jpeg(const QByteArray& bytes);

// Empty when a JPEG is Huffman-coded and its scans keep to MAX_JPEG_SCANS and
// `max_block_passes`, else the refusal.
std::string jpeg_work_refusal(const JpegWork& work, qint64 max_block_passes);

}  // namespace quelvar::ui::profile::picture_checks
