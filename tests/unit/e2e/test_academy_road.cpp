// The academy's lesson road over the whole program and the fake game, on the main road's world:
// lesson_01 started, raced with the academy's keys in the overlay settings, the game asked once to
// close when the overlay's signed line is in, the lesson booked with its stars and kept after a
// restart; a better and an equal repeat, a failed first try, and the races that book nothing; a
// Start refused while another launch is pending and one whose overlay settings cannot be
// written. Start is pressed where its click lands, on the hub's operation (the clicks themselves
// are the academy click suite's); the gain a race leaves is played by the academy screen. Every
// case ends with the main road's proof.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/screens/academy/academy_screen_factory.h"
#include "fixtures/main_road.h"
#include "ui/screens/academy/academy_geometry.h"
#include "ui/screens/academy/academy_screen.h"

namespace test_academy_road {

namespace fs = std::filesystem;
using namespace quelvar::testing::app;
using nlohmann::json;
using nlohmann::ordered_json;
using quelvar::testing::read_file;

// The overlay's line at the race's end: `reason` and `position` over the fake's defaults.
json lesson_result(const char* reason, const char* position, json more = json::object()) {
    json fields = {{"reason", reason}, {"position", position}};
    for (auto& [key, value] : more.items()) fields[key] = value;
    return {{"after_ms", 700}, {"signature", "good"}, {"fields", fields}};
}
// The line written under a key that is not this session's.
json stale(json result) {
    result["key"] = "stale";
    return result;
}
// The game stays on track until the program asks it to close.
json race_until_closed(json result) { return road_race(std::move(result), 60000); }

class AcademyRoad : public MainRoadWorld {
protected:
    void SetUp() override {
        if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
        open_road(true);
        // The stock content every shipped race lesson names, installed before the player's
        // files are taken down for the final proof.
        quelvar::testing::add_academy_race_lessons_content(world().game());
        before = players_files(world().snapshot_files());
    }

    // The Start button with the game playing `run`; waits for the game's start.
    void press_start(const json& run) {
        world().write_scenario({{"steam", {{"login_delay_ms", 0}}}, {"game", {{"runs", json::array({run})}}}});
        const std::size_t started = world().events("game", "start").size();
        app().start_current_academy_lesson();
        ASSERT_TRUE(app().academy.pending_academy_session.is_object() &&
                    !app().academy.pending_academy_session.empty())
            << boxes_text() << log.text();
        session_key = app().academy.pending_academy_session.value("session_key", "");
        ASSERT_TRUE(pump_until([&] { return world().events("game", "start").size() > started; }, 20000))
            << boxes_text() << log.text();
    }
    // One lesson race from Start to the game's end.
    void race(const json& run) {
        press_start(run);
        wait_until_the_race_is_over();
    }

    ordered_json stored_result(const char* lesson_id) {
        return app().get_academy_lesson_result(lesson_id).value_or(ordered_json());
    }
    std::size_t close_requests() { return world().events("game", "sigterm").size(); }
    // The gain the race left, taken by the academy screen and played to its end.
    void expect_gain_played(int from, int to) {
        auto* screen = quelvar::app::academy_screen::find_academy_screen(sandbox.hub->root()).screen;
        ASSERT_NE(screen, nullptr);
        const quelvar::ui::academy_screen::StarStrip& strip = *screen->stars();
        const auto frames = static_cast<int>(quelvar::ui::academy_screen::star_collect_frames(from, to).size());
        EXPECT_TRUE(pump_until([&] { return strip.frames_prepared() == frames && !strip.collecting(); }, 10000))
            << strip.frames_prepared() << " frames prepared";
        EXPECT_DOUBLE_EQ(strip.shown_progress(), to);
        EXPECT_TRUE(app().academy.academy_pending_star_animation.is_null());
        EXPECT_FALSE(app().academy.academy_star_animation_active);
    }

    std::string session_key;  // of the last Start
};

TEST_F(AcademyRoad, FirstPassIsBookedWithItsStarsAndKeptAfterARestart) {
    start_program();
    ASSERT_EQ(app().get_current_academy_lesson_id(), "lesson_01");
    press_start(race_until_closed(lesson_result("WIN (GAP)", "3")));
    // The overlay runs the lesson's session.
    EXPECT_EQ(overlay_setting("SESSION_MODE"), "academy");
    EXPECT_EQ(overlay_setting("ACADEMY_LESSON_ID"), "lesson_01");
    EXPECT_EQ(overlay_setting("RESET_SESSION_TIMER_ON_RESTART"), "1");
    EXPECT_EQ(overlay_setting("SESSION_KEY"), session_key);
    EXPECT_EQ(session_key.size(), 19u);
    wait_until_the_race_is_over();

    EXPECT_EQ(close_requests(), 1u) << log.text();
    EXPECT_EQ(overlay_setting("SESSION_MODE"), "idle");
    EXPECT_EQ(overlay_setting("SESSION_KEY"), "0");
    EXPECT_TRUE(app().academy.active_academy_session.empty());
    expect_gain_played(0, 2);
    const auto booked = [this] {
        EXPECT_TRUE(app().is_academy_lesson_completed("lesson_01"));
        EXPECT_EQ(app().get_academy_lesson_star_count("lesson_01"), 2);
        const ordered_json result = stored_result("lesson_01");
        EXPECT_EQ(result.value("reason", ""), "WIN (GAP)");
        EXPECT_EQ(result.value("position", 0), 3);
        EXPECT_EQ(result.value("star_count", 0), 2);
        EXPECT_EQ(result.value("goal_completed", false), true);
        // The next lesson opens.
        app().set_current_academy_lesson_index(1);
        EXPECT_TRUE(app().can_start_current_academy_lesson());
        app().set_current_academy_lesson_index(0);
    };
    booked();
    start_program();
    booked();
    expect_the_road_left_nothing_behind();
}

TEST_F(AcademyRoad, ABetterRepeatRaisesTheStarsAndAnEqualOneChangesNothing) {
    start_program();
    race(race_until_closed(lesson_result("WIN (GAP)", "3")));
    ASSERT_EQ(app().get_academy_lesson_star_count("lesson_01"), 2) << log.text();

    race(race_until_closed(lesson_result("TIME EXPIRED", "1")));
    EXPECT_EQ(app().get_academy_lesson_star_count("lesson_01"), 3);
    EXPECT_EQ(stored_result("lesson_01").value("reason", ""), "TIME EXPIRED");
    expect_gain_played(2, 3);

    race(race_until_closed(lesson_result("WIN (GAP)", "1")));
    EXPECT_EQ(app().get_academy_lesson_star_count("lesson_01"), 3);
    EXPECT_EQ(stored_result("lesson_01").value("reason", ""), "TIME EXPIRED");
    EXPECT_TRUE(app().academy.academy_pending_star_animation.is_null());
    EXPECT_EQ(log.count("Academy repeat result kept existing progress lesson_id=lesson_01 existing_stars=3 "
                        "new_stars=3 reason=WIN (GAP)"),
              1u);
    EXPECT_EQ(close_requests(), 3u);
    expect_the_road_left_nothing_behind();
}

TEST_F(AcademyRoad, ADamageFailOnTheFirstTryStoresTheFailedResultUncompleted) {
    start_program();
    race(race_until_closed(lesson_result("ACADEMY_DAMAGE_FAIL", "2", {{"max_damage_percent", "62.5"}})));
    EXPECT_FALSE(app().is_academy_lesson_completed("lesson_01"));
    const ordered_json result = stored_result("lesson_01");
    EXPECT_EQ(result.value("reason", ""), "ACADEMY_DAMAGE_FAIL");
    EXPECT_EQ(result.value("goal_completed", true), false);
    EXPECT_EQ(result.value("star_count", -1), 0);
    EXPECT_TRUE(app().academy.academy_pending_star_animation.is_null());
    EXPECT_EQ(log.count("Academy lesson failed lesson_id=lesson_01 reason=ACADEMY_DAMAGE_FAIL restarts=0 "
                        "max_damage_percent=62.500"),
              1u);
    start_program();
    EXPECT_FALSE(app().is_academy_lesson_completed("lesson_01"));
    EXPECT_EQ(stored_result("lesson_01").value("reason", ""), "ACADEMY_DAMAGE_FAIL");
    expect_the_road_left_nothing_behind();
}

// A line of another lesson, one of an older session, and a crash: the game is never asked to
// close, the race ends with the game, and nothing is booked.
TEST_F(AcademyRoad, RacesWithoutTheSessionsLineBookNothing) {
    struct Case {
        const char* name;
        json run;
    };
    const std::vector<Case> cases = {
        {"another lesson's line", road_race(lesson_result("WIN (GAP)", "1", {{"lesson_id", "lesson_02"}}), 3000)},
        {"a stale key", road_race(stale(lesson_result("WIN (GAP)", "1")), 3000)},
        {"a crash", road_crash(2500)},
    };
    start_program();
    const std::string career = sandbox.career_bytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        race(c.run);
        EXPECT_FALSE(app().is_academy_lesson_completed("lesson_01"));
        EXPECT_FALSE(app().get_academy_lesson_result("lesson_01").has_value());
        EXPECT_TRUE(app().academy.academy_pending_star_animation.is_null());
        EXPECT_TRUE(app().academy.active_academy_session.empty());
    }
    EXPECT_EQ(close_requests(), 0u);
    EXPECT_EQ(log.count("No Academy result found for lesson_id=lesson_01"), 3u) << log.text();
    EXPECT_EQ(sandbox.career_bytes(), career);
    expect_the_road_left_nothing_behind();
}

TEST_F(AcademyRoad, StartWhileAnotherLaunchIsPendingWritesNothing) {
    start_program();
    const std::string settings = read_file(sandbox.cfg.MOD_SETTINGS);
    app().launch.pending_stage_start = true;
    app().start_current_academy_lesson();
    EXPECT_EQ(log.count("Academy: Fixed lesson launch blocked because another launch is already pending"), 1u);
    EXPECT_EQ(read_file(sandbox.cfg.MOD_SETTINGS), settings);
    EXPECT_TRUE(app().academy.pending_academy_session.empty());
    EXPECT_FALSE(app().academy.pending_academy_lesson_id.has_value());
    EXPECT_FALSE(app().launch.prelaunch_steam_check_in_progress);
    EXPECT_EQ(log.count("Lua settings saved."), 0u);
    app().launch.pending_stage_start = false;
    pump_events(300);
    EXPECT_EQ(world().events("game", "start").size(), 0u);
    expect_the_road_left_nothing_behind();
}

// Without its overlay settings the race could never be matched to a line: it is not run.
TEST_F(AcademyRoad, AnOverlaySettingsFileThatCannotBeWrittenStopsTheLaunch) {
    start_program();
    fs::remove(sandbox.cfg.MOD_SETTINGS);
    fs::create_directory(sandbox.cfg.MOD_SETTINGS);
    app().start_current_academy_lesson();
    EXPECT_NE(box_titled("Error").find("The race could not be started: "), std::string::npos) << boxes_text();
    EXPECT_EQ(log.count("Academy: Fixed lesson launch failed for lesson_01: "), 1u) << log.text();
    EXPECT_TRUE(app().academy.pending_academy_session.empty());
    EXPECT_FALSE(app().academy.pending_academy_lesson_id.has_value());
    EXPECT_FALSE(app().launch.prelaunch_steam_check_in_progress);
    EXPECT_FALSE(app().tournament.current_session_key.has_value());
    pump_events(300);
    EXPECT_EQ(world().events("game", "start").size(), 0u);
    fs::remove(sandbox.cfg.MOD_SETTINGS);
    expect_the_road_left_nothing_behind();
}

}  // namespace test_academy_road
