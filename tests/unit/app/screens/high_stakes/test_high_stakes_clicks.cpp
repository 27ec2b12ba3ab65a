// The high-stakes screen driven as a player drives it: the program started over the main road's
// world (the game with its content, the player's own content list, Steam), high stakes opened
// from the main menu, and from then on clicks on the screen's own controls, found by their
// object names. The hub's state and the files on disk are read only to check what the clicks did.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ui/foundation/set_if_changed.h"
#include "ui/screens/high_stakes/object_names.h"
#include "unit/app/screens/high_stakes/high_stakes_window_fixture.h"

namespace test_high_stakes_clicks {

namespace fs = std::filesystem;
using namespace quelvar::testing::high_stakes_window;
using HighStakesClicks = HighStakesWindow;
using HighStakesScreenFault = HighStakesWindow;

TEST_F(HighStakesClicks, StepsMaxTargetsAndClearChangeTheBetOnceARaceIsDrawn) {
    open_high_stakes();
    // Nothing drawn yet: the bet cannot be made.
    for (const char* key : kStepKeys) EXPECT_FALSE(enabled(stake_button(key))) << key;
    for (const char* key : kTargetKeys) EXPECT_FALSE(enabled(target_button(key))) << key;
    EXPECT_FALSE(enabled(hn::START_BUTTON));
    EXPECT_EQ(text(hn::STAKE_VALUE), "0");

    spin();
    EXPECT_FALSE(enabled(hn::SPIN_BUTTON)) << "one draw a round";
    for (const char* key : kStepKeys) EXPECT_TRUE(enabled(stake_button(key))) << key;
    EXPECT_EQ(button_text(stake_button("1000")), "+1000");
    click(stake_button("1000"));
    click(stake_button("100"));
    click(stake_button("10"));
    EXPECT_EQ(text(hn::STAKE_VALUE), "1,110");
    EXPECT_EQ(silver()["stake_value"], 1110);
    EXPECT_EQ(text(hn::BALANCE_LABEL), "8,890 cr") << "the rest of the wallet is what is available";
    EXPECT_TRUE(enabled(hn::START_BUTTON));

    // Max stops at the layer's largest stake, and then only max and clear stay.
    click(stake_button("max"));
    EXPECT_EQ(text(hn::STAKE_VALUE), "5,000");
    for (const char* key : {"10", "100", "1000"}) EXPECT_FALSE(enabled(stake_button(key))) << key;
    EXPECT_TRUE(enabled(stake_button("max")));
    click(stake_button("max"));
    EXPECT_EQ(text(hn::STAKE_VALUE), "5,000");

    // The target cell shows its pick and the win follows its multiplier.
    const std::string blue_sheet = find(target_button("top3"))->styleSheet().toStdString();
    click(target_button("top3"));
    EXPECT_EQ(silver()["selected_target"], "top3");
    EXPECT_NE(find(target_button("top3"))->styleSheet().toStdString(), blue_sheet) << "the picked cell turns green";
    EXPECT_EQ(find(target_button("top10"))->styleSheet().toStdString(), blue_sheet);
    EXPECT_EQ(text(hn::TARGET_WIN_VALUE), "+10,000 cr");
    click(target_button("first"));
    EXPECT_EQ(text(hn::TARGET_WIN_VALUE), "+15,000 cr");

    click(hn::CLEAR_BUTTON);
    EXPECT_EQ(text(hn::STAKE_VALUE), "0");
    EXPECT_EQ(text(hn::TARGET_WIN_VALUE), "0 cr");
    EXPECT_EQ(text(hn::BALANCE_LABEL), "10,000 cr");
    EXPECT_FALSE(enabled(hn::START_BUTTON)) << "no stake, no start";
    for (const char* key : kStepKeys) EXPECT_TRUE(enabled(stake_button(key))) << key;
}

TEST_F(HighStakesClicks, StartOpensTheRoundAndTheBetStaysLockedUntilItCloses) {
    open_high_stakes();
    spin();
    click(stake_button("1000"));
    click(target_button("top3"));
    world().write_scenario(
        {{"steam", {{"login_delay_ms", 0}}},
         {"game",
          {{"runs", json::array({{{"overlay", {{"race_started_after_ms", 300}}},
                                  {"end", {{"after_ms", 3000}, {"how", "exit"}, {"code", 0}}}}})}}}});
    click(hn::START_BUTTON);
    ASSERT_TRUE(app().is_high_stakes_round_active()) << boxes_text() << log.text();
    ASSERT_TRUE(pump_until([&] { return !world().events("game", "start").empty(); }, 20000)) << log.text();
    for (const char* key : kStepKeys) EXPECT_FALSE(enabled(stake_button(key))) << key;
    for (const char* key : kTargetKeys) EXPECT_FALSE(enabled(target_button(key))) << key;
    EXPECT_FALSE(enabled(hn::CLEAR_BUTTON));
    EXPECT_FALSE(enabled(hn::SPIN_BUTTON));
    EXPECT_FALSE(enabled(hn::START_BUTTON));
    EXPECT_EQ(text(hn::STAKE_VALUE), "1,000");

    // The game closed without a result: the stake is lost and a new round can be drawn.
    box_titled("Stage finished");
    wait_until_the_race_is_over();
    EXPECT_TRUE(pump_until([&] { return enabled(hn::SPIN_BUTTON); }, 10000)) << log.text();
    EXPECT_EQ(text(hn::BALANCE_LABEL), "9,000 cr");
    EXPECT_FALSE(app().is_high_stakes_round_active());
    expect_the_road_left_nothing_behind();
}

TEST_F(HighStakesClicks, TheGoldClubButtonOpensOnceUnlockedAndLeadsBack) {
    const auto parts = open_high_stakes();
    ASSERT_NE(parts.screen, nullptr);
    // Locked: the button names the lock and its click does nothing.
    EXPECT_FALSE(enabled(hn::GOLD_BUTTON));
    EXPECT_TRUE(shown(hn::GOLD_REQUIRED_LABEL));
    click(hn::GOLD_BUTTON);
    EXPECT_EQ(app().get_current_high_stakes_layer_id(), "silver");

    // The silver chip's total reached (the invitation box is acknowledged).
    sandbox.as_developer([&] { app().adjust_high_stakes_balance_by_cheat(100000); });
    pump_events(50);
    ASSERT_TRUE(enabled(hn::GOLD_BUTTON)) << boxes_text();
    EXPECT_FALSE(shown(hn::GOLD_REQUIRED_LABEL));
    const std::string club = button_text(hn::GOLD_BUTTON);
    click(hn::GOLD_BUTTON);
    EXPECT_EQ(app().get_current_high_stakes_layer_id(), "gold");
    EXPECT_NE(button_text(hn::GOLD_BUTTON), club) << "on gold the button leads back";
    EXPECT_TRUE(enabled(hn::GOLD_BUTTON));

    click(hn::GOLD_BUTTON);
    EXPECT_EQ(app().get_current_high_stakes_layer_id(), "silver");
    // The switch back is covered, and uncovered shortly after.
    QWidget* cover = parts.screen->layer_transition_cover();
    ASSERT_NE(cover, nullptr);
    EXPECT_TRUE(pump_until([&] { return !cover->isVisible(); }, 5000));
    EXPECT_EQ(button_text(hn::GOLD_BUTTON), club);
    EXPECT_TRUE(enabled(hn::GOLD_BUTTON));
}

TEST_F(HighStakesClicks, AnExclusionToggleSwapsTheRowToSaveAndCancelAndHoldsTheGoldClub) {
    open_high_stakes();
    sandbox.as_developer([&] { app().adjust_high_stakes_balance_by_cheat(100000); });
    pump_events(50);
    spin();
    const std::string toggle = "slot_exclusion_Track_no_rain";
    ASSERT_TRUE(shown(toggle)) << "the player's own list offers its toggles";
    ASSERT_TRUE(enabled(hn::GOLD_BUTTON));
    EXPECT_FALSE(shown(hn::EDIT_SAVE_BUTTON));

    click(toggle);
    EXPECT_TRUE(shown(hn::EDIT_SAVE_BUTTON));
    EXPECT_TRUE(shown(hn::EDIT_CANCEL_BUTTON));
    EXPECT_FALSE(shown(hn::SPIN_BUTTON));
    EXPECT_FALSE(shown(hn::START_BUTTON));
    EXPECT_FALSE(enabled(hn::GOLD_BUTTON)) << "a layer switch would save the edit against the other layer's race";

    click(hn::EDIT_CANCEL_BUTTON);
    EXPECT_FALSE(shown(hn::EDIT_SAVE_BUTTON));
    EXPECT_TRUE(shown(hn::SPIN_BUTTON));
    EXPECT_TRUE(shown(hn::START_BUTTON));
    EXPECT_TRUE(enabled(hn::GOLD_BUTTON));

    // Saved: the drawn track's row carries the flag, and the round's draw is gone with it.
    const std::string list_before = quelvar::testing::read_file(sandbox.cfg.get_custom_whitelist_file_path());
    click(toggle);
    click(hn::EDIT_SAVE_BUTTON);
    pump_events(50);
    EXPECT_FALSE(shown(hn::EDIT_SAVE_BUTTON)) << boxes_text();
    EXPECT_TRUE(shown(hn::SPIN_BUTTON));
    EXPECT_NE(quelvar::testing::read_file(sandbox.cfg.get_custom_whitelist_file_path()), list_before) << log.text();
}

TEST_F(HighStakesClicks, ALayerSwitchEndsAPendingEdit) {
    const auto parts = open_high_stakes();
    sandbox.as_developer([&] { app().adjust_high_stakes_balance_by_cheat(100000); });
    pump_events(50);
    spin();
    click("slot_exclusion_Car_Exclude");
    ASSERT_TRUE(parts.presenter->edit_mode_active());
    // Not by the button, which waits for the edit: by the mode itself.
    app().set_high_stakes_active_layer("gold");
    pump_events(20);
    EXPECT_FALSE(parts.presenter->edit_mode_active());
    EXPECT_FALSE(shown(hn::EDIT_SAVE_BUTTON));
}

TEST_F(HighStakesClicks, TheWarningButtonChecksTheRaceOfTheLastRefresh) {
    const auto parts = open_high_stakes();
    spin();
    EXPECT_FALSE(shown(hn::MISSING_CONTENT_BUTTON));
    // The drawn car leaves the game folder.
    const std::string car = silver()["race_package"]["car"].value("ID", "");
    ASSERT_FALSE(car.empty());
    fs::remove_all(world().game().cars() / car);
    app().clear_selection_content_cache();
    click(target_button("top5"));
    ASSERT_TRUE(shown(hn::MISSING_CONTENT_BUTTON)) << log.text();
    const ordered_json shown_race = parts.presenter->warning_package();
    EXPECT_EQ(shown_race["car"].value("ID", ""), car);

    // The stored race changes behind the screen's back; the click still checks the one shown.
    ordered_json record = silver();
    record["race_package"] = ordered_json::object();
    app().progress.high_stakes_progress["silver"] = record;
    const std::size_t before = log.count("trigger=warn_button issues=");
    click(hn::MISSING_CONTENT_BUTTON);
    EXPECT_EQ(log.count("trigger=warn_button issues="), before + 1) << log.text();
}

TEST_F(HighStakesClicks, ASecondLocalizationPassAndAnUnchangedRefreshSetNoWidget) {
    const auto parts = open_high_stakes();
    spin();
    click(stake_button("1000"));
    parts.presenter->refresh_localization();
    {
        quelvar::ui::WidgetSetTally tally;
        parts.presenter->refresh_localization();
        EXPECT_EQ(tally.sets(), 0u);
    }
    parts.presenter->refresh_all();
    const std::size_t renders = parts.presenter->picture_renders();
    quelvar::ui::WidgetSetTally tally;
    parts.presenter->refresh_all();
    EXPECT_EQ(tally.sets(), 0u);
    EXPECT_EQ(parts.presenter->picture_renders(), renders) << "the cached cards are reused";
}

// In the developer's configuration the row's "reset HS" starts high stakes afresh: the wallet, the
// chip and the gold club are as on the first day, on screen and in the career.
TEST_F(HighStakesClicks, TheDevelopersResetStartsHighStakesAfresh) {
    sandbox.cfg.DEV_TOOLS_ENABLED = true;
    const auto parts = open_high_stakes();
    ASSERT_NE(parts.screen, nullptr);
    const std::string first_day_balance = text(hn::BALANCE_LABEL);
    app().adjust_high_stakes_balance_by_cheat(100000);
    pump_events(50);
    ASSERT_TRUE(enabled(hn::GOLD_BUTTON)) << boxes_text();
    ASSERT_NE(text(hn::BALANCE_LABEL), first_day_balance);

    const std::string reset = hn::keyed(hn::CHEAT_BUTTON_PREFIX, "reset");
    ASSERT_TRUE(enabled(reset));
    EXPECT_EQ(button_text(reset), "reset HS");
    click(reset);
    pump_events(50);
    EXPECT_EQ(app().progress.high_stakes_progress, app().get_default_high_stakes_all_progress());
    const ordered_json saved = sandbox.saved_career()["high_stakes"];
    EXPECT_EQ(saved["balance"], app().get_default_high_stakes_all_progress()["balance"]);
    EXPECT_FALSE(saved["silver"]["chip_unlocked"].get<bool>());
    EXPECT_FALSE(saved["silver"]["club_invite_seen"].get<bool>());
    EXPECT_EQ(text(hn::BALANCE_LABEL), first_day_balance);
    EXPECT_FALSE(enabled(hn::GOLD_BUTTON)) << "the gold club is shut again";
}

// The two top rows line up: the gold club's panel is as tall as the progress panel beside it,
// measured with the texts as the player sees them (a screen measured before it was ever shown
// came out a pixel short).
TEST_F(HighStakesScreenFault, TheGoldClubPanelIsAsTallAsTheProgressPanelBesideIt) {
    const auto parts = open_high_stakes();
    ASSERT_NE(parts.screen, nullptr);
    pump_events(30);
    auto* progress = find_in<QWidget>(*parts.screen, quelvar::ui::high_stakes::names::PROGRESS_PANEL);
    auto* transfer = find_in<QWidget>(*parts.screen, quelvar::ui::high_stakes::names::TRANSFER_PANEL);
    ASSERT_TRUE(progress && transfer);
    EXPECT_EQ(transfer->height(), progress->height());
    EXPECT_EQ(transfer->mapTo(parts.screen, QPoint(0, 0)).y(), progress->mapTo(parts.screen, QPoint(0, 0)).y());
}

}  // namespace test_high_stakes_clicks
