// The achievements on the hub over the sandbox: the definitions file a start reads (and never
// writes), the statistics a stage feeds, the queue's blockers with
// its one retry, a popup that fails to show, the selection that always saves, Go-to with a refused switch, and a
// developer shortcut's popup.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <tuple>


#include "core/build_paths.h"
#include "fixtures/app_sandbox.h"
#include "ui/foundation/messagebox.h"

namespace test_achievements_hub {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using namespace quelvar::testing::app;
using quelvar::testing::read_file;
using quelvar::testing::write_file;

// SetUp lays out the files but does not start the hub, so that a test can first replace the
// definitions or set a flag and then call start().
class AchievementsHub : public HubTest {
protected:
    void SetUp() override {
        sandbox.use_shipped_assets(
            {"balance_settings.json", "localization.json", "academy_lessons.json", "achievements.json"});
    }
    // The profile is written before the hub starts so that the start finds it. The mode is then
    // set straight in the state, without a mode switch, and the Go-to test relies on it as its
    // starting point.
    void start() {
        // The overlay set up on an earlier day: no set-up gate holds the mode switch.
        write_file(sandbox.cfg.get_local_profile_path(), ordered_json({{"overlay_setup_completed", true}}).dump());
        sandbox.start_hub();
        app().tournament.main_menu_mode = "achievements";
    }
    fs::path definitions() const { return sandbox.assets / "achievements.json"; }
    ordered_json stats() { return app().get_current_achievements_local_stats(); }
    // Counts the boxes seen so far by their exact title, adding each comparison as 0 or 1. Boxes
    // with another title do not disturb the popup tests.
    std::size_t popups() const {
        std::size_t n = 0;
        for (const auto& box : sandbox.boxes.seen) n += box.title == "Achievement unlocked";
        return n;
    }

    // A member is built before SetUp and start() run, so the lines logged during the hub's start
    // are captured too.
    LogCapture log;
};

TEST_F(AchievementsHub, StartReadsTheShippedDefinitionsAndWritesNothing) {
    // Read before the start, so the comparison below covers whatever the start might do to the
    // file, byte for byte.
    const std::string before = read_file(definitions());
    start();
    EXPECT_EQ(app().get_authored_achievement_ids().size(), 13u);
    EXPECT_EQ(read_file(definitions()), before);
    // A file of this name beside the definitions would show that a replacement had at least been
    // begun.
    EXPECT_FALSE(fs::exists(definitions().string() + ".tmp"));
    // 13 achievements at three stars each make 39.
    EXPECT_EQ(app().get_achievements_menu_progress_text(), "(0/39)");
    EXPECT_EQ(app().get_achievement_title("gambler"), "Gambler");
    EXPECT_EQ(app().get_achievement_tier_texts("gambler")[0], "50,000 credits");
    EXPECT_EQ(app().get_achievement_current_progress_text("lucky_dog"), "Current progress: 0");
}

TEST_F(AchievementsHub, DefinitionsThatDoNotParseAreNeverWrittenOver) {
    // The first text is the shipped file behind a UTF-8 byte order mark, the second a list holding
    // nothing but a comma. Both strings are built before the loop begins, so the first still comes
    // from the intact file and not from one the loop has overwritten.
    for (const std::string& broken :
         {std::string("\xEF\xBB\xBF") + read_file(definitions()), std::string("{\"achievements\": [,]}")}) {
        write_file(definitions(), broken);
        start();
        EXPECT_TRUE(app().get_authored_achievement_ids().empty());
        EXPECT_EQ(read_file(definitions()), broken) << "the player's typo is kept for mending";
        EXPECT_NE(log.text().find("Failed to load achievements config, using defaults: "), std::string::npos);
        // The defaults hold no achievements, so even the total is 0 and not 39.
        EXPECT_EQ(app().get_achievements_menu_progress_text(), "(0/0)");
    }
}

TEST_F(AchievementsHub, DefinitionsInAnotherLayoutAreReadInMemoryAndLeftAsTheyStand) {
    // The id has blanks and a capital, and the hub is to know it as "gambler". The tidying happens
    // in memory: the file must still hold " Gambler " afterwards.
    const std::string other_layout =
        "{\"version\": 3, \"achievements\": [{\"achievement_id\": \" Gambler \", \"title\": \"G\"}]}";
    write_file(definitions(), other_layout);
    start();
    EXPECT_EQ(app().get_authored_achievement_ids(), std::vector<std::string>{"gambler"});
    EXPECT_EQ(read_file(definitions()), other_layout) << "the install's file is never written";
    fs::remove(definitions());
    // Loading is called directly, as the hub is already running. With the file gone it returns a
    // document whose list is empty, and it must not create the file to get there.
    const ordered_json document = app().load_achievements_document();
    EXPECT_FALSE(fs::exists(definitions())) << "a missing file is not created in the install";
    EXPECT_TRUE(document["achievements"].empty());
}

TEST_F(AchievementsHub, SnowyNightStageCreditsBothCountersAndAnEarlyWin) {
    start();
    // One stage that meets both conditions: snow counts towards the rain counter and 23:00 towards
    // the night counter, so the same 12 points are credited to each in full.
    app().tournament.current_selection = {
        {"weather", {{"Type", "weather"}, {"ID", "snowy"}, {"Name", "Snow"}, {"Weather_Type", "9"}}}, {"sun", "23:00"}};
    app().credit_condition_tournament_points(12);
    // The preset is trimmed and put in lower case before it becomes a key, so the win is found
    // under "amateur".
    app().add_achievement_early_win(" AMATEUR ");
    EXPECT_EQ(stats()["rain_tournament_points_earned"], 12);
    EXPECT_EQ(stats()["night_tournament_points_earned"], 12);
    EXPECT_EQ(stats()["early_wins_by_preset"]["amateur"], 1);
    // Zero points leave the counter at 12.
    app().credit_condition_tournament_points(0);
    EXPECT_EQ(stats()["rain_tournament_points_earned"], 12);
}

TEST_F(AchievementsHub, BlockedQueueKeepsOneRetryAndShowsWhenFree) {
    start();
    // Holds every flush back until the test clears it.
    app().launch.pending_stage_start = true;
    app().queue_achievement_notifications({{{"achievement_id", "gambler"}, {"title", "Gambler"}, {"stars", 1}}});
    // Three attempts while blocked must neither lose the notification nor queue it again: the log
    // line below still counts one entry.
    for (int i = 0; i < 3; ++i) app().flush_achievement_notifications_if_safe();
    EXPECT_TRUE(app().achievement_notifications.achievement_notification_retry_scheduled);
    EXPECT_NE(
        log.text().find("Achievement notifications flush: postponed | blockers=pending_stage_start | queue_size=1"),
        std::string::npos);
    // Time for events to run while the blocker still stands; the notification must go on waiting.
    pump_events(300);
    EXPECT_EQ(popups(), 0u);
    app().launch.pending_stage_start = false;
    // The test calls no flush after clearing the blocker, so the popup can come only from the
    // retry already scheduled.
    EXPECT_TRUE(pump_until([&] { return popups() == 1; }, 5000)) << boxes().size();
    EXPECT_FALSE(app().achievement_notifications.achievement_notification_retry_scheduled);
    // The tier is recorded as announced once its popup has been shown: one star gives the list
    // [1].
    EXPECT_EQ(app().get_current_achievements_progress()["achievements"]["gambler"]["notified_star_tiers"],
              ordered_json({1}));
}

TEST_F(AchievementsHub, APopupThatFailsToShowIsDroppedAndTheNextOneStillFollows) {
    start();
    int shows = 0;
    // Takes the place of the real popup. The count lives in the test and is captured by reference:
    // the first call throws, the later ones show the real celebration box.
    app().achievement_notifications.show_popup = [&shows](const std::string& title, const std::string& message) {
        if (++shows == 1) throw std::runtime_error("the box could not be built");
        std::ignore = quelvar::ui::showcelebration(title, message);
    };
    // Placed straight into the queue, so that no producer schedules a flush: only the failed
    // popup's own flush can bring the second one on. The flush runs on the test's stack, so a
    // failure that escaped it would fail this test rather than pass through the event loop.
    app().achievement_notifications.pending_achievement_notifications = {
        {{"achievement_id", "gambler"}, {"title", "Gambler"}, {"stars", 1}},
        {{"achievement_id", "lucky_dog"}, {"title", "Lucky Dog"}, {"stars", 1}}};
    app().flush_achievement_notifications_if_safe();
    // Left up after the throw, the flag would say that a popup is still open when none is.
    EXPECT_FALSE(app().achievement_notifications.achievement_notification_popup_active);
    EXPECT_NE(log.text().find("Achievement notifications flush: dropped {\"achievement_id\":\"gambler\""),
              std::string::npos)
        << log.text();
    EXPECT_NE(log.text().find("| error=the box could not be built"), std::string::npos);
    // The failed attempt built no box, so a count of 1 is the second notification's popup.
    EXPECT_TRUE(pump_until([&] { return popups() == 1; }, 5000)) << boxes().size();
    EXPECT_NE(sandbox.boxes.seen.back().message.find("Lucky Dog"), std::string::npos);
    EXPECT_TRUE(app().achievement_notifications.pending_achievement_notifications.empty());
    const ordered_json entries = app().get_current_achievements_progress()["achievements"];
    // An achievement without a stored entry reads as an empty list. The contains() check has to
    // come first, because operator[] on a const json object requires the key to exist.
    const auto notified = [&entries](const char* id) {
        return entries.contains(id) ? entries[id].value("notified_star_tiers", ordered_json::array())
                                    : ordered_json::array();
    };
    EXPECT_EQ(notified("gambler"), ordered_json::array()) << "a popup never seen records nothing";
    EXPECT_EQ(notified("lucky_dog"), ordered_json({1}));
}

TEST_F(AchievementsHub, SelectionAlwaysSavesAndAnUnknownIdSelectsTheFirst) {
    start();
    const fs::path save = sandbox.cfg.get_progress_file_path();
    // The id is matched after trimming and lowering its case.
    app().set_current_achievements_selected_id(" TOP_STEP ");
    EXPECT_EQ(app().get_current_achievements_selected_id(), "top_step");
    ASSERT_TRUE(fs::exists(save));
    // With the file removed, its return after the next call proves a save, although the id
    // selected is the same as before.
    fs::remove(save);
    app().set_current_achievements_selected_id("top_step");
    EXPECT_TRUE(fs::exists(save)) << "saved also when nothing changed";
    // No definition has this id, so the selection falls to the first one, academy_graduate.
    app().set_current_achievements_selected_id("champion");
    EXPECT_EQ(app().progress.achievements_selected_id, "academy_graduate");
}

TEST_F(AchievementsHub, GoToAppliesOnlyAfterTheSwitchTookPlace) {
    start();
    const std::int64_t lesson_before = app().get_current_academy_lesson_index();
    app().set_current_achievements_selected_id("academy_graduate");
    app().tournament.spin_animation_active = true;  // the switch is refused while a spin runs
    // The refused switch must hold back the lesson as well as the mode; otherwise the academy
    // would later open on a lesson the player had not gone to.
    app().go_to_achievement_target();
    EXPECT_EQ(app().tournament.main_menu_mode, "achievements");
    EXPECT_EQ(app().get_current_academy_lesson_index(), lesson_before);
    app().tournament.spin_animation_active = false;
    app().go_to_achievement_target();
    EXPECT_EQ(app().tournament.main_menu_mode, "academy");
    // The target is asked for after the jump and compared by index and by id, so the two must name
    // the same lesson.
    const ordered_json nav = app().get_achievement_target_navigation("academy_graduate");
    ASSERT_TRUE(nav.is_object());
    EXPECT_EQ(app().get_current_academy_lesson_index(), nav["lesson_index"].get<std::int64_t>());
    EXPECT_EQ(nav["lesson_id"], app().get_current_academy_lesson_id());
    // The other targets carry no lesson: gambler names a layer within its mode, and coop_party
    // sets a flag for the tournament.
    EXPECT_EQ(app().get_achievement_target_navigation("gambler"),
              ordered_json({{"mode", "high_stakes"}, {"layer", "silver"}}));
    EXPECT_EQ(app().get_achievement_target_navigation("coop_party"),
              ordered_json({{"mode", "tournament"}, {"coop", true}}));
}

TEST_F(AchievementsHub, DeveloperShortcutTwiceEarnsTheFirstStarAndItsPopup) {
    sandbox.cfg.DEV_TOOLS_ENABLED = true;
    start();
    // Each call counts as one early victory. The first star needs two, so the popup follows the
    // second call.
    app().apply_greased_lightning_victory_cheat();
    app().apply_greased_lightning_victory_cheat();
    EXPECT_EQ(stats()["early_wins_count"], 2);
    EXPECT_EQ(app().get_achievement_star_count("greased_lightning"), 1);
    EXPECT_TRUE(pump_until([&] { return popups() == 1; }, 5000));
    EXPECT_NE(sandbox.boxes.seen.back().message.find("Fast as Lightning"), std::string::npos);
    EXPECT_NE(log.text().find("Greased Lightning cheat applied: +1 early victory"), std::string::npos);
    app().apply_tournament_mode_points_cheat("knockout");
    EXPECT_NE(log.text().find("Tournament knockout points cheat applied: +100"), std::string::npos);
}

}  // namespace test_achievements_hub
