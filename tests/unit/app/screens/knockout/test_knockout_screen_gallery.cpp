// Pictures of the knockout screen as it stands in the running main window, one per state.
#include <gtest/gtest.h>

#include <iostream>

#include "app/screens/knockout/knockout_presenter.h"
#include "ui/screens/knockout/knockout_screen.h"
#include "app/screens/knockout/knockout_screen_factory.h"
#include "fixtures/app_sandbox.h"
#include "fixtures/qt_app.h"
#include "ui/main_window/object_names.h"
#include "ui/screens/knockout/object_names.h"
#include "unit/app/screens/knockout/knockout_window_fixture.h"

namespace test_knockout_screen_gallery {

namespace kn = quelvar::ui::knockout::names;
using quelvar::app::knockout::KnockoutScreenParts;

class KnockoutWindowGallery : public quelvar::testing::knockout_window::KnockoutWindow {
protected:
    // The screen itself, as it stands in the window: the other mode screens lie under it.
    void shoot(QWidget& screen, const char* name) {
        const auto path = quelvar::testing::save_to_gallery(screen, name);
        EXPECT_FALSE(path.empty()) << name;
        std::cout << "gallery: " << path.string() << "\n";
    }
};

TEST_F(KnockoutWindowGallery, TheStatesOfTheScreen) {
    const KnockoutScreenParts parts = open_knockout();
    ASSERT_NE(parts.presenter, nullptr);
    shoot(*parts.screen, "knockout_window_silver_no_run");

    click_control(kn::START_TOUR_BUTTON);
    shoot(*parts.screen, "knockout_window_silver_run_open");

    // The pictures over a drawn stage (edit mode, joker marks, stage 3, the claim) are taken by
    // the click suite, over the draws its clicks made.

    ASSERT_TRUE(app().set_knockout_active_layer("gold"));
    app().knockout.knockout_gold_shell_playable = false;
    app().knockout.knockout_gold_overlay_message = "Reach the silver goal to play the gold club";
    parts.presenter->refresh_state();
    shoot(*parts.screen, "knockout_window_gold_locked_overlay");
}

}  // namespace test_knockout_screen_gallery
