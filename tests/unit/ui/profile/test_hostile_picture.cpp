// Pictures that cost far more to decode than they are worth: image data that inflates far past
// what the declared size can hold, a tiny file declaring a huge canvas, an icon past an icon's
// pixels. Each is refused from its header and chunk lengths, without inflating a byte; pictures
// at the edge of each bound (uncompressed rows, a huge plain colour, an icon's largest size)
// still decode, and an icon larger than it is ever shown comes scaled down. An icon decoding on
// a worker leaves a large picture on another thread its own bound.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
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

// A PNG of `width` by `height` RGBA pixels whose image data is `data_bytes` of an unfinished
// zlib stream: the rows it declares are never there.
QByteArray png_declaring_over(int width, int height, int data_bytes) {
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(width), header.data());
    qToBigEndian<quint32>(static_cast<quint32>(height), header.data() + 4);
    header[8] = 8;
    header[9] = 6;
    const QByteArray data = qCompress(QByteArray(1 << 20, '\0'), 9).mid(4).left(data_bytes);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + quelvar::testing::png_chunk("IHDR", header) +
           quelvar::testing::png_chunk("IDAT", data) + quelvar::testing::png_chunk("IEND", {});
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

}  // namespace test_hostile_picture
