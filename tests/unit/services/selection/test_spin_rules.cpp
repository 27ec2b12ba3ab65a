// The spin's rules: the silent gates in their order, the locks a spin keeps and the slots it
// reveals, what a run avoids, what the locks cost, and the reveal's texts and timing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/selection/spin_rules.h"

namespace selection = quelvar::selection;
using selection::ordered_json;
using Strings = std::vector<std::string>;

// Each case starts from a state that may spin and changes it, so the refusal can be traced to that
// change. Two kinds of refusal are kept apart: the state doesn't allow a spin now, or no spins are
// left, which covers counts below zero as well.
TEST(SpinRules, TheSilentGatesRefuseInTheirOrder) {
    // The values are set by position, so reordering the fields of the state would silently change
    // what several of these equal-looking flags mean.
    const selection::SpinGateState ready{true, false, false, "triple", false, 2};
    struct Case {
        const char* label;
        // A plain function pointer is enough because none of the lambdas captures anything.
        void (*change)(selection::SpinGateState&);
        selection::SpinGate gate;
    };
    const std::vector<Case> cases = {
        {"ready", [](selection::SpinGateState&) {}, selection::SpinGate::open},
        {"not started", [](selection::SpinGateState& s) { s.tournament_started = false; },
         selection::SpinGate::not_now},
        {"no cars", [](selection::SpinGateState& s) { s.car_list_empty = true; }, selection::SpinGate::not_now},
        {"result awaited", [](selection::SpinGateState& s) { s.awaiting_race_result = true; },
         selection::SpinGate::not_now},
        {"no spin mode", [](selection::SpinGateState& s) { s.spin_mode.clear(); }, selection::SpinGate::not_now},
        {"reveal running", [](selection::SpinGateState& s) { s.spin_animation_active = true; },
         selection::SpinGate::not_now},
        {"no spins", [](selection::SpinGateState& s) { s.remaining_spins = 0; }, selection::SpinGate::no_spins_left},
        {"spins below zero", [](selection::SpinGateState& s) { s.remaining_spins = -1; },
         selection::SpinGate::no_spins_left},
        // The state gates come first: a running reveal is refused as such even with no spins left.
        {"reveal running and no spins",
         [](selection::SpinGateState& s) {
             // Either change alone would refuse the spin with a different gate, so setting both
             // shows which check runs first.
             s.spin_animation_active = true;
             s.remaining_spins = 0;
         },
         selection::SpinGate::not_now},
    };
    for (const auto& c : cases) {
        // The copy is taken afresh for each case so that no change carries over into the next.
        selection::SpinGateState state = ready;
        c.change(state);
        EXPECT_EQ(selection::check_spin_gates(state), c.gate) << c.label;
    }
}

// Locks are stored under selection keys and slots are revealed under display names, with "sun"
// standing for "Time". The locks keep their stored order, while the reveal order is fixed: locking
// car and then sun leaves Weather before Track.
TEST(SpinRules, OnlyAJokerSpinKeepsLocksAndTheOtherSlotsAreRevealedInOrder) {
    struct Case {
        const char* mode;
        ordered_json locked;
        Strings locks;
        Strings revealed;
    };
    // Entries that aren't text are dropped one by one, so a list of "track", 7 and null still
    // locks the track. A bare text in place of a list locks nothing, and outside joker mode even a
    // valid list is ignored.
    const std::vector<Case> cases = {
        {"single", {"sun", "car"}, {}, {"Time", "Weather", "Track", "Car"}},
        {"triple", {"weather"}, {}, {"Time", "Weather", "Track", "Car"}},
        {"joker", ordered_json::array(), {}, {"Time", "Weather", "Track", "Car"}},
        {"joker", {"car", "sun"}, {"car", "sun"}, {"Weather", "Track"}},
        {"joker", {"sun", "weather", "track"}, {"sun", "weather", "track"}, {"Car"}},
        {"joker", {"track", 7, nullptr}, {"track"}, {"Time", "Weather", "Car"}},
        {"joker", "sun", {}, {"Time", "Weather", "Track", "Car"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.locked.dump());
        const Strings locks = selection::spin_locks(c.mode, c.locked);
        EXPECT_EQ(locks, c.locks);
        EXPECT_EQ(selection::pending_reveal_slots(locks), c.revealed);
    }
    // With every slot locked there is nothing left to reveal, and the result is an empty list.
    EXPECT_TRUE(selection::pending_reveal_slots({"sun", "weather", "track", "car"}).empty());
}

// The two sources are never mixed: an organizer without a session avoids nothing and does not fall
// back on the raced stages.
TEST(SpinRules, AnOrganizerAvoidsTheSessionsStagesAndEveryoneElseTheRacedStages) {
    const ordered_json coop = {{"stage_tracks", {"spa", "monza"}}, {"stage_cars", {"abarth500"}}};
    // The track and the car of a record are read independently. The third record has an empty
    // track but still adds bmw_m3, and the last adds imola despite its null car. Repeats are kept,
    // which is why the expected lists hold imola twice and bmw_m3 twice.
    const ordered_json raced = ordered_json::parse(R"([
        {"track_id": "imola", "car_id": "bmw_m3"},
        "not a record",
        {"track_id": "", "car_id": "bmw_m3"},
        {"car_id": "lotus_49"},
        {"track_id": "imola", "car_id": null}
    ])");
    struct Case {
        const char* label;
        bool organizer;
        ordered_json coop_progress;
        selection::SpinExclusions expected;
    };
    const std::vector<Case> cases = {
        {"organizer", true, coop, {{"spa", "monza"}, {"abarth500"}}},
        {"organizer without a session", true, nullptr, {}},
        {"organizer with a list missing", true, {{"stage_tracks", {"spa"}}}, {{"spa"}, {}}},
        {"participant or solo", false, coop, {{"imola", "imola"}, {"bmw_m3", "bmw_m3", "lotus_49"}}},
    };
    for (const auto& c : cases) {
        // The raced records are passed in every case, so the organizer rows also show that they
        // are ignored there.
        EXPECT_EQ(selection::spin_exclusions(c.organizer, c.coop_progress, raced), c.expected) << c.label;
    }
}

// The price is the number of locks not yet in the committed list, and paying replaces that list
// with the current locks. When nothing is pending the list is left alone, which is how an unlocked
// slot keeps its paid status.
TEST(SpinRules, ALockCostsOneChargeOnceAtTheEndOfTheFirstSpinThatKeptIt) {
    struct Case {
        const char* label;
        const char* mode;
        int remaining;
        ordered_json locked;
        ordered_json committed;
        std::int64_t pending;
        int remaining_after;
        ordered_json committed_after;
    };
    // An explicit empty array is used because an empty pair of braces would make a JSON null,
    // which does not compare equal to an empty list.
    const ordered_json none = ordered_json::array();
    // With one charge and two new locks the cost is 2, yet the remainder stops at 0 and both locks
    // still count as paid. When track is locked after weather and car were paid, one charge goes
    // (2 - 1 = 1) and the list becomes track alone, so locking weather again later would cost
    // anew.
    const std::vector<Case> cases = {
        {"two new locks", "joker", 3, {"sun", "car"}, none, 2, 1, {"sun", "car"}},
        {"more locks than charges", "joker", 1, {"sun", "car"}, none, 2, 0, {"sun", "car"}},
        {"already paid", "joker", 2, {"sun"}, {"sun"}, 0, 2, {"sun"}},
        {"one new beside a paid one", "joker", 2, {"sun", "track"}, {"sun"}, 1, 1, {"sun", "track"}},
        // A paid lock that was unlocked stays paid until a spin pays for another lock without it.
        {"paid, unlocked, locked again", "joker", 1, {"weather"}, {"weather", "car"}, 0, 1, {"weather", "car"}},
        {"a new lock drops the unlocked paid one", "joker", 2, {"track"}, {"weather", "car"}, 1, 1, {"track"}},
        {"no locks", "joker", 3, none, {"car"}, 0, 3, {"car"}},
        {"locks outside joker mode", "triple", 3, {"sun"}, none, 1, 3, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The count takes no mode, so the last case has one lock pending under "triple"; it is the
        // payment that looks at the mode and leaves charges and list as they were.
        EXPECT_EQ(selection::pending_joker_lock_count(c.locked, c.committed), c.pending);
        const selection::JokerPayment paid = selection::pay_joker_locks(c.mode, c.remaining, c.locked, c.committed);
        EXPECT_EQ(paid.joker_remaining, c.remaining_after);
        EXPECT_EQ(paid.joker_committed_slots, c.committed_after);
    }
}

// Matching is by exact text: case counts, and the number 1 does not match "1". The braces around
// "car" and true build an object with that key, so a plain key lookup would wrongly find it.
TEST(SpinRules, AJokerListHoldsOnlyItsOwnTextKeys) {
    EXPECT_TRUE(selection::joker_list_holds({"car", "sun"}, "sun"));
    EXPECT_FALSE(selection::joker_list_holds({"car"}, "Car"));
    EXPECT_FALSE(selection::joker_list_holds({1, nullptr}, "1"));
    EXPECT_FALSE(selection::joker_list_holds({{"car", true}}, "car")) << "a record is no list";
    EXPECT_FALSE(selection::joker_list_holds("car", "car"));
}

// More pending locks than charges is a reachable state, as in 1 - 2, and must show as 0. Lists
// that are null count as empty.
TEST(SpinRules, TheAvailableChargesNeverGoBelowZero) {
    EXPECT_EQ(selection::joker_available_count(3, 1), 2);
    EXPECT_EQ(selection::joker_available_count(1, 2), 0);
    EXPECT_EQ(selection::pending_joker_lock_count(nullptr, nullptr), 0);
}

TEST(SpinRules, ARevealedSlotShowsItsTimeOrRowNameElseTheSlotName) {
    // The weather has an ID but no name, and the car is a bare text instead of a record; both fall
    // back to the slot's name and not to the ID or the text.
    const ordered_json drawn = {{"sun", "14:30"},
                                {"weather", {{"ID", "3_clear"}}},
                                {"track", {{"ID", "spa"}, {"Name", "Spa"}}},
                                {"car", "abarth500"}};
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Time", "14:30"}, {"Weather", "Weather"}, {"Track", "Spa"}, {"Car", "Car"}, {"Lap", "Lap"}};
    for (const auto& [slot, text] : cases) EXPECT_EQ(selection::reveal_result_text(slot, drawn), text) << slot;
    EXPECT_EQ(selection::reveal_result_text("Time", ordered_json::object()), "Time");
}

// Names come in list order with repeats kept, so a name listed twice flickers twice. Rows with an
// empty or missing name are left out, which turns the five weather rows into three names.
TEST(SpinRules, ASpinningSlotFlickersThroughTheWholeLoadedList) {
    const ordered_json pool = {
        {"weather", {{{"Name", "Clear"}}, {{"Name", ""}}, {{"ID", "x"}}, {{"Name", "Clear"}}, {{"Name", "Rain"}}}},
        {"car", ordered_json::array()}};
    EXPECT_EQ(selection::slot_animation_names("Weather", pool), (Strings{"Clear", "Clear", "Rain"}));
    // An empty list, a key missing from the pool and an unknown slot all give no names instead of
    // an error.
    EXPECT_TRUE(selection::slot_animation_names("Car", pool).empty());
    EXPECT_TRUE(selection::slot_animation_names("Track", pool).empty());
    EXPECT_TRUE(selection::slot_animation_names("Lap", pool).empty());
    // The times don't come from the pool, which has no entry for them: they are the minutes of a
    // day, 24 x 60 = 1440.
    const Strings times = selection::slot_animation_names("Time", pool);
    // This has to be an assertion that stops the test, because calling front() or back() on an
    // empty vector is undefined.
    ASSERT_EQ(times.size(), 1440u);
    EXPECT_EQ(times.front(), "00:00");
    EXPECT_EQ(times.back(), "23:59");
}

// The number of frames is the duration divided by 75, rounded up. For 76, frames begin at 0 and at
// 75, both below 76, and the next would begin at 150, so two are shown; for 75 the second would
// begin exactly at the end and is not shown.
TEST(SpinRules, ASlotShowsEnoughFramesToFillItsDuration) {
    const std::vector<std::pair<int, int>> cases = {{750, 10},  {1050, 14}, {1350, 18}, {1500, 20},
                                                    {2250, 30}, {75, 1},    {76, 2},    {1, 1}};
    for (const auto& [duration, frames] : cases) {
        // Counting up until the slot stops mirrors a caller that asks before each frame, and a
        // duration of 1 still gets its one frame.
        int shown = 0;
        while (selection::slot_still_spinning(shown, 75, duration)) ++shown;
        EXPECT_EQ(shown, frames) << duration;
    }
}
