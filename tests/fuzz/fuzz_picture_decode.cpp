// A picture file as a download or a player may leave it at an icon's place: any bytes, under a
// PNG name or another. Decoding gives a non-empty RGBA picture or an error text, never a crash,
// and never a picture larger than the reader's allocation limit lets through.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <QImage>
#include <QString>

#include "fuzz_temp.h"
#include "ui/profile/profile_images.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const quelvar::fuzz::ScratchFolder scratch;
    if (size == 0) return 0;
    // The first byte picks the name: the PNG path reads as PNG only, the other guesses the format.
    const bool png_name = (data[0] & 1) == 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const auto path = scratch.write(png_name ? "icon.png" : "icon.jpg", bytes);
    const quelvar::ui::profile::DecodedImage decoded =
        quelvar::ui::profile::decode_rgba(QString::fromStdString(path.string()));
    if (decoded.image) {
        const QImage& image = *decoded.image;
        if (image.isNull() || image.format() != QImage::Format_RGBA8888) std::abort();
        // 128 MiB of RGBA at most.
        if (qint64(image.width()) * image.height() > qint64(32) * 1024 * 1024) std::abort();
    } else if (decoded.error.empty()) {
        std::abort();
    }
    return 0;
}
