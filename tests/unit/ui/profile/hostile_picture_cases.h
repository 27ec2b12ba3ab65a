#pragma once
// What the hostile picture tests share: pictures made in code, and a table of pictures each
// decoded as a file and as a download, refused or at the size it decodes to.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

#include "fixtures/hostile_pictures.h"
#include "fixtures/temp_dir.h"
#include "ui/profile/picture_checks.h"
#include "ui/profile/profile_images.h"

namespace test_hostile_picture {

namespace fs = std::filesystem;
namespace images = quelvar::ui::profile;
namespace checks = images::picture_checks;
using images::PictureUse;

constexpr qint64 MiB = 1024 * 1024;

inline QByteArray encoded(const QImage& image, const char* format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    EXPECT_TRUE(writer.write(image)) << format;
    return bytes;
}

inline QImage noise(int w, int h, QImage::Format format) {
    QImage image(w, h, format);
    std::mt19937 random(7);
    for (int y = 0; y < h; ++y) {
        uchar* line = image.scanLine(y);
        for (qsizetype x = 0; x < image.bytesPerLine(); ++x) line[x] = static_cast<uchar>(random());
    }
    return image;
}

inline QImage plain(int w, int h) {
    QImage image(w, h, QImage::Format_RGBA8888);
    image.fill(QColor(30, 90, 160));
    return image;
}

// A PNG of `width` by `height` RGBA pixels whose image data is `data_bytes` of an unfinished
// zlib stream: the rows it declares are never there.
inline QByteArray png_declaring_over(int width, int height, int data_bytes) {
    return quelvar::testing::png_over_stream(width, height, quelvar::testing::zlib_stream(QByteArray(1 << 20, '\0')).left(data_bytes));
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
inline void expect_each_decoded_or_refused(const std::vector<Picture>& pictures, const char* file_name) {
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
                EXPECT_FALSE(decoded.image)
                    << "decoded at " << decoded.image->width() << "x" << decoded.image->height();
                EXPECT_NE(decoded.error.find(c.error_part), std::string::npos) << decoded.error;
            } else {
                ASSERT_TRUE(decoded.image) << decoded.error;
                EXPECT_EQ(decoded.image->size(), c.decodes_to);
            }
        }
    }
}

}  // namespace test_hostile_picture
