// The main window's preset, spin-mode and joker operations on a real application object: what
// the career file on disk holds after each, which requests are refused without a save, and the
// joker locks a click keeps or frees (a lock a spin has paid for stays, with its charge).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/constants.h"
#include "core/values.h"
#include "fixtures/app_sandbox.h"

namespace {

using nlohmann::ordered_json;
using namespace quelvar::testing::app;

// Runs the operations on a started application and judges each by three traces: the live state,
// the counter progress.save_seq and the career file on disk. A test sets the state fields
// directly, calls an operation and compares. Where a request should be refused, the test saves
// first, takes the file's bytes and expects them unchanged; an accepted one is expected to raise
// the counter by one. The joker tests rest on three values that have to agree: the charges left,
// the locked slots and the slots a spin has already paid for.
const ordered_json kCar = {{"Type", "car"}, {"ID", "abarth500"}, {"Name", "Abarth"}, {"Author", "Kunos"}};
const ordered_json kTrack = {
    {"Type", "track"}, {"ID", "spa"}, {"ID_layout", "gp"}, {"Name", "Spa"}, {"Author", "Kunos"}};
const ordered_json kWeather = {
    {"Type", "weather"}, {"ID", "3_clear"}, {"Name", "Clear"}, {"Author", "Kunos"}, {"Weather_Type", "15"}};

// gtest builds a new fixture for each test, so no career carries over between tests. Cases looped
// inside one test do share the application, which is why those loops set or restore the flags they
// depend on.
class SpinStateHub : public HubTest {
protected:
    void SetUp() override {
        // Done before the hub starts, so that it comes up with the shipped balance values and
        // texts.
        sandbox.use_shipped_assets({"balance_settings.json", "localization.json"});
        sandbox.start_hub();
        // A career on disk to compare against: a refused request must leave it as it is.
        app().save_tournament();
    }

    // Raw bytes show any difference in the file, even one that would parse to the same values. A
    // save that writes identical content shows only in progress.save_seq.
    std::string career_bytes() const { return sandbox.career_bytes(); }
    ordered_json saved_career() const { return sandbox.saved_career(); }
    // Each preset's run is stored under its own id. The result is a copy, made before the
    // temporary career is destroyed.
    ordered_json saved_preset(const char* preset) const { return saved_career()["preset_progress"][preset]; }

    // A started joker stage on "pro" with the car and the weather drawn: the car's lock paid by
    // the spin that drew it (2 charges of 3 left), the weather not locked yet.
    void joker_stage() {
        auto& a = app();
        a.progress.selected_preset = "pro";
        a.tournament.tournament_started = true;
        a.tournament.spin_mode = "joker";
        a.tournament.remaining_spins = 2;
        // The charge paid for the car is already taken off here. A lock that is not committed
        // reserves one of those left, so the free charges are joker_remaining less the uncommitted
        // locks: 2 - 0 = 2 at this point.
        a.tournament.joker_remaining = 2;
        a.tournament.joker_panel_active = true;
        a.tournament.joker_locked_slots = {"car"};
        // Marks the car's lock as paid for. A click cannot free such a slot, and closing the
        // selection keeps it locked.
        a.tournament.joker_committed_slots = {"car"};
        a.tournament.current_selection = {
            {"car", kCar}, {"track", nullptr}, {"weather", kWeather}, {"sun", nullptr}, {"date", nullptr}};
    }
};

// ---------------------------------------------------------------- the preset

TEST_F(SpinStateHub, APresetChangeKeepsTheRunLeftAndBringsItBackWhenChosenAgain) {
    auto& a = app();
    joker_stage();
    // The weather stands before the car, so the checks below also show that the order of the locks
    // survives the file and the way back.
    a.tournament.joker_locked_slots = {"weather", "car"};
    // The stage is held in vars and not in the tournament state, yet it has to travel with the
    // preset's run: 3 is stored for pro, and amateur starts at 1.
    a.vars.stage.set(3);
    int tab_bar_refreshes = 0;
    a.mode_screens.refresh_mode_tab_bar = [&] { ++tab_bar_refreshes; };
    // Both flags are cleared first, so finding them set afterwards shows that the preset change
    // did it.
    a.mode_screens.custom_tk_knockout_dirty = false;
    a.mode_screens.custom_tk_high_stakes_dirty = false;
    const auto seq = a.progress.save_seq;

    a.select_preset("amateur", true);

    // One save, at the end, with the preset left holding its run as it was.
    EXPECT_EQ(a.progress.save_seq, seq + 1);
    const ordered_json career = saved_career();
    EXPECT_EQ(career["selected_preset"], "amateur");
    // The run left behind is stored under its own id, although the career now names amateur as
    // selected.
    const ordered_json& pro = career["preset_progress"]["pro"];
    EXPECT_EQ(pro["tournament_started"], true);
    EXPECT_EQ(pro["stage"], 3);
    EXPECT_EQ(pro["spin_mode"], "joker");
    EXPECT_EQ(pro["joker_remaining"], 2);
    EXPECT_EQ(pro["joker_locked_slots"], ordered_json({"weather", "car"}));
    EXPECT_EQ(pro["joker_committed_slots"], ordered_json({"car"}));
    EXPECT_EQ(pro["current_selection"]["car"]["ID"], "abarth500");
    // The chosen preset is live: a fresh run with no locks.
    EXPECT_FALSE(a.tournament.tournament_started);
    EXPECT_EQ(a.vars.stage.get(), 1);
    EXPECT_EQ(a.tournament.spin_mode, "triple");
    EXPECT_EQ(a.tournament.joker_locked_slots, ordered_json::array());
    EXPECT_TRUE(a.tournament.current_selection["car"].is_null());
    // The other modes' screens redraw when next shown; the tab bar follows at once, for the
    // preset and again for the competition's user line, which the access refresh rewrites.
    EXPECT_TRUE(a.mode_screens.custom_tk_knockout_dirty);
    EXPECT_TRUE(a.mode_screens.custom_tk_high_stakes_dirty);
    EXPECT_EQ(tab_bar_refreshes, 2);

    // The way back: pro's run must be live again from what was kept, with its lock order, its
    // charges and the committed car.
    a.select_preset("pro");
    EXPECT_TRUE(a.tournament.tournament_started);
    EXPECT_EQ(a.vars.stage.get(), 3);
    EXPECT_EQ(a.tournament.spin_mode, "joker");
    EXPECT_EQ(a.tournament.remaining_spins, 2);
    EXPECT_EQ(a.tournament.joker_remaining, 2);
    EXPECT_EQ(a.tournament.joker_locked_slots, ordered_json({"weather", "car"}));
    EXPECT_EQ(a.tournament.joker_committed_slots, ordered_json({"car"}));
    EXPECT_EQ(a.tournament.current_selection["car"]["ID"], "abarth500");
    // This test never sets the leaderboard mode; it follows the spin mode of the run brought back.
    EXPECT_EQ(a.tournament.selected_leaderboard_mode, "joker");
    EXPECT_EQ(saved_career()["selected_preset"], "pro");
}

TEST_F(SpinStateHub, APresetChangeWaitsForAPendingResultAndARunningSpin) {
    struct Case {
        const char* name;
        bool awaiting_race_result;
        bool spin_animation_active;
    };
    for (const Case& c : {Case{"result pending", true, false}, Case{"spin running", false, true}}) {
        SCOPED_TRACE(c.name);
        auto& a = app();
        a.progress.selected_preset = "pro";
        a.tournament.awaiting_race_result = c.awaiting_race_result;
        a.tournament.spin_animation_active = c.spin_animation_active;
        // Saved once the blocking flag is set, so the file already matches the live state and a
        // later difference can only come from the request.
        a.save_tournament();
        const std::string before = career_bytes();

        a.select_preset("beginner");
        EXPECT_EQ(a.progress.selected_preset, "pro");
        EXPECT_EQ(career_bytes(), before);
        // The next case uses the same application. A result left pending would refuse the
        // running-spin case too and hide what that case is about.
        a.tournament.awaiting_race_result = false;
        a.tournament.spin_animation_active = false;
    }
}

// ---------------------------------------------------------------- the spin mode

TEST_F(SpinStateHub, ASpinModeChangeRestartsTheStageWithTheModesSpinsAndCharges) {
    auto& a = app();
    a.progress.selected_preset = "amateur";
    a.tournament.spin_mode = "triple";
    // A half-used stage: one spin left and two slots drawn. The change must not carry any of this
    // over.
    a.tournament.remaining_spins = 1;
    a.tournament.current_selection = {
        {"car", kCar}, {"track", kTrack}, {"weather", nullptr}, {"sun", nullptr}, {"date", nullptr}};
    const auto seq = a.progress.save_seq;

    a.select_spin_mode("joker");
    EXPECT_EQ(a.progress.save_seq, seq + 1);
    EXPECT_EQ(a.tournament.spin_mode, "joker");
    EXPECT_EQ(a.tournament.selected_leaderboard_mode, "joker");
    // Joker mode brings its own 3 spins and 3 charges, replacing the single spin that was left.
    EXPECT_EQ(a.tournament.remaining_spins, 3);
    EXPECT_EQ(a.tournament.joker_remaining, 3);
    EXPECT_TRUE(a.tournament.current_selection["car"].is_null());
    EXPECT_TRUE(a.tournament.current_selection["track"].is_null());
    const ordered_json amateur = saved_preset("amateur");
    EXPECT_EQ(amateur["spin_mode"], "joker");
    EXPECT_EQ(amateur["joker_remaining"], 3);

    // The second change goes the other way: single mode has 1 spin and no charges, so the 3
    // charges just given must go back to 0.
    a.select_spin_mode("single");
    EXPECT_EQ(a.tournament.remaining_spins, 1);
    EXPECT_EQ(a.tournament.joker_remaining, 0);
    EXPECT_EQ(saved_preset("amateur")["spin_mode"], "single");
}

TEST_F(SpinStateHub, ASpinModeRequestThatCannotApplySavesNothing) {
    struct Case {
        const char* name;
        bool tournament_started;
        bool awaiting_race_result;
        const char* selected_preset;
        const char* mode;  // requested over "triple"
    };
    for (const Case& c : {Case{"tournament started", true, false, "pro", "joker"},
                          Case{"result pending", false, true, "pro", "joker"},
                          Case{"no preset", false, false, "", "joker"},
                          Case{"mode in force", false, false, "pro", "triple"}}) {
        SCOPED_TRACE(c.name);
        auto& a = app();
        a.tournament.tournament_started = c.tournament_started;
        a.tournament.awaiting_race_result = c.awaiting_race_result;
        a.tournament.spin_mode = "triple";
        a.tournament.remaining_spins = 2;
        // A restart of the stage would empty this slot, so it reveals one even when the requested
        // mode is the mode already in force.
        a.tournament.current_selection["car"] = kCar;
        a.progress.selected_preset = "pro";
        a.save_tournament();
        // Replaced only after the save, so the file holds the run under pro in each case and just
        // the live selection is missing in the "no preset" case.
        a.progress.selected_preset = c.selected_preset;
        const std::string before = career_bytes();

        a.select_spin_mode(c.mode);
        EXPECT_EQ(a.tournament.spin_mode, "triple");
        EXPECT_EQ(a.tournament.remaining_spins, 2);
        EXPECT_EQ(a.tournament.current_selection["car"]["ID"], "abarth500");
        EXPECT_EQ(career_bytes(), before);
        // Cleared for the next case; a started tournament left over would refuse it before its own
        // reason came into play.
        a.tournament.tournament_started = false;
        a.tournament.awaiting_race_result = false;
    }
}

// ---------------------------------------------------------------- the joker selection

TEST_F(SpinStateHub, ASlotASpinPaidForStaysLockedAndItsChargeSpent) {
    auto& a = app();
    joker_stage();
    a.save_tournament();
    const std::string before = career_bytes();
    const auto free_charges = a.get_joker_available_count();
    ASSERT_EQ(free_charges, 2);

    // The car is among the committed slots, so this click must neither free the lock nor give back
    // its charge, and nothing is saved.
    a.toggle_save_slot("Car");
    EXPECT_EQ(a.tournament.joker_locked_slots, ordered_json({"car"}));
    EXPECT_EQ(a.get_joker_available_count(), free_charges);
    EXPECT_EQ(a.tournament.joker_remaining, 2);
    EXPECT_EQ(career_bytes(), before);
}

TEST_F(SpinStateHub, AClickOnASlotLocksOrFreesItAndSavesWhateverTheCharges) {
    auto& a = app();
    joker_stage();
    // A lambda so that the counter is read afresh at each use; seq keeps the value from before a
    // click.
    const auto saves = [&] { return a.progress.save_seq; };

    // A drawn slot is locked, reserving a charge; the career keeps the lock.
    auto seq = saves();
    a.toggle_save_slot("Weather");
    EXPECT_EQ(a.tournament.joker_locked_slots, ordered_json({"car", "weather"}));
    // The weather's lock is not paid for yet, so it reserves one: 2 charges left less 1
    // uncommitted lock gives 1 free.
    EXPECT_EQ(a.get_joker_available_count(), 1);
    EXPECT_EQ(saves(), seq + 1);
    EXPECT_EQ(saved_preset("pro")["joker_locked_slots"], ordered_json({"car", "weather"}));

    // With no charge free a further slot stays unlocked, and the click still saves.
    a.tournament.joker_remaining = 1;
    // The track is drawn so that only the charge is lacking: 1 left less the weather's reservation
    // gives 0 free.
    a.tournament.current_selection["track"] = kTrack;
    seq = saves();
    a.toggle_save_slot("Track");
    EXPECT_EQ(a.tournament.joker_locked_slots, ordered_json({"car", "weather"}));
    EXPECT_EQ(saves(), seq + 1);

    // An uncommitted lock is freed even with no charge to spare.
    a.toggle_save_slot("Weather");
    // The car remains because it is committed; the weather was only reserved and could go.
    EXPECT_EQ(a.tournament.joker_locked_slots, ordered_json({"car"}));
    EXPECT_EQ(saved_preset("pro")["joker_locked_slots"], ordered_json({"car"}));

    // A slot not drawn yet, a name that is no slot, and a closed selection change nothing.
    a.save_tournament();
    const std::string before = career_bytes();
    a.toggle_save_slot("Time");
    a.toggle_save_slot("Tyres");
    // The track is drawn and the weather's charge is free again, so only the closed selection can
    // stop the next click.
    a.tournament.joker_panel_active = false;
    a.toggle_save_slot("Track");
    EXPECT_EQ(a.tournament.joker_locked_slots, ordered_json({"car"}));
    EXPECT_EQ(career_bytes(), before);
}

TEST_F(SpinStateHub, TheJokerButtonOpensTheSelectionAndClosingItDropsTheLocksNoSpinPaidFor) {
    auto& a = app();
    joker_stage();
    // Starts closed, so that the first press opens the selection and the second one closes it. The
    // car's paid lock is there throughout.
    a.tournament.joker_panel_active = false;
    a.tournament.current_selection["track"] = kTrack;

    const auto seq = a.progress.save_seq;
    a.activate_joker();
    EXPECT_TRUE(a.tournament.joker_panel_active);
    EXPECT_EQ(a.progress.save_seq, seq + 1);
    a.toggle_save_slot("Track");
    a.toggle_save_slot("Weather");
    ASSERT_EQ(a.tournament.joker_locked_slots, ordered_json({"car", "track", "weather"}));

    // Closed again without a spin: the car, paid for, stays; the two reserved charges are free.
    a.tournament.joker_committed_slots = {"weather", "car"};
    a.tournament.joker_locked_slots = {"track", "car", "weather"};
    // Closing keeps the locked slots that are also committed. Both the car and the weather count
    // as paid for by now, so only the track is dropped, and the result reads car, weather although
    // the committed list has them the other way round.
    a.activate_joker();
    EXPECT_FALSE(a.tournament.joker_panel_active);
    EXPECT_EQ(a.tournament.joker_locked_slots, ordered_json({"car", "weather"}));
    EXPECT_EQ(saved_preset("pro")["joker_locked_slots"], ordered_json({"car", "weather"}));
}

TEST_F(SpinStateHub, TheJokerButtonDoesNothingOutsideJokerModeWithoutAChargeOrWithoutASpin) {
    struct Case {
        const char* name;
        const char* spin_mode;
        int joker_remaining;
        int remaining_spins;
    };
    // With the car's lock uncommitted, 1 charge left means 1 - 1 = 0 free, so the second case is
    // refused although joker_remaining is not zero. The other two have 2 - 1 = 1 free, which
    // leaves the mode or the missing spin as the only reason.
    for (const Case& c : {Case{"triple mode", "triple", 2, 2}, Case{"no free charge", "joker", 1, 2},
                          Case{"no spin left", "joker", 2, 0}}) {
        SCOPED_TRACE(c.name);
        auto& a = app();
        joker_stage();
        a.tournament.joker_panel_active = false;
        a.tournament.joker_committed_slots = ordered_json::array();  // the car's lock still holds a charge
        a.tournament.spin_mode = c.spin_mode;
        a.tournament.joker_remaining = c.joker_remaining;
        a.tournament.remaining_spins = c.remaining_spins;
        // Saved in the refused state itself, so a press that did anything and saved would change
        // the file.
        a.save_tournament();
        const std::string before = career_bytes();

        a.activate_joker();
        EXPECT_FALSE(a.tournament.joker_panel_active);
        EXPECT_EQ(career_bytes(), before);
    }
}

// ---------------------------------------------------------------- the end of a tournament and of a stage

TEST_F(SpinStateHub, TheEndOfATournamentKeepsAValidSpinModeAndSavesNothing) {
    // Co-op takes its number of spins from the balance settings instead of the spin mode. A value
    // that cannot be read as an integer counts as 3.
    const auto coop_charges = [this] {
        return quelvar::values::to_int(app().get_balance_value("COOP_SPIN_CHARGES")).value_or(3);
    };
    struct Case {
        const char* name;
        bool coop;
        const char* spin_mode;
        const char* mode_after;
        int joker_after;
    };
    // Solo play keeps a mode it knows and refills it, so joker gets its 3 charges back. The
    // unknown "double" falls back to triple, and co-op turns joker into triple without charges.
    for (const Case& c : {Case{"solo single", false, "single", "single", 0}, Case{"solo joker", false, "joker", "joker", 3},
                          Case{"solo unknown mode", false, "double", "triple", 0},
                          Case{"co-op joker", true, "joker", "triple", 0}}) {
        SCOPED_TRACE(c.name);
        auto& a = app();
        // Set up again for each case, because the previous clear_spin_state emptied the locks, the
        // draw and the open selection that this one has to clear.
        joker_stage();
        a.coop.coop_mode_active = c.coop;
        a.tournament.spin_mode = c.spin_mode;
        // Spins and charges start at zero, so the numbers expected below can only come from the
        // refill.
        a.tournament.remaining_spins = 0;
        a.tournament.joker_remaining = 0;
        const auto seq = a.progress.save_seq;

        a.clear_spin_state();
        EXPECT_EQ(a.tournament.spin_mode, c.mode_after);
        // find_spin_mode returns a pointer that is used here unchecked, so mode_after has to name
        // a mode in the table.
        const int spins = c.coop ? static_cast<int>(coop_charges())
                                 : static_cast<int>(quelvar::config::find_spin_mode(c.mode_after)->max_spins);
        EXPECT_EQ(a.tournament.remaining_spins, spins);
        EXPECT_EQ(a.tournament.joker_remaining, c.joker_after);
        EXPECT_FALSE(a.tournament.joker_panel_active);
        EXPECT_EQ(a.tournament.joker_locked_slots, ordered_json::array());
        EXPECT_EQ(a.tournament.joker_committed_slots, ordered_json::array());
        // The clearing stays in memory: the counter does not move, and the file keeps its old
        // state until something else saves.
        EXPECT_EQ(a.progress.save_seq, seq);
        a.coop.coop_mode_active = false;
    }
}

TEST_F(SpinStateHub, ANewStageKeepsTheTournamentsChargesAndEmptiesTheDraw) {
    auto& a = app();
    joker_stage();
    // No spins are left, so the 3 expected next shows the refill. The 2 charges are carried on
    // from stage to stage, whereas clear_spin_state would put them back to 3.
    a.tournament.remaining_spins = 0;
    a.reset_stage_spins();
    EXPECT_EQ(a.tournament.remaining_spins, 3);
    EXPECT_EQ(a.tournament.joker_remaining, 2);
    EXPECT_FALSE(a.tournament.joker_panel_active);
    EXPECT_EQ(a.tournament.joker_locked_slots, ordered_json::array());
    EXPECT_EQ(a.tournament.joker_committed_slots, ordered_json::array());
    // The slot's key is added to the message, since the five checks would otherwise look alike on
    // failure.
    for (const char* key : {"car", "track", "weather", "sun", "date"}) EXPECT_TRUE(a.tournament.current_selection[key].is_null()) << key;

    // Without a spin mode the spins left stay as they are.
    joker_stage();
    // With an empty mode there is no maximum to refill from, so the 2 spins set next must stay.
    // The draw and the locks are emptied all the same, which is why joker_stage had to fill them
    // again first.
    a.tournament.spin_mode.clear();
    a.tournament.remaining_spins = 2;
    a.reset_stage_spins();
    EXPECT_EQ(a.tournament.remaining_spins, 2);
    EXPECT_TRUE(a.tournament.current_selection["car"].is_null());
    EXPECT_EQ(a.tournament.joker_locked_slots, ordered_json::array());
}

}  // namespace
