// PNG pictures whose transparency is one colour or a palette's alphas (a tRNS chunk), in every
// colour type and depth that may carry one, plain and interlaced, and RGB and RGBA pictures that
// carry a suggested palette besides, before or after their transparent colour: each decodes to
// the pixels its own samples give, whether it comes as a file or as downloaded bytes, as a
// picture or an icon. The truth is worked out from the samples the picture was made of, never by
// Qt's reader, and the heap holds a pattern before each decode, so that pixels the decoder never
// wrote show.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <QByteArray>
#include <QString>

#include "fixtures/qt_app.h"
#include "fixtures/temp_dir.h"
#include "png_samples.h"
#include "ui/profile/profile_images.h"

namespace test_transparent_colour_png {

namespace fs = std::filesystem;
using namespace test_png_samples;
using quelvar::ui::profile::decode_rgba;
using quelvar::ui::profile::decode_rgba_bytes;
using quelvar::ui::profile::PictureUse;

// A picture's kind, how its chunks stand, and which transparency it must show.
struct Row {
    Kind kind;
    std::string layout_name;
    std::function<Layout(const Samples&)> layout;
    Keyed keyed;
};

std::vector<Row> rows() {
    std::vector<Row> table;
    for (const Kind kind : {Kind{grey, 1}, Kind{grey, 2}, Kind{grey, 4}, Kind{grey, 8}, Kind{grey, 16}, Kind{rgb, 8},
                            Kind{rgb, 16}, Kind{palette, 1}, Kind{palette, 2}, Kind{palette, 4}, Kind{palette, 8}})
        table.push_back({kind, "its tRNS", [](const Samples& s) { return usual_layout(s); }, Keyed::first});
    // A suggested palette makes no pixel: the transparent colour reads one way wherever it stands,
    // and a second one is passed over, as a second chunk of any kind is.
    for (const int depth : {8, 16}) {
        table.push_back({{rgb, depth}, "PLTE then tRNS",
                         [](const Samples& s) { return Layout{{plte(s), trns(s)}, {}, {}}; }, Keyed::first});
        table.push_back({{rgb, depth}, "tRNS then PLTE",
                         [](const Samples& s) { return Layout{{trns(s), plte(s)}, {}, {}}; }, Keyed::first});
        table.push_back({{rgb, depth}, "tRNS, PLTE, another tRNS",
                         [](const Samples& s) { return Layout{{trns(s), plte(s), trns(s, true)}, {}, {}}; },
                         Keyed::first});
        table.push_back({{rgba, depth}, "PLTE", [](const Samples& s) { return Layout{{plte(s)}, {}, {}}; },
                         Keyed::none});
    }
    return table;
}

TEST(TransparentColourPng, EachKindShowsThePixelsOfItsOwnSamples) {
    quelvar::testing::ensure_qapplication();
    const quelvar::testing::TempDir folder;
    const std::vector<Row> table = rows();
    int decoded = 0;
    for (const Row& row : table) {
        const Samples samples = samples_of(row.kind);
        const std::vector<std::array<int, 4>> truth = truth_of(samples, row.keyed);
        for (const bool interlaced : {false, true}) {
            const std::string name =
                kind_name(row.kind) + (interlaced ? ", interlaced" : "") + ", " + row.layout_name;
            const QByteArray png = png_of(samples, interlaced, row.layout(samples));
            const fs::path file = folder.path() / "picture.png";
            std::ofstream(file, std::ios::binary | std::ios::trunc).write(png.constData(), png.size());
            for (const PictureUse use : {PictureUse::any, PictureUse::icon}) {
                const char* as_use = use == PictureUse::icon ? " as an icon" : " as a picture";
                for (const int fill : kHeapFills) {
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
    EXPECT_EQ(decoded, static_cast<int>(table.size()) * 2 * 2 * 2 * 2);
}

}  // namespace test_transparent_colour_png
