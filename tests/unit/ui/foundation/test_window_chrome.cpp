// Window icon, dialogs that appear only once placed, and the refresh glyph.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "fixtures/qt_app.h"
#include "fixtures/temp_dir.h"
#include "ui/foundation/dialog_utils.h"
#include "ui/foundation/theme.h"
#include "ui/foundation/window_chrome.h"
#include "core/build_paths.h"

namespace fs = std::filesystem;
namespace theme = quelvar::ui::theme;
namespace ui = quelvar::ui;

namespace {

// Starts from the source directory, so the icon is found whatever directory the tests are run
// from.
const fs::path kIcon = fs::path(quelvar::build_paths::source_dir()) / "assets" / "app_icon.png";

class UiChrome : public ::testing::Test {
protected:
    void SetUp() override {
        quelvar::testing::ensure_qapplication();
        // Reset before as well as after, so that a factor left by another test in the process
        // cannot change the sizes measured here.
        theme::reset_scale();
    }
    void TearDown() override { theme::reset_scale(); }
};

// Notes where a window is at the moment it is first shown.
class FirstShow : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only the first show is recorded. A dialog that appeared in the wrong place and was moved
        // afterwards would keep the wrong geometry here and fail the comparison.
        if (event->type() == QEvent::Show && !seen) {
            seen = true;
            // The cast relies on this filter being installed on widgets only, as TestDialog does.
            geometry = static_cast<QWidget*>(watched)->geometry();
        }
        return false;
    }
    bool seen = false;
    QRect geometry;
};

// A dialog whose content asks for exactly `content` pixels.
struct TestDialog {
    explicit TestDialog(QWidget* parent, QSize content) : dialog(new QDialog(parent)) {
        auto* layout = new QVBoxLayout(dialog);
        // With no margins, no spacing and a line edit of height 0, the layout asks for exactly the
        // body's size, so expected geometries can be worked out by hand.
        layout->setContentsMargins(0, 0, 0, 0);
        auto* body = new QWidget(dialog);
        body->setFixedSize(content);
        layout->addWidget(body);
        // Gives the focus tests a target without adding to the dialog's height.
        edit = new QLineEdit(dialog);
        edit->setFixedSize(content.width(), 0);
        layout->setSpacing(0);
        layout->addWidget(edit);
        dialog->installEventFilter(&shows);
    }
    // Not deleted by this struct: each test deletes it while `shows`, which filters its events, is
    // still alive.
    QDialog* dialog;
    QLineEdit* edit;
    FirstShow shows;
};

TEST_F(UiChrome, CentredGeometry) {
    struct Case {
        const char* what;
        QSize requested;
        QRect root;
        int min_width;
        QRect expected;
    };
    // Centring adds half the spare room to the root's corner: 100 + (1450 - 420) / 2 = 615 and 50
    // + (900 - 180) / 2 = 410. An odd remainder is cut, (801 - 400) / 2 = 200. Where the dialog is
    // larger than the root the spare room is negative, and the root's own edge is used instead.
    const std::vector<Case> cases = {
        {"centred", {420, 180}, {100, 50, 1450, 900}, 0, {615, 410, 420, 180}},
        {"minimum width widens, height stays", {300, 120}, {0, 0, 1000, 600}, 500, {250, 240, 500, 120}},
        {"halves round down", {400, 101}, {0, 0, 801, 600}, 0, {200, 249, 400, 101}},
        {"wider than the root starts at its left edge", {1200, 100}, {50, 60, 1000, 600}, 0, {50, 310, 1200, 100}},
        {"taller than the root starts at its top edge", {300, 900}, {50, 60, 1000, 600}, 0, {400, 60, 300, 900}},
        {"minimum width below the requested one is ignored", {400, 100}, {0, 0, 800, 600}, 200, {200, 250, 400, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ui::centred_dialog_geometry(c.requested, c.root, c.min_width), c.expected);
    }
}

TEST_F(UiChrome, DialogStaysHiddenUntilPlacedThenAppearsInPlace) {
    QWidget root;
    root.setGeometry(100, 80, 801, 600);
    root.show();
    // The client area's corner on the screen, without the window frame, because the expected
    // rectangles are relative to it.
    const QPoint origin = root.mapToGlobal(QPoint(0, 0));

    struct Case {
        const char* what;
        QSize content;
        int min_width;
        QRect expected;  // relative to the root's client area
    };
    // The odd root width shows the rounding here as well: (801 - 500) / 2 = 150.5 becomes 150.
    const std::vector<Case> cases = {
        {"natural size", {400, 200}, 0, {200, 200, 400, 200}},
        {"minimum width", {300, 100}, 500, {150, 250, 500, 100}},
        {"larger than the root", {900, 700}, 0, {0, 0, 900, 700}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestDialog t(&root, c.content);
        // Gives anything queued during construction a chance to show the dialog, so that its
        // staying hidden means something.
        QApplication::processEvents();
        EXPECT_FALSE(t.dialog->isVisible());
        EXPECT_FALSE(t.shows.seen);

        ui::center_dialog_over_root(t.dialog, &root, t.edit, c.min_width);
        const QRect expected = c.expected.translated(origin);
        EXPECT_TRUE(t.dialog->isVisible());
        ASSERT_TRUE(t.shows.seen);
        EXPECT_EQ(t.shows.geometry, expected);  // never seen anywhere else
        EXPECT_EQ(t.dialog->geometry(), expected);
        // This is the dialog's own record of its focused child, so it does not depend on the
        // window system making the dialog active.
        EXPECT_EQ(t.dialog->focusWidget(), t.edit);
        delete t.dialog;
    }
}

TEST_F(UiChrome, ADialogShownTooEarlyIsHiddenAndPlacedAgain) {
    QWidget root;
    root.setGeometry(0, 0, 1000, 800);
    root.show();
    TestDialog t(&root, {200, 100});
    // A wrong size and place on purpose; both have to be replaced by the layout's size and the
    // centred position.
    t.dialog->setGeometry(5, 5, 50, 50);
    t.dialog->show();
    ui::center_dialog_over_root(t.dialog, &root);
    EXPECT_TRUE(t.dialog->isVisible());
    EXPECT_EQ(t.dialog->size(), QSize(200, 100));
    // (1000 - 200) / 2 = 400 and (800 - 100) / 2 = 350.
    EXPECT_EQ(t.dialog->geometry().topLeft(), root.mapToGlobal(QPoint(400, 350)));
    delete t.dialog;
}

TEST_F(UiChrome, GoneWindowsAreHarmless) {
    auto* root = new QWidget;
    root->setGeometry(0, 0, 800, 600);
    QPointer<QWidget> gone_root(root);
    delete root;
    TestDialog t(nullptr, {200, 100});
    // The QPointer turned null when the root was deleted, so the function receives a null root.
    ui::center_dialog_over_root(t.dialog, gone_root.data());
    EXPECT_FALSE(t.dialog->isVisible());  // nothing to measure against: it stays hidden
    ui::center_dialog_over_root(nullptr, nullptr);
    delete t.dialog;

    QWidget window;
    auto* edit = new QLineEdit(&window);
    QPointer<QWidget> focus(edit);
    ui::safe_focus(focus);
    // The window is never shown, but it still remembers which child was given the focus.
    EXPECT_EQ(window.focusWidget(), edit);
    delete edit;
    // The guarded pointer is null by now, so the call must do nothing and the window is left
    // without a focused child.
    ui::safe_focus(focus);
    EXPECT_EQ(window.focusWidget(), nullptr);
}

TEST_F(UiChrome, WindowIconFromTheAssets) {
    ASSERT_TRUE(fs::exists(kIcon));
    const QIcon icon = ui::load_app_icon(kIcon);
    ASSERT_FALSE(icon.isNull());
    for (int side : {16, 32, 48, 256}) {
        SCOPED_TRACE(side);
        // Checked apart from the pixmap below: the icon must hold this size itself, not merely be
        // able to scale to it.
        EXPECT_TRUE(icon.availableSizes().contains(QSize(side, side)));
        EXPECT_EQ(icon.pixmap(side, side).size(), QSize(side, side));
    }

    QWidget window;
    EXPECT_TRUE(ui::apply_window_icon(window, kIcon));
    EXPECT_TRUE(window.windowIcon().availableSizes().contains(QSize(16, 16)));
}

TEST_F(UiChrome, MissingOrBrokenIconLeavesTheWindowAlone) {
    quelvar::testing::TempDir dir;
    quelvar::testing::write_file(dir / "broken.png", "not a picture");
    QWidget window;
    // The window starts with an icon of its own, so a failed load that cleared or replaced it
    // would change the cache key.
    QPixmap mark(8, 8);
    mark.fill(Qt::red);
    window.setWindowIcon(QIcon(mark));
    const qint64 before = window.windowIcon().cacheKey();

    for (const fs::path& path : {dir / "missing.png", dir / "broken.png"}) {
        SCOPED_TRACE(path.string());
        EXPECT_FALSE(ui::apply_window_icon(window, path));
        EXPECT_EQ(window.windowIcon().cacheKey(), before);
        EXPECT_TRUE(ui::load_app_icon(path).isNull());
    }
}

// The icon whose sizes are rendered when first asked for must give every size, mode and ratio
// exactly the pixels of the icon rendered up front, drawn or handed out.
class ChromeFault : public UiChrome {};

TEST_F(ChromeFault, TheDeferredIconIsTheRenderedOnesPixels) {
    const QIcon rendered = ui::load_app_icon(kIcon);
    const QIcon deferred = ui::deferred_app_icon(kIcon);
    ASSERT_FALSE(deferred.isNull());
    // List equality, so the sizes must also come in the same order.
    EXPECT_EQ(deferred.availableSizes(), rendered.availableSizes());

    struct Request {
        QSize size;
        qreal ratio;
    };
    // Besides exact sizes these ask for one in between (22), one above 256, one that is not
    // square, and ratios where more device pixels are needed than the size says: 24 at 2.0 needs
    // 48, and 100 at 1.5 needs 150.
    const std::vector<Request> requests = {{{16, 16}, 1.0}, {{22, 22}, 1.0}, {{48, 48}, 1.0}, {{300, 300}, 1.0},
                                           {{40, 24}, 1.0}, {{24, 24}, 2.0}, {{100, 100}, 1.5}};
    for (const auto mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
        for (const auto state : {QIcon::Off, QIcon::On}) {
            for (const auto& request : requests) {
                SCOPED_TRACE(::testing::Message() << "mode " << mode << " state " << state << " size "
                                                  << request.size.width() << "x" << request.size.height()
                                                  << " ratio " << request.ratio);
                const QPixmap want = rendered.pixmap(request.size, request.ratio, mode, state);
                const QPixmap got = deferred.pixmap(request.size, request.ratio, mode, state);
                // Compared on its own, because the image comparison below covers the pixels but
                // not the ratio.
                EXPECT_EQ(got.devicePixelRatio(), want.devicePixelRatio());
                EXPECT_EQ(got.toImage(), want.toImage());
                EXPECT_EQ(deferred.actualSize(request.size, mode, state), rendered.actualSize(request.size, mode, state));

                // Drawn into a cell of the requested size, as a button or a title bar draws it.
                const auto drawn = [&](const QIcon& icon) {
                    // The canvas is measured in device pixels, so 24 x 24 at ratio 2.0 gives 48 +
                    // 8 = 56 a side. Once the ratio is set, the painter works in logical units.
                    QImage canvas((QSizeF(request.size) * request.ratio).toSize() + QSize(8, 8),
                                  QImage::Format_ARGB32_Premultiplied);
                    canvas.setDevicePixelRatio(request.ratio);
                    // A new QImage has undefined contents, which would make the comparison random.
                    canvas.fill(Qt::transparent);
                    QPainter painter(&canvas);
                    // The offset leaves a transparent rim round the cell, so an icon drawn too
                    // large or out of place shows up as well.
                    icon.paint(&painter, QRect(QPoint(2, 2), request.size), Qt::AlignCenter, mode, state);
                    return canvas;
                };
                EXPECT_EQ(drawn(deferred), drawn(rendered));
            }
        }
    }

    quelvar::testing::TempDir dir;
    quelvar::testing::write_file(dir / "broken.png", "not a picture");
    for (const fs::path& path : {dir / "missing.png", dir / "broken.png"}) {
        SCOPED_TRACE(path.string());
        // Rendering may wait, but an unreadable file has to be noticed at once, since callers can
        // ask isNull() straight away.
        EXPECT_TRUE(ui::deferred_app_icon(path).isNull());
    }
}

TEST_F(UiChrome, ChromeIsInstalledOnceForEveryWindow) {
    // True comes only from the call that does the installing. The state belongs to the whole
    // process and is not undone here, so a test that installs the chrome must not run before this
    // one in the same process.
    EXPECT_TRUE(ui::install_window_chrome(kIcon));
    EXPECT_FALSE(ui::install_window_chrome(kIcon));
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    // This dialog sets no icon, so the one it reports is the application's.
    QDialog dialog;
    EXPECT_TRUE(dialog.windowIcon().availableSizes().contains(QSize(256, 256)));
}

// The bounding box of every pixel with any ink.
QRect ink_box(const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Uniting with the empty starting box gives just the pixel, so the first hit needs no
            // special case. An image without ink returns an invalid box, which the callers check.
            if (image.pixelColor(x, y).alpha() > 0) box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

TEST_F(UiChrome, RefreshGlyphIsCentredOnItsInk) {
    const QImage canvas = ui::render_refresh_glyph(72);
    ASSERT_FALSE(canvas.isNull());
    EXPECT_EQ(canvas.size(), QSize(72, 72));
    const QRect ink = ink_box(canvas);
    ASSERT_TRUE(ink.isValid());
    EXPECT_GT(ink.width(), 36);  // drawn large, not a speck
    // 71 is the last pixel index, so `71 - ink.right()` is the margin on the far side: ink from 10
    // to 61 has 10 on both. One pixel of difference is allowed, because an odd remainder cannot be
    // split evenly.
    EXPECT_NEAR(ink.left(), 71 - ink.right(), 1);
    EXPECT_NEAR(ink.top(), 71 - ink.bottom(), 1);

    bool text_coloured = false;
    // Looks along the middle row of the ink and stops at the first fully opaque pixel in the text
    // colour. Partly transparent edge pixels do not count, so one solid pixel is enough.
    for (int x = ink.left(); x <= ink.right() && !text_coloured; ++x) {
        const QColor c = canvas.pixelColor(x, ink.center().y());
        text_coloured = c.alpha() == 255 && c.rgb() == QColor("#eeeeee").rgb();
    }
    EXPECT_TRUE(text_coloured);
}

TEST_F(UiChrome, RefreshGlyphImageSize) {
    struct Case {
        double scale;
        int size_px;
        int side;  // logical
    };
    // The size follows the user factor: 1.6 x 18 = 28.8 rounds to 29.
    for (const Case& c : std::vector<Case>{{1.0, 18, 18}, {1.6, 18, 29}, {1.0, 24, 24}}) {
        SCOPED_TRACE(c.scale);
        theme::set_scale(c.scale);
        const QPixmap pixmap = ui::build_refresh_glyph_image(c.size_px);
        ASSERT_FALSE(pixmap.isNull());
        // Compared in logical units, so the result holds even if the pixmap carries more device
        // pixels than that.
        EXPECT_EQ(pixmap.deviceIndependentSize().toSize(), QSize(c.side, c.side));
        EXPECT_TRUE(ink_box(pixmap.toImage()).isValid());
    }
    // Size zero gives no picture, although theme::scale(0) would have raised it to 1.
    EXPECT_TRUE(ui::build_refresh_glyph_image(0).isNull());
}

}  // namespace
