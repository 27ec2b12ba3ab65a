/*
 * Pins the texts and decisions around the leaderboard view and its report dialog: reason labels,
 * option lists, the status line, whether a report may start, and which address a watch link opens.
 * Labels come from the Translate function handed in, so each test supplies just the texts it needs
 * and can change language by passing another one. The decisions return message keys or an empty
 * optional instead of showing anything, which lets plain tables check them. Where several
 * conditions hold together, the cases fix which is tested first.
 */
#include <gtest/gtest.h>

#include "competition_texts_fixture.h"
#include "services/competition/moderation_texts.h"

namespace quelvar::competition {

TEST(CompetitionModerationTexts, ReasonDisplay) {
    // cutting_corner has a text under both prefixes so that the first case can show the report
    // text winning over the submission text.
    const Translate tr = testing::competition_tr({{"competition_report_reason_cutting_corner", "Cut corners"},
                                                  {"competition_submission_reason_cutting_corner", "Corners (sub)"},
                                                  {"competition_submission_reason_wrong_car", "Wrong car"},
                                                  {"competition_submission_reason_7", "Seven"}});
    // The lookup goes from the report text to the submission text and then to the bare code:
    // wrong_car has just the second, never_heard has neither and is shown as it is. The number 7
    // is turned into text to form its key.
    const struct {
        ordered_json reason;
        const char* text;
    } cases[] = {
        {"cutting_corner", "Cut corners"},
        {"wrong_car", "Wrong car"},
        {"never_heard", "never_heard"},
        {7, "Seven"},
        {"", ""},
        {nullptr, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(get_competition_reason_display(tr, c.reason), c.text) << c.reason.dump();
}

TEST(CompetitionModerationTexts, ReportOptionsFollowTheLanguage) {
    const OptionList english = get_competition_report_reason_options(
        testing::competition_tr({{"competition_report_reason_dead_video", "Dead video"}}));
    ASSERT_EQ(english.size(), 5u);
    EXPECT_EQ(english.front().first, "cutting_corner");
    EXPECT_EQ(english.back(), (std::pair<std::string, std::string>{"dead_video", "Dead video"}));
    // A second call with other texts must give other labels, so the list cannot be built once and
    // kept across a change of language.
    const OptionList german = get_competition_report_reason_options(
        testing::competition_tr({{"competition_report_reason_dead_video", "Totes Video"}}));
    EXPECT_EQ(german.back().second, "Totes Video");
    // With no texts supplied the label comes out as its key, which shows the key each stage uses.
    const OptionList stages = get_competition_report_stage_options(testing::competition_tr());
    ASSERT_EQ(stages.size(), 6u);
    EXPECT_EQ(stages.front(), (std::pair<std::string, std::string>{"1", "competition_report_stage_1"}));
    EXPECT_EQ(stages.back().first, "all");
    // These two reasons concern the recording as a whole rather than one stage. An empty reason,
    // as before a choice is made, does not count.
    EXPECT_TRUE(report_reason_covers_whole_run("dead_video"));
    EXPECT_TRUE(report_reason_covers_whole_run("no_full_video"));
    EXPECT_FALSE(report_reason_covers_whole_run("cutting_corner"));
    EXPECT_FALSE(report_reason_covers_whole_run(""));
}

TEST(CompetitionModerationTexts, StatusLineOfTheView) {
    const struct {
        std::size_t rows;
        const char* error;
        const char* view;
        // Rows on screen beat a stored error, and a stored error beats the texts for an empty
        // list. The view name is matched exactly, so "Trusted" gets the general empty text.
        const char* key;
        // The stored error may be dropped once rows have loaded; an empty list keeps it so that it
        // can still be shown.
        bool clears;
    } cases[] = {
        {3, "competition_status_maintenance", "all", "competition_leaderboard_loaded", true},
        {0, "competition_status_maintenance", "trusted", "competition_status_maintenance", false},
        {0, "", "trusted", "competition_leaderboard_trusted_empty", false},
        {0, "", "all", "competition_leaderboard_empty", false},
        {0, "", "Trusted", "competition_leaderboard_empty", false},
    };
    for (const auto& c : cases) {
        const LeaderboardViewStatus status = leaderboard_status_for_view(c.rows, c.error, c.view);
        EXPECT_EQ(status.key, c.key);
        EXPECT_EQ(status.clear_last_error, c.clears);
    }
    // The row count is passed as text, ready to be filled into the message.
    EXPECT_EQ(leaderboard_status_for_view(4, "", "trusted").fields,
              (std::map<std::string, std::string>{{"count", "4"}}));
}

TEST(CompetitionModerationTexts, WhenAReportMayStart) {
    const struct {
        const char* name;
        ordered_json actions;
        const char* reporter;
        const char* message;  // nullptr: the dialog opens
        // Being without a submission id counts as an error; needing a channel or reporting one's
        // own record is an ordinary notice with the ordinary title.
        bool error_box;
    } cases[] = {
        {"no channel comes first", ordered_json::object(), "", "competition_report_need_channel", false},
        {"no submission id", {{"target_channel_id", "UC2"}}, "UC1", "competition_report_failed", true},
        {"own record",
         {{"submission_id", "s"}, {"target_channel_id", "UC1"}},
         "UC1",
         "competition_report_self_blocked",
         false},
        {"another channel", {{"submission_id", "s"}, {"target_channel_id", "UC2"}}, "UC1", nullptr, false},
        {"no target is not the player's", {{"submission_id", "s"}, {"target_channel_id", ""}}, "UC1", nullptr, false},
    };
    for (const auto& c : cases) {
        // The reporter's channel is checked first: the first case lacks a submission id as well,
        // yet asks for the channel.
        const std::optional<ReportRefusal> refusal = competition_report_refusal(c.actions, c.reporter);
        if (!c.message) {
            EXPECT_FALSE(refusal) << c.name;
            continue;
        }
        // ASSERT rather than EXPECT, because the lines below read through the optional and need it
        // to hold a value.
        ASSERT_TRUE(refusal) << c.name;
        EXPECT_EQ(refusal->message_key, c.message) << c.name;
        EXPECT_EQ(refusal->error_box, c.error_box) << c.name;
        EXPECT_EQ(refusal->title_key, c.error_box ? "msgbox_error_title" : "competition_title") << c.name;
    }
}

TEST(CompetitionModerationTexts, WatchLinkOpensOnlyTheVideoPage) {
    const struct {
        ordered_json url;
        // The address is built anew from the video id, so short links, shorts and extra query
        // fields all end in the same form. Blanks around the link and the case of the scheme do
        // not matter, but the scheme must be https: a known host name further along in a file or
        // javascript link is not enough.
        std::optional<std::string> address;
    } cases[] = {
        {"https://youtu.be/abcdefghijk", "https://www.youtube.com/watch?v=abcdefghijk"},
        {" https://www.youtube.com/watch?feature=x&v=abcdefghijk&t=5 ", "https://www.youtube.com/watch?v=abcdefghijk"},
        {"HTTPS://youtube.com/shorts/abcdefghijk", "https://www.youtube.com/watch?v=abcdefghijk"},
        {"http://youtu.be/abcdefghijk", std::nullopt},
        {"file:///home/me/youtu.be/abcdefghijk", std::nullopt},
        {"javascript:alert(1)//youtu.be/abcdefghijk", std::nullopt},
        {"https://example.com/watch", std::nullopt},
        {"", std::nullopt},
        {nullptr, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(competition_watch_address(c.url), c.address) << c.url.dump();
}

}  // namespace quelvar::competition
