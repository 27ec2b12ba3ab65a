// The picture work behind avatars and insignia: corner radii scaled to native pixels, rounded
// corners baked into the alpha channel (transparent corners, untouched source, holes kept),
// the placeholder badge's shape and colours, shrinking by a factor, and decoding failures.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include "fixtures/qt_app.h"
#include "fixtures/temp_dir.h"
#include "fixtures/test_paths.h"
#include "ui/profile/kept_pictures.h"
#include "ui/profile/profile_images.h"

namespace {

namespace fs = std::filesystem;
namespace images = quelvar::ui::profile;

// Format_RGBA8888 stores one byte per channel, and a colour built from three numbers has alpha
// 255, so alpha below 255 in a rounded copy comes from the rounding. The default colour is the one
// the rounding test reads back from the middle.
QImage opaque(int w, int h, QColor colour = QColor(200, 40, 40)) {
    QImage image(w, h, QImage::Format_RGBA8888);
    image.fill(colour);
    return image;
}

// pixel() answers in unpremultiplied ARGB whatever the image's own format, so the same check fits
// each picture here. The point has to lie inside the image.
int alpha_at(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)); }

class ProfileImages : public ::testing::Test {
protected:
    // Pixmaps and painting need a running application object. The tests written with plain TEST do
    // not pass through this fixture and make the same call themselves.
    void SetUp() override { quelvar::testing::ensure_qapplication(); }
};

// The native radius is the logical one times native width over logical width: 6 * 200 / 100 = 12.
// Ties go to the even neighbour, so 2.5 falls to 2 while 7.5 rises to 8.
TEST_F(ProfileImages, CornerRadiusFollowsTheWidthRatioAndRoundsHalvesToEven) {
    struct Case {
        double radius;
        int native_width;
        int logical_width;
        int expected;
    };
    // The last three rows pin the degenerate inputs: a zero radius, a negative one and a logical
    // width of zero, which would otherwise be a division by zero, each give 0.
    const Case cases[] = {
        {6, 200, 100, 12},   // a 2x picture doubles the radius
        {5, 50, 100, 2},     // 2.5 goes to the even 2
        {7.5, 100, 100, 8},  // 7.5 goes to the even 8
        {0.2, 200, 100, 0},  // 0.4 rounds to nothing
        {0, 200, 100, 0},   {-3, 200, 100, 0}, {6, 200, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(images::native_corner_radius(c.radius, c.native_width, c.logical_width), c.expected)
            << c.radius << " " << c.native_width << "/" << c.logical_width;
    }
}

// A 200-pixel picture shown at 100 doubles the radius of 6 to 12. The point (12,12) is therefore
// the centre of the top left arc and has to be fully opaque, while (0,0) lies outside the arc.
TEST_F(ProfileImages, RoundedCornersAreTransparentAndTheSourceIsLeftAlone) {
    const QImage source = opaque(200, 200);
    const QImage rounded = images::round_corners(source, QSize(100, 100), 6);
    ASSERT_EQ(rounded.size(), QSize(200, 200));
    // Only the first element spells out std::pair; that fixes the list's type, and the bare braces
    // after it convert to it.
    for (const auto& [x, y] : {std::pair{0, 0}, {199, 0}, {0, 199}, {199, 199}}) {
        EXPECT_EQ(alpha_at(rounded, x, y), 0) << x << "," << y;
    }
    // Edges between the corners and the middle stay fully opaque.
    for (const auto& [x, y] : {std::pair{100, 0}, {0, 100}, {199, 100}, {100, 199}, {100, 100}, {12, 12}}) {
        EXPECT_EQ(alpha_at(rounded, x, y), 255) << x << "," << y;
    }
    // The colour is untouched, and so is the source.
    EXPECT_EQ(QColor(rounded.pixel(100, 100)).rgb(), QColor(200, 40, 40).rgb());
    // QImage copies share their pixels until one is written through a detaching call. A rounding
    // that wrote into the shared buffer would clear this corner too.
    EXPECT_EQ(alpha_at(source, 0, 0), 255);
}

TEST_F(ProfileImages, NoRadiusOrNoWidthGivesTheSourceBack) {
    const QImage source = opaque(50, 40);
    // Each pair ends in a native radius of 0 or has no usable width: 0.2 * 50 / 100 is 0.1 and
    // rounds to nothing, and a default QSize() is invalid, with a width of -1.
    for (const auto& [size, radius] : {std::pair{QSize(100, 100), 0.0},
                                       {QSize(100, 100), -2.0},
                                       {QSize(100, 100), 0.2},
                                       {QSize(0, 100), 6.0},
                                       {QSize(), 6.0}}) {
        const QImage out = images::round_corners(source, size, radius);
        // QImage equality covers size and format as well as pixels, so a source handed back in
        // another format would fail here.
        EXPECT_EQ(out, source) << size.width() << " " << radius;
        EXPECT_EQ(alpha_at(out, 0, 0), 255);
    }
}

// The corner mask has to scale the alpha already there, not replace it. Inside the shape the mask
// is 255, so a hole stays 0 * 255 / 255 = 0 and the half-clear pixel stays 128; writing the mask
// straight into the alpha would make both 255.
TEST_F(ProfileImages, TransparentAreasStayTransparentInsideTheRoundedShape) {
    QImage source = opaque(100, 100);
    // The hole covers columns and rows 40 to 59, well inside the 10-pixel corners, so (50,50) is
    // clear because of the source and not because of the rounding.
    for (int y = 40; y < 60; ++y)
        for (int x = 40; x < 60; ++x) source.setPixelColor(x, y, QColor(0, 0, 0, 0));
    source.setPixelColor(20, 20, QColor(10, 10, 10, 128));
    const QImage rounded = images::round_corners(source, QSize(100, 100), 10);
    EXPECT_EQ(alpha_at(rounded, 50, 50), 0);
    EXPECT_EQ(alpha_at(rounded, 20, 20), 128);
    EXPECT_EQ(alpha_at(rounded, 0, 0), 0);
    EXPECT_EQ(alpha_at(rounded, 30, 30), 255);
}

TEST_F(ProfileImages, AHugePictureIsRoundedWithLessSuperSampling) {
    // Sixteen times this picture would be a mask of 70 million pixels.
    const QImage rounded = images::round_corners(opaque(2100, 2100), QSize(100, 100), 6);
    ASSERT_EQ(rounded.size(), QSize(2100, 2100));
    EXPECT_EQ(alpha_at(rounded, 0, 0), 0);
    EXPECT_EQ(alpha_at(rounded, 2099, 2099), 0);
    EXPECT_EQ(alpha_at(rounded, 1050, 0), 255);
}

// The rounding as it was first written: one mask of `factor` times the whole picture, reduced.
QImage rounded_by_whole_mask(const QImage& source, int radius, int factor) {
    const int w = source.width();
    const int h = source.height();
    // A new QImage holds uninitialised memory, so the mask is cleared before the white shape is
    // drawn on it.
    QImage mask(w * factor, h * factor, QImage::Format_Grayscale8);
    mask.fill(0);
    {
        // The inner scope ends the painter before the mask is read; a picture should not be scaled
        // while a painter is still active on it.
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255));
        painter.drawRoundedRect(QRectF(0, 0, mask.width(), mask.height()), double(radius) * factor,
                                double(radius) * factor);
    }
    // Smooth scaling averages the enlarged mask into a coverage of 0 to 255 per pixel. It may
    // answer in another format, so the result is turned back into one byte per pixel, which the
    // loop below relies on.
    const QImage small =
        mask.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_Grayscale8);
    // Converting to the format an image already has returns a copy that shares its pixels. The
    // non-const scanLine() below detaches it first, so the caller's source is not changed.
    QImage out = source.convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < h; ++y) {
        const uchar* cover = small.constScanLine(y);
        uchar* line = out.scanLine(y);
        // Byte 3 of each RGBA pixel is its alpha. The integer division truncates: alpha 200 under
        // coverage 128 gives 25600 / 255 = 100. The code under test has to truncate the same way
        // to match pixel for pixel.
        for (int x = 0; x < w; ++x) line[x * 4 + 3] = static_cast<uchar>(line[x * 4 + 3] * cover[x] / 255);
    }
    return out;
}

// Rounding only the corners gives, pixel for pixel, what the whole mask gave: the shown lesson
// picture and avatars at their sizes, a circle, odd sizes, corners that nearly meet, and a
// picture large enough to be super-sampled three times instead of four, and one twice (which
// keeps the whole mask).
TEST(PictureFault, RoundedCornersDrawnAloneEqualTheWholeMask) {
    quelvar::testing::ensure_qapplication();
    struct Case {
        int w, h;
        QSize logical;
        double radius;
        // The super-sampling the reference mask uses for this size. It has to equal what
        // round_corners picks by itself, or the edge pixels differ.
        int factor;
    };
    // Only the width ratio sets the native radius: 6 * 256 / 42 is 36.6, so 37, and at 84 it is
    // 18. In the 41 by 17 picture two radii of 8 take 16 of the 17 rows. A 1500 by 1000 picture
    // needs 24 million mask pixels at factor 4 and 13.5 million at 3; 1500 by 1500 needs 20.25
    // million at 3 and 9 million at 2.
    const Case cases[] = {
        {1050, 450, {1050, 450}, 14, 4}, {256, 256, {42, 42}, 6, 4}, {256, 256, {84, 84}, 6, 4},
        {96, 96, {96, 96}, 48, 4},       {333, 101, {333, 101}, 7, 4}, {41, 17, {41, 17}, 8, 4},
        {13, 40, {13, 40}, 6, 4},        {1500, 1000, {1500, 1000}, 20, 3}, {1500, 1500, {1500, 1500}, 10, 2},
    };
    for (const Case& c : cases) {
        QImage source(c.w, c.h, QImage::Format_RGBA8888);
        for (int y = 0; y < c.h; ++y) {
            auto* line = reinterpret_cast<uchar*>(source.scanLine(y));
            for (int x = 0; x < c.w; ++x) {
                // The casts wrap at 256, so x = 37 gives 259 and stores 3. Alpha stays within 128
                // to 255, which leaves no pixel clear before rounding and makes the truncation in
                // the alpha product show.
                line[4 * x] = static_cast<uchar>(x * 7);
                line[4 * x + 1] = static_cast<uchar>(y * 5);
                line[4 * x + 2] = static_cast<uchar>(x + y);
                line[4 * x + 3] = static_cast<uchar>(128 + (x * y) % 128);
            }
        }
        // The reference takes its radius from the same function as round_corners, so a mismatch
        // below points at the drawing and not at the scaling of the radius.
        const int radius = images::native_corner_radius(c.radius, c.w, c.logical.width());
        EXPECT_EQ(images::round_corners(source, c.logical, c.radius), rounded_by_whole_mask(source, radius, c.factor))
            << c.w << " x " << c.h << ", radius " << radius;
    }
}

// A picture whose every pixel differs from its neighbours, alpha included.
QImage patterned(int w, int h) {
    QImage image(w, h, QImage::Format_RGBA8888);
    for (int y = 0; y < h; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < w; ++x) {
            line[4 * x] = uchar(x * 7);
            line[4 * x + 1] = uchar(y * 5);
            line[4 * x + 2] = uchar(x + y);
            // The remainder keeps alpha between 128 and 255: at x = 20, y = 10 it is 128 + 200 %
            // 128 = 200.
            line[4 * x + 3] = uchar(128 + (x * y) % 128);
        }
    }
    return image;
}

// Decoding converts the reader's picture to RGBA in its own buffer: the same pixels as a
// converted copy, for every kind of PNG the reader hands out and for the shipped pictures.
TEST(PictureFault, ADecodedPictureIsTheReadersPixelsInRgba) {
    quelvar::testing::ensure_qapplication();
    quelvar::testing::TempDir dir;
    std::vector<fs::path> files;
    // An odd width matters for the one-bit format: 37 pixels end in the middle of a byte, so
    // mishandled row ends would show.
    const QImage source = patterned(37, 23);
    // Each format makes the writer store another kind of PNG, such as opaque, with alpha, with a
    // palette, grey, or 16 bits a channel, and so gives the decoder another starting format to
    // convert.
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_Indexed8,
                                        QImage::Format_Grayscale8, QImage::Format_RGBA64, QImage::Format_Mono}) {
        // The format's number goes into the name, so that no file overwrites another.
        files.push_back(dir.path() / ("kind_" + std::to_string(int(format)) + ".png"));
        ASSERT_TRUE(source.convertToFormat(format).save(QString::fromStdString(files.back().string()), "PNG"));
    }
    // The assets folder is looked up two levels above the application's source folder.
    const fs::path assets = fs::path(quelvar::test_paths::app_source_dir()).parent_path().parent_path() / "assets";
    files.push_back(assets / "check_overlay_example.png");
    files.push_back(assets / "academy_images" / "academy_05.png");
    for (const fs::path& file : files) {
        const QString path = QString::fromStdString(file.string());
        const images::DecodedImage decoded = images::decode_rgba(path);
        ASSERT_TRUE(decoded.image) << file << ": " << decoded.error;
        // A second, separate reader supplies the expected pixels. If it failed, its null picture
        // would not equal the decoded one, so the comparison cannot pass on two failures.
        QImageReader reader(path);
        EXPECT_EQ(*decoded.image, reader.read().convertToFormat(QImage::Format_RGBA8888)) << file;
        EXPECT_EQ(decoded.image->format(), QImage::Format_RGBA8888) << file;
    }
}

TEST_F(ProfileImages, PlaceholderBadgeIsARoundedOutlinedRectangleOfTheLogicalSize) {
    const QColor fill("#777777");
    const QColor outline("#101010");
    // A 28-pixel badge has its last row and column at 27, which the points below use to catch an
    // outline drawn one pixel short or past the edge.
    const QImage badge = images::placeholder_badge(QSize(28, 28), fill, outline);
    ASSERT_EQ(badge.size(), QSize(28, 28));
    EXPECT_TRUE(badge.hasAlphaChannel());
    // Rounded corners leave the very corners empty.
    for (const auto& [x, y] : {std::pair{0, 0}, {27, 0}, {0, 27}, {27, 27}}) EXPECT_EQ(alpha_at(badge, x, y), 0);
    // The outline runs along all four edges, both ends inclusive; the inside is filled.
    for (const auto& [x, y] : {std::pair{14, 0}, {0, 14}, {27, 14}, {14, 27}}) {
        // The conversion to QColor drops the alpha, so a faint outline of the right colour would
        // pass this line; the alpha is checked separately.
        EXPECT_EQ(QColor(badge.pixel(x, y)).rgb(), outline.rgb()) << x << "," << y;
        EXPECT_EQ(alpha_at(badge, x, y), 255);
    }
    EXPECT_EQ(QColor(badge.pixel(14, 14)).rgb(), fill.rgb());
}

TEST_F(ProfileImages, SubsampleShrinksByAnIntegerFactor) {
    struct Case {
        QSize native;
        int subsample;
        QSize expected;
    };
    // Sides are divided rounding down but never below one pixel: 100 / 3 gives 33, and 5 / 10
    // gives 1. Factors 1 and 0 leave the size as it is.
    const Case cases[] = {{{100, 100}, 2, {50, 50}}, {{100, 100}, 3, {33, 33}}, {{1, 1}, 2, {1, 1}},
                          {{100, 60}, 1, {100, 60}}, {{100, 60}, 0, {100, 60}}, {{5, 100}, 10, {1, 10}}};
    for (const Case& c : cases) {
        EXPECT_EQ(images::shrink_by_subsample(opaque(c.native.width(), c.native.height()), c.subsample).size(),
                  c.expected)
            << c.native.width() << "x" << c.native.height() << " / " << c.subsample;
    }
}

TEST_F(ProfileImages, DecodingGivesRgbaOrTheReadersError) {
    quelvar::testing::TempDir dir;
    const fs::path good = dir.path() / "good.png";
    // Saved without an alpha channel, so the RGBA format expected below has to come from the
    // decoder's conversion.
    ASSERT_TRUE(opaque(7, 5).convertToFormat(QImage::Format_RGB32).save(QString::fromStdString(good.string())));
    const fs::path broken = dir.path() / "broken.png";
    // The signature is a real PNG one, so the file is recognised by its start and fails only on
    // what follows.
    quelvar::testing::write_file(broken, "\x89PNG\r\n\x1a\nnot really a picture");

    const images::DecodedImage decoded = images::decode_rgba(QString::fromStdString(good.string()));
    ASSERT_TRUE(decoded.image);
    EXPECT_EQ(decoded.image->format(), QImage::Format_RGBA8888);
    EXPECT_EQ(decoded.image->size(), QSize(7, 5));

    // An unreadable file and an absent one must both come back as no picture plus some error text.
    for (const fs::path& path : {broken, dir.path() / "missing.png"}) {
        const images::DecodedImage failed = images::decode_rgba(QString::fromStdString(path.string()));
        EXPECT_FALSE(failed.image) << path;
        EXPECT_FALSE(failed.error.empty()) << path;
    }
}

// A PNG whose header declares `width` by `height` pixels over the pixel data of a 1 by 1
// picture: the reader learns the size before it decodes a single row.
std::string png_declaring(int width, int height) {
    QByteArray bytes;
    {
        // The buffer writes into `bytes` and is closed at the end of this scope, before the array
        // is patched directly.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        opaque(1, 1).save(&buffer, "PNG");
    }
    // The IHDR chunk follows the 8-byte signature: length, type, width, height, ..., CRC.
    const auto put32 = [&bytes](int at, quint32 value) {
        // PNG numbers are big-endian, so the highest byte goes first: 100000 is written as 00 01
        // 86 a0.
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xff);
    };
    // Counted from the start of the file, the signature takes 8 bytes and the chunk's length and
    // type 4 each, which puts the width at 16 and the height at 20.
    put32(16, static_cast<quint32>(width));
    put32(20, static_cast<quint32>(height));
    quint32 crc = 0xffffffffu;
    // A chunk's CRC covers its type and data but not its length: bytes 12 to 28, being 4 of type
    // and 13 of header. The subtraction in the inner loop gives an all-ones mask when the low bit
    // is set and zero otherwise, so the polynomial is applied without a branch.
    for (int i = 12; i < 29; ++i) {
        crc ^= static_cast<quint8>(bytes[i]);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    // Without a matching CRC the reader would reject the header as damaged, and the test would no
    // longer reach the check on the declared size.
    put32(29, crc ^ 0xffffffffu);
    return bytes.toStdString();
}

TEST_F(ProfileImages, FilesThatAreNotSoundPicturesAreRefusedBeforeDecoding) {
    quelvar::testing::TempDir dir;
    const auto at = [&dir](const char* name) { return dir.path() / name; };
    const auto qpath = [](const fs::path& path) { return QString::fromStdString(path.string()); };

    // A cached channel icon carries ".img" whatever its format: the content decides.
    const fs::path good = at("icon_good.img");
    // The format is named because the ".img" suffix tells the writer nothing.
    ASSERT_TRUE(opaque(64, 64).save(qpath(good), "PNG"));
    const std::string good_bytes = quelvar::testing::read_file(good);
    quelvar::testing::write_file(at("icon_truncated.img"), good_bytes.substr(0, good_bytes.size() / 2));
    quelvar::testing::write_file(at("icon_truncated.png"), good_bytes.substr(0, good_bytes.size() / 2));
    quelvar::testing::write_file(at("icon_huge_header.png"), png_declaring(100000, 100000));
    quelvar::testing::write_file(at("icon_huge_header.img"), png_declaring(100000, 100000));
    // Small on disk, decodable, but 25 million pixels once decoded.
    ASSERT_TRUE(opaque(5000, 5000).save(qpath(at("icon_5000.img")), "PNG"));
    // Keeps the case honest: the file itself is small, so its refusal has to come from the decoded
    // size and not from the limit on file size.
    ASSERT_LT(fs::file_size(at("icon_5000.img")), 4u * 1024 * 1024);
    // A picture followed by 40 MiB of nothing: the file is too big to be read at all.
    fs::copy_file(good, at("icon_padded.img"));
    // Growing a file this way appends zeros, so the leading bytes are still the whole good picture
    // and only the length is out of bounds.
    fs::resize_file(at("icon_padded.img"), 40u * 1024 * 1024);
    // Opening a FIFO for reading normally blocks until a writer appears. The decoder has to look
    // at the kind of file first, also through the link made below, or this test would hang instead
    // of failing.
    ASSERT_EQ(::mkfifo(at("icon_fifo.img").c_str(), 0600), 0);
    fs::create_symlink(at("icon_fifo.img"), at("link_to_fifo.img"));
    // The target is never created, so the link exists while the file it names does not.
    fs::create_symlink(at("nowhere.img"), at("dangling_link.img"));
    fs::create_symlink(good, at("link_to_good.img"));

    struct Case {
        const char* name;
        bool decodes;
        const char* error_part;  // a piece of the refusal, when it names one
    };
    const Case cases[] = {
        {"icon_good.img", true, ""},
        {"link_to_good.img", true, ""},
        {"icon_truncated.img", false, ""},
        {"icon_truncated.png", false, ""},
        {"icon_huge_header.png", false, "too large"},
        {"icon_huge_header.img", false, "too large"},
        {"icon_5000.img", false, "too large"},
        {"icon_padded.img", false, "too large"},
        {"icon_fifo.img", false, "No such file"},
        {"link_to_fifo.img", false, "No such file"},
        {"dangling_link.img", false, "No such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const images::DecodedImage decoded = images::decode_rgba(qpath(at(c.name)));
        EXPECT_EQ(decoded.image.has_value(), c.decodes);
        if (c.decodes) {
            ASSERT_TRUE(decoded.image);
            EXPECT_EQ(decoded.image->size(), QSize(64, 64));
        } else {
            // An empty error_part is found at position 0 of any string, so for the truncated files
            // this asks only that decoding failed.
            EXPECT_NE(decoded.error.find(c.error_part), std::string::npos) << decoded.error;
        }
    }
}

TEST_F(ProfileImages, ThemedPixmapIsTheLogicalSizeAtTheScale) {
    const images::ThemedImage themed{opaque(200, 200), QSize(100, 100)};
    EXPECT_EQ(themed.pixmap(1.0).size(), QSize(100, 100));
    // The pixmap's size is in device pixels: 100 logical, times a scale of 1.5, times a pixel
    // ratio of 2, gives 300.
    const QPixmap dense = themed.pixmap(1.5, 2.0);
    EXPECT_EQ(dense.size(), QSize(300, 300));
    EXPECT_DOUBLE_EQ(dense.devicePixelRatio(), 2.0);
}

}  // namespace

namespace test_kept_pictures {

namespace fs = std::filesystem;
namespace images = quelvar::ui::profile;

// The store's folder for one test, put back as it was when the test ends.
class KeptFolder {
public:
    // The old folder is read in the initialiser, before the body replaces it; the setting is
    // shared by the whole process, so it has to be put back for later tests.
    explicit KeptFolder(fs::path folder) : before_(images::kept_picture_folder()) {
        images::set_kept_picture_folder(std::move(folder));
    }
    ~KeptFolder() { images::set_kept_picture_folder(before_); }
    // A copy would restore the old folder a second time, possibly while another guard is in force.
    KeptFolder(const KeptFolder&) = delete;
    KeptFolder& operator=(const KeptFolder&) = delete;

private:
    fs::path before_;
};

QImage painted(QColor colour) {
    QImage image(37, 23, QImage::Format_RGBA8888);
    // The constructor leaves the pixels uninitialised. Clearing them makes equal calls give equal
    // pictures and leaves a transparent margin around the rectangle, which fills columns 3 to 32
    // and rows 2 to 18.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(3, 2, 30, 17, colour);
    return image;
}

// The ASSERT macros need a function returning void. A failure leaves only this helper and the
// calling test runs on.
void save_png(const fs::path& path, const QImage& image) { ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "PNG")); }

// Makes the picture as a loader would (decoded, perhaps shrunk), counting how often.
std::function<std::optional<QImage>()> counted_maker(const QString& path, int& made, QSize shrunk = {}) {
    // The path and size are captured by value, the counter by reference, so `made` has to outlive
    // the returned function.
    return [path, &made, shrunk]() -> std::optional<QImage> {
        ++made;
        const QImage decoded(path);
        // A missing or unreadable source gives no picture at all, which kept_or_made passes on to
        // its caller.
        if (decoded.isNull()) return std::nullopt;
        const QImage rgba = decoded.convertToFormat(QImage::Format_RGBA8888);
        // The default QSize is invalid and counts as empty, so leaving the argument out means no
        // shrinking.
        return shrunk.isEmpty() ? rgba : rgba.scaled(shrunk, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
}

// Each spoils what a first run kept, or changes its source, and says whether the second run
// may still take the kept picture.
struct Spoiler {
    const char* name;
    std::function<void(const fs::path& kept, const fs::path& source)> spoil;
    bool kept_still_counts;
};

TEST(KeptPictureFault, AKeptPictureComesBackAsMadeAndASpoiledOrStaleOneIsMadeAgain) {
    quelvar::testing::ensure_qapplication();
    // file_size() is unsigned, so the sum is made in signed numbers to let a change of -1 shorten
    // the file.
    const auto resize = [](const fs::path& file, std::intmax_t by) {
        fs::resize_file(file, static_cast<std::uintmax_t>(static_cast<std::intmax_t>(fs::file_size(file)) + by));
    };
    const auto poke = [](const fs::path& file, std::size_t at, char value) {
        std::string bytes = quelvar::testing::read_file(file);
        // Stops a write past the end if the kept file is shorter than expected. The failure leaves
        // only this lambda.
        ASSERT_LT(at, bytes.size());
        bytes[at] = value;
        quelvar::testing::write_file(file, bytes);
    };
    // The fixed offsets are tied to the kept file's layout: the magic at 0, the width at 12, the
    // format at 20, and 32 inside the key. The kept picture is 19 wide, so 38 doubles it. Formats
    // are QImage's enum numbers: 3 is Indexed8, 4 RGB32 and 18 premultiplied RGBA, against 17 for
    // the RGBA8888 that was kept. A change of the layout means changing these offsets.
    const Spoiler spoilers[] = {
        {"nothing", [](const fs::path&, const fs::path&) {}, true},
        {"one byte cut off", [&](const fs::path& kept, const fs::path&) { resize(kept, -1); }, false},
        {"one byte more", [&](const fs::path& kept, const fs::path&) { resize(kept, 1); }, false},
        {"empty", [](const fs::path& kept, const fs::path&) { fs::resize_file(kept, 0); }, false},
        {"another magic", [&](const fs::path& kept, const fs::path&) { poke(kept, 0, 'X'); }, false},
        {"a wider picture in the header", [&](const fs::path& kept, const fs::path&) { poke(kept, 12, 38); }, false},
        {"an indexed format in the header", [&](const fs::path& kept, const fs::path&) { poke(kept, 20, 3); }, false},
        // The same rows read as another picture of four bytes a pixel.
        {"an opaque format in the header", [&](const fs::path& kept, const fs::path&) { poke(kept, 20, 4); }, false},
        {"a premultiplied format in the header", [&](const fs::path& kept, const fs::path&) { poke(kept, 20, 18); },
         false},
        // The key holds the source's path after the slot and recipe lines.
        {"another key", [&](const fs::path& kept, const fs::path&) { poke(kept, 32, 'Q'); }, false},
        {"a pixel changed",
         [&](const fs::path& kept, const fs::path&) {
             // The last byte belongs to the bottom right pixel, which lies in the transparent
             // margin and is 0, so 0x7f is a real change while the file's length stays the same.
             poke(kept, static_cast<std::size_t>(fs::file_size(kept)) - 1, '\x7f');
         },
         false},
        {"a FIFO in its place",
         [](const fs::path& kept, const fs::path&) {
             // mkfifo fails where a file already stands, so the kept one goes first. Reading the
             // FIFO without checking its kind could block the second run.
             fs::remove(kept);
             ASSERT_EQ(::mkfifo(kept.c_str(), 0600), 0);
         },
         false},
        {"a folder in its place",
         [](const fs::path& kept, const fs::path&) {
             fs::remove(kept);
             fs::create_directory(kept);
         },
         false},
        {"the source redrawn",
         [](const fs::path&, const fs::path& source) { save_png(source, painted(QColor(20, 200, 90))); }, false},
        {"the source only touched",
         [](const fs::path&, const fs::path& source) {
             // The pixels stay the same, so only the source's time can give the change away. Five
             // seconds is enough to show even where file times are coarse.
             fs::last_write_time(source, fs::last_write_time(source) + std::chrono::seconds(5));
         },
         false},
    };
    for (const Spoiler& spoiler : spoilers) {
        SCOPED_TRACE(spoiler.name);
        quelvar::testing::TempDir dir;
        // Declared after the temporary directory, so the old folder setting is restored before the
        // directory is destroyed. "kept" does not exist yet; the store has to create it.
        const KeptFolder folder(dir / "kept");
        const fs::path source = dir / "picture.png";
        save_png(source, painted(QColor(200, 40, 40)));
        const QString path = QString::fromStdString(source.string());
        int made = 0;
        const auto make = counted_maker(path, made, QSize(19, 12));

        const auto first = images::kept_or_made("lesson_picture", path, "fit 19x12 v1", make);
        ASSERT_TRUE(first);
        ASSERT_EQ(made, 1);
        // The file is found by the slot alone; the source and the recipe do not choose its name.
        const fs::path kept = images::kept_picture_file("lesson_picture");
        ASSERT_TRUE(fs::is_regular_file(kept));
        spoiler.spoil(kept, source);

        const auto second = images::kept_or_made("lesson_picture", path, "fit 19x12 v1", make);
        ASSERT_TRUE(second);
        // One call means the second run took the kept picture, two that it made the picture again.
        // This has to stand before the direct make() below, which also raises the counter.
        EXPECT_EQ(made, spoiler.kept_still_counts ? 1 : 2);
        const std::optional<QImage> fresh = make();
        ASSERT_TRUE(fresh);
        EXPECT_EQ(second->format(), fresh->format());
        EXPECT_TRUE(*second == *fresh) << "a stale or spoiled picture was shown";
        // What was made again is kept in its place (where a file can stand there).
        if (!fs::is_directory(kept)) {
            // The counter is 2 or 3 by now, so it starts afresh to show that the third run makes
            // nothing.
            made = 0;
            const auto third = images::kept_or_made("lesson_picture", path, "fit 19x12 v1", make);
            EXPECT_EQ(made, 0);
            ASSERT_TRUE(third);
            EXPECT_TRUE(*third == *fresh);
        }
    }
}

TEST(KeptPictureFault, NothingIsKeptOrTakenWhereItCannotBeTold) {
    quelvar::testing::ensure_qapplication();
    quelvar::testing::TempDir dir;
    const fs::path source = dir / "picture.png";
    save_png(source, painted(QColor(200, 40, 40)));
    const QString path = QString::fromStdString(source.string());
    int made = 0;
    const auto make = counted_maker(path, made);
    {
        SCOPED_TRACE("no folder set");
        // An empty path stands for having no store, so each call makes its picture and still
        // returns it.
        const KeptFolder folder{fs::path()};
        ASSERT_TRUE(images::kept_or_made("lesson_picture", path, "v1", make));
        ASSERT_TRUE(images::kept_or_made("lesson_picture", path, "v1", make));
        EXPECT_EQ(made, 2);
    }
    {
        SCOPED_TRACE("a file where the folder would be");
        made = 0;
        quelvar::testing::write_file(dir / "blocked", "x");
        const KeptFolder folder(dir / "blocked");
        ASSERT_TRUE(images::kept_or_made("lesson_picture", path, "v1", make));
        ASSERT_TRUE(images::kept_or_made("lesson_picture", path, "v1", make));
        EXPECT_EQ(made, 2);
        // The file in the way must be left as it was, neither replaced by a folder nor written to.
        EXPECT_EQ(quelvar::testing::read_file(dir / "blocked"), "x");
    }
    {
        SCOPED_TRACE("a slot that would name another folder");
        made = 0;
        const KeptFolder folder(dir / "kept" / "inner");
        ASSERT_TRUE(images::kept_or_made("../outside", path, "v1", make));
        ASSERT_TRUE(images::kept_or_made("../outside", path, "v1", make));
        EXPECT_EQ(made, 2);
        // From kept/inner the slot would lead to kept/outside. The check on the parent shows that
        // neither that file nor the folder itself was created.
        EXPECT_FALSE(fs::exists(dir / "kept"));
    }
    {
        SCOPED_TRACE("the source gone after it was kept");
        made = 0;
        const KeptFolder folder(dir / "kept");
        ASSERT_TRUE(images::kept_or_made("lesson_picture", path, "v1", make));
        ASSERT_TRUE(fs::exists(images::kept_picture_file("lesson_picture")));
        // This removes the picture the earlier blocks share, so a block placed after it has to
        // draw its own, as the next one does.
        fs::remove(source);
        EXPECT_FALSE(images::kept_or_made("lesson_picture", path, "v1", make)) << "the kept picture of a missing file";
        // The second call does run the maker, which finds no file and returns nothing; the kept
        // copy does not stand in for it.
        EXPECT_EQ(made, 2);
    }
    {
        SCOPED_TRACE("another picture in the same slot, then the first again");
        made = 0;
        const KeptFolder folder(dir / "kept2");
        save_png(dir / "a.png", painted(QColor(10, 10, 250)));
        save_png(dir / "b.png", painted(QColor(250, 250, 10)));
        const auto load = [&](const char* name) {
            const QString file = QString::fromStdString((dir / name).string());
            return images::kept_or_made("lesson_picture", file, "v1", [&]() -> std::optional<QImage> {
                ++made;
                return QImage(file).convertToFormat(QImage::Format_RGBA8888);
            });
        };
        const auto a = load("a.png");
        const auto b = load("b.png");
        const auto a_again = load("a.png");
        ASSERT_TRUE(a && b && a_again);
        // A slot holds one picture: b takes the place of a, so the third load finds b's key and
        // has to make a again.
        EXPECT_EQ(made, 3);
        // Shows that the two sources really differ; otherwise a wrongly reused b would pass the
        // comparison below.
        EXPECT_FALSE(*a == *b);
        EXPECT_TRUE(*a_again == *a);
    }
}

}  // namespace test_kept_pictures
