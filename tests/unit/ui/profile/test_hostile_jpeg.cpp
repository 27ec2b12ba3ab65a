// JPEG files whose marker segments cost their decoder more than they are worth: tens of
// thousands of comments and metadata segments, fill bytes, segments of no length; files cut
// short; the segments that tell a picture's colours; and arithmetic coding, which is refused.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <QBuffer>
#include <QByteArray>
#include <QColorSpace>
#include <QImage>
#include <QImageReader>

#include "fixtures/hostile_pictures.h"
#include "fixtures/qt_app.h"
#include "fixtures/temp_dir.h"
#include "ui/profile/picture_checks.h"
#include "ui/profile/profile_images.h"
#include "unit/ui/profile/hostile_picture_cases.h"

namespace test_hostile_jpeg {

using namespace test_hostile_picture;
using quelvar::testing::progressive_jpeg;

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

}  // namespace test_hostile_jpeg
