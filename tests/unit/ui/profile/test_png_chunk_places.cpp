// Every chunk the decoder may be handed (the header, the palette, the transparency, and those
// that only say how to show the pixels) in every place a file may put it: before and after the
// palette and the transparency, twice, between two halves of the image data and after it, over
// every colour type and depth, with and without a palette where the type allows one (and with one
// where it forbids it). Where the format puts each chunk, a picture shows the pixels of its own
// samples; anywhere else it is refused, or shows them with its transparency taken or passed over,
// and nothing else: never a byte the decoder left unwritten. Each layout reads one way at every
// depth of its colour type. The truth comes from the samples, never from Qt's reader, and the
// heap holds a pattern before each decode.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <QByteArray>
#include <QString>

#include "fixtures/qt_app.h"
#include "fixtures/temp_dir.h"
#include "png_samples.h"
#include "ui/profile/profile_images.h"

namespace test_png_chunk_places {

namespace fs = std::filesystem;
using namespace test_png_samples;
using quelvar::ui::profile::decode_rgba;
using quelvar::ui::profile::decode_rgba_bytes;
using quelvar::ui::profile::DecodedImage;
using quelvar::ui::profile::PictureUse;

const std::vector<std::string> kKeptTypes = {"IHDR", "PLTE", "tRNS", "gAMA", "cHRM", "sRGB", "sBIT", "bKGD", "pHYs"};

Chunk chunk_of(const std::string& type, const Samples& s, bool interlaced, bool second) {
    if (type == "IHDR") return {type, header_of(s, interlaced)};
    if (type == "PLTE") return plte(s);
    if (type == "tRNS") return trns(s, second);
    return shown_as(type, s);
}

// The chunks before the image data a picture of its kind starts from: its transparency where
// its type takes one, after a palette where it has one.
std::vector<Chunk> base_chunks(const Samples& s, bool with_palette) {
    std::vector<Chunk> chunks;
    if (with_palette) chunks.push_back(plte(s));
    if (keyed_type(s.kind.colour)) chunks.push_back(trns(s));
    return chunks;
}

std::string layout_name(const Layout& layout) {
    std::string name;
    for (const Chunk& chunk : layout.before_data) name += chunk.type + " ";
    name += "IDAT";
    if (!layout.between_data.empty()) {
        for (const Chunk& chunk : layout.between_data) name += " " + chunk.type;
        name += " IDAT";
    }
    for (const Chunk& chunk : layout.after_data) name += " " + chunk.type;
    return name;
}

// Every place of `type` among `base`: alone at each place, twice (at each place and at the end
// of the chunks before the data), between the data's halves and after it; `base` itself too.
std::vector<Layout> places_of(const std::string& type, std::vector<Chunk> base, const Samples& s, bool interlaced) {
    std::erase_if(base, [&](const Chunk& chunk) { return chunk.type == type; });
    const Chunk first = chunk_of(type, s, interlaced, false);
    const Chunk second = chunk_of(type, s, interlaced, true);
    std::vector<Layout> layouts;
    for (std::size_t at = 0; at <= base.size(); ++at) {
        std::vector<Chunk> once = base;
        once.insert(once.begin() + static_cast<std::ptrdiff_t>(at), first);
        layouts.push_back({once, {}, {}});
        std::vector<Chunk> twice = once;
        twice.push_back(second);
        layouts.push_back({twice, {}, {}});
    }
    layouts.push_back({base, {first}, {}});
    layouts.push_back({base, {}, {first}});
    if (type != "IHDR") layouts.push_back({base, {}, {}});
    return layouts;
}

std::ptrdiff_t index_of(const std::vector<Chunk>& chunks, const std::string& type) {
    for (std::size_t i = 0; i < chunks.size(); ++i)
        if (chunks[i].type == type) return static_cast<std::ptrdiff_t>(i);
    return -1;
}

// Whether the format allows `layout` for a picture of `colour`: each chunk at most once, before
// the image data, which comes in one run; a palette where the type takes one (and a palette
// picture must have it), gamma, chromaticities, colour space and significant bits before it,
// transparency and background after it; transparency only where the type has no alpha samples.
bool format_allows(Colour colour, const Layout& layout) {
    if (!layout.between_data.empty() || !layout.after_data.empty()) return false;
    const std::vector<Chunk>& chunks = layout.before_data;
    std::set<std::string> seen;
    for (const Chunk& chunk : chunks)
        if (!seen.insert(chunk.type).second || chunk.type == "IHDR") return false;
    const std::ptrdiff_t palette_at = index_of(chunks, "PLTE");
    if (palette_at >= 0 && (colour == grey || colour == grey_alpha)) return false;
    if (palette_at < 0 && colour == palette) return false;
    if (index_of(chunks, "tRNS") >= 0 && !keyed_type(colour)) return false;
    for (const std::string before : {"gAMA", "cHRM", "sRGB", "sBIT"}) {
        const std::ptrdiff_t at = index_of(chunks, before);
        if (at >= 0 && palette_at >= 0 && at > palette_at) return false;
    }
    for (const std::string after : {"tRNS", "bKGD"}) {
        const std::ptrdiff_t at = index_of(chunks, after);
        if (at >= 0 && palette_at >= 0 && at < palette_at) return false;
    }
    return true;
}

// What one decode showed: refused, one of the picture's truths, or other pixels.
std::string reading_of(const DecodedImage& decoded, const Samples& s) {
    if (!decoded.image) return "refused";
    if (!keyed_type(s.kind.colour)) {
        const std::string wrong = differences(*decoded.image, truth_of(s, Keyed::none));
        return wrong.empty() ? "its own alpha" : "wrong: " + wrong;
    }
    for (const auto& [keyed, name] : {std::pair{Keyed::first, "transparency taken"},
                                      std::pair{Keyed::none, "transparency passed over"},
                                      std::pair{Keyed::other, "second transparency taken"}})
        if (differences(*decoded.image, truth_of(s, keyed)).empty()) return name;
    return "wrong: " + differences(*decoded.image, truth_of(s, Keyed::first));
}

TEST(PngChunkPlaces, EveryKeptChunkInEveryPlaceShowsTheTruthOrIsRefused) {
    quelvar::testing::ensure_qapplication();
    const quelvar::testing::TempDir folder;
    const fs::path file = folder.path() / "picture.png";
    // The reading of each layout of each colour type, by base and interlacing: one at every depth.
    std::map<std::tuple<int, bool, bool, std::string>, std::map<std::string, std::set<int>>> readings;
    std::map<std::string, int> tally;
    int layouts = 0;
    int decodes = 0;
    for (const Kind kind : every_kind()) {
        const Samples samples = samples_of(kind);
        for (const bool with_palette : {false, true}) {
            // A palette picture always has its palette; grey pictures get one they may not carry.
            if (kind.colour == palette && !with_palette) continue;
            for (const bool interlaced : {false, true}) {
                for (const std::string& type : kKeptTypes) {
                    for (const Layout& layout :
                         places_of(type, base_chunks(samples, with_palette), samples, interlaced)) {
                        const std::string name = kind_name(kind) + (interlaced ? ", interlaced" : "") + ": " +
                                                 layout_name(layout);
                        const QByteArray png = png_of(samples, interlaced, layout);
                        std::ofstream(file, std::ios::binary | std::ios::trunc).write(png.constData(), png.size());
                        std::set<std::string> seen;
                        for (const PictureUse use : {PictureUse::any, PictureUse::icon}) {
                            for (const int fill : kHeapFills) {
                                const HeapPattern pattern(fill);
                                seen.insert(reading_of(decode_rgba(QString::fromStdString(file.string()), use), samples));
                                seen.insert(reading_of(decode_rgba_bytes(png, use), samples));
                                decodes += 2;
                            }
                        }
                        ++layouts;
                        ASSERT_EQ(seen.size(), 1u) << name << ": read differently as a file, as bytes, as an icon";
                        const std::string reading = *seen.begin();
                        ++tally[reading];
                        EXPECT_EQ(reading.rfind("wrong", 0), std::string::npos) << name << ": " << reading;
                        if (format_allows(kind.colour, layout)) {
                            const bool keyed = keyed_type(kind.colour) && index_of(layout.before_data, "tRNS") >= 0;
                            const char* shown = !keyed_type(kind.colour) ? "its own alpha"
                                                : keyed                  ? "transparency taken"
                                                                         : "transparency passed over";
                            EXPECT_EQ(reading, shown) << name << " keeps to the format";
                        }
                        readings[{kind.colour, with_palette, interlaced, layout_name(layout)}][reading].insert(
                            kind.depth);
                    }
                }
            }
        }
    }
    for (const auto& [layout, by_reading] : readings) {
        if (by_reading.size() == 1) continue;
        std::string depths;
        for (const auto& [reading, at] : by_reading) {
            depths += " " + reading + " at";
            for (const int depth : at) depths += " " + std::to_string(depth);
            depths += ";";
        }
        ADD_FAILURE() << colour_name(static_cast<Colour>(std::get<0>(layout)))
                      << (std::get<2>(layout) ? ", interlaced" : "") << (std::get<1>(layout) ? ", with a palette" : "") << ": " << std::get<3>(layout)
                      << " reads differently by depth:" << depths;
    }
    std::string summary;
    for (const auto& [reading, count] : tally) summary += " " + reading + " " + std::to_string(count) + ";";
    std::printf("%d layouts, %d decodes:%s\n", layouts, decodes, summary.c_str());
}

}  // namespace test_png_chunk_places
