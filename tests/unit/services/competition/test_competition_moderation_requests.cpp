/*
 * Pins how restore requests and reports turn into what the player sees: the request found for a
 * submission, the state of the restore button, and the message key picked from a backend answer.
 * Each test builds its own input and shares nothing with the others; most run a table of cases
 * through one call. Several functions under test apply rules in a fixed order, and the tables hold
 * inputs that match two rules at once to pin which one wins. Comparisons differ on purpose between
 * the tests: request statuses are matched exactly, error texts whatever their case.
 */
#include <gtest/gtest.h>

#include "competition_texts_fixture.h"
#include "services/competition/moderation_requests.h"

namespace quelvar::competition {

TEST(CompetitionModerationRequests, RestoreRequestLookup) {
    // The keys of the map are strings, so a numeric id has to become text before the lookup: 42
    // and "42" both reach the first record.
    const ordered_json requests = {{"42", {{"status", "pending"}}}, {" abc ", {{"status", "rejected"}}}};
    EXPECT_EQ(get_competition_restore_request(requests, 42), ordered_json({{"status", "pending"}}));
    EXPECT_EQ(get_competition_restore_request(requests, "42"), ordered_json({{"status", "pending"}}));
    // The id is looked up as it came, blanks and all.
    EXPECT_TRUE(get_competition_restore_request(requests, "abc").is_null());
    EXPECT_FALSE(get_competition_restore_request(requests, " abc ").is_null());
    // Null, an empty string and the number 0 give a null request and must not throw.
    for (const ordered_json& empty : {ordered_json(), ordered_json(""), ordered_json(0)}) {
        EXPECT_TRUE(get_competition_restore_request(requests, empty).is_null()) << empty.dump();
    }
}

TEST(CompetitionModerationRequests, RestoreControls) {
    const Translate tr = testing::competition_tr({{"competition_restore_request", "Request restore"},
                                                  {"competition_restore_requested", "Requested"},
                                                  {"competition_restore_request_rejected", "Refused"},
                                                  {"competition_submission_reason_note", "Note: {note}"}});
    const struct {
        ordered_json request;
        // False means the returned state carries a null request. A record whose status is null is
        // dropped as if there were none, while an empty status is kept and treated as pending.
        bool shows_request;
        const char* button;
        // A pending or empty status disables the button, so a second request cannot be sent. The
        // match is exact: "Pending" is not recognised, which leaves the button enabled and the
        // status text empty although the record itself is kept.
        bool enabled;
        // The review note is trimmed and goes on a second line: " late " gives "Refused\nNote:
        // late", and a note of blanks adds no line.
        const char* status;
    } cases[] = {
        {nullptr, false, "Request restore", true, ""},
        {{{"status", nullptr}}, false, "Request restore", true, ""},
        {{{"status", "pending"}}, true, "Requested", false, "Requested"},
        {{{"status", ""}}, true, "Requested", false, "Requested"},
        {{{"status", "Pending"}}, true, "Request restore", true, ""},
        {{{"status", "rejected"}, {"review_note", "   "}}, true, "Request restore", true, "Refused"},
        {{{"status", "rejected"}, {"review_note", " late "}}, true, "Request restore", true, "Refused\nNote: late"},
        {{{"status", "approved"}}, true, "Request restore", true, ""},
    };
    for (const auto& c : cases) {
        const RestoreRequestUiState state = get_competition_restore_request_ui_state(tr, c.request);
        EXPECT_EQ(state.request.is_null(), !c.shows_request) << c.request.dump();
        EXPECT_EQ(state.button_text, c.button) << c.request.dump();
        EXPECT_EQ(state.button_enabled, c.enabled) << c.request.dump();
        EXPECT_EQ(state.status_text, c.status) << c.request.dump();
    }
}

TEST(CompetitionModerationRequests, RestoreRequestIdsAndRecords) {
    // The id is trimmed here, unlike in the lookup above, and a number becomes text. An empty id
    // and an absent one both give "".
    EXPECT_EQ(restore_request_submission_id({{"id", "  abc "}}), "abc");
    EXPECT_EQ(restore_request_submission_id({{"id", 42}}), "42");
    EXPECT_EQ(restore_request_submission_id({{"id", ""}}), "");
    EXPECT_EQ(restore_request_submission_id(ordered_json::object()), "");
    // Comparing the dumped text pins the order of the fields too, because ordered_json writes them
    // in insertion order.
    EXPECT_EQ(restore_request_sent_record().dump(), R"({"status":"pending"})");
    EXPECT_EQ(restore_request_duplicate_record("s1", "UC1").dump(),
              R"({"submission_id":"s1","requester_youtube_channel_id":"UC1","status":"pending"})");
}

TEST(CompetitionModerationRequests, RestoreFailureMessages) {
    const struct {
        ordered_json answer;
        // Codes are found inside a longer text and whatever their case. A duplicate beats a
        // submission that was not found: the second answer contains both and must give the
        // duplicate key.
        std::string_view key;
    } cases[] = {
        {"ERROR: RESTORE_REQUEST_WRONG_CHANNEL", "competition_restore_request_wrong_channel"},
        {"restore_request_submission_not_found; duplicate key value violates unique constraint",
         "competition_restore_request_duplicate"},
        {R"({"code":"23505","message":"competition_restore_requests_one_pending_per_submission_idx"})",
         "competition_restore_request_duplicate"},
        {"restore_request_submission_not_found", "competition_restore_request_submission_missing"},
        {"restore_request_submission_not_hidden", "competition_restore_request_not_hidden"},
        {"restore_request_hidden_reason_not_supported", "competition_restore_request_not_supported"},
        {"supabase_circuit_open", "competition_restore_request_failed"},
        {"invalid_restore_request_payload", "competition_restore_request_failed"},
        {nullptr, "competition_restore_request_failed"},
    };
    // Codes with no message of their own, and a null answer, fall back to the general failure key.
    for (const auto& c : cases) EXPECT_EQ(restore_request_failure_message_key(c.answer), c.key) << c.answer.dump();
}

TEST(CompetitionModerationRequests, ReportChecksAndOutcomes) {
    // The reason is checked before the stage, so with both empty the player is asked for the
    // reason first. No value means the selection can be sent.
    EXPECT_EQ(report_selection_problem("", ""), "competition_report_reason_required");
    EXPECT_EQ(report_selection_problem("", "all"), "competition_report_reason_required");
    EXPECT_EQ(report_selection_problem("dead_video", ""), "competition_report_stage_required");
    EXPECT_EQ(report_selection_problem("dead_video", "all"), std::nullopt);

    const struct {
        bool success;
        ordered_json response;
        // With success true the response is not needed and may be null. Otherwise the text is
        // searched ignoring case, duplicates before limits: the third case names both a unique
        // constraint and the rate limit and counts as a duplicate.
        std::string_view key;
        // A duplicate or a reached limit is an expected answer and gets no error box; the general
        // failure does.
        bool error_box;
    } cases[] = {
        {true, nullptr, "competition_report_sent", false},
        {false, "Duplicate report", "competition_report_duplicate", false},
        {false, "violates UNIQUE constraint; report_rate_limit_exceeded", "competition_report_duplicate", false},
        {false, "DAILY_REPORT_LIMIT_EXCEEDED", "competition_report_rate_limited", false},
        {false, "report_rate_limit_exceeded", "competition_report_rate_limited", false},
        {false, "server_maintenance", "competition_report_failed", true},
        {false, "supabase_not_configured", "competition_report_failed", true},
        {false, "Connection refused", "competition_report_failed", true},
    };
    for (const auto& c : cases) {
        const ReportOutcome outcome = competition_report_outcome(c.success, c.response);
        EXPECT_EQ(outcome.key, c.key) << c.response.dump();
        EXPECT_EQ(outcome.error_box, c.error_box) << c.response.dump();
    }
}

}  // namespace quelvar::competition
