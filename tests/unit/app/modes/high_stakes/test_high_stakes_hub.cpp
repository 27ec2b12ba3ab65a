// The high-stakes mode's operations on the hub, over the sandbox: the reveal's timing on the
// window's timers and the layer its package goes to, the two-layer round test every operation
// keeps, the round cleared with its stake back, the settlement on the round's own layer, and the
// load's step for a round the previous run left open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/screens/main_window/main_window_presenter.h"
#include "fixtures/app_sandbox.h"
#include "fixtures/manual_scheduler.h"

namespace test_high_stakes_hub {

using namespace quelvar::testing::app;
using nlohmann::ordered_json;
namespace mw = quelvar::app::main_window;

// A complete draw: each of the four slots has a value, so code that tests for a ready package
// accepts it. The slots show the "Name" texts while the assertions on stored packages mostly
// compare the "ID" values, so both must stay filled.
ordered_json drawn_race() {
    return {{"sun", "10:00"},
            {"date", "2024-06-01"},
            {"weather", {{"ID", "3_clear"}, {"Name", "Clear"}}},
            {"track", {{"ID", "spa"}, {"Name", "Spa"}, {"Layout", ""}}},
            {"car", {{"ID", "abarth500"}, {"Name", "Abarth 500"}}}};
}

// Time moves only when a test advances the manual scheduler. Member order matters: the scheduler
// is built before the timing scope that refers to it and destroyed after it. Both exist before
// SetUp runs, so the hub already starts on the manual clock.
class HighStakesHub : public HubTest {
protected:
    void SetUp() override {
        // The assets are put in the sandbox before the hub starts over it; the expected payouts
        // and texts below rest on these two lists.
        sandbox.use_shipped_assets({"balance_settings.json", "localization.json"});
        sandbox.start_hub();
    }

    // The record of one layer as the mode reads it.
    ordered_json layer(const char* id) { return app().get_high_stakes_progress_for_layer(id).first; }

    // Both layers at 10,000 credits; `edit` changes the stored record before it is held.
    template <class Edit>
    void hold(Edit edit) {
        // Each call starts from the default record, so nothing an earlier hold or settlement left
        // carries over unless `edit` copies it back in.
        ordered_json progress = app().get_default_high_stakes_all_progress();
        edit(progress);
        app().set_current_high_stakes_progress(progress);
    }

    quelvar::testing::ManualScheduler scheduler;
    mw::ScopedWindowTiming timing{scheduler};
    LogCapture log;
};

// ---------------------------------------------------------------- the reveal

TEST_F(HighStakesHub, TheSlotsStopAtTheirTimesAndTheSpinIsStoredOnTheLayerItBeganOn) {
    auto& a = app();
    hold([](ordered_json& p) {
        p["active_layer"] = "gold";
        p["silver"]["chip_unlocked"] = true;
    });
    std::vector<std::pair<std::string, int>> stops;
    int now = 0;
    quelvar::app::state::PreviewSlotOperations screen;
    screen.set_preview_slot_text = [](const std::string&, const std::string&) {};
    // Only a slot's final result is recorded, with the clock value at that moment; the texts shown
    // while it turns go to the empty callback above.
    screen.set_preview_slot_result = [&](const std::string& slot, const ordered_json&, const std::string& text) {
        stops.emplace_back(slot + " " + text, now);
    };
    a.spin.high_stakes_ctk_frame = screen;
    a.spin.custom_tk_high_stakes_visible = true;
    // Set by hand because the test enters at the first slot instead of through the spin operation;
    // the end of the reveal has to clear it.
    a.high_stakes.high_stakes_spin_animation_active = true;

    // The first slot is named on its own and the rest follow in list order. The layer is passed
    // along explicitly, which lets the package reach gold after the active layer has changed.
    a.animate_high_stakes_slot("Time", drawn_race(), {"Weather", "Track", "Car"}, "gold");
    // The player goes back to silver while the slots still turn.
    a.progress.high_stakes_progress["active_layer"] = "silver";
    while (now < 5000) {
        // The clock value is raised before the scheduler moves, so a callback due at 750 ms
        // records 750 and not 749. Steps of 1 ms give exact stop times, and 5000 leaves room after
        // the last stop at 4650.
        ++now;
        scheduler.advance(1);
    }
    // The waits between stops grow: 750 for the first slot, then 1050, 1350 and 1500, which add up
    // to 4650.
    const std::vector<std::pair<std::string, int>> expected = {
        {"Time 10:00", 750}, {"Weather Clear", 1800}, {"Track Spa", 3150}, {"Car Abarth 500", 4650}};
    EXPECT_EQ(stops, expected);
    EXPECT_FALSE(a.high_stakes.high_stakes_spin_animation_active);
    EXPECT_EQ(layer("gold")["race_package"]["track"]["ID"], "spa");
    EXPECT_TRUE(layer("silver")["race_package"]["track"].is_null());
    EXPECT_EQ(sandbox.saved_career()["high_stakes"]["gold"]["race_package"]["car"]["ID"], "abarth500");
}

TEST_F(HighStakesHub, AHiddenScreenFinishesTheSpinAtOnce) {
    auto& a = app();
    hold([](ordered_json&) {});
    a.spin.custom_tk_high_stakes_visible = false;
    a.high_stakes.high_stakes_spin_animation_active = true;
    // Counted before the call, so that timers already waiting on the scheduler are not taken for
    // frames of the reveal.
    const std::size_t timers = scheduler.timed_pending();
    a.animate_high_stakes_slot("Time", drawn_race(), {"Weather", "Track", "Car"}, "silver");
    // No frame was scheduled: the package is stored and saved before any time passes.
    EXPECT_EQ(scheduler.timed_pending(), timers);
    EXPECT_FALSE(a.high_stakes.high_stakes_spin_animation_active);
    EXPECT_EQ(layer("silver")["race_package"]["sun"], "10:00");
    EXPECT_FALSE(a.high_stakes.high_stakes_spin_enabled);  // a ready package is not spun again
}

// ---------------------------------------------------------------- one round on either layer

TEST_F(HighStakesHub, ARoundOpenOnTheOtherLayerRefusesSpinStartAndBetOnTheShownOne) {
    auto& a = app();
    hold([](ordered_json& p) {
        p["silver"]["chip_unlocked"] = true;
        // The started round sits on silver while gold is shown with a ready draw and a stake of
        // its own. A refusal on gold therefore cannot be put down to a missing package or stake.
        p["silver"]["active_round"] = {{"target_key", "top3"}, {"stake_value", 1000}, {"started", true}};
        p["active_layer"] = "gold";
        p["gold"]["race_package"] = drawn_race();
        p["gold"]["stake_value"] = 500;
    });
    // Taken after the set-up, so the comparison below covers just the five refused operations:
    // none of them may change the career file, even by saving.
    const std::string before = sandbox.career_bytes();
    a.start_high_stakes_race();
    a.spin_high_stakes_race_package();
    a.adjust_high_stakes_stake("100");
    a.select_high_stakes_target("first");
    a.clear_high_stakes_stake();
    EXPECT_FALSE(log.contains("Preparing high stakes launch"));
    EXPECT_FALSE(a.high_stakes.high_stakes_spin_animation_active);
    EXPECT_EQ(layer("gold")["stake_value"], 500);
    // The set-up never chose a target, so this is the default record's value; the refused choice
    // of "first" must not replace it.
    EXPECT_EQ(layer("gold")["selected_target"], "top10");
    EXPECT_EQ(sandbox.career_bytes(), before);
    // The screen's buttons say the same: nothing here can be pressed.
    EXPECT_TRUE(a.are_high_stakes_bet_controls_locked());
    EXPECT_FALSE(a.high_stakes.high_stakes_spin_enabled);
    EXPECT_FALSE(a.high_stakes.high_stakes_start_enabled);
    // Without an argument the question covers both layers and finds silver's round; with a layer
    // id it looks at that layer alone.
    EXPECT_TRUE(a.is_high_stakes_round_active());
    EXPECT_FALSE(a.is_high_stakes_round_active("gold"));
}

TEST_F(HighStakesHub, AClearedRoundGivesItsStakeBackAndKeepsTheDraw) {
    auto& a = app();
    hold([](ordered_json& p) {
        p["silver"]["race_package"] = drawn_race();
        // The round has no "started" entry here, so the saved value checked below can only come
        // from marking it started.
        p["silver"]["active_round"] = {{"target_key", "top3"}, {"stake_value", 2500}, {"race_package", drawn_race()}};
    });
    a.mark_high_stakes_round_started();
    EXPECT_EQ(sandbox.saved_career()["high_stakes"]["silver"]["active_round"]["started"], true);
    a.clear_high_stakes_active_round(true);
    EXPECT_FALSE(a.is_high_stakes_round_active());
    EXPECT_EQ(layer("silver")["stake_value"], 2500);
    // An open round's stake is not taken off the stored balance, so clearing the round must not
    // add it again. The stake returns as the chosen stake of 2,500, and the display shows what
    // remains available: 10,000 - 2,500 = 7,500.
    EXPECT_EQ(layer("silver")["balance"], 10000);
    EXPECT_EQ(layer("silver")["race_package"]["track"]["ID"], "spa");
    EXPECT_EQ(a.high_stakes.high_stakes_balance_display.get(), "7,500");
    EXPECT_EQ(a.high_stakes.high_stakes_balance_label_key, "high_stakes_available_label");
}

// ---------------------------------------------------------------- settlement

TEST_F(HighStakesHub, ARoundIsSettledOnTheLayerThatHoldsIt) {
    auto& a = app();
    struct Case {
        const char* name;
        std::optional<std::int64_t> place;
        bool abandoned;
        std::int64_t balance;
        const char* payout;
    };
    // The payout text of a win is the whole return, not the gain: 1,000 x 1.5 gives "+1,500 cr",
    // while the balance goes 10,000 - 1,000 + 1,500 = 10,500. A loss takes just the stake, leaving
    // 9,000.
    const Case cases[] = {{"fifth on top5 wins x1.5", 5, false, 10500, "+1,500 cr"},
                          {"sixth loses", 6, false, 9000, "-1,000 cr"},
                          {"first but abandoned loses", 1, true, 9000, "-1,000 cr"},
                          {"a place of 0 is no place", 0, false, 9000, "-1,000 cr"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hold([](ordered_json& p) {
            p["silver"]["chip_unlocked"] = true;
            // The round is put on gold without touching the active layer, so the settlement has to
            // find the layer by its open round.
            p["gold"]["active_round"] = {{"target_key", "top5"}, {"stake_value", 1000}, {"race_package", drawn_race()}};
        });
        const ordered_json settled = a.settle_high_stakes_round(c.place, std::nullopt, std::nullopt, c.abandoned);
        ASSERT_TRUE(settled.is_object());
        EXPECT_EQ(settled["normalized_layer_id"], "gold");
        EXPECT_EQ(settled["payout_text"], c.payout);
        EXPECT_EQ(settled["new_balance"], c.balance);
        EXPECT_EQ(layer("gold")["history_rows"].size(), 1u);
        EXPECT_TRUE(layer("silver")["history_rows"].empty());
        EXPECT_EQ(layer("silver")["balance"], c.balance);  // one wallet
        EXPECT_EQ(sandbox.saved_career()["high_stakes"]["balance"], c.balance);
    }
    EXPECT_TRUE(log.contains("High stakes finish position 0 ignored"));
    // The last case closed its round, so there is nothing left to settle: the result is a plain
    // false instead of an object, and callers must tell the two apart.
    EXPECT_EQ(a.settle_high_stakes_round(1), ordered_json(false));
}

// The silver chip unlocked by a settlement invites the player into the gold club once, after the
// result has been saved; the invitation is remembered and accepted in the career, and a later
// settlement with the chip unlocked invites no more.
TEST_F(HighStakesHub, TheGoldClubInvitationIsShownOnceAndRemembered) {
    auto& a = app();
    // Counts the boxes titled this way since the sandbox began collecting, so the second win has
    // to leave the total at one.
    const auto invitations = [this] {
        std::size_t n = 0;
        for (const std::string& box : sandbox.boxes.titles()) n += box == "Silver insignia unlocked";
        return n;
    };
    const auto win_on_top5 = [&](std::int64_t balance, std::int64_t stake) {
        hold([&](ordered_json& p) {
            // The one wallet is stored in three places, the root record and both layers, and all
            // are set alike so that no copy disagrees.
            for (ordered_json* holder : {&p, &p["silver"], &p["gold"]}) (*holder)["balance"] = balance;
            // The hold starts from defaults, which would forget the unlocked chip and the answered
            // invitation. These flags are read from the record still in place, before the hold
            // replaces it.
            p["silver"]["chip_unlocked"] = layer("silver").value("chip_unlocked", false);
            p["silver"]["club_invite_seen"] = layer("silver").value("club_invite_seen", false);
            p["silver"]["club_invite_accepted"] = layer("silver").value("club_invite_accepted", false);
            p["silver"]["active_round"] = {
                {"target_key", "top5"}, {"stake_value", stake}, {"race_package", drawn_race()}};
        });
        return a.settle_high_stakes_round(5, std::nullopt, std::nullopt, false);
    };
    ASSERT_FALSE(layer("silver")["chip_unlocked"].get<bool>());
    // The win crosses into the unlock: 95,000 - 12,000 + 18,000 = 101,000.
    const ordered_json settled = win_on_top5(95000, 12000);
    EXPECT_EQ(settled["new_balance"], 101000);
    EXPECT_TRUE(layer("silver")["chip_unlocked"].get<bool>());
    EXPECT_EQ(invitations(), 0u) << "not inside the settlement";
    scheduler.advance(1);  // the next turn of the window's loop
    pump_events(100);
    ASSERT_EQ(invitations(), 1u);
    // Read from the career file, so the answer is known to outlast the running program and not
    // just to sit in memory.
    const ordered_json saved = sandbox.saved_career()["high_stakes"]["silver"];
    EXPECT_TRUE(saved["club_invite_seen"].get<bool>());
    EXPECT_TRUE(saved["club_invite_accepted"].get<bool>());

    // A second win with the chip carried over, ending at 102,000; the same loop turn and event
    // pump give a wrongly repeated invitation its chance to appear.
    win_on_top5(101000, 2000);
    scheduler.advance(1);  // the next turn of the window's loop
    pump_events(100);
    EXPECT_EQ(invitations(), 1u);
    EXPECT_TRUE(a.has_seen_high_stakes_silver_club_invite());
}

// ---------------------------------------------------------------- the load

TEST_F(HighStakesHub, AnInterruptedRoundIsSettledOnceAtTheNextStartAndTheTournamentBooksNothing) {
    struct Case {
        const char* name;
        bool started;
        const char* line;
        std::int64_t balance;
        std::int64_t stake;
    };
    // A started round costs its stake, 10,000 - 1,000 = 9,000, and leaves a history row. One that
    // never started keeps the 10,000, puts 1,000 back as the chosen stake and leaves no row.
    const Case cases[] = {
        {"started: settled as not finished", true, "Interrupted active high stakes round detected on startup; settling as DNF",
         9000, 0},
        {"not started: cancelled, the stake back", false,
         "Interrupted pre-start high stakes round detected on startup; cancelling without DNF", 10000, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sandbox.start_hub();
        auto& a = app();
        hold([&](ordered_json& p) {
            p["silver"]["race_package"] = drawn_race();
            p["silver"]["active_round"] = {
                {"target_key", "top3"}, {"stake_value", 1000}, {"race_package", drawn_race()}, {"started", c.started}};
        });
        a.tournament.awaiting_race_result = c.started;
        // The next start reads the career from disk, so the open round and the awaited result must
        // be written before it.
        a.save_tournament();

        // The log capture spans both cases and every start, so the line is counted as a
        // difference: exactly one more after the restart.
        const int seen = log.count(c.line);
        sandbox.start_hub();  // the next start of the program
        EXPECT_EQ(log.count(c.line), seen + 1);
        // Checks after the restart go through app() again, because `a` was bound to the hub of the
        // start before.
        EXPECT_FALSE(app().is_high_stakes_round_active());
        EXPECT_EQ(layer("silver")["balance"], c.balance);
        EXPECT_EQ(layer("silver")["stake_value"], c.stake);
        EXPECT_EQ(layer("silver")["history_rows"].size(), c.started ? 1u : 0u);
        EXPECT_FALSE(app().tournament.awaiting_race_result);
        // The awaited result belonged to the high-stakes round, so settling it must not leave a
        // stage result in the tournament.
        EXPECT_TRUE(app().progress.stage_results.empty()) << app().progress.stage_results.dump();
    }
}

}  // namespace test_high_stakes_hub
