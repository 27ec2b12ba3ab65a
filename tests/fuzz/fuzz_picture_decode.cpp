// A picture file as a download or a player may leave it at an icon's or a preview's place: any
// bytes (PNG with compressed chunks or many deflate blocks, JPEG of many scans, an ICO, GIF and
// the other formats, which are refused), under a PNG name or another, or held in memory as a
// download. Decoding gives a non-empty
// RGBA picture or an error text, never a crash, and never a picture larger than its use lets
// through: the reader's allocation limit for any picture, the size an icon is shown at for an icon.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <QByteArray>
#include <QImage>
#include <QString>

#include "fuzz_temp.h"
#include "ui/profile/profile_images.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace images = quelvar::ui::profile;
    static const quelvar::fuzz::ScratchFolder scratch;
    if (size == 0) return 0;
    // The first byte picks the way in: bit 0 the name (a PNG's or a JPEG's: the content decides
    // either way), bit 1 the use (an icon or any picture), bit 2 a file or bytes held.
    const bool png_name = (data[0] & 1) == 0;
    const images::PictureUse use = (data[0] & 2) != 0 ? images::PictureUse::icon : images::PictureUse::any;
    const bool held = (data[0] & 4) != 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    images::DecodedImage decoded;
    if (held) {
        decoded = images::decode_rgba_bytes(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())), use);
    } else {
        const auto path = scratch.write(png_name ? "icon.png" : "icon.jpg", bytes);
        decoded = images::decode_rgba(QString::fromStdString(path.string()), use);
    }
    if (decoded.image) {
        const QImage& image = *decoded.image;
        if (image.isNull() || image.format() != QImage::Format_RGBA8888) std::abort();
        // 128 MiB of RGBA at most.
        if (qint64(image.width()) * image.height() > qint64(32) * 1024 * 1024) std::abort();
        if (use == images::PictureUse::icon &&
            (image.width() > images::ICON_SHOWN_SIDE || image.height() > images::ICON_SHOWN_SIDE))
            std::abort();
    } else if (decoded.error.empty()) {
        std::abort();
    }
    return 0;
}
