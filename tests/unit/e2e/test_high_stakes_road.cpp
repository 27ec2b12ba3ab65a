// The high-stakes road as a player drives it through the mode's operations, on the main road's
// world (fixtures/main_road.h): a spin, a stake and a target, the start, the game (a real process
// playing a scenario) and its signed result, the payout after the result box, and a restart that
// finds it. Each case ends with the main road's proof.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/values.h"
#include "fixtures/main_road.h"
#include "services/modes/race_package.h"

namespace test_high_stakes_road {

using namespace quelvar::testing::app;
using nlohmann::json;
using quelvar::testing::read_file;

// The overlay settings' value of `key`, as the file holds it.
std::string setting(const fs::path& file, const std::string& key) {
    std::istringstream lines(read_file(file));
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        if (quelvar::values::trim(line.substr(0, equals)) == key) return quelvar::values::trim(line.substr(equals + 1));
    }
    return {};
}

class HighStakesRoad : public MainRoadWorld {
protected:
    void SetUp() override {
        if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
        open_road(true);
    }

    // The spin, +1000 and top3, then the start with the game playing `run`.
    void bet_and_start(const json& run) {
        auto& a = app();
        a.load_whitelist_data();
        a.select_main_menu_mode("high_stakes");
        a.spin_high_stakes_race_package();
        ASSERT_TRUE(pump_until([&a] { return !a.high_stakes.high_stakes_spin_animation_active; }, 15000));
        ASSERT_TRUE(a.high_stakes.high_stakes_start_enabled == false);  // no stake yet
        a.adjust_high_stakes_stake("1000");
        a.select_high_stakes_target("top3");
        ASSERT_TRUE(a.high_stakes.high_stakes_start_enabled) << boxes_text() << log.text();
        world().write_scenario({{"steam", {{"login_delay_ms", 0}}}, {"game", {{"runs", json::array({run})}}}});
        a.start_high_stakes_race();
        ASSERT_TRUE(pump_until([&] { return !world().events("game", "start").empty(); }, 20000))
            << boxes_text() << log.text();
        EXPECT_EQ(setting(world().overlay_settings(), "SESSION_MODE"), "high_stakes");
        EXPECT_EQ(setting(world().overlay_settings(), "HIGH_STAKES_TARGET"), "top3");
    }

    std::string balance_shown() { return app().high_stakes.high_stakes_balance_display.get(); }
};

TEST_F(HighStakesRoad, ThirdOnTop3PaysAfterTheResultBoxAndIsKeptAfterARestart) {
    start_program();
    const json result = {{"after_ms", 4000}, {"signature", "good"}, {"fields", {{"reason", "FINISHED"}, {"position", "3"}}}};
    bet_and_start({{"overlay", {{"race_started_after_ms", 300}, {"result", result}}},
                   {"end", {{"after_ms", 12000}, {"how", "exit"}, {"code", 0}}}});
    // While the race runs the stake stays in the bet and only the rest is available.
    ASSERT_TRUE(pump_until([&] { return app().tournament.awaiting_race_result; }, 20000)) << log.text();
    EXPECT_EQ(app().high_stakes.high_stakes_stake_value.get(), "1,000");
    EXPECT_EQ(balance_shown(), "9,000");

    box_titled("Stage finished");
    EXPECT_TRUE(pump_until([&] { return balance_shown() == "11,000"; }, 20000)) << balance_shown() << log.text();
    wait_until_the_race_is_over();
    start_program();
    EXPECT_EQ(balance_shown(), "11,000");
    expect_the_road_left_nothing_behind();
}

TEST_F(HighStakesRoad, QuitWithoutAResultLosesTheStake) {
    start_program();
    bet_and_start({{"overlay", {{"race_started_after_ms", 300}}}, {"end", {{"after_ms", 2000}, {"how", "exit"}, {"code", 0}}}});
    box_titled("Stage finished");
    wait_until_the_race_is_over();
    EXPECT_EQ(balance_shown(), "9,000");
    EXPECT_TRUE(app().progress.stage_results.empty());
    expect_the_road_left_nothing_behind();
}

TEST_F(HighStakesRoad, CrashWithEvidenceGivesTheStakeBackAndKeepsTheDraw) {
    start_program();
    const json evidence = json::array({"dump", "crash_txt", "log_text"});
    bet_and_start({{"overlay", {{"race_started_after_ms", 300}}},
                   {"end", {{"after_ms", 3500}, {"how", "crash"}, {"evidence", evidence}}}});
    wait_until_the_race_is_over();
    EXPECT_TRUE(log.contains("[RACE CRASH DETECTED]")) << log.text();
    EXPECT_FALSE(app().is_high_stakes_round_active());
    EXPECT_EQ(app().high_stakes.high_stakes_stake_value.get(), "1,000");
    EXPECT_EQ(app().get_high_stakes_progress_for_layer().first["balance"], 10000);
    EXPECT_TRUE(quelvar::modes::is_high_stakes_race_package_ready(
        app().get_high_stakes_progress_for_layer().first["race_package"]));
    expect_the_road_left_nothing_behind();
}

}  // namespace test_high_stakes_road
