// The achievements on the main road: the whole program over the fake game, a tournament won
// stage by stage with early wins, the statistics its stages and its end feed, the star popups
// that wait until the game has exited and no other box is open, a restart that announces
// nothing new, and the gold insignia that the last third star unlocks once.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "fixtures/main_road.h"

namespace test_achievements_road {

using namespace quelvar::testing::app;
using nlohmann::json;
using nlohmann::ordered_json;

// The overlay's line for a race won by the gap rule, signed with this session's key.
json won_by_gap() {
    return {{"after_ms", 700}, {"signature", "good"}, {"fields", {{"reason", "WIN (GAP)"}, {"position", "1"}}}};
}

class AchievementsRoad : public MainRoadWorld {
protected:
    void SetUp() override {
        if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
        open_road(true);
        sandbox.use_shipped_assets({"achievements.json"});
        // What the player could see when each popup opened: the game still running, or another
        // box of the program open beside it.
        sandbox.boxes.on_box = [this](const quelvar::testing::BoxAnswerer::Seen& box) {
            if (box.title != "Achievement unlocked") return;
            popups.push_back(box.message);
            if (!site.finder()("acs.exe").empty()) ++popups_over_the_game;
        };
    }

    void play_a_tournament_won_by_gaps() {
        app().load_whitelist_data();
        app().select_main_menu_mode("tournament");
        app().start_tournament();
        ASSERT_TRUE(app().tournament.tournament_started) << boxes_text() << log.text();
        stages = app().get_tournament_stage_count();
        ASSERT_GE(stages, 2);
        for (std::int64_t stage = 1; stage <= stages; ++stage) {
            SCOPED_TRACE("stage " + std::to_string(stage));
            app().spin_gacha();
            ASSERT_TRUE(pump_until([this] { return !app().tournament.spin_animation_active; }, 15000));
            world().write_scenario({{"steam", {{"login_delay_ms", 0}}}, {"game", {{"runs", json::array({road_race(won_by_gap())})}}}});
            const std::size_t started = world().events("game", "start").size();
            app().launch_ac();
            ASSERT_TRUE(pump_until([&] { return world().events("game", "start").size() > started; }, 20000)) << log.text();
            box_titled("Stage finished");
            wait_until_the_race_is_over();
        }
        box_titled("Tournament finished");
    }

    ordered_json stats() { return app().get_current_achievements_local_stats(); }
    int stars(const char* id) { return app().get_achievement_star_count(id); }

    std::vector<std::string> popups;
    int popups_over_the_game = 0;
    std::int64_t stages = 0;
};

TEST_F(AchievementsRoad, TournamentWonByGapsCreditsItsStarsAndAnnouncesThemAfterTheGame) {
    start_program();
    play_a_tournament_won_by_gaps();
    const std::string preset = app().get_active_tournament_preset();
    const std::string mode = app().tournament.spin_mode;
    EXPECT_EQ(stats()["early_wins_count"], stages);
    EXPECT_EQ(stats()["early_wins_by_preset"][preset], stages);
    EXPECT_EQ(stats()["top_step_best_single_run_wins"], stages);
    EXPECT_EQ(stats()["tournament_points_by_mode"][mode], 15 * stages);
    EXPECT_EQ(stats()["gentleman_clean_tournaments"], 1);
    EXPECT_EQ(stats()["flawless_no_restart_tournaments"], 1);
    EXPECT_GE(stars("greased_lightning"), 1);
    EXPECT_GE(stars("top_step"), 1);
    EXPECT_EQ(stars("gentleman"), 1);
    EXPECT_EQ(stars("first_try"), 1);

    // Four achievements reached a star; each popup opened once the game had gone and the
    // tournament's own boxes were closed. Waited for by name: the draw can add others (a night
    // race's), which must not pass for the popups that follow the tournament's result box.
    const auto announced = [&](const char* id) {
        const std::string title = app().tr(std::string("achievements_") + id + "_title");
        return std::any_of(popups.begin(), popups.end(),
                           [&](const std::string& message) { return message.find(title) != std::string::npos; });
    };
    const char* reached[] = {"greased_lightning", "top_step", "gentleman", "first_try"};
    EXPECT_TRUE(pump_until([&] { return std::all_of(std::begin(reached), std::end(reached), announced); }, 30000))
        << "not every popup of the four achievements came; boxes:\n"
        << boxes_text() << log.text();
    EXPECT_EQ(popups_over_the_game, 0);
    // The tournament's end credits the clean run while its result box is still to come: that
    // popup follows the box.
    const auto& seen = sandbox.boxes.seen;
    std::size_t finished_at = seen.size(), clean_at = seen.size();
    for (std::size_t i = 0; i < seen.size(); ++i) {
        if (seen[i].title == "Tournament finished") finished_at = i;
        if (seen[i].title == "Achievement unlocked" && seen[i].message.find("A Gentleman") != std::string::npos) clean_at = i;
    }
    ASSERT_LT(clean_at, seen.size()) << boxes_text();
    EXPECT_GT(clean_at, finished_at) << boxes_text();
    EXPECT_NE(log.text().find("Achievement notifications flush: postponed"), std::string::npos);
    EXPECT_NE(log.text().find("Achievement notifications queue: enqueued achievement_id=gentleman | stars=1"),
              std::string::npos);
    for (const std::string& message : popups) EXPECT_NE(message.find("\u2605"), std::string::npos) << message;
    // Seen popups are recorded: the tiers are announced in the save.
    const ordered_json saved = app().get_current_achievements_progress();
    EXPECT_EQ(saved["achievements"]["gentleman"]["notified_star_tiers"], ordered_json({1}));
    EXPECT_EQ(app().get_achievements_menu_progress_text().front(), '(');

    // A restart keeps every star and announces nothing.
    popups.clear();
    start_program();
    pump_events(1500);
    EXPECT_TRUE(popups.empty()) << boxes_text();
    EXPECT_EQ(stars("gentleman"), 1);
    EXPECT_EQ(stars("first_try"), 1);
    EXPECT_EQ(stats()["early_wins_count"], stages);
    expect_the_road_left_nothing_behind();
}

TEST_F(AchievementsRoad, LastThirdStarUnlocksTheGoldInsigniaOnceBehindTheWaitingPopups) {
    start_program();
    // Every achievement but one at three stars, every tier announced (the academy's diploma
    // received, which its achievement follows); the last one a star short.
    ordered_json academy = app().get_current_academy_progress();
    academy["completed_lesson_ids"] = ordered_json::array();
    for (const ordered_json& lesson : app().get_academy_lessons_list()) academy["completed_lesson_ids"].push_back(lesson["lesson_id"]);
    app().set_current_academy_progress(academy);
    ordered_json record = app().get_current_achievements_progress();
    for (const std::string& id : app().get_authored_achievement_ids()) {
        record["achievements"][id] = {{"stars", 3}, {"notified_star_tiers", {1, 2, 3}}};
    }
    record["achievements"]["gentleman"] = {{"stars", 2}, {"notified_star_tiers", {1, 2}}};
    record["rewards"]["silver_insignia_unlocked"] = true;
    app().set_current_achievements_progress(record);
    ordered_json local = stats();
    local["gentleman_clean_tournaments"] = 5;
    app().set_current_achievements_local_stats(local);
    EXPECT_EQ(stars("gentleman"), 2);
    EXPECT_EQ(app().get_achievements_menu_progress_text(), "(38/39)");

    // The sixth clean tournament: the last third star, its popup, then the gold insignia's.
    app().apply_clean_tournament_progress(20, 0, json::array());
    EXPECT_EQ(stars("gentleman"), 3);
    EXPECT_EQ(app().get_achievements_menu_progress_text(), "(39/39)");
    EXPECT_TRUE(pump_until([&] { return sandbox.boxes.seen.size() >= 2; }, 10000)) << boxes_text() << log.text();
    pump_events(300);
    ASSERT_EQ(sandbox.boxes.seen.size(), 2u) << boxes_text();
    EXPECT_EQ(sandbox.boxes.seen[0].title, "Achievement unlocked");
    EXPECT_EQ(sandbox.boxes.seen[1].title, "Gold insignia unlocked");
    EXPECT_TRUE(app().get_current_achievements_progress()["rewards"]["gold_insignia_unlocked"].get<bool>());
    EXPECT_EQ(log.text().find("Achievements gold insignia unlocked"), log.text().rfind("Achievements gold insignia unlocked"));
    EXPECT_FALSE(app().sync_achievements_gold_insignia_if_needed());
    // Saved: a restart finds the insignia and announces it no more.
    sandbox.boxes.seen.clear();
    start_program();
    pump_events(1500);
    EXPECT_TRUE(app().get_current_achievements_progress()["rewards"]["gold_insignia_unlocked"].get<bool>());
    EXPECT_TRUE(sandbox.boxes.seen.empty()) << boxes_text();
}

}  // namespace test_achievements_road
