// What one statistics store reads of the achievements is what the hub holds at that moment: a
// record written in the middle of the store reads back exactly as a fresh normalization gives it
// (down to 1 against 1.0), a store's own write is seen by its next read, and changed definitions
// count from the next store on.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/modes/achievements/backfill_pin.h"
#include "fixtures/app_sandbox.h"

namespace test_achievement_reads {

using nlohmann::ordered_json;
using namespace quelvar::testing::app;

// gtest builds a new fixture for each test, so the hub starts from a fresh sandbox every time and
// no stars or counters carry over. The shipped definitions set the thresholds that the star counts
// below depend on.
class AchievementReads : public HubTest {
protected:
    void SetUp() override {
        sandbox.use_shipped_assets({"balance_settings.json", "localization.json", "academy_lessons.json", "achievements.json"});
        sandbox.start_hub();
    }
    // A record the player could have stored: one entry with a key of its own, a counter as text.
    ordered_json stored_record() {
        // Starting from the hub's own record keeps the fields that the edits below do not name, so
        // a case differs from its base just where it says so.
        ordered_json record = app().get_current_achievements_progress();
        record["achievements"]["rain_master"] = {{"stars", 1}, {"notified_star_tiers", {1}}, {"seen", 1}};
        record["achievements"]["gentleman"] = {{"stars", 2}, {"notified_star_tiers", {1, 2}}};
        record["local_stats"]["rain_tournament_points_earned"] = 30;
        return record;
    }
};

// One case of the test below: `change` edits a copy of the base record, and that copy is written
// while the pin is alive.
struct MidStoreWrite {
    const char* what;
    std::function<void(ordered_json&)> change;
    // An integer 1 by default, so that the 1.0 case changes the number's type but not its value.
    // The -0.0 case sets 0.0 here for the same reason: the two compare equal, and just the sign in
    // the dumped text tells them apart.
    ordered_json seen_before = 1;  // the entry's own key before the write
};

TEST_F(AchievementReads, ARecordWrittenDuringAStoreReadsAsAFreshNormalizationGivesIt) {
    // The two "kept key" cases are the hard ones: 1 == 1.0 and 0.0 == -0.0 hold for json values,
    // so a check by equality would take the changed record for the old one. The others change a
    // value's type, range, order or spelling, or the shape of the whole record.
    const MidStoreWrite writes[] = {
        {"stars raised", [](ordered_json& r) { r["achievements"]["rain_master"]["stars"] = 3; }},
        {"a kept key turned from 1 to 1.0", [](ordered_json& r) { r["achievements"]["rain_master"]["seen"] = 1.0; }},
        {"a kept key turned from 0.0 to -0.0", [](ordered_json& r) { r["achievements"]["rain_master"]["seen"] = -0.0; }, 0.0},
        {"a counter stored as text", [](ordered_json& r) { r["local_stats"]["rain_tournament_points_earned"] = " 7 "; }},
        {"a counter below zero", [](ordered_json& r) { r["local_stats"]["night_tournament_points_earned"] = -4; }},
        {"the entries in another order",
         [](ordered_json& r) {
             // ordered_json keeps keys in the order of insertion, so a new object is needed:
             // assigning to the existing keys would leave them where they were.
             ordered_json swapped = ordered_json::object();
             swapped["gentleman"] = r["achievements"]["gentleman"];
             swapped["rain_master"] = r["achievements"]["rain_master"];
             r["achievements"] = swapped;
         }},
        {"an entry under capitals", [](ordered_json& r) { r["achievements"][" GAMBLER "] = {{"stars", 2}}; }},
        {"the rewards as numbers", [](ordered_json& r) { r["rewards"]["silver_insignia_unlocked"] = 1; }},
        {"the whole record replaced by a list", [](ordered_json& r) { r = ordered_json::array(); }},
    };
    for (const MidStoreWrite& write : writes) {
        SCOPED_TRACE(write.what);
        ordered_json base = stored_record();
        base["achievements"]["rain_master"]["seen"] = write.seen_before;
        // Set directly in the field and not through the setter, so the hub holds the raw record,
        // unnormalized.
        app().progress.achievements_progress = base;
        ordered_json changed = base;
        write.change(changed);
        // Declared outside the block because the texts have to outlive the pin, whose end is the
        // closing brace.
        std::string pinned_record, pinned_normalized, pinned_stats, pinned_stars;
        {
            const quelvar::app::AchievementBackfillPin pin(app());
            // This read comes from `base`, so anything kept for the length of the pin is now older
            // than the write that follows. Without it the reads below would have no earlier state
            // to be confused with.
            std::ignore = app().get_current_achievements_progress();  // the store's first read
            app().progress.achievements_progress = changed;
            // The results are kept as text because comparing json values would let 1 pass for 1.0.
            pinned_stats = app().get_current_achievements_local_stats().dump();
            pinned_stars = app().get_current_achievement_star_counts().dump();
            pinned_normalized = app().get_normalized_achievements_progress(changed).dump();
            pinned_record = app().get_current_achievements_progress().dump();
        }
        // The pin is gone here. Setting the field again makes the comparison reads start from the
        // same raw record as the pinned ones.
        app().progress.achievements_progress = changed;
        EXPECT_EQ(pinned_stats, app().get_current_achievements_local_stats().dump());
        EXPECT_EQ(pinned_stars, app().get_current_achievement_star_counts().dump());
        const std::string fresh = app().get_normalized_achievements_progress(changed).dump();
        EXPECT_EQ(pinned_normalized, fresh);
        EXPECT_EQ(pinned_record, fresh);
    }
}

TEST_F(AchievementReads, AStoreSeesItsOwnWriteAtItsNextRead) {
    // The pin lives to the end of the test, so every write and read below falls within one store.
    const quelvar::app::AchievementBackfillPin pin(app());
    ordered_json stats = app().get_current_achievements_local_stats();
    stats["rain_tournament_points_earned"] = 60;
    app().set_current_achievements_local_stats(stats);
    EXPECT_EQ(app().get_current_achievements_local_stats()["rain_tournament_points_earned"], 60);
    EXPECT_EQ(app().get_achievement_star_count("rain_master"), 2);
    // Two stars from rain_master at 60 points and none elsewhere, out of 39: the 13 shipped
    // achievements at three stars each.
    EXPECT_EQ(app().get_achievements_menu_progress_text(), "(2/39)");
    ordered_json record = app().get_current_achievements_progress();
    record["achievements"]["rain_master"]["stars"] = 0;
    app().set_current_achievements_progress(record);
    // The stars come from the stored entry and are not worked out again from the counter on
    // reading: the entry now says 0 although the 60 points still stand, as the next line checks.
    EXPECT_EQ(app().get_achievement_star_count("rain_master"), 0);
    EXPECT_EQ(app().get_current_achievements_progress()["local_stats"]["rain_tournament_points_earned"], 60);
}

TEST_F(AchievementReads, ChangedDefinitionsCountFromTheNextStoreOn) {
    app().add_achievement_local_stat("rain_tournament_points_earned", 5);
    EXPECT_EQ(app().get_achievement_star_count("rain_master"), 0);
    // The same achievements, rain_master now reached at 1, 2 and 3 points.
    ordered_json document = app().data.achievements_document;
    // The rows are taken by reference so that the new thresholds land in `document` itself.
    for (ordered_json& row : document["achievements"]) {
        if (row["achievement_id"] == "rain_master") row["rule"]["thresholds"] = {1, 2, 3};
    }
    app().data.achievements_document = document;
    // The counter goes from 5 to 6, past all three new thresholds, so this one point takes
    // rain_master from no star to three.
    app().add_achievement_local_stat("rain_tournament_points_earned", 1);
    EXPECT_EQ(app().get_achievement_star_count("rain_master"), 3);
    // Then only two achievements are left: the stored entries and the menu follow.
    ordered_json two = document;
    // Copying the document and emptying its list keeps the other top-level keys as they were.
    two["achievements"] = ordered_json::array();
    for (const ordered_json& row : document["achievements"]) {
        if (row["achievement_id"] == "rain_master" || row["achievement_id"] == "night_shift") {
            two["achievements"].push_back(row);
        }
    }
    app().data.achievements_document = two;
    app().add_achievement_local_stat("night_tournament_points_earned", 25);
    EXPECT_EQ(app().get_authored_achievement_ids(), (std::vector<std::string>{"rain_master", "night_shift"}));
    const ordered_json entries = app().get_current_achievements_progress()["achievements"];
    EXPECT_EQ(entries.size(), 2u) << entries.dump();
    // rain_master keeps its 3 stars and the 25 night points give night_shift 1, which makes 4; two
    // achievements of three stars each make 6.
    EXPECT_EQ(app().get_achievements_menu_progress_text(), "(4/6)");
}

}  // namespace test_achievement_reads
