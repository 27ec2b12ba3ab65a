// A PNG's layout and its image data, judged and inflated before the decoder sees them.
#include <algorithm>
#include <new>
#include <string_view>
#include <vector>

#include <zlib.h>

#include "ui/profile/picture_checks.h"

namespace quelvar::ui::profile::picture_checks {

namespace {

constexpr std::string_view PNG_SIGNATURE = "\x89PNG\r\n\x1a\n";

std::uint32_t big_endian(const char* at) {
    const auto* u = reinterpret_cast<const unsigned char*>(at);
    return (std::uint32_t(u[0]) << 24) | (std::uint32_t(u[1]) << 16) | (std::uint32_t(u[2]) << 8) | u[3];
}

std::uint16_t big_endian_16(const char* at) {
    const auto* u = reinterpret_cast<const unsigned char*>(at);
    return static_cast<std::uint16_t>((u[0] << 8) | u[1]);
}

void put_big_endian(char* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<char>((value >> (24 - 8 * i)) & 0xff);
}

// One chunk of a PNG: its type, the length it declares, as much of its data as the bytes hold,
// and where it starts.
struct PngChunk {
    std::string_view type;
    qint64 length = 0;
    std::string_view data;
    std::size_t at = 0;
    // All of it, CRC included, is in the bytes.
    bool whole = false;
};

// Calls `visit` with each chunk after the signature, in order, up to IEND (which it is given
// too) or the end of the bytes, until it answers false.
template <typename Visit>
void for_each_png_chunk(std::string_view all, Visit&& visit) {
    std::size_t at = PNG_SIGNATURE.size();
    while (at + 12 <= all.size()) {
        PngChunk chunk{all.substr(at + 4, 4), big_endian(all.data() + at), {}, at, false};
        chunk.data = all.substr(at + 8, static_cast<std::size_t>(chunk.length));
        chunk.whole =
            chunk.data.size() == static_cast<std::size_t>(chunk.length) && at + 12 + chunk.data.size() <= all.size();
        if (!visit(chunk) || chunk.type == "IEND") return;
        at += 12 + static_cast<std::size_t>(chunk.length);
    }
}

// The CRC a whole chunk carries matches its type and data.
bool crc_matches(std::string_view all, const PngChunk& chunk) {
    const auto* type = reinterpret_cast<const Bytef*>(all.data() + chunk.at + 4);
    const uLong crc = crc32(0L, type, static_cast<uInt>(4 + chunk.data.size()));
    return crc == big_endian(all.data() + chunk.at + 8 + chunk.data.size());
}

// The bytes of `height` rows of `width` pixels at `bits` a pixel, each after its filter byte.
qint64 filtered_rows(qint64 width, qint64 height, qint64 bits) {
    return width == 0 || height == 0 ? 0 : height * ((width * bits + 7) / 8 + 1);
}

std::string sides_text(const PngLayout& png) { return std::to_string(png.width) + "x" + std::to_string(png.height); }

// The chunks before the image data that its pixels are made of, or that only say how to show
// them, each of a few bytes and none compressed; every other chunk (text, compressed text, the
// ICC profile, anything after the image data) is left out of what the decoder is handed.
bool kept_before_data(std::string_view type) {
    for (const std::string_view kept : {"IHDR", "PLTE", "tRNS", "gAMA", "cHRM", "sRGB", "sBIT", "bKGD", "pHYs"})
        if (type == kept) return true;
    return false;
}

bool critical(std::string_view type) { return !type.empty() && (type[0] & 0x20) == 0; }

// Which of the kept chunks before the image data the decoder is handed: the header always (a
// second is the decoder's to refuse), the palette of a palette picture and no other (a second
// palette of any kind is refused, as the decoder refuses it), and of each other kind the
// first the decoder takes where it stands (before or after the palette as the format puts it,
// of the length and values the header allows). The decoder passes over any other with a
// warning line of its own, and a file within the caps holds millions of a few bytes each:
// seconds of work and megabytes on the standard error for nothing it shows. Left out here, they
// make no line.
class KeptChunks {
public:
    // `header`: the IHDR chunk's data.
    explicit KeptChunks(std::string_view header)
        : depth_(static_cast<unsigned char>(header[8])), colour_(static_cast<unsigned char>(header[9])) {}

    // Whether `chunk`, of a kept kind, goes to the decoder; its CRC is checked afterwards.
    bool wanted(const PngChunk& chunk) const {
        const std::string_view type = chunk.type;
        const qint64 length = chunk.length;
        if (type == "IHDR" || type == "PLTE") return true;
        if (taken(type)) return false;
        const bool palette = colour_ == 3;
        const bool colour = (colour_ & 2) != 0;
        if (type == "gAMA") return !palette_seen_ && length == 4;
        if (type == "cHRM") return !palette_seen_ && length == 32;
        if (type == "sRGB") return !palette_seen_ && length == 1;
        if (type == "sBIT") {
            const int channels = palette ? 3 : colour_ == 2 ? 3 : colour_ == 4 ? 2 : colour_ == 6 ? 4 : 1;
            const int most = palette ? 8 : depth_;
            return !palette_seen_ && length == channels &&
                   std::all_of(chunk.data.begin(), chunk.data.end(), [most](char bits) {
                       const int value = static_cast<unsigned char>(bits);
                       return value >= 1 && value <= most;
                   });
        }
        if (type == "tRNS") {
            if (palette) return palette_seen_ && length >= 1 && length <= palette_entries_;
            return colour_ == 0 ? length == 2 : colour_ == 2 && length == 6;
        }
        if (type == "bKGD") {
            if (palette) {
                return palette_seen_ && length == 1 && static_cast<unsigned char>(chunk.data[0]) < palette_entries_;
            }
            return length == (colour ? 6 : 2);
        }
        return type == "pHYs" && length == 9;
    }
    // Whether `chunk`, a wanted one, is a palette the picture's pixels are not made of: a
    // suggested one (RGB, RGBA) or one its type forbids (grey). The decoder is not handed it: it
    // makes no pixel, and there it cancels a transparent colour that came before it while still
    // reading the colour's chunk as present, so that the pixels come out of rows a sample short.
    bool suggested_palette(const PngChunk& chunk) const { return chunk.type == "PLTE" && colour_ != 3; }
    // A second palette, of any kind: the decoder refuses a picture that has one.
    bool second_palette(const PngChunk& chunk) const { return chunk.type == "PLTE" && palette_seen_; }
    // Whether `chunk`, a wanted one, is the transparent colour of an RGB picture of 16 bits a
    // sample, which the decoder is not handed (PreparedPng).
    bool keyed_rgb_16(const PngChunk& chunk) const {
        return chunk.type == "tRNS" && colour_ == 2 && depth_ == 16 && chunk.length == 6;
    }
    // Notes `chunk`, handed to the decoder (or taken in its place).
    void handed(const PngChunk& chunk) {
        if (chunk.type == "PLTE" && !palette_seen_) {
            palette_seen_ = true;
            palette_entries_ =
                std::min<qint64>(chunk.length / 3, colour_ == 3 ? qint64(1) << std::min(depth_, 8) : 256);
        }
        if (!critical(chunk.type)) taken_.push_back(chunk.type);
    }

private:
    bool taken(std::string_view type) const { return std::find(taken_.begin(), taken_.end(), type) != taken_.end(); }

    int depth_;
    int colour_;
    bool palette_seen_ = false;
    qint64 palette_entries_ = 0;
    std::vector<std::string_view> taken_;
};

// The new stream the decoder is handed: zlib's header, the rows in stored blocks as they are
// inflated (each block full but the last), the final empty block and the checksum, in one IDAT
// chunk written into `out` from `at` on.
class StoredRows {
public:
    StoredRows(char* out, std::size_t at) : out_(out), chunk_at_(at), at_(at + 8) {
        put_big_endian(out_ + chunk_at_ + 4, 0x49444154u);  // IDAT
        out_[at_++] = '\x78';
        out_[at_++] = '\x01';
        open_block();
    }
    // Room for the next inflated bytes, up to `most`.
    Bytef* room(qint64& most) {
        most = std::min<qint64>(most, MAX_STORED - filled_);
        return reinterpret_cast<Bytef*>(out_ + at_);
    }
    void took(std::size_t produced) {
        at_ += produced;
        filled_ += static_cast<qint64>(produced);
        if (filled_ == MAX_STORED) {
            close_block();
            open_block();
        }
    }
    // Ends the stream and its chunk with `adler`, the checksum of the rows (zlib's own, checked
    // as it inflated them: the stream's checksum, since the rows are all it held); the end of
    // what was written.
    std::size_t finish(uLong adler) {
        close_block();
        for (const char c : {'\x01', '\x00', '\x00', '\xff', '\xff'}) out_[at_++] = c;
        put_big_endian(out_ + at_, static_cast<std::uint32_t>(adler));
        at_ += 4;
        const std::size_t length = at_ - chunk_at_ - 8;
        put_big_endian(out_ + chunk_at_, static_cast<std::uint32_t>(length));
        const uLong crc =
            crc32(0L, reinterpret_cast<const Bytef*>(out_ + chunk_at_ + 4), static_cast<uInt>(length + 4));
        put_big_endian(out_ + at_, static_cast<std::uint32_t>(crc));
        return at_ + 4;
    }
    static constexpr qint64 MAX_STORED = 65535;
    // What the stream adds to the rows at most.
    static qint64 overhead(qint64 rows) { return 8 + 2 + 5 * (rows / MAX_STORED + 2) + 5 + 4 + 4; }

private:
    void open_block() {
        block_at_ = at_;
        at_ += 5;
        filled_ = 0;
    }
    // An empty block is left out.
    void close_block() {
        if (filled_ == 0) {
            at_ = block_at_;
            return;
        }
        const auto length = static_cast<unsigned>(filled_);
        out_[block_at_] = '\x00';
        out_[block_at_ + 1] = static_cast<char>(length & 0xff);
        out_[block_at_ + 2] = static_cast<char>(length >> 8);
        out_[block_at_ + 3] = static_cast<char>(~length & 0xff);
        out_[block_at_ + 4] = static_cast<char>((~length >> 8) & 0xff);
    }

    char* out_;
    std::size_t chunk_at_;
    std::size_t at_;
    std::size_t block_at_ = 0;
    qint64 filled_ = 0;
};

// The inflating of the image data of one PNG into StoredRows: how it ended.
enum class Inflated { running, ended, past_rows, too_many_blocks, broken };

}  // namespace

PictureKind picture_kind(const QByteArray& bytes) {
    const std::string_view all(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    if (all.starts_with(PNG_SIGNATURE)) return PictureKind::png;
    if (all.starts_with("\xff\xd8\xff")) return PictureKind::jpeg;
    if (all.starts_with("GIF87a") || all.starts_with("GIF89a")) return PictureKind::gif;
    return PictureKind::other;
}

std::optional<PngSides> png_sides(const QByteArray& bytes) {
    const std::string_view all(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    const std::size_t at = PNG_SIGNATURE.size();
    if (!all.starts_with(PNG_SIGNATURE) || all.size() < at + 8 + 13 || all.substr(at + 4, 4) != "IHDR")
        return std::nullopt;
    return PngSides{big_endian(all.data() + at + 8), big_endian(all.data() + at + 12)};
}

std::optional<PngLayout> png_layout(const QByteArray& bytes, qint64 max_pixels) {
    const std::optional<PngSides> sides = png_sides(bytes);
    if (!sides) return std::nullopt;
    const std::string_view all(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    const std::size_t at = PNG_SIGNATURE.size();
    PngLayout png;
    png.width = sides->width;
    png.height = sides->height;
    const int depth = static_cast<unsigned char>(all[at + 16]);
    const int colour = static_cast<unsigned char>(all[at + 17]);
    const bool interlaced = all[at + 20] == 1;
    png.depth = depth;
    png.interlaced = interlaced;
    const int channels = colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
    // Each side alone first: two sides of up to 2^32 - 1 would overflow their product.
    if (png.width <= 0 || png.height <= 0 || png.width > max_pixels || png.height > max_pixels ||
        png.width * png.height > max_pixels)
        return std::nullopt;
    const qint64 bits = qint64(channels) * std::max(depth, 1);
    png.row_data = filtered_rows(png.width, png.height, bits);
    png.rows = png.row_data;
    if (interlaced) {
        // The seven passes of Adam7, each its own rows: first column and row, then their steps.
        constexpr int PASSES[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                      {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
        png.rows = 0;
        for (const auto& pass : PASSES) {
            png.rows += filtered_rows((png.width - pass[0] + pass[2] - 1) / pass[2],
                                      (png.height - pass[1] + pass[3] - 1) / pass[3], bits);
        }
    }
    for_each_png_chunk(all, [&](const PngChunk& chunk) {
        if (chunk.type == "IDAT") png.data += chunk.length;
        return true;
    });
    return png;
}

std::string png_data_refusal(const PngLayout& png) {
    // Interlacing adds a few bytes a row; deflate's stored blocks five bytes in 65535.
    const qint64 rows = png.row_data + 7 * (png.height + 8) * 2;
    const qint64 allowed = rows + rows / 8 + 1024;
    if (png.data <= allowed) return {};
    return "image data too large for its size: " + std::to_string(png.data) + " bytes for " + sides_text(png);
}

qint64 allowed_deflate_blocks(const PngLayout& png) {
    return BASE_DEFLATE_BLOCKS + png.rows / ROW_BYTES_PER_DEFLATE_BLOCK;
}

// The decoder inflates the image data to its end, past the last row too, and inflates the
// compressed text and profile chunks wherever they are: a picture whose stored data keeps to
// its size can still carry gigabytes of zeros, or millions of empty deflate blocks, seconds of
// the window's time. The image data is inflated here, once, counted in bytes and in blocks,
// and the decoder is handed the rows stored, which it only copies. Where the decoder would
// refuse the data (it ends before its rows, breaks, runs out before its end, a critical
// chunk is damaged) it is refused here.
PreparedPng prepare_png(const QByteArray& bytes, const PngLayout& png) {
    PreparedPng prepared;
    const std::string_view all(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    const qint64 allowed_blocks = allowed_deflate_blocks(png);
    try {
        prepared.bytes.resize(
            static_cast<qsizetype>(all.size() + png.rows + 1 + StoredRows::overhead(png.rows + 1) + 12));
    } catch (const std::bad_alloc&) {
        prepared.refusal = "image too large to decode: " + sides_text(png);
        return prepared;
    }
    char* out = prepared.bytes.data();
    std::size_t at = PNG_SIGNATURE.size();
    std::copy(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(at), out);

    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        prepared.refusal = "image data cannot be inflated";
        return prepared;
    }
    std::optional<StoredRows> rows;
    KeptChunks kept(all.substr(PNG_SIGNATURE.size() + 8, 13));
    Inflated state = Inflated::running;
    bool data_over = false;
    bool ended = false;
    std::string damaged;
    for_each_png_chunk(all, [&](const PngChunk& chunk) {
        if (chunk.type == "IEND") {
            ended = true;
            return false;
        }
        if (!chunk.whole) return false;
        const bool idat = chunk.type == "IDAT";
        // The decoder takes its image data from one run of IDAT chunks only.
        if (rows && !idat) data_over = true;
        if (data_over) return true;
        const bool keep = idat || kept_before_data(chunk.type);
        if (!keep && critical(chunk.type)) {
            damaged = "image has a critical chunk its decoder does not know: " + std::string(chunk.type);
            return false;
        }
        if (!keep || (!idat && !kept.wanted(chunk))) return true;
        if (!crc_matches(all, chunk)) {
            // The decoder gives up on a damaged critical chunk and passes over any other.
            if (critical(chunk.type)) damaged = "image chunk " + std::string(chunk.type) + " is damaged";
            return !critical(chunk.type);
        }
        if (!idat && kept.second_palette(chunk)) {
            damaged = "image has a second palette";
            return false;
        }
        if (!idat && kept.suggested_palette(chunk)) {
            // Still noted: what the format puts before the palette is taken only there.
            kept.handed(chunk);
            return true;
        }
        if (!idat && kept.keyed_rgb_16(chunk)) {
            const char* key = chunk.data.data();
            prepared.transparent_rgb_16 = {big_endian_16(key), big_endian_16(key + 2), big_endian_16(key + 4)};
            kept.handed(chunk);
            return true;
        }
        if (!idat) {
            const std::size_t size = 12 + chunk.data.size();
            std::copy_n(all.data() + chunk.at, size, out + at);
            at += size;
            kept.handed(chunk);
            return true;
        }
        if (!rows) rows.emplace(out, at);
        if (state != Inflated::running) return true;
        // The data lives in `bytes`, which zlib only reads.
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data.data()));
        stream.avail_in = static_cast<uInt>(chunk.data.size());
        for (;;) {
            qint64 room = png.rows - prepared.inflated + 1;
            stream.next_out = rows->room(room);
            stream.avail_out = static_cast<uInt>(room);
            // Stops at each block's end, so that the blocks are counted.
            const int status = inflate(&stream, Z_BLOCK);
            const std::size_t produced = static_cast<std::size_t>(room) - stream.avail_out;
            prepared.inflated += static_cast<qint64>(produced);
            rows->took(produced);
            // A stop at a block's end, each met once; it may come with no byte read or written
            // (the end code already read), which zlib reports as no progress.
            const bool block_end = (stream.data_type & 128) != 0;
            if (block_end) ++prepared.blocks;
            if (prepared.inflated > png.rows) state = Inflated::past_rows;
            // The first stop is zlib's header, before any block.
            else if (prepared.blocks > allowed_blocks + 1)
                state = Inflated::too_many_blocks;
            else if (status == Z_STREAM_END)
                state = Inflated::ended;
            else if (status == Z_NEED_DICT || status == Z_DATA_ERROR || status == Z_MEM_ERROR)
                state = Inflated::broken;
            if (state != Inflated::running) return true;
            // The chunk's data is used up: the stream goes on in the next one.
            if (stream.avail_in == 0 && (stream.avail_out > 0 || status == Z_BUF_ERROR)) return true;
            if (status == Z_BUF_ERROR && !block_end) {
                state = Inflated::broken;
                return true;
            }
        }
    });
    const std::string zlib_words = stream.msg != nullptr ? stream.msg : "";
    const uLong adler = stream.adler;
    inflateEnd(&stream);

    const std::string rows_text = std::to_string(png.rows) + " bytes for " + sides_text(png);
    if (!damaged.empty()) {
        prepared.refusal = damaged;
    } else if (state == Inflated::past_rows) {
        prepared.refusal = "image data inflates past its rows: more than " + rows_text;
    } else if (state == Inflated::too_many_blocks) {
        prepared.refusal =
            "image data takes more than " + std::to_string(allowed_blocks) + " deflate blocks for " + sides_text(png);
    } else if (!rows) {
        prepared.refusal = "image has no image data";
    } else if (!ended || state == Inflated::running) {
        // The decoder reads on for the stream's end, past the last row too.
        prepared.refusal = "image file is cut short";
    } else if (state == Inflated::broken) {
        // Before its rows or after them, its checksum too: the decoder shows nothing.
        prepared.refusal = "image data is broken: " + zlib_words;
    } else if (prepared.inflated < png.rows) {
        prepared.refusal = "image data ends before its rows: " + std::to_string(prepared.inflated) + " of " + rows_text;
    }
    if (!prepared.refusal.empty()) {
        prepared.bytes.clear();
        return prepared;
    }
    at = rows->finish(adler);
    for (const char c : std::string_view("\0\0\0\0IEND\xae\x42\x60\x82", 12)) out[at++] = c;
    prepared.bytes.truncate(static_cast<qsizetype>(at));
    return prepared;
}

}  // namespace quelvar::ui::profile::picture_checks
