// The preview slots' and the difficulty table's pictures shipped in assets/: every time-of-day
// and weather-type picture and both checkbox marks are there at their size, the weather pictures
// differ from one another, the spinner is an animation that loops forever, and the hub's spinner
// reads the shipped file, or nothing when it is missing or damaged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QGridLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include "core/build_paths.h"
#include "fixtures/app_sandbox.h"
#include "fixtures/qt_app.h"
#include "services/selection/preview_lookup.h"
#include "ui/widgets/preview_image.h"
#include "ui/widgets/preview_slot.h"

// Named, so that its helpers do not meet those of other files in a unity batch.
namespace shipped_slot_pictures {
namespace {

namespace fs = std::filesystem;
using quelvar::testing::save_to_gallery;
using namespace quelvar::testing::app;

// The slot's 206 x 120 logical pixels at its largest render scale of 2.5.
const QSize kPreviewSize(516, 300);
// The difficulty table shows its on and off marks at this size.
const QSize kCheckboxSize(18, 18);

// Every part of the day the Time slot can show.
const std::vector<std::string> kDayparts = {"morning", "day", "evening", "night"};

// The weather-type pictures the Weather slot reads, by weather type code.
const std::vector<std::string> kWeatherFiles(quelvar::selection::WEATHER_TYPE_PREVIEW_FILES.begin(),
                                             quelvar::selection::WEATHER_TYPE_PREVIEW_FILES.end());

fs::path shipped_assets() { return fs::path(quelvar::build_paths::source_dir()) / "assets"; }
fs::path spinner_path() { return shipped_assets() / "slot_spinner.gif"; }
QString qpath(const fs::path& path) { return QString::fromStdString(path.string()); }

std::vector<fs::path> preview_pictures() {
    std::vector<fs::path> paths;
    for (const std::string& part : kDayparts) paths.push_back(shipped_assets() / ("time_" + part + ".png"));
    for (const std::string& file : kWeatherFiles) paths.push_back(shipped_assets() / "weather_preview" / file);
    return paths;
}

// How far apart two pictures look at the slot's own size: the mean difference per channel.
double mean_difference(const QImage& a, const QImage& b) {
    const QSize small(103, 60);
    const QImage x =
        a.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    const QImage y =
        b.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < small.height(); ++row) {
        for (int column = 0; column < small.width(); ++column) {
            const QRgb p = x.pixel(column, row), q = y.pixel(column, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    }
    return sum / (3.0 * small.width() * small.height());
}

std::vector<QImage> read_frames(const fs::path& path) {
    QImageReader reader(qpath(path));
    std::vector<QImage> frames;
    for (QImage frame = reader.read(); !frame.isNull(); frame = reader.read()) frames.push_back(frame);
    return frames;
}

TEST(ShippedSlotPictures, EveryPreviewPictureIsThereAtTheSlotsRenderSize) {
    quelvar::testing::ensure_qapplication();
    for (const fs::path& path : preview_pictures()) {
        const QImage image(qpath(path));
        ASSERT_FALSE(image.isNull()) << path;
        EXPECT_EQ(image.size(), kPreviewSize) << path;
        // A whole picture: the slot fits it over its tile, so a transparent corner would show the tile.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 255) << path;
    }
    // Nothing else lies in the weather folder: a name the slot never asks for is a typo.
    std::vector<std::string> present;
    for (const fs::directory_entry& entry : fs::directory_iterator(shipped_assets() / "weather_preview"))
        present.push_back(entry.path().filename().string());
    std::vector<std::string> expected = kWeatherFiles;
    std::sort(present.begin(), present.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(present, expected);

    // A grid of them at the slot's 1:1 size, to look at.
    QWidget sheet;
    auto* grid = new QGridLayout(&sheet);
    grid->setSpacing(4);
    int at = 0;
    for (const fs::path& path : preview_pictures()) {
        auto* label = new QLabel;
        label->setPixmap(
            QPixmap::fromImage(QImage(qpath(path)).scaled(206, 120, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
        grid->addWidget(label, at / 6, at % 6);
        ++at;
    }
    sheet.resize(sheet.sizeHint());
    save_to_gallery(sheet, "preview_pictures_shipped");
}

TEST(ShippedSlotPictures, NoTwoPreviewPicturesLookAlike) {
    std::vector<QImage> images;
    const std::vector<fs::path> paths = preview_pictures();
    for (const fs::path& path : paths) images.emplace_back(qpath(path));
    // The light, moderate and heavy steps of one weather are the closest pairs; they still differ
    // far more than two encodings of one picture would.
    for (std::size_t i = 0; i < images.size(); ++i) {
        for (std::size_t j = i + 1; j < images.size(); ++j) {
            EXPECT_GT(mean_difference(images[i], images[j]), 4.0)
                << paths[i].filename() << " and " << paths[j].filename();
        }
    }
}

TEST(ShippedSlotPictures, TheCheckboxMarksAreThereAtTheTablesSize) {
    const QImage on(qpath(shipped_assets() / "icon_checkbox_on.png"));
    const QImage off(qpath(shipped_assets() / "icon_checkbox_off.png"));
    ASSERT_FALSE(on.isNull());
    ASSERT_FALSE(off.isNull());
    EXPECT_EQ(on.size(), kCheckboxSize);
    EXPECT_EQ(off.size(), kCheckboxSize);
    // Rounded boxes on the row's own tone: clear corners.
    EXPECT_EQ(qAlpha(on.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(off.pixel(0, 0)), 0);
    // On is a filled, bright box; off an empty dark one with a lighter rim.
    const QColor on_fill = on.pixelColor(3, 3), off_inside = off.pixelColor(9, 9), off_rim = off.pixelColor(1, 9);
    EXPECT_GT(on_fill.lightness(), 120);
    EXPECT_GT(on_fill.red(), on_fill.blue() + 100);
    EXPECT_LT(off_inside.lightness(), 50);
    EXPECT_GT(off_rim.lightness(), off_inside.lightness() + 40);
}

TEST(ShippedSlotPictures, TheSpinnerIsAnAnimationThatLoopsForever) {
    quelvar::testing::ensure_qapplication();
    QImageReader reader(qpath(spinner_path()));
    EXPECT_EQ(reader.format(), "gif");
    EXPECT_TRUE(reader.supportsAnimation());
    EXPECT_EQ(reader.loopCount(), -1);  // -1: for ever; a file without the loop block reads 0
    const std::vector<QImage> frames = read_frames(spinner_path());
    ASSERT_EQ(frames.size(), 12u);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].size(), kPreviewSize) << i;
        // The dots move on at every frame, and the tile round them is the text tile's grey.
        EXPECT_NE(frames[i], frames[(i + 1) % frames.size()]) << i;
        EXPECT_EQ(frames[i].pixelColor(0, 0), QColor(36, 36, 36)) << i;
        EXPECT_EQ(frames[i].pixelColor(kPreviewSize.width() - 1, kPreviewSize.height() - 1), QColor(36, 36, 36)) << i;
    }

    QMovie movie(qpath(spinner_path()));
    EXPECT_TRUE(movie.isValid());
    EXPECT_EQ(movie.frameCount(), 12);
    EXPECT_EQ(movie.loopCount(), -1);

    // The twelve frames side by side, to look at.
    const QSize cell = kPreviewSize / 2;
    QPixmap strip(cell.width() * 4, cell.height() * 3);
    strip.fill(Qt::white);
    QPainter painter(&strip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const int column = static_cast<int>(i % 4), row = static_cast<int>(i / 4);
        painter.drawImage(QRect(column * cell.width(), row * cell.height(), cell.width() - 2, cell.height() - 2),
                          frames[i]);
    }
    painter.end();
    QLabel label;
    label.setPixmap(strip);
    label.resize(strip.size());
    save_to_gallery(label, "slot_spinner_frames");
}

class ShippedSpinnerHub : public ::testing::Test {
protected:
    void TearDown() override { hub.reset(); }
    const std::vector<QPixmap>& spinner_frames() {
        hub.reset();
        hub = std::make_unique<HubHarness>(sandbox.cfg);
        return hub->app()._get_spinner_frames();
    }

    AppSandbox sandbox;
    std::unique_ptr<HubHarness> hub;
};

TEST_F(ShippedSpinnerHub, TheHubReadsEveryShippedFrameAndNoneOfAMissingFile) {
    const fs::path target = sandbox.assets / "slot_spinner.gif";
    fs::copy_file(spinner_path(), target);
    const std::vector<QPixmap>& frames = spinner_frames();
    ASSERT_EQ(frames.size(), 12u);
    // The hub shows them fitted to the slot's picture, in device pixels.
    const QSize slot = quelvar::ui::preview_render_size(quelvar::ui::get_preview_display_size(),
                                                        quelvar::ui::get_render_scale());
    for (const QPixmap& frame : frames) EXPECT_EQ(frame.size(), slot);
    EXPECT_NE(frames[0].toImage(), frames[1].toImage());

    // A file cut short gives the frames before the cut and no more; a missing one gives none, on
    // which the slot spins with its text spinner.
    std::ifstream in(spinner_path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    quelvar::testing::write_file(target, bytes.substr(0, bytes.size() / 2));
    EXPECT_LT(spinner_frames().size(), 12u);
    fs::remove(target);
    EXPECT_TRUE(spinner_frames().empty());
}

}  // namespace
}  // namespace shipped_slot_pictures
