#include "gif_writer.h"

#include <algorithm>
#include <initializer_list>
#include <stdexcept>
#include <unordered_map>

namespace quelvar::pictures {
namespace {

constexpr int kMaxCodeSize = 12;
constexpr int kLastCode = (1 << kMaxCodeSize) - 1;

// Codes go into the stream least significant bit first.
class BitWriter {
public:
    void write(int code, int width) {
        buffer_ |= static_cast<std::uint32_t>(code) << filled_;
        filled_ += width;
        while (filled_ >= 8) {
            bytes_.push_back(static_cast<std::uint8_t>(buffer_ & 0xFF));
            buffer_ >>= 8;
            filled_ -= 8;
        }
    }
    std::vector<std::uint8_t> finish() {
        if (filled_ > 0) bytes_.push_back(static_cast<std::uint8_t>(buffer_ & 0xFF));
        buffer_ = 0;
        filled_ = 0;
        return std::move(bytes_);
    }

private:
    std::vector<std::uint8_t> bytes_;
    std::uint32_t buffer_ = 0;
    int filled_ = 0;
};

void put_u16(QByteArray& out, int value) {
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>((value >> 8) & 0xFF));
}

void put_bytes(QByteArray& out, std::initializer_list<int> bytes) {
    for (const int byte : bytes) out.append(static_cast<char>(byte));
}

// Bits per index of a palette of `colours` entries: GIF tables hold a power of two, at least 2.
int palette_bits(std::size_t colours) {
    int bits = 1;
    while ((std::size_t{1} << bits) < colours) ++bits;
    return bits;
}

// The LZW code stream of one frame's indices with `min_code_size` bits per literal, before it is
// cut into the file's sub-blocks.
std::vector<std::uint8_t> lzw_compress(const IndexedFrame& indices, int min_code_size) {
    const int clear_code = 1 << min_code_size;
    const int end_code = clear_code + 1;
    BitWriter out;
    // A string of the table is its prefix's code and one more index.
    std::unordered_map<std::uint32_t, int> table;
    int code_size = min_code_size + 1;
    int next_code = end_code + 1;
    out.write(clear_code, code_size);
    int prefix = -1;
    for (const std::uint8_t index : indices) {
        if (prefix < 0) {
            prefix = index;
            continue;
        }
        const std::uint32_t key = (static_cast<std::uint32_t>(prefix) << 8) | index;
        if (const auto found = table.find(key); found != table.end()) {
            prefix = found->second;
            continue;
        }
        out.write(prefix, code_size);
        const int added = next_code++;
        table.emplace(key, added);
        // The reader widens its codes as soon as its table, one entry behind ours, could name
        // this entry.
        if (added >= (1 << code_size) && code_size < kMaxCodeSize) ++code_size;
        if (added == kLastCode) {
            out.write(clear_code, code_size);
            table.clear();
            code_size = min_code_size + 1;
            next_code = end_code + 1;
        }
        prefix = index;
    }
    if (prefix >= 0) {
        out.write(prefix, code_size);
        // The reader adds an entry for this last code too, and may widen before the end code.
        if (next_code >= (1 << code_size) && code_size < kMaxCodeSize) ++code_size;
    }
    out.write(end_code, code_size);
    return out.finish();
}

}  // namespace

QByteArray encode_looping_gif(QSize size, const std::vector<QRgb>& palette, const std::vector<IndexedFrame>& frames,
                              int delay_centiseconds) {
    if (palette.size() < 2 || palette.size() > 256) throw std::invalid_argument("a GIF palette holds 2 to 256 colours");
    const std::size_t pixels = static_cast<std::size_t>(size.width()) * static_cast<std::size_t>(size.height());
    for (const IndexedFrame& frame : frames) {
        if (frame.size() != pixels) throw std::invalid_argument("a GIF frame does not fill the picture");
        if (std::any_of(frame.begin(), frame.end(), [&](std::uint8_t index) { return index >= palette.size(); }))
            throw std::invalid_argument("a GIF frame names a colour the palette lacks");
    }
    const int bits = palette_bits(palette.size());

    QByteArray out("GIF89a");
    put_u16(out, size.width());
    put_u16(out, size.height());
    // A global table of 2^bits colours, 8 bits per primary; background index 0; square pixels.
    put_bytes(out, {0x80 | (7 << 4) | (bits - 1), 0, 0});
    for (int i = 0; i < (1 << bits); ++i) {
        const QRgb colour = i < static_cast<int>(palette.size()) ? palette[static_cast<std::size_t>(i)] : qRgb(0, 0, 0);
        put_bytes(out, {qRed(colour), qGreen(colour), qBlue(colour)});
    }
    // Loop forever.
    put_bytes(out, {0x21, 0xFF, 0x0B});
    out.append("NETSCAPE2.0");
    put_bytes(out, {0x03, 0x01, 0x00, 0x00, 0x00});

    const int min_code_size = std::max(2, bits);
    for (const IndexedFrame& frame : frames) {
        // Each frame covers the last one whole and stays until the next: no disposal, no
        // transparent colour.
        put_bytes(out, {0x21, 0xF9, 0x04, 0x04});
        put_u16(out, delay_centiseconds);
        put_bytes(out, {0x00, 0x00});
        put_bytes(out, {0x2C});
        put_u16(out, 0);
        put_u16(out, 0);
        put_u16(out, size.width());
        put_u16(out, size.height());
        put_bytes(out, {0x00, min_code_size});
        const std::vector<std::uint8_t> stream = lzw_compress(frame, min_code_size);
        for (std::size_t at = 0; at < stream.size(); at += 255) {
            const std::size_t length = std::min<std::size_t>(255, stream.size() - at);
            out.append(static_cast<char>(length));
            out.append(reinterpret_cast<const char*>(stream.data() + at), static_cast<qsizetype>(length));
        }
        put_bytes(out, {0x00});
    }
    put_bytes(out, {0x3B});
    return out;
}

}  // namespace quelvar::pictures
