// The demo's modes played by clicks, over the demo's own stand-in game and content: the demo
// program writes the demo, the program starts as scripts/run.sh --demo starts it, and every step
// is a click on the program's own widgets. How the player drives the next races is queued in the
// demo's state file; how each race ends (the end reason, the names, the session's keys) the
// stand-in game takes from the settings the program wrote for that launch, as the overlay does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/screens/high_stakes/high_stakes_screen_factory.h"
#include "app/screens/knockout/knockout_screen_factory.h"
#include "fixtures/app_sandbox.h"
#include "fixtures/demo_road.h"
#include "services/progress/storage.h"
#include "ui/foundation/messagebox_dialog.h"
#include "ui/main_window/content_column.h"
#include "ui/main_window/object_names.h"
#include "ui/screens/academy/academy_screen.h"
#include "ui/screens/academy/object_names.h"
#include "ui/screens/high_stakes/high_stakes_screen.h"
#include "ui/screens/high_stakes/object_names.h"
#include "ui/screens/knockout/knockout_screen.h"
#include "ui/screens/knockout/object_names.h"
#include "ui/screens/overlay_setup/object_names.h"

namespace test_demo_modes {

using namespace quelvar::testing::app;
using nlohmann::json;
using nlohmann::ordered_json;
using quelvar::fake::RaceDraw;
using quelvar::testing::read_file;
using quelvar::testing::save_to_gallery;
namespace an = quelvar::ui::academy_screen::names;
namespace hn = quelvar::ui::high_stakes::names;
namespace kn = quelvar::ui::knockout::names;
namespace mw = quelvar::ui::main_window::names;

RaceDraw drives(int position, double gap_seconds) {
    RaceDraw draw;
    draw.position = position;
    draw.gap_seconds = gap_seconds;
    draw.pace = 0.6;
    draw.damage_percent = 2.5;
    draw.body_damage_percent = 1.0;
    return draw;
}

class DemoModes : public DemoPlayer {
protected:
    void SetUp() override {
        DemoPlayer::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Every box is answered by its own primary button; the result boxes are pictured as the
        // player sees them, under the name the case gives the next one.
        sandbox.boxes.hand_to = [this](quelvar::ui::MessageDialog& box) {
            const std::string title = box.windowTitle().toStdString();
            box_texts.push_back(title + " | " + box.body()->toPlainText().toStdString());
            if (title == "Stage finished" && !next_box_picture.empty()) {
                save_to_gallery(box, next_box_picture);
                next_box_picture.clear();
            }
            QPushButton* button = box.primary_button();
            ASSERT_NE(button, nullptr) << title;
            QTest::mouseClick(button, Qt::LeftButton);
        };
    }

    // Started as run.sh starts it, the overlay set up by clicks on the demo's stand-in.
    void start_set_up() {
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NO_FATAL_FAILURE(pass_the_set_up_gate());
    }
    void open_mode(std::string_view button) {
        ASSERT_TRUE(pump_until([&] { return enabled(button); }, 10000)) << boxes_text();
        click(button);
        ASSERT_TRUE(pump_until([this] { return !content().cover_shown(); }, 10000)) << boxes_text();
        pump_events(100);
    }
    // The race the click started, from the game's start to its close and the program's
    // settling: the demo's game puts its result 4 s in, the program closes it some seconds later.
    void race_to_its_end(std::size_t races_before) {
        ASSERT_TRUE(pump_until([&] { return site.events("game", "start").size() > races_before; }, kGameWaitMs))
            << boxes_text() << log.text();
        ASSERT_TRUE(
            pump_until([&] { return !app().is_launch_under_way() && site.finder()("acs.exe").empty(); }, kGameWaitMs))
            << boxes_text() << log.text();
        pump_events(300);
    }
    std::size_t races() { return site.events("game", "start").size(); }
    // The result line of the last race, as the stand-in wrote it.
    std::string last_result_line() {
        const auto written = site.events("game", "result_written");
        return written.empty() ? std::string() : written.back().value("line", std::string());
    }
    std::string last_box() { return box_texts.empty() ? std::string() : box_texts.back(); }

    ordered_json saved_career() {
        const auto saved = quelvar::progress::read_protected_json(sandbox.cfg.get_progress_file_path());
        return saved.data && saved.data->is_object() ? *saved.data : ordered_json::object();
    }

    QWidget& high_stakes_screen() { return *quelvar::app::high_stakes::find_high_stakes_screen(&window()).screen; }

    std::vector<std::string> box_texts;
    std::string next_box_picture;
};

// The set-up session on the demo's stand-in: the layout saved, the game closed, the mode buttons
// open; no race is counted in the demo's run of races.
TEST_F(DemoModes, TheOverlaySetUpSavesTheLayoutAndPlaysNoRace) {
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_NE(writer_output.find("Wrote a new demo in " + demo_root.string() + "\n"), std::string::npos)
        << writer_output;
    const auto state_before = demo_state();
    EXPECT_FALSE(enabled(mw::MODE_BUTTON_KNOCKOUT)) << "the modes wait for the overlay's set-up";
    ASSERT_NO_FATAL_FAILURE(pass_the_set_up_gate());
    EXPECT_EQ(site.events("game", "overlay_setup_session").size(), 1u);
    EXPECT_EQ(site.events("game", "setup_saved_written").size(), 1u);
    EXPECT_TRUE(site.events("game", "result_written").empty());
    EXPECT_TRUE(site.events("game", "demo_race").empty());
    EXPECT_EQ(demo_state().races, state_before.races);
    EXPECT_EQ(demo_state().seed, state_before.seed);
    EXPECT_TRUE(pump_until([&] { return enabled(mw::MODE_BUTTON_KNOCKOUT); }, 10000));
    EXPECT_TRUE(enabled(mw::MODE_BUTTON_HIGH_STAKES));
    save_to_gallery(window(), "demo_overlay_set_up_done");
}

// Lesson 1 raced twice from the academy screen: twelfth place misses its goal; third place
// passes it with two stars, which the screen collects.
TEST_F(DemoModes, AnAcademyLessonFailedThenPassedWithItsStarsShown) {
    ASSERT_NO_FATAL_FAILURE(start_set_up());
    ASSERT_TRUE(pump_until([&] { return shown(an::SCREEN) && !content().cover_shown(); }, 10000)) << boxes_text();
    ASSERT_EQ(app().get_current_academy_lesson_id(), "lesson_01");
    queue_races({drives(12, 14.0), drives(3, 4.0)});

    std::size_t before = races();
    ASSERT_TRUE(enabled(an::START_BUTTON)) << boxes_text();
    click(an::START_BUTTON);
    ASSERT_NO_FATAL_FAILURE(race_to_its_end(before));
    std::string line = last_result_line();
    EXPECT_NE(line.find("] TIME EXPIRED | Cars: 16 | Pos: 12 |"), std::string::npos) << line;
    EXPECT_NE(line.find("| Session mode: academy | Lesson: lesson_01 |"), std::string::npos) << line;
    EXPECT_NE(line.find("| Car: Abarth 500 Assetto Corse |"), std::string::npos) << line;
    ASSERT_TRUE(pump_until([&] { return !app().academy.academy_star_animation_active; }, 20000));
    EXPECT_EQ(app().get_academy_lesson_star_count("lesson_01"), 0);
    EXPECT_FALSE(enabled(an::NEXT_BUTTON)) << "a failed lesson opens no next one";
    save_to_gallery(window(), "demo_academy_lesson_failed");

    before = races();
    ASSERT_TRUE(pump_until([&] { return enabled(an::START_BUTTON); }, 10000)) << boxes_text();
    click(an::START_BUTTON);
    ASSERT_NO_FATAL_FAILURE(race_to_its_end(before));
    line = last_result_line();
    EXPECT_NE(line.find("] TIME EXPIRED | Cars: 16 | Pos: 3 | Gap: 4.000s | Time: 636.000 |"), std::string::npos)
        << line;
    auto* screen = find<quelvar::ui::academy_screen::AcademyScreen>(an::SCREEN);
    ASSERT_NE(screen, nullptr);
    quelvar::ui::academy_screen::StarStrip& strip = *screen->stars();
    ASSERT_TRUE(pump_until([&] { return !app().academy.academy_star_animation_active && !strip.collecting(); }, 20000))
        << log.text();
    pump_events(100);
    EXPECT_DOUBLE_EQ(strip.shown_progress(), 2.0);
    EXPECT_EQ(app().get_academy_lesson_star_count("lesson_01"), 2);
    EXPECT_TRUE(enabled(an::NEXT_BUTTON));
    const ordered_json academy = saved_career().value("academy_progress", ordered_json::object());
    EXPECT_EQ(academy.value("lesson_star_counts", ordered_json::object()).value("lesson_01", 0), 2) << academy.dump();
    save_to_gallery(window(), "demo_academy_lesson_two_stars");
    EXPECT_EQ(demo_state().races, 2u);
}

// A knockout run: stage 1 cleared in second place, stage 2 lost in eighth, which ends the run.
TEST_F(DemoModes, AKnockoutRunClearsAStageAndIsLostOnTheNext) {
    ASSERT_NO_FATAL_FAILURE(start_set_up());
    ASSERT_NO_FATAL_FAILURE(open_mode(mw::MODE_BUTTON_KNOCKOUT));
    ASSERT_TRUE(pump_until([&] { return enabled(kn::START_TOUR_BUTTON); }, 10000)) << boxes_text();
    queue_races({drives(2, 1.5), drives(8, 9.0)});
    click(kn::START_TOUR_BUTTON);
    ASSERT_TRUE(app().is_knockout_tournament_active()) << boxes_text() << log.text();

    const char* pictures[] = {"demo_knockout_stage_cleared_box", "demo_knockout_run_lost_box"};
    for (int stage = 0; stage < 2; ++stage) {
        SCOPED_TRACE(stage + 1);
        ASSERT_TRUE(pump_until([&] { return enabled(kn::SPIN_BUTTON); }, 10000)) << boxes_text();
        click(kn::SPIN_BUTTON);
        ASSERT_TRUE(pump_until([&] { return !app().knockout.knockout_spin_animation_active; }, 20000));
        pump_events(50);
        ASSERT_TRUE(enabled(kn::START_BUTTON)) << boxes_text();
        const std::size_t before = races();
        next_box_picture = pictures[stage];
        click(kn::START_BUTTON);
        ASSERT_NO_FATAL_FAILURE(race_to_its_end(before));
        EXPECT_NE(last_result_line().find("| Session mode: knockout |"), std::string::npos) << last_result_line();
    }
    const ordered_json silver = app().get_knockout_progress_for_layer("silver").first;
    EXPECT_FALSE(app().is_knockout_tournament_active()) << silver.dump();
    ASSERT_TRUE(silver["history_rows"].is_array() && !silver["history_rows"].empty()) << silver.dump();
    EXPECT_EQ(silver["history_rows"][0].value("result", ""), "loss") << silver.dump();
    EXPECT_EQ(silver["history_rows"][0].value("stage", 0), 2) << silver.dump();
    EXPECT_NE(boxes_text().find("Stage 1 cleared in P2."), std::string::npos) << boxes_text();
    EXPECT_NE(boxes_text().find("Stage 2 failed in P8; the run is over."), std::string::npos) << boxes_text();
    EXPECT_TRUE(enabled(kn::START_TOUR_BUTTON)) << "a new run can start";
    save_to_gallery(*quelvar::app::knockout::find_knockout_screen(&window()).screen, "demo_knockout_run_lost");
}

// Two high-stakes rounds on a top-3 bet of 1,000 cr: won in third place, lost in sixth.
TEST_F(DemoModes, AHighStakesBetIsWonThenLost) {
    ASSERT_NO_FATAL_FAILURE(start_set_up());
    ASSERT_NO_FATAL_FAILURE(open_mode(mw::MODE_BUTTON_HIGH_STAKES));
    queue_races({drives(3, 3.0), drives(6, 7.0)});
    const auto balance = [&] {
        return app().get_high_stakes_progress_for_layer("silver").first.value("balance", std::int64_t{-1});
    };
    const std::int64_t start_balance = balance();
    ASSERT_GT(start_balance, 1000);

    const char* pictures[] = {"demo_high_stakes_won_box", "demo_high_stakes_lost_box"};
    std::vector<std::int64_t> after;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round + 1);
        ASSERT_TRUE(pump_until([&] { return enabled(hn::SPIN_BUTTON); }, 10000)) << boxes_text();
        click(hn::SPIN_BUTTON);
        ASSERT_TRUE(pump_until([&] { return !app().high_stakes.high_stakes_spin_animation_active; }, 20000));
        pump_events(50);
        click(hn::keyed(hn::STAKE_BUTTON_PREFIX, "1000"));
        click(hn::keyed(hn::TARGET_BUTTON_PREFIX, "top3"));
        ASSERT_TRUE(enabled(hn::START_BUTTON)) << boxes_text();
        const std::size_t before = races();
        next_box_picture = pictures[round];
        click(hn::START_BUTTON);
        ASSERT_NO_FATAL_FAILURE(race_to_its_end(before));
        ASSERT_TRUE(pump_until([&] { return !app().is_high_stakes_round_active(); }, 10000)) << log.text();
        const std::string line = last_result_line();
        EXPECT_NE(line.find("| Session mode: high_stakes |"), std::string::npos) << line;
        after.push_back(balance());
        if (round == 0) save_to_gallery(high_stakes_screen(), "demo_high_stakes_won");
    }
    EXPECT_NE(boxes_text().find("You finished P3 and won the bet."), std::string::npos) << boxes_text();
    EXPECT_NE(boxes_text().find("You finished P6 and lost the bet."), std::string::npos) << boxes_text();
    EXPECT_GT(after[0], start_balance) << "third place meets a top-3 bet";
    EXPECT_EQ(after[1], after[0] - 1000) << "sixth place loses the stake";
    save_to_gallery(high_stakes_screen(), "demo_high_stakes_lost");
}

}  // namespace test_demo_modes
