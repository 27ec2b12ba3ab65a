// The bridge lessons on the hub over a scripted competition leaderboard: the background refresh
// on the event loop (an open circuit, requests coalesced into one rerun, a failure that arms the
// one retry, a worker that throws and still finishes), a deferred check answered once the
// worker fetched, the target mode, and the bridge stars reconciled after the career load and on
// a channel change.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <memory>
#include <string>

#include "fixtures/app_sandbox.h"
#include "fixtures/bridge_source.h"

namespace test_academy_bridge_hub {

using nlohmann::ordered_json;
using namespace quelvar::testing::app;
using quelvar::testing::ScriptedBridgeSource;
using quelvar::testing::write_file;

// The awards key is written for a positive count alone, so accepted(30) gives a plain completion
// check while accepted(40, 2) gives a star rule worth two stars.
ordered_json accepted(int score, int awards = 0) {
    ordered_json rule = {{"type", "accepted_result_exists"}, {"mode_id", "joker"}, {"score", score}};
    if (awards > 0) rule["awards_stars"] = awards;
    return rule;
}
ordered_json tournament(int score, int awards) {
    return {{"type", "tournament_score_at_least"}, {"score", score}, {"awards_stars", awards}};
}

// A race lesson (the current one), a competition bridge lesson and a tournament bridge lesson,
// neither of them locked.
const ordered_json kCatalogue = {
    {"version", 1},
    {"lessons",
     {{{"lesson_id", "lesson_a"}, {"order", 1}, {"lesson_type", "academy_race"}, {"title", "A"}},
      {{"lesson_id", "lesson_comp"}, {"order", 2}, {"lesson_type", "competition_bridge"}, {"title", "Comp"},
       {"completion_check", accepted(30)},
       {"star_rules", {accepted(30, 1), accepted(40, 2), accepted(50, 3)}}},
      {{"lesson_id", "lesson_tour"}, {"order", 3}, {"lesson_type", "tournament_bridge"}, {"title", "Tour"},
       {"completion_check", {{"type", "tournament_score_at_least"}, {"score", 20}}},
       {"star_rules", {tournament(20, 1), tournament(30, 2), tournament(45, 3)}},
       {"start_action", {{"type", "open_tournament"}}}}}}};

// A score of 41 passes the completion check at 30 and lands between the star rules at 40 and 50,
// so it earns two stars. Its preset and mode match the {"pro", "joker"} key under which the tests
// hand it to the source.
const ordered_json kRecord = {{"youtube_channel_id", "UC1"}, {"score", 41}, {"mode_id", "joker"}, {"preset_id", "pro"}};

class AcademyBridgeHub : public HubTest {
protected:
    void SetUp() override {
        sandbox.use_shipped_assets({"balance_settings.json", "localization.json"});
        write_file(sandbox.assets / "academy_lessons.json", kCatalogue.dump());
        start_hub();
    }
    // Also called a second time inside a test to load a saved career. The record source is put in
    // after each start, so the running hub holds the fixture's source and whatever the start
    // itself does runs before that.
    void start_hub() {
        sandbox.start_hub();
        app().academy.academy_bridge_record_source = source;
    }
    void TearDown() override {
        // A worker held at the gate must not outlive the hub.
        source->open_gate();
        // The gate has to be open before this wait, since a held worker cannot finish and the flag
        // would stay set. Pumping lets the finish be handled on the event loop. The result is
        // ignored, so a timeout here does not fail the test.
        if (sandbox.hub) pump_until([this] { return !app().academy.academy_bridge_background_refresh_in_progress; });
    }
    // Returns a copy, so a test that keeps it looks at a snapshot and has to call again after the
    // next change.
    ordered_json academy_progress() { return app().progress.academy_progress; }
    // Builds the start of the finish line. Given just a reason it matches whatever counts follow,
    // which suits waiting; given the counts as well it checks them.
    static std::string finished(const std::string& rest) {
        return "Academy: Academy bridge background refresh finished reason=" + rest;
    }

    // Shared with the hub, so a test can change the script or read the counters while a worker is
    // using the same object.
    std::shared_ptr<ScriptedBridgeSource> source = std::make_shared<ScriptedBridgeSource>();
    LogCapture log;
};

TEST_F(AcademyBridgeHub, AnOpenCircuitStartsNoWorkerAndArmsOneRetry) {
    source->set_channel("UC1");
    source->circuit_open = true;
    app().request_academy_bridge_background_refresh("ui_deferred_lookup");
    app().request_academy_bridge_background_refresh("ui_deferred_lookup");
    // Long enough for a wrongly started worker to show up, and far short of the 8000 ms after
    // which the retry would fire and change the flags checked below.
    pump_events(100);
    // Two requests met the open circuit, so a count of one shows that the second found the retry
    // already armed.
    EXPECT_EQ(log.count("Academy: Academy bridge server retry scheduled delay_ms=8000"), 1u);
    EXPECT_FALSE(log.contains("background refresh queued"));
    EXPECT_FALSE(app().academy.academy_bridge_background_refresh_in_progress);
    EXPECT_TRUE(app().academy.academy_bridge_server_retry_scheduled);
    EXPECT_EQ(source->fetches, 0);
}

TEST_F(AcademyBridgeHub, RequestsDuringARunComeBackAsOneRerun) {
    source->set_channel("UC1");
    source->serve({"pro", "joker"}, {kRecord});
    source->close_gate();
    app().request_academy_bridge_background_refresh("first");
    // Once the worker waits at the gate the run is certainly under way, so the requests that
    // follow fall inside it.
    ASSERT_TRUE(pump_until([this] { return source->waiting == 1; }));
    for (int i = 0; i < 3; ++i) app().request_academy_bridge_background_refresh("ui_deferred_lookup");
    EXPECT_TRUE(app().academy.academy_bridge_background_refresh_requested);
    source->open_gate();
    ASSERT_TRUE(pump_until([this] { return log.contains(finished("rerun_requested")); }));
    // Keeps the loop going after the rerun, so that a surplus third run would be queued before the
    // counts are taken.
    pump_events(200);
    // The prefix stops before the reason and so counts every queued run: "first" and the one
    // rerun. The three requests made during the run add no line of their own.
    EXPECT_EQ(log.count("Academy: Academy bridge background refresh queued reason="), 2u);
    EXPECT_EQ(log.count("queued reason=rerun_requested"), 1u);
    // One check covers the run, although the competition lesson has four rules, because they all
    // ask for the same mode.
    EXPECT_TRUE(log.contains(finished("first checks=1 fetched=1 found=1 failed=0 rerun=True")));
    EXPECT_TRUE(log.contains(finished("rerun_requested checks=1 fetched=1 found=1 failed=0 rerun=False")));
    EXPECT_EQ(source->fetches, 2);
    EXPECT_FALSE(app().academy.academy_bridge_background_refresh_in_progress);
    EXPECT_FALSE(app().academy.academy_bridge_background_refresh_requested);
}

TEST_F(AcademyBridgeHub, AFailedFetchArmsTheRetryInsteadOfTheRerunAndTheRetryFires) {
    source->set_channel("UC1");
    source->fail_fetches = true;
    source->close_gate();
    app().request_academy_bridge_background_refresh("first");
    ASSERT_TRUE(pump_until([this] { return source->waiting == 1; }));
    // Asks for a rerun while the failing run is still held, so that the rerun and the retry
    // compete when it finishes.
    app().request_academy_bridge_background_refresh("ui_deferred_lookup");
    source->open_gate();
    ASSERT_TRUE(pump_until([this] { return log.contains(finished("first")); }));
    // Started after the finish line was seen, thus slightly later than the retry was armed. The
    // measured wait can come out a little under 8000 ms, and the lower bound of 4000 leaves room
    // for that.
    QElapsedTimer since_failure;
    since_failure.start();
    // The line still reports rerun=True, yet no rerun is queued: after a failure the armed retry
    // takes its place.
    EXPECT_TRUE(log.contains(finished("first checks=1 fetched=1 found=0 failed=1 rerun=True")));
    EXPECT_EQ(log.count("Academy: Academy bridge server retry scheduled delay_ms=8000"), 1u);
    EXPECT_TRUE(app().academy.academy_last_bridge_server_lookup_failed);
    EXPECT_TRUE(app().academy.academy_bridge_server_retry_scheduled);

    // The longer limit has to cover the full 8000 ms delay with room for a slow machine.
    ASSERT_TRUE(pump_until([this] { return log.contains("Academy: Academy bridge server retry running"); }, 30000));
    EXPECT_GE(since_failure.elapsed(), 4000) << "the retry waits its 8000 ms";
    EXPECT_FALSE(app().academy.academy_bridge_server_retry_scheduled);
    // Checked last, so it covers the whole wait for the retry and not just the moment after the
    // failure.
    EXPECT_FALSE(log.contains("queued reason=rerun_requested"));
}

TEST_F(AcademyBridgeHub, TheRetryOutsideTheAcademyOnlySaysSo) {
    // The flag is set by hand and the retry called directly, which spares the test the real delay.
    // The skipped path has to clear the flag too.
    app().academy.academy_bridge_server_retry_scheduled = true;
    app().tournament.main_menu_mode = "tournament";
    app().run_scheduled_academy_bridge_server_retry();
    EXPECT_TRUE(log.contains("Academy: Academy bridge server retry skipped reason=not_academy_mode"));
    EXPECT_FALSE(log.contains("retry running"));
    EXPECT_FALSE(app().academy.academy_bridge_server_retry_scheduled);
}

TEST_F(AcademyBridgeHub, AWorkerThatThrowsStillFinishesAndTheNextRequestRuns) {
    source->set_channel("UC1");
    source->serve({"pro", "joker"}, {kRecord});
    source->throw_in_fetch = true;
    app().request_academy_bridge_background_refresh("first");
    ASSERT_TRUE(pump_until([this] { return log.contains(finished("first")); }));
    // A throw counts as failed but not as fetched, unlike a fetch that reports failure, which
    // gives fetched=1 failed=1.
    EXPECT_TRUE(log.contains(finished("first checks=1 fetched=0 found=0 failed=1 rerun=False")));
    EXPECT_TRUE(log.contains("Academy: Academy bridge background refresh failed: scripted backend blew up"));
    EXPECT_FALSE(log.contains("UNHANDLED EXCEPTION"));
    EXPECT_FALSE(app().academy.academy_bridge_background_refresh_in_progress);

    source->throw_in_fetch = false;
    // Shows that the throw left nothing stuck: with the in-progress flag still set, this request
    // would be noted for a rerun and no run named "again" would finish.
    app().request_academy_bridge_background_refresh("again");
    ASSERT_TRUE(pump_until([this] { return log.contains(finished("again")); }));
    EXPECT_TRUE(log.contains(finished("again checks=1 fetched=1 found=1 failed=0 rerun=False")));
}

// The UI thread never fetches: the first check is put off, the worker fetches, and the next
// check finds the fresh leaderboard.
TEST_F(AcademyBridgeHub, ADeferredCheckIsAnsweredOnceTheWorkerFetched) {
    source->set_channel("UC1");
    source->serve({"pro", "joker"}, {kRecord});
    // Index 1 is lesson_comp, whose check asks for a joker score of 30.
    const ordered_json& lesson = kCatalogue["lessons"][1];
    // False here means not known yet; the deferred flag tells it apart from a real no. The check
    // itself queues the refresh, with no request from the test.
    EXPECT_FALSE(app().is_academy_lesson_completion_check_satisfied(lesson));
    EXPECT_TRUE(app().academy.academy_last_bridge_lookup_deferred);
    EXPECT_TRUE(log.contains("Academy: Academy bridge background refresh queued reason=ui_deferred_lookup"));
    ASSERT_TRUE(pump_until([this] { return log.contains(finished("ui_deferred_lookup")); }));
    EXPECT_TRUE(app().is_academy_lesson_completion_check_satisfied(lesson));
    EXPECT_FALSE(app().academy.academy_last_bridge_lookup_deferred);
    // Still one fetch after the second check, so that answer came from what the worker had brought
    // back.
    EXPECT_EQ(source->fetches, 1);
}

TEST_F(AcademyBridgeHub, TheTargetModeTakesEitherPath) {
    // The blanks around the mode id are trimmed, as the result "triple" shows.
    const ordered_json lesson = {{"lesson_type", "tournament_bridge"}, {"completion_check", {{"mode_id", " triple "}}}};
    app().vars.name.set("Driver");
    app().progress.selected_preset = "pro";
    // Starts from a different mode, so that the switch to "triple" is visible.
    app().tournament.spin_mode = "single";
    EXPECT_EQ(app().apply_academy_bridge_target_mode(lesson), "triple");
    EXPECT_EQ(app().tournament.spin_mode, "triple");
    EXPECT_EQ(app().competition.competition_spin_mode, "triple");
    EXPECT_EQ(sandbox.saved_career()["preset_progress"]["pro"].value("spin_mode", ""), "triple")
        << "the ordinary path saves";

    // Mid-tournament the mode is only noted.
    app().tournament.tournament_started = true;
    // Taken after the ordinary path has saved, so equal bytes later prove that the call during the
    // tournament wrote nothing.
    const std::string before = sandbox.career_bytes();
    EXPECT_EQ(app().apply_academy_bridge_target_mode(
                  {{"lesson_type", "tournament_bridge"}, {"completion_check", {{"mode_id", "joker"}}}}),
              "joker");
    EXPECT_EQ(app().tournament.spin_mode, "joker");
    EXPECT_EQ(app().tournament.selected_leaderboard_mode, "joker");
    EXPECT_EQ(app().competition.competition_spin_mode, "joker");
    EXPECT_EQ(sandbox.career_bytes(), before);

    // This lesson has no type and spells its mode with a capital letter. It yields no mode, and
    // the one set before stays.
    EXPECT_EQ(app().apply_academy_bridge_target_mode({{"completion_check", {{"mode_id", "Joker"}}}}), std::nullopt);
    EXPECT_EQ(app().tournament.spin_mode, "joker");
}

TEST_F(AcademyBridgeHub, TheCareerLoadRaisesATournamentBridgeLessonToWhatItEarns) {
    // A score of 35 passes the star rules at 20 and 30 but not the one at 45, hence two stars. The
    // same score meets the completion check at 20.
    app().set_completed_tournament_for_preset(
        "pro", {{"score", 35}, {"mode_id", "joker"}, {"preset_id", "pro"}, {"restarts", 0},
                {"finished_at", "2026-01-02 10:00:00"}});
    app().save_tournament();
    ASSERT_FALSE(app().get_best_completed_tournament().is_null());
    // The second start loads the career saved just above, and the lesson is raised during that
    // load without any refresh being requested.
    start_hub();
    const ordered_json progress = academy_progress();
    // The default of -1 can't be mistaken for a real count, so a lesson missing from the map fails
    // the comparison.
    EXPECT_EQ(progress["lesson_star_counts"].value("lesson_tour", -1), 2);
    EXPECT_EQ(progress["lesson_results"]["lesson_tour"].value("star_count", 0), 2);
    const ordered_json& completed = progress["completed_lesson_ids"];
    EXPECT_NE(std::find(completed.begin(), completed.end(), "lesson_tour"), completed.end());
}

TEST_F(AcademyBridgeHub, AChannelChangeRaisesTheStarsSavesAndNeverTakesThemBack) {
    // The same id with blanks around it is no change.
    app().handle_academy_competition_channel_change(" UC1 ", "Old", "UC1", "New");
    EXPECT_FALSE(log.contains("after Competition user change"));

    source->set_channel("UC1", "Fast Lane");
    // The record is placed in the cache because this test does not pump the event loop, so it
    // can't wait for a worker to deliver one.
    source->cache_now({"pro", "joker"}, {kRecord});
    // With no previous channel or name, the log line shows "-" as the old user.
    app().handle_academy_competition_channel_change(nullptr, nullptr, "UC1", "Fast Lane");
    EXPECT_TRUE(log.contains("Academy: Academy refreshed bridge stars after Competition user change from=- to=Fast Lane"));
    // Read from the career file and not from the hub, which proves that the handler saved without
    // being asked to.
    const ordered_json saved = sandbox.saved_career()["academy_progress"];
    EXPECT_EQ(saved["lesson_star_counts"].value("lesson_comp", -1), 2);
    const ordered_json& completed = saved["completed_lesson_ids"];
    EXPECT_NE(std::find(completed.begin(), completed.end(), "lesson_comp"), completed.end());
    EXPECT_FALSE(saved["lesson_star_counts"].contains("lesson_a")) << "the current lesson is left alone";

    // Another channel with no record: the two stars and the completion stay.
    source->set_channel("UC2");
    app().handle_academy_competition_channel_change("UC1", "Fast Lane", "UC2", nullptr);
    // Read from the live hub this time, where a lowered count would show even if it had not been
    // saved.
    const ordered_json after = academy_progress();
    EXPECT_EQ(after["lesson_star_counts"].value("lesson_comp", -1), 2);
    EXPECT_EQ(after["lesson_results"]["lesson_comp"].value("star_count", 0), 2);
    const ordered_json& still = after["completed_lesson_ids"];
    EXPECT_NE(std::find(still.begin(), still.end(), "lesson_comp"), still.end());
}

}  // namespace test_academy_bridge_hub
