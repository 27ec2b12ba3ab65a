// The knockout action guards (the matrix of run states and busy flags) and the gold jokers.
#include <gtest/gtest.h>

#include <string>

#include "services/modes/knockout/guards.h"
#include "services/modes/knockout/jokers.h"
#include "unit/services/modes/knockout/knockout_fixture.h"

namespace knockout_guards_jokers_test {

using namespace knockout_fixture;
using namespace quelvar::modes::knockout;

// A layer record of an open run at stage 1, `spins` left, drawn when `drawn`.
ordered_json run(LayerId layer, std::int64_t spins, bool drawn) {
    ordered_json record = get_default_knockout_layer_progress(layer, shipped_tuning());
    record["tournament_active"] = true;
    record["remaining_spins"] = spins;
    if (drawn) record["race_package"] = drawn_package();
    return record;
}

struct Answers {
    bool spin, start, next_stage;
    bool operator==(const Answers&) const = default;
};

Answers ask(const ordered_json& layer, LayerId layer_id, const KnockoutBusyFlags& busy = {}) {
    // `of` hands back a member: the tuning must outlive the answers, not just this line.
    const KnockoutTuning tuning = shipped_tuning();
    return {can_spin_knockout(layer, layer_id, busy), can_start_knockout_race(layer, tuning.of(layer_id), busy),
            can_apply_knockout_next_stage_cheat(layer, busy)};
}

TEST(KnockoutGuards, RunStatesDecideSpinStartAndNextStage) {
    ordered_json finished = run(LayerId::silver, 2, true);
    finished["tournament_finished"] = true;
    ordered_json idle = run(LayerId::silver, 2, true);
    idle["tournament_active"] = false;
    ordered_json four_locked = run(LayerId::gold, 2, true);
    four_locked["joker_locked_slots"] = parse(R"(["sun", "weather", "track", "car"])");
    ordered_json silver_four = four_locked;
    struct Row {
        const char* name;
        ordered_json layer;
        LayerId layer_id;
        Answers expected;
    };
    const Row rows[] = {
        {"new run, no spin yet", run(LayerId::silver, 3, false), LayerId::silver, {true, false, false}},
        // Spins used but nothing drawn cannot be raced.
        {"spun, package missing", run(LayerId::silver, 2, false), LayerId::silver, {true, false, false}},
        {"one spin used", run(LayerId::silver, 2, true), LayerId::silver, {true, true, true}},
        {"two spins used", run(LayerId::gold, 1, true), LayerId::gold, {true, true, true}},
        {"all spins used", run(LayerId::silver, 0, true), LayerId::silver, {false, true, true}},
        {"rolled-back launch", run(LayerId::gold, 0, true), LayerId::gold, {false, true, true}},
        {"run finished", finished, LayerId::silver, {false, false, false}},
        {"run not started", idle, LayerId::silver, {false, false, false}},
        {"gold, all four slots kept", four_locked, LayerId::gold, {false, true, true}},
        {"silver ignores the locked list", silver_four, LayerId::silver, {true, true, true}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ask(row.layer, row.layer_id), row.expected);
    }
}

TEST(KnockoutGuards, EachBusyFlagAloneRefusesEverything) {
    const ordered_json open = run(LayerId::silver, 2, true);
    ASSERT_EQ(ask(open, LayerId::silver), (Answers{true, true, true}));
    for (bool KnockoutBusyFlags::*flag :
         {&KnockoutBusyFlags::knockout_spin_animation_active, &KnockoutBusyFlags::awaiting_race_result,
          &KnockoutBusyFlags::pending_stage_start, &KnockoutBusyFlags::prelaunch_steam_check_in_progress}) {
        KnockoutBusyFlags busy;
        busy.*flag = true;
        EXPECT_TRUE(busy.any());
        EXPECT_EQ(ask(open, LayerId::silver, busy), (Answers{false, false, false}));
    }
}

std::string caption(const ordered_json& layer, LayerId layer_id) {
    return get_knockout_joker_button_text(layer, shipped_tuning().of(layer_id),
                                          [](std::string_view key) { return std::string(key == "btn_joker" ? "Joker" : "?"); });
}

// Applies a change the way the hub stores it; a refusal keeps the record.
ordered_json stored_after(const ordered_json& layer, const KnockoutLayerChange& change) { return change ? *change.layer : layer; }

TEST(KnockoutJokers, GoldScenarioMarksReserveAndTheSpinCharges) {
    ordered_json gold = run(LayerId::gold, 2, true);
    EXPECT_EQ(caption(gold, LayerId::gold), "Joker 3/3");
    gold = stored_after(gold, activate_knockout_joker(gold, LayerId::gold, {}));
    ASSERT_EQ(gold["joker_panel_active"], true);
    gold = stored_after(gold, toggle_knockout_save_slot(gold, LayerId::gold, {}, "Track"));
    gold = stored_after(gold, toggle_knockout_save_slot(gold, LayerId::gold, {}, "Car"));
    EXPECT_EQ(gold["joker_locked_slots"], parse(R"(["track", "car"])"));
    EXPECT_EQ(caption(gold, LayerId::gold), "Joker 1/3");
    EXPECT_EQ(gold["joker_remaining"], 3);

    // Closing instead of spinning drops both marks and charges nothing.
    const ordered_json closed = stored_after(gold, activate_knockout_joker(gold, LayerId::gold, {}));
    EXPECT_EQ(closed["joker_locked_slots"], ordered_json::array());
    EXPECT_EQ(closed["joker_remaining"], 3);
    EXPECT_EQ(closed["joker_panel_active"], false);

    // The spin ends: the marks are paid for.
    const ordered_json spun = commit_knockout_joker_selection(gold);
    EXPECT_EQ(spun["joker_remaining"], 1);
    EXPECT_EQ(spun["joker_committed_slots"], parse(R"(["track", "car"])"));
    EXPECT_EQ(get_knockout_joker_available_count(spun), 1);
    // A paid slot can be neither unmarked nor marked again.
    EXPECT_FALSE(toggle_knockout_save_slot(spun, LayerId::gold, {}, "Track"));
}

TEST(KnockoutJokers, MarksNeedAnOpenPanelADrawnSlotAndAJoker) {
    ordered_json gold = run(LayerId::gold, 2, true);
    gold["joker_panel_active"] = true;
    gold["joker_remaining"] = 1;
    gold = stored_after(gold, toggle_knockout_save_slot(gold, LayerId::gold, {}, "Weather"));
    ASSERT_EQ(gold["joker_locked_slots"], parse(R"(["weather"])"));
    EXPECT_FALSE(toggle_knockout_save_slot(gold, LayerId::gold, {}, "Car")) << "no joker left";
    // Unmarking a pending mark gives its joker back.
    const ordered_json unmarked = stored_after(gold, toggle_knockout_save_slot(gold, LayerId::gold, {}, "Weather"));
    EXPECT_EQ(unmarked["joker_locked_slots"], ordered_json::array());
    EXPECT_EQ(get_knockout_joker_available_count(unmarked), 1);

    ordered_json no_car = unmarked;
    no_car["race_package"]["car"] = nullptr;
    EXPECT_FALSE(toggle_knockout_save_slot(no_car, LayerId::gold, {}, "Car")) << "nothing drawn to keep";
    EXPECT_FALSE(toggle_knockout_save_slot(unmarked, LayerId::gold, {}, "Driver")) << "no such slot";
    EXPECT_FALSE(toggle_knockout_save_slot(unmarked, LayerId::silver, {}, "Car")) << "silver has no jokers";
    KnockoutBusyFlags busy;
    busy.pending_stage_start = true;
    EXPECT_FALSE(toggle_knockout_save_slot(unmarked, LayerId::gold, busy, "Car"));
    ordered_json closed = unmarked;
    closed["joker_panel_active"] = false;
    EXPECT_FALSE(toggle_knockout_save_slot(closed, LayerId::gold, {}, "Car"));
}

TEST(KnockoutJokers, PanelOpensOnlyForTheRespinsOfADrawnStage) {
    ordered_json no_jokers = run(LayerId::gold, 2, true);
    no_jokers["joker_remaining"] = 0;
    ordered_json finished = run(LayerId::gold, 2, true);
    finished["tournament_finished"] = true;
    KnockoutBusyFlags spinning;
    spinning.knockout_spin_animation_active = true;
    struct Row {
        const char* name;
        ordered_json layer;
        LayerId active;
        KnockoutBusyFlags busy;
    };
    const Row refused[] = {
        {"before the first spin", run(LayerId::gold, 3, false), LayerId::gold, {}},
        {"no spin left", run(LayerId::gold, 0, true), LayerId::gold, {}},
        {"no joker available", no_jokers, LayerId::gold, {}},
        {"run finished", finished, LayerId::gold, {}},
        {"busy", run(LayerId::gold, 2, true), LayerId::gold, spinning},
        {"silver shown", run(LayerId::gold, 2, true), LayerId::silver, {}},
    };
    for (const Row& row : refused) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(activate_knockout_joker(row.layer, row.active, row.busy));
    }
    EXPECT_TRUE(activate_knockout_joker(run(LayerId::gold, 2, true), LayerId::gold, {}));
    // Nor does a busy flag let it close.
    ordered_json open = run(LayerId::gold, 2, true);
    open["joker_panel_active"] = true;
    EXPECT_FALSE(activate_knockout_joker(open, LayerId::gold, spinning));
}

TEST(KnockoutJokers, CountsAndCaptions) {
    struct Row {
        const char* locked;
        const char* committed;
        std::int64_t remaining;
        std::int64_t pending, available;
    };
    const Row rows[] = {
        {R"(["track", "car"])", R"(["track"])", 3, 1, 2},
        {R"(["track"])", R"(["track", "car"])", 3, 0, 3},  // a committed entry alone never goes below 0
        {R"(["car", "car"])", "[]", 1, 2, 0},
        {"null", "null", 2, 0, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.locked) + " / " + row.committed);
        const ordered_json layer = {{"joker_locked_slots", parse(row.locked)},
                                    {"joker_committed_slots", parse(row.committed)},
                                    {"joker_remaining", row.remaining}};
        EXPECT_EQ(get_knockout_pending_joker_lock_count(layer), row.pending);
        EXPECT_EQ(get_knockout_joker_available_count(layer), row.available);
    }
    // Two pending with one joker left charges down to 0, never below.
    const ordered_json charged = commit_knockout_joker_selection(
        {{"joker_locked_slots", parse(R"(["sun", "car"])")}, {"joker_remaining", 1}});
    EXPECT_EQ(charged["joker_remaining"], 0);
    EXPECT_EQ(caption(run(LayerId::silver, 3, false), LayerId::silver), "Joker 0/0");
    EXPECT_EQ(knockout_slot_key("Time"), "sun");
    EXPECT_EQ(knockout_slot_key("time"), "");
}

}  // namespace knockout_guards_jokers_test
