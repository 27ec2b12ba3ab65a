// The window's two full covers on real widgets: the start-up cover (blank or with its loading
// text, lifted rather than duplicated, gone when taken down) and the waiting overlay, under
// which no click, key, wheel turn or shortcut reaches the window while another window stays
// usable.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSlider>
#include <QTest>
#include <QWheelEvent>

#include "fixtures/qt_app.h"
#include "ui/foundation/theme.h"
#include "ui/main_window/covers.h"
#include "ui/main_window/object_names.h"
#include "ui/main_window/waiting_overlay.h"

namespace {

namespace mw = quelvar::ui::main_window;
namespace theme = quelvar::ui::theme;
using quelvar::testing::colour;
using quelvar::testing::save_to_gallery;

// The child of `window` that a click at (x, y) lands in.
QWidget* top_at(QWidget& window, int x, int y) {
    QWidget* hit = window.childAt(x, y);
    while (hit && hit->parentWidget() != &window) hit = hit->parentWidget();
    return hit;
}

class CoversTest : public ::testing::Test {
protected:
    void SetUp() override {
        quelvar::testing::ensure_qapplication();
        theme::reset_scale();
        window = std::make_unique<QWidget>();
        window->resize(theme::scale(1450), theme::scale(900));
    }
    void TearDown() override {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::unique_ptr<QWidget> window;
};

TEST_F(CoversTest, TheStartupCoverLiesOverTheWholeWindowAndGoesWhenTakenDown) {
    auto* below = new QLabel(QStringLiteral("built meanwhile"), window.get());
    below->setGeometry(10, 10, 200, 40);
    window->show();
    QPointer<mw::StartupCover> cover = new mw::StartupCover(window.get(), "Loading your career...");
    EXPECT_TRUE(cover->isHidden());  // made, not yet shown
    cover->cover_up();
    QApplication::processEvents();

    EXPECT_EQ(cover->objectName().toStdString(), mw::names::STARTUP_COVER);
    EXPECT_EQ(cover->geometry(), window->rect());
    EXPECT_EQ(top_at(*window, 20, 20), cover.data());
    ASSERT_NE(cover->label(), nullptr);
    EXPECT_EQ(cover->label()->text().toStdString(), "Loading your career...");
    EXPECT_EQ(cover->palette().color(QPalette::Window), colour(theme::BG));
    save_to_gallery(*window, "main_window_widgets_startup_cover");

    // A widget made later lies above it until the cover is lifted again; still one label.
    auto* later = new QLabel(QStringLiteral("later"), window.get());
    later->setGeometry(10, 10, 200, 40);
    later->show();
    EXPECT_EQ(top_at(*window, 20, 20), later);
    cover->cover_up();
    EXPECT_EQ(top_at(*window, 20, 20), cover.data());
    EXPECT_EQ(cover->findChildren<QLabel*>().size(), 1);

    // It keeps the window's size.
    window->resize(800, 500);
    QApplication::processEvents();
    EXPECT_EQ(cover->geometry(), QRect(0, 0, 800, 500));

    cover->take_down();
    EXPECT_TRUE(cover->isHidden());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(cover);
    EXPECT_EQ(top_at(*window, 20, 20), later);
}

// The loading text stands out from the cover in the subdued text colour, whatever colour the
// application gives text: its strongest pixel is that colour (or all but, where a glyph's edge
// is blended with the cover).
TEST(CoverFault, TheLoadingTextIsDrawnInTheSubtleTextColour) {
    quelvar::testing::ensure_qapplication();
    theme::reset_scale();
    QWidget window;
    window.resize(600, 300);
    window.show();
    auto* cover = new mw::StartupCover(&window, "Loading your career...");
    cover->cover_up();
    QApplication::processEvents();
    const QImage picture = window.grab().toImage().convertToFormat(QImage::Format_RGB32);

    const QColor background = colour(theme::BG);
    const auto distance = [&background](QColor pixel) {
        return std::abs(pixel.red() - background.red()) + std::abs(pixel.green() - background.green()) +
               std::abs(pixel.blue() - background.blue());
    };
    QColor strongest = background;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            if (distance(pixel) > distance(strongest)) strongest = pixel;
        }
    }
    const QColor subtle = colour(theme::SUBTLE_TEXT);
    EXPECT_LE(std::abs(strongest.red() - subtle.red()), 12) << strongest.name().toStdString();
    EXPECT_LE(std::abs(strongest.green() - subtle.green()), 12) << strongest.name().toStdString();
    EXPECT_LE(std::abs(strongest.blue() - subtle.blue()), 12) << strongest.name().toStdString();
}

TEST_F(CoversTest, AStartupCoverMadeWithoutTextIsBlank) {
    auto* cover = new mw::StartupCover(window.get(), "");
    cover->cover_up();
    EXPECT_EQ(cover->label(), nullptr);
    EXPECT_TRUE(cover->findChildren<QLabel*>().isEmpty());
}

// A window with something of each kind a person can use, and a counter for each.
class WaitingOverlayTest : public CoversTest {
protected:
    void SetUp() override {
        CoversTest::SetUp();
        button = new QPushButton(QStringLiteral("Spin"), window.get());
        button->setGeometry(20, 20, 120, 32);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        edit = new QLineEdit(window.get());
        edit->setGeometry(20, 70, 200, 28);
        slider = new QSlider(Qt::Horizontal, window.get());
        slider->setGeometry(20, 120, 200, 28);
        slider->setRange(0, 100);
        slider->setValue(50);
        auto* shortcut = new QShortcut(QKeySequence(Qt::Key_F5), window.get());
        shortcut->setContext(Qt::ApplicationShortcut);
        QObject::connect(shortcut, &QShortcut::activated, [this] { ++shortcuts; });
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // One of each input, aimed at the widgets under the overlay.
    void use_everything() {
        QTest::mouseClick(button, Qt::LeftButton);
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("ab"));
        QWheelEvent wheel(QPointF(10, 10), slider->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(slider, &wheel);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), Qt::Key_F5);
    }

    QPushButton* button = nullptr;
    QLineEdit* edit = nullptr;
    QSlider* slider = nullptr;
    int clicks = 0;
    int shortcuts = 0;
};

TEST_F(WaitingOverlayTest, NothingInTheWindowAnswersWhileItShows) {
    // Without the overlay every input does its work: the test can tell.
    use_everything();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(edit->text().toStdString(), "ab");
    EXPECT_NE(slider->value(), 50);
    EXPECT_EQ(shortcuts, 1);
    const int slider_before = slider->value();

    auto* overlay = new mw::WaitingOverlay(window.get());
    EXPECT_TRUE(overlay->isHidden());
    overlay->show_text("Assetto Corsa is running. Quelvar carries on here once you are done in the game.");
    QApplication::processEvents();
    EXPECT_EQ(overlay->geometry(), window->rect());
    EXPECT_EQ(overlay->palette().color(QPalette::Window), colour(theme::OVERLAY_BG));
    EXPECT_EQ(overlay->label()->objectName().toStdString(), mw::names::WAITING_LABEL);
    EXPECT_TRUE(overlay->hasFocus());
    save_to_gallery(*window, "main_window_widgets_waiting_overlay");

    use_everything();
    // A click where the button is lands on the overlay, and a Tab there moves no focus.
    QTest::mouseClick(overlay, Qt::LeftButton, Qt::NoModifier, button->geometry().center());
    overlay->setFocus();
    QTest::keyClick(overlay, Qt::Key_Tab);
    QTest::keyClick(overlay, Qt::Key_F5);
    QApplication::processEvents();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(edit->text().toStdString(), "ab");
    EXPECT_EQ(slider->value(), slider_before);
    EXPECT_EQ(shortcuts, 1);
    EXPECT_TRUE(overlay->hasFocus());

    // Gone, the window answers again.
    overlay->hide();
    use_everything();
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(edit->text().toStdString(), "abab");
    EXPECT_EQ(shortcuts, 2);
}

TEST_F(WaitingOverlayTest, AnotherWindowStaysUsableAndTheTextFollowsEachShow) {
    auto* overlay = new mw::WaitingOverlay(window.get());
    overlay->show_text("Waiting for Steam...");
    // A box over the overlay is a window of its own, owned by the main window.
    auto* box = new QWidget(window.get(), Qt::Dialog);
    auto* ok = new QPushButton(QStringLiteral("OK"), box);
    int answered = 0;
    QObject::connect(ok, &QPushButton::clicked, [&answered] { ++answered; });
    box->show();
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(answered, 1);

    overlay->show_text("Starting the game...");
    EXPECT_EQ(overlay->label()->text().toStdString(), "Starting the game...");
    EXPECT_EQ(overlay->findChildren<QLabel*>().size(), 1);
    window->resize(700, 400);
    QApplication::processEvents();
    EXPECT_EQ(overlay->geometry(), QRect(0, 0, 700, 400));
}

}  // namespace
