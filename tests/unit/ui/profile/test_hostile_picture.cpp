// Pictures that cost far more to decode than they are worth: image data that inflates far past
// what the declared size can hold, a tiny file declaring a huge canvas, an icon larger than an
// icon. Each is refused from its header and chunk lengths, without inflating a byte; pictures
// at the edge of each bound (uncompressed rows, a huge plain colour, an icon's largest side)
// still decode.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

#include "fixtures/hostile_pictures.h"
#include "fixtures/qt_app.h"
#include "fixtures/temp_dir.h"
#include "ui/profile/profile_images.h"

namespace test_hostile_picture {

namespace fs = std::filesystem;
namespace images = quelvar::ui::profile;
using images::PictureUse;
using quelvar::testing::gif_of_a_huge_screen;
using quelvar::testing::png_inflating_to;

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

class HostilePicture : public ::testing::Test {
protected:
    void SetUp() override { quelvar::testing::ensure_qapplication(); }
};

TEST_F(HostilePicture, EachIsRefusedFromItsHeaderOrDecodedWithinItsUse) {
    struct Case {
        const char* name;
        QByteArray bytes;
        PictureUse use;
        QSize decodes_to;        // empty: refused
        const char* error_part;  // a piece of the refusal
    };
    const QByteArray avatar = encoded(noise(88, 88, QImage::Format_RGB32), "JPEG", 90);
    const QByteArray inflating = png_inflating_to(32 * 1024 * 1024);
    // A header whose two sides, each near 2^32, overflow their product.
    QByteArray vast = encoded(plain(2, 2), "PNG");
    vast.replace(16, 8, QByteArray("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x06", 8));
    const Case cases[] = {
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
        {"600 wide icon", encoded(plain(600, 40), "PNG"), PictureUse::icon, {}, "too large for an icon"},
        {"600 wide picture", encoded(plain(600, 40), "PNG"), PictureUse::any, QSize(600, 40), ""},
        {"512 square icon", encoded(noise(512, 512, QImage::Format_RGB32), "JPEG", 80), PictureUse::icon,
         QSize(512, 512), ""},
        {"a channel's avatar", avatar, PictureUse::icon, QSize(88, 88), ""},
        {"sides of 2^32 - 1 and 2^32 - 250", vast, PictureUse::any, {}, ""},
    };
    ASSERT_EQ(gif_of_a_huge_screen().size(), 43);
    quelvar::testing::TempDir dir;
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // As a file (a cached icon, named ".img" whatever it holds) and as a download in memory.
        const fs::path file = dir.path() / ("picture" + std::to_string(index++) + ".img");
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

}  // namespace test_hostile_picture
