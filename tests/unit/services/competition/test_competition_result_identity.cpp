// Whether a result or a submission repeats the tracked one, and the player's known channel.
#include <gtest/gtest.h>

#include "services/competition/result_identity.h"

namespace quelvar::competition {
namespace test_competition_result_identity {

// Builds a complete finished result. A case passes just the fields it wants to change, which keeps
// the reason for its outcome visible in the table.
ordered_json result(ordered_json changes = ordered_json::object()) {
    ordered_json record = {{"preset_id", "pro"}, {"mode_id", "joker"}, {"score", 40}, {"time_seconds", 901.5},
                           {"restarts", 1}, {"finished_at", "2025-03-01T18:00:00"}, {"whitelist_mode", "default"}};
    // update replaces keys that already exist and adds new ones, so the defaults above survive
    // unless a case names them.
    record.update(changes);
    return record;
}

// Wraps a result the way a remembered submission holds it. The video id is JSON so that a case can
// pass null as well as a text.
ordered_json tracked(const ordered_json& of_result, const ordered_json& video_id) {
    return {{"id", "s1"}, {"result", of_result}, {"video_id", video_id}, {"youtube_channel_id", "UCme"}};
}

ordered_json payload(const ordered_json& of_result, const ordered_json& youtube) {
    ordered_json record = {{"stage", "competition_skeleton"}, {"result", of_result}};
    // With a null argument the key is left out altogether, so those cases cover a payload that has
    // no youtube record, not one whose record is null.
    if (!youtube.is_null()) record["youtube"] = youtube;
    return record;
}

// The whitelist mode is not part of a result's identity, so "custom" against "default" still
// matches, while one second in finished_at makes another result. Two empty results don't match
// either; otherwise a missing tournament would count as already submitted.
TEST(CompetitionResultIdentity, AlreadySubmittedOnlyForTheSameResult) {
    const struct {
        const char* name;
        ordered_json finished;
        ordered_json tracked;
        bool expected;
    } cases[] = {
        {"same on every identity key", result(), tracked(result({{"whitelist_mode", "custom"}}), "v"), true},
        {"another finishing time", result(), tracked(result({{"finished_at", "2025-03-01T18:00:01"}}), "v"), false},
        {"no finished tournament", nullptr, tracked(result(), "v"), false},
        {"an empty finished tournament", ordered_json::object(), tracked(ordered_json::object(), "v"), false},
        {"nothing tracked", result(), nullptr, false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_result_already_submitted(c.finished, c.tracked), c.expected) << c.name;
}

// Either match is enough: the same video with another result, or the same result with another
// video. Video ids are compared with their case, and two empty ids don't count as the same video.
TEST(CompetitionResultIdentity, DuplicateByVideoOrByResult) {
    // Differs from the default result in the score alone, 41 against 40, which is enough to make
    // it another result.
    const ordered_json other = result({{"score", 41}});
    const struct {
        const char* name;
        ordered_json payload;
        ordered_json tracked;
        bool expected;
    } cases[] = {
        {"nothing tracked for the mode", payload(result(), {{"video_id", "abcdefghijk"}}), nullptr, false},
        {"same video, another result", payload(other, {{"video_id", "abcdefghijk"}}), tracked(result(), "abcdefghijk"),
         true},
        {"another video, the same result", payload(result(), {{"video_id", "zzzzzzzzzzz"}}),
         tracked(result(), "abcdefghijk"), true},
        {"another video, another result", payload(other, {{"video_id", "zzzzzzzzzzz"}}),
         tracked(result(), "abcdefghijk"), false},
        {"ids differing in case only", payload(other, {{"video_id", "ABCDEFGHIJK"}}), tracked(result(), "abcdefghijk"),
         false},
        {"no youtube record, tracked without video: the results decide", payload(result(), nullptr),
         tracked(result(), nullptr), true},
        {"no youtube record, other result", payload(other, nullptr), tracked(result(), nullptr), false},
        {"two empty video ids are no match", payload(other, {{"video_id", ""}}), tracked(result(), ""), false},
        {"a payload that is no record", "junk", tracked(result(), "abcdefghijk"), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_duplicate_competition_submission(c.payload, c.tracked), c.expected) << c.name;
    }
    EXPECT_EQ(submission_result_mode(payload(result(), nullptr)), "joker");
    // A payload that isn't an object gives an empty mode instead of throwing.
    EXPECT_EQ(submission_result_mode("junk"), "");
}

// The channel of the last submission wins over the primary one, provided its id isn't empty.
TEST(CompetitionResultIdentity, KnownChannelPrefersTheLastSubmission) {
    const std::pair<std::string, std::string> primary{"UCprimary", "Primary"};
    const struct {
        const char* name;
        ordered_json tracked;
        std::pair<std::string, std::string> primary;
        // Id and title come from the same source. A tracked "UCsent" without a title gives an
        // empty title and doesn't borrow "Primary", which would name the wrong channel.
        std::pair<std::string, std::string> expected;
    } cases[] = {
        {"a tracked channel without a title", {{"youtube_channel_id", "UCsent"}}, primary, {"UCsent", ""}},
        {"a tracked channel with its title", {{"youtube_channel_id", "UCsent"}, {"youtube_channel_title", "Sent"}},
         primary, {"UCsent", "Sent"}},
        {"a tracked record without a channel", {{"youtube_channel_id", ""}}, primary, primary},
        {"nothing tracked", nullptr, primary, primary},
        {"neither", nullptr, {}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(known_competition_channel(c.tracked, c.primary), c.expected) << c.name;
}

// Values that aren't known are written as null instead of being left out, so a reader of the
// snapshot can rely on its keys and their order.
TEST(CompetitionResultIdentity, DebugSnapshotHasItsFiveKeysAlways) {
    EXPECT_EQ(competition_report_debug_snapshot("amateur", nullptr, {}).dump(),
              R"({"selected_preset":"amateur","current_submission_channel_id":null,)"
              R"("current_submission_channel_title":null,"primary_channel_id":null,"primary_channel_title":null})");
    // The two empty titles differ: the tracked record has no title and gives null, while the
    // primary channel was passed with an empty title, which is kept as "".
    EXPECT_EQ(competition_report_debug_snapshot("pro", {{"youtube_channel_id", "UCsent"}}, {"UCp", ""}).dump(),
              R"({"selected_preset":"pro","current_submission_channel_id":"UCsent",)"
              R"("current_submission_channel_title":null,"primary_channel_id":"UCp","primary_channel_title":""})");
}

}  // namespace test_competition_result_identity
}  // namespace quelvar::competition
