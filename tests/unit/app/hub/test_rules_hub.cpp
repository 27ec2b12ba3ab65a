// The tournament rules as the application object runs them over real files: the development
// balance file read again when it changes, the overlay's settings file read for the restarts,
// the local leaderboard only ever read, and the start of a tournament.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/app_sandbox.h"
#include "services/rules/balance.h"
#include "services/rules/generated.h"
#include "ui/foundation/messagebox.h"
#include "ui/foundation/messagebox_dialog.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using quelvar::testing::read_file;
using quelvar::testing::write_file;
using namespace quelvar::testing::app;

// Each seeded number differs from what the interface shows with no balance file: 25, 12 and 91
// here against 20, 10 and 100. A test can therefore tell a value that was read from one that was
// merely left alone.
const char* const kBalance = R"({
    "points": {"1": 15, "2": 12, "3": 9, "4": 7, "5": 6, "6": 5, "7": 4, "8": 3, "9": 2, "10": 1},
    "default_overtake": 25, "default_session": 12, "dnf_penalty_seconds": 10, "joker_max_charges": 3,
    "stages_count": 5, "competition_min_score": 20, "COOP_SPIN_CHARGES": 3,
    "difficulty_presets": {"amateur": {"AI_LEVEL": 91}, "pro": {"AI_LEVEL": 99}}
})";

// Adds one thing to the hub fixture, a way to plant the balance file. A test that never calls it
// runs without such a file.
class RulesHub : public HubTest {
protected:
    // The whole file is replaced, so keys absent from the new text are gone. Call it before
    // building the harness when the starting values of the interface matter, since those are
    // seeded during construction.
    void write_balance(const std::string& text, int seconds_ahead) {
        const fs::path path = sandbox.assets / "balance_settings.json";
        write_file(path, text);
        // Two writes in one test can land within a single tick of the file clock. Pushing the
        // stamps ahead by different amounts, 1 and then 2 seconds, keeps them at least a second
        // apart, so the second write counts as a change.
        fs::last_write_time(path, fs::file_time_type::clock::now() + std::chrono::seconds(seconds_ahead));
    }
};

TEST_F(RulesHub, BalanceFileSeedsTheInterfaceAndIsReadAgainWhenRewritten) {
    write_balance(kBalance, 1);
    HubHarness hub(sandbox.cfg);
    auto& app = hub.app();
    EXPECT_EQ(app.vars.overtake_var.get(), 25);
    EXPECT_EQ(app.vars.session_var.get(), 12);
    // No preset has been chosen yet, and the level comes from the "amateur" entry (91), not from
    // "pro" (99).
    EXPECT_EQ(app.vars.ai_level.get(), 91);
    EXPECT_EQ(app.get_tournament_stage_count(), 5);
    EXPECT_DOUBLE_EQ(app.get_dnf_stage_time(), 730.0);
    EXPECT_EQ(app.get_preset_assists("pro").at("AI_LEVEL"), 99);
    EXPECT_EQ(app.get_preset_assists("expert").at("AI_LEVEL"), 99);  // unknown presets read as "pro"

    // The hub stays alive across this write, so the values below can only come from a fresh read.
    // They are also out of range on purpose: 25 stages read back as 20, and a penalty of -3 gives
    // 900 seconds rather than something below the earlier 730.
    write_balance(R"({"stages_count": 25, "default_session": "15", "dnf_penalty_seconds": -3})", 2);
    EXPECT_EQ(app.get_tournament_stage_count(), 20);
    EXPECT_DOUBLE_EQ(app.get_dnf_stage_time(), 900.0);
    try {
        std::ignore = app.get_balance_value("opponent");
        FAIL() << "a missing key must fail";
    } catch (const quelvar::rules::BalanceKeyError& error) {
        // The message has to name the missing key in single quotes; the exception type alone is
        // not enough.
        EXPECT_NE(std::string(error.what()).find("'opponent'"), std::string::npos);
    }
}

TEST_F(RulesHub, WithoutABalanceFileTheInterfaceKeepsItsValues) {
    HubHarness hub(sandbox.cfg);
    auto& app = hub.app();
    EXPECT_EQ(app.vars.overtake_var.get(), 20);
    EXPECT_EQ(app.vars.session_var.get(), 10);
    EXPECT_EQ(app.vars.ai_level.get(), 100);
    // The interface variables have values to fall back on, but the rules do not: asking for the
    // stage count without a file throws instead of inventing a number.
    EXPECT_THROW(app.get_tournament_stage_count(), quelvar::rules::BalanceKeyError);
}

TEST_F(RulesHub, RestartsAndRaceTimeComeFromTheOverlaySettingsFile) {
    HubHarness hub(sandbox.cfg);
    auto& app = hub.app();
    EXPECT_EQ(app.get_current_mod_restart_count(), 0);  // no file yet
    const std::string text = "[SETTINGS]\nRESTART_COUNT=4\nRACE_TIME=512.25\n";
    // The file appears only after the hub was built and has already answered 0, so a missing file
    // must not be remembered as the answer.
    write_file(sandbox.cfg.MOD_SETTINGS, text);
    EXPECT_EQ(app.get_current_mod_restart_count(), 4);
    EXPECT_DOUBLE_EQ(app.get_current_mod_race_time(), 512.25);
    // Reading must leave the settings file byte for byte as it was.
    EXPECT_EQ(read_file(sandbox.cfg.MOD_SETTINGS), text);
}

// Builds a finished result without a "whitelist_mode" key, so a test that finds one in the stored
// copy knows that storing added it. The "preset_id" stays "pro" whichever preset the result is
// stored under.
ordered_json finished(std::int64_t score, const char* mode, double time = 1500.0) {
    return {{"season_id", "default"},
            {"preset_id", "pro"},
            {"mode_id", mode},
            {"score", score},
            {"time_seconds", time},
            {"restarts", 0},
            {"stages", ordered_json::array()},
            {"finished_at", "2024-05-01T10:00:00"}};
}

TEST_F(RulesHub, StoringAResultMirrorsOnlyTheActivePreset) {
    write_balance(kBalance, 1);
    HubHarness hub(sandbox.cfg);
    auto& app = hub.app();
    app.progress.selected_preset = "pro";
    app.tournament.selected_leaderboard_mode = "triple";
    app.tournament_screen.custom_tk_academy_dirty = false;

    // "amateur" is not the selected preset, so its result is kept under that preset and the last
    // result in view stays null. The dirty flag is raised all the same.
    app.set_completed_tournament_for_preset("amateur", finished(30, "triple"));
    EXPECT_TRUE(app.progress.last_completed_tournament.is_null());
    EXPECT_TRUE(app.tournament_screen.custom_tk_academy_dirty);
    EXPECT_EQ(app.get_completed_tournament_for_preset("amateur").at("score"), 30);
    EXPECT_EQ(app.get_completed_tournament_for_preset("Pro").at("score"), 30) << "exact ids only: read as amateur";

    app.set_completed_tournament_for_preset("pro", finished(40, "joker"));
    EXPECT_EQ(app.progress.last_completed_tournament.at("score"), 40);
    EXPECT_EQ(app.progress.best_completed_tournaments_by_mode.at("joker").at("score"), 40);
    EXPECT_EQ(app.progress.last_completed_tournament.at("whitelist_mode"), "default");
    // The standings show the selected spin mode's last result, not another mode's.
    EXPECT_TRUE(app.get_current_preset_completed_tournament().is_null());
    app.tournament.selected_leaderboard_mode = "joker";
    // The stored result has an empty stage list, yet five rows come back, matching the
    // stages_count of 5 in the balance text.
    const auto [rows, totals] = app.get_current_tournament_standings_display_rows();
    EXPECT_EQ(rows.size(), 5u);
    EXPECT_EQ(totals.at("score"), 40);

    // Storing is stricter than reading: assists for an unknown preset fall back to "pro", while a
    // result for one is dropped and creates no entry.
    app.set_completed_tournament_for_preset("expert", finished(99, "joker"));
    EXPECT_FALSE(app.progress.preset_progress.contains("expert"));
}

TEST_F(RulesHub, BestResultSearchReadsTheLeaderboardFileWithoutWritingIt) {
    write_balance(kBalance, 1);
    HubHarness hub(sandbox.cfg);
    auto& app = hub.app();
    app.set_completed_tournament_for_preset("pro", finished(40, "triple", 700.0));

    const fs::path board = sandbox.cfg.resolve_leaderboard_file_path();
    // Written in a style the program would not write (order, spacing): any rewrite would show.
    const std::string text = R"({"seasons":{"default":{"presets":{"amateur":{"leaderboards":{"single":[)"
                             R"({"name":"X","score":44,"time":650,"restarts":0,"date":"2024-06-01"}]}}}}}})";
    write_file(board, text);
    // Comparing the text alone would miss a rewrite with identical bytes; the time stamp covers
    // that case.
    const auto stamp = fs::last_write_time(board);

    const ordered_json best = app.get_best_completed_tournament();
    EXPECT_EQ(best.at("score"), 44);
    EXPECT_EQ(best.at("source"), "leaderboard");
    EXPECT_EQ(best.at("preset_id"), "amateur");
    // There are two candidates, 44 from the board and 40 from stored progress. Position 2 gives
    // the runner-up and position 3 gives null.
    EXPECT_EQ(app.get_best_completed_tournament(nullptr, 2).at("score"), 40);
    // This lookup trims and ignores case, unlike the exact ids used for stored results. Without
    // the filter the answer would be the amateur 44.
    EXPECT_EQ(app.get_best_completed_tournament(" PRO ").at("preset_id"), "pro");
    EXPECT_TRUE(app.get_best_completed_tournament(nullptr, 3).is_null());
    EXPECT_EQ(read_file(board), text);
    EXPECT_EQ(fs::last_write_time(board), stamp);

    // A document that cannot be walked: one log line, the progress candidates still answer.
    LogCapture log;
    // "seasons" is an array where an object is expected. The document passed in takes the place of
    // the file, which is why the board's 44 is out of the running and 40 wins.
    const ordered_json broken = {{"seasons", ordered_json::array({1})}};
    EXPECT_EQ(app.get_best_completed_tournament(nullptr, nullptr, nullptr, broken).at("score"), 40);
    EXPECT_TRUE(log.contains("Error reading leaderboard records for best tournament: "));
}

TEST_F(RulesHub, StartRefusesWhileARaceIsPendingOrAwaited) {
    write_balance(kBalance, 1);
    HubHarness hub(sandbox.cfg);
    auto& app = hub.app();
    app.vars.name.set("Ann");
    app.vars.points.set(27);
    // Each pass raises exactly one of the four flags and lowers the others, so every flag must
    // block the start by itself. Points act as the witness: a start that goes through resets 27 to
    // 0.
    for (int flag = 0; flag < 4; ++flag) {
        app.tournament.awaiting_race_result = flag == 0;
        app.launch.pending_stage_start = flag == 1;
        app.launch.prelaunch_steam_check_in_progress = flag == 2;
        app.tournament.spin_animation_active = flag == 3;
        app.start_tournament();
        EXPECT_EQ(app.vars.points.get(), 27) << "flag " << flag;
    }
    // The last pass left this flag raised, and it would block the real start below.
    app.tournament.spin_animation_active = false;
    app.tournament.spin_mode = "joker";
    app.start_tournament();
    EXPECT_TRUE(app.tournament.tournament_started);
    EXPECT_EQ(app.vars.points.get(), 0);
    // Three charges, as joker_max_charges says in the balance text.
    EXPECT_EQ(app.tournament.joker_remaining, 3);
    EXPECT_EQ(app.tournament.remaining_spins, 3);
    EXPECT_EQ(app.tournament.selected_leaderboard_mode, "joker");
    EXPECT_EQ(app.tournament.active_whitelist_mode, "default");
}

TEST_F(RulesHub, StartWithABlankNicknameWarnsAndChangesNothingElse) {
    write_balance(kBalance, 1);
    HubHarness hub(sandbox.cfg);
    auto& app = hub.app();
    sandbox.boxes.otherwise = quelvar::ui::BoxResult::ok;
    app.vars.name.set(" \r\n  ");
    app.vars.stage.set(3);
    app.start_tournament();
    EXPECT_EQ(sandbox.boxes.titles(), std::vector<std::string>{"msgbox_nickname_title"});
    // The name is trimmed to empty even though the start is refused; the stage and the started
    // flag keep their values.
    EXPECT_EQ(app.vars.name.get(), "");
    EXPECT_EQ(app.vars.stage.get(), 3);
    EXPECT_FALSE(app.tournament.tournament_started);
}

#if QUELVAR_DEV_TOOLS_BUILT
TEST_F(RulesHub, GeneratedResultIsShownButNeverRanked) {
    write_balance(kBalance, 1);
    sandbox.cfg.DEV_TOOLS_ENABLED = true;
    HubHarness hub(sandbox.cfg);
    auto& app = hub.app();
    sandbox.boxes.otherwise = quelvar::ui::BoxResult::ok;
    // Neither choice survives: "expert" is not a known preset, so the result lands under
    // "amateur", and the mode moves from "double" to "triple".
    app.progress.selected_preset = "expert";
    app.tournament.selected_leaderboard_mode = "double";
    LogCapture log;
    app.generate_tournament_test_result();

    ASSERT_TRUE(app.progress.preset_progress.at("amateur").at("last_completed_tournament").is_object());
    // A copy, not a reference, so the last check of the test compares against the state before the
    // second call.
    const ordered_json made_up = app.progress.preset_progress.at("amateur").at("last_completed_tournament");
    EXPECT_EQ(made_up.at("source"), "generated");
    EXPECT_EQ(made_up.at("mode_id"), "triple");
    // Nineteen characters is the length of a stamp to the second with no zone or fraction, as in
    // "2024-05-01T10:00:00".
    EXPECT_EQ(made_up.at("finished_at").get<std::string>().size(), 19u);
    // The result counts as the last one but not as a best one, and the search for the best skips
    // it too.
    EXPECT_TRUE(app.progress.preset_progress.at("amateur").at("best_completed_tournament").is_null());
    EXPECT_TRUE(app.get_best_completed_tournament("amateur").is_null());
    EXPECT_EQ(app.progress.last_finished_status.at("points"), made_up.at("score"));
    EXPECT_EQ(app.tournament.selected_leaderboard_mode, "triple");
    EXPECT_TRUE(log.contains("Tournament fake result generated preset=amateur mode=triple score="));
    EXPECT_EQ(sandbox.boxes.titles(), std::vector<std::string>{"msgbox_finish_title"});

    // While a tournament runs: the refusal box, nothing stored.
    sandbox.boxes.clear();
    app.tournament.tournament_started = true;
    app.generate_tournament_test_result();
    EXPECT_EQ(sandbox.boxes.titles(), std::vector<std::string>{"msgbox_error_title"});
    EXPECT_EQ(app.progress.preset_progress.at("amateur").at("last_completed_tournament"), made_up);
}
#endif

}  // namespace
