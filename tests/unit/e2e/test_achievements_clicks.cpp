// The achievements screen played by clicks: the whole program over the main road's world, the
// screen opened from the main menu, and from then on only what a player does with the mouse (the
// tiles, Go-to, the developer buttons, each box's own button). The hub's state and the files on
// disk are read only to check what the clicks did, and written only to put the career where a
// case begins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/screens/achievements/achievements_screen_factory.h"
#include "fixtures/main_road.h"
#include "fixtures/main_road_clicks.h"
#include "fixtures/qt_app.h"
#include "fixtures/recorded_sounds.h"
#include "ui/foundation/messagebox_dialog.h"
#include "ui/foundation/sound.h"
#include "ui/main_window/object_names.h"
#include "ui/screens/academy/object_names.h"
#include "ui/screens/achievements/achievements_screen.h"
#include "ui/screens/achievements/object_names.h"

namespace test_achievements_clicks {

using namespace quelvar::testing::app;
using nlohmann::json;
using nlohmann::ordered_json;
using quelvar::testing::save_to_gallery;
using quelvar::testing::write_file;
namespace an = quelvar::ui::achievements_screen::names;
namespace mwn = quelvar::ui::main_window::names;

class AchievementsClicks : public MainRoadPlayer {
protected:
    void SetUp() override {
        if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
        road_pictures = false;
        // The player reads each box and clicks its own button; a popup the case waits for is
        // pictured first.
        sandbox.boxes.hand_to = [this](quelvar::ui::MessageDialog& box) {
            const std::string text = box.body()->toPlainText().toStdString();
            boxes_seen.push_back(box.windowTitle().toStdString() + " | " + text);
            for (auto& [needle, name] : pictures_wanted) {
                if (!name.empty() && text.find(needle) != std::string::npos) {
                    save_to_gallery(box, name);
                    name.clear();
                }
            }
            QPushButton* button = box.primary_button();
            ASSERT_NE(button, nullptr) << box.windowTitle().toStdString();
            QTest::mouseClick(button, Qt::LeftButton);
        };
        open_road(true);
        sandbox.use_shipped_assets({"achievements.json"});
        sounds = std::make_unique<quelvar::testing::RecordedSounds>(
            root(), std::initializer_list<std::string_view>{quelvar::ui::BUTTON_CLICK_SOUND});
    }
    void TearDown() override {
        sandbox.hub.reset();
        sounds.reset();
    }

    // The program started and the achievements shown by a click on the menu's button.
    void open_achievements() {
        ASSERT_NO_FATAL_FAILURE(start());
        click(mwn::MODE_BUTTON_ACHIEVEMENTS);
        ASSERT_TRUE(pump_until([this] { return !content().cover_shown() && shown(an::SCREEN); }, 10000)) << log.text();
        ASSERT_EQ(app().tournament.main_menu_mode, "achievements");
    }
    void back_to_achievements() {
        click(mwn::MODE_BUTTON_ACHIEVEMENTS);
        ASSERT_TRUE(pump_until([this] { return !content().cover_shown() && shown(an::SCREEN); }, 10000));
    }
    std::string text_of(std::string_view name) {
        auto* label = find<QLabel>(name);
        return label ? label->text().toStdString() : "<none>";
    }
    // The selection as the career file on disk holds it.
    std::string saved_selection() {
        const ordered_json progress = sandbox.saved_career().value("achievements_progress", ordered_json::object());
        return progress.value("selected_achievement_id", std::string());
    }
    ordered_json saved_local_stats() {
        return sandbox.saved_career()
            .value("achievements_progress", ordered_json::object())
            .value("local_stats", ordered_json());
    }
    // A tile clicked and the screen redrawn to show it selected.
    void select(const std::string& id) {
        click(an::tile(id));
        ASSERT_EQ(app().get_current_achievements_selected_id(), id);
        ASSERT_EQ(text_of(an::TITLE), app().get_achievement_title(ordered_json(id)));
    }
    // These lessons completed with three stars each (the career where a case begins).
    void complete_lessons(int count) {
        for (int number = 1; number <= count; ++number) {
            char id[24];
            std::snprintf(id, sizeof id, "lesson_%02d", number);
            app().set_academy_lesson_result(
                id, {{"reason", "WIN (GAP)"}, {"position", 1}, {"goal_completed", true}, {"star_count", 3}});
            app().mark_academy_lesson_completed(id, 3);
        }
        app().save_tournament();
    }
    // Every achievement at three stars, each tier announced (the academy's diploma received,
    // which its achievement follows), but `last` at `last_stars`.
    void all_complete_but(const std::string& last, int last_stars) {
        ordered_json academy = app().get_current_academy_progress();
        academy["completed_lesson_ids"] = ordered_json::array();
        for (const ordered_json& lesson : app().get_academy_lessons_list())
            academy["completed_lesson_ids"].push_back(lesson["lesson_id"]);
        app().set_current_academy_progress(academy);
        ordered_json record = app().get_current_achievements_progress();
        for (const std::string& id : app().get_authored_achievement_ids())
            record["achievements"][id] = {{"stars", 3}, {"notified_star_tiers", {1, 2, 3}}};
        ordered_json tiers = ordered_json::array();
        for (int tier = 1; tier <= last_stars; ++tier) tiers.push_back(tier);
        if (!last.empty()) record["achievements"][last] = {{"stars", last_stars}, {"notified_star_tiers", tiers}};
        record["rewards"]["silver_insignia_unlocked"] = true;
        app().set_current_achievements_progress(record);
        app().save_tournament();
    }
    std::size_t popups_seen() const {
        std::size_t count = 0;
        for (const std::string& box : boxes_seen) count += box.starts_with("Achievement unlocked | ") ? 1 : 0;
        return count;
    }

    std::unique_ptr<quelvar::testing::RecordedSounds> sounds;
    // The click sounds played, a themed button's own included.
    int clicks() const { return sounds->played(quelvar::ui::BUTTON_CLICK_SOUND); }
    std::vector<std::string> boxes_seen;
    // A popup whose text holds the first is pictured under the second, once.
    std::vector<std::pair<std::string, std::string>> pictures_wanted;
};

TEST_F(AchievementsClicks, AnotherTileSelectsSavesAndClicksOnceTheSelectedOneDoesNothing) {
    ASSERT_NO_FATAL_FAILURE(open_achievements());
    const auto ids = app().get_authored_achievement_ids();
    ASSERT_GE(ids.size(), 2u);
    EXPECT_EQ(app().get_current_achievements_selected_id(), ids.front());
    EXPECT_EQ(text_of(an::TITLE), app().get_achievement_title(ordered_json(ids.front())));
    // The menu's button counts the stars there are to earn.
    EXPECT_EQ(find(mwn::MODE_BUTTON_ACHIEVEMENTS)->text().toStdString(),
              app().tr("main_menu_achievements") + " " + app().get_achievements_menu_progress_text());
    save_to_gallery(window(), "achievements_fresh");

    // Another tile: its title shows, the choice is on disk, one click sound.
    const std::string other = "rain_master";
    const int before = clicks();
    click(an::tile(other));
    EXPECT_EQ(app().get_current_achievements_selected_id(), other);
    EXPECT_EQ(text_of(an::TITLE), app().get_achievement_title(ordered_json(other)));
    EXPECT_EQ(saved_selection(), other);
    EXPECT_EQ(clicks(), before + 1);

    // The tile already selected, clicked on its stars: no sound, the career file untouched.
    const std::string career = sandbox.career_bytes();
    // The stars take no click of their own: the window gives it to the tile.
    quelvar::testing::main_window_hub::click_in(window(), an::tile_stars(other));
    pump_events(100);
    EXPECT_EQ(clicks(), before + 1);
    EXPECT_EQ(sandbox.career_bytes(), career);
    EXPECT_EQ(app().get_current_achievements_selected_id(), other);
    expect_the_road_left_nothing_behind();
}

TEST_F(AchievementsClicks, GoToOpensWhereTheNextStarIsEarned) {
    // The tournament's co-op needs the shipped content list.
    write_file(sandbox.settings_file(), json({{"locale", "en"}, {"whitelist_mode", "default"}}).dump());
    ASSERT_NO_FATAL_FAILURE(open_achievements());
    // The first entry's content scan has nothing to report here; its window would only hold the
    // main window's input while it is up.
    app().content.startup_content_scan_completed = true;
    complete_lessons(3);
    app().set_current_academy_lesson_index(0);
    ASSERT_TRUE(app().set_knockout_active_layer("gold"));
    app().set_high_stakes_active_layer("gold");

    struct Case {
        std::string id;
        std::string mode;
        std::function<void()> expect;
    };
    const std::vector<Case> cases = {
        // The academy on the nearest open lesson before the diploma.
        {"academy_graduate", "academy",
         [&] {
             EXPECT_EQ(app().get_current_academy_lesson_id(), "lesson_04");
             EXPECT_EQ(text_of(quelvar::ui::academy_screen::names::TITLE), app().tr("academy_lesson_04_title"));
         }},
        {"coop_party", "tournament", [&] { EXPECT_TRUE(app().coop.coop_mode_active); }},
        // The gold layer is still locked for the preset: the silver one opens.
        {"puncher", "knockout", [&] { EXPECT_EQ(app().get_current_knockout_layer_id(), "silver"); }},
        {"gambler", "high_stakes", [&] { EXPECT_EQ(app().get_current_high_stakes_layer_id(), "silver"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_NO_FATAL_FAILURE(select(c.id));
        ASSERT_TRUE(shown(an::GO_TO_BUTTON));
        click(an::GO_TO_BUTTON);
        ASSERT_TRUE(pump_until([this] { return !content().cover_shown(); }, 10000));
        EXPECT_EQ(app().tournament.main_menu_mode, c.mode);
        EXPECT_TRUE(content().is_raised(c.mode));
        EXPECT_FALSE(content().is_raised("achievements"));
        c.expect();
        if (app().coop.coop_mode_active) app().select_coop_mode(false);
        ASSERT_NO_FATAL_FAILURE(back_to_achievements());
    }
    expect_the_road_left_nothing_behind();
}

TEST_F(AchievementsClicks, WithTheSwitchRefusedGoToMovesNothing) {
    write_file(sandbox.settings_file(), json({{"locale", "en"}, {"whitelist_mode", "default"}}).dump());
    ASSERT_NO_FATAL_FAILURE(open_achievements());
    complete_lessons(3);
    app().set_current_academy_lesson_index(0);
    ASSERT_TRUE(app().set_knockout_active_layer("gold"));
    struct Case {
        std::string id;
        std::string layer;  // the knockout layer after the click
    };
    // The layer is chosen before the switch is asked for, so it stays chosen; nothing that
    // follows the switch happens.
    for (const Case& c :
         std::vector<Case>{{"academy_graduate", "gold"}, {"coop_party", "gold"}, {"puncher", "silver"}}) {
        SCOPED_TRACE(c.id);
        ASSERT_NO_FATAL_FAILURE(select(c.id));
        // A spin under way holds the window on its mode.
        app().tournament.spin_animation_active = true;
        click(an::GO_TO_BUTTON);
        pump_events(200);
        app().tournament.spin_animation_active = false;
        EXPECT_EQ(app().tournament.main_menu_mode, "achievements");
        EXPECT_TRUE(content().is_raised("achievements"));
        EXPECT_EQ(app().get_current_academy_lesson_id(), "lesson_01");
        EXPECT_FALSE(app().coop.coop_mode_active);
        EXPECT_EQ(app().get_current_knockout_layer_id(), c.layer);
    }
    expect_the_road_left_nothing_behind();
}

TEST_F(AchievementsClicks, ADeveloperButtonRaisesItsStatisticAndQueuesThePopup) {
    sandbox.cfg.DEV_TOOLS_ENABLED = true;
    ASSERT_NO_FATAL_FAILURE(open_achievements());
    ASSERT_NO_FATAL_FAILURE(select("gentleman"));
    // Only the selected achievement's button shows.
    EXPECT_TRUE(shown(an::developer_button("gentleman")));
    EXPECT_FALSE(shown(an::developer_button("first_try")));
    save_to_gallery(window(), "achievements_buttons_dev");

    click(an::developer_button("gentleman"));
    EXPECT_EQ(app().get_current_achievements_local_stats()["gentleman_clean_tournaments"], 1);
    EXPECT_EQ(saved_local_stats()["gentleman_clean_tournaments"], 1);
    EXPECT_EQ(app().get_achievement_star_count("gentleman"), 1);
    EXPECT_TRUE(pump_until([this] { return popups_seen() == 1; }, 10000)) << log.text();
    EXPECT_EQ(text_of(an::tier_check(1)), "\u2713");
    EXPECT_EQ(text_of(an::tier_check(2)), "");

    // The last third star: its popup, then the gold insignia's, once.
    all_complete_but("gentleman", 2);
    ordered_json stats = app().get_current_achievements_local_stats();
    stats["gentleman_clean_tournaments"] = 5;
    app().set_current_achievements_local_stats(stats);
    app().save_tournament();
    click(an::developer_button("gentleman"));
    EXPECT_EQ(app().get_achievement_star_count("gentleman"), 3);
    EXPECT_TRUE(pump_until([this] { return popups_seen() == 2; }, 10000)) << boxes_text();
    pump_events(300);
    EXPECT_EQ(popups_seen(), 2u) << boxes_text();  // the first and the third star; the insignia's box is another
    EXPECT_TRUE(sandbox.saved_career()["achievements_progress"]["rewards"].value("gold_insignia_unlocked", false));
    EXPECT_FALSE(shown(an::GO_TO_BUTTON)) << "a complete achievement has nowhere to go";
    EXPECT_EQ(find(mwn::MODE_BUTTON_ACHIEVEMENTS)->text().toStdString(),
              app().tr("main_menu_achievements") + " (39/39)");
    expect_the_road_left_nothing_behind();
}

// The same road's pictures as a player sees them: the statistic moved by the developer
// operation, on a screen without developer buttons.
TEST_F(AchievementsClicks, APartlyAndAFullyEarnedAchievementAsAPlayerSeesThem) {
    ASSERT_NO_FATAL_FAILURE(open_achievements());
    ASSERT_NO_FATAL_FAILURE(select("gentleman"));
    EXPECT_EQ(find(an::developer_button("gentleman")), nullptr);

    pictures_wanted = {{app().get_achievement_title(ordered_json("gentleman")), "achievement_popup_star"}};
    sandbox.as_developer([this] { app().apply_clean_tournament_cheat(); });
    EXPECT_TRUE(pump_until([this] { return popups_seen() == 1; }, 10000)) << log.text();
    EXPECT_EQ(text_of(an::tier_check(1)), "\u2713");
    save_to_gallery(window(), "achievements_partial");

    all_complete_but("gentleman", 2);
    ordered_json stats = app().get_current_achievements_local_stats();
    stats["gentleman_clean_tournaments"] = 5;
    app().set_current_achievements_local_stats(stats);
    app().save_tournament();
    pictures_wanted = {{app().tr("gold_insignia_unlocked_achievements_message"), "achievement_popup_insignia"}};
    sandbox.as_developer([this] { app().apply_clean_tournament_cheat(); });
    EXPECT_TRUE(pump_until([this] { return pictures_wanted.front().second.empty(); }, 10000)) << boxes_text();
    pump_events(300);
    EXPECT_EQ(app().get_achievement_star_count("gentleman"), 3);
    save_to_gallery(window(), "achievements_complete");
    expect_the_road_left_nothing_behind();
}

}  // namespace test_achievements_clicks
