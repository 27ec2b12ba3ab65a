// The result box over the main window on a real X server that has no window manager, where a
// window stays exactly where the program stacks it: the game closes while the box is up, the
// program brings its window to the front, and the box must still be what the player sees and
// clicks. Run by CTest under xvfb-run on the X11 platform; elsewhere the cases skip.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include "fixtures/app_sandbox.h"
#include "fixtures/main_road.h"
#include "fixtures/main_road_clicks.h"
#include "fixtures/qt_app.h"
#include "fixtures/test_paths.h"
#include "ui/foundation/messagebox.h"
#include "ui/foundation/messagebox_dialog.h"

namespace test_box_on_top {

using namespace quelvar::testing::app;
using nlohmann::json;

constexpr int kHeldMs = 3000;
// How long the game may take to close after its result; far beyond the program's own pause.
constexpr int kGameClosesWithinMs = 60000;

// A race on track 300 ms after the game's start, won 700 ms in; the game is left running, so
// it is the program's close after the result that ends it. The box shows once the game is gone
// from the process list; the handling of its exit, which brings the window to the front, comes
// while the box is up.
json race_won_then_closed() {
    return road_race(
        {{"after_ms", 700}, {"signature", "good"}, {"fields", {{"reason", "FINISHED"}, {"position", "1"}}}}, 60000);
}

bool belongs_to(const QWidget* widget, const QWidget& box) { return widget != nullptr && widget->window() == &box; }

std::string describe(const QWidget* widget) {
    if (widget == nullptr) return "nothing";
    const QWidget* window = widget->window();
    return std::string(widget->metaObject()->className()) + " \"" + widget->objectName().toStdString() +
           "\" of the window \"" + window->windowTitle().toStdString() + "\" (" + window->metaObject()->className() +
           ")";
}

class BoxOnTop : public MainRoadPlayer {
protected:
    void SetUp() override {
        if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
        quelvar::testing::ensure_qapplication();
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "needs the X11 platform over an X server of its own (CTest runs it under xvfb-run); "
                            "this run is on \""
                         << QGuiApplication::platformName().toStdString() << "\"";
        // The road's own pictures are the offscreen platform's.
        road_pictures = false;
        answer_boxes_by_their_buttons();
        open_road(true);
    }
    void TearDown() override { sandbox.hub.reset(); }

    // The result box held open as a player reads it: for kHeldMs at least and until the game's
    // close has been handled, whatever lies under its middle and under its button is the box's;
    // then the player clicks where the button is seen, through the window the X server finds
    // there.
    void read_and_click(quelvar::ui::MessageDialog& box) {
        QPushButton* button = box.primary_button();
        ASSERT_NE(button, nullptr);
        const QPoint middle = box.mapToGlobal(box.rect().center());
        const QPoint button_at = button->mapToGlobal(button->rect().center());
        QElapsedTimer held;
        held.start();
        int looks_after_close = 0;
        std::vector<std::string> covered;
        while (held.elapsed() < kHeldMs || looks_after_close < 20) {
            pump_events(20);
            if (app().launch._ac_exit_handled) ++looks_after_close;
            for (const QPoint& at : {middle, button_at}) {
                const QWidget* seen = QApplication::widgetAt(at);
                if (!belongs_to(seen, box) && covered.size() < 5)
                    covered.push_back(std::to_string(held.elapsed()) + " ms in: " + describe(seen));
            }
            if (held.elapsed() > kGameClosesWithinMs) break;
        }
        EXPECT_TRUE(app().launch._ac_exit_handled) << "the game did not close while the box was up\n" << log.text();
        EXPECT_TRUE(covered.empty()) << "the box was covered:\n" << ::testing::PrintToString(covered);
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            quelvar::testing::save_image(screen->grabWindow(0).toImage(),
                                         std::filesystem::path(quelvar::test_paths::test_binary_dir()) / "gallery" /
                                             "box_on_top_x11_screen.png");
        }

        QWindow* under = QGuiApplication::topLevelAt(button_at);
        ASSERT_NE(under, nullptr) << "no window of the program under the box's button";
        // The click may delete the box as it closes it: the guard is taken before it, since a
        // guard made of a deleted box reads freed memory.
        const QPointer<quelvar::ui::MessageDialog> watched(&box);
        QTest::mouseClick(under, Qt::LeftButton, Qt::NoModifier, under->mapFromGlobal(button_at));
        pump_until([&] { return watched.isNull() || watched->isHidden(); }, 2000);
        EXPECT_TRUE(watched.isNull() || watched->isHidden()) << "the click where the button is seen did not close the box";
    }
};

TEST_F(BoxOnTop, TheResultBoxStaysOverTheWindowWhenTheGameClosesAndTakesTheClick) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(from_the_menu_to_the_draw());
    const auto by_buttons = sandbox.boxes.hand_to;
    sandbox.boxes.hand_to = [this, by_buttons](quelvar::ui::MessageDialog& box) {
        if (box.windowTitle() != QStringLiteral("Stage finished")) return by_buttons(box);
        read_and_click(box);
    };
    world().write_scenario(
        {{"steam", {{"login_delay_ms", 0}}}, {"game", {{"runs", json::array({race_won_then_closed()})}}}});
    ASSERT_NO_FATAL_FAILURE(click_start_race());
    box_titled("Stage finished", kGameClosesWithinMs);
    ASSERT_TRUE(pump_until([] { return !quelvar::ui::is_dialog_active(); }, kGameClosesWithinMs)) << boxes_text();
    EXPECT_TRUE(sandbox.boxes.seen.back().closed_by_hand) << boxes_text();
    wait_until_the_race_is_over();
    pump_events(200);
    EXPECT_EQ(app().vars.points.get(), 15);
    expect_stage_two("Completed", "15");
    expect_the_road_left_nothing_behind();
}

}  // namespace test_box_on_top
