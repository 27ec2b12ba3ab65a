// The academy played by clicks: the whole program over the main road's world, the academy
// screen in the main window, and from the start on only what a player does with the mouse (the
// screen's own buttons, each box's own button). The hub's state and the files on disk are read
// only to check what the clicks did, and written only to put the career where a case begins.
#include <gtest/gtest.h>

#include <string>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/screens/academy/academy_screen_factory.h"
#include "fixtures/main_road.h"
#include "fixtures/main_road_clicks.h"
#include "fixtures/qt_app.h"
#include "services/modes/academy/queries.h"
#include "services/progress/storage.h"
#include "ui/foundation/messagebox_dialog.h"
#include "ui/screens/academy/academy_screen.h"
#include "ui/screens/academy/object_names.h"
#include "ui/screens/tournament/object_names_frame.h"

namespace test_academy_clicks {

using namespace quelvar::testing::app;
using nlohmann::json;
using nlohmann::ordered_json;
using quelvar::testing::save_to_gallery;
namespace an = quelvar::ui::academy_screen::names;

// The lesson race won with the stars of third place, the game on track until it is closed.
json lesson_won_third() {
    // The result line comes 700 ms into a run of 60000 ms, so the race ends because the program
    // closes the game, not because the run is over. Position 3 is worth two stars, the count
    // checked after the race.
    return road_race(
        {{"after_ms", 700}, {"signature", "good"}, {"fields", {{"reason", "WIN (GAP)"}, {"position", "3"}}}}, 60000);
}

// SetUp prepares the world but does not start the program. A case first makes the changes that
// must precede the start, then calls open_academy, and may then place the career with
// complete_lessons. The saved_ helpers read the career file rather than the hub, so they show what
// really reached the disk.
class AcademyClicks : public MainRoadPlayer {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp here and the case's body is not run, but TearDown still
        // is.
        if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
        road_pictures = false;
        // The player answers every box by its own button: the yes of a question, else the
        // box's primary one.
        sandbox.boxes.hand_to = [this](quelvar::ui::MessageDialog& box) {
            // Noted before the click, so the list keeps the order in which the boxes opened, even
            // if the answer to one opens another.
            boxes_seen.push_back(box.windowTitle().toStdString() + " | " + box.body()->toPlainText().toStdString());
            QPushButton* chosen = box.primary_button();
            for (QPushButton* button : box.button_widgets()) {
                // Matched by the text on the button, so a Yes wins whichever button the box holds
                // as its primary one.
                if (button->text() == QStringLiteral("Yes")) chosen = button;
            }
            // A failed ASSERT leaves just this handler: the box goes unclicked, and the case
            // carries on, marked as failed.
            ASSERT_NE(chosen, nullptr) << box.windowTitle().toStdString();
            QTest::mouseClick(chosen, Qt::LeftButton);
        };
        open_road(true);
        // Installed before the snapshot below, so the lesson content belongs to the starting state
        // and does not count as something the case left behind.
        quelvar::testing::add_academy_race_lessons_content(world().game());
        before = players_files(world().snapshot_files());
    }
    // The hub goes while the fixture is still whole. The box handler writes to boxes_seen, which
    // is destroyed before the inherited sandbox, so a box opened while the hub closes still finds
    // its list.
    void TearDown() override { sandbox.hub.reset(); }

    // The program started; the academy, the mode it opens in, shown.
    void open_academy() {
        // A fatal failure inside start() returns from start() alone; the wrapper makes this helper
        // stop too. The cases wrap open_academy for the same reason.
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_EQ(app().tournament.main_menu_mode, "academy");
        // Both conditions are awaited, because the screen can be used by the mouse once nothing
        // covers it. The wait gives up after 10000 ms.
        ASSERT_TRUE(pump_until([this] { return !content().cover_shown() && shown(an::SCREEN); }, 10000));
    }
    quelvar::ui::academy_screen::AcademyScreen& screen() {
        auto* found = find<quelvar::ui::academy_screen::AcademyScreen>(an::SCREEN);
        EXPECT_NE(found, nullptr);
        return *found;
    }
    std::string title() {
        auto* label = find<QLabel>(an::TITLE);
        // A missing label gives a text no lesson has, so a comparison fails with a readable
        // message instead of a crash.
        return label ? label->text().toStdString() : "<none>";
    }
    // For lesson_01 the key is academy_lesson_01_title. Going through the program's own
    // translation keeps the expected title in the language the screen shows.
    std::string lesson_title(const char* lesson_id) { return app().tr(std::string("academy_") + lesson_id + "_title"); }
    // The academy record as the career file on disk holds it.
    ordered_json saved_academy() {
        const auto saved = quelvar::progress::read_protected_json(sandbox.cfg.get_progress_file_path());
        // A file that cannot be read, or whose top level is not an object, gives a null record, as
        // does a career without an academy entry.
        if (!saved.data || !saved.data->is_object()) return ordered_json();
        return saved.data->value("academy_progress", ordered_json());
    }
    // Indexes count from 0, so -1 marks a record without the field and cannot match an expected
    // lesson.
    std::int64_t saved_index() { return saved_academy().value("current_lesson_index", std::int64_t{-1}); }
    // The career where a case begins: these lessons completed with `stars` each.
    void complete_lessons(int count, int stars) {
        for (int number = 1; number <= count; ++number) {
            char id[24];
            // Numbers are padded to two digits: a count of 8 fills lesson_01 to lesson_08 and
            // leaves lesson_09, at index 8, as the next one.
            std::snprintf(id, sizeof id, "lesson_%02d", number);
            app().set_academy_lesson_result(
                id, {{"reason", "WIN (GAP)"}, {"position", 1}, {"goal_completed", true}, {"star_count", stars}});
            // The stars are given twice, in the stored result and in the completion mark, so the
            // two agree as they would after a real race.
            app().mark_academy_lesson_completed(id, stars);
        }
        // No race is booked here, so the save and the refresh are made by hand: the first puts the
        // career on disk, the second lets the open screen show it.
        app().save_tournament();
        app().refresh_academy_state();
    }

    std::vector<std::string> boxes_seen;
};

TEST_F(AcademyClicks, NextAndPreviousChangeTheLessonAndSaveIt) {
    ASSERT_NO_FATAL_FAILURE(open_academy());
    EXPECT_EQ(title(), lesson_title("lesson_01"));
    EXPECT_FALSE(enabled(an::PREV_BUTTON));
    EXPECT_FALSE(enabled(an::NEXT_BUTTON)) << "no star on the first lesson yet";
    save_to_gallery(window(), "academy_window_fresh");

    // Done with the screen already open: Next must become enabled without a restart.
    complete_lessons(1, 2);
    ASSERT_TRUE(enabled(an::NEXT_BUTTON));
    click(an::NEXT_BUTTON);
    EXPECT_EQ(app().get_current_academy_lesson_id(), "lesson_02");
    EXPECT_EQ(title(), lesson_title("lesson_02"));
    EXPECT_EQ(saved_index(), 1);
    EXPECT_TRUE(enabled(an::PREV_BUTTON));

    click(an::PREV_BUTTON);
    EXPECT_EQ(app().get_current_academy_lesson_id(), "lesson_01");
    EXPECT_EQ(title(), lesson_title("lesson_01"));
    EXPECT_EQ(saved_index(), 0);
    EXPECT_FALSE(enabled(an::PREV_BUTTON));
    expect_the_road_left_nothing_behind();
}

TEST_F(AcademyClicks, StartOnALockedLessonChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(open_academy());
    // Set on the hub because the mouse cannot get here: with no stars earned, Next is disabled on
    // lesson_01.
    app().set_current_academy_lesson_index(2);
    ASSERT_EQ(app().get_current_academy_lesson_id(), "lesson_03");
    ASSERT_TRUE(shown(an::START_BUTTON));
    EXPECT_FALSE(enabled(an::START_BUTTON));
    // Taken after the index was changed, so the comparison below covers the click alone.
    const std::string career = sandbox.career_bytes();
    QTest::mouseClick(find(an::START_BUTTON), Qt::LeftButton);
    // Time for a launch queued on the event loop to show itself; checked at once, the absence of
    // one would prove little.
    pump_events(300);
    EXPECT_TRUE(app().academy.pending_academy_session.empty());
    EXPECT_FALSE(app().is_launch_under_way());
    EXPECT_EQ(sandbox.career_bytes(), career);
    EXPECT_EQ(world().events("game", "start").size(), 0u);
    EXPECT_EQ(app().tournament.main_menu_mode, "academy");
    save_to_gallery(window(), "academy_window_locked");
    expect_the_road_left_nothing_behind();
}

TEST_F(AcademyClicks, StartOnTheFirstLessonRacesAndTheStarsAreCollectedAfterTheExit) {
    ASSERT_NO_FATAL_FAILURE(open_academy());
    // The scenario must be in place before the click, since the game reads its run from it when
    // launched.
    world().write_scenario(
        {{"steam", {{"login_delay_ms", 0}}}, {"game", {{"runs", json::array({lesson_won_third()})}}}});
    ASSERT_TRUE(enabled(an::START_BUTTON));
    click(an::START_BUTTON);
    ASSERT_TRUE(pump_until([&] { return !world().events("game", "start").empty(); }, 20000))
        << boxes_text() << log.text();
    EXPECT_EQ(overlay_setting("ACADEMY_LESSON_ID"), "lesson_01");
    wait_until_the_race_is_over();

    // Back from the game the gain plays: Next waits for it, then the settled screen lets it go.
    quelvar::ui::academy_screen::StarStrip& strip = *screen().stars();
    // Eight frames in, the animation is under way but not finished, which is the moment when Next
    // has to be visible yet disabled.
    ASSERT_TRUE(pump_until([&] { return strip.frames_shown() >= 8; }, 20000)) << log.text();
    EXPECT_TRUE(app().academy.academy_star_animation_active);
    EXPECT_TRUE(shown(an::NEXT_BUTTON));
    EXPECT_FALSE(enabled(an::NEXT_BUTTON));
    EXPECT_TRUE(app().academy.academy_pending_star_animation.is_null()) << "the screen took the gain";
    save_to_gallery(window(), "academy_window_collecting");
    ASSERT_TRUE(pump_until([&] { return !strip.collecting(); }, 10000));
    // The strip stops collecting before the rest of the screen has necessarily reacted; a short
    // turn of the event loop lets Next be enabled again.
    pump_events(50);
    EXPECT_EQ(strip.frames_shown(), strip.frames_prepared());
    EXPECT_DOUBLE_EQ(strip.shown_progress(), 2.0);
    EXPECT_FALSE(app().academy.academy_star_animation_active);
    EXPECT_TRUE(enabled(an::NEXT_BUTTON));
    EXPECT_EQ(app().get_academy_lesson_star_count("lesson_01"), 2);
    save_to_gallery(window(), "academy_window_two_stars");
    expect_the_road_left_nothing_behind();
}

TEST_F(AcademyClicks, StartOnTheTournamentBridgeSwitchesToTheTournament) {
    ASSERT_NO_FATAL_FAILURE(open_academy());
    complete_lessons(8, 3);
    // Index 8 is lesson_09, opened by the eight lessons completed above.
    app().set_current_academy_lesson_index(8);
    ASSERT_EQ(app().get_current_academy_lesson_id(), "lesson_09");
    ASSERT_TRUE(enabled(an::START_BUTTON)) << log.text();
    save_to_gallery(window(), "academy_window_bridge");
    click(an::START_BUTTON);
    ASSERT_TRUE(pump_until([this] { return !content().cover_shown(); }, 10000));
    EXPECT_EQ(app().tournament.main_menu_mode, "tournament");
    EXPECT_TRUE(shown(quelvar::ui::tournament::names::FRAME));
    EXPECT_TRUE(content().is_raised("tournament"));
    EXPECT_FALSE(content().is_raised("academy"));
    // The bridge lesson has a Start button but no race, so the game must not have been launched.
    EXPECT_EQ(world().events("game", "start").size(), 0u);
    expect_the_road_left_nothing_behind();
}

TEST_F(AcademyClicks, TheDiplomaLessonShowsItsClaim) {
    ASSERT_NO_FATAL_FAILURE(open_academy());
    // Nine completed lessons open the tenth, at index 9, which is checked by its kind rather than
    // by its id.
    complete_lessons(9, 3);
    app().set_current_academy_lesson_index(9);
    ASSERT_TRUE(quelvar::academy::is_academy_finalize_lesson(app().get_current_academy_lesson()));
    EXPECT_FALSE(shown(an::GOAL_HEADING));
    EXPECT_TRUE(shown(an::START_BUTTON));
    EXPECT_EQ(find(an::START_BUTTON)->text().toStdString(), app().tr("academy_btn_claim_diploma"));
    save_to_gallery(window(), "academy_window_diploma");
    expect_the_road_left_nothing_behind();
}

TEST_F(AcademyClicks, ResetAndSkipInADeveloperBuild) {
    // Set before the program starts, so the screen is built with the developer buttons.
    sandbox.cfg.DEV_TOOLS_ENABLED = true;
    ASSERT_NO_FATAL_FAILURE(open_academy());
    ASSERT_TRUE(enabled(an::SKIP_BUTTON));
    click(an::SKIP_BUTTON);
    EXPECT_EQ(app().get_academy_lesson_star_count("lesson_01"), 3);
    EXPECT_EQ(app().get_current_academy_lesson_id(), "lesson_02");
    EXPECT_EQ(title(), lesson_title("lesson_02"));
    EXPECT_EQ(saved_index(), 1);
    const ordered_json saved = saved_academy();
    // The defaults turn a missing map or a missing lesson into 0, so the check fails with the
    // saved record printed instead of throwing.
    EXPECT_EQ(saved.value("lesson_star_counts", ordered_json::object()).value("lesson_01", 0), 3) << saved.dump();
    save_to_gallery(window(), "academy_window_buttons_dev");

    ASSERT_TRUE(enabled(an::RESET_BUTTON));
    click(an::RESET_BUTTON);
    // Two boxes in the whole case: the reset question, answered by Yes, and the notice that it is
    // done. Skip therefore asked nothing.
    ASSERT_EQ(boxes_seen.size(), 2u) << boxes_text();
    EXPECT_NE(boxes_seen[0].find("Reset Academy progress"), std::string::npos) << boxes_seen[0];
    EXPECT_NE(boxes_seen[1].find("Academy progress reset completed."), std::string::npos) << boxes_seen[1];
    EXPECT_EQ(app().get_current_academy_lesson_id(), "lesson_01");
    EXPECT_EQ(app().get_academy_lesson_star_count("lesson_01"), 0);
    EXPECT_EQ(title(), lesson_title("lesson_01"));
    EXPECT_EQ(saved_index(), 0);
    EXPECT_TRUE(saved_academy().value("lesson_star_counts", ordered_json::object()).empty()) << saved_academy().dump();
    // With the stars gone, the first lesson holds the player back again, as in a new career.
    EXPECT_FALSE(enabled(an::NEXT_BUTTON));
    expect_the_road_left_nothing_behind();
}

}  // namespace test_academy_clicks
