// The knockout's road over the whole program and the fake game, on the main road's world: a run
// started, its stage spun and raced, the overlay's signed line settling the stage, the winnings
// cashed out through the warning and found again after a restart; and the ways a stage race can
// end without a result; and the faults found where the mode meets the results poll, the launch's
// error box and the cash-out's question. The buttons are pressed where their clicks land, on the
// hub's operations. Every case that races ends with the main road's proof.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <spdlog/sinks/basic_file_sink.h>

#include "fixtures/main_road.h"
#include "fixtures/qt_app.h"
#include "fixtures/program_runs.h"
#include "services/progress/result_signature.h"
#include "ui/foundation/messagebox_dialog.h"


namespace test_knockout_road {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace quelvar::testing::app;
using nlohmann::json;
using nlohmann::ordered_json;
using quelvar::testing::describe_differences;
using quelvar::testing::read_file;
using quelvar::testing::write_file;

constexpr const char* kPlayerRootEnv = "QUELVAR_KNOCKOUT_PLAYER_ROOT";
constexpr const char* kPlayerTest = "KnockoutRoad.DISABLED_PlayerUntilKilled";

std::optional<fs::path> road_root() { return player_road_root(kPlayerRootEnv); }
json race(json result = nullptr, int end_ms = 8000) { return road_race(std::move(result), end_ms); }
json finished(const char* position) {
    return {{"after_ms", 700}, {"signature", "good"}, {"fields", {{"reason", "FINISHED"}, {"position", position}}}};
}

class KnockoutRoad : public MainRoadWorld {
protected:
    KnockoutRoad() : MainRoadWorld(road_root()) {}

    void SetUp() override { set_up_road_with_player(kPlayerRootEnv, kPlayerTest); }

    // ------------------------------------------------------------ the player's steps

    void start_a_run() {
        app().load_whitelist_data();
        ASSERT_FALSE(app().tournament.pool.json().value("car", ordered_json::array()).empty()) << log.text();
        app().select_main_menu_mode("knockout");
        ASSERT_EQ(app().tournament.main_menu_mode, "knockout") << log.text();
        app().start_knockout_tournament();
        ASSERT_TRUE(app().is_knockout_tournament_active()) << boxes_text() << log.text();
    }
    // The spin button and its reveal to the end; answers the stored draw.
    ordered_json spin() {
        const std::int64_t before = silver().value("remaining_spins", 0);
        app().spin_knockout_stage_package();
        EXPECT_TRUE(pump_until([this] { return !app().knockout.knockout_spin_animation_active; }, 15000));
        EXPECT_EQ(silver().value("remaining_spins", 0), before - 1) << boxes_text() << log.text();
        const ordered_json drawn = silver()["race_package"];
        for (const char* slot : {"car", "track", "weather"}) EXPECT_TRUE(drawn[slot].is_object()) << drawn.dump();
        return drawn;
    }
    // The start button with the game playing `run`; waits for the game's start.
    void press_start(const json& run) {
        world().write_scenario({{"steam", {{"login_delay_ms", 0}}}, {"game", {{"runs", json::array({run})}}}});
        const std::size_t started = world().events("game", "start").size();
        app().start_knockout_race();
        ASSERT_TRUE(app().is_knockout_round_active()) << boxes_text() << log.text();
        ASSERT_TRUE(pump_until([&] { return world().events("game", "start").size() > started; }, 20000))
            << boxes_text() << log.text();
    }

    ordered_json silver() { return app().get_knockout_progress_for_layer("silver").first; }
};

TEST_F(KnockoutRoad, ClearedStageIsCashedOutThroughTheWarningAndKeptAfterARestart) {
    start_program();
    start_a_run();
    spin();
    press_start(race(finished("2")));
    EXPECT_EQ(overlay_setting("SESSION_MODE"), "knockout");
    EXPECT_EQ(overlay_setting("CURRENT_STAGE"), "1");

    EXPECT_NE(box_titled("Stage finished").find("Stage 1 cleared in P2"), std::string::npos) << boxes_text();
    ordered_json layer = silver();
    EXPECT_EQ(layer["stages"][0]["status"], "success");
    EXPECT_EQ(layer["tournament_winnings"], 1000);
    EXPECT_EQ(layer["current_stage_index"], 2);
    EXPECT_EQ(layer["remaining_spins"], 3);
    EXPECT_TRUE(layer["active_round"].is_null());
    wait_until_the_race_is_over();

    // The cash-out leaves stages unplayed: the warning asks first.
    sandbox.boxes.answers.push_back(quelvar::ui::BoxResult::yes);
    app().cash_out_knockout_tournament();
    EXPECT_EQ(sandbox.boxes.titles().back(), "Cash out now?");
    const auto kept = [this] {
        const ordered_json record = silver();
        EXPECT_EQ(record["balance"], 1000);
        EXPECT_FALSE(record["tournament_active"].get<bool>());
        EXPECT_EQ(record["tournament_result"], "cashed");
        ASSERT_FALSE(record["history_rows"].empty());
        EXPECT_EQ(record["history_rows"][0], (ordered_json{{"result", "cashed"}, {"stage", 1}, {"amount", 1000}}));
        EXPECT_TRUE(record["cashout_warning_seen"].get<bool>());
    };
    kept();
    start_program();
    kept();
    EXPECT_EQ(app().progress.stage_results.size(), 0u);  // the tournament saw no race
    expect_the_road_left_nothing_behind();
}

TEST_F(KnockoutRoad, GameQuitWithoutAResultLosesTheRun) {
    start_program();
    start_a_run();
    spin();
    press_start(race(nullptr, 2000));
    EXPECT_NE(box_titled("Stage finished").find("Stage 1"), std::string::npos);
    wait_until_the_race_is_over();
    const auto lost = [this] {
        const ordered_json record = silver();
        EXPECT_FALSE(record["tournament_active"].get<bool>());
        EXPECT_EQ(record["tournament_result"], "loss");
        EXPECT_EQ(record["history_rows"][0]["result"], "loss");
        EXPECT_TRUE(record["active_round"].is_null());
    };
    lost();
    start_program();
    lost();
    EXPECT_EQ(app().progress.stage_results.size(), 0u);
    expect_the_road_left_nothing_behind();
}

// A crash, or a game that leaves before the race: the round is cleared, the draw kept, the stage
// can only be raced again.
TEST_F(KnockoutRoad, ALaunchThatNeverReachesAResultGivesTheSameRaceBack) {
    struct Case {
        const char* name;
        json run;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"crash on track", road_crash(3000), "[RACE CRASH DETECTED]"},
        {"left before the race", {{"end", {{"after_ms", 600}, {"how", "exit"}, {"code", 0}}}},
         "ACS process exited before race start on track, launch cancelled without DNF"},
    };
    start_program();
    start_a_run();
    const ordered_json drawn = spin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        press_start(c.run);
        wait_until_the_race_is_over();
        pump_events(500);
        EXPECT_TRUE(log.contains(c.logged)) << log.text();
        const ordered_json record = silver();
        EXPECT_TRUE(record["active_round"].is_null());
        EXPECT_EQ(record["race_package"], drawn);
        EXPECT_FALSE(record["stages"][0]["started"].get<bool>());
        EXPECT_TRUE(app().is_knockout_tournament_active());
        EXPECT_FALSE(app().can_spin_knockout());
        EXPECT_TRUE(app().can_start_knockout_race());
        EXPECT_EQ(boxes_text().find("Stage finished"), std::string::npos) << boxes_text();
    }
    start_program();
    EXPECT_TRUE(app().can_start_knockout_race());
    EXPECT_EQ(silver()["race_package"], drawn);
    expect_the_road_left_nothing_behind();
}

// From the overlay settings on, a failure leaves no armed overlay and no open round behind.
TEST_F(KnockoutRoad, AFailureAfterTheOverlaySettingsDisarmsThemAndSaysTheLaunchFailed) {
    start_program();
    start_a_run();
    spin();
    app().game_session.start_worker = [](std::function<void()>) { throw std::runtime_error("no threads left"); };
    app().start_knockout_race();
    EXPECT_NE(boxes_text().find("the Steam check could not be started"), std::string::npos) << boxes_text();
    EXPECT_EQ(overlay_setting("SESSION_MODE"), "idle");
    EXPECT_FALSE(app().tournament.current_session_key.has_value());
    EXPECT_FALSE(app().is_knockout_round_active());
    EXPECT_FALSE(app().launch.prelaunch_steam_check_in_progress);
    EXPECT_TRUE(app().can_start_knockout_race());
    EXPECT_EQ(world().events("game", "start").size(), 0u);
    for (const auto& line : log.lines()) EXPECT_NE(line.level, spdlog::level::critical) << line.text;
    app().game_session.start_worker = nullptr;
    expect_the_road_left_nothing_behind();
}

// ---------------------------------------------------------------- our own process killed mid-race

TEST_F(KnockoutRoad, DISABLED_PlayerUntilKilled) {
    auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(player_log_file().string());
    quelvar::logging::logger()->sinks().push_back(sink);
    quelvar::logging::logger()->flush_on(spdlog::level::trace);
    start_program();
    start_a_run();
    spin();
    app().start_knockout_race();
    ASSERT_TRUE(pump_until([&] { return app().tournament.awaiting_race_result; }, 30000)) << log.text();
    // The round's start is saved before the player's process goes.
    ASSERT_TRUE(pump_until([&] { return silver()["active_round"].value("started", false); }, 10000));
    write_file(on_track_marker(), "on track");
    pump_events(120000);
    FAIL() << "the case that started this session did not kill it";
}

TEST_F(KnockoutRoad, OurProcessKilledMidRaceSettlesTheStageOnceAtTheNextStart) {
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    quelvar::testing::entry::Child player = start_player_until_on_track(kPlayerRootEnv, kPlayerTest);
    ASSERT_TRUE(fs::exists(on_track_marker()));
    kill_player_and_leave_the_game(player);

    start_program();
    EXPECT_EQ(log.count("Interrupted active knockout round detected on startup; settling as DNF"), 1u) << log.text();
    const ordered_json record = silver();
    EXPECT_EQ(record["tournament_result"], "loss");
    ASSERT_EQ(record["history_rows"].size(), 1u);
    EXPECT_TRUE(record["active_round"].is_null());
    // The solo tournament books nothing for a race that was the knockout's.
    EXPECT_EQ(app().progress.stage_results.size(), 0u);
    EXPECT_FALSE(app().tournament.awaiting_race_result);
    EXPECT_EQ(boxes_text().find("Stage finished"), std::string::npos) << boxes_text();
    // A second start finds nothing left to settle.
    start_program();
    EXPECT_EQ(log.count("Interrupted active knockout round detected on startup; settling as DNF"), 1u);
    EXPECT_EQ(silver()["history_rows"].size(), 1u);
    EXPECT_EQ(app().progress.stage_results.size(), 0u);
    const std::string player_log = read_file(player_log_file());
    EXPECT_EQ(player_log.find("[critical]"), std::string::npos) << player_log;
    expect_the_road_left_nothing_behind();
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// ---------------------------------------------------------------- faults

// Knockout faults where the mode meets the rest of the program: a stage raced to its end in the
// same look at the results file as an exclusion request, an exclusion request that ends the race
// alone, a launch failure whose text holds markup characters, and a cash-out whose question box
// stays up while the program goes on.
class KnockoutFault : public KnockoutRoad {
protected:
    // The stage's race started over a game that stays on track until it is closed, and waited
    // for until the race is on track.
    void race_on_track() {
        world().write_scenario({{"steam", {{"login_delay_ms", 0}}},
                                {"game", {{"runs", json::array({road_race(nullptr, 60000)})}}}});
        app().start_knockout_race();
        ASSERT_TRUE(app().is_knockout_round_active()) << boxes_text() << log.text();
        ASSERT_TRUE(pump_until([&] { return app().tournament.awaiting_race_result; }, 20000))
            << boxes_text() << log.text();
    }
    // What the overlay writes at the end of a race, signed with the race's session key.
    std::string overlay_line(const std::string& reason, int position) {
        const std::string text = "[2024-05-01 18:22:10] " + reason + " | Cars: 12 | Pos: " + std::to_string(position) +
                                 " | Gap: 1.25s | Time: 120.5 | Restarts: 0 | Track: Spa | Car: Abarth | Max damage: "
                                 "0.0% | Max body damage: 0.0% | Session key: " +
                                 app().tournament.current_session_key.value_or("") +
                                 " | Session mode: knockout | Lesson:  | Kite | Stage 1/6";
        return text + std::string(quelvar::progress::RESULT_SIG_SEP) +
               quelvar::progress::compute_result_signature(text) + "\n";
    }
    // Lines that reach the results file in one write, so that one look of the poll finds them all.
    void overlay_writes(const std::vector<std::string>& lines) {
        const fs::path file = app().cfg().RESULTS_FILE;
        std::string bytes = fs::exists(file) ? read_file(file) : std::string();
        for (const std::string& line : lines) bytes += line;
        write_file(file, bytes);
    }
    std::string list_row(const std::string& type, const std::string& id) {
        std::string row;
        for (std::istringstream lines(read_file(sandbox.cfg.get_custom_whitelist_file_path())); std::getline(lines, row);)
            if (row.starts_with(type + "," + id + ",")) return row;
        return {};
    }
};

// The stage the player raced to its end is scored, whichever line of the look comes first; the
// exclusion is written into the list and holds for the draws that come after: the next spin
// cannot draw the excluded car, and a lost stage keeps its race in the table and gets no spin back.
TEST_F(KnockoutFault, AStageRacedWhenAnExclusionArrivesInTheSamePollIsScored) {
    write_content_list({"abarth500", "ks_porsche_911_gt3_r_2016"});
    start_program();
    start_a_run();
    struct Stage {
        const char* name;
        bool exclusion_first;
        int position;
        const char* status;
        const char* box;
        std::int64_t winnings, spins;
        bool run_active;
    };
    const Stage stages[] = {
        {"stage 1 cleared, then the car excluded", false, 1, "success", "Stage 1 cleared in P1.", 1000, 3, true},
        {"stage 2 lost, the weather excluded first", true, 9, "defeat", "Stage 2 failed in P9", 0, 0, false},
    };
    std::string excluded_car;
    for (std::size_t i = 0; i < std::size(stages); ++i) {
        const Stage& s = stages[i];
        SCOPED_TRACE(s.name);
        const ordered_json drawn = spin();
        const std::string car = drawn["car"].value("ID", "");
        if (!excluded_car.empty()) {
            EXPECT_NE(car, excluded_car) << "the excluded car was drawn again";
        }
        const std::string weather = drawn["weather"].value("ID", "");
        race_on_track();
        const std::string request = i == 0 ? "QUELVAR_EXCLUDE: type=car id=" + car + " flags=Exclude"
                                           : "QUELVAR_EXCLUDE: type=weather id=" + weather + " flags=Exclude";
        const std::string result = overlay_line("FINISHED", s.position);
        const std::string exclusion = overlay_line(request, 0);
        overlay_writes(s.exclusion_first ? std::vector<std::string>{exclusion, result}
                                         : std::vector<std::string>{result, exclusion});
        wait_until_the_race_is_over();
        EXPECT_NE(box_titled("Stage finished").find(s.box), std::string::npos) << boxes_text();

        const ordered_json layer = silver();
        const ordered_json& row = layer["stages"][i];
        EXPECT_EQ(row["status"], s.status);
        EXPECT_EQ(row["race_package"]["car"].value("ID", ""), car) << "the table keeps the race of the stage";
        EXPECT_EQ(layer["tournament_winnings"], s.winnings);
        EXPECT_EQ(layer["remaining_spins"], s.spins);
        EXPECT_EQ(app().is_knockout_tournament_active(), s.run_active);
        EXPECT_TRUE(layer["active_round"].is_null());
        const std::string listed = i == 0 ? list_row("car", car) : list_row("weather", weather);
        EXPECT_NE(listed.find(",TRUE"), std::string::npos) << listed;
        if (i == 0) excluded_car = car;
        sandbox.boxes.clear();
    }
    EXPECT_EQ(silver()["history_rows"][0], (ordered_json{{"result", "loss"}, {"stage", 2}, {"amount", 0}}));
    start_program();
    EXPECT_EQ(silver()["stages"][0]["status"], "success") << "the scored stages were saved";
    EXPECT_EQ(silver()["tournament_result"], "loss");
    expect_the_road_left_nothing_behind();
}

// The player asks from inside the game that the drawn car be excluded, and nothing else: the race
// ends without a result, the stage is not raced; its draw is cleared, so that it is spun again
// from the list without the car, and the spin the draw cost is given back. The run goes on.
TEST_F(KnockoutFault, AnExclusionAloneClearsTheStagesDrawAndGivesItsSpinBack) {
    write_content_list({"abarth500", "ks_porsche_911_gt3_r_2016"});
    start_program();
    start_a_run();
    const std::string car = spin()["car"].value("ID", "");
    ASSERT_FALSE(car.empty());
    race_on_track();
    overlay_writes({overlay_line("QUELVAR_EXCLUDE: type=car id=" + car + " flags=Exclude", 0)});
    ASSERT_TRUE(pump_until([&] { return !app().tournament.awaiting_race_result; }, 20000)) << log.text();
    wait_until_the_race_is_over();

    const auto cleared = [&](const char* when) {
        SCOPED_TRACE(when);
        const ordered_json layer = silver();
        EXPECT_TRUE(layer["active_round"].is_null()) << "the round stays open: " << layer["active_round"].dump();
        ASSERT_FALSE(layer["stages"].empty());
        const ordered_json& row = layer["stages"][0];
        EXPECT_FALSE(row.value("started", true)) << row.dump();
        EXPECT_NE(row.value("status", ""), "success") << row.dump();
        EXPECT_EQ(layer["current_stage_index"], 1);
        for (const char* slot : {"car", "track", "weather"}) {
            EXPECT_TRUE(layer["race_package"][slot].is_null()) << slot << " kept: " << layer["race_package"].dump();
            EXPECT_TRUE(row["race_package"][slot].is_null()) << "the stage's row keeps its " << slot << ": "
                                                             << row["race_package"].dump();
        }
        // The launch spent the stage's spins; one comes back, for the draw the exclusion undid.
        EXPECT_EQ(layer["remaining_spins"], 1) << "no spin was given back";
        EXPECT_EQ(layer["tournament_winnings"], 0);
        EXPECT_TRUE(layer["history_rows"].empty()) << layer["history_rows"].dump();
        EXPECT_TRUE(app().is_knockout_tournament_active());
        EXPECT_TRUE(app().can_spin_knockout());
        EXPECT_FALSE(app().can_start_knockout_race()) << "the stage can be raced on the excluded car";
    };
    cleared("after the race");
    EXPECT_EQ(log.count("Refunded 1 knockout spin. New remaining_spins=1"), 1u) << log.text();
    EXPECT_NE(list_row("car", car).find(",TRUE"), std::string::npos) << list_row("car", car);
    // The game has gone: a box queued for the stage would have been shown by now.
    ASSERT_TRUE(pump_until([&] { return app().launch.result_dialog_pending == 0 && !app().launch.result_dialog_exit_pending; },
                           20000))
        << boxes_text();
    EXPECT_EQ(boxes_text().find("Stage finished"), std::string::npos) << boxes_text();
    EXPECT_EQ(boxes_text().find("Failed to update custom whitelist"), std::string::npos) << boxes_text();

    start_program();
    cleared("after a restart");
    // The stage's next draw comes from the list without the car.
    EXPECT_NE(spin()["car"].value("ID", ""), car) << "the excluded car was drawn again";
    EXPECT_EQ(boxes_text().find("Stage finished"), std::string::npos) << boxes_text();
    expect_the_road_left_nothing_behind();
}

// The box says what went wrong in the words of the error, file paths included, even when a path
// holds characters that mean markup to the box.
TEST_F(KnockoutFault, ALaunchFailureShowsItsTextAsWritten) {
    // Where the overlay settings go stands a file whose name holds those characters: nothing can
    // be written under it.
    const fs::path odd = sandbox.box.root / "Kite <b>&</b> Co";
    write_file(odd, "");
    sandbox.cfg.MOD_SETTINGS = odd / "settings.ini";
    start_program();
    start_a_run();
    spin();
    // The player reads the box as it stands on screen.
    QString shown;
    sandbox.boxes.hand_to = [&](quelvar::ui::MessageDialog& box) {
        if (box.windowTitle() == QStringLiteral("Error")) {
            shown = box.body()->toPlainText();
            EXPECT_FALSE(quelvar::testing::save_to_gallery(box, "knockout_launch_failed_markup_in_path").empty());
        }
        QTest::mouseClick(box.primary_button(), Qt::LeftButton);
    };
    app().start_knockout_race();
    ASSERT_TRUE(pump_until([&] { return !shown.isEmpty(); }, 10000)) << boxes_text();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("The race could not be started: "))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QString::fromStdString(sandbox.cfg.MOD_SETTINGS.string()))) << shown.toStdString();
    EXPECT_FALSE(app().is_knockout_round_active());
    EXPECT_TRUE(app().can_start_knockout_race());
}

// The question's event loop keeps the program going: what was stored while the box was up is
// kept, and the banking adds to it.
TEST_F(KnockoutFault, TheCashOutBanksTheRunAsItStandsAfterItsQuestion) {
    start_program();
    start_a_run();
    spin();
    sandbox.as_developer([this] { app().apply_knockout_next_stage_cheat(); });
    ASSERT_EQ(silver()["tournament_winnings"], 1000);
    ASSERT_TRUE(app().can_cash_out_knockout());
    int questions = 0;
    sandbox.boxes.hand_to = [&](quelvar::ui::MessageDialog& box) {
        if (box.button_widgets().size() > 1) {
            ++questions;
            // Meanwhile credits reach the balance (the developer row's action, for a timer of the program).
            sandbox.as_developer([this] { app().apply_knockout_credits_cheat(ordered_json(50000)); });
        }
        QTest::mouseClick(box.primary_button(), Qt::LeftButton);
    };
    app().cash_out_knockout_tournament();
    EXPECT_EQ(questions, 1);
    const ordered_json layer = silver();
    EXPECT_EQ(layer["balance"], 51000) << "the credits added under the question were lost";
    EXPECT_EQ(layer["history_rows"][0], (ordered_json{{"result", "cashed"}, {"stage", 1}, {"amount", 1000}}));
    EXPECT_EQ(sandbox.saved_career()["knockout"]["silver"]["balance"], 51000);
    EXPECT_TRUE(sandbox.saved_career()["knockout"]["silver"]["cashout_warning_seen"].get<bool>());
    EXPECT_FALSE(app().is_knockout_tournament_active());
}

}  // namespace test_knockout_road
