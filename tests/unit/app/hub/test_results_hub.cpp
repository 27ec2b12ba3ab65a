// The results poll and the booking of the solo tournament on a real application object: the
// overlay's signed lines in a real results file, the custom list on disk, the career saved and
// read back by a restarted program, the result boxes as the player sees them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/app_sandbox.h"
#include "fixtures/list_pool.h"
#include "services/progress/result_signature.h"

namespace {

namespace fs = std::filesystem;
namespace progress = quelvar::progress;
using nlohmann::ordered_json;
using quelvar::testing::read_file;
using quelvar::testing::write_file;
using namespace quelvar::testing::app;
using quelvar::testing::list_file_row;

// The session key that launch_stage gives the tournament and result_text writes by default. A
// correctly signed line with another key, such as 0043 or 9999 below, is counted as read but not
// booked.
constexpr const char* kKey = "0042";

// The rows end in CR LF, which is why the rows expected after an exclusion still carry a "\r".
// Columns eight to eleven are Exclude, no_night, no_rain and no_snow; they start empty, so a TRUE
// found there later was written by the application.
const std::string kCustom =
    "Type,ID,Name,ID_layout,Author,Weather_Type,pitboxes,Exclude,no_night,no_rain,no_snow\r\n"
    "car,mod_gt3,GT3,,Someone,,,,,,\r\n"
    "car,abarth500,Abarth,,Kunos,,,,,,\r\n"
    "track,spa,Spa,gp,Kunos,,20,,,,\r\n"
    "weather,3_clear,Clear,,Kunos,15,,,,,\r\n";

// The text of a result line as the overlay writes it, before its signature.
std::string result_text(const std::string& reason, int pos, const std::string& time = "120.5", int restarts = 1,
                        const std::string& key = kKey, const std::string& player = "Kite") {
    // The fixed fields matter to the checks: the max body damage of 2.5 is read back from the
    // booked row, and the text "Pos: " is searched for when one byte of a signed line is changed.
    return "[2024-05-01 18:22:10] " + reason + " | Cars: 12 | Pos: " + std::to_string(pos) +
           " | Gap: 1.25s | Time: " + time + " | Restarts: " + std::to_string(restarts) +
           " | Track: Spa | Car: GT3 | Max damage: 4.5% | Max body damage: 2.5% | Session key: " + key +
           " | Session mode: tournament | Lesson:  | " + player + " | Stage 1/5";
}

// The signature covers the text alone, neither the separator nor the line end. The same text
// therefore verifies with "\n", with "\r\n" or with no end at all, and a test can change the end
// without signing anew.
std::string signed_line(const std::string& text, const std::string& end = "\n") {
    return text + std::string(progress::RESULT_SIG_SEP) + progress::compute_result_signature(text) + end;
}

// Fixture for the solo tournament. The game is only the flag game_running, and the tests call the
// poll or the scoring directly. Resetting sandbox.hub and calling start() again plays a restarted
// program on the same files.
class ResultsHub : public HubTest {
protected:
    // The settings, the custom list and the results path are in place before start(), so the
    // application comes up with them. They belong to the sandbox and not to the hub, so a restart
    // within a test finds them unchanged.
    void SetUp() override {
        sandbox.use_shipped_assets({"balance_settings.json"});
        write_file(sandbox.settings_file(), R"({"locale": "en", "whitelist_mode": "custom"})");
        write_file(sandbox.cfg.get_custom_whitelist_file_path(), kCustom);
        sandbox.cfg.RESULTS_FILE = sandbox.overlay / "results.txt";
        start();
    }
    // The process lookup is a member of the application object, so a restarted program needs it
    // replaced again. It can only be set once start_hub has returned, which means that start-up
    // itself runs before the replacement is in place.
    void start() {
        sandbox.start_hub();
        // The flag is read at each call through the captured fixture, so flipping game_running is
        // enough to make the game appear or vanish for an application that is already running.
        app().game_session.find_pids = [this](std::string_view) {
            return game_running ? std::vector<std::int64_t>{4242} : std::vector<std::int64_t>{};
        };
    }

    // A started tournament whose stage `stage` has just been launched (the game runs, the race
    // has not begun on track) with the overlay's session key.
    void launch_stage(int stage, int booked = -1) {
        // With booked left at -1 the stages before this one count as done: launch_stage(3) leaves
        // rows for stages 1 and 2, each fifth in 100 s. A value of 0 or more sets the number of
        // rows itself.
        auto& t = app().tournament;
        t.main_menu_mode = "tournament";
        t.tournament_started = true;
        t.spin_mode = "triple";
        t.remaining_spins = 0;
        t.current_session_key = kKey;
        // Starting from an empty array lets a test with several cases launch again on the same
        // application without piling up rows from the case before.
        app().progress.stage_results = ordered_json::array();
        for (int s = 1; s <= (booked < 0 ? stage - 1 : booked); ++s)
            app().progress.stage_results.push_back({{"stage", s}, {"position", 5}, {"time", 100.0}, {"restarts", 0}});
        // The counter still names the stage being launched. Tests that need the race already under
        // way set awaiting_race_result, clear pending_stage_start and move the counter one
        // further, since a booking then goes to the stage before the counter.
        app().vars.stage.set(stage);
        app().launch.pending_stage_start = true;
        game_running = true;
    }
    // The file is written anew with the old bytes in front, so a line can be delivered in pieces
    // over several calls. A results file that does not exist yet counts as empty.
    void append_results(const std::string& bytes) {
        const std::string before = fs::exists(sandbox.cfg.RESULTS_FILE) ? read_file(sandbox.cfg.RESULTS_FILE) : "";
        write_file(sandbox.cfg.RESULTS_FILE, before + bytes);
    }
    // Runs the event loop until enough boxes have come or the wait runs out. More boxes than asked
    // for also pass, so a test that wants an exact number compares the whole list afterwards.
    bool boxes_shown(std::size_t count) {
        return pump_until([&] { return boxes().size() >= count; }, 5000);
    }

    // launch_stage sets it; a test clears it to let the game go, which also releases the result
    // boxes that wait for the exit.
    bool game_running = false;
};

// The line comes while pending_stage_start is still set and no race is awaited. The poll has to
// treat it as proof that the race took place, otherwise a short race finished between two looks
// would be lost.
TEST_F(ResultsHub, ALineBeforeTheRaceFlagStartsTheStageAndIsBooked) {
    launch_stage(1);
    append_results(signed_line(result_text("FINISHED", 1, "95.25", 2)));

    app().check_for_new_results();

    const auto& p = app().progress;
    ASSERT_EQ(p.stage_results.size(), 1u);
    EXPECT_EQ(p.stage_results[0]["stage"], 1);
    EXPECT_EQ(p.stage_results[0]["position"], 1);
    EXPECT_DOUBLE_EQ(p.stage_results[0]["time"].get<double>(), 95.25);
    EXPECT_DOUBLE_EQ(p.stage_results[0]["max_body_damage_percent"].get<double>(), 2.5);
    EXPECT_EQ(app().vars.points.get(), 15);
    EXPECT_EQ(app().vars.total_restarts.get(), 2);
    EXPECT_EQ(app().vars.stage.get(), 2);
    EXPECT_FALSE(app().tournament.awaiting_race_result);
    // With the key gone, a further line carrying 0042 no longer belongs to an open race.
    EXPECT_FALSE(app().tournament.current_session_key);
    EXPECT_TRUE(app().launch.ac_close_requested);  // the game is asked to close
    EXPECT_EQ(app().launch.last_results_count, 1);
    EXPECT_FALSE(app().launch._results_check_after_id);  // the poll has ended

    // The box waits for the game's exit.
    pump_events(300);
    EXPECT_TRUE(boxes().empty());
    // Nothing else changes between the two checks, so the box that now appears was held back by
    // the running game alone.
    game_running = false;
    ASSERT_TRUE(boxes_shown(1));
    // This fixture writes no localization texts, so a box shows the text keys. That is enough to
    // tell a finished stage from one booked as not finished.
    EXPECT_EQ(boxes()[0], "msgbox_finish_stage_title | msgbox_stage_result");

    // A restarted program finds the stage booked.
    sandbox.hub.reset();
    start();
    EXPECT_EQ(app().vars.stage.get(), 2);
    EXPECT_EQ(app().vars.points.get(), 15);
    EXPECT_EQ(app().progress.stage_results.size(), 1u);
    EXPECT_FALSE(app().tournament.awaiting_race_result);
}

// Two things are checked for each file content: which line gets booked, and how far the poll
// counts the file as read. A rejected line is still consumed, while an unfinished one is not.
TEST_F(ResultsHub, ThePollTakesOnlyCompleteVerifiedLines) {
    struct Case {
        const char* name;
        std::string bytes;
        int booked_position;  // 0: nothing booked yet
        // The number of lines the poll has dealt with, booked or not. Two accepted lines give 2
        // although only the last is scored, a forged one gives 1, and a line without its end gives
        // 0 so that it is read again.
        int watermark;
    };
    const std::string first = result_text("FINISHED", 5);
    const std::string second = result_text("FINISHED", 2);
    const std::vector<Case> cases = {
        {"the last of two accepted lines", signed_line(first) + signed_line(second), 2, 2},
        {"CR LF line ends", signed_line(first, "\r\n") + signed_line(second, "\r\n"), 2, 2},
        {"a line still being written stays for the next look", signed_line(second, ""), 0, 0},
        {"a forged signature", first + std::string(progress::RESULT_SIG_SEP) + "0123456789abcdef\n", 0, 1},
        {"one changed byte",
         [&] {
             std::string line = signed_line(first);
             // "Pos: " is five characters long, so the offset lands on the digit. Fifth place
             // becomes first after the signing, and the signature no longer fits the text.
             line[line.find("Pos: 5") + 5] = '1';
             return line;
         }(),
         0, 1},
        {"another session key", signed_line(result_text("FINISHED", 1, "99.0", 0, "0043")), 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // append_results adds to what is there, so the lines of the case before have to go first.
        fs::remove(sandbox.cfg.RESULTS_FILE);
        launch_stage(1);
        // All cases share one application. A watermark left at 2 would make the poll skip the
        // first lines of the next file as already read.
        app().launch.last_results_count = 0;
        app().tournament.awaiting_race_result = false;
        app().vars.points.set(0);
        append_results(c.bytes);

        app().check_for_new_results();

        EXPECT_EQ(app().launch.last_results_count, c.watermark);
        if (c.booked_position) {
            // Two valid lines in one look still make a single row; the position below tells that
            // it came from the later one.
            ASSERT_EQ(app().progress.stage_results.size(), 1u);
            EXPECT_EQ(app().progress.stage_results[0]["position"], c.booked_position);
        } else {
            EXPECT_TRUE(app().progress.stage_results.empty());
            // The game still runs: the poll goes on, and the session key still ties new lines.
            EXPECT_TRUE(app().launch._results_check_after_id);
            EXPECT_EQ(app().tournament.current_session_key, std::optional<std::string>(kKey));
        }
        // A rejected case leaves the next look scheduled. Cancelling it here keeps it from running
        // into the following case.
        quelvar::app::QuelvarApp::after_cancel(app().launch._results_check_after_id);
    }
}

TEST_F(ResultsHub, ATornLineIsScoredOnceTheOverlayHasFinishedIt) {
    launch_stage(1);
    // The state of a race under way: stage 1 is on track while the counter already shows 2, so the
    // booking has to go to stage 1.
    app().tournament.awaiting_race_result = true;
    app().launch.pending_stage_start = false;
    app().vars.stage.set(2);
    const std::string line = signed_line(result_text("FINISHED", 4));
    // Forty characters end inside the number of cars, after the 1 of "Cars: 12", long before the
    // position and the signature.
    append_results(line.substr(0, 40));
    app().check_for_new_results();
    EXPECT_TRUE(app().progress.stage_results.empty());
    // The count must stay at 0 here. Had the torn piece been counted, the finished line would be
    // passed over at the next look and the result lost.
    EXPECT_EQ(app().launch.last_results_count, 0);

    append_results(line.substr(40));
    app().check_for_new_results();
    ASSERT_EQ(app().progress.stage_results.size(), 1u);
    EXPECT_EQ(app().progress.stage_results[0]["position"], 4);
    // Fourth place is worth 7 points, and the whole line is scored once although the poll saw part
    // of it before.
    EXPECT_EQ(app().vars.points.get(), 7);
}

// The overlay's last line without its line end: left alone while the game runs, scored once
// the game has gone, since nothing will finish it then.
TEST_F(ResultsHub, ALastLineWithoutItsEndIsScoredOnceTheGameHasGone) {
    launch_stage(1);
    app().tournament.awaiting_race_result = true;
    app().launch.pending_stage_start = false;
    app().vars.stage.set(2);
    append_results(signed_line(result_text("FINISHED", 4), ""));
    app().check_for_new_results();
    EXPECT_TRUE(app().progress.stage_results.empty());
    EXPECT_EQ(app().launch.last_results_count, 0);
    // The first look saw a running game and scheduled another. It is cancelled so that the direct
    // call below is the only look made after the exit.
    quelvar::app::QuelvarApp::after_cancel(app().launch._results_check_after_id);

    game_running = false;
    app().check_for_new_results(true);
    ASSERT_EQ(app().progress.stage_results.size(), 1u);
    EXPECT_EQ(app().progress.stage_results[0]["position"], 4);
    EXPECT_EQ(app().vars.points.get(), 7);
    // The count now includes the line without an end, so a further look would not score it a
    // second time.
    EXPECT_EQ(app().launch.last_results_count, 1);
}

// The signed line has a foreign key and cannot be booked. As the game is gone and nothing better
// can come, the awaited stage 2 is closed as not finished, with the restart count taken from the
// settings file.
TEST_F(ResultsHub, RejectedLinesEndInOneDnfWhenTheGameHasGone) {
    launch_stage(2);
    app().tournament.awaiting_race_result = true;
    app().launch.pending_stage_start = false;
    app().vars.stage.set(3);
    write_file(sandbox.cfg.MOD_SETTINGS, "RESTART_COUNT=3\n");
    append_results(signed_line(result_text("FINISHED", 1, "90.0", 0, "9999")));
    game_running = false;

    app().check_for_new_results(true);
    app().check_for_new_results(true);  // a second report of the same exit books nothing more

    const auto& p = app().progress;
    ASSERT_EQ(p.stage_results.size(), 2u);
    EXPECT_EQ(p.stage_results[1]["stage"], 2);
    EXPECT_EQ(p.stage_results[1]["position"], 0);
    EXPECT_EQ(p.stage_results[1]["abandoned"], true);
    // The penalty is added to the longest stage time: 600 + 10 = 610. The 90.0 of the rejected
    // line has no influence.
    EXPECT_DOUBLE_EQ(p.stage_results[1]["time"].get<double>(), 610.0);
    EXPECT_EQ(p.stage_results[1]["restarts"], 3);
    EXPECT_EQ(app().vars.points.get(), 0);
    EXPECT_EQ(app().vars.stage.get(), 3);
    EXPECT_EQ(app().launch.last_results_count, 1);
    ASSERT_TRUE(boxes_shown(1));
    EXPECT_EQ(boxes(), std::vector<std::string>{"msgbox_finish_stage_title | msgbox_stage_result_dnf"});
}

// The race was never awaited and no line came, so the stage was not driven. The launch is taken
// back: stage 2 stays the next one and the only row is that of stage 1.
TEST_F(ResultsHub, AGameGoneBeforeTheRaceStartCancelsWithoutADnf) {
    launch_stage(2);
    game_running = false;
    LogCapture log;

    app().check_for_new_results();

    for (const char* line : {"[ACS EXIT] Exit code: N/A", "[ACS EXIT] Steam alive: False",
                             "ACS process exited before race start on track, launch cancelled without DNF"})
        EXPECT_EQ(log.count(line), 1u) << line << "\n" << log.text();
    EXPECT_EQ(app().vars.stage.get(), 2);
    EXPECT_EQ(app().progress.stage_results.size(), 1u);
    EXPECT_FALSE(app().launch.pending_stage_start);
    EXPECT_FALSE(app().launch._results_check_after_id);
    pump_events(300);
    EXPECT_TRUE(boxes().empty());
}

// Even a valid line is left alone once the exit has been handled. The check must come before
// anything else in the poll, since the pending start stays as it was and no further look is
// scheduled.
TEST_F(ResultsHub, ARunAfterTheExitWasHandledDoesNothing) {
    launch_stage(1);
    app().launch._ac_exit_handled = true;
    append_results(signed_line(result_text("FINISHED", 1)));
    app().check_for_new_results();
    EXPECT_TRUE(app().progress.stage_results.empty());
    EXPECT_FALSE(app().launch._results_check_after_id);
    EXPECT_TRUE(app().launch.pending_stage_start);
}

// Each case starts from 10 points and 200 s. Second place in 750 s gives 10 + 12 = 22 points and
// 200 + 600 = 800 s, since the time is capped; a disqualified winner gets no points and 610 s.
TEST_F(ResultsHub, StageScoringFollowsTheBalance) {
    struct Case {
        const char* name;
        std::string reason;
        int position;
        std::string time;
        int points;
        double booked_time;
        bool abandoned;
        const char* box;
    };
    const std::vector<Case> cases = {
        {"tenth place", "FINISHED", 10, "300.0", 1, 300.0, false, "msgbox_stage_result"},
        {"eleventh place earns nothing", "FINISHED", 11, "300.0", 0, 300.0, false, "msgbox_stage_result"},
        {"a time above the cap", "TIME EXPIRED", 2, "750", 12, 600.0, false, "msgbox_stage_result"},
        {"disqualified", "AUTO_SHIFTER_USED", 1, "80.0", 0, 610.0, true, "msgbox_stage_result_dnf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sandbox.boxes.clear();
        launch_stage(3);
        app().vars.points.set(10);
        app().vars.total_time.set(200.0);
        app().tournament.awaiting_race_result = true;
        app().launch.pending_stage_start = false;
        app().vars.stage.set(4);

        // The text goes straight to the scoring, unsigned, because signatures and line ends are
        // the business of the poll.
        app().process_last_result(result_text(c.reason, c.position, c.time, 2));

        const auto& entry = app().progress.stage_results.back();
        EXPECT_EQ(app().progress.stage_results.size(), 3u);
        EXPECT_EQ(entry["stage"], 3);
        EXPECT_EQ(entry["position"], c.abandoned ? 0 : c.position);
        EXPECT_DOUBLE_EQ(entry["time"].get<double>(), c.booked_time);
        // The key is missing from the row of a finished stage; it is not stored as false.
        EXPECT_EQ(entry.contains("abandoned"), c.abandoned);
        EXPECT_EQ(app().vars.points.get(), 10 + c.points);
        EXPECT_DOUBLE_EQ(app().vars.total_time.get(), 200.0 + c.booked_time);
        // The next stage gets its full spins and an empty draw.
        EXPECT_EQ(app().tournament.remaining_spins, 3);
        // The box comes out only while the game is gone. Each case lets it out before the next
        // begins, so that boxes()[0] belongs to the case being checked.
        game_running = false;
        ASSERT_TRUE(boxes_shown(1));
        EXPECT_EQ(boxes()[0], std::string("msgbox_finish_stage_title | ") + c.box);
        game_running = true;
    }
}

// Four rows are booked before, so this result completes the fifth stage: 20 + 15 = 35 points and
// 400 + 100 = 500 s. The summary has to be taken before the reset for a new tournament wipes these
// values.
TEST_F(ResultsHub, TheLastStageFinishesTheTournament) {
    launch_stage(5);
    app().tournament.awaiting_race_result = true;
    app().launch.pending_stage_start = false;
    app().vars.stage.set(6);
    app().vars.points.set(20);
    app().vars.total_time.set(400.0);
    app().vars.name.set("Edited Name");

    app().process_last_result(result_text("WIN (GAP)", 1, "100.0", 0));

    // These references point into the application object. After the restart further down they are
    // gone, so the last checks ask app() again.
    const auto& p = app().progress;
    const ordered_json& done = p.last_completed_tournament;
    EXPECT_EQ(done["preset_id"], app().get_active_tournament_preset());
    EXPECT_EQ(done["mode_id"], "triple");
    EXPECT_EQ(done["score"], 35);
    EXPECT_DOUBLE_EQ(done["time_seconds"].get<double>(), 500.0);
    EXPECT_EQ(done["stages"].size(), 5u);
    EXPECT_EQ(p.last_finished_status["points"], 35);
    EXPECT_EQ(app().vars.stage.get(), 1);
    EXPECT_EQ(app().vars.points.get(), 0);
    EXPECT_TRUE(p.stage_results.empty());
    EXPECT_FALSE(app().tournament.tournament_started);
    // The edited name lasted for this tournament only; the reset brings back the local nickname.
    EXPECT_EQ(app().vars.name.get(), app().get_local_nickname());
    EXPECT_TRUE(app().tournament.current_selection["car"].is_null());

    game_running = false;
    ASSERT_TRUE(boxes_shown(2));
    // The order counts: the box of the last stage comes before the one that closes the tournament.
    EXPECT_EQ(boxes(), (std::vector<std::string>{"msgbox_finish_stage_title | msgbox_stage_result",
                                               "msgbox_finish_title | msgbox_tournament_finished"}));

    sandbox.hub.reset();
    start();
    EXPECT_EQ(app().vars.stage.get(), 1);
    EXPECT_FALSE(app().tournament.tournament_started);
    EXPECT_EQ(app().progress.last_completed_tournament["score"], 35);
}

// Without a number after "Pos:" there is nothing to book. The race stays open and the key is kept,
// so that a proper line can still be scored later.
TEST_F(ResultsHub, AResultWithoutAPlaceLeavesTheRaceAwaited) {
    launch_stage(1);
    app().tournament.awaiting_race_result = true;
    app().launch.pending_stage_start = false;
    app().process_last_result("[x] FINISHED | Pos: none | Time: 1.0");
    EXPECT_TRUE(app().tournament.awaiting_race_result);
    EXPECT_EQ(app().tournament.current_session_key, std::optional<std::string>(kKey));
    EXPECT_TRUE(app().progress.stage_results.empty());
}

// The requests decide for the whole batch: the valid first place in front of them earns nothing.
// "Car" matches the row "car", and no_rain_snow fills two columns, no_rain and no_snow.
TEST_F(ResultsHub, AnExclusionRequestWritesTheListAndScoresNothing) {
    launch_stage(2);
    app().tournament.remaining_spins = 1;
    append_results(signed_line(result_text("FINISHED", 1)) +
                   signed_line(result_text("QUELVAR_EXCLUDE: type=Car id=mod_gt3 flags=no_rain_snow,Exclude", 0)) +
                   signed_line(result_text("QUELVAR_EXCLUDE: type=track id=spa layout=gp flags=no_night", 0)));
    LogCapture log;

    app().check_for_new_results();

    const std::string text = read_file(sandbox.cfg.get_custom_whitelist_file_path());
    // Only the flag columns change; the name, the author, the pit boxes and the line end must come
    // through the rewrite as they were.
    EXPECT_EQ(list_file_row(text, "car", "mod_gt3"), "car,mod_gt3,GT3,,Someone,,,TRUE,,TRUE,TRUE\r");
    EXPECT_EQ(list_file_row(text, "track", "spa"), "track,spa,Spa,gp,Kunos,,20,,TRUE,,\r");
    EXPECT_EQ(app().tournament.remaining_spins, 2);  // one spin back for the whole batch
    EXPECT_EQ(log.count("Refunded 1 spin (IPC). New remaining_spins=2"), 1u) << log.text();
    // Nothing is scored, the race is over and the stage is the one after the last booked.
    EXPECT_EQ(app().progress.stage_results.size(), 1u);
    EXPECT_EQ(app().vars.points.get(), 0);
    EXPECT_EQ(app().vars.stage.get(), 2);
    EXPECT_FALSE(app().tournament.awaiting_race_result);
    EXPECT_FALSE(app().tournament.current_session_key);
    EXPECT_TRUE(app().launch.ac_close_requested);
    EXPECT_EQ(app().launch.last_results_count, 3);

    sandbox.hub.reset();
    start();
    EXPECT_EQ(app().vars.stage.get(), 2);
    // The row is still in the file, but with Exclude set to TRUE the restarted program no longer
    // offers it.
    EXPECT_FALSE(app().get_whitelist_row("car", "mod_gt3"));
}

// A request can fail quietly, when none of its flags is known, or with an error box, when the row
// is missing. Either way the list keeps its exact bytes and the counter goes from 4 back to 3, the
// stage after the two booked.
TEST_F(ResultsHub, ExclusionRequestsThatApplyNothingStillEndTheRace) {
    struct Case {
        const char* name;
        std::string reason;
        bool error_box;
    };
    const std::vector<Case> cases = {
        {"unknown flags", "QUELVAR_EXCLUDE: type=car id=mod_gt3 flags=no_fog", false},
        {"a row the list does not hold", "QUELVAR_EXCLUDE: type=car id=ghost flags=Exclude", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sandbox.boxes.clear();
        launch_stage(3);
        app().tournament.awaiting_race_result = true;
        app().launch.pending_stage_start = false;
        app().vars.stage.set(4);
        const std::string before = read_file(sandbox.cfg.get_custom_whitelist_file_path());

        app().process_last_result(result_text(c.reason, 0));

        EXPECT_EQ(read_file(sandbox.cfg.get_custom_whitelist_file_path()), before);
        EXPECT_EQ(app().vars.stage.get(), 3);
        EXPECT_FALSE(app().tournament.awaiting_race_result);
        if (c.error_box) {
            // The game is still running at this point, so unlike the stage results this error does
            // not wait for the exit.
            ASSERT_TRUE(boxes_shown(1));
            EXPECT_EQ(boxes()[0],
                      "app_title | Failed to update custom whitelist from overlay:\nTarget row not found "
                      "(car:ghost)");
        } else {
            pump_events(200);
            EXPECT_TRUE(boxes().empty());
        }
        sandbox.hub.reset();
        start();
        EXPECT_EQ(app().vars.stage.get(), 3) << "the stage set back is what was saved";
    }
}

// The crash takes the counter from 3 to 2 and clears the awaited race. The second report finds no
// race awaited and must not go on to 1.
TEST_F(ResultsHub, ACrashGivesTheStageBackOnce) {
    launch_stage(3);
    app().tournament.awaiting_race_result = true;
    app().launch.pending_stage_start = false;
    app().vars.stage.set(3);
    const ordered_json booked = app().progress.stage_results;

    app().handle_race_crash("ACS crashed");
    app().handle_race_crash("ACS crashed");

    EXPECT_EQ(app().vars.stage.get(), 2);
    EXPECT_EQ(app().progress.stage_results, booked);
    EXPECT_FALSE(app().tournament.awaiting_race_result);
    EXPECT_FALSE(app().tournament.current_session_key);
    pump_events(200);
    EXPECT_TRUE(boxes().empty());

    sandbox.hub.reset();
    start();
    EXPECT_EQ(app().vars.stage.get(), 2);
}

// Two separate guards are tested. With no race awaited the call changes nothing, not even the key.
// With a race awaited and the counter at 2, stage 1 is the one to close, and as it has its row
// only the race is ended.
TEST_F(ResultsHub, ADnfNeverBooksAStageTwice) {
    launch_stage(2);
    app().tournament.awaiting_race_result = false;
    app().launch.pending_stage_start = false;
    app().finish_stage_without_result(true);
    EXPECT_EQ(app().progress.stage_results.size(), 1u);
    EXPECT_EQ(app().tournament.current_session_key, std::optional<std::string>(kKey));

    // The stage already holds its booking (say, a result just processed): no second entry.
    app().tournament.awaiting_race_result = true;
    app().vars.stage.set(2);
    app().finish_stage_without_result(true);
    EXPECT_EQ(app().progress.stage_results.size(), 1u);
    EXPECT_FALSE(app().tournament.awaiting_race_result);
}

TEST_F(ResultsHub, ARaceStillAwaitedAtStartUpIsBookedAsNotFinished) {
    launch_stage(2);
    app().tournament.awaiting_race_result = true;
    app().launch.pending_stage_start = false;
    app().vars.stage.set(3);
    // launch_stage and the lines above changed memory only. Without this save the restarted
    // program would not know of an open race.
    app().save_tournament();
    sandbox.hub.reset();
    game_running = false;

    start();

    EXPECT_FALSE(app().tournament.awaiting_race_result);
    ASSERT_EQ(app().progress.stage_results.size(), 2u);
    EXPECT_EQ(app().progress.stage_results[1]["stage"], 2);
    EXPECT_EQ(app().progress.stage_results[1]["abandoned"], true);
    ASSERT_TRUE(boxes_shown(1));
    EXPECT_EQ(boxes()[0], "msgbox_finish_stage_title | msgbox_stage_result_dnf");
}

}  // namespace
