// The overlay set-up screen's widgets on their own: the example picture's file, its rounded
// corners and its render, and the screen's instructions, view and picture slot.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>
#include <memory>
#include <string>

#include <QFont>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "fixtures/qt_app.h"
#include "fixtures/temp_dir.h"
#include "fixtures/test_paths.h"
#include "ui/foundation/set_if_changed.h"
#include "ui/foundation/theme.h"
#include "ui/profile/kept_pictures.h"
#include "ui/screens/overlay_setup/example_picture.h"
#include "ui/screens/overlay_setup/overlay_setup_screen.h"

namespace overlay_setup_widgets_test {
namespace {

namespace fs = std::filesystem;
namespace uio = quelvar::ui::overlay_setup;
using quelvar::testing::TempDir;

// Fills the picture with the one colour, alpha included: the default is fully opaque, while a
// colour with alpha 128 gives a half-transparent picture. The format stores colour and alpha
// apart, so the values read back are the ones given.
QImage opaque(int w, int h, QColor colour = QColor(200, 40, 40)) {
    QImage image(w, h, QImage::Format_RGBA8888);
    image.fill(colour);
    return image;
}

// The fatal check needs a function that returns void, and it leaves just this helper: after a
// failed save the calling test goes on.
void write_png(const fs::path& path, const QImage& image) {
    ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "PNG")) << path;
}

TEST(OverlayExamplePicture, ThePngComesFirstThenTheJpgThenTheJpeg) {
    quelvar::testing::ensure_qapplication();
    TempDir dir;
    EXPECT_EQ(uio::find_example_picture(dir.path()), std::nullopt);
    // A folder under the name is no picture.
    fs::create_directory(dir.path() / "check_overlay_example.png");
    EXPECT_EQ(uio::find_example_picture(dir.path()), std::nullopt);
    // The files appear in reverse order of preference, so each new one has to displace the one
    // found before it. The folder with the .png name stays in place during the JPEG steps, which
    // shows that it does not stop the search from going on to the other names.
    opaque(8, 4).save(QString::fromStdString((dir.path() / "check_overlay_example.jpeg").string()), "JPG");
    EXPECT_EQ(uio::find_example_picture(dir.path()), dir.path() / "check_overlay_example.jpeg");
    opaque(8, 4).save(QString::fromStdString((dir.path() / "check_overlay_example.jpg").string()), "JPG");
    EXPECT_EQ(uio::find_example_picture(dir.path()), dir.path() / "check_overlay_example.jpg");
    EXPECT_EQ(uio::read_picture_size(dir.path() / "check_overlay_example.jpg"), QSize(8, 4)) << "read as a JPEG";
    // The folder has to go before a file can take its name; it is empty, so a plain remove is
    // enough.
    fs::remove(dir.path() / "check_overlay_example.png");
    write_png(dir.path() / "check_overlay_example.png", opaque(8, 4));
    EXPECT_EQ(uio::find_example_picture(dir.path()), dir.path() / "check_overlay_example.png");
    EXPECT_EQ(uio::read_picture_size(dir.path() / "check_overlay_example.png"), QSize(8, 4));
    // A file that cannot be read gives an invalid size, not an exception.
    EXPECT_FALSE(uio::read_picture_size(dir.path() / "none.png").isValid());
}

TEST(OverlayExamplePicture, CornersTurnTransparentAndInnerTransparencyStays) {
    quelvar::testing::ensure_qapplication();
    const QImage source = opaque(120, 60);
    // Under half a pixel nothing is done.
    EXPECT_EQ(uio::round_image_corners(source, 0.4), source);
    EXPECT_EQ(uio::round_image_corners(source, 0), source);

    const QImage rounded = uio::round_image_corners(source, 10);
    ASSERT_EQ(rounded.size(), source.size());
    // With radius 10 the arc's centre is (10, 10). Even the inner corner of this pixel, at (1, 1),
    // is about 12.7 away from it, so the whole pixel lies outside the curve and its alpha is
    // exactly 0, not a blend.
    EXPECT_EQ(qAlpha(rounded.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(rounded.pixel(119, 59)), 0);
    EXPECT_EQ(qAlpha(rounded.pixel(60, 30)), 255);
    EXPECT_EQ(qAlpha(rounded.pixel(60, 0)), 255) << "the straight edge stays whole";
    EXPECT_EQ(qRed(rounded.pixel(60, 30)), 200) << "the colours stay";
    // QImage copies share their pixels until one is written to, so the rounding has to work on a
    // copy of its own for this to hold.
    EXPECT_EQ(qAlpha(source.pixel(0, 0)), 255) << "the given picture is not changed";

    // Rounding scales the alpha that is already there and does not set it to 255: full cover
    // leaves 128 at 128 in the middle, and no cover makes it 0 in the corner.
    const QImage half = uio::round_image_corners(opaque(40, 40, QColor(10, 20, 30, 128)), 6);
    EXPECT_EQ(qAlpha(half.pixel(20, 20)), 128);
    EXPECT_EQ(qAlpha(half.pixel(0, 0)), 0);
}

// The rounding as it was first written: one mask of four times the whole picture, reduced.
QImage rounded_by_whole_mask(const QImage& image, int r) {
    const int w = image.width();
    const int h = image.height();
    // Four times the size each way gives 16 mask pixels for each picture pixel, which the
    // reduction below averages into one cover value from 0 to 255.
    QImage mask(4 * w, 4 * h, QImage::Format_Grayscale8);
    // A new QImage holds undefined pixels, and the painter touches just the shape, so the corners
    // need this black.
    mask.fill(0);
    {
        // The painter lives in its own block so that it has finished with the mask before the mask
        // is scaled and replaced.
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(0, 0, 4.0 * w, 4.0 * h), 4.0 * r, 4.0 * r);
        painter.fillPath(shape, QColor(255, 255, 255));
    }
    mask = mask.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage rounded = image.convertToFormat(QImage::Format_RGBA8888);
    // Both images are reached row by row because rows are padded to four bytes: a one-byte mask 41
    // pixels wide takes 44 bytes a row.
    for (int y = 0; y < h; ++y) {
        const uchar* cover = mask.constScanLine(y);
        uchar* pixel = rounded.scanLine(y);
        // Byte 3 of an RGBA8888 pixel is its alpha; the colours stay as they are because this
        // format does not premultiply them. The division rounds down: cover 100 on alpha 128 gives
        // 12800 / 255 = 50. An exact comparison depends on that rounding.
        for (int x = 0; x < w; ++x) pixel[4 * x + 3] = static_cast<uchar>(cover[x] * pixel[4 * x + 3] / 255);
    }
    return rounded;
}

// Rounding only the corners gives, pixel for pixel, the picture the whole mask gave: at the
// shown picture's sizes and radii, odd sizes, and corners that nearly meet.
TEST(PictureFault, TheCornersAloneRoundAPictureAsTheWholeMaskDid) {
    quelvar::testing::ensure_qapplication();
    struct Case {
        int w, h, r;
    };
    // The second case is the first at 1.5 times: 351 becomes 526.5, taken as 527, and the radius 6
    // becomes 9. In 41 x 17 with radius 8 the corners take 16 of the 17 rows, leaving one straight
    // row between them; 13 x 40 with radius 6 leaves one column in the same way.
    for (const Case c : {Case{780, 351, 6}, Case{1170, 527, 9}, Case{600, 270, 12}, Case{333, 101, 7}, Case{41, 17, 8},
                         Case{18, 18, 8}, Case{13, 40, 6}, Case{120, 60, 10}}) {
        // Colour and alpha change from pixel to pixel, so a corner that is shifted, mirrored or
        // taken from the wrong row shows up as a difference. Alpha runs from 128 to 255, so lost
        // cover is visible everywhere.
        QImage source(c.w, c.h, QImage::Format_RGBA8888);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                source.setPixelColor(x, y, QColor((x * 7) % 256, (y * 5) % 256, (x + y) % 256, 128 + (x * y) % 128));
        EXPECT_EQ(uio::round_image_corners(source, c.r), rounded_by_whole_mask(source, c.r))
            << c.w << " x " << c.h << ", radius " << c.r;
    }
}

TEST(OverlayExamplePicture, TheRenderFillsTheSizeExactlyOrSaysWhyNot) {
    quelvar::testing::ensure_qapplication();
    TempDir dir;
    const fs::path picture = dir.path() / "check_overlay_example.png";
    write_png(picture, opaque(160, 90));
    // Keeping 160 x 90 in proportion at width 300 would give a height of 168.75, so a height of
    // 169 is reached just by a slight stretch.
    const uio::RenderedPicture rendered = uio::render_example_picture(picture, QSize(300, 169), 9);
    ASSERT_FALSE(rendered.image.isNull()) << rendered.error;
    EXPECT_EQ(rendered.image.size(), QSize(300, 169)) << "stretched to exactly the size";
    EXPECT_TRUE(rendered.image.hasAlphaChannel());
    EXPECT_EQ(qAlpha(rendered.image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(rendered.image.pixel(150, 84)), 255);

    // The path stays the same and its content stops being an image. The failure comes back as a
    // null image together with a message.
    quelvar::testing::write_file(picture, "not a picture at all");
    const uio::RenderedPicture failed = uio::render_example_picture(picture, QSize(300, 169), 9);
    EXPECT_TRUE(failed.image.isNull());
    EXPECT_FALSE(failed.error.empty());
}

// The picture shown is the one the render first gave, pixel for pixel, now that it reduces the
// picture without a converted full-size copy: the shipped picture and one with transparency,
// reduced, enlarged, and squeezed one way while stretched the other.
TEST(PictureFault, TheExamplePictureRendersAsBeforeWithoutAFullSizeCopy) {
    quelvar::testing::ensure_qapplication();
    TempDir dir;
    const fs::path shipped = fs::path(quelvar::test_paths::app_source_dir()).parent_path().parent_path() / "assets" / "check_overlay_example.png";
    // Alpha covers the full range here, with the first row and column wholly transparent. PNG
    // loses nothing, so both ways of rendering start from the same pixels.
    QImage see_through(320, 144, QImage::Format_ARGB32);
    for (int y = 0; y < see_through.height(); ++y)
        for (int x = 0; x < see_through.width(); ++x)
            see_through.setPixelColor(x, y, QColor((x * 7) % 256, (y * 5) % 256, (x + y) % 256, (x * y) % 256));
    const fs::path translucent = dir.path() / "check_overlay_example.png";
    write_png(translucent, see_through);
    // The reference result: load the whole file, convert it, scale it, draw it on a clear canvas,
    // then round. The last conversion matters for the comparison, since QImage equality also
    // requires the same format.
    const auto as_first_written = [](const fs::path& path, QSize pixels, int radius) {
        QImage canvas(pixels, QImage::Format_RGBA8888);
        // The picture is blended over what the canvas holds, so undefined pixels would show
        // through its transparent parts.
        canvas.fill(Qt::transparent);
        {
            QPainter painter(&canvas);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QPoint(0, 0), QImage(QString::fromStdString(path.string()))
                                                .convertToFormat(QImage::Format_RGBA8888)
                                                .scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        }
        // As the pixmap holds it.
        return uio::round_image_corners(canvas, radius).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    for (const fs::path& path : {shipped, translucent}) {
        // For the 320 x 144 picture the second size is a reduction and the other three are
        // enlargements.
        for (const QSize size : {QSize(780, 351), QSize(301, 135), QSize(2000, 900), QSize(900, 200)}) {
            const uio::RenderedPicture rendered = uio::render_example_picture(path, size, 9);
            ASSERT_FALSE(rendered.image.isNull()) << rendered.error;
            EXPECT_EQ(rendered.image, as_first_written(path, size, 9)) << path << " at " << size.width() << " x " << size.height();
        }
    }
}

// The set-up screen shows on every start until the overlay is set up: its picture, kept from the
// start before, is the one rendered now, and a picture file spoiled since is not hidden by it.
TEST(PictureFault, AKeptExamplePictureIsTheRenderedOneAndASpoiledFileShowsAsSpoiled) {
    quelvar::testing::ensure_qapplication();
    TempDir dir;
    const fs::path shipped = fs::path(quelvar::test_paths::app_source_dir()).parent_path().parent_path() / "assets" / "check_overlay_example.png";
    const fs::path picture = dir.path() / "check_overlay_example.png";
    // Works on a copy because the file is overwritten further down.
    fs::copy_file(shipped, picture);
    // Remembered so that the last line can put it back, as the setting outlives this test.
    const fs::path before = quelvar::ui::profile::kept_picture_folder();
    std::vector<QImage> rendered_alone;
    // The first size comes again after a different one, so a picture kept for 301 x 135 must not
    // be handed out for 780 x 351.
    const QSize sizes[] = {QSize(780, 351), QSize(301, 135), QSize(780, 351)};
    quelvar::ui::profile::set_kept_picture_folder({});
    // These references are made before the folder under the temporary directory is set, so nothing
    // kept there can have a part in them.
    for (const QSize size : sizes) rendered_alone.push_back(uio::render_example_picture(picture, size, 9).image);
    quelvar::ui::profile::set_kept_picture_folder(dir.path() / "kept");
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        // Both runs make the same call; the words just label a failure. The second run is the one
        // that can find what the first left behind.
        for (const char* run : {"made", "kept"}) {
            const uio::RenderedPicture rendered = uio::render_example_picture(picture, sizes[i], 9);
            ASSERT_FALSE(rendered.image.isNull()) << rendered.error;
            EXPECT_EQ(rendered.image, rendered_alone[i]) << run << " at " << sizes[i].width();
        }
    }
    // Without this the comparisons above would also pass if nothing had ever been kept.
    EXPECT_TRUE(fs::is_regular_file(quelvar::ui::profile::kept_picture_file("overlay_example")));
    quelvar::testing::write_file(picture, "not a picture at all");
    // Asks for the size rendered last, 780 x 351, so a kept picture chosen by path and size alone
    // would hide the spoiled file.
    const uio::RenderedPicture spoiled = uio::render_example_picture(picture, sizes[0], 9);
    EXPECT_TRUE(spoiled.image.isNull());
    EXPECT_FALSE(spoiled.error.empty());
    quelvar::ui::profile::set_kept_picture_folder(before);
}

class OverlaySetupWidget : public ::testing::Test {
protected:
    void SetUp() override {
        quelvar::testing::ensure_qapplication();
        // The scale is shared state that another test may have changed, so it is reset before the
        // screen is built.
        quelvar::ui::theme::reset_scale();
        holder = std::make_unique<uio::OverlaySetupScreen>(nullptr, true);
    }
    uio::OverlaySetupScreen& screen() { return *holder; }
    // Held by pointer because a widget needs the application object first: fixture members are
    // constructed before SetUp runs.
    std::unique_ptr<uio::OverlaySetupScreen> holder;
};

TEST_F(OverlaySetupWidget, TheInstructionsRenderTheRulesMarkupOnceForTheSameText) {
    // The last tag is never closed, and the expected plain text keeps it as written.
    const QString text = QStringLiteral("<b>Start</b> here <bullet/>then <accent>there</accent>\nnext <b>line");
    EXPECT_TRUE(screen().set_description(text));
    QTextDocument* doc = screen().description_text()->document();
    EXPECT_EQ(doc->toPlainText(), QStringLiteral("Start here \u2022 then there\nnext <b>line"));
    QTextCursor at(doc);
    // A cursor reports the format of the character before it, so position 1 reads the "S" and
    // position 8 the second letter of "here". Position 13 reads character 12, the blank that the
    // bullet tag adds after its sign, which shares the bullet's colour.
    at.setPosition(1);
    EXPECT_TRUE(at.charFormat().font().bold()) << "the bold run";
    at.setPosition(8);
    EXPECT_FALSE(at.charFormat().font().bold());
    at.setPosition(13);
    EXPECT_EQ(at.charFormat().foreground().color(), quelvar::testing::colour(quelvar::ui::theme::ACCENT))
        << "the bullet";

    // Clears the flag so that any later write to the document would show.
    doc->setModified(false);
    EXPECT_FALSE(screen().set_description(text)) << "the same text is not written again";
    EXPECT_FALSE(doc->isModified());
    EXPECT_EQ(screen().description_source(), text);
}

TEST_F(OverlaySetupWidget, TheSavedLookShowsTheSuccessLineAndTheDoneButtonAndAnEqualViewSetsNothing) {
    uio::OverlaySetupView view{"Title", "Set up", "Done", "All good", "Skip", false};
    screen().show_view(view);
    // The screen is never shown here, so isVisible would be false for every child; isHidden tells
    // whether the widget itself was hidden.
    EXPECT_TRUE(screen().done_button()->isHidden());
    EXPECT_TRUE(screen().success_label()->isHidden());
    EXPECT_EQ(screen().skip_button()->text(), "Skip");

    view.saved = true;
    view.setup_label = "Again";
    screen().show_view(view);
    EXPECT_FALSE(screen().done_button()->isHidden());
    EXPECT_FALSE(screen().success_label()->isHidden());
    EXPECT_EQ(screen().setup_button()->text(), "Again");

    // Created after the changed view was shown, so the sets made for that one do not count.
    const quelvar::ui::WidgetSetTally tally;
    screen().show_view(view);
    EXPECT_EQ(tally.sets(), 0u);

    view.saved = false;
    screen().show_view(view);
    EXPECT_TRUE(screen().done_button()->isHidden());
    EXPECT_TRUE(screen().success_label()->isHidden());
    EXPECT_EQ(screen().done_button()->text(), "Done") << "hidden, not lost";

    // Built with false, the screen has no skip button, yet the view still carries a skip label;
    // showing it must cope with the null pointer.
    uio::OverlaySetupScreen packaged(nullptr, false);
    EXPECT_EQ(packaged.skip_button(), nullptr);
    packaged.show_view(view);
}

TEST_F(OverlaySetupWidget, ThePictureAndTheNoticeTakeTurnsInOnePlace) {
    QPixmap picture = QPixmap::fromImage(opaque(300, 100));
    // Set before the key is compared. At ratio 1.5 the 300 x 100 pixels take 200 x 66.7 logical
    // ones, and the height is rounded to 67.
    picture.setDevicePixelRatio(1.5);
    screen().show_example_picture(picture);
    EXPECT_TRUE(screen().example_picture_shown());
    // Copies of a pixmap share its cache key until one is changed, so equal keys mean the label
    // holds this very picture and not a redrawn one.
    EXPECT_EQ(screen().example_label()->pixmap().cacheKey(), picture.cacheKey());
    EXPECT_EQ(screen().example_label()->maximumWidth(), 200) << "its size in logical pixels";
    EXPECT_EQ(screen().example_label()->maximumHeight(), 67);

    screen().show_example_notice("missing");
    EXPECT_FALSE(screen().example_picture_shown());
    EXPECT_TRUE(screen().example_label()->pixmap().isNull());
    EXPECT_EQ(screen().example_label()->text(), "missing");

    // The same picture again after the notice is shown again.
    screen().show_example_picture(picture);
    // The key is the same as at the first showing, so a check that skips an unchanged picture must
    // also take the notice in between into account.
    EXPECT_EQ(screen().example_label()->pixmap().cacheKey(), picture.cacheKey());
    EXPECT_TRUE(screen().example_label()->text().isEmpty());
}

}  // namespace
}  // namespace overlay_setup_widgets_test
