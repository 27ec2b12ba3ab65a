// The main window's view-state updaters on a real application object and its offscreen window:
// the side panel's switch, the waiting cover over the window under each of its six conditions,
// the screens the selection gate's pass refreshes and in which order, and what the knockout,
// high-stakes and achievements screens are told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QLabel>
#include <QWidget>

#include <nlohmann/json.hpp>

#include "fixtures/app_sandbox.h"

namespace {

using nlohmann::ordered_json;
using namespace quelvar::testing::app;
using Strings = std::vector<std::string>;

class ViewStateHub : public HubTest {
protected:
    void SetUp() override {
        sandbox.use_shipped_assets({"balance_settings.json", "localization.json"});
        sandbox.start_hub();
    }

    bool cover_shown() {
        QWidget* cover = app().launch.interstitial_overlay.data();
        return cover && !cover->isHidden();
    }
    std::string cover_text() {
        QWidget* cover = app().launch.interstitial_overlay.data();
        auto* label = cover ? cover->findChild<QLabel*>("interstitial_label") : nullptr;
        return label ? label->text().toStdString() : std::string();
    }
};

TEST_F(ViewStateHub, TheSidePanelSwitchFlipsTheViewOfThePlayInProgressAndIsNotSaved) {
    struct Case {
        const char* name;
        bool coop;
        bool spinning;
        const char* solo_after;
        const char* coop_after;
    };
    for (const Case& c : {Case{"solo", false, false, "score_table", "session"},
                          Case{"co-op", true, false, "leaderboard", "all_time"},
                          Case{"during a spin", false, true, "leaderboard", "session"}}) {
        SCOPED_TRACE(c.name);
        auto& a = app();
        a.tournament.tournament_side_panel_mode = "leaderboard";
        a.coop.coop_side_panel_mode = "session";
        a.coop.coop_mode_active = c.coop;
        a.tournament.spin_animation_active = c.spinning;
        a.tournament_screen.custom_tk_tournament_dirty = false;
        const auto seq = a.progress.save_seq;

        a.toggle_tournament_side_panel_mode();
        EXPECT_EQ(a.tournament.tournament_side_panel_mode, c.solo_after);
        EXPECT_EQ(a.coop.coop_side_panel_mode, c.coop_after);
        // The tournament screen redraws for a change, and only for one.
        EXPECT_EQ(a.tournament_screen.custom_tk_tournament_dirty, !c.spinning);
        EXPECT_EQ(a.progress.save_seq, seq);
    }
    // Pressed again, the view comes back.
    auto& a = app();
    a.tournament.spin_animation_active = false;
    a.coop.coop_mode_active = false;
    a.tournament.tournament_side_panel_mode = "score_table";
    a.toggle_tournament_side_panel_mode();
    EXPECT_EQ(a.tournament.tournament_side_panel_mode, "leaderboard");
}

TEST_F(ViewStateHub, TheWaitingCoverShowsWhileAnyOfItsSixConditionsHolds) {
    auto& a = app();
    const auto clear = [&] {
        a.tournament.awaiting_race_result = false;
        a.launch.pending_stage_start = false;
        a.launch.prelaunch_steam_check_in_progress = false;
        a.academy.academy_launch_active = false;
        a.overlay.check_overlay_launch_active = false;
        a.launch.result_dialog_exit_pending = false;
    };
    const std::vector<std::pair<const char*, bool*>> conditions = {
        {"race awaited", &a.tournament.awaiting_race_result},
        {"stage start", &a.launch.pending_stage_start},
        {"Steam check", &a.launch.prelaunch_steam_check_in_progress},
        {"academy launch", &a.academy.academy_launch_active},
        {"set-up launch", &a.overlay.check_overlay_launch_active},
        {"result box waiting", &a.launch.result_dialog_exit_pending},
    };
    const std::string in_game = a.tr("overlay_in_game");
    for (const auto& [name, flag] : conditions) {
        SCOPED_TRACE(name);
        clear();
        a.launch.interstitial_message_key.clear();
        *flag = true;
        a.update_interstitial_visibility();
        EXPECT_TRUE(cover_shown());
        EXPECT_EQ(cover_text(), in_game);
    }

    // A key changed while the cover is up shows at the next call.
    a.launch.interstitial_message_key = "overlay_waiting_steam";
    a.update_interstitial_visibility();
    EXPECT_EQ(cover_text(), a.tr("overlay_waiting_steam"));

    // With none left the cover goes and keeps its last text for the next time.
    clear();
    a.launch.interstitial_message_key = "overlay_loading";
    a.update_interstitial_visibility();
    EXPECT_FALSE(cover_shown());
    EXPECT_EQ(cover_text(), a.tr("overlay_waiting_steam"));
}

TEST_F(ViewStateHub, TheSelectionGatesPassRefreshesTheStartButtonTheHighStakesShellThenTheKnockoutScreen) {
    auto& a = app();
    // While refreshes are batched each deferring one records itself in the order asked, which
    // shows where the knockout screen's refresh falls among them.
    a.startup.refreshes.begin();
    a.tournament_screen.custom_tk_tournament_dirty = false;
    a.mode_screens.custom_tk_knockout_dirty = false;
    a.knockout.knockout_gold_shell_playable = false;
    a.knockout.knockout_gold_overlay_message = "stale";
    Strings batched_at_knockout;
    bool start_button_refreshed_first = false;
    int knockout_refreshes = 0;
    a.mode_screens.refresh_custom_tk_knockout_frame = [&](bool force) {
        ++knockout_refreshes;
        EXPECT_TRUE(force);
        EXPECT_TRUE(a.mode_screens.custom_tk_knockout_dirty);
        batched_at_knockout = a.startup.refreshes.pending();
        start_button_refreshed_first = a.tournament_screen.custom_tk_tournament_dirty;
    };
    const ordered_json nothing_drawn = {
        {"car", nullptr}, {"track", nullptr}, {"weather", nullptr}, {"sun", nullptr}, {"date", nullptr}};

    EXPECT_TRUE(a.ensure_selection_required_content(nothing_drawn, false, "selection"));
    EXPECT_EQ(knockout_refreshes, 1);
    EXPECT_TRUE(start_button_refreshed_first);
    EXPECT_EQ(batched_at_knockout, Strings({"refresh_high_stakes_shell_state"}));
    // The knockout screen's refresh ends with the menu's.
    EXPECT_EQ(a.startup.refreshes.pending(), Strings({"refresh_high_stakes_shell_state", "update_main_menu_buttons"}));
    // The silver layer is always playable.
    EXPECT_TRUE(a.knockout.knockout_gold_shell_playable);
    EXPECT_EQ(a.knockout.knockout_gold_overlay_message, "");
    std::ignore = a.startup.refreshes.finish();
}

TEST_F(ViewStateHub, TheOtherModesScreensAreMarkedAndRefreshedWhenRegistered) {
    auto& a = app();
    // Nothing registered yet: the flags alone say the screens are stale, nothing else runs.
    a.mode_screens.custom_tk_high_stakes_dirty = false;
    a.mode_screens.custom_tk_achievements_dirty = false;
    a.update_high_stakes_shell();
    a.refresh_achievements_state();
    a.refresh_mode_tab_bar();
    EXPECT_TRUE(a.mode_screens.custom_tk_high_stakes_dirty);
    EXPECT_TRUE(a.mode_screens.custom_tk_achievements_dirty);

    Strings refreshed;
    a.mode_screens.refresh_custom_tk_high_stakes_frame = [&](bool force) {
        refreshed.push_back(force ? "high_stakes forced" : "high_stakes");
    };
    a.mode_screens.refresh_custom_tk_achievements_frame = [&](bool force) {
        refreshed.push_back(force ? "achievements forced" : "achievements");
    };
    a.mode_screens.refresh_mode_tab_bar = [&] { refreshed.push_back("tab bar"); };
    a.update_high_stakes_shell();
    a.refresh_achievements_state();
    a.refresh_mode_tab_bar();
    EXPECT_EQ(refreshed, Strings({"high_stakes forced", "achievements forced", "tab bar"}));
}

TEST_F(ViewStateHub, TheClubAndKnockoutCaptionsComeFromTheModesFields) {
    auto& a = app();
    const std::string club = a.tr("high_stakes_gold_club");
    // The fields alone, without a caption of the shell's own.
    a.high_stakes.high_stakes_club_button_display.set("");
    a.high_stakes.high_stakes_gold_club_locked = false;
    EXPECT_EQ(a.get_high_stakes_gold_club_button_text(), club);
    a.high_stakes.high_stakes_gold_club_locked = true;
    EXPECT_EQ(a.get_high_stakes_gold_club_button_text(), a.tr("high_stakes_gold_club_locked_icon") + " " + club);
    a.high_stakes.high_stakes_active_layer = " Gold ";
    EXPECT_EQ(a.get_high_stakes_gold_club_button_text(), a.tr("high_stakes_return_to_silver"));
    a.high_stakes.high_stakes_club_button_display.set("Club 2/3");
    EXPECT_EQ(a.get_high_stakes_gold_club_button_text(), "Club 2/3");

    // The active layer's spins of the shipped three (held between 0 and the charges); a run that
    // is not under way shows the plain caption.
    const std::string spin = a.tr("high_stakes_spin");
    const std::vector<std::pair<ordered_json, std::string>> knockout = {
        {{{"silver", {{"tournament_active", true}, {"remaining_spins", 2}}}}, spin + " 2/3"},
        {{{"silver", {{"tournament_active", true}, {"remaining_spins", 9}}}}, spin + " 3/3"},
        {{{"silver", {{"tournament_active", true}, {"tournament_finished", true}, {"remaining_spins", 2}}}}, spin},
        {{{"active_layer", "gold"},
          {"silver", {{"tournament_active", true}, {"remaining_spins", 2}}},
          {"gold", {{"tournament_active", true}, {"remaining_spins", 1}}}},
         spin + " 1/3"},
    };
    for (const auto& [progress, caption] : knockout) {
        a.progress.knockout_progress = progress;
        EXPECT_EQ(a.get_knockout_spin_button_text(), caption) << progress.dump();
    }
}

}  // namespace
