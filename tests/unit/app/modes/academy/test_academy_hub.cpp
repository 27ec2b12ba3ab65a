// The academy's operations on the hub over the sandbox and the shipped catalogue: the session-end
// poll on the event loop with a scripted game (its running check and close request injected),
// the refresh's caches and the context it hands to the screen, the commands of the lesson path,
// and a preparation failure on the resumed launch. The race itself runs on the academy road.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include <QTimer>
#include <QWidget>

#include "fixtures/app_sandbox.h"
#include "services/progress/result_signature.h"
#include "ui/foundation/messagebox_dialog.h"

namespace test_academy_hub {

using nlohmann::ordered_json;
using namespace quelvar::testing::app;
using quelvar::testing::write_file;

// The key that ties a result line to a session. race_under_way puts the same one into the active
// session, so lines signed with it belong to that race.
const std::string kKey = "4815162342000000001";

// Builds one line of the results file as a finished race leaves it. Only the key, lesson, reason
// and position vary; the rest is fixed text.
std::string signed_line(const std::string& key, const std::string& lesson, const std::string& reason, int position) {
    const std::string text = "[2026-12-19 08:00:00] " + reason + " | Cars: 16 | Pos: " + std::to_string(position) +
                             " | Gap: 1.25s | Time: 300.5 | Restarts: 0 | Track: Silverstone | Car: Abarth 500 | "
                             "Max damage: 4.5% | Max body damage: 2% | Session key: " +
                             key + " | Session mode: academy | Lesson: " + lesson + " | Driver | 1";
    // The signature is computed over the text alone, without separator or line end. A field
    // changed after this point would no longer match it.
    return text + std::string(quelvar::progress::RESULT_SIG_SEP) + quelvar::progress::compute_result_signature(text) +
           "\n";
}

// Fixture that runs the hub without the real academy screen or a real game. A plain widget and a
// recording callback stand in for the screen, and two injected functions for the game, so a test
// can steer both and see what the hub asked of them.
class AcademyHub : public HubTest {
protected:
    void SetUp() override {
        // The assets, the results path and the profile are all set before start_hub, so the hub
        // comes up with them in place. The results file itself is not created here, which is why a
        // first poll finds no line.
        sandbox.use_shipped_assets({"balance_settings.json", "localization.json", "academy_lessons.json"});
        sandbox.cfg.RESULTS_FILE = sandbox.box.root / "results.txt";
        // The overlay was set up on an earlier day: no gate holds the player in the academy.
        write_file(sandbox.cfg.get_local_profile_path(), R"({"overlay_setup_completed": true})");
        sandbox.start_hub();
        // Shown academy screen: the context the hub hands over is what a player would see.
        screen = std::make_unique<QWidget>();
        // The slot holds only a bare pointer to the widget. The fixture's screen member owns it
        // and has to live as long as the hub may refresh the slot.
        auto& slot = app().main_window.screens["academy"];
        slot.enabled = true;
        slot.visible = true;
        slot.frame = screen.get();
        // Everything is recorded before the throw, so a test with a failing screen can still see
        // which caches existed while the refresh was running.
        slot.refresh_with_context = [this](const ordered_json& context) {
            caches_during_refresh.push_back(app().academy.academy_refresh_effective_result_cache.is_object() &&
                                            app().academy.academy_bridge_lookup_cache.is_object());
            contexts.push_back(context);
            if (screen_throws) throw std::runtime_error("screen refresh failed");
        };
        app().tournament.main_menu_mode = "academy";
    }

    // The game as the poll sees it: running until told otherwise; close requests counted.
    void script_the_game() {
        // The flag is read at each call, so a test can end the game between two runs of the poll
        // just by clearing game_running.
        app().academy.academy_is_ac_running = [this] { return game_running; };
        app().academy.academy_request_ac_close = [this](double delay) { close_delays.push_back(delay); };
    }
    // A lesson race under way, as the launch leaves it once the game runs.
    void race_under_way(const std::string& lesson_id) {
        // The poll needs both parts: the flag says a launch is active, and the session names the
        // lesson and key that the result line must carry.
        app().academy.academy_launch_active = true;
        app().academy.active_academy_session = {{"lesson_id", lesson_id}, {"session_key", kKey}};
    }
    // Tells whether another run of the poll is armed. The guarded pointer turns null when the
    // timer is deleted, so a timer that is gone and one that is merely stopped both count as not
    // pending.
    bool poll_pending() {
        const QPointer<QTimer>& timer = app().academy._academy_check_after_id;
        return timer && timer->isActive();
    }
    ordered_json stored() { return app().get_current_academy_progress(); }

    std::unique_ptr<QWidget> screen;
    std::vector<ordered_json> contexts;
    // One entry per refresh that reached the screen, true when both caches were filled objects at
    // that moment.
    std::vector<bool> caches_during_refresh;
    bool screen_throws = false;
    bool game_running = true;
    std::vector<double> close_delays;
    LogCapture log;
};

// ---------------------------------------------------------------- the session-end poll

TEST_F(AcademyHub, PollAsksOnceForTheCloseThenBooksTheResultWhenTheGameIsGone) {
    script_the_game();
    race_under_way("lesson_01");
    // The first run is called directly. With the game running and no result line it must arm the
    // timer, and from then on the event loop does the work.
    app().check_for_academy_session_end();
    EXPECT_TRUE(close_delays.empty());  // no line yet
    ASSERT_TRUE(poll_pending());
    EXPECT_EQ(app().academy._academy_check_after_id->interval(), 1500);

    write_file(sandbox.cfg.RESULTS_FILE, signed_line(kKey, "lesson_01", "WIN (GAP)", 3));
    // The next run comes within 1500 ms of the last, so a limit of 5000 ms leaves room for three
    // of them.
    ASSERT_TRUE(pump_until([&] { return !close_delays.empty(); }, 5000));
    EXPECT_EQ(close_delays, std::vector<double>{8.3});
    EXPECT_EQ(app().academy.active_academy_session["close_requested"], true);
    // Later runs while the game still closes do not ask again.
    pump_until([] { return false; }, 3400);
    EXPECT_EQ(close_delays.size(), 1u);
    // The result line is already there, yet nothing is booked while the game still runs. The
    // booking waits for the game to be gone.
    EXPECT_TRUE(app().academy.academy_launch_active);
    EXPECT_FALSE(app().is_academy_lesson_completed("lesson_01"));

    game_running = false;
    ASSERT_TRUE(pump_until([&] { return !app().academy.academy_launch_active; }, 5000));
    EXPECT_FALSE(poll_pending());
    EXPECT_TRUE(app().academy.active_academy_session.empty());
    EXPECT_TRUE(app().is_academy_lesson_completed("lesson_01"));
    // Third place with the goal met is worth two stars in this lesson, and the pending animation
    // below therefore runs from 0 to 2.
    EXPECT_EQ(app().get_academy_lesson_star_count("lesson_01"), 2);
    EXPECT_EQ(app().academy.academy_pending_star_animation,
              (ordered_json{{"lesson_id", "lesson_01"}, {"from_stars", 0}, {"to_stars", 2}}));
    EXPECT_EQ(sandbox.saved_career()["academy_progress"]["lesson_star_counts"]["lesson_01"], 2);
    EXPECT_EQ(log.count("Academy: Academy launch session finished"), 1u);
    EXPECT_FALSE(contexts.empty());  // the booking ended in a refresh of the shown screen
}

TEST_F(AcademyHub, GameExitBetweenTwoRunsEndsTheSessionAndLeavesNoPollBehind) {
    script_the_game();
    race_under_way("lesson_01");
    app().check_for_academy_session_end();
    ASSERT_TRUE(poll_pending());
    // The exit handler reports the game gone while it still counts as running.
    app().check_for_academy_session_end(true);
    // Passing true overrides the running check, which still answers yes here. The timer armed by
    // the first call must be stopped along with the session.
    EXPECT_FALSE(poll_pending());
    EXPECT_FALSE(app().academy.academy_launch_active);
    // No results file was written in this test, so the session ends without a result and the
    // lesson stays open.
    EXPECT_EQ(log.count("No Academy result found for lesson_id=lesson_01, session_key=" + kKey +
                        "; lesson remains incomplete"),
              1u);
    EXPECT_FALSE(app().is_academy_lesson_completed("lesson_01"));
    // Longer than the interval of 1500 ms: a timer left behind would fire in this time and log a
    // second finish.
    pump_until([] { return false; }, 1800);
    EXPECT_EQ(log.count("Academy launch session finished"), 1u);
    EXPECT_TRUE(close_delays.empty());
}

TEST_F(AcademyHub, TimeExpiredAsksForTheLongerCloseDelay) {
    script_the_game();
    race_under_way("lesson_01");
    // The line exists before the first check, so the direct call already finds it and the event
    // loop is not needed. The delay is 9.3 here against 8.3 after a win.
    write_file(sandbox.cfg.RESULTS_FILE, signed_line(kKey, "lesson_01", "TIME EXPIRED", 1));
    app().check_for_academy_session_end();
    EXPECT_EQ(close_delays, std::vector<double>{9.3});
}

TEST_F(AcademyHub, AGameThatDoesNotStartArmsNoPollAndSetsNoFlag) {
    // Both flags start as true so that a failed start which reset them would be noticed. It has to
    // leave them as it found them.
    app().launch.ac_close_requested = true;
    app().launch.pending_stage_start = true;
    EXPECT_FALSE(app().start_academy_process());  // the sandbox's game folder holds no game
    EXPECT_FALSE(app().academy.academy_launch_active);
    EXPECT_TRUE(app().launch.ac_close_requested);
    EXPECT_TRUE(app().launch.pending_stage_start);
    EXPECT_FALSE(poll_pending());
}

// ---------------------------------------------------------------- the refresh and its caches

TEST_F(AcademyHub, RefreshHandsTheScreenTheCurrentLessonsContext) {
    app().refresh_academy_state();
    ASSERT_EQ(contexts.size(), 1u);
    const ordered_json& context = contexts.back();
    // The JSON type keeps insertion order, so this comparison fixes the order of the keys as well
    // as their names. A key added to the context has to be added here too.
    std::vector<std::string> keys;
    for (const auto& item : context.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"has_lessons", "lessons_count", "lesson", "lesson_result", "title",
                                              "description", "goal_text", "star_conditions", "star_statuses",
                                              "bridge_server_unavailable", "is_finalize", "current_index",
                                              "start_button_style", "next_button_text_key", "next_button_enabled",
                                              "can_start", "should_show_start_button"}));
    EXPECT_EQ(context["lessons_count"], 10);
    EXPECT_EQ(context["lesson"]["lesson_id"], "lesson_01");
    EXPECT_EQ(context["star_statuses"], (ordered_json{false, false, false}));
    EXPECT_EQ(context["can_start"], true);
    EXPECT_EQ(context["should_show_start_button"], true);
    // The caches live only for the length of one refresh: filled when the screen is called, null
    // again once the refresh has returned.
    EXPECT_EQ(caches_during_refresh, std::vector<bool>{true});
    EXPECT_TRUE(app().academy.academy_refresh_effective_result_cache.is_null());
    EXPECT_TRUE(app().academy.academy_bridge_lookup_cache.is_null());
    EXPECT_EQ(
        log.count("Academy: timing Qt Academy state refresh detail: lesson_id=lesson_01 type=academy_race total="),
        1u);
}

TEST_F(AcademyHub, CachesAreGoneAfterARefreshThatFailed) {
    screen_throws = true;
    // The screen's exception passes through to the caller, and the caches must still be dropped on
    // that way out. Left in place, they would answer later calls with old results.
    EXPECT_THROW(app().refresh_academy_state(), std::runtime_error);
    EXPECT_EQ(caches_during_refresh, std::vector<bool>{true});
    EXPECT_TRUE(app().academy.academy_refresh_effective_result_cache.is_null());
    EXPECT_TRUE(app().academy.academy_bridge_lookup_cache.is_null());
    // The failed refresh still wrote its timing line.
    EXPECT_EQ(log.count("timing Qt Academy state refresh detail: lesson_id=lesson_01"), 1u);
    // Outside a refresh every call evaluates afresh: nothing is cached.
    const ordered_json lesson = app().get_current_academy_lesson();
    // The returned result does not matter here. The call is made only to see whether it fills the
    // cache.
    std::ignore = app().get_academy_effective_lesson_result(lesson);
    EXPECT_TRUE(app().academy.academy_refresh_effective_result_cache.is_null());
}

TEST_F(AcademyHub, HiddenScreenIsOnlyMarkedDirtyWhileTheStateIsStillComputed) {
    app().main_window.screens["academy"].visible = false;
    // Cleared first, so that the true below can only come from the refresh.
    app().tournament_screen.custom_tk_academy_dirty = false;
    app().refresh_academy_state();
    EXPECT_TRUE(contexts.empty());
    EXPECT_TRUE(app().tournament_screen.custom_tk_academy_dirty);
    // The timing line is the evidence that the state was computed although no screen received it.
    EXPECT_EQ(log.count("timing Qt Academy state refresh detail:"), 1u);
}

// ---------------------------------------------------------------- the lesson path's commands

TEST_F(AcademyHub, SelectionClampsAndSavesOnlyAChange) {
    // The shipped list has ten lessons, so 99 is cut to the last index, 9. In the same way -5
    // becomes 0 further down, and going back from 0 stays at 0.
    app().set_current_academy_lesson_index(99);
    EXPECT_EQ(app().get_current_academy_lesson_index(), 9);
    EXPECT_EQ(sandbox.saved_career()["academy_progress"]["current_lesson_index"], 9);
    const std::string saved = sandbox.career_bytes();
    app().set_current_academy_lesson_index(9);  // already there: no line, no save
    EXPECT_EQ(sandbox.career_bytes(), saved);
    EXPECT_EQ(log.count("Selected lesson index=9"), 1u);
    app().set_current_academy_lesson_index(-5);
    EXPECT_EQ(app().get_current_academy_lesson_index(), 0);
    app().go_to_previous_academy_lesson();
    EXPECT_EQ(app().get_current_academy_lesson_index(), 0);
}

TEST_F(AcademyHub, NextJumpsToTheDiplomaWhileTheFunnelIsArmed) {
    // Every lesson but the diploma with three stars, the diploma page never reached.
    for (int i = 1; i <= 9; ++i) app().mark_academy_lesson_completed("lesson_0" + std::to_string(i), 3);
    // Index 1 is lesson_02. One plain step would lead to lesson_03, so arriving at the diploma
    // shows the jump.
    app().set_current_academy_lesson_index(1);
    app().go_to_next_academy_lesson();
    EXPECT_EQ(app().get_current_academy_lesson_id(), "lesson_diploma");
    // Standing on it disarms the funnel: from the second lesson Next goes one step again.
    app().set_current_academy_lesson_index(1);
    app().go_to_next_academy_lesson();
    EXPECT_EQ(app().get_current_academy_lesson_id(), "lesson_03");
}

TEST_F(AcademyHub, CompletionNeverLowersStarsAndAResultCanBeRemoved) {
    app().mark_academy_lesson_completed("lesson_03", 2);
    app().mark_academy_lesson_completed("lesson_03", 1);
    // The second completion neither lowers the two stars nor enters the id twice.
    EXPECT_EQ(stored()["completed_lesson_ids"], (ordered_json{"lesson_03"}));
    EXPECT_EQ(app().get_academy_lesson_star_count("lesson_03"), 2);
    app().mark_academy_lesson_completed("lesson_04", 0);
    EXPECT_EQ(app().get_academy_lesson_star_count("lesson_04"), 1);  // a completed lesson holds a star
    // An id of nothing but blanks is ignored: the list still holds just lesson_03 and lesson_04.
    app().mark_academy_lesson_completed("  ", 3);
    EXPECT_EQ(stored()["completed_lesson_ids"].size(), 2u);

    app().set_academy_lesson_result("lesson_03",
                                    {{"reason", "WIN (GAP)"}, {"star_count", 2}, {"goal_completed", true}});
    ASSERT_TRUE(app().get_academy_lesson_result("lesson_03"));
    // A value that is not an object removes the stored result. Completion is kept apart from
    // results, so the lesson stays completed.
    app().set_academy_lesson_result("lesson_03", "gone");
    EXPECT_FALSE(app().get_academy_lesson_result("lesson_03"));
    EXPECT_TRUE(app().is_academy_lesson_completed("lesson_03"));
}

TEST_F(AcademyHub, ResetAsksFirstAndClearsBothSessions) {
    sandbox.cfg.DEV_TOOLS_ENABLED = true;
    app().mark_academy_lesson_completed("lesson_01", 3);
    app().academy.pending_academy_session = {{"lesson_id", "lesson_01"}, {"session_key", kKey}};
    // Answers are queued before the call that asks for them. The first reset gets a no and must
    // leave the progress alone; the second gets a yes.
    sandbox.boxes.answers.push_back(quelvar::ui::BoxResult::no);
    app().reset_academy_progress();
    EXPECT_TRUE(app().is_academy_lesson_completed("lesson_01"));
    EXPECT_EQ(log.count("Academy: Reset cancelled by user"), 1u);

    sandbox.boxes.answers.push_back(quelvar::ui::BoxResult::yes);
    app().reset_academy_progress();
    EXPECT_FALSE(app().is_academy_lesson_completed("lesson_01"));
    EXPECT_TRUE(app().academy.pending_academy_session.empty());
    EXPECT_EQ(sandbox.saved_career()["academy_progress"]["completed_lesson_ids"], ordered_json::array());
    // Only the last box is compared, the one that reports the finished reset.
    EXPECT_EQ(boxes().back(), "Progress reset | Academy progress reset completed.");
}

TEST_F(AcademyHub, StartOnALockedLessonOnlyLogs) {
    // Index 4 is lesson_05, which requires lesson_04, and this career has completed nothing.
    app().set_current_academy_lesson_index(4);
    // Taken after the selection, which has just written the career, so only Start could alter it
    // before the comparison.
    const std::string saved = sandbox.career_bytes();
    app().start_current_academy_lesson();
    EXPECT_EQ(log.count("Academy: Start blocked for locked lesson lesson_05 requires=['lesson_04']"), 1u);
    EXPECT_EQ(sandbox.career_bytes(), saved);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(AcademyHub, BridgeStartRaisesALowerPresetBeforeTheTournamentButNeverLowersOne) {
    // The eight lessons before the bridge are completed, while the bridge itself has no stars yet.
    // With zero stars the preset it asks for is amateur.
    for (int i = 1; i <= 8; ++i) app().mark_academy_lesson_completed("lesson_0" + std::to_string(i), 3);
    app().set_current_academy_lesson_index(8);
    ASSERT_EQ(app().get_current_academy_lesson_id(), "lesson_09");
    for (const auto& [from, to] :
         std::vector<std::pair<std::string, std::string>>{{"beginner", "amateur"}, {"pro", "pro"}}) {
        SCOPED_TRACE(from);
        app().progress.selected_preset = from;
        // Start moves the player to the tournament, so each round has to put the mode back.
        // Otherwise the second round would find the tournament already set and prove nothing.
        app().tournament.main_menu_mode = "academy";
        app().start_current_academy_lesson();
        EXPECT_EQ(app().progress.selected_preset, to);
        EXPECT_EQ(app().tournament.main_menu_mode, "tournament");
    }
    // Beginner lies below amateur and is raised; pro lies above it and stays. That makes one raise
    // but two redirects over the two rounds.
    EXPECT_EQ(log.count("Academy: Bridge lesson has 0 star(s), raising preset to amateur before redirect: lesson_09"),
              1u);
    EXPECT_EQ(log.count("Academy: Redirecting to Tournament for lesson lesson_09 mode=-"), 2u);
}

TEST_F(AcademyHub, FirstDiplomaClaimAtThreeStarsAnnouncesOnlyTheGoldInsignia) {
    for (int i = 1; i <= 9; ++i) app().mark_academy_lesson_completed("lesson_0" + std::to_string(i), 3);
    app().set_current_academy_lesson_index(9);
    app().start_current_academy_lesson();
    EXPECT_TRUE(app().is_academy_lesson_completed("lesson_diploma"));
    EXPECT_EQ(app().get_academy_lesson_star_count("lesson_diploma"), 3);
    EXPECT_EQ(app().get_current_academy_insignia_progress()["endpoint_sent"], true);
    EXPECT_EQ(log.count("Academy: Academy diploma lesson completed: lesson_diploma stars=3"), 1u);
    // Exactly one box: at three stars the lower tiers are not announced on the way up.
    ASSERT_EQ(boxes().size(), 1u) << log.text();
    EXPECT_EQ(sandbox.saved_career()["academy_progress"]["lesson_star_counts"]["lesson_diploma"], 3);
    // Fully earned: the screen offers no Start any more.
    ASSERT_FALSE(contexts.empty());
    // The last context is the one the claim itself brought about, since the refresh follows the
    // booking.
    EXPECT_EQ(contexts.back()["should_show_start_button"], false);
    // A later claim at three stars announces nothing.
    app().start_current_academy_lesson();
    EXPECT_EQ(boxes().size(), 1u);
}

// ---------------------------------------------------------------- a failure on the resumed launch

TEST_F(AcademyHub, PreparationFailureOnTheResumedLaunchShowsTheLaunchFailedBox) {
    // Set as if the launch had been waiting for this lesson. The resumed launch has to clear it
    // even though the race cannot be prepared.
    app().academy.pending_academy_lesson_id = "lesson_01";
    // The lesson is a race without any race settings, and that is what makes the preparation fail.
    const ordered_json lesson = {{"lesson_id", "lesson_01"}, {"lesson_type", "academy_race"}};
    app()._resume_prelaunch_mode("academy", lesson);
    EXPECT_FALSE(app().academy.pending_academy_lesson_id.has_value());
    EXPECT_EQ(log.count("Academy: Fixed lesson launch failed for lesson_01: Academy race config is missing for lesson "
                        "lesson_01"),
              1u);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes().back(),
              "Error | The race could not be started: Academy race config is missing for lesson lesson_01");
    // The failure is handled and shown to the player, so it must not also be logged as a critical
    // error.
    for (const auto& line : log.lines()) EXPECT_NE(line.level, spdlog::level::critical) << line.text;
}

}  // namespace test_academy_hub
