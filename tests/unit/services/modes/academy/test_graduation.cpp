// The diploma's graduation tier and the reconciliation of bridge lesson stars, over the shipped
// catalogue.
#include <gtest/gtest.h>

#include <string>

#include "services/modes/academy/graduation.h"
#include "services/modes/academy/progress.h"
#include "unit/services/modes/academy/shipped_catalogue.h"

namespace {

namespace academy = quelvar::academy;
using nlohmann::ordered_json;
using quelvar::testing::shipped_academy_catalogue;

// The time is passed in as text, not read from a clock, so finished_at can be compared exactly.
const std::string kNow = "2026-12-19 08:00:00";

// Entry q becomes the stars of lesson q + 1. The fixed "lesson_0" prefix limits the list to nine
// entries: a tenth would be written as lesson_010. The record goes through the normaliser, so
// tests start from the form the program stores.
ordered_json with_stars(std::vector<int> stars, std::vector<std::string> completed = {}, int current = 0) {
    ordered_json counts = ordered_json::object();
    for (std::size_t q = 0; q < stars.size(); ++q) counts["lesson_0" + std::to_string(q + 1)] = stars[q];
    return academy::get_normalized_academy_progress(
        {{"lesson_star_counts", counts}, {"completed_lesson_ids", completed}, {"current_lesson_index", current}},
        shipped_academy_catalogue());
}

// Gives the diploma lesson as a bare id; the lessons to be counted come from the shipped
// catalogue.
ordered_json graduate(const ordered_json& progress) {
    return academy::evaluate_academy_finalize_lesson_result(shipped_academy_catalogue(), progress,
                                                            {{"lesson_id", "lesson_diploma"}}, kNow);
}

TEST(AcademyGraduation, Tiers) {
    // Tier t needs at least t stars on all nine lessons before the diploma, so the weakest lesson
    // decides. Eight lessons at 3 and one at 0 give tier 0, and a single 1 among the 3s holds the
    // tier at 1. The four counts are the lessons required, then those with at least one, two and
    // three stars.
    const struct { std::vector<int> stars; int tier; std::vector<bool> statuses; std::vector<int> counts; } cases[] = {
        {{3, 3, 3, 3, 3, 3, 3, 3, 0}, 0, {false, false, false}, {9, 8, 8, 8}},
        {{3, 3, 1, 3, 3, 3, 3, 3, 3}, 1, {true, false, false}, {9, 9, 8, 8}},
        {{2, 2, 2, 2, 2, 2, 2, 2, 2}, 2, {true, true, false}, {9, 9, 9, 0}},
        {{3, 3, 3, 3, 3, 3, 3, 3, 3}, 3, {true, true, true}, {9, 9, 9, 9}},
    };
    for (const auto& c : cases) {
        // No completed ids are passed, so the tiers rest on the star counts alone.
        const ordered_json r = graduate(with_stars(c.stars));
        EXPECT_EQ(r["star_count"], c.tier);
        EXPECT_EQ(r["goal_completed"], c.tier > 0);
        EXPECT_EQ(r["star_rule_statuses"], ordered_json(c.statuses));
        // The time is set only when a tier is reached; otherwise the field is present but empty.
        EXPECT_EQ(r["finished_at"], c.tier > 0 ? kNow : "");
        EXPECT_EQ(r["required_lessons_count"], c.counts[0]);
        EXPECT_EQ(r["completed_lessons_count"], c.counts[1]);
        EXPECT_EQ(r["two_star_lessons_count"], c.counts[2]);
        EXPECT_EQ(r["three_star_lessons_count"], c.counts[3]);
    }
    // A completed lesson at 0 stars is not completed for graduation.
    ordered_json zero = with_stars({1, 1, 1, 1, 1, 1, 1, 1, 1});
    // Written after normalising, so the evaluation meets this 0 as it stands. One lesson is enough
    // to bring the tier from 1 down to 0.
    zero["lesson_star_counts"]["lesson_05"] = 0;
    EXPECT_EQ(graduate(zero)["star_count"], 0);

    // With no lesson to require, "all lessons have enough stars" would hold trivially. The result
    // must still be tier 0, and it carries none of the count fields.
    const ordered_json only_diploma = {{"lessons", {{{"lesson_id", "d"}, {"lesson_type", "academy_finalize"}}}}};
    EXPECT_EQ(academy::evaluate_academy_finalize_lesson_result(only_diploma, {}, {{"lesson_id", "d"}}, kNow),
              ordered_json({{"reason", "ACADEMY_GRADUATION"}, {"goal_completed", false}, {"star_count", 0},
                            {"star_rule_statuses", {false, false, false}}, {"finished_at", ""}}));
    // The lesson has no id, so no stars can be found for it and the tier stays 0.
    const ordered_json blank_ids = {{"lessons", {{{"lesson_type", "academy_race"}}}}};
    const ordered_json r = academy::evaluate_academy_finalize_lesson_result(blank_ids, {}, {{"lesson_id", "d"}}, kNow);
    EXPECT_EQ(r["star_count"], 0);
    EXPECT_EQ(academy::evaluate_academy_finalize_lesson_result(shipped_academy_catalogue(), {}, "x", kNow),
              ordered_json::object());
}

// The goal follows from the stars, and one flag sets both failure marks, as for a lookup that
// could not be made.
ordered_json bridge_result(int stars, bool deferred = false) {
    return {{"reason", "EXTERNAL_PROGRESS"}, {"goal_completed", stars > 0}, {"star_count", stars},
            {"lookup_deferred", deferred}, {"server_unavailable", deferred}};
}

// The inputs of one reconciliation, filled by brace lists in the order of the fields. The callback
// answers with fresh whichever lesson it is asked about. It captures this, which holds for the
// temporaries below because they live until run has returned. An empty optional means there is no
// change to store.
struct Reconcile {
    ordered_json progress;
    std::string channel;
    ordered_json grants = ordered_json::object();
    ordered_json fresh;
    std::optional<ordered_json> run() const {
        return academy::reconcile_academy_bridge_progress(
            {shipped_academy_catalogue(), progress, channel, grants, [this](const ordered_json&) { return fresh; }});
    }
};

// lesson_09 (the bridge) unlocked, the player on lesson_01.
ordered_json bridge_unlocked(int bridge_stars, bool bridge_done, bool stored_result) {
    ordered_json progress = with_stars({3, 3, 3, 3, 3, 3, 3, 3, bridge_stars},
                                       {"lesson_01", "lesson_02", "lesson_03", "lesson_04", "lesson_05", "lesson_06",
                                        "lesson_07", "lesson_08"});
    // These edits come after normalising, so the normaliser cannot repair states the tests want,
    // such as a completed lesson without a stored result.
    if (bridge_done) progress["completed_lesson_ids"].push_back("lesson_09");
    // Zero stars means no entry at all here, not an entry holding 0.
    if (bridge_stars == 0) progress["lesson_star_counts"].erase("lesson_09");
    if (stored_result) progress["lesson_results"]["lesson_09"] = {{"reason", "EXTERNAL_PROGRESS"}, {"goal_completed", true},
                                                                  {"star_count", bridge_stars}};
    return progress;
}

TEST(AcademyReconcile, Matrix) {
    // No channel and the gold earned: nothing is read.
    EXPECT_FALSE((Reconcile{bridge_unlocked(1, true, true), "", {{"academy_gold_earned", true}}, bridge_result(3)}.run()));

    // Granted stars lift a stored result.
    const auto lifted = Reconcile{bridge_unlocked(1, true, true), "", {{"bridge_lesson_stars", {{"lesson_09", 3}}}},
                                  bridge_result(0)}.run();
    // The lookup offers 0 stars, so the 3 can only come from the grants. It has to reach the
    // stored result and the star count alike.
    ASSERT_TRUE(lifted);
    EXPECT_EQ((*lifted)["lesson_results"]["lesson_09"]["star_count"], 3);
    EXPECT_EQ((*lifted)["lesson_star_counts"]["lesson_09"], 3);
    EXPECT_EQ((*lifted)["completed_lesson_ids"].back(), "lesson_09");

    // A channel ignores the grants; a stored 2-star result survives a 0-star lookup.
    const auto kept = Reconcile{bridge_unlocked(2, true, true), "chan", {{"bridge_lesson_stars", {{"lesson_09", 3}}}},
                                bridge_result(0, true)}.run();
    // Had the grants been used the count would be 3. The lookup came back with both failure marks
    // set, yet the kept result must show them as false.
    ASSERT_TRUE(kept);
    EXPECT_EQ((*kept)["lesson_results"]["lesson_09"]["star_count"], 2);
    EXPECT_EQ((*kept)["lesson_results"]["lesson_09"]["lookup_deferred"], false);
    EXPECT_EQ((*kept)["lesson_results"]["lesson_09"]["server_unavailable"], false);
    EXPECT_EQ((*kept)["lesson_star_counts"]["lesson_09"], 2);

    // A better lookup is stored and completes the lesson.
    const auto better = Reconcile{bridge_unlocked(0, false, false), "chan", {}, bridge_result(2)}.run();
    ASSERT_TRUE(better);
    // The lesson had neither a count nor a completion before, so both are added by the
    // reconciliation.
    EXPECT_EQ((*better)["lesson_star_counts"]["lesson_09"], 2);
    EXPECT_EQ((*better)["completed_lesson_ids"].back(), "lesson_09");

    // Without a stored result nothing protects the lesson from the fresh 0-star result, yet the
    // claimed completion and its stars stay: the diploma must not lock again.
    const auto unprotected = Reconcile{bridge_unlocked(3, true, false), "chan", {}, bridge_result(0)}.run();
    ASSERT_TRUE(unprotected);
    EXPECT_EQ((*unprotected)["lesson_results"]["lesson_09"]["star_count"], 0);
    EXPECT_EQ((*unprotected)["lesson_star_counts"]["lesson_09"], 3);
    EXPECT_EQ((*unprotected)["completed_lesson_ids"].back(), "lesson_09");

    // The current lesson and a locked bridge lesson are left alone.
    ordered_json on_bridge = bridge_unlocked(0, false, false);
    // The index counts from 0, so 8 is lesson_09. Its 3-star lookup would be an improvement on any
    // other page.
    on_bridge["current_lesson_index"] = 8;
    EXPECT_FALSE((Reconcile{on_bridge, "chan", {}, bridge_result(3)}.run()));
    // Only lesson_01 has stars and nothing is completed, so the bridge lesson is still locked.
    EXPECT_FALSE((Reconcile{with_stars({3}), "chan", {}, bridge_result(3)}.run()));
    // Nothing new: no change reported.
    const ordered_json settled = *better;
    EXPECT_FALSE((Reconcile{settled, "chan", {}, bridge_result(2)}.run()));
}

TEST(AcademyReconcile, ChannelChangeLog) {
    // The display name wins over the channel id, and a missing side is written as a dash. In the
    // second call the empty name falls back to the id, trimmed from " a " to "a".
    EXPECT_EQ(academy::academy_channel_change_log(" a ", "Team A", nullptr, nullptr),
              "Academy refreshed bridge stars after Competition user change from=Team A to=-");
    EXPECT_EQ(academy::academy_channel_change_log(" a ", "", "b", nullptr),
              "Academy refreshed bridge stars after Competition user change from=a to=b");
}

}  // namespace
