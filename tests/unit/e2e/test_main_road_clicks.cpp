// The main road played by clicks: the whole program over the main road's world, started as the
// main road starts it, and from then on only what a player does with the mouse: the menu's
// tournament button, the difficulty list, the screen's own buttons, each box's own button. The
// hub's state and the files on disk are read only to check what the clicks did. Every case ends
// with the main road's proof.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixtures/app_sandbox.h"
#include "fixtures/main_road.h"
#include "fixtures/main_road_clicks.h"
#include "fixtures/qt_app.h"
#include "ui/screens/tournament/object_names_actions.h"
#include "ui/screens/tournament/object_names_frame.h"
#include "ui/screens/tournament/object_names_status.h"
#include "ui/main_window/object_names.h"

namespace test_main_road_clicks {

using namespace quelvar::testing::app;
using nlohmann::json;
using quelvar::testing::read_file;
using quelvar::testing::save_to_gallery;
namespace tn = quelvar::ui::tournament::names;
namespace mw = quelvar::ui::main_window::names;

// A race on track 300 ms after the game's start, won 700 ms in.
json race_won() {
    return road_race({{"after_ms", 700}, {"signature", "good"}, {"fields", {{"reason", "FINISHED"}, {"position", "1"}}}});
}

class MainRoadClicks : public MainRoadPlayer {
protected:
    void SetUp() override {
        if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
        answer_boxes_by_their_buttons();
        open_road(true);
    }
    void TearDown() override { sandbox.hub.reset(); }

    // Step 6 with the game playing `run`.
    void start_race(const json& run) {
        world().write_scenario({{"steam", {{"login_delay_ms", 0}}}, {"game", {{"runs", json::array({run})}}}});
        click_start_race();
    }

    // Steps 1 to 5: the road up to its first draw.
    void up_to_the_draw() {
        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NO_FATAL_FAILURE(from_the_menu_to_the_draw());
    }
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
