// The main road as a player drives it, on the whole program over a fixture game folder and a
// fake Documents folder: the content list, the tournament's start, the spin and its reveal, the
// start button, the game (a real process playing a scenario), the overlay's signed result, the
// stage booked and saved, and a second start of the program that finds it. Nothing of ours is
// replaced: the program is pointed at the sandbox through its configuration inputs and its
// environment alone, the way the README's demo points it at a demo game.
//
// Every case ends with the same proof (fixtures/main_road.h): the player's game files are byte
// for byte what they were, no game process or unreaped child is left, and the log holds no
// CRITICAL line.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <spdlog/sinks/basic_file_sink.h>

#include "fixtures/main_road.h"
#include "fixtures/program_runs.h"


namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace quelvar::testing::app;
using nlohmann::json;
using nlohmann::ordered_json;
using quelvar::testing::describe_differences;
using quelvar::testing::FakeWorld;
using quelvar::testing::FileSnapshot;
using quelvar::testing::ListRow;
using quelvar::testing::read_file;
using quelvar::testing::write_file;

// Set in the program started by the kill case: the root of the road it plays on.
constexpr const char* kPlayerRootEnv = "QUELVAR_ROAD_PLAYER_ROOT";
constexpr const char* kPlayerTest = "MainRoad.DISABLED_PlayerUntilKilled";

// The road's sandbox: a fresh one, or in the kill case's session the one its parent built,
// found by the folder the parent names.
std::optional<fs::path> road_root() { return player_road_root(kPlayerRootEnv); }

json race(json result = nullptr, int end_ms = 8000) { return road_race(std::move(result), end_ms); }
// The overlay's line for a race won, signed with this session's key unless `changes` say otherwise.
json finished_first(json changes = json::object()) {
    json result = {{"after_ms", 700}, {"signature", "good"}, {"fields", {{"reason", "FINISHED"}, {"position", "1"}}}};
    result.update(changes);
    return result;
}

class MainRoad : public MainRoadWorld {
protected:
    MainRoad() : MainRoadWorld(road_root()) {}

    void SetUp() override { set_up_road_with_player(kPlayerRootEnv, kPlayerTest); }

    // ------------------------------------------------------------ the player's steps

    void load_the_content_list() {
        app().load_whitelist_data();
        ASSERT_FALSE(app().tournament.pool.json().value("car", ordered_json::array()).empty()) << log.text();
    }

    void start_a_tournament() {
        // The main menu's tournament button; its screen is not built yet, the start button is
        // pressed where its click lands.
        app().select_main_menu_mode("tournament");
        ASSERT_EQ(app().tournament.main_menu_mode, "tournament") << log.text();
        app().start_tournament();
        ASSERT_TRUE(app().tournament.tournament_started) << boxes_text() << log.text();
        ASSERT_EQ(app().vars.stage.get(), 1);
    }

    // The roll button, then the reveal to its end; answers the drawn race.
    ordered_json spin() {
        app().spin_gacha();
        EXPECT_TRUE(app().tournament.spin_animation_active) << boxes_text() << log.text();
        EXPECT_TRUE(pump_until([this] { return !app().tournament.spin_animation_active; }, 15000));
        const ordered_json drawn = app().tournament.current_selection;
        for (const char* slot : {"car", "track", "weather"})
            EXPECT_TRUE(drawn.contains(slot) && drawn[slot].is_object()) << slot << ": " << drawn.dump();
        return drawn;
    }

    // The start button with the game playing `runs` (one per game start).
    void press_start(const json& runs) {
        world().write_scenario({{"steam", {{"login_delay_ms", 0}}}, {"game", {{"runs", runs}}}});
        games_started = world().events("game", "start").size();
        app().launch_ac();
        ASSERT_TRUE(pump_until([&] { return world().events("game", "start").size() > games_started; }, 20000))
            << boxes_text() << log.text();
    }

    // Stage 1 won: its box, 15 points and the next stage up, and the same after a restart.
    void expect_stage_one_won_and_kept() {
        box_titled("Stage finished");
        ASSERT_EQ(stage_results().size(), 1u);
        EXPECT_EQ(stage_results()[0]["position"], 1);
        EXPECT_EQ(points(), 15);
        EXPECT_EQ(app().vars.stage.get(), 2);
        wait_until_the_race_is_over();
        start_program();
        ASSERT_EQ(stage_results().size(), 1u) << log.text();
        EXPECT_EQ(stage_results()[0]["position"], 1);
        EXPECT_EQ(points(), 15);
        EXPECT_EQ(app().vars.stage.get(), 2);
    }

    // ------------------------------------------------------------ what the player would look at

    const ordered_json& stage_results() { return app().progress.stage_results; }
    int points() { return app().vars.points.get(); }


    std::size_t games_started = 0;
};

TEST_F(MainRoad, CleanWinOfTheFirstStageIsScoredSavedAndSeenAfterARestart) {
    start_program();
    load_the_content_list();
    start_a_tournament();
    const ordered_json drawn = spin();
    press_start(json::array({race(finished_first())}));

    EXPECT_NE(box_titled("Stage finished").find("Position: 1"), std::string::npos);
    expect_stage_one_won_and_kept();
    EXPECT_EQ(stage_results()[0]["car_id"], drawn["car"]["ID"]);
    EXPECT_EQ(stage_results()[0]["track_id"], drawn["track"]["ID"]);
    // Scored, so the program closed the game rather than waiting for its end.
    EXPECT_EQ(world().events("game", "sigterm").size(), 1u);
    expect_the_road_left_nothing_behind();
}

TEST_F(MainRoad, WholeTournamentEndsInItsLeaderboardRecord) {
    start_program();
    load_the_content_list();
    start_a_tournament();
    const auto stages = app().get_tournament_stage_count();
    ASSERT_GE(stages, 2);
    for (std::int64_t stage = 1; stage <= stages; ++stage) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        sandbox.boxes.clear();
        spin();
        press_start(json::array({race(finished_first())}));
        box_titled("Stage finished");
        wait_until_the_race_is_over();
    }
    box_titled("Tournament finished");
    // The tournament is over: its record is on the board, the career starts afresh.
    const json board = json::parse(read_file(sandbox.cfg.get_leaderboard_file_path()), nullptr, false);
    ASSERT_TRUE(board.is_object()) << board.dump();
    EXPECT_NE(board.dump().find("\"score\":" + std::to_string(15 * stages)), std::string::npos) << board.dump();
    EXPECT_EQ(stage_results().size(), 0u);
    EXPECT_FALSE(app().tournament.tournament_started);

    start_program();
    const ordered_json records =
        app().get_leaderboard_records(app().get_active_tournament_preset(), app().tournament.spin_mode);
    ASSERT_EQ(records.size(), 1u) << records.dump() << "\n" << board.dump();
    EXPECT_EQ(records[0]["score"], 15 * stages);
    EXPECT_EQ(records[0]["restarts"], 0);
    expect_the_road_left_nothing_behind();
}

// Left on track without a result: one stage not finished, whether the player stayed a while
// or left before the program's first look at the race.
TEST_F(MainRoad, GameQuitWithoutAResultBooksTheStageAsNotFinished) {
    const std::vector<std::pair<const char*, json>> cases = {
        {"after a while", race(nullptr, 2000)},
        {"right after the start",
         {{"overlay", {{"race_started_after_ms", 100}}}, {"end", {{"after_ms", 400}, {"how", "exit"}, {"code", 0}}}}},
    };
    start_program();
    load_the_content_list();
    for (const auto& [name, run] : cases) {
        SCOPED_TRACE(name);
        sandbox.boxes.clear();
        start_a_tournament();
        spin();
        press_start(json::array({run}));

        box_titled("Stage finished");
        ASSERT_EQ(stage_results().size(), 1u);
        EXPECT_EQ(stage_results()[0]["position"], 0);
        EXPECT_TRUE(stage_results()[0].contains("abandoned"));
        EXPECT_EQ(points(), 0);
        EXPECT_EQ(app().vars.stage.get(), 2);
        wait_until_the_race_is_over();
        // Left by the player, not closed by us.
        EXPECT_TRUE(world().events("game", "sigterm").empty());
    }

    start_program();
    ASSERT_EQ(stage_results().size(), 1u);
    EXPECT_TRUE(stage_results()[0].contains("abandoned"));
    expect_the_road_left_nothing_behind();
}

// A game that crashes leaves its dump and crash report: the stage is given back with its draw,
// not booked, whether the race was on track or still loading.
TEST_F(MainRoad, CrashWithEvidenceRollsTheStageBackWithoutBookingIt) {
    struct Case {
        const char* name;
        json run;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"on track", road_crash(3500), "[RACE CRASH DETECTED]"},
        {"while loading", road_crash(500, false),
         "[ACS EXIT] Exit code: 3221225477"},
    };
    start_program();
    load_the_content_list();
    start_a_tournament();
    const ordered_json drawn = spin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t crashes = world().events("game", "crashing").size();
        press_start(json::array({c.run}));
        ASSERT_TRUE(world().wait_for_event("game", "crashing", crashes + 1));
        wait_until_the_race_is_over();
        pump_events(500);

        EXPECT_TRUE(log.contains(c.logged)) << log.text();
        EXPECT_EQ(stage_results().size(), 0u) << boxes_text();
        EXPECT_EQ(app().vars.stage.get(), 1);
        EXPECT_EQ(points(), 0);
        EXPECT_EQ(app().tournament.current_selection["car"], drawn["car"]);
        EXPECT_EQ(boxes_text().find("Stage finished"), std::string::npos) << boxes_text();
    }

    start_program();
    EXPECT_EQ(stage_results().size(), 0u);
    EXPECT_EQ(app().vars.stage.get(), 1);
    expect_the_road_left_nothing_behind();
}

TEST_F(MainRoad, TornWriteOfTheResultLineIsScoredOnceWhole) {
    start_program();
    load_the_content_list();
    start_a_tournament();
    spin();
    // Half the line stays in the file for longer than the program waits between two looks.
    press_start(json::array({race(finished_first({{"torn", true}, {"torn_pause_ms", 2000}}))}));

    expect_stage_one_won_and_kept();
    const auto written = world().events("game", "result_written");
    ASSERT_EQ(written.size(), 1u);
    EXPECT_TRUE(written[0].value("torn", false));
    expect_the_road_left_nothing_behind();
}

// A line the overlay did not sign with this race's key is no result: the stage waits for the
// game's end and is booked as not finished.
TEST_F(MainRoad, ForgedOrStaleResultIsRefusedAndTheExitBooksNotFinished) {
    struct Case {
        const char* name;
        json result;
        const char* refusal;
    };
    const std::vector<Case> cases = {
        {"a forged signature", finished_first({{"signature", "bad"}}),
         "Result line rejected: bad or missing signature"},
        {"a stale session key", finished_first({{"key", "stale"}}), "Result line rejected: session key mismatch"},
    };
    start_program();
    load_the_content_list();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sandbox.boxes.clear();
        start_a_tournament();
        spin();
        const std::size_t sigterms = world().events("game", "sigterm").size();
        const std::size_t lines = world().events("game", "result_written").size();
        press_start(json::array({race(c.result, 2500)}));
        ASSERT_TRUE(world().wait_for_event("game", "result_written", lines + 1));

        box_titled("Stage finished");
        ASSERT_EQ(stage_results().size(), 1u);
        EXPECT_EQ(stage_results()[0]["position"], 0);
        EXPECT_TRUE(stage_results()[0].contains("abandoned"));
        EXPECT_EQ(points(), 0);
        EXPECT_EQ(world().events("game", "sigterm").size(), sigterms) << "the refused line closed the game";
        EXPECT_EQ(log.count(c.refusal), 1u) << log.text();
        wait_until_the_race_is_over();
    }
    start_program();
    ASSERT_EQ(stage_results().size(), 1u);
    EXPECT_EQ(points(), 0);
    expect_the_road_left_nothing_behind();
}

TEST_F(MainRoad, GameRelaunchedThroughSteamIsAdoptedAndScored) {
    start_program();
    load_the_content_list();
    start_a_tournament();
    spin();
    press_start(json::array({{{"relaunch", {{"mode", "now"}}}}, race(finished_first())}));

    expect_stage_one_won_and_kept();
    const auto starts = world().events("game", "start");
    ASSERT_EQ(starts.size(), 2u);
    // The replacement came from Steam, not from us; it wrote the line and it was the one closed.
    EXPECT_EQ(starts[1]["ppid"], world().events("steam", "start").front()["pid"]);
    const auto results = world().events("game", "result_written");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]["pid"], starts[1]["pid"]);
    const auto closes = world().events("game", "sigterm");
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes[0]["pid"], starts[1]["pid"]);
    expect_the_road_left_nothing_behind();
}

TEST_F(MainRoad, ExclusionRequestFromTheOverlayExcludesTheRowAndRepairsTheDraw) {
    write_content_list({"abarth500", "ks_porsche_911_gt3_r_2016"});
    start_program();
    load_the_content_list();
    start_a_tournament();
    const ordered_json drawn = spin();
    const std::string car = drawn["car"]["ID"].get<std::string>();
    const std::string other = car == "abarth500" ? "ks_porsche_911_gt3_r_2016" : "abarth500";
    const int spins_left = app().tournament.remaining_spins;
    press_start(json::array({race(finished_first(
        {{"fields", {{"reason", "QUELVAR_EXCLUDE: type=car id=" + car + " flags=Exclude"}, {"position", "1"}}}}))}));

    // The row is excluded in the list on disk, the draw lost its car and the spin came back.
    wait_until_the_race_is_over();
    std::string row;
    for (std::istringstream lines(read_file(sandbox.cfg.get_custom_whitelist_file_path())); std::getline(lines, row);) {
        if (row.starts_with("car," + car + ",")) break;
    }
    EXPECT_NE(row.find(",TRUE"), std::string::npos) << row;
    EXPECT_FALSE(app().tournament.current_selection["car"].is_object());
    EXPECT_EQ(app().tournament.remaining_spins, spins_left + 1);
    EXPECT_FALSE(world().events("game", "sigterm").empty()) << "the game was not closed after the request";
    // Nothing was scored and no box announced a stage.
    EXPECT_EQ(stage_results().size(), 0u);
    EXPECT_EQ(app().vars.stage.get(), 1);
    EXPECT_EQ(boxes_text().find("Stage finished"), std::string::npos) << boxes_text();

    // The next spin can only draw the car that is left.
    EXPECT_EQ(spin()["car"]["ID"], other);
    start_program();
    EXPECT_EQ(stage_results().size(), 0u);
    load_the_content_list();
    for (const ordered_json& row_left : app().tournament.pool.json()["car"]) EXPECT_NE(row_left["ID"], car);
    expect_the_road_left_nothing_behind();
}

// ---------------------------------------------------------------- our own process killed mid-race

// The program's session of the kill case, started as a process of its own by the case below:
// it plays up to the race on track, says so, and waits to be killed.
TEST_F(MainRoad, DISABLED_PlayerUntilKilled) {
    auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(player_log_file().string());
    quelvar::logging::logger()->sinks().push_back(sink);
    quelvar::logging::logger()->flush_on(spdlog::level::trace);
    start_program();
    load_the_content_list();
    start_a_tournament();
    spin();
    app().launch_ac();
    ASSERT_TRUE(pump_until([&] { return app().tournament.awaiting_race_result; }, 30000)) << log.text();
    write_file(on_track_marker(), "on track");
    pump_events(120000);
    FAIL() << "the case that started this session did not kill it";
}

TEST_F(MainRoad, OurProcessKilledMidRaceBooksTheStageAtTheNextStart) {
    // The game outlives the session that started it; it becomes ours to collect.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    quelvar::testing::entry::Child player = start_player_until_on_track(kPlayerRootEnv, kPlayerTest);
    ASSERT_TRUE(fs::exists(on_track_marker()));
    // Mid-race the player's files carry the race's changes.
    EXPECT_NE(describe_differences(before, players_files(world().snapshot_files())), "");
    // The player leaves the game, then starts the program again.
    kill_player_and_leave_the_game(player);
    start_program();
    // The new start repaired the game's files before anything else, then booked the race.
    EXPECT_TRUE(log.contains("Found lingering assists backup with no acs.exe running; restoring")) << log.text();
    EXPECT_TRUE(log.contains("Restored 1 AI mod(s): SmartAI")) << log.text();
    EXPECT_EQ(describe_differences(before, players_files(world().snapshot_files())), "");
    box_titled("Stage finished");
    ASSERT_EQ(stage_results().size(), 1u) << log.text();
    EXPECT_EQ(stage_results()[0]["position"], 0);
    EXPECT_TRUE(stage_results()[0].contains("abandoned"));
    EXPECT_EQ(app().vars.stage.get(), 2);
    EXPECT_FALSE(app().tournament.awaiting_race_result);
    // What the killed session wrote holds no CRITICAL line either.
    const std::string player_log = read_file(player_log_file());
    EXPECT_NE(player_log.find("Simulator launched successfully"), std::string::npos) << player_log;
    EXPECT_EQ(player_log.find("[critical]"), std::string::npos) << player_log;
    expect_the_road_left_nothing_behind();
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

}  // namespace
