// The competition's result, its submission record and the repeat checks on the hub: the
// tracked record of the result's own spin mode decides, and the payload carries the player's
// avatar with the times in their two forms.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "fixtures/app_sandbox.h"

namespace test_competition_identity_hub {

using nlohmann::ordered_json;
using namespace quelvar::testing::app;

// Everything but mode and score is fixed, so two calls with the same arguments compare equal, and
// finished("joker", 61) differs from finished("joker") in the score alone.
ordered_json finished(const std::string& mode, int score = 60) {
    return {{"preset_id", "pro"}, {"mode_id", mode}, {"score", score}, {"time_seconds", 901.5}, {"restarts", 0},
            {"finished_at", "2025-03-01T18:00:00"}, {"whitelist_mode", "default"}};
}

class CompetitionIdentityHub : public HubTest {
protected:
    void SetUp() override {
        sandbox.use_shipped_assets({"balance_settings.json", "localization.json"});
        sandbox.start_hub();
        app().competition.competition_spin_mode = "joker";
        // The starting point of each test: preset "pro" holds a finished joker result with score
        // 60, and joker is also the selected spin mode.
        app().set_completed_tournament_for_preset("pro", finished("joker"));
    }
    // Reads the whole map, sets one mode and writes it back, so records of other modes survive.
    // After track("single") and track("joker") both are present.
    void track(const std::string& mode, const ordered_json& result, const std::string& video_id) {
        ordered_json by_mode = app().get_last_competition_submissions_by_mode_for_preset("pro");
        // The key and the mode inside the result are independent, which lets a test file a joker
        // result under "single".
        by_mode[mode] = {{"id", "s-" + mode}, {"result", result}, {"video_id", video_id}};
        app().set_last_competition_submissions_by_mode_for_preset("pro", by_mode);
    }
};

TEST_F(CompetitionIdentityHub, OnlyTheTrackedRecordOfTheResultsModeCounts) {
    // The result equals the finished one and the video is the one used in the payload below, but
    // both sit under "single". A lookup that ignored the key would wrongly report a match.
    track("single", finished("joker"), "abcdefghijk");
    EXPECT_FALSE(app().is_current_preset_result_already_submitted());
    const ordered_json joker_payload = {{"result", finished("joker")}, {"youtube", {{"video_id", "abcdefghijk"}}}};
    EXPECT_FALSE(app().is_duplicate_competition_submission(joker_payload));

    track("joker", finished("joker"), "zzzzzzzzzzz");
    EXPECT_TRUE(app().is_current_preset_result_already_submitted());
    // The payload's video "abcdefghijk" differs from the tracked "zzzzzzzzzzz", so the equal
    // result is enough by itself to make a duplicate.
    EXPECT_TRUE(app().is_duplicate_competition_submission(joker_payload));
    // A payload naming no spin mode reads the competition's selected one.
    EXPECT_TRUE(app().is_duplicate_competition_submission({{"result", {{"score", 1}}}, {"youtube", {{"video_id", "zzzzzzzzzzz"}}}}));

    // One point more than the tracked 60 makes it a new result, even though mode, time and finish
    // date are the same.
    app().set_completed_tournament_for_preset("pro", finished("joker", 61));
    EXPECT_FALSE(app().is_current_preset_result_already_submitted());
}

TEST_F(CompetitionIdentityHub, ThePayloadNeedsAReadableVideoAddress) {
    app().competition.competition_video_url.set("   ");
    EXPECT_TRUE(app().get_competition_payload().is_null());
    // The last path segment looks like a video id, but the host is not a YouTube one, so no
    // payload is built.
    app().competition.competition_video_url.set("https://example.com/abcdefghijk");
    EXPECT_TRUE(app().get_competition_payload().is_null());

    // The blanks around the address must be gone from the payload, as the comparison below shows.
    app().competition.competition_video_url.set(" https://youtu.be/abcdefghijk ");
    ordered_json payload = app().get_competition_payload();
    ASSERT_TRUE(payload.is_object());
    EXPECT_EQ(payload["video_url"], "https://youtu.be/abcdefghijk");
    // The local form ends at the seconds, as in 2025-03-01T18:00:00. The second pattern also
    // demands an offset such as +00:00, and the anchors keep either form from passing for the
    // other.
    const QRegularExpression local_time("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$");
    const QRegularExpression utc_time("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d$");
    EXPECT_TRUE(local_time.match(QString::fromStdString(payload["generated_at"].get<std::string>())).hasMatch())
        << payload["generated_at"];
    EXPECT_TRUE(
        utc_time.match(QString::fromStdString(payload["public_avatar"]["avatar_updated_at"].get<std::string>())).hasMatch())
        << payload["public_avatar"];
    // With no channel icon the field is an empty string, not null or absent.
    EXPECT_EQ(payload["public_avatar"]["youtube_channel_thumbnail_url"], "");

    // The payload is the submission's own copy.
    payload["result"]["score"] = 999;
    // Changing the payload to 999 must leave the app's stored score at 60.
    EXPECT_EQ(app().get_current_competition_completed_tournament()["score"], 60);

    // Below the minimum score there is no result to send.
    app().set_completed_tournament_for_preset("pro", finished("joker", 19));
    // The valid video address is still set from above, so the null payload that follows can come
    // only from the score of 19.
    EXPECT_TRUE(app().get_active_competition_result().is_null());
    EXPECT_TRUE(app().get_competition_payload().is_null());
}

}  // namespace test_competition_identity_hub
