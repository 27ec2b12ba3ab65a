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
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <QBuffer>
#include <QByteArray>
#include <QColorSpace>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>

#include "fixtures/hostile_pictures.h"
#include "fixtures/qt_app.h"
#include "fixtures/temp_dir.h"
#include "ui/profile/picture_checks.h"
#include "ui/profile/profile_images.h"

namespace test_hostile_picture {

namespace fs = std::filesystem;
namespace images = quelvar::ui::profile;
using images::PictureUse;
using quelvar::testing::gif_of_a_huge_screen;
using quelvar::testing::interlaced_png;
using quelvar::testing::jpeg_repeating_last_scan;
using quelvar::testing::data_inflating_past_rows;
using quelvar::testing::png_inflating_to;
using quelvar::testing::png_over_stream;
using quelvar::testing::progressive_jpeg;

constexpr qint64 MiB = 1024 * 1024;

QByteArray encoded(const QImage& image, const char* format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    EXPECT_TRUE(writer.write(image)) << format;
    return bytes;
}

QImage noise(int w, int h, QImage::Format format) {
    QImage image(w, h, format);
    std::mt19937 random(7);
    for (int y = 0; y < h; ++y) {
        uchar* line = image.scanLine(y);
        for (qsizetype x = 0; x < image.bytesPerLine(); ++x) line[x] = static_cast<uchar>(random());
    }
    return image;
}

QImage plain(int w, int h) {
    QImage image(w, h, QImage::Format_RGBA8888);
    image.fill(QColor(30, 90, 160));
    return image;
}

// A PNG of `width` by `height` RGBA pixels whose image data is `data_bytes` of an unfinished
// zlib stream: the rows it declares are never there.
QByteArray png_declaring_over(int width, int height, int data_bytes) {
    return png_over_stream(width, height, quelvar::testing::zlib_stream(QByteArray(1 << 20, '\0')).left(data_bytes));
}

// A case of the tables below: a picture as bytes, what it is for, the size it decodes to (empty:
// refused) and a piece of the refusal.
struct Picture {
    const char* name;
    QByteArray bytes;
    PictureUse use;
    QSize decodes_to;
    std::string error_part = {};
};

// Each picture decoded as a file named `file_name` (a preview or a cached icon) and as a download
// in memory.
void expect_each_decoded_or_refused(const std::vector<Picture>& pictures, const char* file_name) {
    quelvar::testing::TempDir dir;
    int index = 0;
    for (const Picture& c : pictures) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir.path() / std::to_string(index++) / file_name;
        fs::create_directories(file.parent_path());
        quelvar::testing::write_file(file, c.bytes.toStdString());
        for (const images::DecodedImage& decoded : {images::decode_rgba(QString::fromStdString(file.string()), c.use),
                                                    images::decode_rgba_bytes(c.bytes, c.use)}) {
            if (c.decodes_to.isEmpty()) {
                EXPECT_FALSE(decoded.image) << "decoded at " << decoded.image->width() << "x" << decoded.image->height();
                EXPECT_NE(decoded.error.find(c.error_part), std::string::npos) << decoded.error;
            } else {
                ASSERT_TRUE(decoded.image) << decoded.error;
                EXPECT_EQ(decoded.image->size(), c.decodes_to);
            }
        }
    }
}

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

namespace checks = images::picture_checks;

// What the decoder is handed for a PNG, read back from the bytes it is handed: its chunk types,
// whether its image data is all stored (the decoder only copies it), and the work done before.
struct Handed {
    std::vector<std::string> types;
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
        if (handed.types.back() == "IDAT") data += prepared.bytes.mid(at + 8, length);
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

// ---------------------------------------------------------------------------------------------
// JPEG marker segments and arithmetic coding
// ---------------------------------------------------------------------------------------------

// Qt's own reader over a JPEG, as the picture is stored (no rotation), in RGBA.
QImage jpeg_read_plainly(const QByteArray& bytes) {
    QBuffer held;
    held.setData(bytes);
    held.open(QIODevice::ReadOnly);
    QImageReader reader(&held, "jpeg");
    reader.setAutoTransform(false);
    return reader.read().convertToFormat(QImage::Format_RGBA8888);
}

// The same pixels, whatever colour profile each picture is tagged with (QImage's == tells those
// apart too).
bool same_pixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.format() != b.format()) return false;
    for (int y = 0; y < a.height(); ++y) {
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), static_cast<std::size_t>(a.bytesPerLine())) != 0)
            return false;
    }
    return true;
}

// An Exif APP1 segment whose one tag turns the picture a quarter.
QByteArray exif_quarter_turn() {
    return quelvar::testing::jpeg_segment(
        0xe1, QByteArray("Exif\0\0MM\0\x2a\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0", 32));
}

// The reader keeps every comment, Exif and colour profile segment in a list it walks to its end
// for each one it adds: 40,000 of them cost seconds, a 2 MiB icon of comments over a minute.
// The decoder is handed none of them, nor fill bytes, whatever their count: the very bytes it is
// handed for the same picture without them, each segment counted once; and the picture shows the
// same pixels as Qt's own reader shows for it with or without them.
TEST(PictureFault, SmallJpegSegmentsAreLeftOutAndThePictureShowsTheSamePixels) {
    quelvar::testing::ensure_qapplication();
    namespace hp = quelvar::testing;
    const QByteArray small = encoded(noise(64, 48, QImage::Format_RGB32), "JPEG", 90);
    const QByteArray ten = progressive_jpeg(noise(64, 48, QImage::Format_RGB32));
    const QByteArray comment = hp::jpeg_segment(0xfe, "a comment");
    const QByteArray profile =
        hp::jpeg_segment(0xe2, QByteArray("ICC_PROFILE\0\1\1", 14) + QColorSpace(QColorSpace::DisplayP3).iccProfile());
    const QByteArray others = hp::jpeg_segment(0xe0, QByteArray("JFXX\0\x10", 6)) + hp::jpeg_segment(0xe5, "five") +
                              hp::jpeg_segment(0xed, "Photoshop 3.0") + hp::jpeg_segment(0xee, "not Adobe's");
    struct Row {
        const char* name;
        QByteArray plain;
        QByteArray bytes;
        qint64 segments;
        PictureUse use = PictureUse::any;
    };
    const auto before = [](const QByteArray& jpeg, const QByteArray& segments) {
        return hp::jpeg_inserting(jpeg, segments);
    };
    const std::vector<Row> rows = {
        {"40,000 comments", small, before(small, hp::jpeg_segments(comment, 40000)), 40000},
        {"40,000 Exif segments", small, before(small, hp::jpeg_segments(exif_quarter_turn(), 40000)), 40000},
        {"40,000 colour profile segments", small,
         before(small, hp::jpeg_segments(hp::jpeg_segment(0xe2, QByteArray("ICC_PROFILE\0\1\1xxxx", 18)), 40000)),
         40000},
        {"10,000 each of APP0 JFXX, APP5, APP13 and APP14 not Adobe's, after the scan", small,
         hp::jpeg_inserting(small, {}, hp::jpeg_segments(others, 10000)), 40000},
        {"20,000 comments before and 20,000 after a progressive picture's scans", ten,
         hp::jpeg_inserting(ten, hp::jpeg_segments(comment, 20000), hp::jpeg_segments(comment, 20000)), 40000},
        {"fill bytes before each of 30,000 comments", small,
         before(small, hp::jpeg_segments(QByteArray("\xFF\xFF\xFF", 3) + comment, 30000)), 30000},
        {"a comment of no length, then 30,000 comments", small,
         before(small, QByteArray("\xFF\xFE\x00\x00", 4) + hp::jpeg_segments(comment, 30000)), 30001},
        {"an Exif quarter turn, a colour profile and 300 comments", small,
         before(small, exif_quarter_turn() + profile + hp::jpeg_segments(comment, 300)), 302},
        {"a 2 MiB icon of comments", small, hp::jpeg_filled_with_comments(small, (2 << 20) - 1),
         ((2 << 20) - 1 - small.size()) / comment.size(), PictureUse::icon},
    };
    quelvar::testing::TempDir dir;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray& bytes = row.bytes;
        const checks::PreparedJpeg prepared = checks::prepare_jpeg(bytes);
        const checks::PreparedJpeg without = checks::prepare_jpeg(row.plain);
        // Qt's writer writes nothing to leave out.
        EXPECT_EQ(without.bytes, row.plain);
        EXPECT_EQ(prepared.bytes.size(), without.bytes.size());
        EXPECT_TRUE(prepared.bytes == without.bytes);
        EXPECT_EQ(prepared.work.scans, without.work.scans);
        EXPECT_EQ(prepared.work.segments, without.work.segments + row.segments);
        EXPECT_EQ(prepared.work.block_passes, without.work.block_passes + row.segments);
        const QImage shows = jpeg_read_plainly(row.plain);
        ASSERT_EQ(shows.size(), QSize(64, 48));
        // Qt's own reader, over few of them: the same pixels, the quarter turn not applied (and
        // the colour profile named, not applied).
        if (row.segments <= 1000) {
            EXPECT_TRUE(same_pixels(jpeg_read_plainly(bytes), shows));
        }
        const fs::path file = dir.path() / "picture.jpg";
        quelvar::testing::write_file(file, bytes.toStdString());
        for (const images::DecodedImage& decoded : {images::decode_rgba(QString::fromStdString(file.string()), row.use),
                                                    images::decode_rgba_bytes(bytes, row.use)}) {
            ASSERT_TRUE(decoded.image) << decoded.error;
            EXPECT_TRUE(*decoded.image == shows);
            // The reader never saw a comment (it would name each as the picture's text) nor the
            // profile.
            EXPECT_TRUE(decoded.image->textKeys().isEmpty()) << decoded.image->textKeys().size();
            EXPECT_FALSE(decoded.image->colorSpace().isValid());
        }
    }
}

// JFIF's APP0 tells the decoder three components are YCbCr whatever their ids, and Adobe's
// APP14 whether they are YCbCr or RGB, and four YCCK or CMYK; the last Adobe segment before the
// first scan counts, and neither counts after it. The decoder is handed each where it tells the
// colours, so the picture shows Qt's own pixels for it, among thousands of other segments and
// those two after its scan; each row whose colours one of them tells shows others without it.
TEST(PictureFault, TheJfifAndAdobeSegmentsThatTellAJpegsColoursAreHandedToTheDecoder) {
    quelvar::testing::ensure_qapplication();
    namespace hp = quelvar::testing;
    const QImage picture = noise(64, 48, QImage::Format_RGB32);
    // Each picture comes after an Adobe segment of another transform than its colours take (a
    // decoy, which the writer's own segment comes after), and before JFIF's and Adobe's after
    // its scans.
    struct Row {
        const char* name;
        hp::JpegCoding coding;
        int decoy;
        unsigned telling = 0;  // the marker of the segment that tells the colours
    };
    const std::vector<Row> rows = {
        {"RGB with ids 1 2 3 and Adobe's transform 0",
         {.stored = JCS_RGB, .jfif = false, .adobe = true, .ids = {1, 2, 3}},
         1,
         0xee},
        {"YCbCr with ids R G B and JFIF's segment",
         {.stored = JCS_YCbCr, .jfif = true, .ids = {'R', 'G', 'B'}},
         0,
         0xe0},
        {"YCbCr as libjpeg writes it", {}, 0, 0xe0},
        {"YCbCr progressive", {.progressive = true}, 0, 0xe0},
        {"YCCK, Adobe's transform 2", {.stored = JCS_YCCK}, 0, 0xee},
        {"CMYK, Adobe's transform 0", {.stored = JCS_CMYK}, 2, 0xee},
        {"RGB as libjpeg writes it", {.stored = JCS_RGB}, 1, 0xee},
        {"grey", {.stored = JCS_GRAYSCALE}, 1},
    };
    const QByteArray others = hp::jpeg_segment(0xe0, QByteArray("JFXX\0\x10", 6)) +
                              hp::jpeg_segments(hp::jpeg_segment(0xfe, "a comment"), 2000);
    const QByteArray after = hp::adobe_segment(2) + hp::jfif_segment() + hp::adobe_segment(1);
    quelvar::testing::TempDir dir;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray written = hp::libjpeg_written(picture, row.coding);
        const QImage shows = jpeg_read_plainly(written);
        ASSERT_EQ(shows.size(), picture.size());
        const QByteArray before = hp::adobe_segment(row.decoy) + others;
        const QByteArray bytes = hp::jpeg_inserting(written, before, after);
        if (row.telling != 0) {
            ASSERT_EQ(static_cast<quint8>(written[3]), row.telling);
            const QByteArray untold =
                written.left(2) + written.mid(4 + qFromBigEndian<quint16>(written.constData() + 4));
            EXPECT_FALSE(jpeg_read_plainly(hp::jpeg_inserting(untold, before, after)) == shows);
        }
        EXPECT_TRUE(jpeg_read_plainly(bytes) == shows);
        const fs::path file = dir.path() / "picture.jpg";
        quelvar::testing::write_file(file, bytes.toStdString());
        for (const images::DecodedImage& decoded : {images::decode_rgba(QString::fromStdString(file.string())),
                                                    images::decode_rgba_bytes(bytes, PictureUse::any)}) {
            ASSERT_TRUE(decoded.image) << decoded.error;
            EXPECT_TRUE(*decoded.image == shows);
        }
    }
}

// A JPEG cut short (in a scan's data, after a fill byte, between a progressive picture's
// scans), with fill bytes before its tables or bytes after its end, shows what Qt's own reader
// shows for it: the decoder is handed the data to the last byte, the tables without the fill.
TEST(PictureFault, AJpegCutShortOrWithFillBytesShowsWhatQtsReaderShows) {
    quelvar::testing::ensure_qapplication();
    const QByteArray small = encoded(noise(64, 48, QImage::Format_RGB32), "JPEG", 90);
    const QByteArray ten = progressive_jpeg(noise(64, 48, QImage::Format_RGB32));
    const qsizetype scan = small.indexOf(QByteArray("\xFF\xDA", 2));
    QByteArray filled = small.left(scan);
    for (const char* table : {"\xFF\xC4", "\xFF\xDB", "\xFF\xC0"})
        filled.replace(QByteArray(table, 2), QByteArray("\xFF\xFF\xFF", 3) + table[1]);
    filled += small.mid(scan);
    const QByteArray cut = small.left(scan + (small.size() - scan) / 2);
    const std::vector<std::pair<const char*, QByteArray>> rows = {
        {"cut in its scan's data", cut},
        {"cut after a fill byte", cut + "\xFF"},
        {"cut after two fill bytes", cut + "\xFF\xFF"},
        {"cut after its first scan marker's 0xFF", ten.left(ten.indexOf(QByteArray("\xFF\xDA", 2)) + 1)},
        {"cut between its scans", ten.left(ten.lastIndexOf(QByteArray("\xFF\xDA", 2)))},
        {"fill bytes before its tables and frame", filled},
        {"bytes after its end", small + QByteArray("\xFF\xFE\x00\x02trailing", 12)},
    };
    ASSERT_GT(filled.size(), small.size());
    for (const auto& [name, bytes] : rows) {
        SCOPED_TRACE(name);
        const QImage shows = jpeg_read_plainly(bytes);
        const images::DecodedImage decoded = images::decode_rgba_bytes(bytes, PictureUse::any);
        ASSERT_EQ(decoded.image.has_value(), !shows.isNull()) << decoded.error;
        if (decoded.image) {
            EXPECT_TRUE(same_pixels(*decoded.image, shows));
        }
    }
}

// Arithmetic coding costs its decoder ten to fifteen times what Huffman coding does: a 4096
// square picture within the block passes allowed takes seconds. It is refused as a format not
// decoded, sequential, progressive or with a restart every unit, as a preview and as an icon;
// the same pictures Huffman-coded still decode. Qt's own reader decodes each.
TEST(PictureFault, AnArithmeticCodedJpegIsRefusedAsAFormatNotDecoded) {
    quelvar::testing::ensure_qapplication();
    namespace hp = quelvar::testing;
    const QImage picture = noise(64, 48, QImage::Format_RGB32);
    const std::vector<std::pair<const char*, hp::JpegCoding>> codings = {
        {"sequential", {}},
        {"progressive grey", {.stored = JCS_GRAYSCALE, .progressive = true}},
        {"a restart every unit", {.restart_interval = 1}},
        {"four channels", {.stored = JCS_CMYK}},
        {"progressive, a restart every unit", {.progressive = true, .restart_interval = 1}},
    };
    const char* refused = "image format not decoded: arithmetic-coded JPEG";
    std::vector<Picture> pictures;
    for (auto [name, coding] : codings) {
        const QByteArray huffman = hp::libjpeg_written(picture, coding);
        coding.arithmetic = true;
        const QByteArray arithmetic = hp::libjpeg_written(picture, coding);
        ASSERT_EQ(jpeg_read_plainly(arithmetic).size(), picture.size()) << name;
        ASSERT_NE(arithmetic, huffman) << name;
        for (const PictureUse use : {PictureUse::any, PictureUse::icon}) {
            pictures.push_back({name, arithmetic, use, {}, refused});
            pictures.push_back({name, huffman, use, picture.size()});
        }
    }
    expect_each_decoded_or_refused(pictures, "picture.jpg");
}

// A comment, application or number-of-lines segment whose length is below two is read as none
// at all, and the decoder reads on after it: the scans after it are counted all the same.
TEST(PictureFault, TheScansAfterASegmentOfNoLengthTheDecoderPassesOverAreCounted) {
    quelvar::testing::ensure_qapplication();
    const QByteArray thousand = quelvar::testing::jpeg_of_a_thousand_scans();
    const QByteArray ten = progressive_jpeg(noise(64, 48, QImage::Format_RGB32));
    const auto after = [](const QByteArray& segment, const QByteArray& jpeg) {
        return jpeg.left(2) + segment + jpeg.mid(2);
    };
    const QByteArray no_length("\xFF\xFE\x00\x00", 4);
    const QByteArray length_one("\xFF\xE1\x00\x01", 4);
    const QByteArray lines_of_no_length("\xFF\xDC\x00\x00", 4);
    const char* scans = "image has more than 100 scans";
    const std::vector<Picture> pictures = {
        {"1000 scans after a comment of length 0", after(no_length, thousand), PictureUse::icon, {}, scans},
        {"the same as a preview", after(no_length, thousand), PictureUse::any, {}, scans},
        {"1000 scans after an APP1 of length 1", after(length_one, thousand), PictureUse::icon, {}, scans},
        {"1000 scans after a number of lines of length 0",
         after(lines_of_no_length, thousand),
         PictureUse::icon,
         {},
         scans},
        {"10 scans after a comment of length 0", after(no_length, ten), PictureUse::icon, QSize(64, 48)},
    };
    expect_each_decoded_or_refused(pictures, "icon.jpg");
}

}  // namespace test_hostile_picture
