// The competition's result and the record sent for it.
#include <gtest/gtest.h>

#include "services/competition/submission_payload.h"

namespace quelvar::competition {
namespace test_competition_submission_payload {

// Starts from a record that qualifies and applies the given fields: a null removes the key,
// another value replaces it. So a null score makes a record without a score, not one that holds
// null.
ordered_json tournament(ordered_json fields) {
    ordered_json record = {{"preset_id", "pro"}, {"mode_id", "triple"}, {"score", 20}, {"time_seconds", 901.5},
                           {"restarts", 0}, {"finished_at", "2025-03-01T18:00:00"}, {"whitelist_mode", "default"}};
    for (auto& [key, value] : fields.items()) {
        if (value.is_null()) {
            record.erase(key);
        } else {
            record[key] = value;
        }
    }
    return record;
}

// A result qualifies when the program is on the default list, the record was played on that list,
// and the score reaches the minimum: with 20 required, 20 passes and 19 does not. A record without
// a score or a whitelist_mode is refused.
TEST(CompetitionActiveResult, DefaultListAndMinimumScore) {
    struct Case {
        const char* name;
        std::string app_mode;
        ordered_json tournament;
        bool qualifies;
    };
    const Case cases[] = {
        {"score equal to the minimum", "default", tournament(ordered_json::object()), true},
        {"one point less", "default", tournament({{"score", 19}}), false},
        {"no score", "default", tournament({{"score", nullptr}}), false},
        {"played on the default list, program now on plus", "default_plus", tournament(ordered_json::object()), false},
        {"program on a custom list", "custom", tournament(ordered_json::object()), false},
        {"played on plus", "default", tournament({{"whitelist_mode", "default_plus"}}), false},
        {"no list recorded", "default", tournament({{"whitelist_mode", nullptr}}), false},
        {"no tournament", "default", nullptr, false},
        {"an empty record", "default", ordered_json::object(), false},
    };
    for (const Case& c : cases) {
        const ordered_json active = get_active_competition_result(c.app_mode, c.tournament, 20);
        // Null is the answer for no active result; a qualifying record comes back unchanged.
        EXPECT_EQ(!active.is_null(), c.qualifies) << c.name;
        if (c.qualifies) {
            EXPECT_EQ(active, c.tournament) << c.name;
        }
    }
    EXPECT_FALSE(get_active_competition_result("default", tournament({{"score", 19}}), 20).is_object());
    // With a minimum of 0 a recorded score of 0 still counts, so it must not be treated as a
    // missing one. Three restarts do not disqualify the result.
    EXPECT_TRUE(get_active_competition_result("default", tournament({{"score", 0}, {"restarts", 3}}), 0).is_object());
}

TEST(CompetitionPayload, FixedOrderAndTrimmedAddress) {
    const ordered_json result = tournament(ordered_json::object());
    const ordered_json avatar = {{"youtube_channel_id", ""}, {"avatar_updated_at", "2025-03-01T17:04:05+00:00"}};
    const ordered_json payload =
        build_competition_payload(result, "  https://youtu.be/abcdefghijk \n", avatar, "2025-03-01T18:04:05");
    ASSERT_TRUE(payload.is_object());
    std::vector<std::string> keys;
    for (const auto& [key, value] : payload.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"stage", "generated_at", "video_url", "result", "public_avatar",
                                              "app_version"}));
    EXPECT_EQ(payload["stage"], "competition_skeleton");
    EXPECT_EQ(payload["video_url"], "https://youtu.be/abcdefghijk");
    EXPECT_EQ(payload["result"], result);
    EXPECT_EQ(payload["public_avatar"], avatar);
    // The caller passes no version, so this text has to be updated whenever the version the
    // payload carries changes.
    EXPECT_EQ(payload["app_version"], "v0.9.5");

    // A missing result or an address without a usable video id gives null instead of a partial
    // record. The id in youtu.be/short has five characters, where a YouTube video id has eleven.
    const std::pair<ordered_json, std::string> refused[] = {
        {nullptr, "https://youtu.be/abcdefghijk"},
        {result, ""},
        {result, "   "},
        {result, "https://youtu.be/short"},
        {result, "not a link"},
    };
    for (const auto& [active, address] : refused) {
        EXPECT_TRUE(build_competition_payload(active, address, avatar, "t").is_null()) << address;
    }
}

}  // namespace test_competition_submission_payload
}  // namespace quelvar::competition
