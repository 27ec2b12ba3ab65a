// The rules of a submission's second half: what a channel's access answer lets through, which
// text a refused submission shows (first rule wins), and the records a sent submission leaves,
// member for member.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "services/competition/state_normalizers.h"
#include "services/competition/submission_sending.h"

namespace test_competition_submission_sending {

using nlohmann::ordered_json;
using quelvar::competition::AccessVerdict;
using quelvar::competition::SubmissionFailure;

// The expected fields below repeat this path character for character, since a status carries it as
// plain text. The tests themselves never open it; it is a label to be passed through.
constexpr const char* DRAFT = "/data/competition_submission_draft.json";

// Chains two calls: the raw answer is normalized first, and the verdict is then taken from the
// normalized state and the channel id. A row thus pins both steps together, such as the failure
// words "server_maintenance" surviving into the log line and also choosing the maintenance status.
TEST(CompetitionSubmissionAccess, TheAnswerSendsOrEndsWithItsText) {
    // The expected verdict is filled by position: whether to send, then the status as key and
    // fields, then the log line. An empty log line stands for nothing to log.
    struct Case {
        const char* name;
        // Handed to both calls untrimmed. Blanks alone count as no channel, yet the row with "
        // UCme " expects the blanks around a real id to be kept in the log text.
        ordered_json channel_id;
        bool success;
        // An object of server fields where success is true, and a bare failure text where it is
        // false.
        ordered_json response;
        AccessVerdict expected;
    };
    // Shared by the two rows without a channel and the row that may send, so the channel id alone
    // makes the difference: a full yes from the server does not help a submission that has no
    // channel.
    const ordered_json allowed = {{"server_ok", true}, {"channel_banned", false}, {"competition_submit_allowed", true}};
    // The order of the checks shows in the rows: a missing channel beats an allowed answer, and a
    // ban is reported even where the answer leaves competition_submit_allowed out. An absent
    // reason reads as "valid", which is why a plain refusal logs reason=valid while its status is
    // the general server_unavailable.
    const Case cases[] = {
        {"no channel in the validation answer, whatever the server said", nullptr, true, allowed,
         {false, {"competition_status_validation_failed", {{"path", DRAFT}}}, ""}},
        {"a channel of blanks is none", "   ", true, allowed,
         {false, {"competition_status_validation_failed", {{"path", DRAFT}}}, ""}},
        {"allowed", "UCme", true, allowed, {true, {"competition_status_sending", {}}, ""}},
        {"not reachable: the log carries the failure's words", "UCme", false, "Connection timed out after 20001 ms",
         {false,
          {"competition_status_server_unavailable", {}},
          "Competition user access check failed: Connection timed out after 20001 ms"}},
        {"in maintenance", "UCme", false, "server_maintenance",
         {false, {"competition_status_maintenance", {}}, "Competition user access check failed: server_maintenance"}},
        {"banned without a reason: the default reason, no log", "UCme", true,
         {{"server_ok", true}, {"channel_banned", true}, {"competition_submit_allowed", false}},
         {false, {"competition_status_channel_banned", {{"reason", "valid"}, {"note", "-"}}}, ""}},
        {"banned with its reason", "UCme", true,
         {{"server_ok", true}, {"channel_banned", true}, {"reason", "cheating"}},
         {false, {"competition_status_channel_banned", {{"reason", "cheating"}, {"note", "-"}}}, ""}},
        {"not allowed for maintenance", " UCme ", true,
         {{"server_ok", true}, {"competition_submit_allowed", false}, {"reason", "maintenance"}},
         {false,
          {"competition_status_maintenance", {}},
          "Competition user access rejected: channel_id= UCme  | reason=maintenance"}},
        {"not allowed without a reason", "UCme", true, {{"server_ok", true}, {"competition_submit_allowed", false}},
         {false,
          {"competition_status_server_unavailable", {}},
          "Competition user access rejected: channel_id=UCme | reason=valid"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ordered_json state = quelvar::competition::normalize_user_access_response(c.channel_id, c.success, c.response);
        const AccessVerdict verdict = quelvar::competition::decide_submission_access(c.channel_id, state, DRAFT);
        // The four parts are compared one by one, so a failure names the part that moved, and the
        // trace names the row.
        EXPECT_EQ(verdict.send, c.expected.send);
        EXPECT_EQ(verdict.status.key, c.expected.status.key);
        EXPECT_EQ(verdict.status.fields, c.expected.status.fields);
        EXPECT_EQ(verdict.log_line, c.expected.log_line);
    }
}

// Texts holding two markers fix the order of the rules. Maintenance beats an existing video, an
// existing video beats a ban, a ban beats youtube_rate_limited, and a low score beats a result
// that is not better. Swapping two of those rules changes the status of a row here.
TEST(CompetitionSubmissionOutcome, ARefusalsTextIsTheFirstRuleItMatches) {
    struct Case {
        // Not always text: null falls through to the general send failure, while an array is still
        // searched, so a marker inside its one element is found.
        ordered_json response;
        // Where the shown score comes from. A payload with a "result" member is read there and
        // nowhere else: a result without a score, or one that is no record, gives "0" even with a
        // score of 90 beside it. Without a "result" member the payload's own score is used, giving
        // "90".
        ordered_json payload;
        // Rows that leave out the second member compare against its default; the rows that end in
        // competition_status_video_exists set it to true.
        SubmissionFailure expected;
    };
    // A score of 120 lies below the minimum of 150 passed in the loop, so the low-score rows
    // expect the strings "150" and "120", not numbers.
    const ordered_json result_120 = {{"result", {{"score", 120}}}};
    const Case cases[] = {
        {"supabase_not_configured", result_120, {{"competition_status_supabase_missing", {{"path", DRAFT}}}}},
        // Rule 1 takes the whole text only.
        {"error: supabase_not_configured", result_120, {{"competition_status_send_failed", {{"path", DRAFT}}}}},
        {"server_maintenance", result_120, {{"competition_status_maintenance", {}}}},
        {"Gateway said 503", result_120, {{"competition_status_maintenance", {}}}},
        {"maintenance: competition_video_exists", result_120, {{"competition_status_maintenance", {}}}},
        {"COMPETITION_VIDEO_EXISTS", result_120, {{"competition_status_video_exists", {}}, true}},
        {"submission_video_rate_limited", result_120, {{"competition_status_video_exists", {}}, true}},
        // The answer names no reason; the text's fields still read as a dash, not as typed.
        {"youtube_rate_limited channel_banned", result_120,
         {{"competition_status_channel_banned", {{"reason", "-"}, {"note", "-"}}}}},
        {"channel_banned competition_video_exists", result_120, {{"competition_status_video_exists", {}}, true}},
        {"youtube_rate_limited", result_120, {{"competition_status_youtube_rate_limited", {}}}},
        {"submission_rate_limited", result_120, {{"competition_status_server_unavailable", {}}}},
        {"submission_channel_rate_limited", result_120, {{"competition_status_server_unavailable", {}}}},
        {"submission_unavailable", result_120, {{"competition_status_server_unavailable", {}}}},
        {"competition_score_too_low", result_120,
         {{"competition_status_score_too_low", {{"min_score", "150"}, {"score", "120"}}}}},
        {"competition_score_too_low", {{"result", {{"time_seconds", 1}}}},
         {{"competition_status_score_too_low", {{"min_score", "150"}, {"score", "0"}}}}},
        {"competition_score_too_low", {{"score", 90}},
         {{"competition_status_score_too_low", {{"min_score", "150"}, {"score", "90"}}}}},
        {"competition_score_too_low", {{"result", "not a record"}, {"score", 90}},
         {{"competition_status_score_too_low", {{"min_score", "150"}, {"score", "0"}}}}},
        {"competition_score_too_low competition_result_not_better", result_120,
         {{"competition_status_score_too_low", {{"min_score", "150"}, {"score", "120"}}}}},
        {"competition_result_not_better", result_120, {{"competition_status_not_better", {}}}},
        // The network is not singled out here.
        {"Connection timed out", result_120, {{"competition_status_send_failed", {{"path", DRAFT}}}}},
        {"supabase_circuit_open", result_120, {{"competition_status_send_failed", {{"path", DRAFT}}}}},
        {nullptr, result_120, {{"competition_status_send_failed", {{"path", DRAFT}}}}},
        {ordered_json::array({"competition_video_exists"}), result_120,
         {{"competition_status_video_exists", {}}, true}},
    };
    for (const Case& c : cases) {
        // The rows have no names, and several share one response and differ only in the payload,
        // so the trace needs both.
        SCOPED_TRACE(c.response.dump() + " " + c.payload.dump());
        const SubmissionFailure failure =
            quelvar::competition::submission_failure_status(c.response, c.payload, 150, DRAFT);
        EXPECT_EQ(failure.status.key, c.expected.status.key);
        EXPECT_EQ(failure.status.fields, c.expected.status.fields);
        EXPECT_EQ(failure.refresh_summary, c.expected.refresh_summary);
    }
}

// Parsed anew on each call, so a case may edit its payload without touching the next one. Values
// that exist in two places differ: the short address sits at the top and the long one under
// "youtube", and the avatar's thumbnail is empty while the channel's is set. The record therefore
// shows which place was read.
ordered_json full_payload() {
    return ordered_json::parse(R"({
        "stage": "competition_skeleton", "generated_at": "2026-03-01T10:00:00",
        "video_url": "https://youtu.be/abcdefghijk",
        "result": {"preset_id": "pro", "mode_id": "joker", "score": 60, "time_seconds": 901.5, "restarts": 1},
        "public_avatar": {"public_avatar_id": "avatar_07", "public_avatar_source": "YouTube_Icon",
                          "youtube_channel_thumbnail_url": "", "avatar_updated_at": "2026-03-01T09:00:00+00:00"},
        "app_version": "1.0",
        "youtube": {"youtube_channel_id": "UCme", "youtube_channel_title": "Me", "video_id": "abcdefghijk",
                    "video_url": "https://www.youtube.com/watch?v=abcdefghijk",
                    "youtube_channel_thumbnail_url": "https://img/me.jpg"}})");
}

// Compares whole dumps. ordered_json keeps insertion order, so a member that is moved, added or
// dropped fails as surely as a wrong value.
TEST(CompetitionSubmissionOutcome, TheSentRecordAndItsHistoryEntryInTheirStoredOrder) {
    // The status is padded and capitalized so that the stored "accepted" proves both trimming and
    // lower-casing. No note is given, hence the null reason_note in the record.
    const ordered_json answer = {{"submission_id", "sub-9"}, {"status", " Accepted "}, {"reason_code", "auto"}};
    const ordered_json record =
        quelvar::competition::build_sent_submission_record(full_payload(), answer, "2026-03-01T10:05:00");
    // The address and thumbnail come from the "youtube" part here, the avatar source is
    // lower-cased, and submitted_at is the time passed in. The payload's stage, generated_at and
    // app_version are not carried over.
    EXPECT_EQ(record.dump(),
              R"({"id":"sub-9","result":{"preset_id":"pro","mode_id":"joker","score":60,"time_seconds":901.5,)"
              R"("restarts":1},"video_id":"abcdefghijk","video_url":"https://www.youtube.com/watch?v=abcdefghijk",)"
              R"("youtube_channel_id":"UCme","youtube_channel_title":"Me","public_avatar_id":"avatar_07",)"
              R"("public_avatar_source":"youtube_icon","youtube_channel_thumbnail_url":"https://img/me.jpg",)"
              R"("avatar_updated_at":"2026-03-01T09:00:00+00:00","counts_as_improvement":false,"status":"accepted",)"
              R"("reason":"auto","reason_note":null,"leaderboard_visibility":"public",)"
              R"("leaderboard_hidden_reason":null,"submitted_at":"2026-03-01T10:05:00"})");
    // Built from the finished record, so it must come second. The result's members move up to the
    // top level and the video and avatar members are left out. Its time is one second later than
    // the record's, which shows that created_at is its own argument and not a copy of
    // submitted_at.
    const ordered_json entry =
        quelvar::competition::build_sent_submission_history_entry(record, answer, "2026-03-01T10:05:01");
    EXPECT_EQ(entry.dump(),
              R"({"submission_id":"sub-9","preset_id":"pro","mode_id":"joker","score":60,"time_seconds":901.5,)"
              R"("restarts":1,"status":"accepted","reason_code":"auto","created_at":"2026-03-01T10:05:01"})");
}

// Each row changes one thing and looks at one member. Missing and empty are not treated alike
// everywhere: an empty video address is kept while a missing one falls back to the payload's, but
// an empty avatar id and a missing one both become avatar_01.
TEST(CompetitionSubmissionOutcome, TheSentRecordFallsBackMemberByMember) {
    struct Case {
        const char* name;
        // Edits the row's own copy of the full payload; the status and id rows leave it as it is
        // and vary the answer instead.
        std::function<void(ordered_json& payload)> change;
        // A row that writes {} here passes a null JSON value, not an empty object, so those rows
        // also show that the record is built without an answer.
        ordered_json answer;
        const char* key;
        ordered_json expected;
    };
    const Case cases[] = {
        {"a status in another letter case", [](ordered_json&) {}, {{"status", "ACCEPTED"}}, "status", "accepted"},
        {"a status the program does not know", [](ordered_json&) {}, {{"status", "rejected"}}, "status", "pending"},
        {"an empty status", [](ordered_json&) {}, {{"status", ""}}, "status", "pending"},
        {"no status at all", [](ordered_json&) {}, ordered_json::object(), "status", "pending"},
        {"an answer without an id", [](ordered_json&) {}, ordered_json::object(), "id", nullptr},
        {"an empty address from the video service stays empty",
         [](ordered_json& p) { p["youtube"]["video_url"] = ""; }, {}, "video_url", ""},
        {"no address from the video service: the payload's",
         [](ordered_json& p) { p["youtube"].erase("video_url"); }, {}, "video_url", "https://youtu.be/abcdefghijk"},
        {"no address anywhere",
         [](ordered_json& p) {
             // Both addresses have to go. With the first erased alone, the row above shows the
             // payload's short address being taken.
             p["youtube"].erase("video_url");
             p.erase("video_url");
         },
         {}, "video_url", ""},
        {"no video answer at all", [](ordered_json& p) { p.erase("youtube"); }, {}, "youtube_channel_id", nullptr},
        {"no avatar id", [](ordered_json& p) { p["public_avatar"].erase("public_avatar_id"); }, {},
         "public_avatar_id", "avatar_01"},
        {"an empty avatar id", [](ordered_json& p) { p["public_avatar"]["public_avatar_id"] = ""; }, {},
         "public_avatar_id", "avatar_01"},
        {"another avatar source", [](ordered_json& p) { p["public_avatar"]["public_avatar_source"] = "gravatar"; }, {},
         "public_avatar_source", "local_avatar"},
        {"the avatar's own picture wins",
         [](ordered_json& p) { p["public_avatar"]["youtube_channel_thumbnail_url"] = "https://img/own.jpg"; }, {},
         "youtube_channel_thumbnail_url", "https://img/own.jpg"},
        {"no picture anywhere",
         [](ordered_json& p) { p["youtube"]["youtube_channel_thumbnail_url"] = nullptr; }, {},
         "youtube_channel_thumbnail_url", ""},
        {"an avatar that is no record", [](ordered_json& p) { p["public_avatar"] = "avatar_07"; }, {},
         "public_avatar_id", "avatar_01"},
        {"no result", [](ordered_json& p) { p.erase("result"); }, {}, "result", ordered_json::object()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ordered_json payload = full_payload();
        c.change(payload);
        const ordered_json record = quelvar::competition::build_sent_submission_record(payload, c.answer, "now");
        // The count stays at 17 whatever is missing from the input: absent values are stored as
        // null, empty or a default, and no member is dropped.
        EXPECT_EQ(record.size(), 17u);
        // The record is const, and operator[] on a const JSON object must be given a key that
        // exists, so a new row's key has to name one of the record's members.
        EXPECT_EQ(record[c.key], c.expected);
    }
}

}  // namespace test_competition_submission_sending
