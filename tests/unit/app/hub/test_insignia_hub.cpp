// Insignia on a real application object: each flag read from the modes' progress records and
// the grants as they stand in memory, the academy graduation tier from the diploma lesson's
// stored result, the gold gate and the preset it names, and the announcements: a celebration
// box at once for academy, high stakes and knockout, the achievements queue for achievements,
// nothing for an unknown slot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/app_sandbox.h"
#include "services/modes/academy/catalogue.h"
#include "services/profile/insignia.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using namespace quelvar::testing::app;

// Drives the insignia queries and announcements by writing the application's in-memory state and
// asking again, with no restart in between. The fixture loads this catalogue of one race lesson
// and two finalize lessons; its helper stores academy records through the application's own
// setter, while the other tests assign progress and grants straight into their fields.
// Announcements need the event loop, so that test pumps events until the expected boxes have been
// collected. The last test asks the announcement rule directly and needs no application.
const ordered_json kCatalogue = {{"lessons",
                                  {{{"lesson_id", "lesson_01"}, {"lesson_type", "academy_race"}},
                                   {{"lesson_id", " lesson_diploma "}, {"lesson_type", " Academy_Finalize "}},
                                   {{"lesson_id", "lesson_other_diploma"}, {"lesson_type", "academy_finalize"}}}}};

// Shared by the tests that need a started hub. A GoogleTest fixture is built anew for each test,
// so state assigned in one test does not reach the next; the cases inside one test do share it.
class InsigniaHub : public HubTest {
protected:
    // The assets go in before the start, and the catalogue is assigned after it, because app()
    // needs the hub and the assignment must replace whatever the start loaded.
    void SetUp() override {
        sandbox.use_shipped_assets({"localization.json"});
        sandbox.start_hub();
        // Loaded as every catalogue is: normalised.
        app().data.academy_lessons = quelvar::academy::normalize_academy_lessons_document(kCatalogue);
    }

    // A null insignia leaves the key out of the record altogether, which is a different input from
    // one holding endpoint_sent false. Passing null for the first two stores JSON null in place of
    // the lists.
    void academy(ordered_json completed, ordered_json results, ordered_json insignia = nullptr) {
        ordered_json record = {{"completed_lesson_ids", std::move(completed)}, {"lesson_results", std::move(results)}};
        if (!insignia.is_null()) record["insignia"] = std::move(insignia);
        // Stored as the academy stores it, normalised against the catalogue.
        app().set_current_academy_progress(record);
    }
    // Builds the "title | message" form in which the sandbox collects boxes, using the
    // application's own translations so that the expectations follow the active language.
    std::string box_text(const std::string& title_key, const std::string& message_key) {
        return app().tr(title_key) + " | " + app().tr(message_key);
    }
};

// The tier needs three things at once: a finalize lesson in the catalogue, its id among the
// completed ones, and a usable star count in its result.
TEST_F(InsigniaHub, GraduationTierComesFromTheCompletedDiplomaResult) {
    struct Case {
        const char* name;
        ordered_json completed;
        ordered_json results;
        int tier;
    };
    // The leading space is deliberate input: the catalogue's " lesson_diploma ", this "
    // lesson_diploma" and the result key "lesson_diploma" must all meet as one id.
    const ordered_json done = {"lesson_01", " lesson_diploma"};
    // Stars are held to 0 through 3: 5 gives 3, -1 gives 0, and the text " 3 " is read as 3. The
    // catalogue lists lesson_diploma before lesson_other_diploma, so three stars on the second one
    // still give tier 0.
    const std::vector<Case> cases = {
        {"two stars", done, {{"lesson_diploma", {{"star_count", 2}}}}, 2},
        {"five stars clamp to three", done, {{"lesson_diploma", {{"star_count", 5}}}}, 3},
        {"negative stars are none", done, {{"lesson_diploma", {{"star_count", -1}}}}, 0},
        {"stars as text", done, {{"lesson_diploma", {{"star_count", " 3 "}}}}, 3},
        {"empty stars", done, {{"lesson_diploma", {{"star_count", ""}}}}, 0},
        {"no stars", done, {{"lesson_diploma", ordered_json::object()}}, 0},
        {"no result", done, ordered_json::object(), 0},
        {"result that is no record", done, {{"lesson_diploma", 3}}, 0},
        {"result without completion", {"lesson_01"}, {{"lesson_diploma", {{"star_count", 3}}}}, 0},
        {"the later diploma lesson does not count",
         {"lesson_other_diploma"},
         {{"lesson_other_diploma", {{"star_count", 3}}}},
         0},
        {"no progress lists", nullptr, nullptr, 0},
    };
    // Each case stores a whole record, completion and results together, since the same hub serves
    // the entire table.
    for (const Case& c : cases) {
        academy(c.completed, c.results);
        EXPECT_EQ(app().get_profile_academy_graduation_tier(), c.tier) << c.name;
    }
}

// Any one of three routes is enough for gold: three stars, the endpoint_sent flag in the insignia
// progress, or the grant.
TEST_F(InsigniaHub, AcademyGoldByTierInsigniaProgressOrGrants) {
    const ordered_json done = {"lesson_diploma"};
    // Two stars with no insignia record is the baseline that must not give gold, so the next step
    // can be put down to endpoint_sent alone.
    academy(done, {{"lesson_diploma", {{"star_count", 2}}}});
    EXPECT_FALSE(app().has_profile_academy_gold());
    academy(done, {{"lesson_diploma", {{"star_count", 2}}}}, {{"endpoint_sent", true}});
    EXPECT_TRUE(app().has_profile_academy_gold());
    // The flag gives gold without lifting the tier, which still reports the two stars.
    EXPECT_EQ(app().get_profile_academy_graduation_tier(), 2);
    // Here the flag is explicitly false, so the three stars carry the gold by themselves.
    academy(done, {{"lesson_diploma", {{"star_count", 3}}}}, {{"endpoint_sent", false}});
    EXPECT_TRUE(app().has_profile_academy_gold());

    // No diploma lesson at all: gold only through the insignia progress or the grants.
    app().data.academy_lessons = ordered_json::object();
    // The same three stars now count for nothing, because there is no finalize lesson for the
    // result to belong to; endpoint_sent 0 reads as false.
    academy(done, {{"lesson_diploma", {{"star_count", 3}}}}, {{"endpoint_sent", 0}});
    EXPECT_EQ(app().get_profile_academy_graduation_tier(), 0);
    EXPECT_FALSE(app().has_profile_academy_gold());
    app().data.local_grants = {{"academy_gold_earned", true}};
    EXPECT_TRUE(app().has_profile_academy_gold());
    // Grants may be JSON null, which must read as no grant; gold falls away again, so the answer
    // is not remembered from the call before.
    app().data.local_grants = nullptr;
    EXPECT_FALSE(app().has_profile_academy_gold());
    // A diploma lesson with an empty id.
    app().data.academy_lessons = {{"lessons", {{{"lesson_id", "  "}, {"lesson_type", "academy_finalize"}}}}};
    // Completion and result both sit under the empty id, so a lookup by the trimmed "  " would
    // find three stars. Tier 0 shows that a blank id does not identify a diploma.
    academy({""}, {{"", {{"star_count", 3}}}});
    EXPECT_EQ(app().get_profile_academy_graduation_tier(), 0);
}

// All five flags are asked in every case, so a row that sets one field also proves that the other
// four do not react to it.
TEST_F(InsigniaHub, LayerAndRewardFlagsReadTheirOwnFieldOnly) {
    struct Case {
        const char* name;
        ordered_json knockout;
        ordered_json high_stakes;
        ordered_json achievements;
        // Expected answers, in the same order as the five checks in the loop; the rows list them
        // by position.
        bool ko_silver, ko_gold, hs_silver, hs_gold, ach_silver;
    };
    // An empty brace pair value-initialises an ordered_json to null, so {} means nothing stored,
    // just like the nullptr of the first row. Silver reads chip_unlocked in the silver layer and
    // gold reads gold_goal_reached in the gold layer, where 1 counts as true; a layer that is a
    // bare value reads as false.
    const std::vector<Case> cases = {
        {"nothing stored", nullptr, nullptr, nullptr, false, false, false, false, false},
        {"knockout silver chip", {{"silver", {{"chip_unlocked", true}}}}, {}, {}, true, false, false, false, false},
        {"knockout gold goal", {{"gold", {{"gold_goal_reached", 1}}}}, {}, {}, false, true, false, false, false},
        {"a gold chip is not the gold goal",
         {{"gold", {{"chip_unlocked", true}}}},
         {},
         {},
         false,
         false,
         false,
         false,
         false},
        {"high-stakes silver chip", {}, {{"silver", {{"chip_unlocked", true}}}}, {}, false, false, true, false, false},
        {"high-stakes gold goal", {}, {{"gold", {{"gold_goal_reached", true}}}}, {}, false, false, false, true, false},
        {"layers that are no records",
         {{"silver", true}},
         {{"silver", "chip_unlocked"}},
         {{"rewards", true}},
         false,
         false,
         false,
         false,
         false},
        {"achievements silver",
         {},
         {},
         {{"rewards", {{"silver_insignia_unlocked", true}}}},
         false,
         false,
         false,
         false,
         true},
        {"achievements gold alone",
         {},
         {},
         {{"rewards", {{"gold_insignia_unlocked", true}}}},
         false,
         false,
         false,
         false,
         false},
    };
    for (const Case& c : cases) {
        // All three records are overwritten for each case, otherwise a flag set by an earlier row
        // would leak into a later one.
        app().progress.knockout_progress = c.knockout;
        app().progress.high_stakes_progress = c.high_stakes;
        app().progress.achievements_progress = c.achievements;
        EXPECT_EQ(app().get_profile_knockout_silver_unlocked(), c.ko_silver) << c.name;
        EXPECT_EQ(app().get_profile_knockout_gold_unlocked(), c.ko_gold) << c.name;
        EXPECT_EQ(app().get_profile_high_stakes_silver_unlocked(), c.hs_silver) << c.name;
        EXPECT_EQ(app().get_profile_high_stakes_gold_unlocked(), c.hs_gold) << c.name;
        EXPECT_EQ(app().get_profile_achievements_silver_unlocked(), c.ach_silver) << c.name;
    }
}

// High stakes starts with its silver chip and knockout without, so the mode alone decides whether
// a preset comes back.
TEST_F(InsigniaHub, GoldSourcePresetFollowsTheModesSilverChip) {
    app().progress.high_stakes_progress = {{"silver", {{"chip_unlocked", true}}}};
    app().progress.knockout_progress = {{"silver", {{"chip_unlocked", false}}}};
    struct Case {
        const char* mode;
        const char* preset;
        std::optional<std::string> expected;
    };
    // Mode and preset are trimmed, and the mode's case is ignored. Beginner and amateur name
    // themselves, while "legend" and an empty preset fall to "pro". The last three rows are empty
    // because the knockout chip is locked.
    const std::vector<Case> cases = {
        {" HIGH_Stakes ", "beginner", "beginner"},
        {"high_stakes", "amateur", "amateur"},
        {"high_stakes", "legend", "pro"},
        {"high_stakes", " pro", "pro"},
        {"high_stakes", "", "pro"},
        {"knockout", "beginner", std::nullopt},
        {"academy", "pro", std::nullopt},
        {"", "pro", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app().gold_unlock_source_preset(c.mode, c.preset), c.expected) << c.mode << "/" << c.preset;
        // The yes-or-no query must agree with whether a source preset exists.
        EXPECT_EQ(app().is_gold_unlocked_for_preset(c.mode, c.preset), c.expected.has_value()) << c.mode;
    }
    // Any mode other than high stakes reads the knockout layer.
    app().progress.knockout_progress = {{"silver", {{"chip_unlocked", true}}}};
    // The chips swap sides here: knockout is open and high stakes is empty, so high stakes must
    // now refuse a preset it granted above.
    app().progress.high_stakes_progress = ordered_json::object();
    EXPECT_EQ(app().gold_unlock_source_preset("academy", "amateur"), "amateur");
    EXPECT_FALSE(app().gold_unlock_source_preset("high_stakes", "amateur"));
}

// Six calls give four boxes: knockout is shown twice because boxes shown at once are not
// deduplicated, and "tournament" and the empty slot give none.
TEST_F(InsigniaHub, AnnouncementsShowABoxOrQueueTheAchievementsInsignia) {
    app().show_silver_insignia_unlocked_message(" Knockout ");
    app().show_silver_insignia_unlocked_message("knockout");
    app().show_gold_insignia_unlocked_message("academy");
    app().show_gold_insignia_unlocked_message("high_stakes");
    app().show_silver_insignia_unlocked_message("tournament");
    app().show_gold_insignia_unlocked_message("");
    pump_until([&] { return boxes().size() >= 4; }, 3000);
    // The wait ends at the fourth box; pumping on gives an unwanted fifth one time to appear
    // before the exact comparison.
    pump_events(50);
    EXPECT_EQ(boxes(), (std::vector<std::string>{
                         box_text("silver_insignia_unlocked_title", "silver_insignia_unlocked_knockout_message"),
                         box_text("silver_insignia_unlocked_title", "silver_insignia_unlocked_knockout_message"),
                         box_text("gold_insignia_unlocked_title", "gold_insignia_unlocked_academy_message"),
                         box_text("gold_insignia_unlocked_title", "gold_insignia_unlocked_high_stakes_message"),
                     }));
    EXPECT_TRUE(app().achievement_notifications.pending_achievement_notifications.empty());

    LogCapture log;
    // Dropping the first four boxes lets the next wait count from zero.
    sandbox.boxes.clear();
    app().show_gold_insignia_unlocked_message("  ACHIEVEMENTS ");
    app().show_gold_insignia_unlocked_message("achievements");
    app().show_silver_insignia_unlocked_message("achievements");
    // The achievements' own insignia go through their queue, once per key, and its flush shows
    // them while nothing else is on screen.
    pump_until([&] { return boxes().size() >= 2; }, 3000);
    pump_events(50);
    EXPECT_EQ(boxes(), (std::vector<std::string>{
                         box_text("gold_insignia_unlocked_title", "gold_insignia_unlocked_achievements_message"),
                         box_text("silver_insignia_unlocked_title", "silver_insignia_unlocked_achievements_message"),
                     }));
    EXPECT_TRUE(app().achievement_notifications.pending_achievement_notifications.empty());
    // Three calls, two entries: "  ACHIEVEMENTS " and "achievements" come to the same gold key,
    // and the second is dropped.
    EXPECT_EQ(log.count("Achievement notifications queue: enqueued notification_key="), 2u);
    // A size of 2 when silver is added means gold was still waiting, so the calls return before
    // the queue is flushed.
    EXPECT_TRUE(log.contains("enqueued notification_key=insignia:silver:achievements | queue_size=2"));
}

TEST(InsigniaRules, AnnouncementKeysBySlotAndTier) {
    using quelvar::profile::insignia_announcement;
    // Walks every tier and slot pair, so a slot added to the list is checked too; gold with
    // academy, for example, must give "gold_insignia_unlocked_academy_message".
    for (const std::string_view slot : quelvar::profile::INSIGNIA_SLOTS) {
        for (const std::string_view tier : quelvar::profile::INSIGNIA_TIERS) {
            const auto announcement = insignia_announcement(tier, slot);
            ASSERT_TRUE(announcement) << slot;
            EXPECT_EQ(announcement->title_key, std::string(tier) + "_insignia_unlocked_title");
            EXPECT_EQ(announcement->message_key,
                      std::string(tier) + "_insignia_unlocked_" + std::string(slot) + "_message");
            EXPECT_EQ(announcement->queued, slot == "achievements");
        }
    }
    // Unknown tiers and slots give no announcement, and "academy gold" shows that a slot must
    // match whole, not by its beginning.
    EXPECT_FALSE(insignia_announcement("bronze", "academy"));
    EXPECT_FALSE(insignia_announcement("gold", "tournament"));
    EXPECT_FALSE(insignia_announcement("gold", "academy gold"));
}

}  // namespace
