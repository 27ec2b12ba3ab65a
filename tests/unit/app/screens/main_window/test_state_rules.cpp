// The preset, spin-mode and joker operations' decisions, the side panel's switch, the
// leaderboard views and the weather mode.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/screens/main_window/state_rules.h"
#include "services/selection/spin_rules.h"

namespace quelvar::testing::state_rules_test {

namespace mw = ::quelvar::app::main_window;
using nlohmann::ordered_json;

// Checks the main window's decision functions by passing them plain values and comparing what they
// return, with no window or application object involved. Table-driven tests walk rows of a name,
// an input and an expected result, so a new rule is usually covered by one more row. The joker
// tests share a helper that builds a stage with a partly drawn selection, and rows then alter one
// respect of it. Refusals come back in different shapes: a bool, an empty optional, an action of
// nothing, or a default-built change.
TEST(PresetSwitch, WaitsForAPendingResultAndASpin) {
    EXPECT_FALSE(mw::select_preset_refused(false, false));
    EXPECT_TRUE(mw::select_preset_refused(true, false));
    EXPECT_TRUE(mw::select_preset_refused(false, true));
}

// The refusing rows differ from the first, accepted row in a single input, so each shows that this
// input alone blocks the change. Keep that when adding rows; two altered inputs would hide which
// one refused.
TEST(SpinMode, ChangesOnlyBeforeTheTournamentAndOnlyToAnotherMode) {
    struct Case {
        const char* name;
        mw::SpinModeChoice choice;
        // An empty optional means no change at all, which is different from a change that carries
        // 0 charges, as joker to triple does.
        std::optional<mw::SpinModeChange> expected;
    };
    const std::vector<Case> cases = {
        {"triple to joker: the charges", {false, false, "pro", "triple", "joker", 3}, mw::SpinModeChange{"joker", "joker", 3}},
        {"joker to triple: none", {false, false, "pro", "joker", "triple", 3}, mw::SpinModeChange{"triple", "triple", 0}},
        {"from no mode", {false, false, "pro", "", "single", 3}, mw::SpinModeChange{"single", "single", 0}},
        {"the mode in force: nothing, nothing saved", {false, false, "pro", "joker", "joker", 3}, std::nullopt},
        {"a started tournament", {false, true, "pro", "triple", "joker", 3}, std::nullopt},
        {"a pending result", {true, false, "pro", "triple", "joker", 3}, std::nullopt},
        {"no preset", {false, false, "", "triple", "joker", 3}, std::nullopt},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message. EXPECT_EQ does not stop the loop, so the later rows
        // still run.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mw::select_spin_mode_change(c.choice), c.expected);
    }
}

// Co-op is decided before the spin mode: the first row holds "joker" with 3 joker charges, yet
// ends as triple with the 4 co-op charges and no joker charges. Outside co-op the joker run takes
// its 3 charges as both spins and charges, while single gives 1 spin and no charges.
TEST(SpinMode, ClearedAtTheEndOfATournament) {
    // co-op, spin mode, spins left, co-op charges, joker charges
    struct Case {
        const char* name;
        mw::SpinCountersState state;
        mw::SpinCounters expected;
    };
    const std::vector<Case> cases = {
        {"co-op plays triple on its own charges", {true, "joker", 0, 4, 3}, {"triple", 4, 0}},
        {"a joker run keeps joker and refills", {false, "joker", 0, 4, 3}, {"joker", 3, 3}},
        {"single", {false, "single", 0, 4, 3}, {"single", 1, 0}},
        {"a mode that is none falls back to triple", {false, "quad", 0, 4, 3}, {"triple", 3, 0}},
        {"no mode", {false, "", 0, 4, 3}, {"triple", 3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mw::cleared_spin_state(c.state), c.expected);
    }
}

// An empty mode is treated differently here than when a tournament is cleared: the count of 2
// stays as it is, instead of falling back to triple's 3. In co-op the mode is ignored, so "single"
// still gives the 4 co-op charges.
TEST(SpinMode, AStagesSpinsComeFromCoopOrTheMode) {
    struct Case {
        const char* name;
        mw::SpinCountersState state;
        std::int64_t expected;
    };
    const std::vector<Case> cases = {
        {"co-op charges", {true, "single", 0, 4, 3}, 4},
        {"the mode's spins", {false, "triple", 1, 4, 3}, 3},
        {"no mode leaves the count", {false, "", 2, 4, 3}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mw::reset_stage_spin_count(c.state), c.expected);
    }
}

// Builds a stage in joker mode that passes the other conditions, so a test need set only what it
// is about. The locked list holds the slots now locked, the committed list those a spin has
// already paid for; a lock in the first but not the second uses up a free charge.
mw::JokerState joker_stage(int joker_remaining, ordered_json locked, ordered_json committed,
                           bool panel_active = true) {
    mw::JokerState state;
    state.spin_mode = "joker";
    state.joker_panel_active = panel_active;
    state.joker_remaining = joker_remaining;
    state.remaining_spins = 2;
    state.joker_locked_slots = std::move(locked);
    state.joker_committed_slots = std::move(committed);
    // Time, weather and track are drawn; car and date are present but null, which counts as not
    // drawn. The time is a plain string, while weather and track are objects with an ID.
    state.current_selection = {{"sun", "14:30"}, {"weather", {{"ID", "clear"}}}, {"track", {{"ID", "imola"}}},
                               {"car", nullptr}, {"date", nullptr}};
    return state;
}

TEST(JokerPanel, OpensWithAFreeChargeAndASpinAndClosesDroppingUnpaidLocks) {
    using Action = mw::JokerPanelAction;
    // An explicit empty array, because a default-built JSON value is null and would not compare
    // equal to an empty list.
    const ordered_json none = ordered_json::array();
    struct Case {
        const char* name;
        mw::JokerState state;
        mw::JokerPanelChange expected;
    };
    // In the second row the one remaining charge is taken by the unpaid track lock, leaving 1 - 1
    // = 0 free. In the third, sun is unpaid and dropped, and the rest follow the locked list's
    // order, car then track, not the paid list's.
    std::vector<Case> cases = {
        {"opens", joker_stage(2, none, none, false), {Action::open, none}},
        {"no charge free", joker_stage(1, {"track"}, none, false), {Action::nothing, none}},
        {"close keeps the paid locks in their order",
         joker_stage(3, {"car", "sun", "track"}, {"track", "car"}), {Action::close, {"car", "track"}}},
        {"close without a paid list keeps none", joker_stage(3, {"sun"}, nullptr), {Action::close, none}},
    };
    // Same state as the row that opens, apart from the field changed on the next line. That edit
    // goes through back(), so it must come before another row is pushed.
    cases.push_back({"no spin left", joker_stage(2, none, none, false), {Action::nothing, none}});
    cases.back().state.remaining_spins = 0;
    cases.push_back({"outside the joker mode", joker_stage(2, none, none, false), {Action::nothing, none}});
    cases.back().state.spin_mode = "triple";
    // The panel is open here, so without the pending result this press would close it.
    cases.push_back({"a pending result", joker_stage(2, {"sun"}, none), {Action::nothing, none}});
    cases.back().state.awaiting_race_result = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mw::activate_joker_change(c.state), c.expected);
    }
}

// The click names a slot by its label, and the lists hold its key: "Time" stands for "sun",
// "Track" for "track". A new lock goes to the end of the list. When no charge is free the list
// comes back unchanged, but under its own action, so the caller can tell it from an ignored click.
TEST(JokerSlots, ClicksLockAndUnlockDrawnSlots) {
    using Action = mw::SlotToggleAction;
    const ordered_json none = ordered_json::array();
    struct Case {
        const char* name;
        mw::JokerState state;
        std::string slot;
        mw::SlotToggleChange expected;
    };
    std::vector<Case> cases = {
        {"a drawn slot locks", joker_stage(2, {"sun"}, none), "Track", {Action::lock, {"sun", "track"}}},
        {"a locked slot unlocks", joker_stage(2, {"sun", "track"}, none), "Time", {Action::unlock, {"track"}}},
        {"unlocking needs no free charge", joker_stage(1, {"sun"}, none), "Time", {Action::unlock, none}},
        {"no charge free: nothing locked, still saved", joker_stage(1, {"sun"}, none), "Weather",
         {Action::no_charge, {"sun"}}},
        {"a slot not drawn yet", joker_stage(2, none, none), "Car", {Action::nothing, none}},
        {"a slot the selection lacks", joker_stage(2, none, none), "Car", {Action::nothing, none}},
        {"an unknown slot", joker_stage(2, none, none), "Tyres", {Action::nothing, none}},
        {"the selection closed", joker_stage(2, none, none, false), "Track", {Action::nothing, none}},
    };
    // Index 5 is the row about a slot the selection lacks. Erasing the key makes it differ from
    // the row before, where car is present but null; inserting a row above it means moving this
    // index.
    cases[5].state.current_selection.erase("car");
    cases.push_back({"a pending result", joker_stage(2, none, none), "Track", {Action::nothing, none}});
    cases.back().state.awaiting_race_result = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mw::toggle_save_slot_change(c.state, c.slot), c.expected);
    }
}

// A spin has paid for the Track lock; unlocking it would lose that charge, since the next spin
// copies the locks into the paid list. The click is refused and the count of free charges stays.
TEST(JokerSlots, ASlotASpinPaidForStaysKept) {
    const mw::JokerState state = joker_stage(2, {"track"}, {"track"});
    // Track is both locked and paid for, so no lock is pending and 2 - 0 = 2 charges are free. The
    // refusal below therefore can't come from a lack of charges.
    const auto free_before =
        ::quelvar::selection::joker_available_count(2, ::quelvar::selection::pending_joker_lock_count(state.joker_locked_slots,
                                                                                state.joker_committed_slots));
    const mw::SlotToggleChange change = mw::toggle_save_slot_change(state, "Track");
    EXPECT_EQ(change.action, mw::SlotToggleAction::nothing);
    EXPECT_EQ(free_before, 2);
    // The paid lock still counts, so another slot can take one of the two free charges.
    EXPECT_EQ(mw::toggle_save_slot_change(state, "Weather"),
              (mw::SlotToggleChange{mw::SlotToggleAction::lock, {"track", "weather"}}));
}

// Both views travel together and one of them flips: the first in solo play, the second in co-op.
// The other must come back untouched, which is why the rows compare the pair.
TEST(SidePanel, TheSwitchFlipsTheCurrentPlaysView) {
    struct Case {
        const char* name;
        mw::SidePanelModes modes;
        bool coop;
        bool spinning;
        std::optional<mw::SidePanelModes> expected;
    };
    const std::vector<Case> cases = {
        {"solo: leaderboard to score table", {"leaderboard", "session"}, false, false,
         mw::SidePanelModes{"score_table", "session"}},
        {"solo: back", {"score_table", "session"}, false, false, mw::SidePanelModes{"leaderboard", "session"}},
        {"co-op: session to all time", {"leaderboard", "session"}, true, false,
         mw::SidePanelModes{"leaderboard", "all_time"}},
        {"co-op: anything else to session", {"leaderboard", "weird"}, true, false,
         mw::SidePanelModes{"leaderboard", "session"}},
        {"during a spin nothing", {"leaderboard", "session"}, false, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mw::toggled_side_panel_modes(c.modes, c.coop, c.spinning), c.expected);
    }
}

// The run's mode wins only while a run is started and has a mode; otherwise the shown view is
// kept. Whichever is chosen, an unknown name such as "quad" or "weird" becomes triple.
TEST(Leaderboards, TheLocalViewFollowsARunningTournament) {
    struct Case {
        const char* name;
        bool started;
        std::string spin_mode;
        std::string shown;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"a running joker run", true, "joker", "single", "joker"},
        {"a run without a spin mode keeps the view", true, "", "single", "single"},
        {"a running run in a mode that is none", true, "quad", "single", "triple"},
        {"no run: the view stays", false, "joker", "single", "single"},
        {"no run, a view that is none", false, "joker", "weird", "triple"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mw::synced_leaderboard_mode(c.started, c.spin_mode, c.shown), c.expected);
    }
    // The names are matched exactly, so "All" is not "all". The view is streamed into the message
    // because these loops have no trace.
    for (const char* view : {"all", "trusted"}) EXPECT_TRUE(mw::is_competition_leaderboard_view(view)) << view;
    for (const char* view : {"", "All", "mine"}) EXPECT_FALSE(mw::is_competition_leaderboard_view(view)) << view;
}

// The two flags are a running spin and the mod's presence. An applied mode's text key is
// "weather_mode_" followed by the mode; the fall-back to default leaves the key empty, and a spin
// yields a default-built change.
TEST(WeatherMode, NeedsTheModAndNoSpin) {
    using Action = mw::WeatherModeAction;
    struct Case {
        const char* name;
        mw::WeatherModeChoice choice;
        mw::WeatherModeChange expected;
    };
    const std::vector<Case> cases = {
        {"with the mod", {false, true, "pure_lcs"}, {Action::apply, "pure_lcs", "weather_mode_pure_lcs"}},
        {"back to the stock weather", {false, true, "default"}, {Action::apply, "default", "weather_mode_default"}},
        {"without the mod the stock weather stays", {false, false, "pure"}, {Action::fall_back_to_default, "default", ""}},
        {"during a spin", {true, true, "pure"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mw::select_weather_mode_change(c.choice), c.expected);
    }
}

}  // namespace quelvar::testing::state_rules_test
