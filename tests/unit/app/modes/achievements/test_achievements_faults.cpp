// The achievements' silver insignia on the hub over the shipped definitions: it unlocks when the
// last achievement without a star earns its first by play, is saved and announced once, and a
// later run leaves the career as it was.
#include <gtest/gtest.h>

#include <string>

#include "fixtures/app_sandbox.h"

namespace test_achievements_faults {

using nlohmann::ordered_json;
using namespace quelvar::testing::app;
using quelvar::testing::write_file;

class AchievementsFault : public HubTest {
protected:
    void SetUp() override {
        sandbox.use_shipped_assets(
            {"balance_settings.json", "localization.json", "academy_lessons.json", "achievements.json"});
        write_file(sandbox.cfg.get_local_profile_path(), ordered_json({{"overlay_setup_completed", true}}).dump());
        sandbox.start_hub();
    }
    std::size_t silver_boxes() const {
        std::size_t n = 0;
        for (const auto& box : sandbox.boxes.seen) {
            n += box.line() == "Silver insignia unlocked | You earned the silver Achievements insignia. It now shows on "
                               "your profile.";
        }
        return n;
    }
    bool saved_silver() {
        return sandbox.saved_career()["achievements_progress"]["rewards"].value("silver_insignia_unlocked", false);
    }
};

TEST_F(AchievementsFault, TheSilverInsigniaUnlocksOnceWithTheLastFirstStar) {
    // Every achievement but two holds its first star, already announced.
    ordered_json record = app().get_current_achievements_progress();
    for (const std::string& id : app().get_authored_achievement_ids()) {
        if (id == "greased_lightning" || id == "academy_graduate") continue;
        record["achievements"][id] = {{"stars", 1}, {"notified_star_tiers", {1}}};
    }
    app().set_current_achievements_progress(record);
    app().save_tournament();
    // The academy's star follows the lessons: every lesson passed gives it.
    for (int i = 1; i <= 9; ++i) app().mark_academy_lesson_completed("lesson_0" + std::to_string(i), 3);
    ASSERT_GE(app().get_achievement_star_count("academy_graduate"), 1);
    EXPECT_FALSE(app().get_profile_achievements_silver_unlocked()) << "one achievement still has no star";
    EXPECT_FALSE(saved_silver());

    // Two early wins: the last achievement's first star, and with it the silver layer.
    app().add_achievement_early_win("pro");
    EXPECT_FALSE(app().get_profile_achievements_silver_unlocked());
    app().add_achievement_early_win("pro");
    EXPECT_EQ(app().get_achievement_star_count("greased_lightning"), 1);
    EXPECT_TRUE(app().get_profile_achievements_silver_unlocked());
    EXPECT_TRUE(saved_silver());
    ASSERT_TRUE(pump_until([&] { return silver_boxes() == 1; }, 10000)) << ::testing::PrintToString(boxes());

    // Once is all: a later run saves nothing and announces nothing.
    pump_events(300);
    const std::string career = sandbox.career_bytes();
    EXPECT_FALSE(app().sync_achievements_silver_reward_layer(true));
    std::ignore = app().sync_all_achievement_progress(true);
    pump_events(300);
    EXPECT_EQ(sandbox.career_bytes(), career);
    EXPECT_EQ(silver_boxes(), 1u);
}

}  // namespace test_achievements_faults
