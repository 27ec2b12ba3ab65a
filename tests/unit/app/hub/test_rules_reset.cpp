// Resetting the active preset's tournament on a real application object: the
// confirmation, what the fresh record keeps, and the refusals.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/app_sandbox.h"
#include "ui/foundation/messagebox.h"
#include "ui/foundation/messagebox_dialog.h"

namespace {

using nlohmann::ordered_json;
using namespace quelvar::testing::app;

// Both tests build their own HubHarness in the body, so the balance file written in SetUp is
// already on disk when the application object is created.
class RulesReset : public HubTest {
protected:
    void SetUp() override {
        quelvar::testing::write_file(
            sandbox.assets / "balance_settings.json",
            R"({"points": {"1": 15, "2": 12}, "default_overtake": 20, "default_session": 10, "joker_max_charges": 3,
                "stages_count": 5, "COOP_SPIN_CHARGES": 3, "dnf_penalty_seconds": 10})");
    }
};

// Only score and mode vary; the fixed 900.0 seconds is the time the standings check at the end of
// the first test expects.
ordered_json finished_record(std::int64_t score, const char* mode) {
    return {{"season_id", "default"},
            {"preset_id", "pro"},
            {"mode_id", mode},
            {"score", score},
            {"time_seconds", 900.0},
            {"restarts", 0},
            {"stages", ordered_json::array()}};
}

TEST_F(RulesReset, ConfirmedResetEndsTheTournamentAndShowsTheLastFinishedOne) {
    HubHarness hub(sandbox.cfg);
    auto& app = hub.app();
    app.progress.selected_preset = "pro";
    app.set_completed_tournament_for_preset("pro", finished_record(40, "joker"));
    // The co-op career of the same preset sits under its own key, and its 12 points must outlive a
    // reset of the solo one.
    app.progress.preset_progress["_coop_pro"] = {{"points", 12}, {"coop_progress", {{"phase", "racing"}}}};
    app.tournament.tournament_started = true;
    app.tournament.spin_mode = "joker";
    app.vars.points.set(33);
    app.vars.stage.set(4);

    // Answering no still shows the question, but the 33 points stay.
    sandbox.boxes.otherwise = quelvar::ui::BoxResult::no;
    app.reset_progress();
    EXPECT_EQ(sandbox.boxes.titles(), std::vector<std::string>{"msgbox_reset_title"});
    EXPECT_EQ(app.vars.points.get(), 33);

    // The box list is not cleared in between, so a size of 1 is still the declined question: this
    // call added none. The flag is lowered again before the confirmed reset.
    app.tournament.awaiting_race_result = true;
    app.reset_progress();
    EXPECT_EQ(sandbox.boxes.size(), 1u) << "no box while a race result is awaited";
    app.tournament.awaiting_race_result = false;

    sandbox.boxes.otherwise = quelvar::ui::BoxResult::yes;
    app.reset_progress();
    const ordered_json& pro = app.progress.preset_progress.at("pro");
    EXPECT_EQ(pro.at("points"), 0);
    EXPECT_EQ(pro.at("stage"), 1);
    EXPECT_EQ(pro.at("tournament_started"), false);
    // The mode survives the reset, and its charges are refilled from joker_max_charges, which the
    // fixture sets to 3.
    EXPECT_EQ(pro.at("spin_mode"), "joker");
    EXPECT_EQ(pro.at("joker_remaining"), 3);
    EXPECT_EQ(pro.at("best_completed_tournaments_by_mode").at("joker").at("score"), 40);
    EXPECT_EQ(app.progress.preset_progress.at("_coop_pro").at("points"), 12);
    // The live variables must follow the stored record: 33 points become 0 and stage 4 becomes 1.
    EXPECT_EQ(app.vars.points.get(), 0);
    EXPECT_EQ(app.vars.stage.get(), 1);
    EXPECT_FALSE(app.tournament.tournament_started);
    EXPECT_EQ(app.tournament.selected_leaderboard_mode, "joker");
    // What the question promises: the standings show the last finished tournament again.
    const auto [rows, totals] = app.get_current_tournament_standings_display_rows();
    // 40 comes from the finished record, not from the 33 points of the tournament just ended.
    EXPECT_EQ(totals.at("score"), 40);
    EXPECT_EQ(totals.at("time"), 900.0);
}

TEST_F(RulesReset, CoopResetPutsTheSessionBackToSetUp) {
    HubHarness hub(sandbox.cfg);
    auto& app = hub.app();
    app.progress.selected_preset = "amateur";
    app.progress.preset_progress["amateur"]["points"] = 21;
    app.coop.coop_mode_active = true;
    app.progress.coop_progress = {{"role", "participant"}, {"session_id", "s1"}, {"phase", "racing"}};
    sandbox.boxes.otherwise = quelvar::ui::BoxResult::yes;
    app.reset_progress();
    // The role is kept while the session id is emptied and the phase goes from racing to setup.
    // ordered_json compares objects in key order, so the order counts too.
    EXPECT_EQ(app.progress.coop_progress,
              ordered_json({{"role", "participant"}, {"session_id", ""}, {"phase", "setup"}}));
    // With co-op active the reset lands in the co-op entry, which the test never fills itself; the
    // solo entry keeps its 21 points.
    EXPECT_EQ(app.progress.preset_progress.at("_coop_amateur").at("spin_mode"), "triple");
    EXPECT_EQ(app.progress.preset_progress.at("amateur").at("points"), 21);
    EXPECT_EQ(app.tournament.selected_leaderboard_mode, "triple");
}

}  // namespace
