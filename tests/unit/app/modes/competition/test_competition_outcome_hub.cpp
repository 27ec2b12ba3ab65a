// The end of a sent submission on the hub: when the new record counts as an improvement (the
// preset's last submission and the mode's slot carrying the same flag, in memory and on disk),
// what an accepted result announces, and what a video answer without a channel leaves out.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "fixtures/app_sandbox.h"

namespace test_competition_outcome_hub {

using nlohmann::ordered_json;
using namespace quelvar::testing::app;

// Passing nullptr for the mode leaves mode_id out of the object instead of writing null, which is
// how the second test gets a result without a spin mode. Time and restarts are fixed, so two
// results of the same mode differ in their score alone.
ordered_json result_of(int score, const char* mode = "joker") {
    ordered_json result = {{"preset_id", "pro"}, {"score", score}, {"time_seconds", 900.0}, {"restarts", 0}};
    if (mode != nullptr) result["mode_id"] = mode;
    return result;
}

// An empty channel leaves both channel keys out of the youtube object. Otherwise the title follows
// from the id: "UCme" gives "UCme title".
ordered_json payload_of(const ordered_json& result, const std::string& channel) {
    ordered_json youtube = {{"ok", true}, {"video_id", "vid00000001"}, {"video_url", "https://youtu.be/vid00000001"}};
    if (!channel.empty()) {
        youtube["youtube_channel_id"] = channel;
        youtube["youtube_channel_title"] = channel + " title";
    }
    return {{"stage", "competition_skeleton"}, {"video_url", "https://youtu.be/vid00000001"}, {"result", result},
            {"public_avatar", {{"public_avatar_id", "avatar_03"}, {"public_avatar_source", "local_avatar"}}},
            {"youtube", youtube}};
}

class CompetitionOutcomeHub : public HubTest {
protected:
    void SetUp() override {
        sandbox.use_shipped_assets({"balance_settings.json", "localization.json"});
        sandbox.start_hub();
    }
    quelvar::app::state::Competition& competition() { return app().competition; }
    // What the previous case left: the channel, the tracked records, the history, the news.
    void forget_every_submission() {
        // The cases of one test share one hub, since SetUp runs once for the whole test. A record
        // left behind here would become the next case's previous submission. The save counter is
        // not reset, so the tests compare it with a value read beforehand.
        competition().primary_competition_channel_id.reset();
        competition().primary_competition_channel_title.reset();
        competition().competition_submission_history = ordered_json::object();
        competition().competition_notified_submissions = ordered_json::object();
        competition().pending_competition_notifications = ordered_json::array();
        app().set_last_competition_submission_for_preset("pro", nullptr);
        app().set_last_competition_submissions_by_mode_for_preset("pro", ordered_json::object());
    }
    // Fills the joker slot and leaves the preset's last submission null, so an improvement can
    // come from the slot's record alone. Without a status the slots stay empty. The status is
    // stored as given, with its blanks and capitals.
    void previous_in_slot(const std::optional<std::string>& status, int score) {
        if (!status) return;
        app().set_last_competition_submissions_by_mode_for_preset(
            "pro", {{"joker", {{"id", "old"}, {"status", *status}, {"result", result_of(score)}}}});
    }
};

// The flag needs three things at once: the new answer accepted, the slot's record accepted, and a
// strictly higher score. The new score is 60 throughout, so 50 before it counts and 60 before it
// does not.
TEST_F(CompetitionOutcomeHub, OnlyAnAcceptedBetterResultOverAnAcceptedOneCountsAsAnImprovement) {
    struct Case {
        const char* name;
        std::optional<std::string> previous_status;
        int previous_score;
        std::string answer_status;
        bool improvement;
    };
    // The first case stores " Accepted " and still expects an improvement, so the old status has
    // to be compared without regard to blanks and capitals.
    const Case cases[] = {
        {"accepted over a worse accepted one", " Accepted ", 50, "accepted", true},
        {"accepted over an equal accepted one", "accepted", 60, "accepted", false},
        {"accepted over a worse pending one", "pending", 50, "accepted", false},
        {"accepted with nothing before", std::nullopt, 0, "accepted", false},
        {"pending over a worse accepted one", "accepted", 50, "pending", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forget_every_submission();
        previous_in_slot(c.previous_status, c.previous_score);
        // Read once the case is set up, because the counter runs on from case to case and only the
        // call below may move it, by exactly one.
        const auto saves = app().progress.save_seq;
        app().finish_competition_submission(payload_of(result_of(60), "UCme"), true,
                                            {{"submission_id", "new"}, {"status", c.answer_status}});

        const ordered_json last = app().get_last_competition_submission_for_preset("pro");
        const ordered_json slot = app().get_last_competition_submissions_by_mode_for_preset("pro")["joker"];
        EXPECT_EQ(last["id"], "new");
        EXPECT_EQ(last["counts_as_improvement"], c.improvement);
        // The whole records are compared, so the slot may not differ from the preset's last
        // submission in any field, not just in the flag.
        EXPECT_EQ(slot, last);
        EXPECT_EQ(app().progress.save_seq, saves + 1);
        // Read back from disk: a flag set after the save would pass the checks in memory above and
        // fail here.
        const ordered_json saved = sandbox.saved_career()["preset_progress"]["pro"];
        EXPECT_EQ(saved["last_competition_submission"]["counts_as_improvement"], c.improvement);
        EXPECT_EQ(saved["last_competition_submissions_by_mode"]["joker"]["counts_as_improvement"], c.improvement);

        // Only an accepted result is news, filed under its submission.
        const ordered_json& queued = competition().pending_competition_notifications;
        if (c.answer_status == "accepted") {
            // The queue was emptied at the start of the turn, so a single entry belongs to this
            // case. The assertion also guards the queued[0] accesses below it.
            ASSERT_EQ(queued.size(), 1u);
            EXPECT_EQ(queued[0]["status"], "accepted");
            EXPECT_EQ(queued[0]["submission_key"], "new");
            EXPECT_EQ(queued[0]["preset_id"], "pro");
            EXPECT_EQ(competition().competition_status_main.get(),
                      app().tr("competition_status_sent_auto_publish",
                               {{"path", sandbox.cfg.get_competition_draft_file_path().string()}}));
        } else {
            EXPECT_TRUE(queued.empty());
        }
        EXPECT_EQ(app().get_competition_submission_history("UCme")[0]["status"], c.answer_status);
    }
}

TEST_F(CompetitionOutcomeHub, WhatTheVideoAnswerAndTheResultLeaveOut) {
    struct Case {
        const char* name;
        std::string primary_before;
        std::string channel;
        const char* mode;
        std::string primary_after;
        bool history;
        bool slot_touched;
    };
    // An empty primary_before means no channel is linked yet. Without a channel the history stays
    // empty but the mode's slot is still written; without a mode it is the other way round.
    const Case cases[] = {
        {"a first channel becomes the player's", "", "UCme", "joker", "UCme", true, true},
        {"another channel already linked stays", "UCother", "UCme", "joker", "UCother", true, true},
        {"no channel in the video answer", "", "", "joker", "", false, true},
        {"a result without a spin mode", "", "UCme", nullptr, "UCme", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forget_every_submission();
        if (!c.primary_before.empty()) app().set_primary_competition_channel(c.primary_before, "");
        // The older record gives the slots some content, so the case without a mode shows that it
        // survives unchanged and not merely that the slots stay empty.
        previous_in_slot("accepted", 50);
        const ordered_json slots_before = app().get_last_competition_submissions_by_mode_for_preset("pro");
        const auto saves = app().progress.save_seq;
        app().finish_competition_submission(payload_of(result_of(60, c.mode), c.channel), true,
                                            {{"submission_id", "new"}, {"status", "pending"}});

        EXPECT_EQ(app().get_primary_competition_channel().first, c.primary_after);
        // Without a channel the history is looked up under the empty id, so a record wrongly filed
        // there would show as a size of 1.
        EXPECT_EQ(app().get_competition_submission_history(c.channel.empty() ? "" : c.channel).size(),
                  c.history ? 1u : 0u);
        EXPECT_EQ(app().get_last_competition_submission_for_preset("pro")["id"], "new");
        EXPECT_EQ(app().get_last_competition_submissions_by_mode_for_preset("pro") != slots_before, c.slot_touched);
        // A pending answer is put down as told at once, under the submission's id and as the
        // preset's last told state, even when there is no channel or mode to file it under.
        EXPECT_TRUE(competition().competition_notified_submissions.contains("new"));
        EXPECT_EQ(app().get_last_competition_notified_state_for_preset("pro")["status"], "pending");
        EXPECT_EQ(app().progress.save_seq, saves + 1);
    }
}

}  // namespace test_competition_outcome_hub
