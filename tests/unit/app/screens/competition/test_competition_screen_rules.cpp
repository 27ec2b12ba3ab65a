// The competition screen's decisions over plain records: the finished result's line, the
// tracked submission's words and colour, and what each kind of leaderboard row shows and offers.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/screens/competition/competition_screen_rules.h"
#include "fixtures/qt_app.h"
#include "ui/foundation/theme.h"
#include "unit/app/screens/competition/fake_translation.h"

namespace test_competition_screen_rules {

namespace cs = quelvar::app::competition_screen;
namespace theme = quelvar::ui::theme;
using ordered_json = nlohmann::ordered_json;

// Every rule under test gets this lookup as its first argument, so expected texts depend on the
// small table here and not on the program's own language. The result template puts bars between
// its fields, which lets one string show each field apart.
std::string tr(std::string_view key, const std::map<std::string, std::string>& fields) {
    static const quelvar::testing::competition_windows::TextTable texts = {
        {"competition_summary_none", "Nothing yet"},
        {"competition_summary_result", "{score}|{time}|{restarts}|{mode}"},
        {"competition_summary_submission", "Submission: {status}"},
        {"competition_submission_status_pending", "Pending review"},
        {"competition_submission_status_accepted", "Accepted"},
        {"competition_submission_status_hidden", "Hidden"},
        {"competition_submission_status_rejected", "Rejected"},
        {"competition_row_pending", "PENDING"},
        {"competition_row_watch", "Watch"},
        {"competition_row_report", "Report"},
        {"spin_mode_joker", "Joker"},
    };
    return quelvar::testing::competition_windows::translate(texts, key, fields);
}

// A null tournament and an empty object both give the "none" text. Seconds come out as minutes,
// seconds and thousandths: 2800 is 46 times 60 plus 40, so "46:40.000", and the text "61.5" gives
// "01:01.500". A missing restarts count shows as 0.
TEST(CompetitionScreenRules, TheResultLine) {
    const struct {
        ordered_json tournament;
        std::string line;
    } cases[] = {
        {nullptr, "Nothing yet"},
        {ordered_json::object(), "Nothing yet"},
        {{{"score", 66}, {"time_seconds", 2800.0}, {"restarts", 2}, {"mode_id", "joker"}}, "66|46:40.000|2|Joker"},
        // Stored numbers may be text; a mode that is no spin mode shows as it is.
        {{{"score", "41"}, {"time_seconds", "61.5"}, {"mode_id", "sprint"}}, "41|01:01.500|0|sprint"},
    };
    // The dumped record in the message tells which row failed, since these cases carry no name.
    for (const auto& c : cases) EXPECT_EQ(cs::result_summary_text(tr, c.tournament), c.line) << c.tournament.dump();
}

// No record gives an empty line in the muted colour, while a record without a status reads as
// pending. Status words match whatever their case and outer spaces, so " Accepted " counts as
// accepted. An unknown word such as "queued" is shown as it stands, muted.
TEST(CompetitionScreenRules, TheSubmissionLine) {
    const struct {
        ordered_json record;
        cs::SubmissionLine line;
    } cases[] = {
        {nullptr, {"", std::string(theme::MUTED_TEXT)}},
        {{{"id", "s1"}}, {"Submission: Pending review", std::string(theme::MUTED_TEXT)}},
        {{{"id", "s1"}, {"status", " Accepted "}}, {"Submission: Accepted", std::string(theme::SUCCESS_TEXT)}},
        {{{"id", "s1"}, {"status", "rejected"}}, {"Submission: Rejected", std::string(theme::DANGER_TEXT)}},
        // Hidden from the board outranks the moderators' acceptance.
        {{{"id", "s1"}, {"status", "accepted"}, {"leaderboard_visibility", "hidden"}},
         {"Submission: Hidden", std::string(theme::WARNING_TEXT)}},
        {{{"id", "s1"}, {"status", "queued"}}, {"Submission: queued", std::string(theme::MUTED_TEXT)}},
    };
    // Words and colour are compared as one value, so a right text in a wrong colour fails too.
    for (const auto& c : cases) EXPECT_EQ(cs::submission_line(tr, c.record), c.line) << c.record.dump();
}

// Fill alternates with the index, but a ticked mark or a pending flag overrides it: index 3 would
// be an odd row, yet it takes the subscriber fill. Watch needs a video address, and Report is
// missing where the mark is empty, as on the player's own rows.
TEST(CompetitionScreenRules, WhatEachRowShowsAndOffers) {
    // A row carries its picture.
    quelvar::testing::ensure_qapplication();
    const struct {
        const char* what;
        ordered_json record;
        int index;
        // An empty box for another channel, a ticked box for a trusted one, and empty text for the
        // player's own row. The rule returns it unchanged as trusted_mark.
        std::string mark;
        // An empty expected text means the row does not offer that item. The two spaces before
        // PENDING are part of the expected tag.
        std::string tag, watch, report, fill;
    } cases[] = {
        {"another channel's row", {{"video_url", "https://youtu.be/x"}}, 0, "\u2610", "", "Watch", "Report",
         std::string(theme::ROW_NORMAL)},
        {"the next row alternates", {{"video_url", "https://youtu.be/x"}}, 1, "\u2610", "", "Watch", "Report",
         std::string(theme::ROW_ALT)},
        {"a trusted channel's row", {{"video_url", ""}}, 0, "\u2611", "", "", "Report", std::string(theme::ROW_SILVER)},
        {"the player's own row", {{"video_url", "https://youtu.be/x"}}, 2, "", "", "Watch", "",
         std::string(theme::ROW_NORMAL)},
        {"the own pending row", {{"video_url", "https://youtu.be/x"}, {"is_local_pending", true}}, 3, "", "  PENDING",
         "Watch", "", std::string(theme::ROW_SUBSCRIBER)},
    };
    for (const auto& c : cases) {
        // The table is const, so each row is copied before the fields common to all cases are
        // added.
        ordered_json record = c.record;
        // The outer spaces are there to be trimmed: the name is expected as "Fast Lane".
        record["youtube_channel_title"] = "  Fast Lane ";
        // The score is stored as text and the restarts below as a number; both must come out as
        // plain text.
        record["score"] = "71";
        record["restarts"] = 1;
        // 45 minutes are 2700 seconds, which leaves 10.25 and so "45:10.250".
        record["time_seconds"] = 2710.25;
        const auto row = cs::leaderboard_row_view(tr, record, c.index, c.mark);
        // The index counts from zero and the rank from one.
        EXPECT_EQ(row.rank, std::to_string(c.index + 1)) << c.what;
        EXPECT_EQ(row.name, "Fast Lane") << c.what;
        EXPECT_EQ(row.score, "71") << c.what;
        EXPECT_EQ(row.restarts, "1") << c.what;
        EXPECT_EQ(row.time, "45:10.250") << c.what;
        EXPECT_EQ(row.trusted_mark, c.mark) << c.what;
        EXPECT_EQ(row.tag, c.tag) << c.what;
        EXPECT_EQ(row.watch_text, c.watch) << c.what;
        EXPECT_EQ(row.report_text, c.report) << c.what;
        EXPECT_EQ(row.fill, c.fill) << c.what;
    }
    // The numeric id turns into text and the channel id loses its spaces. Key order counts here as
    // well, because ordered_json compares its members in sequence.
    EXPECT_EQ(cs::leaderboard_row_actions({{"id", 42}, {"youtube_channel_id", " UC2 "}}),
              ordered_json({{"submission_id", "42"}, {"target_channel_id", "UC2"}}));
    // An empty record still yields both keys, each with empty text, so a caller can read them
    // without checking that they exist.
    EXPECT_EQ(cs::leaderboard_row_actions(ordered_json::object()),
              ordered_json({{"submission_id", ""}, {"target_channel_id", ""}}));
}

}  // namespace test_competition_screen_rules
