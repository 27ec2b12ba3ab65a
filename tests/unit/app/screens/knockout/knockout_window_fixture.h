#pragma once
// The running main window over the hub sandbox with the knockout screen opened from the main
// menu, as the player opens it.
#include <gtest/gtest.h>

#include "app/screens/knockout/knockout_screen_factory.h"
#include "fixtures/app_sandbox.h"
#include "ui/main_window/object_names.h"
#include "unit/app/screens/main_window/main_window_hub_fixture.h"

namespace quelvar::testing::knockout_window {

class KnockoutWindow : public main_window_hub::MainWindowHub {
protected:
    quelvar::app::knockout::KnockoutScreenParts open_knockout() {
        start();
        // No content in this game folder: the first entry's scan would open a modal box.
        app().content.startup_content_scan_completed = true;
        click_control(ui::main_window::names::MODE_BUTTON_KNOCKOUT);
        wait_uncovered();
        const quelvar::app::knockout::KnockoutScreenParts parts = quelvar::app::knockout::find_knockout_screen(&root());
        EXPECT_NE(parts.screen, nullptr);
        EXPECT_NE(parts.presenter, nullptr);
        return parts;
    }
};

}  // namespace quelvar::testing::knockout_window
