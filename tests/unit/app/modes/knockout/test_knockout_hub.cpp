// The knockout mode's operations on the hub over the sandbox: the run start's refusals, a spin
// that keeps its layer, the round found on its own layer, the load's step for an interrupted
// round, the cash-out's warning, the unlock announced once, the gold club's switch and cover, the
// draw's repair and the developer's next stage. The launch itself runs on the knockout road.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/app_sandbox.h"
#include "fixtures/game_folder.h"
#include "fixtures/pe_file.h"
#include "services/modes/race_package.h"
#include "ui/foundation/messagebox_dialog.h"

namespace test_knockout_hub {

using nlohmann::ordered_json;
using namespace quelvar::testing::app;
using quelvar::testing::write_file;
using Strings = std::vector<std::string>;

// The fixture install's stock rows, every track with room for the largest grid.
ordered_json stock_pool(const std::vector<quelvar::testing::ListRow>& rows) {
    ordered_json pool = {
        {"car", ordered_json::array()}, {"track", ordered_json::array()}, {"weather", ordered_json::array()}};
    for (const auto& r : rows) {
        if (r.author != "Kunos") continue;
        ordered_json row = {{"Type", r.type},        {"ID", r.id},         {"Name", r.name},
                            {"ID_layout", r.layout}, {"Author", r.author}, {"Weather_Type", r.weather_type}};
        if (r.type == "track") row["pitboxes"] = "40";
        pool[r.type].push_back(row);
    }
    return pool;
}

class KnockoutHub : public HubTest {
protected:
    void SetUp() override {
        sandbox.use_shipped_assets({"balance_settings.json", "localization.json"});
        sandbox.cfg.AC_PATH = game.root();
        install = quelvar::testing::build_small_install(game);
        write_file(game.root() / "dwrite.dll", quelvar::testing::make_pe_with_version(0, 3, 0, 0));
        start_hub();
    }
    void start_hub() {
        sandbox.start_hub();
        app().tournament.pool = stock_pool(install.rows);
        app().settings.app_settings["slot_animation_durations"] = {
            {"Time", 150}, {"Weather", 150}, {"Track", 150}, {"Car", 150}};
        app().tournament.main_menu_mode = "knockout";
    }
    ordered_json layer(const char* id) { return app().get_knockout_progress_for_layer(id).first; }
    // A layer record changed in place and stored as the mode stores it.
    template <class Change>
    void edit(const char* id, Change change) {
        ordered_json record = layer(id);
        change(record);
        app().set_knockout_progress_for_layer(record, id);
    }
    // Gold open: the silver goal reached earlier.
    void open_gold() {
        edit("silver", [](ordered_json& r) { r["chip_unlocked"] = true; });
    }
    // The knockout screen's slot drawing, so that the reveal runs on its timers.
    void show_a_knockout_screen() {
        quelvar::app::state::PreviewSlotOperations ops;
        ops.set_preview_slot_text = [](const std::string&, const std::string&) {};
        ops.set_preview_slot_result = [](const std::string&, const ordered_json&, const std::string&) {};
        app().spin.knockout_ctk_frame = ops;
        app().spin.custom_tk_knockout_visible = true;
    }
    void spin_to_the_end() {
        app().spin_knockout_stage_package();
        ASSERT_TRUE(pump_until([this] { return !app().knockout.knockout_spin_animation_active; }, 10000));
    }

    quelvar::testing::GameFolder game{sandbox.box.root / "game"};
    quelvar::testing::SmallInstall install;
    LogCapture log;
};

// A start never wipes a run under way, nor starts under any activity, the pre-launch one included.
TEST_F(KnockoutHub, TheRunStartRefusesWhileARunOrAnyActivityIsUnderWay) {
    struct Case {
        const char* name;
        bool run_open;
        bool* flag;
        bool starts;
    };
    auto& a = app();
    const std::vector<Case> cases = {
        {"a run with winnings", true, nullptr, false},
        {"a spin", false, &a.knockout.knockout_spin_animation_active, false},
        {"a race awaited", false, &a.tournament.awaiting_race_result, false},
        {"a game starting", false, &a.launch.pending_stage_start, false},
        {"the Steam check", false, &a.launch.prelaunch_steam_check_in_progress, false},
        {"nothing", false, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit("silver", [&](ordered_json& r) {
            r["tournament_active"] = c.run_open;
            r["tournament_finished"] = false;
            r["tournament_winnings"] = c.run_open ? 4000 : 0;
            r["current_stage_index"] = c.run_open ? 4 : 1;
            r["balance"] = 500;
            r["history_rows"] = ordered_json::array({{{"result", "loss"}, {"stage", 2}, {"amount", 0}}});
        });
        if (c.flag) *c.flag = true;
        const ordered_json before = layer("silver");
        a.start_knockout_tournament();
        if (c.flag) *c.flag = false;
        const ordered_json after = layer("silver");
        if (!c.starts) {
            EXPECT_EQ(after, before);
            continue;
        }
        EXPECT_TRUE(a.is_knockout_tournament_active());
        EXPECT_EQ(after["remaining_spins"], 3);
        EXPECT_EQ(after["tournament_winnings"], 0);
        EXPECT_EQ(after["stages"].size(), 6u);
        EXPECT_EQ(after["stages"][0]["status"], "in_progress");
        EXPECT_EQ(after["balance"], 500);  // the balance and the ended runs stay
        EXPECT_EQ(after["history_rows"], before["history_rows"]);
        EXPECT_EQ(sandbox.saved_career()["knockout"]["silver"]["tournament_active"], true);
    }
}

// A spin begun on gold ends on gold: no switch runs meanwhile, and even a layer written under it
// does not take the draw, the spin or the joker charge.
TEST_F(KnockoutHub, ASpinKeepsItsLayerToItsEndAndNoSwitchRunsMeanwhile) {
    auto& a = app();
    open_gold();
    a.open_knockout_gold_club();
    ASSERT_EQ(a.get_current_knockout_layer_id(), "gold");
    a.start_knockout_tournament();
    a.start_knockout_tournament();  // refused: the gold run is open
    show_a_knockout_screen();
    a.spin_knockout_stage_package();
    ASSERT_TRUE(a.knockout.knockout_spin_animation_active) << sandbox.boxes.text() << log.text();
    EXPECT_EQ(layer("gold")["remaining_spins"], 3);  // nothing stored before the reveal ends

    EXPECT_FALSE(a.set_knockout_active_layer("silver"));
    a.open_knockout_gold_club();
    EXPECT_EQ(a.get_current_knockout_layer_id(), "gold");
    // Written behind the mode's back (an older caller): the spin still ends where it began.
    a.progress.knockout_progress["active_layer"] = "silver";
    ASSERT_TRUE(pump_until([&] { return !a.knockout.knockout_spin_animation_active; }, 10000));

    const ordered_json gold = layer("gold");
    EXPECT_EQ(gold["remaining_spins"], 2);
    EXPECT_TRUE(quelvar::modes::is_high_stakes_race_package_ready(gold["race_package"])) << gold.dump();
    EXPECT_EQ(gold["stages"][0]["race_package"], gold["race_package"]);
    const ordered_json silver = layer("silver");
    EXPECT_FALSE(silver.value("tournament_active", false));
    EXPECT_FALSE(quelvar::modes::is_high_stakes_race_package_ready(silver["race_package"]));
    EXPECT_FALSE(a.knockout.knockout_spin_layer.has_value());
}

// Whichever layer is shown, the open round is marked, cleared and settled on its own layer.
TEST_F(KnockoutHub, TheOpenRoundIsFoundAndActedOnOnItsOwnLayer) {
    auto& a = app();
    open_gold();
    a.open_knockout_gold_club();
    a.start_knockout_tournament();
    show_a_knockout_screen();
    spin_to_the_end();
    const ordered_json drawn = layer("gold")["race_package"];
    edit("gold", [&](ordered_json& r) {
        r["active_round"] = {
            {"stage_index", 1}, {"race_package", drawn}, {"session_key", "1000000000000000001"}, {"started", false}};
        r["remaining_spins"] = 0;
    });
    a.progress.knockout_progress["active_layer"] = "silver";  // as an older save may hold it
    const ordered_json silver = layer("silver");
    ASSERT_TRUE(a.is_knockout_round_active());

    a.mark_knockout_round_started();
    EXPECT_EQ(layer("gold")["active_round"]["started"], true);
    EXPECT_EQ(layer("gold")["stages"][0]["started"], true);
    a.clear_knockout_active_round(true);
    EXPECT_TRUE(layer("gold")["active_round"].is_null());
    EXPECT_EQ(layer("gold")["stages"][0]["started"], false);
    EXPECT_EQ(layer("gold")["race_package"], drawn);
    EXPECT_FALSE(a.is_knockout_round_active());
    EXPECT_EQ(a.settle_knockout_round(1), ordered_json(false));  // nothing open

    edit("gold", [&](ordered_json& r) {
        r["active_round"] = {{"stage_index", 1}, {"race_package", drawn}, {"session_key", nullptr}, {"started", true}};
    });
    a.progress.knockout_progress["active_layer"] = "silver";
    const ordered_json settled = a.settle_knockout_round(0);
    // A place of 0 is no place: the stage fails, and the value is logged.
    EXPECT_EQ(settled["stage_success"], false);
    EXPECT_TRUE(log.contains("Knockout finish position 0 ignored")) << log.text();
    EXPECT_EQ(layer("gold")["tournament_result"], "loss");
    EXPECT_EQ(layer("silver"), silver);
}

// The load's step: a started round is settled as abandoned once, a pending one cleared with its
// draw, and the race the previous run awaited is not booked for the tournament.
TEST_F(KnockoutHub, TheLoadSettlesAStartedRoundAndClearsAPendingOne) {
    struct Case {
        bool started;
        const char* logged;
    };
    for (const Case c :
         {Case{true, "Interrupted active knockout round detected on startup; settling as DNF"},
          Case{false, "Interrupted pre-start knockout round detected on startup; cancelling without DNF"}}) {
        SCOPED_TRACE(c.logged);
        start_hub();
        auto& a = app();
        a.start_knockout_tournament();
        show_a_knockout_screen();
        spin_to_the_end();
        const ordered_json drawn = layer("silver")["race_package"];
        edit("silver", [&](ordered_json& r) {
            r["active_round"] = {
                {"stage_index", 1}, {"race_package", drawn}, {"session_key", nullptr}, {"started", c.started}};
        });
        a.tournament.awaiting_race_result = c.started;
        a.save_tournament();
        const std::size_t logged = log.count(c.logged);

        start_hub();
        EXPECT_EQ(log.count(c.logged), logged + 1);
        const ordered_json record = layer("silver");
        EXPECT_TRUE(record["active_round"].is_null());
        EXPECT_FALSE(app().tournament.awaiting_race_result);
        EXPECT_EQ(app().progress.stage_results.size(), 0u);
        if (c.started) {
            EXPECT_EQ(record["tournament_result"], "loss");
            EXPECT_EQ(record["history_rows"].size(), 1u);
        } else {
            EXPECT_EQ(record["race_package"], drawn);
            EXPECT_TRUE(app().can_start_knockout_race());
        }
        EXPECT_TRUE(sandbox.saved_career()["knockout"]["silver"]["active_round"].is_null());
        EXPECT_TRUE(sandbox.boxes.empty()) << sandbox.boxes.text();
    }
}

// Stage 3 cleared, stage 4 untouched: the warning asks once; No changes nothing.
TEST_F(KnockoutHub, TheCashOutAsksOnceAndBanksTheWinnings) {
    auto& a = app();
    const auto run_at_stage_four = [&] {
        a.start_knockout_tournament();
        edit("silver", [](ordered_json& r) {
            for (int i = 0; i < 3; ++i) r["stages"][i]["status"] = "success";
            r["stages"][3]["status"] = "in_progress";
            r["current_stage_index"] = 4;
            r["tournament_winnings"] = 4000;
        });
    };
    run_at_stage_four();
    ASSERT_TRUE(a.can_cash_out_knockout());
    const std::string bytes = sandbox.career_bytes();
    sandbox.boxes.answers.push_back(quelvar::ui::BoxResult::no);
    a.cash_out_knockout_tournament();
    EXPECT_EQ(sandbox.boxes.size(), 1u);
    EXPECT_EQ(sandbox.career_bytes(), bytes);
    EXPECT_TRUE(a.is_knockout_tournament_active());

    sandbox.boxes.answers.push_back(quelvar::ui::BoxResult::yes);
    a.cash_out_knockout_tournament();
    EXPECT_EQ(sandbox.boxes.size(), 2u);
    ordered_json record = layer("silver");
    EXPECT_EQ(record["balance"], 4000);
    EXPECT_EQ(record["history_rows"][0], (ordered_json{{"result", "cashed"}, {"stage", 3}, {"amount", 4000}}));
    EXPECT_TRUE(sandbox.saved_career()["knockout"]["silver"]["cashout_warning_seen"].get<bool>());

    // Confirmed once: the next cash-out, on either layer, asks nothing.
    run_at_stage_four();
    a.cash_out_knockout_tournament();
    EXPECT_EQ(sandbox.boxes.size(), 2u);
    EXPECT_EQ(layer("silver")["balance"], 8000);
}

// The silver goal reached by a banking is announced once, after the banking has returned.
TEST_F(KnockoutHub, TheSilverGoalIsAnnouncedOnceAfterTheBanking) {
    sandbox.cfg.DEV_TOOLS_ENABLED = true;
    auto& a = app();
    edit("silver", [](ordered_json& r) { r["balance"] = 150000; });
    for (const auto& amount : {ordered_json(0), ordered_json(-5), ordered_json("lots"), ordered_json("")}) {
        a.apply_knockout_credits_cheat(amount);
        EXPECT_EQ(layer("silver")["balance"], 150000) << amount.dump();
    }
    a.apply_knockout_credits_cheat(60000);
    EXPECT_EQ(layer("silver")["balance"], 210000);
    EXPECT_TRUE(layer("silver")["chip_unlocked"].get<bool>());
    EXPECT_TRUE(sandbox.boxes.empty());  // not inside the banking
    pump_events(100);
    ASSERT_EQ(sandbox.boxes.size(), 1u);
    EXPECT_TRUE(sandbox.saved_career()["knockout"]["silver"]["club_invite_seen"].get<bool>());
    a.apply_knockout_credits_cheat(50000);
    pump_events(100);
    EXPECT_EQ(sandbox.boxes.size(), 1u);
    EXPECT_EQ(layer("gold")["balance"], 260000);  // one balance for both layers
}

// The gold goal reached by a cash-out on gold is announced once, after the banking has returned,
// and the announcement is remembered in the career: a later cash-out announces nothing.
TEST_F(KnockoutHub, TheGoldGoalIsAnnouncedOnceAfterTheCashOut) {
    auto& a = app();
    edit("silver", [](ordered_json& r) {
        r["chip_unlocked"] = true;
        r["cashout_warning_seen"] = true;
        r["balance"] = 1995000;
    });
    a.open_knockout_gold_club();
    ASSERT_EQ(a.get_current_knockout_layer_id(), "gold");
    const auto gold_boxes = [this] {
        std::size_t n = 0;
        for (const std::string& box : sandbox.boxes.titles()) n += box == "Gold insignia unlocked";
        return n;
    };
    const auto cash_out_after_stage_one = [&] {
        a.start_knockout_tournament();
        edit("gold", [](ordered_json& r) {
            r["stages"][0]["status"] = "success";
            r["stages"][1]["status"] = "in_progress";
            r["current_stage_index"] = 2;
            r["tournament_winnings"] = 10000;
        });
        ASSERT_TRUE(a.can_cash_out_knockout());
        a.cash_out_knockout_tournament();
    };
    cash_out_after_stage_one();
    EXPECT_EQ(layer("gold")["balance"], 2005000);
    EXPECT_TRUE(layer("gold")["gold_goal_reached"].get<bool>());
    EXPECT_EQ(gold_boxes(), 0u) << "not inside the banking";
    pump_events(100);
    ASSERT_EQ(gold_boxes(), 1u);
    EXPECT_EQ(sandbox.boxes.lines().back(),
              "Gold insignia unlocked | You earned the gold Knockout insignia. It now shows on your profile.");
    EXPECT_TRUE(sandbox.saved_career()["knockout"]["gold"]["gold_invite_seen"].get<bool>());

    cash_out_after_stage_one();
    pump_events(100);
    EXPECT_EQ(gold_boxes(), 1u);
    EXPECT_EQ(layer("gold")["balance"], 2015000);
}

// Gold opens only once the silver goal is reached; going back runs under the screen's cover,
// which goes 120 ms later.
TEST_F(KnockoutHub, TheGoldClubSwitchesOnlyToAnOpenLayerAndCoversTheWayBack) {
    auto& a = app();
    edit("silver", [](ordered_json& r) {
        r["tournament_active"] = true;
        r["current_stage_index"] = 3;
    });
    a.open_knockout_gold_club();
    EXPECT_EQ(a.get_current_knockout_layer_id(), "silver");
    open_gold();
    a.open_knockout_gold_club();
    EXPECT_EQ(a.get_current_knockout_layer_id(), "gold");

    Strings screen;
    quelvar::app::state::KnockoutScreenOperations ops;
    ops.show_layer_transition_cover = [&] { screen.push_back("cover"); };
    ops.raise_layer_transition_cover = [&] { screen.push_back("raise"); };
    ops.hide_gold_overlay = [&] { screen.push_back("no overlay"); };
    ops.hide_layer_transition_cover = [&] { screen.push_back("uncover"); };
    a.knockout.knockout_screen = ops;
    a.open_knockout_gold_club();
    EXPECT_EQ(a.get_current_knockout_layer_id(), "silver");
    EXPECT_TRUE(a.knockout._custom_tk_knockout_layer_transition_active);
    EXPECT_EQ(screen, (Strings{"cover", "no overlay", "raise"}));
    ASSERT_TRUE(pump_until([&] { return !a.knockout._custom_tk_knockout_layer_transition_active; }, 2000));
    EXPECT_EQ(screen.back(), "uncover");
    EXPECT_EQ(layer("silver")["current_stage_index"], 3);  // each layer keeps its run
}

// An exclusion clears the silver draw and gives the spin back, up to the charges.
TEST_F(KnockoutHub, TheRepairAfterAnExclusionGivesTheSpinBack) {
    auto& a = app();
    a.start_knockout_tournament();
    show_a_knockout_screen();
    spin_to_the_end();
    a.reset_knockout_selection_after_whitelist_exclusion();
    EXPECT_EQ(layer("silver")["remaining_spins"], 3);
    EXPECT_EQ(layer("silver")["race_package"], quelvar::modes::get_default_high_stakes_race_package());
    EXPECT_TRUE(log.contains("Spin refund check (Knockout): layer=silver, remaining_spins=2, max_spins=3"));
    EXPECT_TRUE(log.contains("Refunded 1 knockout spin. New remaining_spins=3"));
    a.reset_knockout_selection_after_whitelist_exclusion();
    EXPECT_TRUE(log.contains("Spin refund skipped (Knockout): already at max_spins."));
}

// The developer's next stage settles a drawn stage as won, without a game; before a draw nothing.
TEST_F(KnockoutHub, TheNextStageActionClearsOnlyADrawnStage) {
    sandbox.cfg.DEV_TOOLS_ENABLED = true;
    auto& a = app();
    a.start_knockout_tournament();
    const ordered_json before = layer("silver");
    a.apply_knockout_next_stage_cheat();
    EXPECT_EQ(layer("silver"), before);
    show_a_knockout_screen();
    spin_to_the_end();
    a.apply_knockout_next_stage_cheat();
    const ordered_json after = layer("silver");
    EXPECT_EQ(after["stages"][0]["status"], "success");
    EXPECT_EQ(after["tournament_winnings"], 1000);
    EXPECT_EQ(after["current_stage_index"], 2);
    EXPECT_EQ(after["remaining_spins"], 3);
    EXPECT_TRUE(after["active_round"].is_null());
    EXPECT_TRUE(sandbox.boxes.empty());
}

// The main window's hooks over the mode: with gold switched off in the balance table the gold
// club stays shut, and a gold layer held by an older save shows its overlay.
TEST_F(KnockoutHub, AGoldLayerSwitchedOffStaysShutAndShowsItsOverlay) {
    ordered_json table = ordered_json::parse(quelvar::testing::read_file(sandbox.assets / "balance_settings.json"));
    table["KNOCKOUT_GOLD_ENABLED"] = false;
    write_file(sandbox.assets / "balance_settings.json", table.dump());
    start_hub();
    auto& a = app();
    open_gold();
    a.open_knockout_gold_club();
    EXPECT_EQ(a.get_current_knockout_layer_id(), "silver");
    a.update_knockout_test_shell();
    EXPECT_TRUE(a.knockout.knockout_gold_shell_playable);
    EXPECT_TRUE(a.knockout.knockout_gold_overlay_message.empty());

    a.progress.knockout_progress["active_layer"] = "gold";
    int refreshes = 0;
    a.mode_screens.refresh_custom_tk_knockout_frame = [&](bool force) { refreshes += force; };
    a.update_knockout_test_shell();
    EXPECT_FALSE(a.knockout.knockout_gold_shell_playable);
    EXPECT_EQ(a.knockout.knockout_gold_overlay_message, a.tr("knockout_gold_shell_message"));
    EXPECT_EQ(refreshes, 1);
    a.start_knockout_tournament();  // the gold run cannot start either
    EXPECT_FALSE(a.is_knockout_tournament_active());
}

}  // namespace test_knockout_hub
