// The main road played by clicks: the whole program over the main road's world, started as the
// main road starts it, and from then on only what a player does with the mouse: the menu's
// tournament button, the difficulty list, the screen's own buttons, each box's own button. The
// hub's state and the files on disk are read only to check what the clicks did. Every case ends
// with the main road's proof.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include "app/screens/main_window/main_window_presenter.h"
#include "app/screens/tournament/tournament_screen.h"
#include "config/constants.h"
#include "fixtures/app_sandbox.h"
#include "fixtures/main_road.h"
#include "fixtures/qt_app.h"
#include "services/progress/storage.h"
#include "ui/foundation/dropdown.h"
#include "ui/foundation/dropdown_popup.h"
#include "ui/foundation/messagebox_dialog.h"
#include "ui/main_window/content_column.h"
#include "ui/main_window/object_names.h"
#include "ui/screens/tournament/object_names_actions.h"
#include "ui/screens/tournament/object_names_frame.h"
#include "ui/screens/tournament/object_names_slots.h"
#include "ui/screens/tournament/object_names_status.h"
#include "ui/screens/tournament/standings_canvas.h"
#include "ui/widgets/mode_tab_bar.h"
#include "unit/app/screens/main_window/main_window_hub_fixture.h"

namespace test_main_road_clicks {

using namespace quelvar::testing::app;
using nlohmann::json;
using quelvar::testing::read_file;
using quelvar::testing::save_to_gallery;
using quelvar::testing::main_window_hub::click_control_in;
using quelvar::testing::main_window_hub::click_in;
namespace tn = quelvar::ui::tournament::names;
namespace mw = quelvar::ui::main_window::names;

const std::vector<std::string> kSlots(quelvar::config::PREVIEW_SLOT_ORDER.begin(),
                                      quelvar::config::PREVIEW_SLOT_ORDER.end());

QString q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

// A race on track 300 ms after the game's start, won 700 ms in.
json race_won() {
    return road_race({{"after_ms", 700}, {"signature", "good"}, {"fields", {{"reason", "FINISHED"}, {"position", "1"}}}});
}

class MainRoadClicks : public MainRoadWorld {
protected:
    void SetUp() override {
        if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
        // The player reads each box, and clicks its own button; the result boxes are pictured first.
        sandbox.boxes.hand_to = [this](quelvar::ui::MessageDialog& box) {
            const std::string title = box.windowTitle().toStdString();
            if (title == "Stage finished") {
                box_pictures.push_back(box.body()->toPlainText().toStdString());
                save_to_gallery(box, box_pictures.back().find("DNF") != std::string::npos ? "road_dnf_box"
                                                                                            : "road_result_box");
            }
            QPushButton* button = box.primary_button();
            ASSERT_NE(button, nullptr) << title;
            ASSERT_TRUE(button->isVisible()) << title;
            QTest::mouseClick(button, Qt::LeftButton);
        };
        open_road(true);
    }
    void TearDown() override { sandbox.hub.reset(); }

    QMainWindow& window() { return *sandbox.hub->root(); }
    template <class T = QPushButton>
    T* find(std::string_view name) {
        return window().findChild<T*>(q(name));
    }
    void click(std::string_view name) { click_control_in(window(), name); }
    bool shown(std::string_view name) {
        QWidget* widget = find<QWidget>(name);
        return widget && widget->isVisible();
    }
    bool enabled(std::string_view name) { return shown(name) && find<QWidget>(name)->isEnabled(); }
    std::string title_of(const std::string& slot) {
        auto* label = find<QLabel>(tn::slot_name(tn::SLOT_TITLE_PREFIX, slot));
        return label ? label->text().toStdString() : "<none>";
    }
    const quelvar::ui::tournament::StandingsView& standings() {
        auto* canvas = dynamic_cast<quelvar::ui::tournament::StandingsCanvas*>(find<QWidget>(tn::STANDINGS_CANVAS));
        static const quelvar::ui::tournament::StandingsView none;
        return canvas ? canvas->view() : none;
    }
    static std::string cells(const quelvar::ui::tournament::StandingsRowView& row) {
        std::string all;
        for (const std::string& cell : row.cells) all += cell + " | ";
        return all;
    }
    void wait_for_the_window() {
        ASSERT_TRUE(pump_until([this] { return !app().main_window.presenter->startup_cover(); }, 10000));
    }

    // ------------------------------------------------------------ the player's steps

    // 1. The program started on the road.
    void start() {
        start_program();
        wait_for_the_window();
    }
    // 2. The menu's tournament button: the tab bar and the screen show.
    void click_tournament() {
        click(mw::MODE_BUTTON_TOURNAMENT);
        ASSERT_TRUE(pump_until([this] { return !app().main_window.presenter->content()->cover_shown(); }, 10000));
        ASSERT_TRUE(pump_until([this] { return shown(tn::FRAME); }, 5000)) << boxes_text();
        EXPECT_TRUE(shown(quelvar::ui::MODE_TAB_BAR_NAME));
        save_to_gallery(window(), "road_tournament_selected");
    }
    // 3. The difficulty list opened with the mouse, "amateur" clicked: the preset is saved.
    void choose_amateur() {
        auto* menu = dynamic_cast<quelvar::ui::Dropdown*>(find<QWidget>(mw::DIFFICULTY_MENU));
        ASSERT_NE(menu, nullptr);
        click(mw::DIFFICULTY_MENU);
        quelvar::ui::DropdownPopup* list = menu->list_popup();
        ASSERT_TRUE(list && pump_until([&] { return list->isVisible(); }, 3000)) << "the list did not open";
        // The open list is a window of its own: pictured where it lies over the main window.
        {
            const std::filesystem::path file = save_to_gallery(window(), "road_difficulty_list_open");
            QImage picture = window().grab().toImage();
            QPainter painter(&picture);
            painter.drawPixmap(window().mapFromGlobal(list->mapToGlobal(QPoint(0, 0))), list->grab());
            painter.end();
            quelvar::testing::save_image(picture, file);
        }
        QPushButton* row = nullptr;
        for (QPushButton* candidate : list->rows()) {
            if (candidate->text().compare(QStringLiteral("amateur"), Qt::CaseInsensitive) == 0) row = candidate;
        }
        ASSERT_NE(row, nullptr) << menu->values().join(", ").toStdString();
        QTest::mouseClick(row, Qt::LeftButton);
        pump_events(50);
        EXPECT_FALSE(list->isVisible());
        EXPECT_EQ(app().progress.selected_preset, "amateur");
        const auto saved = quelvar::progress::read_protected_json(sandbox.cfg.get_progress_file_path());
        ASSERT_TRUE(saved.data && saved.data->is_object()) << sandbox.cfg.get_progress_file_path();
        EXPECT_EQ(saved.data->value("selected_preset", ""), "amateur") << saved.data->dump();
    }
    // 4. The triple mode, then Start tournament.
    void start_triple() {
        click(tn::spin_mode_button("triple"));
        EXPECT_EQ(app().tournament.spin_mode, "triple");
        click(tn::START_TOUR_BUTTON);
        ASSERT_TRUE(app().tournament.tournament_started) << boxes_text() << log.text();
        EXPECT_EQ(app().vars.stage.get(), 1);
        save_to_gallery(window(), "road_tournament_started");
    }
    // 5. Spin: the four slots' titles change one by one, in their order.
    void spin(bool picture = false) {
        std::map<std::string, std::string> last;
        for (const std::string& slot : kSlots) last[slot] = title_of(slot);
        std::vector<std::string> order;
        bool pictured = !picture;
        const auto note = [&] {
            for (const std::string& slot : kSlots) {
                const std::string now = title_of(slot);
                if (now == last[slot]) continue;
                last[slot] = now;
                if (std::find(order.begin(), order.end(), slot) == order.end()) order.push_back(slot);
            }
            if (!pictured && !order.empty()) {
                pictured = true;
                save_to_gallery(window(), "road_revealing");
            }
        };
        ASSERT_TRUE(enabled(tn::ROLL_BUTTON));
        click(tn::ROLL_BUTTON);
        ASSERT_TRUE(app().tournament.spin_animation_active) << boxes_text();
        ASSERT_TRUE(pump_until(
            [&] {
                note();
                return !app().tournament.spin_animation_active;
            },
            20000));
        pump_events(20);
        note();
        // A slot that drew what it showed before may stay as it was; the rest change in order.
        std::vector<std::string> expected;
        for (const std::string& slot : kSlots) {
            if (std::find(order.begin(), order.end(), slot) != order.end()) expected.push_back(slot);
        }
        EXPECT_EQ(order, expected) << "the slots began to change out of order";
        // The first draw fills every slot; a later one may draw the same track or weather again.
        if (picture) {
            EXPECT_EQ(order, kSlots);
        }
        EXPECT_EQ(title_of("Car"), app().tournament.current_selection["car"].value("Name", ""));
        if (picture) save_to_gallery(window(), "road_drawn");
    }
    // 6. Start race with the game playing `run`: the waiting overlay covers the window, and a
    // click on it does nothing.
    void start_race(const json& run) {
        world().write_scenario({{"steam", {{"login_delay_ms", 0}}}, {"game", {{"runs", json::array({run})}}}});
        const std::size_t started = world().events("game", "start").size();
        ASSERT_TRUE(enabled(tn::START_RACE_BUTTON));
        click(tn::START_RACE_BUTTON);
        ASSERT_TRUE(pump_until([&] { return shown(mw::WAITING_OVERLAY); }, 10000)) << boxes_text() << log.text();
        QWidget* cover = find<QWidget>(mw::WAITING_OVERLAY);
        const QRect covered(cover->mapTo(&window(), QPoint(0, 0)), cover->size());
        EXPECT_TRUE(covered.contains(window().centralWidget()->geometry())) << "the cover leaves part of the window open";
        save_to_gallery(window(), "road_waiting_for_game");
        ASSERT_TRUE(pump_until([&] { return world().events("game", "start").size() > started; }, 20000))
            << boxes_text() << log.text();
        const auto selection = app().tournament.current_selection;
        click_in(window(), tn::START_RACE_BUTTON);
        click_in(window(), tn::ROLL_BUTTON);
        pump_events(300);
        EXPECT_EQ(world().events("game", "start").size(), started + 1) << "a click through the cover started a game";
        EXPECT_EQ(app().tournament.current_selection, selection) << "a click through the cover spun";
    }
    // 7. The result box, answered by its button (the answerer clicks it).
    void answer_the_result_box() {
        box_titled("Stage finished");
        ASSERT_TRUE(pump_until([&] { return !sandbox.boxes.seen.back().handed || sandbox.boxes.seen.back().closed_by_hand; }, 5000));
        wait_until_the_race_is_over();
        pump_events(200);
    }
    // 8. The standings: row 1 with its `status` and `score`, stage 2 on, the spin caption 3/3.
    void expect_stage_two(const std::string& status, const std::string& score) {
        ASSERT_GE(standings().rows.size(), 2u);
        const auto& row = standings().rows[0];
        EXPECT_NE(std::find(row.cells.begin(), row.cells.end(), status), row.cells.end()) << cells(row);
        EXPECT_NE(std::find(row.cells.begin(), row.cells.end(), score), row.cells.end()) << cells(row);
        EXPECT_TRUE(standings().rows[1].active) << "stage 2 is the one being played";
        EXPECT_EQ(app().vars.stage.get(), 2);
        EXPECT_TRUE(find(tn::ROLL_BUTTON) && find(tn::ROLL_BUTTON)->text().contains(QStringLiteral("3/3")))
            << (find(tn::ROLL_BUTTON) ? find(tn::ROLL_BUTTON)->text().toStdString() : "");
    }
    // 9. The program started again, on the tournament as it was left.
    void restart() {
        sandbox.hub.reset();
        start();
        if (!shown(tn::FRAME)) click_tournament();
        ASSERT_TRUE(pump_until([this] { return shown(tn::FRAME); }, 5000));
        pump_events(100);
    }

    // Steps 1 to 5: the road up to its first draw.
    void up_to_the_draw() {
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NO_FATAL_FAILURE(click_tournament());
        ASSERT_NO_FATAL_FAILURE(choose_amateur());
        ASSERT_NO_FATAL_FAILURE(start_triple());
        ASSERT_NO_FATAL_FAILURE(spin(true));
    }

    std::vector<std::string> box_pictures;
};

TEST_F(MainRoadClicks, AWinIsBookedAndShownAndKeptAfterARestart) {
    ASSERT_NO_FATAL_FAILURE(up_to_the_draw());
    ASSERT_NO_FATAL_FAILURE(start_race(race_won()));
    ASSERT_NO_FATAL_FAILURE(answer_the_result_box());
    ASSERT_FALSE(box_pictures.empty());
    EXPECT_NE(box_pictures.back().find("Position: 1"), std::string::npos) << box_pictures.back();
    EXPECT_EQ(app().vars.points.get(), 15);
    expect_stage_two("Completed", "15");
    save_to_gallery(window(), "road_stage_two");
    restart();
    expect_stage_two("Completed", "15");
    expect_the_road_left_nothing_behind();
}

TEST_F(MainRoadClicks, AQuitWithoutAResultIsADnfRow) {
    ASSERT_NO_FATAL_FAILURE(up_to_the_draw());
    ASSERT_NO_FATAL_FAILURE(start_race(road_race(nullptr, 2000)));
    ASSERT_NO_FATAL_FAILURE(answer_the_result_box());
    ASSERT_FALSE(box_pictures.empty());
    EXPECT_NE(box_pictures.back().find("DNF"), std::string::npos) << box_pictures.back();
    expect_stage_two("DNF", "0");
    expect_the_road_left_nothing_behind();
}

TEST_F(MainRoadClicks, ACrashWithEvidenceBooksNothingAndKeepsTheDraw) {
    ASSERT_NO_FATAL_FAILURE(up_to_the_draw());
    const auto drawn = app().tournament.current_selection;
    ASSERT_NO_FATAL_FAILURE(start_race(road_crash(1500)));
    ASSERT_TRUE(world().wait_for_event("game", "crashing", 1));
    wait_until_the_race_is_over();
    pump_events(500);
    EXPECT_EQ(boxes_text().find("Stage finished"), std::string::npos) << boxes_text();
    EXPECT_TRUE(app().progress.stage_results.empty());
    EXPECT_EQ(app().vars.stage.get(), 1);
    EXPECT_EQ(app().tournament.current_selection["car"], drawn["car"]);
    EXPECT_EQ(title_of("Car"), drawn["car"].value("Name", ""));
    EXPECT_FALSE(shown(mw::WAITING_OVERLAY));
    EXPECT_TRUE(enabled(tn::START_RACE_BUTTON));
    save_to_gallery(window(), "road_after_crash");
    expect_the_road_left_nothing_behind();
}

TEST_F(MainRoadClicks, AnExcludedCarLeavesItsSlotAndTheDraws) {
    std::string other;
    for (const auto& row : install.rows) {
        if (row.type == "car" && row.id != "abarth500" && other.empty()) other = row.id;
    }
    ASSERT_FALSE(other.empty());
    write_content_list({"abarth500", other});
    ASSERT_NO_FATAL_FAILURE(up_to_the_draw());
    const std::string excluded = app().tournament.current_selection["car"].value("ID", "");
    ASSERT_FALSE(excluded.empty());

    click("slot_exclusion_Car_Exclude");
    ASSERT_TRUE(shown(tn::EDIT_SAVE_BUTTON));
    save_to_gallery(window(), "road_exclusion_edit");
    click(tn::EDIT_SAVE_BUTTON);
    pump_events(100);
    EXPECT_FALSE(shown(tn::EDIT_SAVE_BUTTON)) << boxes_text();

    // The excluded car's row on disk, in the list's own columns: its Exclude cell is set.
    const std::string list = read_file(sandbox.cfg.get_custom_whitelist_file_path());
    const auto split = [](const std::string& text, char at) {
        std::vector<std::string> parts;
        std::size_t from = 0;
        for (std::size_t end; (end = text.find(at, from)) != std::string::npos; from = end + 1)
            parts.push_back(text.substr(from, end - from));
        parts.push_back(text.substr(from));
        return parts;
    };
    std::vector<std::string> lines = split(list, '\n');
    for (std::string& line : lines) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
    }
    const std::vector<std::string> header = split(lines.at(0), ',');
    const auto exclude_at = std::find(header.begin(), header.end(), "Exclude") - header.begin();
    ASSERT_LT(exclude_at, static_cast<std::ptrdiff_t>(header.size())) << lines.at(0);
    std::string flag = "<no row>";
    for (const std::string& line : lines) {
        const auto cells = split(line, ',');
        if (cells.size() > 1 && cells[0] == "car" && cells[1] == excluded) flag = cells.at(exclude_at);
    }
    const bool row_flagged = QString::fromStdString(flag).compare(QStringLiteral("TRUE"), Qt::CaseInsensitive) == 0;
    EXPECT_TRUE(row_flagged) << flag << "\n" << list;
    EXPECT_TRUE(row_flagged);
    EXPECT_FALSE(app().tournament.current_selection.contains("car") &&
                 app().tournament.current_selection["car"].is_object())
        << app().tournament.current_selection.dump();
    EXPECT_NE(title_of("Car"), excluded);
    save_to_gallery(window(), "road_exclusion_saved");
    for (int spins = 0; spins < 2 && enabled(tn::ROLL_BUTTON); ++spins) {
        ASSERT_NO_FATAL_FAILURE(spin());
        EXPECT_NE(app().tournament.current_selection["car"].value("ID", ""), excluded);
    }
    expect_the_road_left_nothing_behind();
}

}  // namespace test_main_road_clicks
