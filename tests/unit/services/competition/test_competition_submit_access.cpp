// The submit dialog's gate: the blocker table, readiness, the network-failure test of error
// texts, and the competition user line.
#include <gtest/gtest.h>

#include "services/competition/submit_access.h"

namespace quelvar::competition {
namespace test_competition_submit_access {

// Builds a state in the shape the gate reads. The two texts default to "valid", so a row spells
// them out only where the reason or the status matters.
ordered_json access(bool server_ok, bool banned, bool allowed, std::string reason = "valid",
                    std::string status = "valid") {
    ordered_json state = ordered_json::object();
    state["status"] = status;
    state["reason"] = reason;
    state["server_ok"] = server_ok;
    state["channel_banned"] = banned;
    state["competition_submit_allowed"] = allowed;
    return state;
}

// The rows fix the order: leaderboard maintenance, a running check, no state, server down, ban,
// not allowed. Maintenance is recognized in either the reason or the status, but only in lower
// case: "Maintenance" ends as server_unavailable.
TEST(CompetitionSubmitBlocker, FirstMatchingRowAnswers) {
    struct Case {
        const char* name;
        std::string last_error_key;
        bool checking;
        // Null means that no check has answered yet. It gives missing_check, unless an earlier
        // rule answers first.
        ordered_json state;
        std::string kind;
        // True where the blocker must carry the caller's state unchanged, including the rows with
        // an empty kind, which means no block.
        bool state_handed_back;
    };
    const ordered_json allowed = access(true, false, true);
    const Case cases[] = {
        {"leaderboard maintenance beats a running check", "competition_status_maintenance", true, nullptr,
         "maintenance", false},
        {"leaderboard maintenance beats an allowed state", "competition_status_maintenance", false, allowed,
         "maintenance", false},
        {"another leaderboard key is no block", "competition_status_server_unavailable", false, allowed, "", true},
        {"a running check", "", true, allowed, "checking", false},
        {"no check yet", "", false, nullptr, "missing_check", false},
        {"server down", "", false, access(false, false, true, "server_unavailable", "server_unavailable"),
         "server_unavailable", true},
        {"server down for maintenance by reason", "", false, access(false, false, false, "maintenance", "x"),
         "maintenance", true},
        {"server down for maintenance by status", "", false, access(false, false, false, "x", "maintenance"),
         "maintenance", true},
        {"banned, even when allowed", "", false, access(true, true, true), "channel_banned", true},
        {"not allowed, no maintenance word", "", false, access(true, false, false, "valid", "competition_submit_blocked"),
         "server_unavailable", true},
        {"not allowed for maintenance", "", false, access(true, false, false, "maintenance", "maintenance"),
         "maintenance", true},
        {"maintenance written with a capital is no maintenance", "", false,
         access(true, false, false, "Maintenance", "Maintenance"), "server_unavailable", true},
        {"allowed", "", false, allowed, "", true},
    };
    for (const Case& c : cases) {
        const CompetitionSubmitBlocker blocker = get_competition_submit_server_blocker(c.last_error_key, c.checking, c.state);
        EXPECT_EQ(blocker.kind, c.kind) << c.name;
        // Rows with false are not compared here; the leaderboard and running-check forms of the
        // state are tested after the loop.
        if (c.state_handed_back) {
            EXPECT_EQ(blocker.state, c.state) << c.name;
        }
    }
    // An allowed state goes in, but the blocker comes back with a small state of its own that says
    // maintenance. The dump also pins the order of its three members.
    const CompetitionSubmitBlocker leaderboard =
        get_competition_submit_server_blocker("competition_status_maintenance", true, allowed);
    EXPECT_EQ(leaderboard.state.dump(), R"({"reason":"maintenance","status":"maintenance","server_ok":false})");
    // While a check runs, even an allowed state is held back, so that an older answer is not taken
    // for the current one.
    EXPECT_TRUE(get_competition_submit_server_blocker("", true, allowed).state.is_null());
}

// Maintenance texts and a bare "503" are not network errors here, although the validation status
// treats 503 as maintenance. Null and blank texts are no error of this kind, and a marker inside
// an object still counts.
TEST(CompetitionNetworkError, MarkersInAnyCaseOnly) {
    const std::pair<ordered_json, bool> cases[] = {
        {"CONNECTION RESET by peer", true},
        {"  Operation timed out after 20001 milliseconds  ", true},
        {"supabase_circuit_open", true},
        {"Could not resolve host: Name Resolution failed", true},
        {"youtube_proxy_unavailable", true},
        {"503", false},
        {"server_maintenance", false},
        {"youtube_video_private", false},
        {"", false},
        {"   ", false},
        {nullptr, false},
        {ordered_json{{"error", "timed out"}}, true},
    };
    for (const auto& [response, expected] : cases) {
        EXPECT_EQ(is_competition_network_error_response(response), expected) << response.dump();
    }
}

TEST(CompetitionSubmitReadiness, EveryConditionMustHold) {
    // The one set of inputs that passes, filled by position. The blanks around the address belong
    // to it: they must not stop a submission.
    const SubmitReadinessInputs ready{false, true, true, "  https://youtu.be/abcdefghijk  ", ""};
    // Has to hold first, or the refusals below would prove nothing about the one condition each
    // row spoils.
    EXPECT_TRUE(is_competition_submit_dialog_ready(ready));
    struct Case {
        const char* name;
        // A plain function pointer, so a row's lambda can capture nothing and works on the inputs
        // it is given.
        void (*spoil)(SubmitReadinessInputs&);
    };
    const Case cases[] = {
        {"a submission runs", [](SubmitReadinessInputs& in) { in.submission_running = true; }},
        {"no tournament", [](SubmitReadinessInputs& in) { in.has_completed_tournament = false; }},
        {"no eligible result", [](SubmitReadinessInputs& in) { in.has_active_result = false; }},
        {"no address", [](SubmitReadinessInputs& in) { in.video_url = "   "; }},
        {"no video id", [](SubmitReadinessInputs& in) { in.video_url = "https://example.com/watch"; }},
        {"server blocks", [](SubmitReadinessInputs& in) { in.blocker_kind = "checking"; }},
    };
    for (const Case& c : cases) {
        // Copied afresh for each row, so exactly one condition is broken at a time.
        SubmitReadinessInputs in = ready;
        c.spoil(in);
        EXPECT_FALSE(is_competition_submit_dialog_ready(in)) << c.name;
    }
}

// The title is shown when there is one and the id stands in for an empty title. An empty id means
// no user at all, even with a title present.
TEST(CompetitionUserText, TitleElseIdElseNone) {
    EXPECT_EQ(competition_user_text("UC1", "Racer").channel, "Racer");
    EXPECT_EQ(competition_user_text("UC1", "").channel, "UC1");
    EXPECT_EQ(competition_user_text("UC1", "").key, "competition_user_value");
    EXPECT_EQ(competition_user_text("", "Racer").key, "competition_user_none");
}

}  // namespace test_competition_submit_access
}  // namespace quelvar::competition
