// Pictures of the high-stakes screen as it stands in the running main window, each state reached
// as a player reaches it: by clicks, a raced round of the fake game, or the operations behind the
// developer buttons where the road to a state is long (a bust, the silver chip's total). The
// screen itself is a player's: it has no developer row.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

#include "fixtures/qt_app.h"
#include "unit/app/screens/high_stakes/high_stakes_window_fixture.h"

namespace test_high_stakes_window_gallery {

using namespace quelvar::testing::high_stakes_window;
namespace fs = std::filesystem;
using quelvar::testing::read_file;
using quelvar::testing::write_file;

class HighStakesWindowGallery : public HighStakesWindow {
protected:
    void SetUp() override {
        HighStakesWindow::SetUp();
        // The time and weather cards with the pictures a player sees.
        sandbox.use_shipped_slot_pictures();
    }
    // The screen itself, as it stands in the window.
    void shoot(QWidget& screen, const char* name) {
        pump_events(30);
        const auto path = quelvar::testing::save_to_gallery(screen, name);
        EXPECT_FALSE(path.empty()) << name;
        std::cout << "gallery: " << path.string() << "\n";
    }
};

TEST_F(HighStakesWindowGallery, ASilverRoundFromTheStartToItsPayout) {
    const auto parts = open_high_stakes();
    ASSERT_NE(parts.screen, nullptr);
    shoot(*parts.screen, "high_stakes_silver_start");

    spin();
    click(stake_button("1000"));
    click(target_button("top3"));
    shoot(*parts.screen, "high_stakes_bet_ready");

    const json result = {
        {"after_ms", 3000}, {"signature", "good"}, {"fields", {{"reason", "FINISHED"}, {"position", "3"}}}};
    world().write_scenario(
        {{"steam", {{"login_delay_ms", 0}}},
         {"game",
          {{"runs", json::array({{{"overlay", {{"race_started_after_ms", 300}, {"result", result}}},
                                  {"end", {{"after_ms", 8000}, {"how", "exit"}, {"code", 0}}}}})}}}});
    click(hn::START_BUTTON);
    ASSERT_TRUE(pump_until([&] { return app().tournament.awaiting_race_result; }, 20000)) << log.text();
    shoot(*parts.screen, "high_stakes_round_open");

    box_titled("Stage finished");
    ASSERT_TRUE(pump_until([&] { return text(hn::BALANCE_LABEL) == "11,000 cr"; }, 20000)) << log.text();
    wait_until_the_race_is_over();
    shoot(*parts.screen, "high_stakes_after_win");
    expect_the_road_left_nothing_behind();
}

TEST_F(HighStakesWindowGallery, BustedThenTheGoldClubAndAnEdit) {
    const auto parts = open_high_stakes();
    ASSERT_NE(parts.screen, nullptr);
    sandbox.as_developer([&] { app().adjust_high_stakes_balance_by_cheat(-10000); });
    pump_events(20);
    ASSERT_EQ(text(hn::BALANCE_LABEL), "0 cr");
    ASSERT_FALSE(text(hn::BALANCE_RECOVERY_LABEL).empty()) << "the grant's wait is shown";
    shoot(*parts.screen, "high_stakes_busted_recovery");

    // The silver chip's total reached, then the gold club by its button, and a race drawn there.
    sandbox.as_developer([&] { app().adjust_high_stakes_balance_by_cheat(150000); });
    pump_events(50);
    click(hn::GOLD_BUTTON);
    ASSERT_EQ(app().get_current_high_stakes_layer_id(), "gold");
    spin();
    click(stake_button("10"));
    click(target_button("top5"));
    shoot(*parts.screen, "high_stakes_gold");

    click("slot_exclusion_Car_Exclude");
    click("slot_exclusion_Track_no_rain");
    ASSERT_TRUE(shown(hn::EDIT_SAVE_BUTTON));
    shoot(*parts.screen, "high_stakes_edit_mode");
}

TEST_F(HighStakesWindowGallery, TheGoldLayerWhileItIsSwitchedOff) {
    // The balance values switch the gold layer off after the player reached it.
    const fs::path table = sandbox.assets / "balance_settings.json";
    ordered_json values = ordered_json::parse(read_file(table));
    values["HIGH_STAKES_GOLD_ENABLED"] = false;
    write_file(table, values.dump(2));
    const auto parts = open_high_stakes();
    ASSERT_NE(parts.screen, nullptr);
    sandbox.as_developer([&] { app().adjust_high_stakes_balance_by_cheat(150000); });
    app().set_high_stakes_active_layer("gold");
    pump_events(50);
    ASSERT_TRUE(shown(hn::GOLD_OVERLAY));
    EXPECT_FALSE(enabled(hn::SPIN_BUTTON));
    EXPECT_TRUE(enabled(hn::GOLD_BUTTON)) << "the way back to silver stays open above the overlay";
    shoot(*parts.screen, "high_stakes_gold_locked_overlay");
    click(hn::GOLD_BUTTON);
    EXPECT_EQ(app().get_current_high_stakes_layer_id(), "silver");
    EXPECT_FALSE(shown(hn::GOLD_OVERLAY));
}

}  // namespace test_high_stakes_window_gallery
