/*
 * Checks the difficulty presets and the tournament reset as pure functions over JSON values. The
 * preset tests overlay balance entries on the built-in assists, turn a preset name into a rank,
 * and look for a running co-op tournament stored under another preset. The reset tests merge a
 * fresh record with a preserved one, so that history survives while the score, spins and jokers
 * start again. The helper that builds co-op records serves only the live co-op table, and no state
 * is shared between tests.
 */
#include "services/rules/presets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/rules/tournament_reset.h"

namespace rules = quelvar::rules;

namespace {

using nlohmann::ordered_json;

// Moves from an empty table to a partial one and then to broken ones, so each step adds one rule
// about the overlay.
TEST(DifficultyPresets, BalanceEntriesOverlayTheBuiltInAssists) {
    const ordered_json empty = rules::get_difficulty_presets(ordered_json::object());
    for (const char* preset : {"beginner", "amateur", "pro"}) {
        EXPECT_EQ(empty.at(preset), rules::get_default_preset_assists());
        EXPECT_EQ(empty.at(preset).at("AI_LEVEL"), 100);
        EXPECT_EQ(empty.at(preset).at("TYRE_WEAR"), 1);
    }

    // Only beginner has an entry, which replaces one built-in value (100 becomes 70) and adds one
    // new key. Everything it does not mention keeps its built-in value.
    const ordered_json table = {{"difficulty_presets", {{"beginner", {{"AI_LEVEL", 70}, {"EXTRA", 5}}}}}};
    const ordered_json presets = rules::get_difficulty_presets(table);
    const ordered_json& beginner = presets.at("beginner");
    EXPECT_EQ(beginner.at("AI_LEVEL"), 70);
    EXPECT_EQ(beginner.at("STABILITY_CONTROL"), 0);
    EXPECT_EQ(beginner.at("TYRE_WEAR"), 1);
    EXPECT_EQ(beginner.items().begin().key(), "AI_LEVEL");  // built-in order first
    EXPECT_EQ((--beginner.end()).key(), "EXTRA");           // added keys after
    // An overlay for beginner must not leak into the others, which would happen if the presets
    // shared one assists object.
    EXPECT_EQ(presets.at("pro"), rules::get_default_preset_assists());

    // A table without the key gives the built-in assists; a broken entry is the caller's error.
    EXPECT_EQ(rules::get_difficulty_presets(ordered_json{{"opponent", 17}}).at("amateur").at("AI_LEVEL"), 100);
    // A missing key is tolerated but a wrong kind is not. Both the whole table given as 3 and a
    // single preset given as text throw std::invalid_argument.
    EXPECT_THROW(rules::get_difficulty_presets(ordered_json{{"difficulty_presets", 3}}), std::invalid_argument);
    EXPECT_THROW(rules::get_difficulty_presets(ordered_json{{"difficulty_presets", {{"pro", "x"}}}}),
                 std::invalid_argument);
}

// Names are trimmed and compared without regard to case, so " Pro " ranks 2. The number 2 gives
// -1: a rank is not accepted in place of a name.
TEST(DifficultyPresets, Rank) {
    struct Case {
        ordered_json id;
        int rank;
    };
    for (const auto& c : std::vector<Case>{
             {" Pro ", 2}, {"BEGINNER", 0}, {"amateur", 1}, {"", -1}, {nullptr, -1}, {"expert", -1}, {2, -1}}) {
        EXPECT_EQ(rules::get_preset_rank(c.id), c.rank) << c.id.dump();
    }
}

// By default there is no session and the run is not started, so each row of the table states only
// what makes its record live.
ordered_json coop_record(ordered_json phase, ordered_json session_id = "", bool started = false) {
    return {
        {"tournament_started", started},
        {"coop_progress", {{"role", "organizer"}, {"phase", std::move(phase)}, {"session_id", std::move(session_id)}}}};
}

// The phase decides first: complete is not live even with tournament_started set. The setup phase
// counts only with a session_id, while racing and awaiting_next count without one. With no co-op
// progress at all, the started flag is enough.
TEST(DifficultyPresets, LiveCoopOnAnotherPreset) {
    struct Case {
        const char* name;
        ordered_json record;
        bool live;
    };
    const std::vector<Case> cases = {
        {"complete though started", coop_record("complete", "", true), false},
        {"set-up without a session", coop_record("setup"), false},
        {"set-up with a session", coop_record("setup", "abc"), true},
        {"racing", coop_record("racing"), true},
        {"awaiting the next stage", coop_record("awaiting_next"), true},
        {"started, no session record", {{"tournament_started", true}}, true},
        {"nothing", nullptr, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rules::is_coop_record_live(c.record), c.live) << c.name;
        // The record is stored under the preset's name with a _coop_ prefix, and the answer is the
        // bare name "amateur".
        const ordered_json progress = {{"_coop_amateur", c.record}};
        EXPECT_EQ(rules::get_other_preset_with_active_coop(progress, "pro"), c.live ? "amateur" : "") << c.name;
        // Holds for the live rows too, because a tournament on the selected preset is not a
        // conflict with itself.
        EXPECT_EQ(rules::get_other_preset_with_active_coop(progress, "amateur"), "") << "never the selected preset";
    }
}

// Resets the same pair of records three times, as solo joker, solo single and co-op, changing only
// the fields that differ.
TEST(TournamentReset, FreshRecordKeepsTheHistory) {
    const ordered_json fresh = {{"name", "old"},
                                {"points", 0},
                                {"stage", 1},
                                {"last_completed_tournament", nullptr},
                                {"last_completed_tournaments_by_mode", ordered_json::object()},
                                {"spin_mode", "triple"},
                                {"remaining_spins", 3},
                                {"joker_remaining", 0}};
    // points and spin_mode are here to show what is not carried over, since the result takes 0
    // points from the fresh record. The null by-mode map must not overwrite the empty map of the
    // fresh one.
    const ordered_json preserved = {{"points", 40},
                                    {"last_completed_tournament", {{"score", 40}}},
                                    {"last_completed_tournaments_by_mode", nullptr},
                                    {"best_completed_tournaments_by_mode", {{"joker", {{"score", 30}}}}},
                                    {"last_competition_submissions_by_mode", {{"joker", {{"id", 1}}}}},
                                    {"last_finished_status", {{"name", "Ann"}, {"points", 40}}},
                                    {"spin_mode", "joker"}};
    rules::ResetInputs in{fresh, preserved, "Ann", "joker", false, 3, [] { return ordered_json(3); }};
    const ordered_json solo = rules::build_reset_preset_progress(in);
    EXPECT_EQ(solo.at("name"), "Ann");
    EXPECT_EQ(solo.at("points"), 0);
    EXPECT_EQ(solo.at("last_completed_tournament").at("score"), 40);
    EXPECT_EQ(solo.at("last_completed_tournaments_by_mode"), ordered_json::object());
    EXPECT_EQ(solo.at("best_completed_tournaments_by_mode").at("joker").at("score"), 30);
    EXPECT_EQ(solo.at("last_competition_submissions_by_mode").at("joker").at("id"), 1);
    // Neither input has this key, so the reset itself adds it as null.
    EXPECT_TRUE(solo.at("last_competition_submission").is_null());
    EXPECT_EQ(solo.at("last_finished_status").at("name"), "Ann");
    EXPECT_EQ(solo.at("spin_mode"), "joker");
    EXPECT_EQ(solo.at("remaining_spins"), 3);
    EXPECT_EQ(solo.at("joker_remaining"), 3);

    in.spin_mode = "single";
    EXPECT_EQ(rules::build_reset_preset_progress(in).at("remaining_spins"), 1);
    EXPECT_EQ(rules::build_reset_preset_progress(in).at("joker_remaining"), 0);

    // Co-op overrides the requested mode. single is still set from above, yet the result is triple
    // with the 4 co-op charges as spins and no jokers.
    in.coop = true;
    in.coop_spin_charges = 4;
    const ordered_json coop = rules::build_reset_preset_progress(in);
    EXPECT_EQ(coop.at("spin_mode"), "triple");
    EXPECT_EQ(coop.at("remaining_spins"), 4);
    EXPECT_EQ(coop.at("joker_remaining"), 0);
}

// A requested mode wins if it is known. Otherwise the stored mode is used if it is known, and
// triple is the last resort, also for a null record.
TEST(TournamentReset, SpinModeKeptAndBusyGuard) {
    EXPECT_EQ(rules::reset_spin_mode("single", ordered_json{{"spin_mode", "joker"}}), "single");
    EXPECT_EQ(rules::reset_spin_mode("quad", ordered_json{{"spin_mode", "joker"}}), "joker");
    EXPECT_EQ(rules::reset_spin_mode("quad", ordered_json{{"spin_mode", ""}}), "triple");
    EXPECT_EQ(rules::reset_spin_mode("", nullptr), "triple");

    EXPECT_FALSE(rules::is_tournament_busy({}));
    // Each flag is set alone, so dropping any one of them from the condition fails its own line.
    EXPECT_TRUE(rules::is_tournament_busy({.spin_animation_active = true}));
    EXPECT_TRUE(rules::is_tournament_busy({.awaiting_race_result = true}));
    EXPECT_TRUE(rules::is_tournament_busy({.pending_stage_start = true}));
    EXPECT_TRUE(rules::is_tournament_busy({.prelaunch_steam_check_in_progress = true}));
}

}  // namespace
