#pragma once
// PNG pictures made sample by sample, in every colour type and depth, with their chunks in any
// order: the pixels each must show are worked out here from the samples it was made of, never by
// Qt's reader, and the heap can hold a pattern before a decode, so that pixels the decoder never
// wrote show.
#include <malloc.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include <QByteArray>
#include <QImage>
#include <QtEndian>

#include "fixtures/hostile_pictures.h"

namespace test_png_samples {

// Wide enough that the last quarter of a row is several pixels, odd so that interlacing leaves
// passes of uneven width, and small enough that its decoded pixels come from the heap the test
// fills (an RGBA picture of 16 bits a sample takes 2,392 bytes).
constexpr int kWidth = 23;
constexpr int kHeight = 13;

enum Colour { grey = 0, rgb = 2, palette = 3, grey_alpha = 4, rgba = 6 };

struct Kind {
    Colour colour;
    int depth;
};

// Every colour type at every depth the format allows it.
inline const std::vector<Kind>& every_kind() {
    static const std::vector<Kind> kinds = {{grey, 1},       {grey, 2},       {grey, 4},   {grey, 8},
                                            {grey, 16},      {rgb, 8},        {rgb, 16},   {palette, 1},
                                            {palette, 2},    {palette, 4},    {palette, 8}, {grey_alpha, 8},
                                            {grey_alpha, 16}, {rgba, 8},      {rgba, 16}};
    return kinds;
}

inline int channels(Colour colour) {
    switch (colour) {
        case rgb: return 3;
        case grey_alpha: return 2;
        case rgba: return 4;
        case grey:
        case palette: break;
    }
    return 1;
}

// The types whose pixels carry no alpha of their own, whose transparency is a tRNS chunk.
inline bool keyed_type(Colour colour) { return colour == grey || colour == rgb || colour == palette; }

// A picture made sample by sample: each pixel's samples at the picture's depth (one for grey and
// palette indices, two for grey and alpha, three for RGB, four for RGBA), the transparent colour
// and another colour of its own pixels (for a second tRNS), the palette with its alphas and
// another set of alphas.
struct Samples {
    Kind kind;
    std::vector<std::array<int, 4>> pixels;
    std::array<int, 3> key{};
    std::array<int, 3> other_key{};
    std::vector<std::array<int, 3>> palette_colours;
    std::vector<int> palette_alphas;
    std::vector<int> other_alphas;
};

inline std::array<int, 3> colour_of(const std::array<int, 4>& pixel) { return {pixel[0], pixel[1], pixel[2]}; }

// Some pixels are the key; one RGB pixel equals it in two samples and not the third (for 16 bits
// in the third's low byte only: the same colour once cut to 8 bits), and so does one 16-bit grey
// pixel in its one sample; the others vary over the depth, their alphas too. A palette's last
// entries have no alpha, and so are opaque.
inline Samples samples_of(Kind kind) {
    Samples s{kind, {}, {}, {}, {}, {}, {}};
    const int most = (1 << kind.depth) - 1;
    const int entries = kind.colour == palette ? std::min(most + 1, 40) : 0;
    const bool colour = kind.colour == rgb || kind.colour == rgba;
    s.key = colour ? std::array<int, 3>{most / 3, most / 2, most} : std::array<int, 3>{most / 2, 0, 0};
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            std::array<int, 4> pixel{};
            if (kind.colour == palette) {
                pixel[0] = (x * 3 + y * 5) % entries;
            } else if (kind.depth == 16) {
                pixel = {(x * 4000 + y * 7) % 65536, (y * 4000 + x * 11) % 65536, (1000 + x * y * 97) % 65536, 0};
            } else {
                pixel = {(x * 7 + y * 3) % (most + 1), (x * 5 + y * 11) % (most + 1), (x * y) % (most + 1), 0};
            }
            if ((x + y) % 5 == 0 && kind.colour != palette) {
                pixel[0] = s.key[0];
                pixel[1] = s.key[1];
                pixel[2] = s.key[2];
            }
            // Grey and alpha keeps its alpha in the second sample, RGBA in the fourth.
            const int alpha = (x * 37 + y * 59) % 7 == 0 ? 0 : (x * 29 + y * 131) % (most + 1);
            if (kind.colour == grey_alpha) pixel[1] = alpha;
            if (kind.colour == rgba) pixel[3] = alpha;
            s.pixels.push_back(pixel);
        }
    }
    if (kind.colour != palette && kind.depth >= 8) {
        auto& near = s.pixels[static_cast<std::size_t>(2 * kWidth + 3)];
        const std::size_t last = colour ? 2 : 0;
        near[last] = kind.depth == 16 ? near[last] ^ 0x0001 : near[last] - 1;
    }
    const auto& other = s.pixels[1];
    s.other_key = colour ? colour_of(other) : std::array<int, 3>{other[0], 0, 0};
    for (int i = 0; i < entries; ++i) {
        s.palette_colours.push_back({(i * 53) % 256, (i * 97 + 30) % 256, (i * 29 + 255) % 256});
        if (i < std::max(1, entries - 2)) {
            s.palette_alphas.push_back(i == 0 ? 0 : (i * 71) % 256);
            s.other_alphas.push_back((s.palette_alphas.back() + 101) % 256);
        }
    }
    return s;
}

// One row of `xs` pixels of `s` at row `y`, packed at the depth after filter byte 0.
inline QByteArray packed_row(const Samples& s, int y, const std::vector<int>& xs) {
    QByteArray row(1, '\0');
    const int depth = s.kind.depth;
    int bits = 0;
    int value = 0;
    for (const int x : xs) {
        const auto& pixel = s.pixels[static_cast<std::size_t>(y * kWidth + x)];
        for (int c = 0; c < channels(s.kind.colour); ++c) {
            const int sample = pixel[static_cast<std::size_t>(c)];
            if (depth == 16) {
                row += static_cast<char>(sample >> 8);
                row += static_cast<char>(sample & 0xff);
                continue;
            }
            value = (value << depth) | sample;
            bits += depth;
            if (bits == 8) {
                row += static_cast<char>(value);
                bits = 0;
                value = 0;
            }
        }
    }
    if (bits > 0) row += static_cast<char>(value << (8 - bits));
    return row;
}

// The picture's rows as its header lays them out: plain, or the seven passes of Adam7.
inline QByteArray rows_of(const Samples& s, bool interlaced) {
    constexpr int PASSES[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                  {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    constexpr int PLAIN[1][4] = {{0, 0, 1, 1}};
    QByteArray rows;
    for (const auto& pass : interlaced ? std::vector<const int*>(std::begin(PASSES), std::end(PASSES))
                                       : std::vector<const int*>{PLAIN[0]}) {
        std::vector<int> xs;
        for (int x = pass[0]; x < kWidth; x += pass[2]) xs.push_back(x);
        if (xs.empty()) continue;
        for (int y = pass[1]; y < kHeight; y += pass[3]) rows += packed_row(s, y, xs);
    }
    return rows;
}

inline QByteArray big_endian_16(const std::vector<int>& values) {
    QByteArray out;
    for (const int value : values) {
        out += static_cast<char>(value >> 8);
        out += static_cast<char>(value & 0xff);
    }
    return out;
}

// One chunk before, between or after the image data.
struct Chunk {
    std::string type;
    QByteArray data;
    bool operator==(const Chunk&) const = default;
};

inline QByteArray header_of(const Samples& s, bool interlaced) {
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(kWidth, header.data());
    qToBigEndian<quint32>(kHeight, header.data() + 4);
    header[8] = static_cast<char>(s.kind.depth);
    header[9] = static_cast<char>(s.kind.colour);
    header[12] = interlaced ? 1 : 0;
    return header;
}

// The palette of a palette picture; of any other, a suggested palette of 40 colours.
inline Chunk plte(const Samples& s) {
    QByteArray colours;
    if (s.kind.colour == palette) {
        for (const auto& colour : s.palette_colours)
            for (const int sample : colour) colours += static_cast<char>(sample);
    } else {
        for (int i = 0; i < 40; ++i) {
            colours += static_cast<char>(i * 5);
            colours += static_cast<char>(200 - i);
            colours += '\x40';
        }
    }
    return {"PLTE", colours};
}

// The palette's alphas, or the transparent colour (`other`: the other alphas or the other key). A
// picture with alphas of its own gets a colour of the length its samples would take.
inline Chunk trns(const Samples& s, bool other = false) {
    if (s.kind.colour == palette) {
        QByteArray alphas;
        for (const int alpha : other ? s.other_alphas : s.palette_alphas) alphas += static_cast<char>(alpha);
        return {"tRNS", alphas};
    }
    const std::array<int, 3>& key = other ? s.other_key : s.key;
    const bool colour = s.kind.colour == rgb || s.kind.colour == rgba;
    return {"tRNS", colour ? big_endian_16({key[0], key[1], key[2]}) : big_endian_16({key[0]})};
}

// A chunk that only says how to show the pixels, of values the header allows.
inline Chunk shown_as(const std::string& type, const Samples& s) {
    if (type == "gAMA") return {type, QByteArray("\0\0\xb1\x8f", 4)};
    if (type == "cHRM") {
        return {type, QByteArray("\0\0\x7a\x26\0\0\x80\x84\0\0\xfa\0\0\0\x80\xe8\0\0\x75\x30\0\0\xea\x60\0\0\x3a\x98"
                                 "\0\0\x17\x6f",
                                 32)};
    }
    if (type == "sRGB") return {type, QByteArray(1, '\0')};
    if (type == "sBIT") {
        const int bits = s.kind.colour == palette ? 8 : s.kind.depth;
        const int count = s.kind.colour == palette ? 3 : channels(s.kind.colour);
        return {type, QByteArray(count, static_cast<char>(bits))};
    }
    if (type == "bKGD") {
        if (s.kind.colour == palette) return {type, QByteArray(1, '\0')};
        const bool colour = s.kind.colour == rgb || s.kind.colour == rgba;
        return {type, QByteArray(colour ? 6 : 2, '\0')};
    }
    return {type, QByteArray("\0\0\x0b\x13\0\0\x0b\x13\1", 9)};  // pHYs
}

// Which chunks stand where: before the image data, between its two halves (the data then comes
// in two IDAT chunks) and after it.
struct Layout {
    std::vector<Chunk> before_data;
    std::vector<Chunk> between_data;
    std::vector<Chunk> after_data;
};

// The chunks a picture of its kind carries as writers lay them out: a palette picture its
// palette and alphas, grey and RGB their transparent colour.
inline Layout usual_layout(const Samples& s) {
    if (s.kind.colour == palette) return {{plte(s), trns(s)}, {}, {}};
    if (s.kind.colour == grey || s.kind.colour == rgb) return {{trns(s)}, {}, {}};
    return {};
}

inline QByteArray png_of(const Samples& s, bool interlaced, const Layout& layout) {
    using quelvar::testing::png_chunk;
    QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", header_of(s, interlaced));
    for (const Chunk& chunk : layout.before_data) png += png_chunk(chunk.type.c_str(), chunk.data);
    const QByteArray stream = quelvar::testing::zlib_stream(rows_of(s, interlaced));
    if (layout.between_data.empty()) {
        png += png_chunk("IDAT", stream);
    } else {
        png += png_chunk("IDAT", stream.left(stream.size() / 2));
        for (const Chunk& chunk : layout.between_data) png += png_chunk(chunk.type.c_str(), chunk.data);
        png += png_chunk("IDAT", stream.mid(stream.size() / 2));
    }
    for (const Chunk& chunk : layout.after_data) png += png_chunk(chunk.type.c_str(), chunk.data);
    return png + png_chunk("IEND", {});
}

inline QByteArray png_of(const Samples& s, bool interlaced) { return png_of(s, interlaced, usual_layout(s)); }

// A sample of `depth` bits as 8: the nearest of the 8-bit steps.
inline int to_8_bits(int sample, int depth) {
    const int most = (1 << depth) - 1;
    return (sample * 255 + most / 2) / most;
}

// Which transparency a picture of a keyed type shows: none (opaque), that of its first tRNS, or
// that of the other.
enum class Keyed { none, first, other };

// What each pixel must show, RGBA at 8 bits a channel: a pixel whose samples all equal the key
// (at the picture's own depth) is transparent; a palette pixel takes its entry's alpha; grey and
// alpha and RGBA pixels their own alpha.
inline std::vector<std::array<int, 4>> truth_of(const Samples& s, Keyed keyed = Keyed::first) {
    std::vector<std::array<int, 4>> truth;
    const int depth = s.kind.depth;
    const std::array<int, 3>& key = keyed == Keyed::other ? s.other_key : s.key;
    for (const auto& pixel : s.pixels) {
        switch (s.kind.colour) {
            case palette: {
                const auto index = static_cast<std::size_t>(pixel[0]);
                const auto& colour = s.palette_colours[index];
                const std::vector<int>& alphas = keyed == Keyed::other ? s.other_alphas : s.palette_alphas;
                const int alpha = keyed != Keyed::none && index < alphas.size() ? alphas[index] : 255;
                truth.push_back({colour[0], colour[1], colour[2], alpha});
                break;
            }
            case rgb: {
                const int alpha = keyed != Keyed::none && colour_of(pixel) == key ? 0 : 255;
                truth.push_back({to_8_bits(pixel[0], depth), to_8_bits(pixel[1], depth), to_8_bits(pixel[2], depth),
                                 alpha});
                break;
            }
            case grey: {
                const int alpha = keyed != Keyed::none && pixel[0] == key[0] ? 0 : 255;
                const int value = to_8_bits(pixel[0], depth);
                truth.push_back({value, value, value, alpha});
                break;
            }
            case grey_alpha: {
                const int value = to_8_bits(pixel[0], depth);
                truth.push_back({value, value, value, to_8_bits(pixel[1], depth)});
                break;
            }
            case rgba:
                truth.push_back({to_8_bits(pixel[0], depth), to_8_bits(pixel[1], depth), to_8_bits(pixel[2], depth),
                                 to_8_bits(pixel[3], depth)});
                break;
        }
    }
    return truth;
}

inline std::string colour_name(Colour colour) {
    return colour == grey         ? "grey"
           : colour == rgb        ? "RGB"
           : colour == palette    ? "palette"
           : colour == grey_alpha ? "grey+alpha"
                                  : "RGBA";
}

inline std::string kind_name(Kind kind) {
    return colour_name(kind.colour) + " at " + std::to_string(kind.depth) + " bits";
}

// The pixels that differ from the truth, named, and the count; empty when none does.
inline std::string differences(const QImage& image, const std::vector<std::array<int, 4>>& truth) {
    if (image.format() != QImage::Format_RGBA8888 || image.width() != kWidth || image.height() != kHeight)
        return "a picture of " + std::to_string(image.width()) + "x" + std::to_string(image.height()) + " in format " +
               std::to_string(static_cast<int>(image.format()));
    std::string named;
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < kWidth; ++x) {
            const auto& want = truth[static_cast<std::size_t>(y * kWidth + x)];
            const uchar* got = line + 4 * x;
            const bool same_colour = got[0] == want[0] && got[1] == want[1] && got[2] == want[2];
            // A transparent pixel shows no colour: it may keep its own or be black, as Qt's reader
            // makes one of grey up to 8 bits, but never another (bytes the decoder left).
            const bool shown_colour = same_colour || (want[3] == 0 && got[0] == 0 && got[1] == 0 && got[2] == 0);
            if (shown_colour && got[3] == want[3]) continue;
            if (++wrong <= 3) {
                named += " (" + std::to_string(x) + "," + std::to_string(y) + ") is " + std::to_string(got[0]) + " " +
                         std::to_string(got[1]) + " " + std::to_string(got[2]) + " " + std::to_string(got[3]) +
                         ", not " + std::to_string(want[0]) + " " + std::to_string(want[1]) + " " +
                         std::to_string(want[2]) + " " + std::to_string(want[3]) + ";";
            }
        }
    }
    return wrong == 0 ? std::string() : std::to_string(wrong) + " pixels differ:" + named;
}

// Every block the allocator hands out holds `fill` until written, and every freed one is
// overwritten, for the holder's life (under AddressSanitizer its own fill does the same).
class HeapPattern {
public:
    explicit HeapPattern(int fill) { mallopt(M_PERTURB, fill); }
    ~HeapPattern() { mallopt(M_PERTURB, 0); }
    HeapPattern(const HeapPattern&) = delete;
    HeapPattern& operator=(const HeapPattern&) = delete;
};

// Two patterns: a pixel left unwritten cannot match the truth under both.
inline constexpr std::array<int, 2> kHeapFills = {0x5a, 0xc3};

}  // namespace test_png_samples
