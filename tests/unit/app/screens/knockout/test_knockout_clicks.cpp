// The knockout screen driven as a player drives it: the program started over the main road's
// world (the game with its content, the player's own content list, Steam), the knockout opened
// from the main menu, and from then on clicks on the screen's own controls, found by their object
// names from the root window, and on each box's own button. The hub's state and the files on
// disk are read to check what the clicks did; the pictures of the screen are taken over the
// states those clicks reached.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTest>

#include "app/screens/knockout/knockout_screen_factory.h"
#include "app/screens/main_window/main_window_presenter.h"
#include "config/constants.h"
#include "fixtures/app_sandbox.h"
#include "fixtures/main_road.h"
#include "fixtures/qt_app.h"
#include "fixtures/slot_reveal.h"
#include "services/modes/race_package.h"
#include "ui/foundation/messagebox_dialog.h"
#include "ui/main_window/content_column.h"
#include "ui/main_window/object_names.h"
#include "ui/screens/knockout/knockout_screen.h"
#include "ui/screens/knockout/object_names.h"
#include "unit/app/screens/main_window/main_window_hub_fixture.h"

namespace test_knockout_clicks {

using namespace quelvar::testing::app;
using nlohmann::json;
using nlohmann::ordered_json;
using quelvar::testing::CarFixture;
using quelvar::testing::ListRow;
using quelvar::testing::read_file;
using quelvar::testing::TrackFixture;
using quelvar::testing::write_file;
using quelvar::testing::main_window_hub::click_control_in;
using quelvar::testing::main_window_hub::click_in;
using quelvar::testing::main_window_hub::find_in;
using quelvar::testing::reveal::Reveal;
using quelvar::testing::reveal::rewritten_rows;
using quelvar::testing::reveal::SlotCards;
using quelvar::testing::reveal::SlotLook;
namespace kn = quelvar::ui::knockout::names;
namespace mw = quelvar::ui::main_window::names;

const std::vector<std::string> kSlots(quelvar::config::PREVIEW_SLOT_ORDER.begin(),
                                      quelvar::config::PREVIEW_SLOT_ORDER.end());

std::string slot_name(std::string_view prefix, std::string_view slot) {
    return std::string(prefix) + std::string(slot);
}

// A race on track 300 ms after the game's start, finished in P2 700 ms in.
json race_in_p2() {
    return road_race(
        {{"after_ms", 700}, {"signature", "good"}, {"fields", {{"reason", "FINISHED"}, {"position", "2"}}}});
}

class KnockoutClicks : public MainRoadWorld {
protected:
    void SetUp() override {
        if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
        // The player reads each box and clicks its own button: the primary one (Yes, OK), or the
        // other one when the case declines the next question.
        sandbox.boxes.hand_to = [this](quelvar::ui::MessageDialog& box) {
            QPushButton* button = box.primary_button();
            if (decline_next_question && box.button_widgets().size() > 1) {
                decline_next_question = false;
                for (QPushButton* other : box.button_widgets()) {
                    if (other != box.primary_button()) button = other;
                }
            }
            ASSERT_NE(button, nullptr) << box.windowTitle().toStdString();
            ASSERT_TRUE(button->isVisible()) << box.windowTitle().toStdString();
            QTest::mouseClick(button, Qt::LeftButton);
        };
        open_road(true);
        // The cards and the commentary as a player's install shows them.
        sandbox.use_shipped_slot_pictures();
        sandbox.use_shipped_assets({"gacha_comments.json"});
    }
    void TearDown() override { sandbox.hub.reset(); }

    // Six circuits and six cars of their own beside the road's content, so that a run can draw a
    // new track and car at every stage; the content list holds them, two cars of the road and
    // the road's weathers.
    void widen_the_content() {
        std::vector<ListRow> rows;
        for (int i = 1; i <= 6; ++i) {
            const std::string n = std::to_string(i);
            world().game().add_track(
                TrackFixture("ko_circuit_" + n, quelvar::testing::ui_track_json("Circuit " + n, "1.0", "Kunos", "40")));
            world().game().add_car(
                CarFixture("ko_car_" + n, quelvar::testing::ui_car_json("Racer " + n, "1.0", "Kunos")));
            rows.push_back({"track", "ko_circuit_" + n, "Circuit " + n, "", "Kunos", "0"});
            rows.back().pitboxes = "40";
            rows.push_back({"car", "ko_car_" + n, "Racer " + n, "", "Kunos", "0"});
        }
        for (const ListRow& row : install.rows) {
            if (row.type == "weather" && (row.id == "3_clear" || row.id == "sol_01_clear")) rows.push_back(row);
        }
        write_file(sandbox.cfg.get_custom_whitelist_file_path(), quelvar::testing::list_csv(rows));
    }

    QMainWindow& window() { return *sandbox.hub->root(); }
    template <class T = QPushButton>
    T* find(std::string_view name) {
        return find_in<T>(window(), name);
    }
    void click(std::string_view name) { click_control_in(window(), name); }
    bool shown(std::string_view name) {
        QWidget* widget = find<QWidget>(name);
        return widget && widget->isVisible();
    }
    bool enabled(std::string_view name) { return shown(name) && find<QWidget>(name)->isEnabled(); }

    // The program started and the knockout on show, by a click on the main menu's button.
    void open_knockout() {
        start_program();
        ASSERT_TRUE(pump_until([this] { return !app().main_window.presenter->startup_cover(); }, 10000));
        // The first entry's content scan has nothing to report here; its box would only hold
        // the window's input while it is up.
        app().content.startup_content_scan_completed = true;
        click(mw::MODE_BUTTON_KNOCKOUT);
        ASSERT_TRUE(pump_until([this] { return !app().main_window.presenter->content()->cover_shown(); }, 10000));
        ASSERT_NE(quelvar::app::knockout::find_knockout_screen(&window()).screen, nullptr);
        ASSERT_TRUE(shown(kn::START_TOUR_BUTTON));
    }
    QWidget& screen() { return *quelvar::app::knockout::find_knockout_screen(&window()).screen; }

    // The career as a player left it who reached the silver goal on an earlier day.
    void reach_the_silver_goal() {
        auto [silver, layer_id] = app().get_knockout_progress_for_layer("silver");
        silver["balance"] = 200000;
        silver["chip_unlocked"] = true;
        app().set_knockout_progress_for_layer(silver, layer_id);
        app().save_tournament();
    }
    // The gold club's button, clicked from silver: the screen shows the gold layer.
    void enter_gold() {
        ASSERT_TRUE(enabled(kn::GOLD_BUTTON)) << find(kn::GOLD_BUTTON)->text().toStdString();
        click(kn::GOLD_BUTTON);
        ASSERT_TRUE(pump_until([this] { return app().get_current_knockout_layer_id() == "gold"; }, 5000));
        pump_events(50);
        ASSERT_TRUE(shown(kn::JOKER_BUTTON));
    }
    void start_run() {
        click(kn::START_TOUR_BUTTON);
        ASSERT_TRUE(app().is_knockout_tournament_active()) << boxes_text() << log.text();
        pump_events(20);
    }

    SlotCards cards() {
        return SlotCards(window(), std::string(kn::SLOT_TITLE_PREFIX), std::string(kn::SLOT_PICTURE_PREFIX), kSlots);
    }
    SlotLook look(const std::string& slot) { return cards().look(slot); }
    std::map<std::string, SlotLook> looks() { return cards().looks(); }
    // A click on the spin button and its reveal watched to the end.
    Reveal spin_and_watch() {
        return cards().watch([this] { click(kn::SPIN_BUTTON); },
                             [this] { return app().knockout.knockout_spin_animation_active; });
    }
    static void expect_one_by_one(const Reveal& reveal, const std::vector<std::string>& slot_names) {
        SlotCards::expect_one_by_one(reveal, slot_names);
    }

    // The stage cleared by the developer row's action (what its button does in a developer build).
    void clear_the_stage() {
        ASSERT_TRUE(app().can_apply_knockout_next_stage_cheat())
            << app().get_knockout_progress_for_layer().first.dump();
        sandbox.as_developer([this] { app().apply_knockout_next_stage_cheat(); });
        pump_events(20);
    }

    void picture(const char* name) {
        pump_events(50);
        const auto path = quelvar::testing::save_to_gallery(screen(), name);
        EXPECT_FALSE(path.empty()) << name;
    }

    ordered_json layer(std::string_view id = {}) { return app().get_knockout_progress_for_layer(id).first; }

    bool decline_next_question = false;
};

// Start a run, spin it to the reveal's end, start the race over the fake game; the P2 line clears
// the stage, and the cash-out's warning is answered by its own buttons: No keeps the run, Yes
// banks the winnings.
TEST_F(KnockoutClicks, ARunIsSpunRacedAndCashedOutByClicks) {
    open_knockout();
    ASSERT_FALSE(enabled(kn::SPIN_BUTTON)) << "no run, nothing to spin";
    start_run();
    EXPECT_FALSE(find(kn::START_TOUR_BUTTON)->isEnabled()) << "a second run cannot start over the open one";
    EXPECT_FALSE(enabled(kn::START_BUTTON)) << "nothing is drawn yet";
    const auto before = looks();
    expect_one_by_one(spin_and_watch(), kSlots);
    const ordered_json drawn = layer()["race_package"];
    for (const std::string& slot : kSlots) EXPECT_NE(look(slot), before.at(slot)) << slot;
    EXPECT_EQ(look("Car").title.toStdString(), drawn["car"].value("Name", "")) << "the cards settled on the draw";
    EXPECT_EQ(look("Track").title.toStdString(), drawn["track"].value("Name", ""));
    EXPECT_EQ(layer()["remaining_spins"], 2);
    EXPECT_FALSE(enabled(kn::CASHOUT_BUTTON)) << "nothing won yet";

    ASSERT_TRUE(enabled(kn::START_BUTTON)) << boxes_text();
    world().write_scenario({{"steam", {{"login_delay_ms", 0}}}, {"game", {{"runs", json::array({race_in_p2()})}}}});
    click(kn::START_BUTTON);
    ASSERT_TRUE(pump_until([&] { return !world().events("game", "start").empty(); }, 20000))
        << boxes_text() << log.text();
    EXPECT_FALSE(enabled(kn::SPIN_BUTTON)) << "the controls stay locked during the race";
    EXPECT_NE(box_titled("Stage finished").find("Stage 1 cleared in P2"), std::string::npos) << boxes_text();
    wait_until_the_race_is_over();
    pump_events(50);
    EXPECT_EQ(find<QLabel>(kn::WINNINGS_LABEL)->text().toStdString(), "1,000 cr");

    ASSERT_TRUE(enabled(kn::CASHOUT_BUTTON));
    decline_next_question = true;
    click(kn::CASHOUT_BUTTON);
    EXPECT_EQ(sandbox.boxes.titles().back(), "Cash out now?");
    EXPECT_TRUE(app().is_knockout_tournament_active()) << "No keeps the run";
    EXPECT_EQ(layer()["tournament_winnings"], 1000);

    click(kn::CASHOUT_BUTTON);
    EXPECT_EQ(sandbox.boxes.titles().back(), "Cash out now?");
    EXPECT_FALSE(app().is_knockout_tournament_active());
    EXPECT_EQ(layer()["balance"], 1000);
    EXPECT_EQ(layer()["history_rows"][0], (ordered_json{{"result", "cashed"}, {"stage", 1}, {"amount", 1000}}));
    pump_events(20);
    EXPECT_EQ(find<QLabel>(kn::BALANCE_LABEL)->text().toStdString(), "1,000 cr");
    EXPECT_FALSE(enabled(kn::CASHOUT_BUTTON)) << "the screen shows the run closed";
    EXPECT_TRUE(find(kn::START_TOUR_BUTTON)->isEnabled());
    expect_the_road_left_nothing_behind();
}

// On gold, after a first spin: the joker panel, two cards marked (framed, the caption counts the
// jokers left), and the next spin redraws only the other two cards.
TEST_F(KnockoutClicks, JokersKeepTwoCardsThroughTheNextSpin) {
    open_knockout();
    reach_the_silver_goal();
    pump_events(20);
    enter_gold();
    start_run();
    EXPECT_FALSE(enabled(kn::JOKER_BUTTON)) << "no joker before the stage's first spin";
    spin_and_watch();
    ASSERT_TRUE(enabled(kn::JOKER_BUTTON)) << boxes_text();
    EXPECT_TRUE(find(kn::JOKER_BUTTON)->text().contains(QStringLiteral("3/3")))
        << find(kn::JOKER_BUTTON)->text().toStdString();

    click(kn::JOKER_BUTTON);
    ASSERT_TRUE(layer("gold")["joker_panel_active"].get<bool>());
    for (const std::string slot : {"Car", "Track"}) click(slot_name(kn::SLOT_PICTURE_PREFIX, slot));
    pump_events(20);
    for (const std::string& slot : kSlots) {
        const bool marked = slot == "Car" || slot == "Track";
        EXPECT_EQ(shown(slot_name(kn::SAVE_BORDER_PREFIX, slot)), marked) << slot;
    }
    EXPECT_TRUE(find(kn::JOKER_BUTTON)->text().contains(QStringLiteral("1/3")))
        << find(kn::JOKER_BUTTON)->text().toStdString();
    EXPECT_EQ(layer("gold")["joker_locked_slots"], (ordered_json{"car", "track"}));
    picture("knockout_window_gold_joker_marks");

    const auto before = looks();
    expect_one_by_one(spin_and_watch(), {"Time", "Weather"});
    EXPECT_EQ(look("Car"), before.at("Car"));
    EXPECT_EQ(look("Track"), before.at("Track"));
    const ordered_json gold = layer("gold");
    EXPECT_EQ(gold["joker_remaining"], 1);
    EXPECT_EQ(gold["joker_committed_slots"], (ordered_json{"car", "track"}));
    EXPECT_FALSE(gold["joker_panel_active"].get<bool>());
    for (const std::string slot : {"Car", "Track"}) EXPECT_TRUE(shown(slot_name(kn::SAVE_BORDER_PREFIX, slot))) << slot;
}

// An exclusion toggle over the drawn car: Save and Cancel take the stage buttons' place; Cancel
// brings them back and writes nothing; Save writes the car's Exclude flag into the list file.
TEST_F(KnockoutClicks, AnExclusionOfTheDrawnCarIsCancelledThenSaved) {
    write_content_list({"abarth500", "mod_gt3"});
    open_knockout();
    start_run();
    spin_and_watch();
    const std::string car = layer()["race_package"]["car"]["ID"].get<std::string>();
    const std::string toggle = "slot_exclusion_Car_Exclude";
    ASSERT_TRUE(shown(toggle)) << "the player's own list offers its toggles";
    const std::string toggle_sheet = find(toggle)->styleSheet().toStdString();
    const std::string list_before = read_file(sandbox.cfg.get_custom_whitelist_file_path());

    click(toggle);
    EXPECT_TRUE(shown(kn::EDIT_SAVE_BUTTON));
    EXPECT_TRUE(shown(kn::EDIT_CANCEL_BUTTON));
    EXPECT_FALSE(shown(kn::SPIN_BUTTON));
    EXPECT_FALSE(shown(kn::START_BUTTON));
    EXPECT_NE(find(toggle)->styleSheet().toStdString(), toggle_sheet) << "the toggle shows it is picked";
    picture("knockout_window_edit_mode");

    click(kn::EDIT_CANCEL_BUTTON);
    EXPECT_FALSE(shown(kn::EDIT_SAVE_BUTTON));
    EXPECT_TRUE(shown(kn::SPIN_BUTTON));
    EXPECT_TRUE(shown(kn::START_BUTTON));
    EXPECT_EQ(find(toggle)->styleSheet().toStdString(), toggle_sheet);
    EXPECT_EQ(read_file(sandbox.cfg.get_custom_whitelist_file_path()), list_before) << "Cancel writes nothing";

    click(toggle);
    click(kn::EDIT_SAVE_BUTTON);
    pump_events(50);
    EXPECT_FALSE(shown(kn::EDIT_SAVE_BUTTON)) << boxes_text();
    EXPECT_TRUE(shown(kn::SPIN_BUTTON));
    const std::vector<std::string> changed =
        rewritten_rows(list_before, read_file(sandbox.cfg.get_custom_whitelist_file_path()));
    ASSERT_EQ(changed.size(), 1u) << "only the drawn car's row carries the flag";
    EXPECT_TRUE(changed.front().starts_with("car," + car)) << changed.front();
    EXPECT_NE(changed.front().find("TRUE"), std::string::npos) << changed.front();
    EXPECT_FALSE(app().get_whitelist_row("car", car)) << "the car left the pool";
}

// During the reveal the gold club's button is off and a click on it switches nothing; once the
// reveal has ended it works again.
TEST_F(KnockoutClicks, TheGoldButtonRefusesDuringASpin) {
    open_knockout();
    reach_the_silver_goal();
    pump_events(20);
    start_run();
    ASSERT_TRUE(enabled(kn::GOLD_BUTTON));
    click(kn::SPIN_BUTTON);
    ASSERT_TRUE(app().knockout.knockout_spin_animation_active);
    EXPECT_FALSE(find(kn::GOLD_BUTTON)->isEnabled());
    click_in(window(), kn::GOLD_BUTTON);
    EXPECT_EQ(app().get_current_knockout_layer_id(), "silver") << "a click during the spin switches nothing";
    ASSERT_TRUE(pump_until([this] { return !app().knockout.knockout_spin_animation_active; }, 20000));
    pump_events(20);
    EXPECT_EQ(layer("silver")["remaining_spins"], 2) << "the spin ended on the layer it began on";
    EXPECT_TRUE(quelvar::modes::is_high_stakes_race_package_ready(layer("silver")["race_package"]));
    enter_gold();
}

// A silver run spun through its stages: the third stage drawn, then every stage cleared and the
// reward waiting to be claimed.
TEST_F(KnockoutClicks, PicturesOfARunThroughItsStages) {
    widen_the_content();
    open_knockout();
    start_run();
    for (int stage = 1; stage <= 6; ++stage) {
        spin_and_watch();
        ASSERT_EQ(layer()["current_stage_index"], stage) << boxes_text();
        if (stage == 3) picture("knockout_window_silver_stage3_drawn");
        clear_the_stage();
    }
    ASSERT_TRUE(app().did_win_all_knockout_stages());
    ASSERT_TRUE(enabled(kn::CASHOUT_BUTTON));
    picture("knockout_window_last_stage_claim");
    click(kn::CASHOUT_BUTTON);
    EXPECT_EQ(boxes_text().find("Cash out now?"), std::string::npos) << "no warning once every stage is cleared";
    EXPECT_EQ(layer()["tournament_result"], "win");
}

}  // namespace test_knockout_clicks
