/*
 * Checks the reduced state that is remembered for a submission, the key it is remembered under,
 * and how that state decides whether a status change is news. A record is cut down to its
 * effective status and three reason fields. The same state is placed in the notification as
 * new_state, so once it is stored as told, the next comparison finds no difference.
 */
#include <gtest/gtest.h>

#include "services/competition/notified_state.h"

namespace quelvar::competition {

// A record with content always yields all four fields, with null for the missing ones, and a
// missing status becomes "pending". The hidden reason comes from leaderboard_hidden_reason. Null
// and empty records give null instead of a state full of nulls.
TEST(CompetitionNotifiedState, StateOfARecord) {
    const struct {
        ordered_json record;
        ordered_json state;
    } cases[] = {
        {nullptr, nullptr},
        {ordered_json::object(), nullptr},
        {{{"status", "accepted"}, {"reason", "r"}}, {{"status", "accepted"}, {"reason", "r"}, {"reason_note", nullptr}, {"hidden_reason", nullptr}}},
        {{{"status", " Accepted "}}, {{"status", " Accepted "}, {"reason", nullptr}, {"reason_note", nullptr}, {"hidden_reason", nullptr}}},
        {{{"status", "accepted"}, {"leaderboard_visibility", "hidden"}, {"leaderboard_hidden_reason", "dead_video"}},
         {{"status", "hidden"}, {"reason", nullptr}, {"reason_note", nullptr}, {"hidden_reason", "dead_video"}}},
        {{{"status", "accepted"}, {"leaderboard_visibility", "Hidden"}}, {{"status", "accepted"}, {"reason", nullptr}, {"reason_note", nullptr}, {"hidden_reason", nullptr}}},
        {{{"video_id", "v"}}, {{"status", "pending"}, {"reason", nullptr}, {"reason_note", nullptr}, {"hidden_reason", nullptr}}},
    };
    // Equality of ordered_json also depends on key order, so the expected states must list their
    // fields in the order the builder writes them.
    for (const auto& c : cases) EXPECT_EQ(build_submission_state(c.record), c.state) << c.record.dump();
}

// The key is taken from the first field that has a value: an empty id is passed over and
// submission_id is used before video_id. A score identifies nothing, so a record with no other
// field has a null key.
TEST(CompetitionNotifiedState, NotificationKey) {
    EXPECT_EQ(get_submission_notification_key({{"id", ""}, {"submission_id", "s1"}, {"video_id", "v"}}), "s1");
    EXPECT_EQ(get_submission_notification_key({{"video_url", "https://youtu.be/x"}}), "https://youtu.be/x");
    EXPECT_EQ(get_submission_notification_key({{"score", 3}}), nullptr);
    EXPECT_EQ(get_submission_notification_key(nullptr), nullptr);
}

TEST(CompetitionNotifiedState, StatusChangeIsNewsOnlyOnceAndOnlyForAFinalState) {
    // The mode and score sit in the nested result alone, so the values expected below can't come
    // from the record's top level.
    const ordered_json record = {{"status", "accepted"}, {"result", {{"mode_id", "joker"}, {"score", 41}}},
                                 {"youtube_channel_title", "Me"}, {"video_id", "v"}};
    const ordered_json notification = build_status_change_notification_from_state("pro", nullptr, record);
    ASSERT_TRUE(notification.is_object());
    EXPECT_EQ(notification["preset_id"], "pro");
    EXPECT_EQ(notification["mode_id"], "joker");
    EXPECT_EQ(notification["score"], 41);
    EXPECT_EQ(notification["status"], "accepted");
    EXPECT_EQ(notification["new_state"], build_submission_state(record));
    // The same state told before is no news, whatever order its keys were stored in.
    const ordered_json told = {{"hidden_reason", nullptr}, {"reason_note", nullptr}, {"reason", nullptr}, {"status", "accepted"}};
    // The stored keys are in reverse order, and a plain ordered_json comparison would call the two
    // states different. The fields therefore have to be compared one by one.
    EXPECT_EQ(build_status_change_notification_from_state("pro", told, record), nullptr);
    EXPECT_EQ(build_status_change_notification_from_state("pro", nullptr, {{"status", "pending"}}), nullptr);
    EXPECT_EQ(build_status_change_notification_from_state("pro", nullptr, ordered_json::object()), nullptr);
    // The told state is "accepted", so a rejection is news. With no result to read from, the mode
    // falls back to "single", and the score 0 is the record's own.
    const ordered_json bare = build_status_change_notification_from_state("pro", told, {{"status", "rejected"}, {"score", 0}});
    EXPECT_EQ(bare["mode_id"], "single");
    EXPECT_EQ(bare["score"], 0);
}

}  // namespace quelvar::competition
