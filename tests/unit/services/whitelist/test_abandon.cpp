// Which runs hold drawn content, their labels for the confirmation box, and their reset when
// the content list changes.
#include <gtest/gtest.h>

#include "services/rules/preset_progress.h"
#include "services/whitelist/abandon.h"

namespace whitelist = quelvar::whitelist;
namespace rules = quelvar::rules;
using whitelist::ordered_json;

namespace {

std::string abandon_tr(std::string_view key, const std::map<std::string, std::string>&) {
    return "<" + std::string(key) + ">";
}

// Adapts the rules' normalizer to the one-argument callback that both the query and the reset
// take, with the balance values taken from rules::compiled_balance_value.
ordered_json normalize(const ordered_json& record) {
    rules::PresetProgressSources sources;
    sources.balance_value = rules::compiled_balance_value;
    return rules::get_normalized_preset_progress(record, sources);
}

// A package that counts as ready although its date is empty. Tests that need an unready one blank
// the car instead.
ordered_json ready_package() {
    return {{"sun", "12:00"}, {"date", ""}, {"weather", "w"}, {"track", "t"}, {"car", "c"}};
}

const std::string T = "<main_menu_tournament>";
// The co-op label is two translated keys joined by a blank, so it contains the plain tournament
// label; the tests therefore compare whole labels.
const std::string COOP = "<coop_mode_coop> <main_menu_tournament>";

TEST(ActiveRuns, CoopSessionIsRunningInItsRacingPhasesAndInSetupWithAnId) {
    struct Case {
        ordered_json coop;
        bool running;
    };
    // The phase is compared without regard to case or outer blanks. Setup counts only with an id
    // that is not blank, while a complete session does not count even with one. Null and an array
    // are simply not sessions.
    const Case cases[] = {
        {nullptr, false},
        {ordered_json::array({"racing"}), false},
        {{{"phase", " Racing "}}, true},
        {{{"phase", "tournament"}}, true},
        {{{"phase", "awaiting_stage"}}, true},
        {{{"phase", "awaiting_next"}}, true},
        {{{"phase", "complete"}, {"session_id", "abc"}}, false},
        {{{"phase", "setup"}, {"session_id", "  "}}, false},
        {{{"phase", "setup"}}, false},
        {{{"phase", "setup"}, {"session_id", "abc"}}, true},
        {{{"phase", ""}}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(whitelist::has_active_coop_session(c.coop), c.running) << c.coop.dump();
    }
}

// Each mode has its own run field, tournament_active for knockout and active_round for high
// stakes, and neither field starts the other mode. A ready race package counts for both, whichever
// layer holds it.
TEST(ActiveRuns, LayersRunWithTheirRunFieldOrAReadyRacePackage) {
    // Only the car is blanked, so the missing car alone makes this package unready.
    ordered_json no_car = ready_package();
    no_car["car"] = "";
    struct Case {
        std::string name;
        ordered_json progress;
        bool knockout, high_stakes;
    };
    const Case cases[] = {
        {"empty", ordered_json::object(), false, false},
        {"not a record", "broken", false, false},
        {"gold knockout run", {{"gold", {{"tournament_active", true}}}}, true, false},
        {"silver open round", {{"silver", {{"active_round", {{"stake_value", 10}}}}}}, false, true},
        {"ready package only", {{"gold", {{"race_package", ready_package()}}}}, true, true},
        {"package without car", {{"silver", {{"race_package", no_car}}}}, false, false},
        {"finished run", {{"gold", {{"tournament_finished", true}, {"tournament_result", "win"}}}}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(whitelist::has_active_knockout_run(c.progress), c.knockout);
        EXPECT_EQ(whitelist::has_active_high_stakes_run(c.progress), c.high_stakes);
    }
}

// The place of the co-op label depends on where it was found: a running _coop_ preset record puts
// it before knockout and high stakes, a live session alone puts it last. When both exist it must
// still appear once.
TEST(ActiveRuns, LabelsComeInPresetOrderWithTheCoopLabelOnce) {
    struct Case {
        std::string name;
        whitelist::RunRecords records;
        std::vector<std::string> labels;
    };
    std::vector<Case> cases;
    cases.push_back({"nothing running", {}, {}});
    {
        whitelist::RunRecords r;
        r.preset_progress = {{"pro", {{"awaiting_race_result", true}}}};
        cases.push_back({"awaiting result on pro", r, {T + " (<preset_pro>)"}});
    }
    {
        whitelist::RunRecords r;
        // Pro is stored first on purpose. ordered_json keeps the order of insertion, so beginner
        // coming out first shows that the labels follow the fixed preset order and not the stored
        // one.
        r.preset_progress = {{"pro", {{"tournament_started", true}}}, {"beginner", {{"tournament_started", true}}}};
        cases.push_back({"two presets in fixed order", r, {T + " (<preset_beginner>)", T + " (<preset_pro>)"}});
    }
    {
        whitelist::RunRecords r;
        // The second record is a string and must be passed over without an error.
        r.preset_progress = {{"_coop_amateur", {{"tournament_started", true}}}, {"_coop_pro", "broken"}};
        r.coop_progress = {{"phase", "racing"}};
        r.knockout_progress = {{"silver", {{"tournament_active", true}}}};
        r.high_stakes_progress = {{"gold", {{"active_round", {{"stake_value", 5}}}}}};
        cases.push_back({"coop record before knockout and high stakes",
                         r,
                         {COOP, "<main_menu_knockout>", "<main_menu_high_stakes>"}});
    }
    {
        whitelist::RunRecords r;
        r.coop_progress = {{"phase", "awaiting_next"}};
        r.knockout_progress = {{"gold", {{"race_package", ready_package()}}}};
        cases.push_back({"coop session only comes last", r, {"<main_menu_knockout>", COOP}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [any, labels] = whitelist::has_active_whitelist_run(c.records, normalize, abandon_tr);
        EXPECT_EQ(labels, c.labels);
        // The flag and the list must agree: a run without a label would leave the confirmation box
        // empty.
        EXPECT_EQ(any, !c.labels.empty());
    }
}

// The two joker counts differ, 5 for presets and 4 for knockout gold, so a reset that took the
// wrong one would show. The stage rows carry the layer they were asked for, for the same reason.
whitelist::AbandonValues abandon_values() {
    whitelist::AbandonValues v;
    v.normalize_preset = normalize;
    v.joker_max_charges = [] { return std::int64_t{5}; };
    v.knockout_gold_joker_charges = [] { return std::int64_t{4}; };
    v.default_knockout_stage_rows = [](std::string_view layer) {
        return ordered_json::array({{{"stage", 1}, {"layer", std::string(layer)}, {"status", "in_progress"}}});
    };
    return v;
}

TEST(AbandonRuns, RunningPresetsRestartTheirSpinModeAndIdlePresetsOnlyLoseTheirDraw) {
    // All five parts of the draw are filled, so a part the reset forgot would be seen.
    const ordered_json drawn = {{"car", {{"ID", "c"}}},
                                {"track", {{"ID", "t"}}},
                                {"weather", {{"ID", "w"}}},
                                {"sun", "12:00"},
                                {"date", "2024-01-01"}};
    struct Case {
        std::string preset;
        ordered_json stored;
        std::string spin_mode;
        int spins, jokers;
    };
    // Joker mode restarts with 3 spins and the 5 charges from abandon_values, single with 1 spin
    // and no charges. The unknown mode "spicy" falls back to triple with 3 spins. Beginner and pro
    // run by tournament_started, amateur only by awaiting_race_result.
    const Case cases[] = {
        {"beginner",
         {{"tournament_started", true}, {"spin_mode", "joker"}, {"points", 40}, {"stage", 3}},
         "joker",
         3,
         5},
        {"amateur", {{"awaiting_race_result", true}, {"spin_mode", "single"}, {"points", 7}}, "single", 1, 0},
        {"pro", {{"tournament_started", true}, {"spin_mode", "spicy"}, {"total_time", 99.5}}, "triple", 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        whitelist::RunRecords records;
        records.preset_progress[c.preset] = c.stored;
        records.preset_progress[c.preset]["current_selection"] = drawn;
        records.preset_progress[c.preset]["stage_results"] = ordered_json::array({{{"stage", 1}}});
        // The best result belongs to a completed tournament, so it must outlive the reset of the
        // running one.
        records.preset_progress[c.preset]["best_completed_tournament"] = {{"score", 10}};
        whitelist::abandon_all_active_whitelist_runs(records, abandon_values());
        const ordered_json& r = records.preset_progress[c.preset];
        // Reading a const JSON object with operator[] requires the key to exist, so these checks
        // also rely on the reset writing each field, even those the stored record never had.
        EXPECT_FALSE(r["tournament_started"].get<bool>());
        EXPECT_FALSE(r["awaiting_race_result"].get<bool>());
        EXPECT_EQ(r["points"], 0);
        EXPECT_EQ(r["stage"], 1);
        EXPECT_EQ(r["total_time"], 0.0);
        EXPECT_EQ(r["stage_results"], ordered_json::array());
        EXPECT_EQ(r["spin_mode"], c.spin_mode);
        EXPECT_EQ(r["remaining_spins"], c.spins);
        EXPECT_EQ(r["joker_remaining"], c.jokers);
        EXPECT_EQ(r["current_selection"]["car"], nullptr);
        EXPECT_EQ(r["best_completed_tournament"], (ordered_json{{"score", 10}}));
    }

    // Neither tournament_started nor awaiting_race_result is set, so this preset is idle: 12
    // points and stage 2 stay, while the draw, the locked slots and the comment on the draw go.
    whitelist::RunRecords idle;
    idle.preset_progress["pro"] = {{"points", 12},
                                   {"stage", 2},
                                   {"current_selection", drawn},
                                   {"joker_locked_slots", {"Car"}},
                                   {"gacha_comment_entry", {{"text", "hi"}}}};
    whitelist::abandon_all_active_whitelist_runs(idle, abandon_values());
    const ordered_json& r = idle.preset_progress["pro"];
    EXPECT_EQ(r["points"], 12);
    EXPECT_EQ(r["stage"], 2);
    EXPECT_EQ(r["joker_locked_slots"], ordered_json::array());
    EXPECT_EQ(r["gacha_comment_entry"], nullptr);
    // The cleared selection keeps its five keys with null values; it does not become null or an
    // empty object.
    EXPECT_EQ(r["current_selection"],
              (ordered_json{
                  {"car", nullptr}, {"track", nullptr}, {"weather", nullptr}, {"sun", nullptr}, {"date", nullptr}}));
    // Only pro was stored. The reset writes a record for each of the three presets, so the other
    // two exist afterwards.
    for (const char* preset : {"beginner", "amateur"}) EXPECT_TRUE(idle.preset_progress.contains(preset)) << preset;
}

TEST(AbandonRuns, EveryModeIsStoppedAndNothingRunsAfterwards) {
    whitelist::RunRecords records;
    // The _coop_ records go whether they run, are empty or are not records at all.
    records.preset_progress = {{"pro", {{"tournament_started", true}}},
                               {"_coop_amateur", {{"tournament_started", true}}},
                               {"_coop_pro", ordered_json::object()},
                               {"_coop_beginner", "not a record"}};
    records.coop_progress = {{"phase", "racing"}, {"session_id", "s1"}};
    records.coop_mode_active = true;
    // Gold is marked finished, but its ready package still holds drawn content, so it is reset
    // like a running one. Silver is not a record and stays untouched.
    records.knockout_progress = {{"silver", "not a record"},
                                 {"gold",
                                  {{"tournament_finished", true},
                                   {"tournament_result", "win"},
                                   {"current_stage_index", 4},
                                   {"balance", 777},
                                   {"race_package", ready_package()},
                                   {"joker_remaining", 0}}}};
    // An open round's stake goes back into stake_value: silver ends with 300 and not 100. Gold's
    // round holds -5, which is not taken over, so its 50 stays.
    records.high_stakes_progress = {
        {"silver", {{"active_round", {{"stake_value", 300}}}, {"stake_value", 100}, {"race_package", ready_package()}}},
        {"gold", {{"active_round", {{"stake_value", -5}}}, {"stake_value", 50}}}};

    whitelist::abandon_all_active_whitelist_runs(records, abandon_values());

    for (const char* key : {"_coop_amateur", "_coop_pro", "_coop_beginner"}) {
        EXPECT_FALSE(records.preset_progress.contains(key)) << key;
    }
    EXPECT_TRUE(records.coop_progress.is_null());
    EXPECT_FALSE(records.coop_mode_active);

    EXPECT_EQ(records.knockout_progress["silver"], "not a record");
    const ordered_json& gold = records.knockout_progress["gold"];
    EXPECT_FALSE(gold["tournament_finished"].get<bool>());
    EXPECT_TRUE(gold["tournament_result"].is_null()) << gold["tournament_result"];
    EXPECT_EQ(gold["current_stage_index"], 1);
    EXPECT_EQ(gold["joker_remaining"], 4);
    // The balance is the player's and not the run's, so it survives the reset.
    EXPECT_EQ(gold["balance"], 777);
    // The rows come from the callback in abandon_values, which must have been asked for gold.
    EXPECT_EQ(gold["stages"][0]["layer"], "gold");
    EXPECT_FALSE(whitelist::is_race_package_ready(gold["race_package"]));

    EXPECT_EQ(records.high_stakes_progress["silver"]["stake_value"], 300);
    EXPECT_EQ(records.high_stakes_progress["gold"]["stake_value"], 50);
    for (const char* layer : {"silver", "gold"}) {
        EXPECT_TRUE(records.high_stakes_progress[layer]["active_round"].is_null()) << layer;
        EXPECT_FALSE(whitelist::is_race_package_ready(records.high_stakes_progress[layer]["race_package"])) << layer;
    }

    const auto [any, labels] = whitelist::has_active_whitelist_run(records, normalize, abandon_tr);
    EXPECT_FALSE(any);
    EXPECT_TRUE(labels.empty());
}

}  // namespace

// The list change ends the co-op sessions, not what finished ones still owe the co-op
// leaderboard: the rows owed by the live session and by the co-op tournaments kept for other
// presets stay owed, in a session record that holds nothing else, and nothing runs.
TEST(AbandonRuns, RowsTheCoopRecordsOweOutliveThem) {
    // These rows are owed twice below, by the _coop_pro record and by the live session, but the
    // result must list them once.
    const ordered_json pro = {{"preset_id", "pro"}, {"rows", {{{"p", "Ada"}, {"pts", 30}, {"t", 601.0}, {"r", 0}}}}};
    const ordered_json amateur = {{"preset_id", "amateur"},
                                  {"rows", {{{"p", "Ben"}, {"pts", 24}, {"t", 602.5}, {"r", 0}}}}};
    whitelist::RunRecords records;
    // The amateur tournament is complete and no longer runs, yet its rows are still owed and must
    // be collected before its record is removed.
    records.preset_progress = {
        {"_coop_pro", {{"tournament_started", true}, {"coop_progress", {{"leaderboard_rows_due", pro}}}}},
        {"_coop_amateur", {{"coop_progress", {{"phase", "complete"}, {"leaderboard_rows_due", amateur}}}}}};
    records.coop_progress = {{"phase", "tournament"}, {"session_id", "s-2"}, {"leaderboard_rows_due", pro}};
    records.coop_mode_active = true;

    whitelist::abandon_all_active_whitelist_runs(records, abandon_values());

    // Comparing the whole object shows that the phase and the session id are gone too. Pro comes
    // before amateur.
    EXPECT_EQ(records.coop_progress, ordered_json({{"leaderboard_rows_due", {pro, amateur}}}));
    EXPECT_FALSE(records.preset_progress.contains("_coop_pro"));
    // Without a phase the leftover record does not count as a session, so the rows can wait there
    // without blocking a change of the content list.
    EXPECT_FALSE(whitelist::has_active_coop_session(records.coop_progress));
    EXPECT_FALSE(whitelist::has_active_whitelist_run(records, normalize, abandon_tr).first);
}
