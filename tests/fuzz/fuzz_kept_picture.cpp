// A kept picture file as a crash, a full disk or a player's editing may leave it: a sound file
// kept by an earlier run with any bytes written over part of it, cut short or grown. Whatever the
// file holds, the picture given back is the one made from its source (taken from the file or
// made again), never a crash, a read past the file or another picture.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include <QImage>
#include <QString>

#include "fuzz_temp.h"
#include "ui/profile/kept_pictures.h"

namespace {

namespace profile = quelvar::ui::profile;

constexpr std::string_view kSlot = "fuzzed";

QImage made_picture() {
    QImage image(7, 5, QImage::Format_RGBA8888);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixelColor(x, y, QColor(x * 30, y * 50, 90, 40 + 40 * y));
    return image;
}

std::string read_all(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const quelvar::fuzz::ScratchFolder scratch;
    static const QString source = QString::fromStdString(scratch.write("source.png", "the picture's source").string());
    static const QImage expected = made_picture();
    static const std::string sound = [] {
        profile::set_kept_picture_folder(scratch.root() / "kept");
        const auto kept = profile::kept_or_made(kSlot, source, "fuzz v1", [] { return std::optional(made_picture()); });
        if (!kept || *kept != made_picture()) std::abort();
        return read_all(profile::kept_picture_file(kSlot));
    }();
    if (sound.empty() || size < 3) return 0;

    // The first two bytes say where the rest is written over the sound file; the third whether
    // the file ends after it (cut or grown) or keeps its length.
    const std::size_t at = (static_cast<std::size_t>(data[0]) | static_cast<std::size_t>(data[1]) << 8) % (sound.size() + 1);
    const bool ends_after = (data[2] & 1) != 0;
    const std::string_view patch(reinterpret_cast<const char*>(data) + 3, size - 3);
    std::string spoiled = sound.substr(0, at);
    spoiled.append(patch);
    if (!ends_after && spoiled.size() < sound.size()) spoiled.append(sound, spoiled.size());
    {
        std::ofstream out(profile::kept_picture_file(kSlot), std::ios::binary | std::ios::trunc);
        out.write(spoiled.data(), static_cast<std::streamsize>(spoiled.size()));
        if (!out) std::abort();
    }

    bool made = false;
    const auto shown = profile::kept_or_made(kSlot, source, "fuzz v1", [&made] {
        made = true;
        return std::optional(made_picture());
    });
    if (!shown || *shown != expected) std::abort();
    // The sound file, untouched, is taken as it is.
    if (spoiled == sound && made) std::abort();
    // Once taken or made again, the file is sound for the next run.
    if (read_all(profile::kept_picture_file(kSlot)) != sound) std::abort();
    return 0;
}
