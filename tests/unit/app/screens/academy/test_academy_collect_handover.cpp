// The star collect between the screen and the refresh that owns the academy's flag: Next stays
// off while the collect owns the screen and comes back with the refresh after it; every way out
// of a collect clears the flag.
#include <gtest/gtest.h>

#include <QTest>

#include "app/screens/academy/academy_screen_rules.h"
#include "fixtures/qt_app.h"
#include "ui/foundation/theme.h"
#include "ui/main_window/flat_button.h"
#include "ui/screens/academy/academy_screen.h"
#include "unit/ui/screens/academy/academy_views.h"

namespace test_academy_collect_handover {

namespace as = quelvar::ui::academy_screen;
namespace rules = quelvar::app::academy_screen;
using Event = as::StarStrip::CollectEvent;

// A stand-in for the presenter: it holds the flag, builds the buttons through the rules and
// answers the screen's collect events as the academy does.
struct Refresher {
    as::AcademyScreen screen;
    bool animation_active = false;
    int refreshes = 0;
    int lesson = 1;
    int stars = 1;
    std::optional<as::StarCollect> pending;

    Refresher() {
        screen.resize(1210, 900);
        screen.set_on_star_collect([this](Event e) {
            if (e == Event::started) animation_active = true;
            if (e == Event::finished && animation_active) {
                animation_active = false;
                refresh();
            }
            if (e == Event::dropped) animation_active = false;
        });
    }
    void refresh() {
        ++refreshes;
        as::AcademyView view = quelvar::testing::academy_views::lesson_view(lesson, stars);
        if (pending) {
            view.collect = pending;
            animation_active = true;
            pending.reset();
        } else if (!rules::star_collect_goes_on(screen.stars()->collecting(), screen.stars()->collect_lesson_id(),
                                                true, view.lesson_id)) {
            animation_active = false;
        }
        const bool next = rules::next_button_enabled(true, lesson - 1, 10, animation_active);
        view.next = rules::next_button_look("Next", "academy_btn_next", next);
        screen.set_view(view);
    }
    bool next_enabled() const { return screen.button(as::AcademyClick::next)->isEnabled(); }
};

class AcademyCollectHandover : public ::testing::Test {
protected:
    void SetUp() override {
        quelvar::testing::ensure_qapplication();
        quelvar::ui::theme::reset_scale();
        app = std::make_unique<Refresher>();
    }
    std::unique_ptr<Refresher> app;
};

TEST_F(AcademyCollectHandover, NextWaitsForTheCollectAndTheRefreshAfterIt) {
    app->stars = 3;
    app->pending = as::StarCollect{1, 3};
    app->refresh();
    EXPECT_TRUE(app->animation_active);
    EXPECT_FALSE(app->next_enabled());
    const auto* next = dynamic_cast<const quelvar::ui::main_window::FlatButton*>(app->screen.button(as::AcademyClick::next));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->look().fill, QColor(QStringLiteral("#333333")));

    ASSERT_TRUE(quelvar::testing::pump_until([&] { return app->screen.stars()->frames_shown() >= 12; }, 5000));
    // A refresh in the middle (the window coming back from the game) keeps Next off and the
    // strip with the collect.
    app->refresh();
    EXPECT_FALSE(app->next_enabled());
    EXPECT_TRUE(app->screen.stars()->collecting());

    ASSERT_TRUE(quelvar::testing::pump_until([&] { return !app->animation_active; }, 5000));
    EXPECT_EQ(app->screen.stars()->frames_shown(), 24);
    EXPECT_TRUE(app->next_enabled());
    EXPECT_EQ(app->refreshes, 3);
    EXPECT_DOUBLE_EQ(app->screen.stars()->shown_progress(), 3.0);
}

TEST_F(AcademyCollectHandover, EveryOtherWayOutClearsTheFlagWithoutARefresh) {
    // Another lesson shown during the start delay.
    app->pending = as::StarCollect{0, 2};
    app->refresh();
    app->lesson = 2;
    app->refresh();
    EXPECT_FALSE(app->animation_active);
    EXPECT_FALSE(app->screen.stars()->collecting());
    // Next comes back in the refresh that changed the lesson, not one later.
    EXPECT_TRUE(app->next_enabled());
    EXPECT_EQ(app->refreshes, 2);

    // The empty screen.
    app->lesson = 1;
    app->pending = as::StarCollect{0, 2};
    app->refresh();
    EXPECT_TRUE(app->animation_active);
    app->screen.set_view(quelvar::testing::academy_views::empty_view());
    EXPECT_FALSE(app->animation_active);

    // A gain of nothing.
    app->pending = as::StarCollect{2, 1};
    app->refresh();
    EXPECT_TRUE(app->animation_active);
    const int before = app->refreshes;
    ASSERT_TRUE(quelvar::testing::pump_until([&] { return !app->animation_active; }, 5000));
    EXPECT_EQ(app->refreshes, before);
    QTest::qWait(100);
    EXPECT_FALSE(app->screen.stars()->collecting());
}

}  // namespace test_academy_collect_handover
