// PNG pictures whose transparency is one colour or a palette's alphas (a tRNS chunk), in every
// colour type and depth that may carry one, plain and interlaced: each decodes to the pixels its
// own samples give, whether it comes as a file or as downloaded bytes, as a picture or an icon.
// The truth is worked out here from the samples the picture was made of, never by Qt's reader,
// and the heap holds a pattern before each decode, so that pixels the decoder never wrote show.
#include <gtest/gtest.h>

#include <malloc.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QtEndian>

#include "fixtures/hostile_pictures.h"
#include "fixtures/qt_app.h"
#include "fixtures/temp_dir.h"
#include "ui/profile/profile_images.h"

namespace test_transparent_colour_png {

namespace fs = std::filesystem;
using quelvar::testing::png_chunk;
using quelvar::ui::profile::decode_rgba;
using quelvar::ui::profile::decode_rgba_bytes;
using quelvar::ui::profile::PictureUse;

// Wide enough that the last quarter of a row is several pixels, odd so that interlacing leaves
// passes of uneven width, and small enough that its decoded pixels come from the heap the test
// fills (an RGBA picture of 16 bits a sample takes 2,392 bytes).
constexpr int kWidth = 23;
constexpr int kHeight = 13;

enum Colour { grey = 0, rgb = 2, palette = 3 };

struct Kind {
    Colour colour;
    int depth;
};

// A picture made sample by sample: each pixel's samples at the picture's depth (one for grey and
// palette indices, three for RGB), the transparent colour or the palette with its alphas.
struct Samples {
    Kind kind;
    std::vector<std::array<int, 3>> pixels;
    std::array<int, 3> key{};
    std::vector<std::array<int, 3>> palette_colours;
    std::vector<int> palette_alphas;
};

int channels(Colour colour) { return colour == rgb ? 3 : 1; }

// Some pixels are the key; one RGB pixel equals it in two samples and not the third (for 16 bits
// in the third's low byte only: the same colour once cut to 8 bits), and so does one 16-bit grey
// pixel in its one sample; the others vary over the depth. A palette's last entries have no
// alpha, and so are opaque.
Samples samples_of(Kind kind) {
    Samples s{kind, {}, {}, {}, {}};
    const int most = (1 << kind.depth) - 1;
    const int entries = kind.colour == palette ? std::min(most + 1, 40) : 0;
    s.key = kind.colour == rgb ? std::array<int, 3>{most / 3, most / 2, most} : std::array<int, 3>{most / 2, 0, 0};
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            std::array<int, 3> pixel{};
            if (kind.colour == palette) {
                pixel[0] = (x * 3 + y * 5) % entries;
            } else if (kind.depth == 16) {
                pixel = {(x * 4000 + y * 7) % 65536, (y * 4000 + x * 11) % 65536, (1000 + x * y * 97) % 65536};
            } else {
                pixel = {(x * 7 + y * 3) % (most + 1), (x * 5 + y * 11) % (most + 1), (x * y) % (most + 1)};
            }
            if ((x + y) % 5 == 0 && kind.colour != palette) pixel = s.key;
            s.pixels.push_back(pixel);
        }
    }
    if (kind.colour == rgb || (kind.colour == grey && kind.depth == 16)) {
        std::array<int, 3> near = s.key;
        const std::size_t last = kind.colour == rgb ? 2 : 0;
        near[last] = kind.depth == 16 ? near[last] ^ 0x0001 : near[last] - 1;
        s.pixels[static_cast<std::size_t>(2 * kWidth + 3)] = near;
    }
    for (int i = 0; i < entries; ++i) {
        s.palette_colours.push_back({(i * 53) % 256, (i * 97 + 30) % 256, (i * 29 + 255) % 256});
        if (i < std::max(1, entries - 2)) s.palette_alphas.push_back(i == 0 ? 0 : (i * 71) % 256);
    }
    return s;
}

// One row of `xs` pixels of `s` at row `y`, packed at the depth after filter byte 0.
QByteArray packed_row(const Samples& s, int y, const std::vector<int>& xs) {
    QByteArray row(1, '\0');
    const int depth = s.kind.depth;
    int bits = 0;
    int value = 0;
    for (const int x : xs) {
        const auto& pixel = s.pixels[static_cast<std::size_t>(y * kWidth + x)];
        for (int c = 0; c < channels(s.kind.colour); ++c) {
            if (depth == 16) {
                row += static_cast<char>(pixel[static_cast<std::size_t>(c)] >> 8);
                row += static_cast<char>(pixel[static_cast<std::size_t>(c)] & 0xff);
                continue;
            }
            value = (value << depth) | pixel[static_cast<std::size_t>(c)];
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
QByteArray rows_of(const Samples& s, bool interlaced) {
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

QByteArray big_endian_16(const std::vector<int>& values) {
    QByteArray out;
    for (const int value : values) {
        out += static_cast<char>(value >> 8);
        out += static_cast<char>(value & 0xff);
    }
    return out;
}

QByteArray png_of(const Samples& s, bool interlaced) {
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(kWidth, header.data());
    qToBigEndian<quint32>(kHeight, header.data() + 4);
    header[8] = static_cast<char>(s.kind.depth);
    header[9] = static_cast<char>(s.kind.colour);
    header[12] = interlaced ? 1 : 0;
    QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", header);
    if (s.kind.colour == palette) {
        QByteArray colours;
        QByteArray alphas;
        for (const auto& colour : s.palette_colours)
            for (const int sample : colour) colours += static_cast<char>(sample);
        for (const int alpha : s.palette_alphas) alphas += static_cast<char>(alpha);
        png += png_chunk("PLTE", colours) + png_chunk("tRNS", alphas);
    } else if (s.kind.colour == rgb) {
        png += png_chunk("tRNS", big_endian_16({s.key[0], s.key[1], s.key[2]}));
    } else {
        png += png_chunk("tRNS", big_endian_16({s.key[0]}));
    }
    return png + png_chunk("IDAT", quelvar::testing::zlib_stream(rows_of(s, interlaced))) + png_chunk("IEND", {});
}

// A sample of `depth` bits as 8: the nearest of the 8-bit steps.
int to_8_bits(int sample, int depth) {
    const int most = (1 << depth) - 1;
    return (sample * 255 + most / 2) / most;
}

// What each pixel must show, RGBA at 8 bits a channel: a pixel whose samples all equal the key
// (at the picture's own depth) is transparent.
std::vector<std::array<int, 4>> truth_of(const Samples& s) {
    std::vector<std::array<int, 4>> truth;
    for (const auto& pixel : s.pixels) {
        if (s.kind.colour == palette) {
            const auto index = static_cast<std::size_t>(pixel[0]);
            const auto& colour = s.palette_colours[index];
            const int alpha = index < s.palette_alphas.size() ? s.palette_alphas[index] : 255;
            truth.push_back({colour[0], colour[1], colour[2], alpha});
            continue;
        }
        const bool keyed = s.kind.colour == rgb ? pixel == s.key : pixel[0] == s.key[0];
        const int alpha = keyed ? 0 : 255;
        if (s.kind.colour == rgb) {
            truth.push_back({to_8_bits(pixel[0], s.kind.depth), to_8_bits(pixel[1], s.kind.depth),
                             to_8_bits(pixel[2], s.kind.depth), alpha});
        } else {
            const int grey_value = to_8_bits(pixel[0], s.kind.depth);
            truth.push_back({grey_value, grey_value, grey_value, alpha});
        }
    }
    return truth;
}

std::string kind_name(Kind kind, bool interlaced) {
    const char* colour = kind.colour == grey ? "grey" : kind.colour == rgb ? "RGB" : "palette";
    return std::string(colour) + " at " + std::to_string(kind.depth) + " bits" + (interlaced ? ", interlaced" : "");
}

// The pixels that differ from the truth, named, and the count; empty when none does.
std::string differences(const QImage& image, const std::vector<std::array<int, 4>>& truth) {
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
// overwritten, for the test's length (under AddressSanitizer its own fill does the same).
class HeapPattern {
public:
    explicit HeapPattern(int fill) { mallopt(M_PERTURB, fill); }
    ~HeapPattern() { mallopt(M_PERTURB, 0); }
    HeapPattern(const HeapPattern&) = delete;
    HeapPattern& operator=(const HeapPattern&) = delete;
};

TEST(TransparentColourPng, EachKindShowsThePixelsOfItsOwnSamples) {
    quelvar::testing::ensure_qapplication();
    const quelvar::testing::TempDir folder;
    const std::vector<Kind> kinds = {{grey, 1},    {grey, 2},    {grey, 4},    {grey, 8},   {grey, 16},  {rgb, 8},
                                     {rgb, 16},    {palette, 1}, {palette, 2}, {palette, 4}, {palette, 8}};
    int decoded = 0;
    for (const Kind kind : kinds) {
        const Samples samples = samples_of(kind);
        const std::vector<std::array<int, 4>> truth = truth_of(samples);
        for (const bool interlaced : {false, true}) {
            const std::string name = kind_name(kind, interlaced);
            const QByteArray png = png_of(samples, interlaced);
            const fs::path file = folder.path() / "picture.png";
            std::ofstream(file, std::ios::binary | std::ios::trunc).write(png.constData(), png.size());
            for (const PictureUse use : {PictureUse::any, PictureUse::icon}) {
                const char* as_use = use == PictureUse::icon ? " as an icon" : " as a picture";
                // Two patterns: a pixel left unwritten cannot match the truth under both.
                for (const int fill : {0x5a, 0xc3}) {
                    const HeapPattern pattern(fill);
                    const auto from_file = decode_rgba(QString::fromStdString(file.string()), use);
                    const auto from_bytes = decode_rgba_bytes(png, use);
                    ASSERT_TRUE(from_file.image) << name << as_use << " from a file: " << from_file.error;
                    ASSERT_TRUE(from_bytes.image) << name << as_use << " from bytes: " << from_bytes.error;
                    EXPECT_EQ(differences(*from_file.image, truth), "") << name << as_use << " from a file";
                    EXPECT_EQ(differences(*from_bytes.image, truth), "") << name << as_use << " from bytes";
                    decoded += 2;
                }
            }
        }
    }
    EXPECT_EQ(decoded, 11 * 2 * 2 * 2 * 2);
}

}  // namespace test_transparent_colour_png
