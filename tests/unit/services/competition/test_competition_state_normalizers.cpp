/*
 * Checks how raw server answers and stored bookkeeping of the competition are reduced to fixed
 * JSON shapes. The normalizers are called directly with literal JSON, so the tests share no state
 * and may run in any order. The access tests give one function a channel id, a success flag and an
 * answer, and check its layout, its verdict and its flags. The others check that malformed entries
 * are dropped and that unusable input falls back to an empty value or null.
 */
#include <gtest/gtest.h>

#include "services/competition/state_normalizers.h"

namespace quelvar::competition {

// The layout must not depend on the input: four answers, two channels and both outcomes give
// sixteen combinations, among them null, plain text and a record with an unknown key.
TEST(CompetitionAccessState, AlwaysTheTenKeysInTheirOrder) {
    for (const ordered_json& response : {ordered_json(nullptr), ordered_json("x"), ordered_json::object(),
                                         ordered_json{{"reason", "valid"}, {"extra", 1}}}) {
        for (const ordered_json& channel : {ordered_json(nullptr), ordered_json("UCme")}) {
            for (const bool success : {true, false}) {
                const ordered_json state = normalize_user_access_response(channel, success, response);
                // ordered_json iterates in insertion order, so this comparison fails on a moved
                // key as well as on a missing or added one.
                std::vector<std::string> keys;
                for (const auto& [key, value] : state.items()) keys.push_back(key);
                EXPECT_EQ(keys, (std::vector<std::string>{"status", "reason", "channel_id", "server_ok",
                                                          "has_any_submission", "has_accepted_submission",
                                                          "channel_banned", "competition_submit_allowed", "error",
                                                          "raw_response"}))
                    << response.dump();
                EXPECT_EQ(state["raw_response"], response);
            }
        }
    }
}

// The rows fix which finding wins. A missing channel id comes first, then a failed call or an
// answer that is no record, then a maintenance reason, a ban, and last the permission to submit.
// So a banned channel that is also allowed gets the status channel_banned, while its allowed flag
// stays true.
TEST(CompetitionAccessState, VerdictsOfEveryAnswer) {
    const struct {
        const char* what;
        // Null, empty and blank count as no channel. " UC1 " is trimmed to UC1 and gives way to a
        // non-blank channel_id in the answer.
        ordered_json channel;
        // True is not enough for a good verdict: a successful call that brings null or a list is
        // still server_unavailable, with the reason invalid_response.
        bool success;
        // For a failed call this is the error text. With a channel known, 503 or maintenance in
        // it, whatever the case of the letters, gives maintenance; the other texts here give
        // server_unavailable.
        ordered_json response;
        // status, reason, channel_id, server_ok, submit allowed, error
        ordered_json status, reason, channel_id, server_ok, allowed, error;
    } cases[] = {
        {"no channel, server says not ok", "   ", true, {{"server_ok", false}},
         "no_local_competition_user", "no_channel_id", nullptr, false, false, nullptr},
        {"no channel, call failed", nullptr, false, "timed out",
         "no_local_competition_user", "no_channel_id", nullptr, false, false, nullptr},
        {"no channel, empty record answer", "", true, ordered_json::object(),
         "no_local_competition_user", "no_channel_id", nullptr, true, true, nullptr},
        {"no channel, text answer", "", true, "ok",
         "no_local_competition_user", "no_channel_id", nullptr, false, false, nullptr},
        {"failed: maintenance code", " UC1 ", false, "server_maintenance",
         "maintenance", "maintenance", "UC1", false, false, "server_maintenance"},
        {"failed: a 503 in the text", "UC1", false, "HTTP 503 Service Unavailable",
         "maintenance", "maintenance", "UC1", false, false, "HTTP 503 Service Unavailable"},
        {"failed: Maintenance in capitals", "UC1", false, "Planned MAINTENANCE",
         "maintenance", "maintenance", "UC1", false, false, "Planned MAINTENANCE"},
        {"failed: not configured", "UC1", false, "supabase_not_configured",
         "server_unavailable", "server_unavailable", "UC1", false, false, "supabase_not_configured"},
        {"failed: no text", "UC1", false, nullptr,
         "server_unavailable", "server_unavailable", "UC1", false, false, nullptr},
        {"succeeded with null", "UC1", true, nullptr,
         "server_unavailable", "invalid_response", "UC1", false, false, nullptr},
        {"succeeded with a list", "UC1", true, ordered_json::array({1}),
         "server_unavailable", "invalid_response", "UC1", false, false, ordered_json::array({1})},
        {"succeeded with a maintenance text", "UC1", true, "server_maintenance",
         "maintenance", "maintenance", "UC1", false, false, "server_maintenance"},
        {"allowed without an accepted submission", "UC1", true, {{"competition_submit_allowed", true}},
         "no_accepted_submission", "valid", "UC1", true, true, nullptr},
        {"allowed with an accepted submission", "UC1", true,
         {{"competition_submit_allowed", true}, {"has_accepted_submission", true}},
         "valid", "valid", "UC1", true, true, nullptr},
        {"banned wins over allowed", "UC1", true,
         {{"competition_submit_allowed", true}, {"channel_banned", true}},
         "channel_banned", "valid", "UC1", true, true, nullptr},
        {"maintenance reason wins over banned", "UC1", true,
         {{"reason", " Maintenance window "}, {"channel_banned", true}},
         "maintenance", "Maintenance window", "UC1", true, false, nullptr},
        {"not allowed, no reason", "UC1", true, {{"reason", "  "}},
         "competition_submit_blocked", "valid", "UC1", true, false, nullptr},
        {"not allowed, a reason of its own", "UC1", true, {{"reason", "Cooldown_Active"}},
         "Cooldown_Active", "Cooldown_Active", "UC1", true, false, nullptr},
        {"server_ok false does not change the verdict", "UC1", true,
         {{"competition_submit_allowed", 1}, {"has_accepted_submission", "yes"}, {"server_ok", false}},
         "valid", "valid", "UC1", false, true, nullptr},
        {"answer's blank channel id falls back", "UC1", true, {{"channel_id", "   "}},
         "competition_submit_blocked", "valid", "UC1", true, false, nullptr},
        {"answer's own channel id wins", "UC1", true, {{"channel_id", " UC2 "}},
         "competition_submit_blocked", "valid", "UC2", true, false, nullptr},
        {"zero and empty texts are not set", "UC1", true,
         {{"competition_submit_allowed", 0}, {"channel_banned", ""}, {"server_ok", 0}},
         "competition_submit_blocked", "valid", "UC1", false, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ordered_json state = normalize_user_access_response(c.channel, c.success, c.response);
        EXPECT_EQ(state["status"], c.status);
        // A blank or absent reason in a record becomes valid, even beside the status
        // competition_submit_blocked. A reason of its own is trimmed and, when submitting is not
        // allowed, also becomes the status.
        EXPECT_EQ(state["reason"], c.reason);
        EXPECT_EQ(state["channel_id"], c.channel_id);
        EXPECT_EQ(state["server_ok"], c.server_ok);
        // JSON comparison tells a boolean from a number, so an answer's 1 has to come out as true
        // and its 0 as false.
        EXPECT_EQ(state["competition_submit_allowed"], c.allowed);
        // The error repeats an answer that was no record, but stays null without a channel, even
        // when the call timed out.
        EXPECT_EQ(state["error"], c.error);
    }
}

TEST(CompetitionAccessState, FlagsOfARecordAnswer) {
    const ordered_json state = normalize_user_access_response(
        "UC1", true, {{"has_any_submission", true}, {"has_accepted_submission", true}, {"channel_banned", false}});
    EXPECT_EQ(state["has_any_submission"], true);
    EXPECT_EQ(state["has_accepted_submission"], true);
    EXPECT_EQ(state["channel_banned"], false);
    // A failed call carries none of a record's flags.
    const ordered_json failed = normalize_user_access_response("UC1", false, {{"has_any_submission", true}});
    EXPECT_EQ(failed["has_any_submission"], false);
    EXPECT_EQ(failed["status"], "server_unavailable");
}

TEST(CompetitionNotifiedBookkeeping, CleanedToItsFixedShapes) {
    // Only s1 survives: the second entry has an empty id and the third holds text where a record
    // belongs. The unknown key is removed and the three absent fields are filled with null.
    const ordered_json submissions = get_normalized_notified_submissions(
        {{"s1", {{"status", "approved"}, {"extra", 1}}}, {"", {{"status", "x"}}}, {"s2", "text"}});
    EXPECT_EQ(submissions.dump(),
              R"({"s1":{"status":"approved","reason":null,"reason_note":null,"hidden_reason":null}})");
    EXPECT_EQ(get_normalized_notified_submissions({1}), ordered_json::object());
    EXPECT_EQ(get_normalized_notified_submissions(nullptr), ordered_json::object());

    const struct {
        // Ids become trimmed text and keep their first position. In the first row " a " gives a,
        // the next a is a duplicate, 0 and the empty text are skipped, and b follows. The number 0
        // is dropped but the text "0" stays, and true turns into "True".
        ordered_json stored;
        ordered_json ids;
    } strike_cases[] = {
        {{" a ", "a", 0, "", "b"}, {"a", "b"}},
        {{" a ", "b", "a", "", nullptr, 7}, {"a", "b", "7"}},
        {{false, 0.0, "  ", "0", true}, {"0", "True"}},
        {"a", ordered_json::array()},
        {ordered_json::object(), ordered_json::array()},
    };
    for (const auto& c : strike_cases) EXPECT_EQ(get_normalized_notified_strike_ids(c.stored), c.ids) << c.stored.dump();

    EXPECT_EQ(get_normalized_notified_ban_state({{"notification_key", " k "}, {"reason", "r"}}).dump(),
              R"({"notification_key":"k","reason":"r","reason_note":null})");
    // A ban state needs a notification_key that is set and not blank. Without one the result is
    // null, not an empty record, even when a reason is stored.
    for (const ordered_json& no_ban : {ordered_json{{"reason", "r"}}, ordered_json{{"notification_key", "  "}},
                                       ordered_json{{"notification_key", 0}}, ordered_json("k"), ordered_json()}) {
        EXPECT_TRUE(get_normalized_notified_ban_state(no_ban).is_null()) << no_ban.dump();
    }
}

// Being listed is what counts: UC2 is stored with trusted false and still comes out true. Ids and
// titles are trimmed, a blank id is dropped, and an entry of plain text keeps its channel with an
// empty title and added_at.
TEST(CompetitionTrustedChannels, EveryListedChannelIsTrusted) {
    const struct {
        const char* what;
        ordered_json document;
        ordered_json channels;
    } cases[] = {
        {"not a record", ordered_json::array(), ordered_json::object()},
        {"no channels", {{"version", 1}}, ordered_json::object()},
        {"channels a list", {{"channels", {"UC1"}}}, ordered_json::object()},
        {"entry of text, entry marked untrusted, blank id",
         {{"channels",
           {{" UC1 ", "x"},
            {"UC2", {{"title", " Two "}, {"trusted", false}, {"added_at", "2025-01-02T03:04:05"}, {"x", 1}}},
            {"  ", {{"title", "none"}}}}}},
         {{"UC1", {{"title", ""}, {"trusted", true}, {"added_at", ""}}},
          {"UC2", {{"title", "Two"}, {"trusted", true}, {"added_at", "2025-01-02T03:04:05"}}}}},
        {"two keys trimming alike: the later entry stays",
         {{"channels", {{"UC1", {{"title", "first"}}}, {" UC1", {{"title", "second"}}}}}},
         {{"UC1", {{"title", "second"}, {"trusted", true}, {"added_at", ""}}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(get_normalized_trusted_channels(c.document).dump(), c.channels.dump());
    }
}

}  // namespace quelvar::competition
