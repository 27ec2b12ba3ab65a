// The academy in the main window as a player meets it: Start on a lesson whose start action the
// program does not know, the bridge lesson completing itself once a tournament is done and its
// stars collected on the screen, and the diploma claimed at one and two stars or sent back to
// the lesson that holds it down.
#include <gtest/gtest.h>

#include <QLabel>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/build_paths.h"
#include "fixtures/log_capture.h"
#include "fixtures/qt_app.h"
#include "services/modes/academy/catalogue.h"
#include "services/modes/academy/rules.h"
#include "ui/foundation/messagebox_dialog.h"
#include "ui/main_window/object_names.h"
#include "ui/screens/academy/academy_screen.h"
#include "ui/screens/academy/object_names.h"
#include "ui/screens/academy/star_strip.h"
#include "unit/app/screens/main_window/main_window_hub_fixture.h"

namespace test_academy_faults {

using nlohmann::ordered_json;
using quelvar::testing::LogCapture;
using quelvar::testing::main_window_hub::enabled_in;
using quelvar::testing::main_window_hub::pump_events;
using quelvar::testing::main_window_hub::pump_until;
using quelvar::testing::save_to_gallery;
using quelvar::testing::write_file;
namespace an = quelvar::ui::academy_screen::names;
namespace academy = quelvar::academy;

// Fixture for the tests that drive the real window. A test brings the program up with start_over
// or begin_row, plants a career through the app, puts a lesson on the screen with show_lesson and
// clicks. The outcome is then read from the recorded boxes, the log and the career as saved, so a
// change held only in memory does not pass the saved checks.
class AcademyFault : public quelvar::testing::main_window_hub::MainWindowHub {
protected:
    // The program started over the shipped lessons, or over `lessons` written as the lesson file.
    void start_over(const std::optional<ordered_json>& lessons = std::nullopt) {
        // The lesson file must have its final content before start() runs. A custom document is
        // written under the same file name after the shipped one, so it is the one left in place.
        sandbox.use_shipped_assets({"academy_lessons.json"});
        if (lessons) write_file(sandbox.assets / "academy_lessons.json", lessons->dump(2));
        start();
    }
    // A row of a table begins with a player new to the academy.
    void begin_row() {
        // The window is started once per test and shared by its rows. What separates the rows is
        // the fresh progress, saved at once, and the emptied box list, without which a later row
        // would also count the boxes of an earlier one.
        if (!sandbox.hub) start_over();
        app().set_current_academy_progress(app().get_default_academy_progress());
        app().save_tournament();
        sandbox.boxes.seen.clear();
    }
    quelvar::ui::academy_screen::AcademyScreen& screen() {
        auto* found = find<quelvar::ui::academy_screen::AcademyScreen>(an::SCREEN);
        EXPECT_NE(found, nullptr);
        return *found;
    }
    std::string start_caption() { return find(an::START_BUTTON)->text().toStdString(); }
    // The career where a case begins: lessons 1 to 9 with these stars, saved.
    void lessons_with_stars(const std::vector<int>& stars) {
        // Entry 0 belongs to lesson_01. The zero in the id is fixed text, so the list may hold at
        // most nine entries: a tenth would give "lesson_010".
        for (std::size_t i = 0; i < stars.size(); ++i) {
            const std::string id = "lesson_0" + std::to_string(i + 1);
            // The stars go in twice because the career keeps them twice: this call fills
            // lesson_results, and the completion below fills lesson_star_counts and the list of
            // completed ids.
            app().set_academy_lesson_result(
                id, {{"reason", "WIN (GAP)"}, {"position", 1}, {"goal_completed", true}, {"star_count", stars[i]}});
            app().mark_academy_lesson_completed(id, stars[i]);
        }
        app().save_tournament();
    }
    // The index counts from zero over the lesson list, so in the shipped list 8 is lesson_09 and 9
    // is the diploma. Setting it can save the career, so a test that compares career bytes has to
    // take them after this call.
    void show_lesson(std::int64_t index) {
        app().set_current_academy_lesson_index(index);
        app().refresh_academy_state();
        pump_events(20);
    }
    ordered_json saved_academy() { return sandbox.saved_career()["academy_progress"]; }

    // The capture is not emptied between rows. A count of one therefore works in a loop only when
    // the text searched for names its own row, for instance by the lesson id.
    LogCapture log;
};

// ---------------------------------------------------------------- Start on an unknown action

TEST_F(AcademyFault, AnUnknownStartActionIsRefusedAndGrantsNothing) {
    struct Row {
        const char* why;
        ordered_json lesson;
        // The action as the box and the log must quote it, which is not always how the lesson file
        // spells it.
        std::string action;
    };
    // The second row shows that outer blanks are trimmed but letter case counts: " Academy_Race "
    // is reported as "Academy_Race" and does not match academy_race. The third row has no
    // start_action, so its lesson type is taken as the action. The last one must come out as
    // typed, with its tags visible.
    const std::vector<Row> rows = {
        {"a typo", {{"lesson_type", "academy_race"}, {"start_action", {{"type", "academy_rcae"}}}}, "academy_rcae"},
        {"another letter case", {{"lesson_type", "academy_race"}, {"start_action", {{"type", " Academy_Race "}}}},
         "Academy_Race"},
        {"only a lesson type Start has no action for", {{"lesson_type", "tournament_bridge"}}, "tournament_bridge"},
        {"markup in the action", {{"lesson_type", "x"}, {"start_action", {{"type", "<b>race</b>"}}}}, "<b>race</b>"},
    };
    ordered_json lessons = ordered_json::array();
    // Row i becomes lesson odd_i at list index i, while its order counts from 1. The loop further
    // down relies on this to select a row's lesson by its index.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ordered_json lesson = rows[i].lesson;
        lesson["lesson_id"] = "odd_" + std::to_string(i);
        lesson["order"] = i + 1;
        lesson["title"] = "Odd lesson " + std::to_string(i);
        lessons.push_back(lesson);
    }
    start_over(ordered_json{{"version", 1}, {"lessons", lessons}});
    // Has to be set before the first click, since it is what presses the button of each box. The
    // closed_by_hand check below confirms that the box went away through that press.
    sandbox.boxes.hand_to = [](quelvar::ui::MessageDialog& box) {
        if (box.body()->toPlainText().contains(QStringLiteral("Odd lesson 0")))
            save_to_gallery(box, "academy_box_unknown_start_action");
        ASSERT_TRUE(box.primary_button());
        QTest::mouseClick(box.primary_button(), Qt::LeftButton);
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.why);
        const std::string id = "odd_" + std::to_string(i);
        show_lesson(static_cast<std::int64_t>(i));
        ASSERT_EQ(app().get_current_academy_lesson_id(), id);
        // Start is enabled even for an unknown action, so the refusal tested here comes from the
        // click itself and not from a greyed button.
        ASSERT_TRUE(enabled_in(root(), an::START_BUTTON));
        // Both are taken after show_lesson, because selecting a lesson may write the career. From
        // here to the comparison only the refused Start could change the file.
        const std::string career = sandbox.career_bytes();
        const std::size_t boxes_before = sandbox.boxes.seen.size();
        click(an::START_BUTTON);
        // The list of seen boxes grows over the rows, so the wait is for one more than before and
        // not for a fixed number.
        ASSERT_TRUE(pump_until([&] { return sandbox.boxes.seen.size() == boxes_before + 1; }, 5000));
        EXPECT_EQ(sandbox.boxes.seen.back().line(),
                  "Error | \u201cOdd lesson " + std::to_string(i) + "\u201d cannot be started: its start action \u201c" +
                      row.action + "\u201d is unknown, so nothing was recorded. The lesson file may hold a typo.");
        EXPECT_TRUE(sandbox.boxes.seen.back().closed_by_hand);
        EXPECT_EQ(log.count("[error] Academy: Start refused for lesson " + id + ": unknown start action '" +
                            row.action + "'"),
                  1u)
            << log.text();
        // Comparing the whole file catches any write that changes it, including fields this test
        // does not know by name.
        EXPECT_EQ(sandbox.career_bytes(), career);
        EXPECT_FALSE(app().is_academy_lesson_completed(id));
        EXPECT_EQ(app().get_academy_lesson_star_count(id), 0);
        EXPECT_EQ(app().tournament.main_menu_mode, "academy");
        EXPECT_FALSE(app().is_launch_under_way());
    }
}

TEST_F(AcademyFault, EveryShippedLessonStartsAnActionStartKnows) {
    const academy::CatalogueLoad shipped = academy::load_academy_lessons(
        nullptr, std::filesystem::path(quelvar::build_paths::source_dir()) / "assets" / "academy_lessons.json");
    const ordered_json& lessons = academy::academy_lessons_list(shipped.document);
    // Without this count an empty list would let the loop below pass without checking a single
    // lesson.
    ASSERT_EQ(lessons.size(), 10u);
    for (const ordered_json& lesson : lessons) {
        // The action is asked from the rules and not read from start_action, because a lesson
        // without that field falls back to its lesson type.
        const std::string action = academy::academy_start_action_type(lesson);
        EXPECT_TRUE(academy::is_known_academy_start_action(action)) << lesson["lesson_id"] << ": " << action;
    }
}

// ---------------------------------------------------------------- the bridge completing itself

TEST_F(AcademyFault, TheBridgeLessonCompletesItselfAfterATournamentAndItsStarsAreCollected) {
    start_over();
    // Eight entries complete lesson_01 to lesson_08 and leave lesson_09, the bridge, open.
    lessons_with_stars({3, 3, 3, 3, 3, 3, 3, 3});
    show_lesson(8);
    ASSERT_EQ(app().get_current_academy_lesson_id(), "lesson_09");
    // The player leaves the academy (the sandbox's game has no content for the tournament's own
    // screen, so the achievements stand in for where the player went).
    click(quelvar::ui::main_window::names::MODE_BUTTON_ACHIEVEMENTS);
    wait_uncovered();
    ASSERT_EQ(app().tournament.main_menu_mode, "achievements");
    // Meanwhile a tournament finished with 34 points: enough for the lesson's second star.
    app().set_completed_tournament_for_preset("pro", {{"score", 34}, {"mode_id", "single"}, {"preset_id", "pro"},
                                                      {"restarts", 0}, {"finished_at", "2026-12-28 21:00:00"}});
    app().save_tournament();
    // Storing the tournament does not complete the lesson by itself. That happens on the way back
    // into the academy below.
    EXPECT_FALSE(app().is_academy_lesson_completed("lesson_09"));

    click(quelvar::ui::main_window::names::MODE_BUTTON_ACADEMY);
    wait_uncovered();
    ASSERT_EQ(app().tournament.main_menu_mode, "academy");
    quelvar::ui::academy_screen::StarStrip& strip = *screen().stars();
    // Four frames mean the collection is running but need not be over. The checks that follow look
    // at this middle state: the pending gain is already taken, the active flag is set and Next is
    // held back.
    ASSERT_TRUE(pump_until([&] { return strip.frames_shown() >= 4; }, 20000)) << log.text();
    EXPECT_TRUE(app().academy.academy_pending_star_animation.is_null()) << "the screen took the gain";
    EXPECT_TRUE(app().academy.academy_star_animation_active);
    EXPECT_FALSE(enabled_in(root(), an::NEXT_BUTTON)) << "Next waits for the stars";
    // Once the strip has stopped, the events still waiting get a turn before the flag and the Next
    // button are read.
    ASSERT_TRUE(pump_until([&] { return !strip.collecting(); }, 20000));
    pump_events(50);
    EXPECT_DOUBLE_EQ(strip.shown_progress(), 2.0);
    EXPECT_FALSE(app().academy.academy_star_animation_active);
    EXPECT_TRUE(enabled_in(root(), an::NEXT_BUTTON));
    // Exactly one line: the lesson must not be completed again by a later refresh of the same
    // screen.
    EXPECT_EQ(log.count("Academy: Auto-completed bridge lesson from external progress: lesson_09 stars=2"), 1u);
    const ordered_json saved = saved_academy();
    // The fallback of -1 makes a missing entry fail instead of passing for a star count.
    EXPECT_EQ(saved["lesson_star_counts"].value("lesson_09", -1), 2);
    EXPECT_EQ(saved["lesson_results"]["lesson_09"].value("star_count", 0), 2);
    const ordered_json& completed = saved["completed_lesson_ids"];
    EXPECT_NE(std::find(completed.begin(), completed.end(), "lesson_09"), completed.end());
}

// ---------------------------------------------------------------- the diploma

TEST_F(AcademyFault, TheFirstDiplomaClaimAtOneOrTwoStarsAnnouncesItsOwnTier) {
    struct Row {
        int stars;
        std::string box_title;
    };
    for (const Row& row : {Row{1, "Academy diploma earned"}, Row{2, "Silver insignia unlocked"}}) {
        SCOPED_TRACE(row.stars);
        begin_row();
        // Nine equal values make the expected diploma plain: nine lessons at one star give a
        // diploma of one, nine at two stars give two.
        lessons_with_stars(std::vector<int>(9, row.stars));
        show_lesson(9);
        ASSERT_EQ(start_caption(), app().tr("academy_btn_claim_diploma"));
        click(an::START_BUTTON);
        ASSERT_TRUE(pump_until([&] { return !sandbox.boxes.seen.empty(); }, 5000)) << log.text();
        // The wait above ends at the first box. This extra time lets a second announcement appear,
        // which the comparison of the full title list would then catch.
        pump_events(200);
        ASSERT_EQ(sandbox.boxes.titles(), std::vector<std::string>{row.box_title});
        const ordered_json saved = saved_academy();
        EXPECT_EQ(saved["lesson_star_counts"].value("lesson_diploma", -1), row.stars);
        EXPECT_EQ(saved["lesson_results"]["lesson_diploma"].value("star_count", -1), row.stars);
        EXPECT_EQ(app().get_profile_academy_graduation_tier(), row.stars);
        // Below three stars the claimed diploma can still rise, so the button changes from
        // claiming to improving and does not disappear.
        EXPECT_EQ(start_caption(), app().tr("academy_btn_improve_diploma"));
    }
}

TEST_F(AcademyFault, AClaimedDiplomaThatCannotRiseSendsThePlayerToTheLessonHoldingItDown) {
    struct Row {
        int diploma;
        std::vector<int> stars;
        std::string target;
    };
    // In each row the lowest lesson equals the diploma held, so claiming again could gain nothing.
    // The target is the first lesson below the diploma plus one: in the second row lessons 4 and 5
    // both have two stars, below three, and the earlier one wins.
    const std::vector<Row> rows = {
        {1, {2, 2, 2, 2, 1, 2, 2, 2, 2}, "lesson_05"},  // one star: the first lesson below two
        {2, {3, 3, 3, 2, 2, 3, 3, 3, 3}, "lesson_04"},  // two stars: the first lesson below three
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.diploma);
        begin_row();
        lessons_with_stars(row.stars);
        // The finish time is a fixed marker. If the click stored the result again, the time read
        // back at the end would differ.
        app().set_academy_lesson_result("lesson_diploma", {{"reason", "ACADEMY_GRADUATION"},
                                                           {"goal_completed", true},
                                                           {"star_count", row.diploma},
                                                           {"finished_at", "2026-12-01 10:00:00"}});
        app().mark_academy_lesson_completed("lesson_diploma", row.diploma);
        // This is a copy, so the changed flag counts only once it is set back. It starts as true
        // so that the false expected after the click must come from the click.
        ordered_json progress = app().get_current_academy_progress();
        progress["diploma_page_reached"] = true;
        app().set_current_academy_progress(progress);
        app().save_tournament();
        show_lesson(9);
        // Emptied right before the click, so the later check for no box speaks of the click alone.
        sandbox.boxes.seen.clear();
        ASSERT_EQ(start_caption(), app().tr("academy_btn_improve_diploma"));

        click(an::START_BUTTON);
        pump_events(100);
        EXPECT_EQ(app().get_current_academy_lesson_id(), row.target);
        EXPECT_EQ(screen().findChild<QLabel*>(QString::fromUtf8(an::TITLE.data(), an::TITLE.size()))->text().toStdString(),
                  app().tr("academy_" + row.target + "_title"));
        EXPECT_TRUE(sandbox.boxes.seen.empty());
        const ordered_json saved = saved_academy();
        // The fallback is true, so a missing key fails here as well as a flag left set.
        EXPECT_EQ(saved.value("diploma_page_reached", true), false);
        EXPECT_EQ(saved["lesson_results"]["lesson_diploma"].value("finished_at", ""), "2026-12-01 10:00:00")
            << "the diploma's result is not stored again";
        EXPECT_EQ(saved["lesson_star_counts"].value("lesson_diploma", -1), row.diploma);
    }
}

}  // namespace test_academy_faults
