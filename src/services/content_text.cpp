#include "services/content_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quelvar::content {

namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Length of the valid UTF-8 sequence at `pos`, or 0 with `invalid_length` set to the number
// of bytes of the maximal invalid subpart (at least 1), as the Unicode standard recommends.
std::size_t sequence_length(std::string_view bytes, std::size_t pos, std::size_t& invalid_length) {
    const auto lead = static_cast<unsigned char>(bytes[pos]);
    invalid_length = 1;
    if (lead < 0x80) return 1;
    std::size_t need = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    for (std::size_t k = 1; k <= need; ++k) {
        if (pos + k >= bytes.size()) return 0;
        const auto byte = static_cast<unsigned char>(bytes[pos + k]);
        const bool ok = k == 1 ? (byte >= low && byte <= high) : is_continuation(byte);
        if (!ok) return 0;
        invalid_length = k + 1;
    }
    return need + 1;
}

}  // namespace

std::string_view strip_utf8_bom(std::string_view text) {
    if (text.starts_with(UTF8_BOM)) text.remove_prefix(UTF8_BOM.size());
    return text;
}

std::string drop_invalid_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t invalid = 0;
        const std::size_t length = sequence_length(bytes, pos, invalid);
        if (length == 0) {
            // The bytes of the broken sequence that were accepted as continuations are part
            // of it; the byte that broke it may start the next character.
            pos += invalid;
            continue;
        }
        out.append(bytes.substr(pos, length));
        pos += length;
    }
    return out;
}

std::string normalize_line_ends(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out.push_back('\n');
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::optional<std::string> read_file_bytes(const std::filesystem::path& path) {
    // Opened without blocking (a FIFO named like a game file must not hang the reader) and
    // checked on the open descriptor, which saves a lookup per file over a listing of
    // thousands.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> bytes;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        std::string buffer;
        buffer.resize(static_cast<std::size_t>(info.st_size));
        std::size_t filled = 0;
        bool failed = false;
        while (true) {
            if (filled == buffer.size()) buffer.resize(buffer.size() + 4096);  // the file grew
            const ssize_t got = ::read(fd, buffer.data() + filled, buffer.size() - filled);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                failed = true;
                break;
            }
            if (got == 0) break;
            filled += static_cast<std::size_t>(got);
        }
        if (!failed) {
            buffer.resize(filled);
            bytes = std::move(buffer);
        }
    }
    ::close(fd);
    return bytes;
}

std::string decode_lenient_text(std::string_view bytes) {
    const std::string_view text = strip_utf8_bom(bytes);
    // Nearly every file is clean UTF-8 with LF line ends: copy it once.
    if (text.find('\r') == std::string_view::npos) {
        return is_valid_utf8(text) ? std::string(text) : drop_invalid_utf8(text);
    }
    return normalize_line_ends(drop_invalid_utf8(text));
}

}  // namespace quelvar::content
