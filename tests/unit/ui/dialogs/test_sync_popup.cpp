// The list-sync popup on its own: where it goes over its parent or the screen, what it shows
// while the build runs and at the end, and how closing it behaves before and after the result.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include "fixtures/qt_app.h"
#include "ui/dialogs/sync_popup/sync_popup.h"
#include "ui/foundation/theme.h"

namespace {

namespace ui = quelvar::ui;
namespace theme = quelvar::ui::theme;

// Covers the popup in two ways: its placement as a calculation on rectangles, and the widget
// itself driven through its calls. A full run constructs it with its texts and an OK callback,
// places it, shows it, reports progress, then shows the result, which swaps the bar for the OK
// button. A counter in the callback tells when the owner hears of the closing. The UI scale
// outlives a test, so the fixture resets it before and after each one.
const ui::SyncPopupTexts kTexts{"Building your content list", "Scanning the installed content…", "OK"};

using quelvar::testing::colour;
using quelvar::testing::press_escape;
class UiSyncPopup : public ::testing::Test {
protected:
    void SetUp() override {
        quelvar::testing::ensure_qapplication();
        theme::reset_scale();
    }
    void TearDown() override {
        theme::reset_scale();
        // Deletions queued with deleteLater wait for an event loop. Delivering them by hand keeps
        // such widgets from living on into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(UiSyncPopup, PlacedOverItsParentOrTheScreen) {
    const QRect screen(0, 0, 1920, 1080);
    struct Case {
        const char* label;
        double scale;
        QSize requested;
        std::optional<QRect> parent;
        QRect expected;
    };
    // The margins add 48 to the width and 24 to the height, and the result is raised to at least
    // 440 by 180. So 500x200 becomes 548x224, and centring it in 1001x601 gives 226.5 and 188.5,
    // cut down to 226 and 188. When the popup is larger than the area it is centred in, the offset
    // would be negative and stops at 0, which leaves it at that area's corner.
    const std::vector<Case> cases = {
        {"small content takes the least size, centred over the parent",
         1.0,
         {200, 60},
         QRect(100, 50, 1450, 900),
         QRect(100 + 505, 50 + 360, 440, 180)},
        {"larger content grows by the margins", 1.0, {500, 200}, QRect(0, 0, 1001, 601), QRect(226, 188, 548, 224)},
        {"the least size follows the UI scale", 1.5, {100, 40}, QRect(0, 0, 1000, 800), QRect(170, 265, 660, 270)},
        {"wider and taller than its parent: at the parent's corner",
         1.0,
         {900, 700},
         QRect(300, 200, 400, 300),
         QRect(300, 200, 948, 724)},
        {"no parent laid out: centred on the screen", 1.0, {200, 60}, std::nullopt, QRect(740, 450, 440, 180)},
        {"larger than the screen: at its corner", 1.0, {2000, 1200}, std::nullopt, QRect(0, 0, 2048, 1224)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Set before the call, because the least size is read through the scale: at 1.5, 440x180
        // becomes 660x270.
        theme::set_scale(c.scale);
        EXPECT_EQ(ui::sync_popup_geometry(c.requested, c.parent, screen), c.expected);
    }
}

TEST_F(UiSyncPopup, ShowsProgressThenTheResultWithOk) {
    int ok_presses = 0;
    ui::SyncPopup popup(nullptr, kTexts, [&] { ++ok_presses; });
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(popup.windowTitle().toStdString(), kTexts.title);
    EXPECT_EQ(popup.label()->text().toStdString(), kTexts.scanning);
    EXPECT_EQ(popup.ok_button()->text().toStdString(), kTexts.ok);
    popup.place();
    popup.show();
    EXPECT_TRUE(popup.bar()->isVisible());
    EXPECT_FALSE(popup.ok_button()->isVisible());
    EXPECT_FALSE(popup.ok_button()->isEnabled());
    EXPECT_DOUBLE_EQ(popup.fraction(), 0.0);
    // The short scanning text needs less than the least size, so the popup opens at exactly that.
    EXPECT_EQ(popup.size(), QSize(440, 180));

    struct Step {
        std::size_t progress;
        std::size_t total;
        double fraction;
    };
    // A total of 0 says nothing about the share done: the bar keeps what it showed.
    for (const Step& s : std::vector<Step>{{0, 1, 0.0}, {8, 32, 0.25}, {9, 0, 0.25}, {16, 32, 0.5}, {32, 32, 1.0}}) {
        popup.show_progress(s.progress, s.total);
        EXPECT_DOUBLE_EQ(popup.fraction(), s.fraction) << s.progress << "/" << s.total;
    }

    // The last line is long on purpose: unwrapped, it needs more than the 440 pixels the popup
    // opened with.
    const std::string result =
        "Your content list is ready.\nItems listed: 1234\nItems skipped: 3\n"
        "17 items left out or excluded, with a reason in the filter log beside the list (whitelist_filter.log)";
    popup.show_result(result);
    EXPECT_EQ(popup.label()->text().toStdString(), result);
    EXPECT_FALSE(popup.bar()->isVisible());
    EXPECT_TRUE(popup.ok_button()->isVisible());
    EXPECT_TRUE(popup.ok_button()->isEnabled());
    // Placed again around the longer text, which is never wrapped.
    EXPECT_GT(popup.width(), 440);
    EXPECT_GE(popup.width(), popup.label()->sizeHint().width());
    // Equal limits mean a fixed size, which must have moved along with the longer text.
    EXPECT_EQ(popup.minimumSize(), popup.maximumSize());
    EXPECT_EQ(ok_presses, 0);
    // Two clicks, one call: the owner must not be told twice about the same result.
    popup.ok_button()->click();
    popup.ok_button()->click();
    EXPECT_EQ(ok_presses, 1);
}

TEST_F(UiSyncPopup, ClosingIsIgnoredUntilTheResultIsShown) {
    int ok_presses = 0;
    auto* popup = new ui::SyncPopup(nullptr, kTexts, [&] { ++ok_presses; });
    // The guarded pointer turns null if the popup gets deleted on the way, so the delete at the
    // end cannot free it a second time.
    QPointer<ui::SyncPopup> alive(popup);
    popup->place();
    popup->show();

    // close() returns false when the widget refuses the close event. Before the result, neither
    // this nor Escape may hide the popup or reach the callback.
    EXPECT_FALSE(popup->close());
    press_escape(*popup);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(ok_presses, 0);

    popup->show_result("done");
    EXPECT_FALSE(popup->close());  // the owner decides what becomes of the window
    press_escape(*popup);
    // Closing and Escape both stand for OK once the result is shown, yet together they make one
    // call.
    EXPECT_EQ(ok_presses, 1);
    delete alive.data();
}

TEST_F(UiSyncPopup, CentredOverAShownParentElseOnTheScreen) {
    auto root = std::make_unique<QMainWindow>();
    root->setGeometry(60, 40, 1000, 700);
    root->show();
    ASSERT_TRUE(quelvar::testing::pump_until([&] { return root->isVisible(); }));
    {
        ui::SyncPopup popup(root.get(), kTexts, {});
        popup.place();
        // Taken from the client area's origin, so a window frame does not shift the expected
        // place. The offset inside it is 280 across and 260 down.
        const QPoint origin = root->mapToGlobal(QPoint(0, 0));
        EXPECT_EQ(popup.pos(), origin + QPoint((1000 - 440) / 2, (700 - 180) / 2));
    }
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QPoint screen_centre(screen.x() + (screen.width() - 440) / 2, screen.y() + (screen.height() - 180) / 2);
    {
        // Declared before the popup so that it is destroyed after it: a QWidget deletes its
        // remaining children, and this popup lives on the stack.
        QMainWindow never_shown;
        ui::SyncPopup popup(&never_shown, kTexts, {});
        popup.place();
        EXPECT_EQ(popup.pos(), screen_centre);
    }
    {
        auto* parent = new QWidget;
        auto popup = std::make_unique<ui::SyncPopup>(parent, kTexts, std::function<void()>{});
        // Detaching comes first, since deleting the parent would otherwise delete the popup that
        // the unique_ptr owns. Placing it afterwards must fall back to the screen.
        popup->setParent(nullptr);  // the parent goes while the popup stays
        delete parent;
        popup->place();
        EXPECT_EQ(popup->pos(), screen_centre);
    }
}

TEST_F(UiSyncPopup, GalleryMidBuildAndFinished) {
    ui::SyncPopup popup(nullptr, kTexts, {});
    popup.place();
    popup.show();
    // 13 of 32 is about 0.41, so the probe at one fifth of the bar falls in the filled part and
    // the one at four fifths in the track.
    popup.show_progress(13, 32);
    const std::filesystem::path mid = quelvar::testing::save_to_gallery(popup, "sync_popup_mid_build");
    ASSERT_FALSE(mid.empty());
    const QImage picture(QString::fromStdString(mid.string()));
    ASSERT_FALSE(picture.isNull());
    // The bar: filled for the done share, the track after it, the window's background around.
    const QRect bar = popup.bar()->geometry().translated(popup.bar()->parentWidget()->pos());
    const int dpr = static_cast<int>(picture.devicePixelRatio());
    const int y = (bar.center().y()) * dpr;
    EXPECT_EQ(picture.pixelColor((bar.x() + bar.width() / 5) * dpr, y), colour(theme::BTN_BLUE));
    EXPECT_EQ(picture.pixelColor((bar.x() + bar.width() * 4 / 5) * dpr, y), colour(theme::PANEL_ALT));
    EXPECT_EQ(picture.pixelColor(2 * dpr, 2 * dpr), colour(theme::BG));

    popup.show_result("Your content list is ready.\nItems listed: 42");
    EXPECT_FALSE(quelvar::testing::save_to_gallery(popup, "sync_popup_finished").empty());
}

}  // namespace
