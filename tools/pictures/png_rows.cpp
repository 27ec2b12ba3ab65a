/*
 * Rebuilds a PNG in memory so that its pixel rows carry no filter. The file is split into checked
 * chunks, the header gives the row sizes, the joined IDAT data is inflated and unfiltered in
 * place, and the rows are deflated again and put back among the other chunks. The header has to be
 * read before inflating, because the exact output size comes from it. Each step signals failure
 * with an empty optional, false or an empty array, which with_unfiltered_rows turns into an empty
 * result.
 */
#include "png_rows.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include <zlib.h>

namespace quelvar::pictures {

namespace {

constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
// The array also holds the literal's closing zero byte, so the length is spelled out instead of
// taken with sizeof.
constexpr qsizetype kSignatureSize = 8;

std::uint32_t read_u32(const char* bytes) {
    // Plain char may be signed, and a byte of 0x80 or more would then smear ones over the higher
    // bytes. The first byte is the highest: 00 00 04 4C reads as 1100.
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | std::uint32_t(b[3]);
}

void append_u32(QByteArray& out, std::uint32_t value) {
    for (const int shift : {24, 16, 8, 0}) out.append(static_cast<char>((value >> shift) & 0xFF));
}

struct Chunk {
    QByteArray type;
    QByteArray data;
};

std::uint32_t chunk_crc(const Chunk& chunk) {
    uLong crc = crc32(0L, nullptr, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(chunk.type.constData()), static_cast<uInt>(chunk.type.size()));
    crc = crc32(crc, reinterpret_cast<const Bytef*>(chunk.data.constData()), static_cast<uInt>(chunk.data.size()));
    return static_cast<std::uint32_t>(crc);
}

// Every chunk of `png` in file order, or nothing when a length runs past the end, a checksum
// disagrees or the file does not end in IEND.
std::optional<std::vector<Chunk>> chunks_of(const QByteArray& png) {
    if (png.size() < kSignatureSize || !png.startsWith(QByteArray(kSignature, kSignatureSize))) return std::nullopt;
    std::vector<Chunk> chunks;
    qsizetype at = kSignatureSize;
    while (at < png.size()) {
        // Length, type and checksum take 12 bytes even in an empty chunk. This test also keeps the
        // subtraction below from going negative before its cast to unsigned.
        if (png.size() - at < 12) return std::nullopt;
        const std::uint32_t length = read_u32(png.constData() + at);
        if (length > static_cast<std::uint64_t>(png.size() - at - 12)) return std::nullopt;
        Chunk chunk{png.mid(at + 4, 4), png.mid(at + 8, length)};
        if (read_u32(png.constData() + at + 8 + length) != chunk_crc(chunk)) return std::nullopt;
        at += 12 + length;
        chunks.push_back(std::move(chunk));
        if (chunks.back().type == "IEND") break;
    }
    // Emptiness is tested first because front and back need an element. Bytes after IEND leave the
    // position short of the end, and the file is refused.
    if (chunks.empty() || chunks.front().type != "IHDR" || chunks.back().type != "IEND" || at != png.size())
        return std::nullopt;
    return chunks;
}

struct RowLayout {
    std::uint32_t height = 0;
    std::size_t row_bytes = 0;    // without the filter byte
    std::size_t pixel_bytes = 0;  // the distance the filters look back, at least one byte
};

std::optional<RowLayout> layout_of(const QByteArray& ihdr) {
    if (ihdr.size() != 13) return std::nullopt;
    const std::uint32_t width = read_u32(ihdr.constData()), height = read_u32(ihdr.constData() + 4);
    const int depth = static_cast<unsigned char>(ihdr[8]), colour_type = static_cast<unsigned char>(ihdr[9]);
    const bool interlaced = ihdr[12] != 0;
    int channels = 0;
    switch (colour_type) {
        case 0: channels = 1; break;  // grey
        case 2: channels = 3; break;  // RGB
        case 3: channels = 1; break;  // palette
        case 4: channels = 2; break;  // grey and alpha
        case 6: channels = 4; break;  // RGBA
        default: return std::nullopt;
    }
    // Interlaced rows come in seven passes of other lengths; Qt writes none unless asked to.
    if (width == 0 || height == 0 || ihdr[10] != 0 || ihdr[11] != 0 || interlaced) return std::nullopt;
    const std::uint64_t bits = std::uint64_t(width) * channels * depth;
    // Ten 1-bit grey pixels fill 2 bytes a row and look back 1 byte, though a pixel is smaller;
    // 1100 RGB pixels of 8 bits fill 3300 and look back 3.
    const std::size_t pixel_bytes = std::max<std::size_t>(1, std::size_t(channels) * depth / 8);
    return RowLayout{height, static_cast<std::size_t>((bits + 7) / 8), pixel_bytes};
}

std::optional<std::vector<unsigned char>> inflated(const QByteArray& stream, std::size_t expected) {
    std::vector<unsigned char> out(expected);
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return std::nullopt;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.constData()));
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&z, Z_FINISH);
    // Too much data runs out of room before the stream's end, too little stops short of the
    // expected total, and leftover input means something follows the stream; all three are
    // refused.
    const bool whole = result == Z_STREAM_END && z.total_out == expected && z.avail_in == 0;
    inflateEnd(&z);
    if (!whole) return std::nullopt;
    return out;
}

int paeth(int left, int up, int up_left) {
    const int guess = left + up - up_left;
    const int to_left = std::abs(guess - left), to_up = std::abs(guess - up), to_up_left = std::abs(guess - up_left);
    // Ties go to left, then up, or the result would differ from what the writer predicted. With
    // left 10, up 20 and up_left 12 the guess is 18, and up is nearest.
    if (to_left <= to_up && to_left <= to_up_left) return left;
    return to_up <= to_up_left ? up : up_left;
}

// Undoes each row's filter in place and marks the row unfiltered; false on an unknown filter.
bool unfilter(std::vector<unsigned char>& rows, const RowLayout& layout) {
    const std::size_t stride = layout.row_bytes + 1, back = layout.pixel_bytes;
    for (std::uint32_t y = 0; y < layout.height; ++y) {
        // The pointer skips the filter byte, so row - stride is the byte directly above. Working
        // downwards and rightwards means left, up and up_left are already restored when they are
        // read.
        unsigned char* row = rows.data() + y * stride + 1;
        const unsigned char* prior = y == 0 ? nullptr : row - stride;
        const int filter = row[-1];
        for (std::size_t x = 0; x < layout.row_bytes; ++x) {
            const int left = x >= back ? row[x - back] : 0;
            const int up = prior ? prior[x] : 0;
            const int up_left = prior && x >= back ? prior[x - back] : 0;
            int predicted = 0;
            switch (filter) {
                case 0: break;
                case 1: predicted = left; break;
                case 2: predicted = up; break;
                case 3: predicted = (left + up) / 2; break;
                case 4: predicted = paeth(left, up, up_left); break;
                default: return false;
            }
            // Filters count modulo 256, so the sum has to wrap: 250 plus a prediction of 10 gives
            // 4.
            row[x] = static_cast<unsigned char>(row[x] + predicted);
        }
        row[-1] = 0;
    }
    return true;
}

QByteArray deflated_tightest(const std::vector<unsigned char>& rows) {
    z_stream z{};
    // The largest window and memory zlib offers: the smallest stream level 9 can give.
    if (deflateInit2(&z, 9, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    // deflateBound gives the worst-case size, which lets a single deflate call with Z_FINISH reach
    // the end.
    QByteArray out(static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(rows.size()))), '\0');
    z.next_in = const_cast<Bytef*>(rows.data());
    z.avail_in = static_cast<uInt>(rows.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&z, Z_FINISH);
    const uLong written = z.total_out;
    deflateEnd(&z);
    if (result != Z_STREAM_END) return {};
    out.truncate(static_cast<qsizetype>(written));
    return out;
}

void append_chunk(QByteArray& out, const Chunk& chunk) {
    append_u32(out, static_cast<std::uint32_t>(chunk.data.size()));
    out.append(chunk.type);
    out.append(chunk.data);
    append_u32(out, chunk_crc(chunk));
}

}  // namespace

QByteArray with_unfiltered_rows(const QByteArray& png) {
    const std::optional<std::vector<Chunk>> chunks = chunks_of(png);
    if (!chunks) return {};
    const std::optional<RowLayout> layout = layout_of(chunks->front().data);
    if (!layout) return {};
    QByteArray stream;
    // IDAT chunks are slices of one zlib stream, cut at arbitrary places, so they are joined
    // before inflating.
    for (const Chunk& chunk : *chunks)
        if (chunk.type == "IDAT") stream.append(chunk.data);
    // Each row carries one filter byte: 1600 by 720 in 8-bit RGB needs 720 * 4801 = 3456720 bytes.
    std::optional<std::vector<unsigned char>> rows = inflated(stream, layout->height * (layout->row_bytes + 1));
    if (!rows || !unfilter(*rows, *layout)) return {};
    const QByteArray packed = deflated_tightest(*rows);
    if (packed.isEmpty()) return {};

    QByteArray out(kSignature, kSignatureSize);
    bool idat_written = false;
    for (const Chunk& chunk : *chunks) {
        if (chunk.type != "IDAT") {
            append_chunk(out, chunk);
        } else if (!idat_written) {
            // The data chunks stand together; the new one takes the place of the first.
            append_chunk(out, Chunk{QByteArray("IDAT"), packed});
            idat_written = true;
        }
    }
    return idat_written ? out : QByteArray();
}

}  // namespace quelvar::pictures
