// A leaderboard row brought into the tracked submission on the hub: the stand-in backend's own
// lookup rows after moderation, the reasons those rows do not carry, hiding, the channel and
// avatar fields a row may only add to, the channel icon the profile adopts, and when the
// notification queue is filled and flushed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "fixtures/app_sandbox.h"
#include "services/competition/backend_calls.h"
#include "unit/services/competition/competition_test_support.h"

namespace test_competition_leaderboard_row_hub {

using nlohmann::ordered_json;
using namespace quelvar::testing::app;
using quelvar::testing::ClientRig;
using quelvar::testing::StandInBackend;

// Searched for anywhere in a log text, so what surrounds it does not matter to the count.
constexpr const char* kFlushLine = "Competition notifications flush";

// Builds a pending submission for "pro" in joker. Its id, channel, avatar and reason are the
// values the tests later expect to be kept or replaced.
ordered_json tracked(const std::string& id, const ordered_json& extra = {}) {
    ordered_json record = {{"id", id},
                           {"result", {{"preset_id", "pro"}, {"mode_id", "joker"}, {"score", 40}}},
                           {"video_id", "abcdefghijk"},
                           {"youtube_channel_id", "UCme"},
                           {"youtube_channel_title", "Me"},
                           {"public_avatar_id", "avatar_01"},
                           {"public_avatar_source", "local_avatar"},
                           {"youtube_channel_thumbnail_url", ""},
                           {"status", "pending"},
                           {"reason", "first_review"},
                           {"reason_note", nullptr},
                           {"leaderboard_visibility", "public"},
                           {"leaderboard_hidden_reason", nullptr}};
    // The default argument {} makes a null value, not an empty object, and update() throws on
    // null; hence the check. Keys in extra replace the top-level ones, so passing "result" would
    // swap the whole result.
    if (extra.is_object()) record.update(extra);
    return record;
}

// Tests put a record in place with track(), hand a row to
// update_last_submission_status_from_record(), and then compare the stored record, its history
// entry, the save counter and the number of flushes.
class CompetitionLeaderboardRowHub : public HubTest {
protected:
    void SetUp() override {
        sandbox.use_shipped_assets({"balance_settings.json", "localization.json"});
        sandbox.start_hub();
        app().competition.competition_spin_mode = "joker";
        // The baseline is still 0 at this call, so the raw count comes back and is kept. If
        // starting the hub logged two flushes, later calls subtract 2 and begin at 0.
        flush_baseline = flushes();
    }
    // The tracked record of "pro" in joker, its history entry, saved.
    void track(const ordered_json& record) {
        app().set_competition_submission_record(record);
        app()._update_tracked_submission_for_preset("pro", "joker", record);
        // Clearing first leaves a single entry after the append, which is what makes index 0 in
        // history_entry() the right one even when a test calls track() repeatedly.
        app().clear_competition_submission_history("UCme");
        // The entry starts as "pending" whatever status the record has, and takes over the
        // record's id and reason. A record with an empty id therefore gets an entry with an empty
        // id.
        app().append_competition_submission_history(
            "UCme", {{"submission_id", record["id"]}, {"status", "pending"}, {"reason_code", record["reason"]}});
        // Saving moves the save counter, so tests read save_seq after track() and not before.
        app().save_tournament();
    }
    // Takes the mode before the preset, the reverse of the update call in track(). Both are
    // strings, so swapping them would still compile.
    ordered_json stored() { return app().get_competition_submission_record_for_mode("joker", "pro"); }
    ordered_json history_entry() { return app().get_competition_submission_history("UCme")[0]; }
    // Counts matching log lines since SetUp. Tests compare differences or totals, because a flush
    // with nothing queued leaves no other trace here.
    std::int64_t flushes() const {
        const auto lines = log.texts();
        return std::count_if(lines.begin(), lines.end(),
                             [](const std::string& line) { return line.find(kFlushLine) != std::string::npos; }) -
               flush_baseline;
    }
    std::size_t queued() const { return sandbox.hub->app().competition.pending_competition_notifications.size(); }

    LogCapture log;
    std::int64_t flush_baseline = 0;
};

TEST_F(CompetitionLeaderboardRowHub, TheStandInsAcceptedRowMakesThePendingSubmissionAccepted) {
    StandInBackend backend;
    ClientRig rig(backend.url());
    // The submission goes through the real client call, so the id comes from the backend and the
    // row looked up later has the backend's own shape.
    const auto sent = submit_result_to_server(rig.client, {{"video_id", "abcdefghijk"},
                                                           {"youtube_channel_id", "UCme"},
                                                           {"preset_id", "pro"},
                                                           {"mode_id", "joker"},
                                                           {"score", 40}});
    ASSERT_TRUE(sent.success) << sent.error;
    const std::string id = sent.data["submission_id"];
    // The tracked record must carry the backend's id, or the row would count as belonging to
    // another submission and be ignored.
    track(tracked(id));
    const auto seq = app().progress.save_seq;
    // Acceptance happens on the backend alone; the app's record stays pending until the looked-up
    // row is applied.
    ASSERT_TRUE(backend.accept_submission(id));
    const auto looked_up = fetch_competition_leaderboard_by_submission_ids(rig.client, ordered_json::array({id}));
    ASSERT_TRUE(looked_up.success) << looked_up.error;
    ASSERT_EQ(looked_up.data.size(), 1u);
    const ordered_json row = looked_up.data[0];
    // A precondition of the reason checks below: an absent reason keeps the old one, while an
    // explicit null would empty it.
    ASSERT_FALSE(row.contains("reason"));

    // The second argument asks for the player to be notified of the change.
    app().update_last_submission_status_from_record(row, true);
    EXPECT_EQ(stored()["status"], "accepted");
    // The lookup speaks of no reason: the one the record had stays, in the history too.
    EXPECT_EQ(stored()["reason"], "first_review");
    EXPECT_EQ(history_entry()["status"], "accepted");
    EXPECT_EQ(history_entry()["reason_code"], "first_review");
    // The news is queued and the flush that ends the update shows it at once: one box, and
    // what it told saved after the change itself.
    EXPECT_EQ(queued(), 0u);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0], app().tr("competition_title") + " | " +
                              app().tr("competition_notification_accepted", {{"mode", app().tr("spin_mode_joker")}}));
    // Two saves, in order: the changed submission, then the note that the player was told. Both
    // are checked in the saved career below.
    EXPECT_EQ(app().progress.save_seq, seq + 2);
    EXPECT_EQ(sandbox.saved_career()["preset_progress"]["pro"]["last_competition_submission"]["status"], "accepted");
    EXPECT_EQ(sandbox.saved_career()["competition_notified_submissions"][id]["status"], "accepted");

    // The same row again: nothing changes, is saved or shown, yet the queue is flushed.
    const auto flushed = flushes();
    app().update_last_submission_status_from_record(row, true);
    EXPECT_EQ(app().progress.save_seq, seq + 2);
    EXPECT_EQ(boxes().size(), 1u);
    EXPECT_EQ(flushes(), flushed + 1);
}

TEST_F(CompetitionLeaderboardRowHub, WhatARowChangesOfTheTrackedRecord) {
    const struct {
        const char* what;
        // Laid over the default record by tracked(), so an empty object means the plain pending
        // submission "s1".
        ordered_json tracked_extra;
        // An absent key and a null one differ: {"reason", nullptr} clears the reason, while a row
        // that leaves it out keeps "first_review".
        ordered_json row;
        ordered_json expected;  // the fields that must hold afterwards
        // False for the row that offers another channel and empty avatar fields: none of that may
        // alter the record, so there is nothing to write.
        bool saved;
        // The history has its own form of the status. " Rejected " stays as it is in the record
        // but becomes "rejected" here, and a hidden row gives "hidden" although its record says
        // "accepted". For the record without an id the entry stays "pending".
        ordered_json history_status;
        // Tells whether the key exists at all: a reason emptied by the row removes reason_code
        // from the entry instead of leaving a null there.
        bool history_has_reason;
    } cases[] = {
        {"a full row without a reason empties it", ordered_json::object(),
         {{"id", "s1"}, {"status", "pending"}, {"reason", nullptr}, {"reason_note", nullptr},
          {"leaderboard_hidden_reason", nullptr}},
         {{"reason", nullptr}, {"status", "pending"}}, true, "pending", false},
        {"hidden: the visibility and the history follow, the status stays the row's", ordered_json::object(),
         {{"id", "s1"}, {"status", "accepted"}, {"leaderboard_visibility", "hidden"},
          {"leaderboard_hidden_reason", "dead_video"}},
         {{"status", "accepted"}, {"leaderboard_visibility", "hidden"}, {"leaderboard_hidden_reason", "dead_video"},
          {"reason", "first_review"}},
         true, "hidden", true},
        {"a status taken as it is", ordered_json::object(), {{"id", " s1 "}, {"status", " Rejected "}},
         {{"status", " Rejected "}}, true, "rejected", true},
        {"the channel is never replaced, an empty avatar clears nothing",
         {{"youtube_channel_thumbnail_url", "https://img/old.jpg"}},
         {{"id", "s1"}, {"status", "pending"}, {"youtube_channel_id", "UCother"}, {"youtube_channel_title", "Other"},
          {"youtube_channel_thumbnail_url", ""}, {"public_avatar_id", ""}},
         {{"youtube_channel_id", "UCme"}, {"youtube_channel_title", "Me"},
          {"youtube_channel_thumbnail_url", "https://img/old.jpg"}, {"public_avatar_id", "avatar_01"}},
         false, "pending", true},
        {"a missing channel is filled in, newer avatar data taken",
         {{"youtube_channel_title", ""}, {"public_avatar_id", "avatar_01"}},
         {{"id", "s1"}, {"youtube_channel_title", "Me Again"}, {"public_avatar_id", "avatar_07"},
          {"avatar_updated_at", "2026-01-02T00:00:00+00:00"}},
         {{"youtube_channel_title", "Me Again"}, {"public_avatar_id", "avatar_07"},
          {"avatar_updated_at", "2026-01-02T00:00:00+00:00"}, {"status", "pending"}},
         true, "pending", true},
        {"a record without id takes a row of its preset and mode", {{"id", ""}},
         {{"id", "s9"}, {"status", "accepted"}}, {{"status", "accepted"}}, true, "pending", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts record and history back to the pending state, so no case sees what the one before
        // it changed.
        track(tracked("s1", c.tracked_extra));
        const auto seq = app().progress.save_seq;
        const auto flushed = flushes();
        app().update_last_submission_status_from_record(c.row);
        const ordered_json record = stored();
        // Compares just the listed fields, with the key in the message to show which one broke.
        for (const auto& [key, value] : c.expected.items()) EXPECT_EQ(record[key], value) << key;
        // An applied change costs exactly one save, however many fields the row altered; with no
        // notification shown there is no second one as in the accepted test above.
        EXPECT_EQ(app().progress.save_seq, c.saved ? seq + 1 : seq);
        EXPECT_EQ(history_entry()["status"], c.history_status);
        EXPECT_EQ(history_entry().contains("reason_code"), c.history_has_reason);
        EXPECT_EQ(queued(), 0u);
        // Holds for the unsaved case too: a row that matches the tracked record leads to a flush
        // even if it changes nothing.
        EXPECT_EQ(flushes(), flushed + 1);
    }
}

TEST_F(CompetitionLeaderboardRowHub, ARowOfAnotherSubmissionOrWithoutATrackedRecordChangesNothing) {
    track(tracked("s1"));
    // The saved career is compared byte by byte, which would also reveal a change outside the
    // submission record.
    const std::string career = sandbox.career_bytes();
    // Four ways to miss: a different id, the right id with another mode, an empty object and a
    // null value. The second shows that a matching id is not enough when the row names a mode.
    for (const ordered_json& row : {ordered_json{{"id", "s2"}, {"status", "accepted"}},
                                    ordered_json{{"id", "s1"}, {"mode_id", "single"}, {"status", "accepted"}},
                                    ordered_json::object(), ordered_json()}) {
        app().update_last_submission_status_from_record(row, true);
        EXPECT_EQ(stored()["status"], "pending") << row.dump();
    }
    EXPECT_EQ(sandbox.career_bytes(), career);
    EXPECT_EQ(queued(), 0u);
    // A row that does not match stops before the flush, unlike a matching row without changes,
    // which still flushes.
    EXPECT_EQ(flushes(), 0);
}

TEST_F(CompetitionLeaderboardRowHub, NewsIsQueuedOnlyWhenThePlayerWasNotToldAlready) {
    track(tracked("s1"));
    const ordered_json accepted = {{"id", "s1"}, {"status", "accepted"}, {"reason", nullptr}};
    // Told already of exactly this state: nothing to queue.
    app().competition.competition_notified_submissions["s1"] = {
        {"status", "accepted"}, {"reason", nullptr}, {"reason_note", nullptr}, {"hidden_reason", nullptr}};
    // Having been told already silences the news but not the update: the record must still turn
    // accepted.
    app().update_last_submission_status_from_record(accepted, true);
    EXPECT_EQ(stored()["status"], "accepted");
    EXPECT_EQ(queued(), 0u);

    // Back to pending, so that the same accepted row is a real change again.
    track(tracked("s1"));
    // Forgets what the player was told, so the earlier ground for silence is gone and the false
    // argument is what differs.
    app().competition.competition_notified_submissions = ordered_json::object();
    app().update_last_submission_status_from_record(accepted, false);
    EXPECT_EQ(queued(), 0u);
    track(tracked("s1"));
    app().update_last_submission_status_from_record({{"id", "s1"}, {"status", "pending"}, {"reason", "again"}}, true);
    EXPECT_EQ(queued(), 0u);  // a pending state is no news
    // One flush for each of the three updates, since every row matched "s1", whether or not there
    // was news.
    EXPECT_EQ(flushes(), 3);
}

TEST_F(CompetitionLeaderboardRowHub, TheAcceptedRowsChannelIconBecomesTheProfilesAndTheStoredRecordsSource) {
    // The profile begins with a local avatar and has the same channel id, "UCme", as the tracked
    // record.
    app().data.local_profile = {{"avatar_id", "avatar_02"},
                                {"leaderboard_avatar_source", "local_avatar"},
                                {"youtube_channel_id", "UCme"}};
    track(tracked("s1"));
    // The row names an icon address but no avatar source, so the new source checked below is
    // worked out by the app and not copied from the row.
    app().update_last_submission_status_from_record(
        {{"id", "s1"}, {"status", "accepted"}, {"youtube_channel_thumbnail_url", "https://img/me.jpg"}});
    // Read through normalize_local_profile(), so the check is made on the profile's normalized
    // form and not on the raw field.
    EXPECT_EQ(app().normalize_local_profile(app().data.local_profile)["leaderboard_avatar_source"], "youtube_icon");
    // The record started as "local_avatar" with an empty icon address, so both fields must have
    // moved along with the profile.
    EXPECT_EQ(stored()["public_avatar_source"], "youtube_icon");
    EXPECT_EQ(stored()["youtube_channel_thumbnail_url"], "https://img/me.jpg");
}

}  // namespace test_competition_leaderboard_row_hub
