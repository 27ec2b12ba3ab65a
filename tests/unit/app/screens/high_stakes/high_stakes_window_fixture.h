#pragma once
// The running program over the main road's world (the game with its content, the player's own
// content list, Steam) with high stakes opened from the main menu, as the player opens it, and
// the screen's controls found by their object names.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include <QLabel>
#include <QPushButton>

#include "app/screens/high_stakes/high_stakes_presenter.h"
#include "app/screens/high_stakes/high_stakes_screen_factory.h"
#include "app/screens/main_window/main_window_presenter.h"
#include "fixtures/app_sandbox.h"
#include "fixtures/main_road.h"
#include "ui/main_window/content_column.h"
#include "ui/main_window/object_names.h"
#include "ui/screens/high_stakes/high_stakes_screen.h"
#include "ui/screens/high_stakes/object_names.h"
#include "unit/app/screens/main_window/main_window_hub_fixture.h"

namespace quelvar::testing::high_stakes_window {

namespace hn = quelvar::ui::high_stakes::names;
namespace mw_names = quelvar::ui::main_window::names;
using nlohmann::json;
using nlohmann::ordered_json;
using quelvar::testing::app::MainRoadWorld;
using quelvar::testing::app::pump_events;
using quelvar::testing::app::pump_until;
using quelvar::testing::main_window_hub::click_control_in;
using quelvar::testing::main_window_hub::enabled_in;
using quelvar::testing::main_window_hub::find_in;
using quelvar::testing::main_window_hub::shown_in;

inline const char* const kStepKeys[] = {"10", "100", "1000", "max"};
inline const char* const kTargetKeys[] = {"top10", "top5", "top3", "first"};

inline std::string stake_button(std::string_view key) { return hn::keyed(hn::STAKE_BUTTON_PREFIX, key); }
inline std::string target_button(std::string_view key) { return hn::keyed(hn::TARGET_BUTTON_PREFIX, key); }

class HighStakesWindow : public MainRoadWorld {
protected:
    void SetUp() override {
        if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
        open_road(true);
    }

    QMainWindow& window() { return *sandbox.hub->root(); }

    // The program started and high stakes on show, by a click on the main menu's button.
    quelvar::app::high_stakes::HighStakesScreenParts open_high_stakes() {
        start_program();
        EXPECT_TRUE(pump_until([this] { return !app().main_window.presenter->startup_cover(); }, 10000));
        // The first entry's content scan has nothing to report here; its box would only hold
        // the window's input while it is up.
        app().content.startup_content_scan_completed = true;
        app().load_whitelist_data();
        click(mw_names::MODE_BUTTON_HIGH_STAKES);
        EXPECT_TRUE(pump_until([this] { return !app().main_window.presenter->content()->cover_shown(); }, 10000));
        EXPECT_TRUE(log.contains("High Stakes screen implementation: qt")) << log.text();
        const auto parts = quelvar::app::high_stakes::find_high_stakes_screen(&window());
        EXPECT_NE(parts.presenter, nullptr);
        EXPECT_TRUE(parts.screen && parts.screen->isVisible());
        return parts;
    }

    template <class T = QPushButton>
    T* find(std::string_view name) {
        return find_in<T>(window(), name);
    }
    void click(std::string_view name) { click_control_in(window(), name); }
    bool shown(std::string_view name) { return shown_in(window(), name); }
    bool enabled(std::string_view name) { return enabled_in(window(), name); }
    std::string text(std::string_view name) {
        if (auto* label = find_in<QLabel>(window(), name)) return label->text().toStdString();
        return {};
    }
    std::string button_text(std::string_view name) {
        if (auto* button = find(name)) return button->text().toStdString();
        return {};
    }

    // A click on the spin button and its reveal to the end.
    void spin() {
        ASSERT_TRUE(enabled(hn::SPIN_BUTTON)) << boxes_text() << log.text();
        click(hn::SPIN_BUTTON);
        ASSERT_TRUE(app().high_stakes.high_stakes_spin_animation_active) << "the click started no spin";
        ASSERT_TRUE(pump_until([this] { return !app().high_stakes.high_stakes_spin_animation_active; }, 20000));
        pump_events(20);
    }
    ordered_json silver() { return app().get_high_stakes_progress_for_layer("silver").first; }
};

}  // namespace quelvar::testing::high_stakes_window
