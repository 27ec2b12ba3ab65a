// The high-stakes road as a player drives it through the mode's operations, on the main road's
// world (fixtures/main_road.h): a spin, a stake and a target, the start, the game (a real process
// playing a scenario) and its signed result, the payout after the result box with its one sound,
// and a restart that finds it; and the ways a bet's race can end without a result, our own
// process killed mid-race among them. Each case ends with the main road's proof.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include <sys/prctl.h>

#include <spdlog/sinks/basic_file_sink.h>

#include "core/values.h"
#include "fixtures/main_road.h"
#include "services/modes/race_package.h"
#include "fixtures/recorded_sounds.h"
#include "ui/foundation/sound.h"

namespace test_high_stakes_road {

using namespace quelvar::testing::app;
using nlohmann::json;
using nlohmann::ordered_json;
using quelvar::testing::read_file;
using quelvar::testing::write_file;

constexpr const char* kPlayerRootEnv = "QUELVAR_HIGH_STAKES_PLAYER_ROOT";
constexpr const char* kPlayerTest = "HighStakesRoad.DISABLED_PlayerUntilKilled";
constexpr const char* kInterrupted = "Interrupted active high stakes round detected on startup; settling as DNF";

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
    HighStakesRoad() : MainRoadWorld(player_road_root(kPlayerRootEnv)) {}

    void SetUp() override { set_up_road_with_player(kPlayerRootEnv, kPlayerTest); }

    // The spin, +1000 and top3.
    void place_bet() {
        auto& a = app();
        a.load_whitelist_data();
        a.select_main_menu_mode("high_stakes");
        a.spin_high_stakes_race_package();
        ASSERT_TRUE(pump_until([&a] { return !a.high_stakes.high_stakes_spin_animation_active; }, 15000));
        ASSERT_TRUE(a.high_stakes.high_stakes_start_enabled == false);  // no stake yet
        a.adjust_high_stakes_stake("1000");
        a.select_high_stakes_target("top3");
        ASSERT_TRUE(a.high_stakes.high_stakes_start_enabled) << boxes_text() << log.text();
    }

    // The bet, then the start with the game playing `run`.
    void bet_and_start(const json& run) {
        auto& a = app();
        place_bet();
        if (HasFatalFailure()) return;
        world().write_scenario({{"steam", {{"login_delay_ms", 0}}}, {"game", {{"runs", json::array({run})}}}});
        a.start_high_stakes_race();
        ASSERT_TRUE(pump_until([&] { return !world().events("game", "start").empty(); }, 20000))
            << boxes_text() << log.text();
        EXPECT_EQ(setting(world().overlay_settings(), "SESSION_MODE"), "high_stakes");
        EXPECT_EQ(setting(world().overlay_settings(), "HIGH_STAKES_TARGET"), "top3");
    }

    std::string balance_shown() { return app().high_stakes.high_stakes_balance_display.get(); }
    ordered_json silver() { return app().get_high_stakes_progress_for_layer("silver").first; }
};

TEST_F(HighStakesRoad, ThirdOnTop3PaysAfterTheResultBoxAndIsKeptAfterARestart) {
    quelvar::testing::RecordedSounds sounds(root(), {quelvar::ui::PAYOUT_SOUND});
    start_program();
    const json result = {{"after_ms", 4000}, {"signature", "good"}, {"fields", {{"reason", "FINISHED"}, {"position", "3"}}}};
    bet_and_start({{"overlay", {{"race_started_after_ms", 300}, {"result", result}}},
                   {"end", {{"after_ms", 12000}, {"how", "exit"}, {"code", 0}}}});
    // While the race runs the stake stays in the bet and only the rest is available.
    ASSERT_TRUE(pump_until([&] { return app().tournament.awaiting_race_result; }, 20000)) << log.text();
    EXPECT_EQ(app().high_stakes.high_stakes_stake_value.get(), "1,000");
    EXPECT_EQ(balance_shown(), "9,000");

    EXPECT_EQ(sounds.played(quelvar::ui::PAYOUT_SOUND), 0) << "the payout sounds with the result, not before";

    box_titled("Stage finished");
    EXPECT_TRUE(pump_until([&] { return balance_shown() == "11,000"; }, 20000)) << balance_shown() << log.text();
    wait_until_the_race_is_over();
    EXPECT_EQ(sounds.played(quelvar::ui::PAYOUT_SOUND), 1);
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

// ---------------------------------------------------------------- our own process killed mid-race

TEST_F(HighStakesRoad, DISABLED_PlayerUntilKilled) {
    auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(player_log_file().string());
    quelvar::logging::logger()->sinks().push_back(sink);
    quelvar::logging::logger()->flush_on(spdlog::level::trace);
    start_program();
    place_bet();
    // The game of the kill case's scenario, which stays on track.
    app().start_high_stakes_race();
    ASSERT_TRUE(pump_until([&] { return app().tournament.awaiting_race_result; }, 30000)) << log.text();
    // The round's start is saved before the player's process goes.
    ASSERT_TRUE(pump_until([&] { return silver()["active_round"].value("started", false); }, 10000));
    write_file(on_track_marker(), "on track");
    pump_events(120000);
    FAIL() << "the case that started this session did not kill it";
}

TEST_F(HighStakesRoad, OurProcessKilledMidRaceSettlesTheBetOnceAtTheNextStart) {
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    quelvar::testing::entry::Child player = start_player_until_on_track(kPlayerRootEnv, kPlayerTest);
    ASSERT_TRUE(fs::exists(on_track_marker()));
    kill_player_and_leave_the_game(player);

    start_program();
    EXPECT_EQ(log.count(kInterrupted), 1u) << log.text();
    // Lost as a race left without a place: the stake is gone, the draw with it.
    EXPECT_TRUE(silver()["active_round"].is_null());
    EXPECT_EQ(silver()["balance"], 9000);
    ASSERT_EQ(silver()["history_rows"].size(), 1u);
    EXPECT_EQ(balance_shown(), "9,000");
    // The solo tournament books nothing for a race that was the bet's.
    EXPECT_EQ(app().progress.stage_results.size(), 0u);
    EXPECT_FALSE(app().tournament.awaiting_race_result);
    EXPECT_EQ(boxes_text().find("Stage finished"), std::string::npos) << boxes_text();
    // A second start finds nothing left to settle.
    start_program();
    EXPECT_EQ(log.count(kInterrupted), 1u);
    EXPECT_EQ(silver()["history_rows"].size(), 1u);
    EXPECT_EQ(silver()["balance"], 9000);
    EXPECT_EQ(app().progress.stage_results.size(), 0u);
    const std::string player_log = read_file(player_log_file());
    EXPECT_EQ(player_log.find("[critical]"), std::string::npos) << player_log;
    expect_the_road_left_nothing_behind();
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

}  // namespace test_high_stakes_road
