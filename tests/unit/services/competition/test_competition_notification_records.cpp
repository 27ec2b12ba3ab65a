/*
 * Checks how stored submissions, strikes and bans are turned into notification records. For
 * submissions the effective status is worked out first, then compared with what the player was
 * told before, and a null result means there is no news. Strikes and bans have no earlier state to
 * compare with; they carry a notification key built from whichever identifying fields the row has.
 * Some results are compared as dumped text, which makes the order of their keys part of the
 * expectation.
 */
#include <gtest/gtest.h>

#include "services/competition/moderation_notifications.h"
#include "services/competition/notified_state.h"

namespace quelvar::competition {

// The visibility "hidden" overrides the stored status. A null or empty record has no status at
// all, whereas a record whose status is empty counts as "pending". Other status words pass through
// with their case unchanged.
TEST(CompetitionNotificationRecords, EffectiveStatus) {
    const struct {
        ordered_json record;
        ordered_json status;
    } cases[] = {
        {nullptr, nullptr},
        {ordered_json::object(), nullptr},
        {{{"status", ""}, {"leaderboard_visibility", "public"}}, "pending"},
        {{{"status", "rejected"}, {"leaderboard_visibility", "hidden"}}, "hidden"},
        // Only the exact word hides a row.
        {{{"status", "accepted"}, {"leaderboard_visibility", "Hidden"}}, "accepted"},
        {{{"status", "accepted"}, {"leaderboard_visibility", " hidden"}}, "accepted"},
        {{{"status", "Accepted"}}, "Accepted"},
    };
    for (const auto& c : cases) EXPECT_EQ(get_effective_submission_status(c.record), c.status) << c.record.dump();
}

TEST(CompetitionNotificationRecords, StatusChangeFieldsAndWhatIsNews) {
    // The told states use the four-field form that build_submission_state produces, not the full
    // record. That is why a new reason_note is enough to make news while the status stays
    // "accepted".
    const ordered_json accepted_told = {
        {"status", "accepted"}, {"reason", nullptr}, {"reason_note", nullptr}, {"hidden_reason", nullptr}};
    const ordered_json rejected_told = {
        {"status", "rejected"}, {"reason", "cutting_corner"}, {"reason_note", "lap 2"}, {"hidden_reason", nullptr}};
    const struct {
        const char* name;
        ordered_json old_state;
        ordered_json record;
        ordered_json status;  // null: no notification
        // The record's own mode_id comes first, then the one inside its result, then "single". An
        // empty text falls through, so "" with a result of "triple" gives "triple".
        ordered_json mode;
        // Unlike the mode, a score key that is present wins even when it is null: a null score
        // beside a result score of 9 stays null. The result is read when the key is missing, and 0
        // is used when neither has a score.
        ordered_json score;
    } cases[] = {
        {"first look at an accepted one",
         nullptr,
         {{"status", "accepted"}, {"mode_id", "joker"}, {"score", 7}},
         "accepted",
         "joker",
         7},
        {"no mode and no result", nullptr, {{"status", "rejected"}}, "rejected", "single", 0},
        {"a null score stays null",
         nullptr,
         {{"status", "accepted"}, {"score", nullptr}, {"result", {{"score", 9}}}},
         "accepted",
         "single",
         nullptr},
        {"score and mode from the result",
         nullptr,
         {{"status", "accepted"}, {"mode_id", ""}, {"result", {{"mode_id", "triple"}, {"score", 41}}}},
         "accepted",
         "triple",
         41},
        {"a new note alone is news",
         accepted_told,
         {{"status", "accepted"}, {"reason_note", "re-checked"}},
         "accepted",
         "single",
         0},
        {"the same rejection again",
         rejected_told,
         {{"status", "rejected"}, {"reason", "cutting_corner"}, {"reason_note", "lap 2"}},
         nullptr,
         nullptr,
         nullptr},
        {"hidden wins over the stored status",
         rejected_told,
         {{"status", "rejected"},
          {"reason", "cutting_corner"},
          {"reason_note", "lap 2"},
          {"leaderboard_visibility", "hidden"}},
         "hidden",
         "single",
         0},
        {"pending is never news", nullptr, {{"status", "pending"}}, nullptr, nullptr, nullptr},
        {"unknown words are never news", nullptr, {{"status", "restored"}}, nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const ordered_json n = build_status_change_notification_from_state("pro", c.old_state, c.record);
        // A null status in the table stands for no notification, so the field checks below are
        // skipped for it.
        if (c.status.is_null()) {
            EXPECT_TRUE(n.is_null()) << c.name << ": " << n.dump();
            continue;
        }
        // This has to stop the test on failure, because reading a key with [] from a const JSON
        // value that isn't an object throws.
        ASSERT_TRUE(n.is_object()) << c.name;
        EXPECT_EQ(n["status"], c.status) << c.name;
        EXPECT_EQ(n["mode_id"], c.mode) << c.name;
        EXPECT_EQ(n["score"], c.score) << c.name;
        // The builder sets neither field. The message formatter can still word such a record,
        // since it reads a missing event_type as a submission.
        EXPECT_FALSE(n.contains("event_type")) << c.name;
        EXPECT_FALSE(n.contains("submission_key")) << c.name;
    }
}

// This variant takes the earlier full record instead of a told state. Going from pending to
// accepted is news, and the values shown come from the new record.
TEST(CompetitionNotificationRecords, StatusChangeAgainstTheOldRecord) {
    const ordered_json old_record = {{"status", "pending"}};
    const ordered_json new_record = {{"status", "accepted"}, {"video_id", "v1"}};
    const ordered_json n = build_status_change_notification("pro", old_record, new_record);
    ASSERT_TRUE(n.is_object());
    EXPECT_EQ(n["video_id"], "v1");
    // A record compared with itself has nothing to tell, even though its status is a final one.
    EXPECT_TRUE(build_status_change_notification("pro", new_record, new_record).is_null());
}

// The key of a strike is its id, or created_at when the id is missing or empty, or null when
// neither is there.
TEST(CompetitionNotificationRecords, StrikeKeysAndRecords) {
    const struct {
        ordered_json row;
        ordered_json key;
        // Keeps the raw id of the row, not the fallback: an empty id with a date gives the
        // strike_id "" but the date as key.
        ordered_json strike_id;
    } cases[] = {
        {nullptr, nullptr, nullptr},
        {ordered_json::object(), nullptr, nullptr},
        {{{"id", "s1"}, {"created_at", "2026-01-01"}}, "s1", "s1"},
        {{{"id", ""}, {"created_at", "2026-01-01"}}, "2026-01-01", ""},
        {{{"reason", "abuse_ai_bug"}}, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(get_strike_notification_key(c.row), c.key) << c.row.dump();
        const ordered_json n = build_strike_notification(c.row);
        // A row without content builds no notification. A row holding just a reason does build
        // one, with a null key and a null strike_id.
        if (!c.row.is_object() || c.row.empty()) {
            EXPECT_TRUE(n.is_null());
            continue;
        }
        EXPECT_EQ(n["strike_id"], c.strike_id) << c.row.dump();
        EXPECT_EQ(n["notification_key"], c.key) << c.row.dump();
    }
    const ordered_json full = build_strike_notification(
        {{"id", 5}, {"reason", "dead_video"}, {"note", "gone"}, {"created_at", "t"}, {"youtube_channel_title", "Me"}});
    // Comparing the dump fixes the key order and the value types. The id 5 stays a number in both
    // places, and the row's note is written as reason_note.
    EXPECT_EQ(full.dump(),
              R"({"event_type":"strike","strike_id":5,"notification_key":5,"reason":"dead_video","reason_note":"gone",)"
              R"("created_at":"t","youtube_channel_title":"Me"})");
}

// A ban uses its id, then created_at, and otherwise joins channel, reason and note with "|".
// Missing and null parts are written as None, while an empty note stays empty: channel 42 with
// reason "r" and note "" gives "42|r|". Such keys are compared with stored ones, so changing the
// format would make bans already told look new.
TEST(CompetitionNotificationRecords, BanKeysAndRecords) {
    const struct {
        ordered_json row;
        ordered_json key;
    } cases[] = {
        {nullptr, nullptr},
        {ordered_json::object(), nullptr},
        {{{"youtube_channel_id", "c"}, {"reason", "r"}}, "c|r|None"},
        {{{"id", "b7"}, {"youtube_channel_id", "c"}, {"reason", "r"}}, "b7"},
        {{{"created_at", "2026-02-02"}, {"youtube_channel_id", "c"}}, "2026-02-02"},
        {{{"youtube_channel_id", "c"}, {"reason", nullptr}, {"note", "n"}}, "c|None|n"},
        {{{"youtube_channel_id", 42}, {"reason", "r"}, {"note", ""}}, "42|r|"},
    };
    for (const auto& c : cases) EXPECT_EQ(get_ban_notification_key(c.row), c.key) << c.row.dump();
    const ordered_json n = build_ban_notification({{"youtube_channel_id", "c"}, {"reason", "r"}, {"note", "why"}});
    // The title is missing from the row but still appears in the record as null, so the record
    // keeps its full set of keys.
    EXPECT_EQ(n.dump(), R"({"event_type":"ban","notification_key":"c|r|why","reason":"r","reason_note":"why",)"
                        R"("youtube_channel_title":null})");
    EXPECT_TRUE(build_ban_notification(ordered_json::object()).is_null());
}

}  // namespace quelvar::competition
