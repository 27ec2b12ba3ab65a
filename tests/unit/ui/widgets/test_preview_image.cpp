// The bitmaps of the preview slots: their pixel size and pixel ratio at the render scale, the
// dark tile and the size and length of its text, pictures fitted and cropped with their
// transparency, pictures that cannot be read, flat pictures packed tight, the spinner's frames
// from an animated GIF (and from a cut one), and the images resolved for a drawn race.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <nlohmann/json.hpp>

#include "fixtures/hostile_pictures.h"
#include "fixtures/qt_app.h"
#include "fixtures/temp_dir.h"
#include "ui/foundation/theme.h"
#include "ui/widgets/preview_image.h"
#include "ui/widgets/preview_slot.h"

namespace {

namespace fs = std::filesystem;
namespace ui = quelvar::ui;
namespace theme = quelvar::ui::theme;
using nlohmann::ordered_json;
using quelvar::testing::ensure_qapplication;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;

const QColor TILE(36, 36, 36);

QImage pixels_of(const QPixmap& pixmap) { return pixmap.toImage().convertToFormat(QImage::Format_ARGB32); }

bool near(QColor a, QColor b, int tolerance = 3) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

// The rows and columns holding anything but the tile: the ink of the text.
QRect text_ink_box(const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!near(image.pixelColor(x, y), TILE, 8)) box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// The picture written to `path`, for the call that reads it.
fs::path saved(const QImage& image, const fs::path& path) {
    EXPECT_TRUE(quelvar::testing::save_image(image, path)) << path;
    return path;
}

// A GIF of solid frames in up to 128 colours, without compression: each pixel one 8-bit code,
// a clear code often enough that the code width never grows.
struct Gif {
    std::string bytes;
    std::vector<std::size_t> frame_starts;
};
Gif solid_gif(int width, int height, const std::vector<QColor>& frames) {
    Gif gif;
    std::string& out = gif.bytes;
    const auto u16 = [&](int value) {
        out.push_back(static_cast<char>(value & 0xFF));
        out.push_back(static_cast<char>((value >> 8) & 0xFF));
    };
    out += "GIF89a";
    u16(width);
    u16(height);
    out += std::string("\xF6\x00\x00", 3);  // a 128-entry global colour table follows
    for (int i = 0; i < 128; ++i) {
        const QColor c = i < static_cast<int>(frames.size()) ? frames[i] : QColor(0, 0, 0);
        out.push_back(static_cast<char>(c.red()));
        out.push_back(static_cast<char>(c.green()));
        out.push_back(static_cast<char>(c.blue()));
    }
    out += std::string("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (std::size_t f = 0; f < frames.size(); ++f) {
        gif.frame_starts.push_back(out.size());
        out += std::string("\x21\xF9\x04\x04\x0A\x00\x00\x00", 8);  // 100 ms, keep the frame
        out.push_back('\x2C');
        u16(0);
        u16(0);
        u16(width);
        u16(height);
        out.push_back('\x00');
        out.push_back('\x07');  // minimum code size: codes are 8 bits wide
        std::string codes;
        const int pixels = width * height;
        for (int p = 0; p < pixels; ++p) {
            if (p % 100 == 0) codes.push_back('\x80');  // clear
            codes.push_back(static_cast<char>(f));
        }
        codes.push_back('\x81');  // end of information
        for (std::size_t at = 0; at < codes.size(); at += 255) {
            const std::string block = codes.substr(at, 255);
            out.push_back(static_cast<char>(block.size()));
            out += block;
        }
        out.push_back('\x00');
    }
    out.push_back('\x3B');
    return gif;
}

class PreviewImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensure_qapplication();
        theme::reset_scale();
    }
    void TearDown() override { theme::reset_scale(); }
    TempDir dir;
};

TEST_F(PreviewImageTest, RenderedAtDisplaySizeTimesRenderScaleWithTheRatioThatShowsItOneToOne) {
    // The user factor alone: Qt logical pixels are device pixels.
    theme::set_scale(1.5);
    QPixmap image = ui::make_preview_image(std::nullopt, {}, QSizeF(200, 100));
    EXPECT_EQ(image.size(), QSize(300, 150));
    EXPECT_DOUBLE_EQ(image.devicePixelRatio(), 1.0);
    // The same scale from the screen: the bitmap is as big, shown over 200 x 100 logical pixels.
    theme::set_scale(1.0, {}, {}, 1.5);
    image = ui::make_preview_image(std::nullopt, {}, QSizeF(200, 100));
    EXPECT_EQ(image.size(), QSize(300, 150));
    EXPECT_DOUBLE_EQ(image.devicePixelRatio(), 1.5);
    EXPECT_EQ(image.deviceIndependentSize(), QSizeF(200, 100));

    // Without a size, the slot's display size: exactly the snapped device pixels.
    const struct {
        double ui, ratio;
        QSize pixels;
        QSizeF on_screen;  // Qt logical size
    } cases[] = {
        {1.0, 1.0, {206, 120}, {206, 120}},
        {1.25, 1.0, {258, 150}, {258, 150}},
        {1.0, 1.25, {258, 150}, {206.4, 120}},
        {1.0, 2.0, {412, 240}, {206, 120}},
        // Past the render scale's ceiling Qt enlarges the 2.5x bitmap over the slot.
        {3.0, 1.0, {515, 300}, {618, 360}},
    };
    for (const auto& c : cases) {
        theme::set_scale(c.ui, {}, {}, c.ratio);
        image = ui::make_preview_image();
        EXPECT_EQ(image.size(), c.pixels) << c.ui << " " << c.ratio;
        EXPECT_NEAR(image.deviceIndependentSize().width(), c.on_screen.width(), 1e-9) << c.ui << " " << c.ratio;
        EXPECT_NEAR(image.deviceIndependentSize().height(), c.on_screen.height(), 1e-9) << c.ui << " " << c.ratio;
    }
    theme::reset_scale();
    EXPECT_EQ(ui::make_preview_image(std::nullopt, {}, QSizeF(0.2, 0.2)).size(), QSize(1, 1));
    EXPECT_EQ(ui::preview_render_size(QSizeF(200, 100), 1.5), QSize(300, 150));
    EXPECT_EQ(ui::preview_render_size(QSizeF(1, 1), 2.5), QSize(2, 2));  // 2.5 to the even 2
}

TEST_F(PreviewImageTest, NothingToShowGivesThePlainDarkTile) {
    const QImage tile = pixels_of(ui::make_preview_image());
    ASSERT_EQ(tile.size(), QSize(206, 120));
    for (int y = 0; y < tile.height(); ++y) {
        for (int x = 0; x < tile.width(); ++x) ASSERT_EQ(tile.pixelColor(x, y), TILE) << x << "," << y;
    }
}

TEST_F(PreviewImageTest, ShortTextsAreDrawnLargeAndLongOnesSmallAndCut) {
    EXPECT_EQ(ui::preview_text_pixel_size(QStringLiteral("12345678"), 1.0), 18);
    EXPECT_EQ(ui::preview_text_pixel_size(QStringLiteral("123456789"), 1.0), 12);
    EXPECT_EQ(ui::preview_text_pixel_size(QStringLiteral("12345678"), 1.25), 22);  // 22.5 to the even 22
    EXPECT_EQ(ui::preview_text_pixel_size(QStringLiteral("123456789"), 2.5), 30);

    // The same digits drawn: eight stand half as tall again as nine.
    const QRect eight = text_ink_box(pixels_of(ui::make_preview_image(std::nullopt, QStringLiteral("88888888"))));
    const QRect nine = text_ink_box(pixels_of(ui::make_preview_image(std::nullopt, QStringLiteral("888888888"))));
    ASSERT_FALSE(eight.isEmpty());
    ASSERT_FALSE(nine.isEmpty());
    EXPECT_NEAR(static_cast<double>(eight.height()) / nine.height(), 1.5, 0.2);
    // Centred across: the ink box's left and right margins differ by its own offset only.
    EXPECT_NEAR(eight.left(), 206 - 1 - eight.right(), 4);

    // Forty characters show 32, at the small size: the first 31 and an ellipsis that says so.
    const QString forty = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd");
    ASSERT_EQ(forty.size(), 40);
    const QImage cut = pixels_of(ui::make_preview_image(std::nullopt, forty, QSizeF(400, 60)));
    EXPECT_EQ(cut, pixels_of(ui::make_preview_image(std::nullopt, forty.left(31) + QChar(0x2026), QSizeF(400, 60))));
    EXPECT_NE(cut, pixels_of(ui::make_preview_image(std::nullopt, forty.left(32), QSizeF(400, 60))));
}

TEST_F(PreviewImageTest, PicturesAreFittedAndCroppedAroundTheirCentreAndKeepTransparency) {
    // Wide: red, green, blue in quarters; the slot's aspect keeps the green middle.
    QImage wide(824, 120, QImage::Format_RGB32);
    wide.fill(Qt::green);
    QPainter(&wide).fillRect(0, 0, 206, 120, Qt::red);
    QPainter(&wide).fillRect(618, 0, 206, 120, Qt::blue);
    const QImage fitted_wide = pixels_of(ui::make_preview_image(saved(wide, dir / "wide.png")));
    ASSERT_EQ(fitted_wide.size(), QSize(206, 120));
    for (const QPoint p : {QPoint(0, 0), QPoint(205, 119), QPoint(103, 60)}) {
        EXPECT_TRUE(near(fitted_wide.pixelColor(p), QColor(Qt::green))) << p.x() << "," << p.y();
    }
    // Tall: the middle band of a picture striped top and bottom.
    QImage tall(103, 600, QImage::Format_RGB32);
    tall.fill(Qt::yellow);
    QPainter(&tall).fillRect(0, 0, 103, 269, Qt::red);
    QPainter(&tall).fillRect(0, 331, 103, 269, Qt::blue);
    const QImage fitted_tall = pixels_of(ui::make_preview_image(saved(tall, dir / "tall.png")));
    EXPECT_TRUE(near(fitted_tall.pixelColor(103, 2), QColor(Qt::yellow)));
    EXPECT_TRUE(near(fitted_tall.pixelColor(103, 117), QColor(Qt::yellow)));

    // Half transparent: the clear half stays clear, not dark.
    QImage clear(412, 240, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    QPainter(&clear).fillRect(206, 0, 206, 240, QColor(200, 30, 30));
    const QImage fitted_clear = pixels_of(ui::make_preview_image(saved(clear, dir / "clear.png")));
    EXPECT_EQ(fitted_clear.pixelColor(20, 60).alpha(), 0);
    EXPECT_TRUE(near(fitted_clear.pixelColor(180, 60), QColor(200, 30, 30)));

    // A text given with the picture is drawn over it.
    const QImage captioned = pixels_of(ui::make_preview_image(dir / "wide.png", QStringLiteral("Monza")));
    EXPECT_NE(captioned, fitted_wide);
    EXPECT_TRUE(near(captioned.pixelColor(0, 0), QColor(Qt::green)));
}

// Also a picture that would keep the window's thread decoding for seconds: image data inflating
// far past its rows (in one IDAT chunk or in many), a JPEG of a thousand scans.
TEST_F(PreviewImageTest, APictureThatCannotBeReadLeavesTheTileAndOneLogLine) {
    write_file(dir / "broken.jpg", "not a picture at all");
    fs::create_directories(dir / "folder.jpg");
    const QByteArray inflating = quelvar::testing::data_inflating_past_rows(4096, 4096, 16 * 1024 * 1024);
    write_file(dir / "inflating.png", quelvar::testing::png_over_stream(4096, 4096, inflating).toStdString());
    write_file(dir / "inflating_in_chunks.png",
               quelvar::testing::png_over_stream(4096, 4096, inflating, false, 4096).toStdString());
    write_file(dir / "scans.jpg", quelvar::testing::jpeg_of_a_thousand_scans().toStdString());
    const QByteArray bomb =
        quelvar::testing::png_over_stream(1024, 1024, quelvar::testing::data_inflating_past_rows(1024, 1024, 64 << 20));
    write_file(dir / "ico_bomb.png", quelvar::testing::ico_holding(bomb).toStdString());
    write_file(dir / "blocks.png", quelvar::testing::png_over_stream(
                                       1024, 1024, quelvar::testing::data_after_empty_blocks(1024, 1024, 100000))
                                       .toStdString());
    const QImage blank = pixels_of(ui::make_preview_image());
    const std::pair<fs::path, std::string> pictures[] = {
        {dir / "broken.jpg", ""},
        {dir / "missing.jpg", ""},
        {dir / "folder.jpg", ""},
        {dir / "inflating.png", "image data inflates past its rows"},
        {dir / "inflating_in_chunks.png", "image data inflates past its rows"},
        {dir / "scans.jpg", "image has more than 100 scans"},
        {dir / "ico_bomb.png", "image format not decoded"},
        {dir / "blocks.png", "image data takes more than 5120 deflate blocks"},
    };
    for (const auto& [path, reason] : pictures) {
        std::vector<std::string> lines;
        const QImage image = pixels_of(
            ui::make_preview_image(path, {}, std::nullopt, [&](const std::string& line) { lines.push_back(line); }));
        EXPECT_EQ(image, blank) << path;
        ASSERT_EQ(lines.size(), 1u) << path;
        EXPECT_TRUE(lines[0].starts_with("CTk preview load failed: " + reason)) << lines[0];
        EXPECT_GT(lines[0].size(), std::string("CTk preview load failed: ").size()) << lines[0];
    }
    // No callback: the same tile, quietly.
    EXPECT_EQ(pixels_of(ui::make_preview_image(dir / "broken.jpg")), blank);
    // The text still goes on the tile of a broken picture.
    EXPECT_NE(pixels_of(ui::make_preview_image(dir / "broken.jpg", QStringLiteral("14:30"))), blank);
}

TEST_F(PreviewImageTest, SpinnerFramesComeFromEveryFrameOfTheGifFittedToTheSlot) {
    const std::vector<QColor> colours = {QColor(255, 0, 0), QColor(0, 200, 0), QColor(0, 0, 255)};
    const Gif gif = solid_gif(40, 20, colours);
    write_file(dir / "slot_spinner.gif", gif.bytes);
    theme::set_scale(1.25);
    const std::vector<QPixmap> frames = ui::load_spinner_frames(dir / "slot_spinner.gif");
    ASSERT_EQ(frames.size(), 3u);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].size(), QSize(258, 150)) << i;
        EXPECT_TRUE(near(pixels_of(frames[i]).pixelColor(129, 75), colours[i])) << i;
    }
    EXPECT_EQ(ui::load_spinner_frames(dir / "slot_spinner.gif", QSizeF(20, 10)).front().size(), QSize(25, 12));

    // Cut off after two frames: those two, and nothing said.
    write_file(dir / "cut.gif", gif.bytes.substr(0, gif.frame_starts[2]));
    EXPECT_EQ(ui::load_spinner_frames(dir / "cut.gif").size(), 2u);
    EXPECT_TRUE(ui::load_spinner_frames(dir / "missing.gif").empty());
    write_file(dir / "garbage.gif", "GIF89a but nothing else");
    EXPECT_TRUE(ui::load_spinner_frames(dir / "garbage.gif").empty());
    // A still picture is one frame.
    QImage still(10, 10, QImage::Format_RGB32);
    still.fill(Qt::white);
    EXPECT_EQ(ui::load_spinner_frames(saved(still, dir / "still.png")).size(), 1u);
}

TEST_F(PreviewImageTest, ADrawnRaceGetsItsPicturesOrItsTextTiles) {
    const quelvar::selection::PreviewFolders folders{dir / "game", dir / "assets"};
    QImage day(60, 35, QImage::Format_RGB32);
    day.fill(QColor(240, 200, 40));
    saved(day, folders.assets_dir / "time_day.png");
    const ordered_json race = {{"sun", "14:30"}, {"car", {{"ID", "../../assets"}, {"Name", "Car"}}}};

    const QImage time = pixels_of(ui::build_preview_image(folders, race, "Time", "14:30"));
    EXPECT_TRUE(near(time.pixelColor(103, 60), QColor(240, 200, 40)));
    const QImage night = pixels_of(ui::build_preview_image(folders, {{"sun", "23:00"}}, "Time", "23:00"));
    EXPECT_TRUE(near(night.pixelColor(0, 0), TILE));
    EXPECT_FALSE(text_ink_box(night).isEmpty());
    // An id that tries to leave the content tree shows its name on the tile.
    EXPECT_EQ(pixels_of(ui::build_preview_image(folders, race, "Car", "Car")),
              pixels_of(ui::make_preview_image(std::nullopt, QStringLiteral("Car"))));
}

// A mod's preview drawn in one colour, as a 1-bit or a one-colour palette PNG, packs to a few
// kilobytes: less than a byte for every 512 pixels it decodes to. Up to the pixel cap it is
// still the preview.
TEST(PreviewFault, AFlatPictureWithinThePixelCapIsShown) {
    ensure_qapplication();
    theme::reset_scale();
    TempDir dir;
    const quelvar::selection::PreviewFolders folders{dir / "game", dir / "assets"};
    const QColor orange(240, 160, 30);
    const auto one_bit = [&](int side) {
        QImage image(side, side, QImage::Format_Mono);
        image.setColorTable({qRgb(0, 0, 0), orange.rgb()});
        image.fill(1);
        return image;
    };
    QImage palette(2048, 2048, QImage::Format_Indexed8);
    palette.setColorTable({orange.rgb()});
    palette.fill(0);
    struct Case {
        const char* track;
        QImage picture;
        int quality;  // the writer's: 0 packs the tightest
    };
    const Case cases[] = {
        {"flat_1bit", one_bit(2048), -1},
        {"flat_1bit_packed", one_bit(2048), 0},
        {"flat_palette", palette, -1},
        {"flat_1bit_at_the_cap", one_bit(4096), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.track);
        const fs::path file = folders.game_dir / "content" / "tracks" / c.track / "ui" / "preview.png";
        fs::create_directories(file.parent_path());
        ASSERT_TRUE(c.picture.save(QString::fromStdString(file.string()), "PNG", c.quality));
        const std::uintmax_t decoded_bytes = std::uintmax_t(c.picture.width()) * c.picture.height() * 4;
        EXPECT_LT(fs::file_size(file), decoded_bytes / 2048);
        std::vector<std::string> lines;
        const ordered_json race = {{"track", {{"ID", c.track}, {"Name", c.track}}}};
        const QImage shown = pixels_of(ui::build_preview_image(folders, race, "Track", c.track, std::nullopt,
                                                               [&](const std::string& line) { lines.push_back(line); }));
        EXPECT_TRUE(lines.empty()) << lines.front();
        EXPECT_TRUE(near(shown.pixelColor(shown.width() / 2, shown.height() / 2), orange));
        EXPECT_TRUE(near(shown.pixelColor(0, 0), orange));
    }
}

}  // namespace
