// The knockout progress records: new forms and the normalisers' edge cases, each normalised
// twice to see the second pass change nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "services/modes/knockout/records.h"
#include "unit/services/modes/knockout/knockout_fixture.h"

namespace knockout_records_test {

using namespace knockout_fixture;
using namespace quelvar::modes::knockout;

// The first pass's result goes back to the caller, while the second is compared with EXPECT_EQ, so
// a mismatch is reported along with the stored input and the test carries on. Tests that call a
// row normaliser directly do not get this second pass.
ordered_json normalized(const ordered_json& stored, std::string_view preset = "pro") {
    const KnockoutRecordContext context = shipped_context();
    const ordered_json once = get_normalized_knockout_progress(stored, preset, context);
    EXPECT_EQ(get_normalized_knockout_progress(once, preset, context), once) << "a second pass changed " << stored;
    return once;
}

// Takes one layer's record as JSON text and makes that layer the active one, so its own balance is
// the preferred one. The indexed layer is copied into the return value before the temporary
// progress is destroyed.
ordered_json layer_of(const char* stored_layer, const char* layer = "silver") {
    ordered_json stored = {{"active_layer", layer}};
    stored[layer] = parse(stored_layer);
    return normalized(stored)[layer];
}

TEST(KnockoutRecords, NewProgressHasNoBalanceUntilNormalised) {
    const KnockoutTuning tuning = shipped_tuning();
    const ordered_json fresh = get_default_knockout_progress(tuning);
    EXPECT_FALSE(fresh.contains("balance"));
    // An exact field count: a field added to or taken from the default layer record has to be
    // matched here.
    EXPECT_EQ(fresh["silver"].size(), 21u);
    EXPECT_EQ(fresh["gold"]["joker_remaining"], 3);
    EXPECT_EQ(fresh["silver"]["joker_remaining"], 0);
    ASSERT_EQ(fresh["gold"]["stages"].size(), 6u);
    // Rows are indexed from 0 and stages numbered from 1, so index 5 is stage 6, the last.
    EXPECT_EQ(fresh["gold"]["stages"][5]["grid"], 24);
    EXPECT_EQ(fresh["gold"]["stages"][0]["status"], "in_progress");
    EXPECT_EQ(fresh["gold"]["stages"][1]["status"], "upcoming");

    // Normalising a fresh record may add the top-level balance and nothing else, so the expected
    // value is the default plus that one key.
    ordered_json expected = fresh;
    expected["balance"] = 0;
    const ordered_json once = normalized(fresh);
    EXPECT_EQ(once, expected);
    // Shapes that are no record give the same.
    for (const char* stored : {"null", "[1, 2]", R"("text")", "42"}) EXPECT_EQ(normalized(parse(stored)), expected);
}

TEST(KnockoutRecords, SharedBalanceComesFromTheActiveLayer) {
    struct Row {
        const char* stored;
        const char* active;
        std::int64_t balance;
    };
    // The order of choice by example: active gold takes its own 900 over silver's 500; active
    // silver without a balance falls to the top-level 800. An active layer that is not text, or
    // not a known word, becomes silver, whose 3 counts when there is no top-level balance. The
    // word is trimmed and lowercased first, so " GOLD " is gold. A negative or unreadable balance
    // ends as 0.
    const Row rows[] = {
        {R"({"active_layer": "gold", "silver": {"balance": 500}, "gold": {"balance": 900}})", "gold", 900},
        {R"({"active_layer": "silver", "balance": 800, "silver": {}, "gold": {}})", "silver", 800},
        // Neither word: the first two choices are skipped and the top-level balance wins.
        {R"({"active_layer": "bronze", "balance": 50, "silver": {"balance": 100}, "gold": {}})", "silver", 50},
        {R"({"active_layer": " GOLD ", "silver": {"balance": 1}, "gold": {"balance": 2}})", "gold", 2},
        {R"({"active_layer": 7, "silver": {"balance": 3}})", "silver", 3},
        {R"({"active_layer": true, "silver": {"balance": 3}})", "silver", 3},
        {R"({"active_layer": ["gold"], "silver": {"balance": 3}})", "silver", 3},
        {R"({"silver": {"balance": -40}})", "silver", 0},
        {R"({"silver": {"balance": "lots"}})", "silver", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        const ordered_json progress = normalized(parse(row.stored));
        EXPECT_EQ(progress["active_layer"], row.active);
        // One balance is written to three places. A layer copy that lagged behind would be taken
        // as the balance as soon as that layer became the active one.
        EXPECT_EQ(progress["balance"], row.balance);
        EXPECT_EQ(progress["silver"]["balance"], row.balance);
        EXPECT_EQ(progress["gold"]["balance"], row.balance);
    }
}

TEST(KnockoutRecords, OlderPerPresetSavesAreUnwrapped) {
    struct Row {
        const char* stored;
        const char* preset;
        std::int64_t balance;
    };
    // The requested preset's entry is tried first, then pro before beginner: asking for amateur
    // gives 33 where only beginner and pro exist, and 22 where amateur has its own. An entry that
    // is not an object, like "x", is passed over and the search goes on to beginner's 11.
    const Row rows[] = {
        {R"({"beginner": {"silver": {"balance": 11}}, "pro": {"silver": {"balance": 33}}})", "amateur", 33},
        {R"({"amateur": {"silver": {"balance": 22}}, "pro": {"silver": {"balance": 33}}})", "amateur", 22},
        {R"({"amateur": "x", "beginner": {"silver": {"balance": 11}}})", "amateur", 11},
        // No entry is a record: the keys are copied and the new silver layer's 0 wins.
        {R"({"balance": 800, "pro": 5})", "pro", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        EXPECT_EQ(normalized(parse(row.stored), row.preset)["balance"], row.balance);
    }
    // Nothing is unwrapped when pro holds a plain number, so the stored object is treated as the
    // progress itself and its odd key is carried along.
    const ordered_json kept = normalized(parse(R"({"balance": 800, "pro": 5})"));
    EXPECT_EQ(kept["pro"], 5);
    // Unwrapping replaces the whole progress with the chosen entry, so the sibling presets are
    // gone afterwards.
    const ordered_json unwrapped = normalized(parse(R"({"pro": {"silver": {"balance": 33}}, "beginner": {}})"));
    EXPECT_FALSE(unwrapped.contains("beginner"));
}

TEST(KnockoutRecords, CountersAreClampedToTheLayer) {
    struct Row {
        const char* field;
        // Held as JSON so that a row can store null, text, a number or a list in the same field.
        ordered_json stored;
        const char* layer;
        ordered_json expected;
    };
    // Stage 9 falls to 6 and 0 rises to 1. Unreadable spins become 0, but an unreadable or null
    // joker count becomes the layer's full charges, 3 on gold, while a stored 0 stays 0 so that
    // used jokers do not come back. Slot names match by exact case, and repeats are kept: "Car",
    // "time" and 5 drop out, both "car" entries stay. The text "false" counts as true, being
    // non-empty text.
    const Row rows[] = {
        {"current_stage_index", 9, "silver", 6},        {"current_stage_index", 0, "silver", 1},
        {"current_stage_index", "", "silver", 1},       {"current_stage_index", nullptr, "silver", 1},
        {"current_stage_index", "abc", "silver", 1},    {"current_stage_index", -3, "silver", 1},
        {"remaining_spins", 7, "silver", 3},            {"remaining_spins", -1, "silver", 0},
        {"remaining_spins", "x", "silver", 0},          {"joker_remaining", 3, "silver", 0},
        {"joker_remaining", nullptr, "gold", 3},        {"joker_remaining", 0, "gold", 0},
        {"joker_remaining", 5, "gold", 3},              {"joker_remaining", "2", "gold", 2},
        {"joker_remaining", "x", "gold", 3},            {"tournament_winnings", -5, "silver", 0},
        {"tournament_winnings", "4000", "silver", 4000}, {"tournament_result", "CASHED", "silver", "cashed"},
        {"tournament_result", "draw", "silver", nullptr}, {"tournament_result", "", "silver", nullptr},
        {"gacha_comment_entry", "text", "silver", nullptr},
        {"gacha_comment_entry", ordered_json::object(), "silver", ordered_json::object()},
        {"joker_locked_slots", parse(R"(["car", "Car", "car", "time", 5])"), "gold", parse(R"(["car", "car"])")},
        {"joker_locked_slots", "car", "gold", ordered_json::array()},
        {"joker_committed_slots", parse(R"(["sun", "weather"])"), "gold", parse(R"(["sun", "weather"])")},
        {"tournament_active", "false", "silver", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.layer) + "." + row.field + "=" + row.stored.dump());
        ordered_json stored = {{"active_layer", row.layer}};
        // The inner pair makes an object with a single field, so the rest of the layer comes from
        // the defaults and cannot affect the value under test.
        stored[row.layer] = {{row.field, row.stored}};
        EXPECT_EQ(normalized(stored)[row.layer][row.field], row.expected);
    }
    // An absent joker count is the layer's charges too.
    EXPECT_EQ(layer_of("{}", "gold")["joker_remaining"], 3);
}

TEST(KnockoutRecords, GoalFlagsLatchOnBothLayers) {
    // The shared balance of 200000 sets the chip flag on both layers, even over a stored false,
    // but is not enough for the gold goal.
    const ordered_json rich = normalized(parse(R"({"silver": {"balance": 200000, "chip_unlocked": false}})"));
    EXPECT_EQ(rich["silver"]["chip_unlocked"], true);
    EXPECT_EQ(rich["gold"]["chip_unlocked"], true);
    EXPECT_EQ(rich["silver"]["gold_goal_reached"], false);
    // A flag once true survives a balance of 0, but on its own layer only: gold has no stored flag
    // and works its own out from the balance, so it stays false.
    const ordered_json poor = normalized(parse(R"({"silver": {"balance": 0, "chip_unlocked": true}})"));
    EXPECT_EQ(poor["silver"]["chip_unlocked"], true);
    EXPECT_EQ(poor["gold"]["chip_unlocked"], false);
    const ordered_json goal = normalized(parse(R"({"active_layer": "gold", "gold": {"balance": 2000000}})"));
    EXPECT_EQ(goal["silver"]["gold_goal_reached"], true);
    EXPECT_EQ(goal["gold"]["gold_goal_reached"], true);
}

TEST(KnockoutRecords, StageRowsFollowTheLayersStageCount) {
    const KnockoutRecordContext context = shipped_context();
    std::vector<ordered_json> eight;
    // The grid of 99 and the note test opposite rules: the grid is overwritten from the tuning, 10
    // for stage 1, while the unknown note is carried along. Of the eight rows the last two are cut
    // off.
    for (int i = 0; i < 8; ++i) eight.push_back({{"status", "success"}, {"grid", 99}, {"note", i}});
    ordered_json rows = get_normalized_knockout_stage_rows(ordered_json(eight), 1, LayerId::silver, context);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[5]["stage"], 6);
    EXPECT_EQ(rows[0]["grid"], 10);
    EXPECT_EQ(rows[5]["note"], 5);

    // The current stage is 3, yet the row at index 2 is upcoming: rows added to fill up the list
    // keep the default status and are not raised to match the current stage.
    rows = get_normalized_knockout_stage_rows(parse(R"([{"status": "success"}, {"status": " Success "}])"), 3,
                                              LayerId::silver, context);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[1]["status"], "success");
    for (int i = 2; i < 6; ++i) EXPECT_EQ(rows[i]["status"], "upcoming") << i;

    rows = get_normalized_knockout_stage_rows(
        parse(R"([{}, {}, {}, {"status": "won"}, {"status": null}, {"status": ""}])"), 4, LayerId::silver, context);
    // An unusable status is replaced by position: "won" on the current stage 4 becomes
    // in_progress, and null on the later stage 5 becomes upcoming.
    EXPECT_EQ(rows[3]["status"], "in_progress");
    EXPECT_EQ(rows[4]["status"], "upcoming");
    // A row without a status keeps the new row's: stage 1 is in progress.
    EXPECT_EQ(rows[0]["status"], "in_progress");
    // Stage 2 lies before the current stage 4, but a row without a status is not marked as cleared
    // for that.
    EXPECT_EQ(rows[1]["status"], "upcoming");

    // Anything but a list gives the default rows, and the current stage 4 is then ignored, so its
    // row stays upcoming.
    rows = get_normalized_knockout_stage_rows(parse(R"("not a list")"), 4, LayerId::gold, context);
    EXPECT_EQ(rows, get_default_knockout_stage_rows(LayerId::gold, context.tuning));
    EXPECT_EQ(rows[3]["status"], "upcoming");

    struct Finish {
        ordered_json stored;
        ordered_json expected;
    };
    // Text of a whole number is read and a real is cut down, 2.7 to 2, while a label gives null. 0
    // and -1 pass through unchanged, as this step does not check that a place starts at 1; the
    // settlement does.
    const Finish finishes[] = {{"3", 3}, {2.7, 2}, {"P3", nullptr}, {0, 0}, {-1, -1}, {nullptr, nullptr}};
    for (const Finish& finish : finishes) {
        SCOPED_TRACE(finish.stored.dump());
        ordered_json stored = ordered_json::array({{{"finish_position", finish.stored}}});
        EXPECT_EQ(get_normalized_knockout_stage_rows(stored, 1, LayerId::silver, context)[0]["finish_position"],
                  finish.expected);
    }
}

TEST(KnockoutRecords, HistoryKeepsTheFirstSixteenValidRuns) {
    ordered_json stored = ordered_json::array();
    // Eighteen entries with a bad one at index 1. The list is cut to sixteen before results are
    // checked: entries 0 to 15 are taken, entry 1 drops out and 15 remain, with entries 16 and 17
    // not moving up to fill the gap.
    for (int i = 0; i < 18; ++i) stored.push_back({{"result", i == 1 ? "draw" : "loss"}, {"stage", i + 1}});
    const ordered_json rows = get_normalized_knockout_history_rows(stored);
    ASSERT_EQ(rows.size(), 15u);
    EXPECT_EQ(rows[1]["stage"], 3);

    const ordered_json one =
        get_normalized_knockout_history_rows(parse(R"([{"result": "WIN", "stage": 0, "amount": -5, "extra": 1}, 7])"));
    // Comparing the text also pins the key order. The result is lowercased, stage 0 becomes 1, the
    // amount of -5 becomes 0, the extra key is dropped and the 7 is skipped.
    EXPECT_EQ(one.dump(), R"([{"result":"win","stage":1,"amount":0}])");
    EXPECT_EQ(get_normalized_knockout_history_rows(parse(R"({"result": "win"})")), ordered_json::array());
}

TEST(KnockoutRecords, ActiveRoundKeepsExactSessionKeys) {
    EXPECT_TRUE(get_normalized_knockout_active_round(parse(R"("text")")).is_null());
    // An empty object is still a round and is filled with defaults, unlike text, which gives null.
    // Callers can therefore use null to mean that no round is open.
    EXPECT_EQ(get_normalized_knockout_active_round(ordered_json::object()).dump(),
              R"({"stage_index":1,"race_package":{"sun":null,"date":null,"weather":null,"track":null,"car":null},)"
              R"("session_key":null,"started":false})");

    struct Row {
        const char* stored;
        std::optional<std::uint64_t> key;
    };
    // A key that cannot be held exactly becomes null instead of being wrapped or partly read:
    // "12a" is not 12, and one past the unsigned range is not 0. A real number is cut down, 12.9
    // to 12.
    const Row rows[] = {
        {R"("9876543210987654321")", 9876543210987654321ULL},  // past the signed range
        {"9876543210987654321", 9876543210987654321ULL},
        {R"(" 1234567890123456789 ")", 1234567890123456789ULL},
        {"12.9", 12},
        {R"("18446744073709551616")", std::nullopt},  // one past the unsigned range
        {"-5", std::nullopt},
        {R"("12a")", std::nullopt},
        {"null", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        const ordered_json round =
            get_normalized_knockout_active_round({{"session_key", parse(row.stored)}, {"stage_index", "2"}, {"x", 1}});
        EXPECT_EQ(round["stage_index"], 2);
        EXPECT_FALSE(round.contains("x"));
        // A null cannot be read as a number, since get would throw, so rows without a key take the
        // other branch.
        if (row.key)
            EXPECT_EQ(round["session_key"].get<std::uint64_t>(), *row.key);
        else
            EXPECT_TRUE(round["session_key"].is_null());
        EXPECT_EQ(get_normalized_knockout_active_round(round), round);
    }
    // The save's text keeps the key exact.
    const ordered_json saved = ordered_json::parse(
        get_normalized_knockout_active_round({{"session_key", "9876543210987654321"}}).dump());
    // A trip through a double would lose this key, as doubles of this size are 2048 apart.
    EXPECT_EQ(saved["session_key"].get<std::uint64_t>(), 9876543210987654321ULL);
}

// Progress, layers and stage rows start from a copy of what was stored, so unknown keys stay.
// Rounds and history rows are rebuilt from fixed keys, so a new field there is lost unless the
// normaliser is taught it.
TEST(KnockoutRecords, ForeignKeysSurviveWhereRecordsAreCopied) {
    const ordered_json progress = normalized(parse(R"({
        "mine": 1,
        "silver": {"mine": 2, "stages": [{"mine": 3}],
                   "active_round": {"mine": 4}, "history_rows": [{"result": "win", "mine": 5}]}})"));
    EXPECT_EQ(progress["mine"], 1);
    EXPECT_EQ(progress["silver"]["mine"], 2);
    EXPECT_EQ(progress["silver"]["stages"][0]["mine"], 3);
    EXPECT_FALSE(progress["silver"]["active_round"].contains("mine"));
    EXPECT_FALSE(progress["silver"]["history_rows"][0].contains("mine"));
}

TEST(KnockoutRecords, DrawsAreNormalisedAsRacePackages) {
    const ordered_json layer =
        layer_of(R"({"race_package": {"sun": " 09:00 ", "weather": {"ID": "clear", "Votes": 4}, "track": "monza"}})");
    // The time is trimmed, the weather loses its votes, and a track given as plain text is no
    // record and becomes null. The date was not stored: it is filled in for the weather through
    // the context.
    EXPECT_EQ(layer["race_package"].dump(),
              R"({"sun":"09:00","date":"2026-07-22","weather":{"ID":"clear"},"track":null,"car":null})");
}

}  // namespace knockout_records_test
