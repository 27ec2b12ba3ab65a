// Pictures that cost far more to decode than they are worth: image data that inflates far past
// what the declared size can hold or takes millions of deflate blocks, compressed chunks beside
// it, a JPEG of many scans over a large picture, a container holding a PNG, formats nothing here
// bounds, a tiny file declaring a huge canvas, an icon past an icon's pixels. Each is refused from its header and chunk
// lengths, without inflating a byte; pictures at the edge of each bound (uncompressed rows, a huge plain colour, an
// icon's largest size) still decode, and an icon larger than it is ever shown comes scaled down. An icon decoding on a
// worker leaves a large picture on another thread its own bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>

#include "fixtures/hostile_pictures.h"
#include "fixtures/qt_app.h"
#include "fixtures/stderr_capture.h"
#include "fixtures/temp_dir.h"
#include "ui/profile/picture_checks.h"
#include "ui/profile/profile_images.h"
#include "unit/ui/profile/hostile_picture_cases.h"

namespace test_hostile_picture {

using quelvar::testing::gif_of_a_huge_screen;
using quelvar::testing::interlaced_png;
using quelvar::testing::jpeg_repeating_last_scan;
using quelvar::testing::data_inflating_past_rows;
using quelvar::testing::png_inflating_to;
using quelvar::testing::png_over_stream;
using quelvar::testing::progressive_jpeg;

class HostilePicture : public ::testing::Test {
protected:
    void SetUp() override { quelvar::testing::ensure_qapplication(); }
};

TEST_F(HostilePicture, EachIsRefusedFromItsHeaderOrDecodedWithinItsUse) {
    const QByteArray avatar = encoded(noise(88, 88, QImage::Format_RGB32), "JPEG", 90);
    const QByteArray inflating = png_inflating_to(32 * 1024 * 1024);
    // A header whose two sides, each near 2^32, overflow their product.
    QByteArray vast = encoded(plain(2, 2), "PNG");
    vast.replace(16, 8, QByteArray("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x06", 8));
    const std::vector<Picture> cases = {
        // 32 MiB of zeros behind 64 rows: about 32 KB of data for rows that take 16 KB unpacked.
        {"data inflating past its rows", inflating, PictureUse::any, {}, "image data too large"},
        {"data inflating past its rows, as an icon", inflating, PictureUse::icon, {}, "image data too large"},
        {"its rows and no more", png_inflating_to(64 * 257), PictureUse::icon, QSize(64, 64), ""},
        // Stored without compression: the most data real rows need, at 8 and 16 bits.
        {"uncompressed rows", encoded(noise(64, 64, QImage::Format_RGBA8888), "PNG", 100), PictureUse::icon,
         QSize(64, 64), ""},
        {"uncompressed 16-bit rows", encoded(noise(64, 64, QImage::Format_RGBA64), "PNG", 100), PictureUse::icon,
         QSize(64, 64), ""},
        {"43-byte GIF of a 4096 screen", gif_of_a_huge_screen(), PictureUse::any, {}, "out of proportion"},
        {"43-byte GIF of a 4096 screen, as an icon", gif_of_a_huge_screen(), PictureUse::icon, {},
         "too large for an icon"},
        // A plain colour packs about a thousand to one, and is still a picture.
        {"2048 square of one colour", encoded(plain(2048, 2048), "PNG"), PictureUse::any, QSize(2048, 2048), ""},
        // A header over almost nothing: 64 MiB of rows from 100 bytes of image data.
        {"4096 square PNG over 100 bytes", png_declaring_over(4096, 4096, 100), PictureUse::any, {},
         "out of proportion"},
        // An icon within its 8 MiB of pixels decodes, kept at the largest size it is shown.
        {"600 wide icon", encoded(plain(600, 40), "PNG"), PictureUse::icon, QSize(512, 34), ""},
        {"600 wide picture", encoded(plain(600, 40), "PNG"), PictureUse::any, QSize(600, 40), ""},
        {"512 square icon", encoded(noise(512, 512, QImage::Format_RGB32), "JPEG", 80), PictureUse::icon,
         QSize(512, 512), ""},
        {"800 square icon", encoded(noise(800, 800, QImage::Format_RGB32), "JPEG", 90), PictureUse::icon,
         QSize(512, 512), ""},
        {"1448 square icon", encoded(plain(1448, 1448), "PNG"), PictureUse::icon, QSize(512, 512), ""},
        {"1449 square icon", encoded(plain(1449, 1449), "PNG"), PictureUse::icon, {}, "too large for an icon"},
        {"a strip 8000 wide as an icon", encoded(plain(8000, 2), "PNG"), PictureUse::icon, QSize(512, 1), ""},
        {"a channel's avatar", avatar, PictureUse::icon, QSize(88, 88), ""},
        {"sides of 2^32 - 1 and 2^32 - 250", vast, PictureUse::any, {}, ""},
    };
    ASSERT_EQ(gif_of_a_huge_screen().size(), 43);
    // A cached icon is named ".img" whatever it holds.
    expect_each_decoded_or_refused(cases, "picture.img");
}

// A decoder inflates a PNG's image data to its end, past the last row too: a picture whose stored
// data keeps to its size can carry gigabytes of zeros to inflate, seconds of the window's time.
// Data inflating past the rows its header lays out is refused; rows to the last byte decode, in
// one IDAT chunk or in many, interlaced or not.
TEST(PictureFault, ImageDataInflatingPastItsRowsIsRefusedBeforeItIsDecoded) {
    quelvar::testing::ensure_qapplication();
    // Odd sides: each pass of the interlacing has rows of its own width.
    const QImage odd = noise(61, 37, QImage::Format_RGBA8888);
    const char* past = "image data inflates past its rows";
    // Stored in 65 KB, well within what the rows of a 1024 square icon may take stored.
    const QByteArray icon = data_inflating_past_rows(1024, 1024, 64 * MiB);
    const QByteArray preview = data_inflating_past_rows(4096, 4096, 16 * MiB);
    const std::vector<Picture> pictures = {
        {"icon inflating 64 MiB past its rows", png_over_stream(1024, 1024, icon), PictureUse::icon, {}, past},
        {"the same in IDAT chunks of a byte", png_over_stream(1024, 1024, icon, false, 1), PictureUse::icon, {}, past},
        {"preview 4096 square inflating 16 MiB past its rows", png_over_stream(4096, 4096, preview), PictureUse::any,
         {}, past},
        {"the same in IDAT chunks of 4 KB", png_over_stream(4096, 4096, preview, false, 4096), PictureUse::any, {},
         past},
        {"interlaced icon inflating 64 MiB past its rows",
         interlaced_png(plain(1024, 1024), 64 * MiB, 4096), PictureUse::icon, {}, past},
        {"its rows and no more", png_over_stream(61, 37, data_inflating_past_rows(61, 37, 0)), PictureUse::icon,
         QSize(61, 37)},
        {"its rows and a byte more", png_over_stream(61, 37, data_inflating_past_rows(61, 37, 1)), PictureUse::icon,
         {}, past},
        {"interlaced, its rows and no more", interlaced_png(odd), PictureUse::icon, QSize(61, 37)},
        {"interlaced, in IDAT chunks of 5 bytes", interlaced_png(odd, 0, 5), PictureUse::icon, QSize(61, 37)},
        {"interlaced, its rows and a byte more", interlaced_png(odd, 1), PictureUse::icon, {}, past},
    };
    expect_each_decoded_or_refused(pictures, "preview.png");
}

// A JPEG decoder works through the whole picture for each scan, however few bytes it holds: a
// thousand repeated scans in 25 KB keep a 1448 square icon decoding for seconds. Past 100 scans a
// JPEG is refused; the scans are those its decoder meets: restart markers, fill and stuffed bytes
// in a scan end nothing, scan headers inside metadata or after the end of the picture are none.
TEST(PictureFault, AJpegWithMoreScansThanEncodersWriteIsRefused) {
    quelvar::testing::ensure_qapplication();
    const QByteArray scan_header = QByteArray("\xFF\xDA", 2);
    const QByteArray ten = progressive_jpeg(noise(64, 48, QImage::Format_RGB32));
    ASSERT_EQ(ten.count(scan_header), 10);
    // Noise stuffs a zero after many a 0xFF of its scans' data.
    ASSERT_GT(ten.count(QByteArray("\xFF\x00", 2)), 0);
    const QByteArray icon = quelvar::testing::jpeg_of_a_thousand_scans();
    ASSERT_EQ(icon.count(scan_header), 1000);
    ASSERT_LT(icon.size(), 40000);
    // A comment holding 200 scan headers after the start of the picture, and 200 scans after its end.
    QByteArray headers;
    for (int i = 0; i < 200; ++i) headers += scan_header + QByteArray("\x00\x08\x01\x01\x00\x00\x3F\x00", 8);
    QByteArray comment("\xFF\xFE\x00\x00", 4);
    qToBigEndian<quint16>(static_cast<quint16>(headers.size() + 2), comment.data() + 2);
    const QByteArray commented = ten.left(2) + comment + headers + ten.mid(2);
    const QByteArray trailing = ten + jpeg_repeating_last_scan(ten, 200).mid(ten.size() - 2);
    const char* scans = "image has more than 100 scans";
    const std::vector<Picture> pictures = {
        {"1448 square icon of 1000 scans", icon, PictureUse::icon, {}, scans},
        {"the same as a preview", icon, PictureUse::any, {}, scans},
        {"100 scans", jpeg_repeating_last_scan(ten, 90), PictureUse::icon, QSize(64, 48)},
        {"101 scans", jpeg_repeating_last_scan(ten, 91), PictureUse::icon, {}, scans},
        // Read as a segment, the restart marker would take the next scan's header for its length.
        {"101 scans, each repeat after a restart marker and fill bytes",
         jpeg_repeating_last_scan(ten, 91, QByteArray("\xFF\xD0\xFF\xFF", 4)), PictureUse::icon, {}, scans},
        {"10 scans after a comment of 200 scan headers", commented, PictureUse::icon, QSize(64, 48)},
        {"10 scans and 200 after the end of the picture", trailing, PictureUse::icon, QSize(64, 48)},
    };
    expect_each_decoded_or_refused(pictures, "icon.jpg");
}

// The pictures channels and mods serve, at the sizes and in the kinds decoded before these
// bounds: a 16-bit, an interlaced and a progressive icon, flat previews at the pixel cap.
TEST(PictureFault, PicturesOfEveryUsualKindStillDecode) {
    quelvar::testing::ensure_qapplication();
    QImage deep(1024, 1024, QImage::Format_RGBA64);
    deep.fill(QColor(30, 90, 160));
    const std::vector<Picture> pictures = {
        {"16-bit 1024 square icon", encoded(deep, "PNG"), PictureUse::icon, QSize(512, 512)},
        {"interlaced 1024 square icon", interlaced_png(noise(1024, 1024, QImage::Format_RGBA8888)), PictureUse::icon,
         QSize(512, 512)},
        {"progressive 1448 square icon", progressive_jpeg(noise(1448, 1448, QImage::Format_RGB32)),
         PictureUse::icon, QSize(512, 512)},
        {"flat 4096 square preview", encoded(plain(4096, 4096), "PNG"), PictureUse::any, QSize(4096, 4096)},
        {"flat interlaced 4096 square preview", interlaced_png(plain(4096, 4096)), PictureUse::any, QSize(4096, 4096)},
    };
    expect_each_decoded_or_refused(pictures, "picture.img");
}


// What the decoder is handed for a PNG, read back from the bytes it is handed: its chunk types,
// whether its image data is all stored (the decoder only copies it), and the work done before.
struct Handed {
    std::vector<std::string> types;
    // Each chunk's data but the image data's.
    std::vector<QByteArray> data;
    bool stored_only = true;
    qint64 inflated = 0;
    qint64 blocks = 0;
    std::string refusal;
};

Handed handed_to_decoder(const QByteArray& png) {
    Handed handed;
    const std::optional<checks::PngLayout> layout = checks::png_layout(png, qint64(4096) * 4096);
    if (!layout) {
        handed.refusal = "no layout";
        return handed;
    }
    const checks::PreparedPng prepared = checks::prepare_png(png, *layout);
    handed.inflated = prepared.inflated;
    handed.blocks = prepared.blocks;
    handed.refusal = prepared.refusal;
    QByteArray data;
    for (qsizetype at = 8; at + 12 <= prepared.bytes.size();) {
        const qsizetype length = qFromBigEndian<quint32>(prepared.bytes.constData() + at);
        handed.types.push_back(prepared.bytes.mid(at + 4, 4).toStdString());
        const bool idat = handed.types.back() == "IDAT";
        if (idat) data += prepared.bytes.mid(at + 8, length);
        handed.data.push_back(idat ? QByteArray() : prepared.bytes.mid(at + 8, length));
        at += 12 + length;
    }
    // zlib's two bytes, then blocks: each a stored one (type 0), to the last.
    for (qsizetype at = 2; at + 5 <= data.size();) {
        const auto head = static_cast<quint8>(data[at]);
        if (((head >> 1) & 3) != 0) handed.stored_only = false;
        if (!handed.stored_only || (head & 1) != 0) break;
        at += 5 + qFromLittleEndian<quint16>(data.constData() + at + 1);
    }
    return handed;
}

bool holds(const std::vector<std::string>& types, const std::string& type) {
    return std::find(types.begin(), types.end(), type) != types.end();
}

// A decoder inflates a PNG's compressed text (zTXt, iTXt) and ICC profile (iCCP) chunks
// wherever they are, each to megabytes: 999 of them cost half a minute in a 7 MB file. The
// decoder is handed none of them, nor its image data compressed; the picture still decodes, to
// the same pixels.
TEST(PictureFault, CompressedTextAndProfileChunksAreLeftOutAndThePictureStillDecodes) {
    quelvar::testing::ensure_qapplication();
    using quelvar::testing::compressed_chunks;
    using quelvar::testing::png_inserting;
    const QImage small = noise(64, 64, QImage::Format_RGBA8888);
    QImage large(1024, 1024, QImage::Format_RGBA8888);
    large.fill(QColor(200, 120, 40));
    const QByteArray small_png = encoded(small, "PNG");
    const QByteArray large_png = encoded(large, "PNG");
    constexpr qint64 SEVEN_MIB = 7 * MiB;
    struct Row {
        const char* name;
        QByteArray bytes;
        PictureUse use;
        QImage shows;
    };
    const std::vector<Row> rows = {
        {"40 zTXt chunks of 7 MiB before the image data",
         png_inserting(small_png, compressed_chunks("zTXt", 40, SEVEN_MIB), {}), PictureUse::any, small},
        {"40 zTXt chunks of 7 MiB after the image data",
         png_inserting(small_png, {}, compressed_chunks("zTXt", 40, SEVEN_MIB)), PictureUse::any, small},
        {"40 iTXt chunks before and 40 after",
         png_inserting(small_png, compressed_chunks("iTXt", 40, SEVEN_MIB), compressed_chunks("iTXt", 40, SEVEN_MIB)),
         PictureUse::any, small},
        {"an ICC profile of 7 MiB", png_inserting(small_png, compressed_chunks("iCCP", 1, SEVEN_MIB), {}),
         PictureUse::any, small},
        {"1024 square icon, 200 zTXt before and iTXt after",
         png_inserting(large_png, compressed_chunks("zTXt", 100, SEVEN_MIB), compressed_chunks("iTXt", 100, SEVEN_MIB)),
         PictureUse::icon, large.scaled(512, 512, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)},
    };
    quelvar::testing::TempDir dir;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Handed handed = handed_to_decoder(row.bytes);
        EXPECT_EQ(handed.refusal, "");
        for (const char* compressed : {"zTXt", "iTXt", "iCCP"})
            EXPECT_FALSE(holds(handed.types, compressed)) << compressed;
        EXPECT_TRUE(handed.stored_only);
        const fs::path file = dir.path() / "preview.png";
        quelvar::testing::write_file(file, row.bytes.toStdString());
        for (const images::DecodedImage& decoded : {images::decode_rgba(QString::fromStdString(file.string()), row.use),
                                                    images::decode_rgba_bytes(row.bytes, row.use)}) {
            ASSERT_TRUE(decoded.image) << decoded.error;
            EXPECT_EQ(*decoded.image, row.shows.convertToFormat(QImage::Format_RGBA8888));
        }
    }
}

// Only PNG and JPEG are decoded, told by their first bytes whatever the file's name: an ICO
// holding a PNG bomb (named .png, .ico or anything), and the formats Qt would also decode (GIF,
// BMP, the PBM family, XBM, XPM) are refused before any decoder runs. A PNG or JPEG under
// another name still decodes.
TEST(PictureFault, OnlyPngAndJpegAreDecodedWhateverTheFileIsNamed) {
    quelvar::testing::ensure_qapplication();
    const QImage small = noise(16, 16, QImage::Format_RGB32);
    const QByteArray bomb = png_over_stream(1024, 1024, data_inflating_past_rows(1024, 1024, 64 * MiB));
    const char* refused = "image format not decoded";
    std::vector<Picture> pictures = {
        {"an ICO holding a 1024 square PNG bomb", quelvar::testing::ico_holding(bomb), PictureUse::any, {}, refused},
        {"the same as an icon", quelvar::testing::ico_holding(bomb), PictureUse::icon, {}, refused},
        {"an ICO holding a plain PNG",
         quelvar::testing::ico_holding(encoded(small, "PNG")),
         PictureUse::any,
         {},
         refused},
        {"a GIF of one pixel", quelvar::testing::gif_of_a_pixel(), PictureUse::any, {}, refused},
        {"a GIF of one pixel as an icon", quelvar::testing::gif_of_a_pixel(), PictureUse::icon, {}, refused},
        {"a PNG", encoded(small, "PNG"), PictureUse::any, QSize(16, 16)},
        {"a JPEG", encoded(small, "JPEG", 90), PictureUse::icon, QSize(16, 16)},
    };
    for (const char* format : {"BMP", "PBM", "PGM", "PPM", "XBM", "XPM"}) {
        const QByteArray bytes = quelvar::testing::picture_as(small, format);
        ASSERT_FALSE(bytes.isEmpty()) << format;
        pictures.push_back({format, bytes, PictureUse::any, {}, refused});
    }
    for (const char* name : {"preview.png", "icon.ico", "preview.jpg", "picture.img"}) {
        SCOPED_TRACE(name);
        expect_each_decoded_or_refused(pictures, name);
    }
}

// Each deflate block costs its decoding the building of its code tables, whatever it holds:
// 2.9 million empty ones before the rows of a 4096 square preview cost seconds, while the count
// of bytes they inflate to stays within the rows. A PNG whose image data takes more blocks than
// its rows need is refused after counting one past the bound, before anything is decoded; the
// blocks its rows may take still decode.
TEST(PictureFault, ImageDataInMoreDeflateBlocksThanItsRowsNeedIsRefusedBeforeItIsDecoded) {
    quelvar::testing::ensure_qapplication();
    using quelvar::testing::data_after_empty_blocks;
    const auto allowed = [](int width, int height) {
        return checks::allowed_deflate_blocks(*checks::png_layout(png_over_stream(width, height, {}), qint64(1) << 40));
    };
    const qint64 icon_blocks = allowed(1024, 1024);
    const qint64 preview_blocks = allowed(4096, 4096);
    ASSERT_EQ(icon_blocks, 4096 + 1024);
    const char* blocks = "deflate blocks for";
    // Zeros past the empty blocks pack into a few blocks of their own; the stored block before
    // them is one more.
    const std::vector<Picture> pictures = {
        {"1024 square after 100,000 empty blocks",
         png_over_stream(1024, 1024, data_after_empty_blocks(1024, 1024, 100000)),
         PictureUse::any,
         {},
         blocks},
        {"1024 square icon after one empty block past its bound",
         png_over_stream(1024, 1024, data_after_empty_blocks(1024, 1024, icon_blocks + 1)),
         PictureUse::icon,
         {},
         blocks},
        {"1024 square icon after as many empty blocks as its rows allow, less its own",
         png_over_stream(1024, 1024, data_after_empty_blocks(1024, 1024, icon_blocks - 32)), PictureUse::icon,
         QSize(512, 512)},
        {"4096 square preview after a million empty blocks",
         png_over_stream(4096, 4096, data_after_empty_blocks(4096, 4096, 1000000)),
         PictureUse::any,
         {},
         blocks},
        {"4096 square preview after as many as its rows allow, less its own",
         png_over_stream(4096, 4096, data_after_empty_blocks(4096, 4096, preview_blocks - 32)), PictureUse::any,
         QSize(4096, 4096)},
    };
    expect_each_decoded_or_refused(pictures, "preview.png");
    // The work done before refusing: blocks counted to one past the bound (and zlib's header),
    // not a byte inflated, the decoder never handed the data.
    for (const Picture& picture : pictures) {
        SCOPED_TRACE(picture.name);
        const Handed handed = handed_to_decoder(picture.bytes);
        const qint64 bound = allowed(static_cast<int>(qFromBigEndian<quint32>(picture.bytes.constData() + 16)),
                                     static_cast<int>(qFromBigEndian<quint32>(picture.bytes.constData() + 20)));
        EXPECT_LE(handed.blocks, bound + 2);
        if (picture.decodes_to.isEmpty()) {
            EXPECT_EQ(handed.inflated, 0);
            EXPECT_TRUE(handed.types.empty());
        } else {
            EXPECT_TRUE(handed.stored_only);
        }
    }
}

// A JPEG decoder works through every block of a scan's components for each scan: a 4096 square
// picture of exactly 100 scans, within their count, costs over a second. The scans are bounded
// by the block passes they cost for the picture's size, a preview's and an icon's; the usual
// progressive pictures of either size still decode.
TEST(PictureFault, AJpegsScansAreBoundedByTheWorkTheyCostForItsSize) {
    quelvar::testing::ensure_qapplication();
    using quelvar::testing::progressive_jpeg_of_scans;
    const QByteArray preview_100 = progressive_jpeg_of_scans(4096, 100);
    const QByteArray icon_100 = progressive_jpeg_of_scans(1448, 100);
    ASSERT_EQ(checks::jpeg_work(preview_100).scans, 100);
    const char* work = "image scans take more than";
    const std::vector<Picture> pictures = {
        {"4096 square preview of 100 scans", preview_100, PictureUse::any, {}, work},
        {"4096 square preview of 10 scans", progressive_jpeg_of_scans(4096, 10), PictureUse::any, QSize(4096, 4096)},
        {"1448 square icon of 100 scans", icon_100, PictureUse::icon, {}, work},
        {"the same as a preview", icon_100, PictureUse::any, QSize(1448, 1448)},
        {"1448 square icon of 10 scans", progressive_jpeg_of_scans(1448, 10), PictureUse::icon, QSize(512, 512)},
        {"1448 square icon of 30 scans", progressive_jpeg_of_scans(1448, 30), PictureUse::icon, QSize(512, 512)},
    };
    expect_each_decoded_or_refused(pictures, "preview.jpg");
    // What the refused ones would cost against what the bounds allow.
    EXPECT_GT(checks::jpeg_work(preview_100).block_passes, checks::MAX_JPEG_BLOCK_PASSES);
    EXPECT_GT(checks::jpeg_work(icon_100).block_passes, checks::MAX_ICON_JPEG_BLOCK_PASSES);
}

// What a picture's decoding costs past the compressed data: a PNG at 16 bits a channel on the
// pixel cap holds 128 MiB of rows, inflated, checked twice over, unfiltered and halved, about a
// second of the window's time; an icon file past an icon's pixels stored plainly is work past
// any icon. Both are refused before decoding; the same picture a little smaller, or as a
// preview, still decodes.
TEST(PictureFault, RowsAndIconFilesPastWhatTheirDecodingMayCostAreRefused) {
    quelvar::testing::ensure_qapplication();
    QImage deep(4096, 4096, QImage::Format_RGBA64);
    deep.fill(QColor(30, 90, 160));
    QImage less_deep(2896, 2896, QImage::Format_RGBA64);
    less_deep.fill(QColor(30, 90, 160));
    // A text chunk of 9 MiB: the file past an icon's, the picture 64 square.
    const QByteArray padded = quelvar::testing::png_inserting(
        encoded(plain(64, 64), "PNG"),
        quelvar::testing::png_chunk("tEXt", QByteArray("Comment\0", 8) + QByteArray(9 * MiB, 'x')), {});
    const std::vector<Picture> pictures = {
        {"16-bit 4096 square preview", encoded(deep, "PNG"), PictureUse::any, {}, "image rows too large"},
        {"16-bit 2896 square preview", encoded(less_deep, "PNG"), PictureUse::any, QSize(2896, 2896)},
        {"an icon file of 9 MiB", padded, PictureUse::icon, {}, "image file too large for an icon"},
        {"the same as a preview", padded, PictureUse::any, QSize(64, 64)},
    };
    expect_each_decoded_or_refused(pictures, "picture.img");
}

// The reader keeps one allocation limit for the whole process: a channel icon decoding on its
// download worker must not lower it under a preview decoding on the window's thread.
TEST(PictureFault, AnIconDecodingOnAWorkerLeavesALargePictureItsBound) {
    quelvar::testing::ensure_qapplication();
    quelvar::testing::TempDir dir;
    // 9 MiB of pixels: more than an icon may take.
    const fs::path preview = dir.path() / "preview.png";
    quelvar::testing::write_file(preview, encoded(plain(1536, 1536), "PNG").toStdString());
    // Small, so that the worker starts a decoding every few microseconds.
    const QByteArray icon = encoded(plain(8, 8), "PNG");
    std::atomic<bool> stop{false};
    std::atomic<int> icons{0};
    std::thread worker([&] {
        while (!stop) {
            if (images::decode_rgba_bytes(icon, PictureUse::icon).image) ++icons;
        }
    });
    std::vector<std::string> failures;
    constexpr int ROUNDS = 20;
    for (int round = 0; round < ROUNDS; ++round) {
        const images::DecodedImage decoded = images::decode_rgba(QString::fromStdString(preview.string()));
        if (!decoded.image) failures.push_back(decoded.error);
    }
    stop = true;
    worker.join();
    EXPECT_GT(icons.load(), 0) << "the worker decoded no icon";
    EXPECT_TRUE(failures.empty()) << failures.size() << " of " << ROUNDS << " refused, first: " << failures.front();
}

// ---- PNG: repeated kept chunks, 16-bit interlaced rows ----

// The data of each chunk of `type` the decoder is handed.
std::vector<QByteArray> handed_of(const QByteArray& png, const std::string& type) {
    const Handed handed = handed_to_decoder(png);
    std::vector<QByteArray> data;
    for (std::size_t i = 0; i < handed.types.size(); ++i)
        if (handed.types[i] == type) data.push_back(handed.data[i]);
    return data;
}

// A 64 square RGB picture of noise whose top left corner is of the colour (16, 16, 16), which the
// tRNS chunks below make transparent.
QImage noise_with_a_grey_corner() {
    QImage image = noise(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) image.setPixel(x, y, qRgb(16, 16, 16));
    return image;
}

// `image` as an RGB PNG of no chunk but its header, its image data and its end.
QByteArray bare_rgb_png(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    QByteArray rows;
    for (int y = 0; y < rgb.height(); ++y)
        rows += '\0' + QByteArray(reinterpret_cast<const char*>(rgb.constScanLine(y)), qsizetype(rgb.width()) * 3);
    return quelvar::testing::png_of_colour(rgb.width(), rgb.height(), 8, 2, false, quelvar::testing::zlib_stream(rows));
}

// The chunks a decoder keeps, each of a few bytes and a single one a picture, copied millions of
// times to a file cap: the decoder passes over each copy with a warning line of its own, half a
// million lines and seconds for one icon. The decoder is handed the first of each kind, the one
// it takes; the copies make no line, and the picture shows as it does with one chunk of each.
TEST(PictureFault, RepeatedKeptChunksAreHandedOnceAndMakeNoLine) {
    quelvar::testing::ensure_qapplication();
    using quelvar::testing::png_chunk;
    using quelvar::testing::png_repeating_chunk;
    const QByteArray rgb = bare_rgb_png(noise_with_a_grey_corner());
    const QByteArray trns = QByteArray("\0\x10\0\x10\0\x10", 6);
    struct Row {
        const char* name;
        const char* type;
        QByteArray data;
        qint64 file_bytes;
        PictureUse use;
    };
    const std::vector<Row> rows = {
        {"sBIT at the file cap", "sBIT", QByteArray("\x05\x06\x05", 3), 32 * MiB, PictureUse::any},
        {"gAMA at the file cap", "gAMA", QByteArray("\0\0\xb1\x8f", 4), 32 * MiB, PictureUse::any},
        {"bKGD at the file cap", "bKGD", QByteArray("\0\x40\0\x80\0\xc0", 6), 32 * MiB, PictureUse::any},
        {"RGB tRNS at the file cap", "tRNS", trns, 32 * MiB, PictureUse::any},
        {"pHYs at the file cap", "pHYs", QByteArray("\0\0\x0b\x13\0\0\x0b\x13\1", 9), 32 * MiB, PictureUse::any},
        {"gAMA in an icon file of 8 MiB", "gAMA", QByteArray("\0\0\xb1\x8f", 4), images::MAX_ICON_FILE_BYTES,
         PictureUse::icon},
    };
    quelvar::testing::TempDir dir;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray once = quelvar::testing::png_inserting(rgb, png_chunk(row.type, row.data), {});
        const QByteArray repeated = png_repeating_chunk(rgb, row.type, row.data, row.file_bytes);
        ASSERT_EQ(handed_of(once, row.type), std::vector<QByteArray>{row.data});
        ASSERT_LE(repeated.size(), row.file_bytes);
        ASSERT_GT(repeated.count(QByteArray(row.type, 4)), 500000);
        const std::vector<QByteArray> handed = handed_of(repeated, row.type);
        ASSERT_EQ(handed.size(), 1u);
        EXPECT_EQ(handed.front(), row.data);
        const images::DecodedImage shown_once = images::decode_rgba_bytes(once, row.use);
        ASSERT_TRUE(shown_once.image) << shown_once.error;
        const fs::path file = dir.path() / "picture.img";
        quelvar::testing::write_file(file, repeated.toStdString());
        quelvar::testing::StderrCapture stderr_lines;
        for (const images::DecodedImage& decoded : {images::decode_rgba(QString::fromStdString(file.string()), row.use),
                                                    images::decode_rgba_bytes(repeated, row.use)}) {
            ASSERT_TRUE(decoded.image) << decoded.error;
            EXPECT_EQ(*decoded.image, *shown_once.image);
        }
        const std::string written = stderr_lines.text();
        EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 0) << written.substr(0, written.find('\n'));
    }
    // The transparent corner: the tRNS chunk is handed on.
    EXPECT_EQ(images::decode_rgba_bytes(png_repeating_chunk(rgb, "tRNS", trns, MiB), PictureUse::any)
                  .image->pixelColor(0, 0)
                  .alpha(),
              0);
}

// Of each kind the decoder is handed the chunk it would take, the first in its place: a palette
// picture's transparency and background after its palette, its gamma before; one of a length its
// header does not allow is passed over and the next taken. A second header is still the
// decoder's to refuse; a second palette is refused before it.
TEST(PictureFault, OfRepeatedChunksTheOneTheDecoderTakesIsHanded) {
    quelvar::testing::ensure_qapplication();
    using quelvar::testing::png_chunk;
    QImage indexed(16, 16, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(200, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 200), qRgb(250, 250, 250)});
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) indexed.setPixel(x, y, static_cast<uint>((x + y) % 4));
    const QByteArray palette_png = encoded(indexed, "PNG");
    ASSERT_EQ(palette_png[25], 3) << "not a palette PNG";
    const qsizetype plte = palette_png.indexOf("PLTE") - 4;
    ASSERT_GT(plte, 0);
    const QByteArray palette = palette_png.mid(plte + 8, qFromBigEndian<quint32>(palette_png.constData() + plte));
    ASSERT_EQ(palette.size(), 12);
    // `before` ahead of the palette and `after` between it and the image data.
    const auto around_palette = [&](const QByteArray& before, const QByteArray& after) {
        return quelvar::testing::png_inserting(palette_png.left(plte) + before + palette_png.mid(plte), after, {});
    };
    const QByteArray clear_first = png_chunk("tRNS", QByteArray("\0", 1));
    const QByteArray clear_all = png_chunk("tRNS", QByteArray(4, '\0'));
    const QByteArray gamma = png_chunk("gAMA", QByteArray("\0\0\xb1\x8f", 4));
    const QByteArray rgb = bare_rgb_png(noise_with_a_grey_corner());
    const QByteArray grey_clear = png_chunk("tRNS", QByteArray("\0\x10\0\x10\0\x10", 6));
    const QByteArray background_2 = png_chunk("bKGD", QByteArray("\2", 1));
    const QByteArray background_3 = png_chunk("bKGD", QByteArray("\3", 1));
    struct Row {
        const char* name;
        QByteArray bytes;
        // The data of the chunks of `type` handed to the decoder.
        const char* type;
        std::vector<QByteArray> handed;
        // The same picture with the one chunk the decoder takes; empty: refused.
        QByteArray shows_as;
    };
    const std::vector<Row> rows = {
        {"tRNS before the palette, then after it",
         around_palette(clear_all.repeated(100), clear_first.repeated(100)),
         "tRNS",
         {QByteArray("\0", 1)},
         around_palette({}, clear_first)},
        {"bKGD before the palette, then after it",
         around_palette(png_chunk("bKGD", QByteArray("\1", 1)).repeated(100), background_2.repeated(100)),
         "bKGD",
         {QByteArray("\2", 1)},
         around_palette({}, background_2)},
        {"bKGD past the palette's entries, then within them",
         around_palette({}, png_chunk("bKGD", QByteArray("\7", 1)) + background_3),
         "bKGD",
         {QByteArray("\3", 1)},
         around_palette({}, background_3)},
        {"tRNS longer than the palette, then within it",
         around_palette({}, png_chunk("tRNS", QByteArray(5, '\0')) + clear_first),
         "tRNS",
         {QByteArray("\0", 1)},
         around_palette({}, clear_first)},
        {"gAMA before the palette and after it",
         around_palette(gamma, gamma.repeated(100)),
         "gAMA",
         {gamma.mid(8, 4)},
         around_palette(gamma, {})},
        {"gAMA after the palette only", around_palette({}, gamma.repeated(100)), "gAMA", {}, palette_png},
        {"RGB tRNS of a grey's length, then of its own",
         quelvar::testing::png_inserting(rgb, png_chunk("tRNS", QByteArray("\0\x10", 2)) + grey_clear, {}),
         "tRNS",
         {grey_clear.mid(8, 6)},
         quelvar::testing::png_inserting(rgb, grey_clear, {})},
        {"sBIT past the depth, then within it",
         quelvar::testing::png_inserting(
             rgb, png_chunk("sBIT", QByteArray("\x09\x08\x08", 3)) + png_chunk("sBIT", QByteArray("\x05\x06\x05", 3)),
             {}),
         "sBIT",
         {QByteArray("\x05\x06\x05", 3)},
         rgb},
        {"a second palette", around_palette({}, png_chunk("PLTE", palette)), "PLTE", {}, {}},
        {"a second header",
         quelvar::testing::png_inserting(palette_png, palette_png.mid(8, 25), {}),
         "IHDR",
         {palette_png.mid(16, 13), palette_png.mid(16, 13)},
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<QByteArray> handed = handed_of(row.bytes, row.type);
        EXPECT_EQ(handed.size(), row.handed.size());
        if (handed.size() == row.handed.size()) {
            EXPECT_EQ(handed, row.handed);
        }
        const images::DecodedImage decoded = images::decode_rgba_bytes(row.bytes, PictureUse::any);
        if (row.shows_as.isEmpty()) {
            EXPECT_FALSE(decoded.image);
            continue;
        }
        ASSERT_TRUE(decoded.image) << decoded.error;
        const images::DecodedImage reference = images::decode_rgba_bytes(row.shows_as, PictureUse::any);
        ASSERT_TRUE(reference.image) << reference.error;
        EXPECT_EQ(*decoded.image, *reference.image);
    }
}

// An interlaced picture at 16 bits a sample costs its decoder more for each byte of its rows than
// any other: at the row cap, grey and alpha over noise, Qt's reader alone takes most of a second.
// Its rows are bounded at half the cap, those of a grey picture at the pixel cap: the largest
// square of grey and alpha within them still decodes, and a grey one at the pixel cap.
TEST(PictureFault, InterlacedRowsAt16BitsAreBoundedAtHalfTheRowCap) {
    quelvar::testing::ensure_qapplication();
    using quelvar::testing::grey_alpha_16_interlaced_noise;
    const QByteArray at_the_cap = grey_alpha_16_interlaced_noise(4096);
    ASSERT_LE(at_the_cap.size(), 32 * MiB);
    const std::vector<Picture> pictures = {
        {"4096 square", at_the_cap, PictureUse::any, {}, "image rows too large"},
        {"2897 square", grey_alpha_16_interlaced_noise(2897), PictureUse::any, {}, "image rows too large"},
        {"2896 square", grey_alpha_16_interlaced_noise(2896), PictureUse::any, QSize(2896, 2896)},
        {"1024 square icon", grey_alpha_16_interlaced_noise(1024), PictureUse::icon, QSize(512, 512)},
        {"4096 square in grey alone", quelvar::testing::grey_16_interlaced_noise(4096, 1), PictureUse::any,
         QSize(4096, 4096)},
    };
    expect_each_decoded_or_refused(pictures, "preview.png");
}

}  // namespace test_hostile_picture
