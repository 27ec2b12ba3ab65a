#include "ui/profile/kept_pictures.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>

#include <QtGlobal>

#include "core/atomic_file.h"
#include "core/log/logger.h"
#include "core/regular_file.h"

namespace quelvar::ui::profile {
namespace {
namespace fs = std::filesystem;

// A kept file: this header, the key it was kept under, then the rows as QImage holds them. The
// file is never carried to another machine, so the numbers are in the machine's own order. It is
// written without forcing it to disk: a file a crash left short or garbled fails its size or its
// checksum and is made again.
constexpr std::array<char, 8> MAGIC = {'Q', 'V', 'K', 'E', 'P', 'T', '2', '\n'};
struct Header {
    std::array<char, 8> magic{};
    std::uint32_t key_bytes = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t format = 0;
    std::uint32_t bytes_per_line = 0;
    std::uint32_t checksum = 0;  // of the picture's fields above, the key and the rows
};
static_assert(sizeof(Header) == 32);

// Kept pictures are screen-sized; a larger one is no picture of ours.
constexpr std::uint64_t MAX_PIXEL_BYTES = 64ULL << 20;
constexpr std::uint32_t MAX_SIDE = 16384;
constexpr std::uint32_t MAX_KEY_BYTES = 16384;

// The formats the pictures are made in; an indexed one would need its colour table kept too.
bool keepable(QImage::Format format) {
    switch (format) {
        case QImage::Format_RGBA8888:
        case QImage::Format_RGBA8888_Premultiplied:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
        case QImage::Format_RGB32: return true;
        default: return false;
    }
}

// Not against tampering (the player owns the folder), only against a torn or garbled file and
// against taking one picture for another.
std::uint64_t digest_of(std::string_view key, const uchar* rows, std::size_t row_bytes) {
    // Four lanes, so that no word's multiply waits on the word before it: a screen-sized picture
    // is read back and summed on every start.
    std::array<std::uint64_t, 4> lanes = {0x9E3779B97F4A7C15ULL, 0xC2B2AE3D27D4EB4FULL, 0x165667B19E3779F9ULL,
                                          0x27D4EB2F165667C5ULL};
    const auto mix = [](std::uint64_t& hash, std::uint64_t word) {
        hash = (hash ^ word) * 0xFF51AFD7ED558CCDULL;
        hash ^= hash >> 29;
    };
    for (const char c : key) mix(lanes[0], static_cast<unsigned char>(c));
    std::size_t at = 0;
    for (; at + 32 <= row_bytes; at += 32) {
        for (std::size_t lane = 0; lane < lanes.size(); ++lane) {
            std::uint64_t word = 0;
            std::memcpy(&word, rows + at + 8 * lane, 8);
            mix(lanes[lane], word);
        }
    }
    for (; at < row_bytes; ++at) mix(lanes[1], rows[at]);
    std::uint64_t hash = lanes[0];
    for (std::size_t lane = 1; lane < lanes.size(); ++lane) mix(hash, lanes[lane]);
    mix(hash, row_bytes);
    return hash;
}

// Of the header's picture fields too: the same rows read in another format of the same depth,
// or at another width of the same row length, would be another picture.
std::uint32_t checksum_of(const Header& header, std::string_view key, const uchar* rows, std::size_t row_bytes) {
    std::string described(key);
    for (const std::uint32_t field : {header.width, header.height, header.format, header.bytes_per_line})
        described.append("\n").append(std::to_string(field));
    const std::uint64_t hash = digest_of(described, rows, row_bytes);
    return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

std::mutex& folder_mutex() {
    static std::mutex mutex;
    return mutex;
}

fs::path& folder_slot() {
    static fs::path folder;
    return folder;
}

// What tells one version of a file from another without reading it.
std::string file_identity(const char* path) {
    struct stat st {};
    if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return {};
    return std::to_string(st.st_dev) + ':' + std::to_string(st.st_ino) + ':' + std::to_string(st.st_size) + ':' +
           std::to_string(st.st_mtim.tv_sec) + '.' + std::to_string(st.st_mtim.tv_nsec) + ':' +
           std::to_string(st.st_ctim.tv_sec) + '.' + std::to_string(st.st_ctim.tv_nsec);
}

// Another build may fit a picture otherwise, and another Qt scale it otherwise.
const std::string& program_identity() {
    static const std::string identity = file_identity("/proc/self/exe") + " Qt " + qVersion();
    return identity;
}

std::optional<QImage> read_kept(const fs::path& file, const std::string& key) {
    const files::OpenedFile opened = files::open_regular_file_to_read(file);
    if (!opened) return std::nullopt;
    Header header;
    const int fd = opened.fd.get();
    if (files::read_at_most(fd, reinterpret_cast<char*>(&header), sizeof header, 0) != sizeof header)
        return std::nullopt;
    if (header.magic != MAGIC || header.key_bytes != key.size() || header.key_bytes > MAX_KEY_BYTES)
        return std::nullopt;
    if (header.width == 0 || header.height == 0 || header.width > MAX_SIDE || header.height > MAX_SIDE)
        return std::nullopt;
    const auto format = static_cast<QImage::Format>(header.format);
    if (header.format >= QImage::NImageFormats || !keepable(format)) return std::nullopt;
    const std::uint64_t pixel_bytes = std::uint64_t{header.bytes_per_line} * header.height;
    if (pixel_bytes > MAX_PIXEL_BYTES) return std::nullopt;
    // Cut short or grown: not what was written.
    if (static_cast<std::uint64_t>(opened.info.st_size) != sizeof header + header.key_bytes + pixel_bytes)
        return std::nullopt;

    std::string kept_key(header.key_bytes, '\0');
    if (files::read_at_most(fd, kept_key.data(), kept_key.size(), sizeof header) != kept_key.size() || kept_key != key)
        return std::nullopt;
    QImage image(static_cast<int>(header.width), static_cast<int>(header.height), format);
    if (image.isNull() || static_cast<std::uint64_t>(image.bytesPerLine()) != header.bytes_per_line)
        return std::nullopt;
    if (files::read_at_most(fd, reinterpret_cast<char*>(image.bits()), pixel_bytes, sizeof header + key.size()) !=
        pixel_bytes)
        return std::nullopt;
    if (checksum_of(header, key, image.constBits(), pixel_bytes) != header.checksum) return std::nullopt;
    return image;
}

bool write_whole(int fd, const char* data, std::size_t size) {
    for (std::size_t at = 0; at < size;) {
        const ssize_t put = ::write(fd, data + at, size - at);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        at += static_cast<std::size_t>(put);
    }
    return true;
}

void keep(const fs::path& folder, const fs::path& file, const std::string& key, const QImage& image) {
    if (!keepable(image.format()) || key.size() > MAX_KEY_BYTES) return;
    const std::uint64_t pixel_bytes = static_cast<std::uint64_t>(image.bytesPerLine()) * image.height();
    if (pixel_bytes > MAX_PIXEL_BYTES || image.width() > static_cast<int>(MAX_SIDE) ||
        image.height() > static_cast<int>(MAX_SIDE))
        return;
    std::error_code ec;
    fs::create_directories(folder, ec);
    Header header;
    header.magic = MAGIC;
    header.key_bytes = static_cast<std::uint32_t>(key.size());
    header.width = static_cast<std::uint32_t>(image.width());
    header.height = static_cast<std::uint32_t>(image.height());
    header.format = static_cast<std::uint32_t>(image.format());
    header.bytes_per_line = static_cast<std::uint32_t>(image.bytesPerLine());
    header.checksum = checksum_of(header, key, image.constBits(), pixel_bytes);
    std::string head;
    head.reserve(sizeof header + key.size());
    head.append(reinterpret_cast<const char*>(&header), sizeof header);
    head.append(key);

    // Written beside and renamed over, so a reader never meets half a file; not synced, since a
    // lost picture is only made again. A picture not kept is only made again next time. The
    // rows go out from the picture itself, not from a copy of them.
    const fs::path temp = files::temp_path_for(file);
    ::unlink(temp.c_str());
    const files::Descriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644));
    const bool written = fd && write_whole(fd.get(), head.data(), head.size()) &&
                         write_whole(fd.get(), reinterpret_cast<const char*>(image.constBits()), pixel_bytes);
    const int error = written ? files::rename_replacing(temp, file) : (errno != 0 ? errno : EIO);
    if (error != 0) {
        ::unlink(temp.c_str());
        logging::logger()->debug("Picture not kept in {}: {}", file.string(),
                                 std::error_code(error, std::generic_category()).message());
    }
}

}  // namespace

void set_kept_picture_folder(fs::path folder) {
    std::lock_guard lock(folder_mutex());
    folder_slot() = std::move(folder);
}

fs::path kept_picture_folder() {
    std::lock_guard lock(folder_mutex());
    return folder_slot();
}

fs::path kept_picture_file(std::string_view slot) {
    const fs::path folder = kept_picture_folder();
    return folder.empty() ? fs::path() : folder / (std::string(slot) + ".picture");
}

namespace {

// `identity` tells this version of what the picture is made from; empty when it cannot be told.
std::optional<QImage> kept_or_made_as(std::string_view slot, std::string_view source, const std::string& identity,
                                      std::string_view recipe, const std::function<std::optional<QImage>()>& make) {
    const fs::path folder = kept_picture_folder();
    // The slot names the kept file: letters, digits and underscores only, so no slot reaches
    // outside the folder.
    const bool plain_slot = !slot.empty() && std::all_of(slot.begin(), slot.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
    if (folder.empty() || !plain_slot || identity.empty()) return make();

    std::string key;
    key.append(slot).append("\n").append(recipe).append("\n").append(source).append("\n");
    key.append(identity).append("\n").append(program_identity()).append("\n");
    const fs::path file = folder / (std::string(slot) + ".picture");
    if (auto kept = read_kept(file, key)) return kept;

    std::optional<QImage> made = make();
    if (made && !made->isNull()) keep(folder, file, key, *made);
    return made;
}

}  // namespace

std::optional<QImage> kept_or_made(std::string_view slot, const QString& source, std::string_view recipe,
                                   const std::function<std::optional<QImage>()>& make) {
    const QByteArray path = source.toUtf8();
    const std::string_view source_path(path.constData(), static_cast<std::size_t>(path.size()));
    return kept_or_made_as(slot, source_path, file_identity(path.constData()), recipe, make);
}

std::optional<QImage> kept_or_made_from_pixels(std::string_view slot, const QImage& input, std::string_view recipe,
                                               const std::function<std::optional<QImage>()>& make) {
    std::string identity;
    if (!input.isNull()) {
        const auto rows = static_cast<std::size_t>(input.sizeInBytes());
        identity = "pixels " + std::to_string(input.width()) + "x" + std::to_string(input.height()) + " format " +
                   std::to_string(static_cast<int>(input.format())) + " line " + std::to_string(input.bytesPerLine()) +
                   " digest " + std::to_string(digest_of("", input.constBits(), rows));
    }
    return kept_or_made_as(slot, "(in memory)", identity, recipe, make);
}

}  // namespace quelvar::ui::profile
