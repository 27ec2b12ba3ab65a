/*
 * Pins the text that goes out to the backend: JSON bodies byte for byte, form-encoded query values
 * and complete leaderboard queries. Golden cases cover the JSON writer broadly, and the
 * written-out tests add control characters and broken UTF-8. The query tests take their columns
 * and sort order from the program's own constants, so they check how a query is put together and
 * not which columns it names.
 */
#include <gtest/gtest.h>

#include "fixtures/golden.h"
#include "services/competition/backend_calls.h"
#include "services/competition/wire_format.h"

namespace quelvar::testing {
namespace test_competition_wire_format {

std::optional<std::string> produce_backend_json(const GoldenCase& c) { return competition::write_backend_json(c.args()); }

}  // namespace test_competition_wire_format

INSTANTIATE_TEST_SUITE_P(BackendJson, GoldenCaseTest,
                         ::testing::ValuesIn(golden_cases("backend_json", test_competition_wire_format::produce_backend_json)),
                         golden_case_name);

}  // namespace quelvar::testing

namespace quelvar::competition {

TEST(BackendJson, ControlCharactersAndBrokenBytesAreEscaped) {
    EXPECT_EQ(write_backend_json(ordered_json("a\x01\x7f")), "\"a\\u0001\x7f\"");
    // A byte that starts no UTF-8 sequence cannot reach the server as it is.
    EXPECT_EQ(write_backend_json(ordered_json(std::string("x\xC3("))), "\"x\\ufffd(\"");
    EXPECT_EQ(write_backend_json(ordered_json(-7)), "-7");
}

// A blank becomes a plus, so a real plus has to become %2B or the two could not be told apart.
// Commas and brackets stay bare, as the sort order and the in.(...) filter are written with them.
TEST(BackendQuery, FormEncodingKeepsTheViewsPunctuation) {
    const struct {
        std::string value;
        std::string encoded;
    } cases[] = {
        {"eq.my channel", "eq.my+channel"},
        {"eq.a+b", "eq.a%2Bb"},
        {"score.desc,restarts.asc", "score.desc,restarts.asc"},
        {"in.(a1,b2)", "in.(a1,b2)"},
        {"é&=/?", "%C3%A9%26%3D%2F%3F"},
        {"~_-.", "~_-."},
    };
    for (const auto& c : cases) EXPECT_EQ(form_encode(c.value), c.encoded) << c.value;
}

TEST(BackendQuery, LeaderboardQueryLeavesEmptyFiltersOut) {
    const std::string base = "select=" + std::string(LEADERBOARD_FULL_COLUMNS) + "&order=" +
                             std::string(LEADERBOARD_ORDER);
    EXPECT_EQ(leaderboard_query(200, "", "", ""), base + "&limit=200");
    // A limit of 0 is still written out, unlike an empty filter. The channel "UC x+y" is encoded
    // as "UC+x%2By", while the eq. before it is added as it is.
    EXPECT_EQ(leaderboard_query(0, "pro", "", "UC x+y"), base + "&limit=0&preset_id=eq.pro&youtube_channel_id=eq.UC+x%2By");
    EXPECT_EQ(leaderboard_query(5, "", "triple", ""), base + "&limit=5&mode_id=eq.triple");
}

// " a1 " and "a1" become one id after trimming, and ids keep the order of their first appearance.
TEST(BackendQuery, LookupIdsAreTrimmedAndDeduplicated) {
    const auto query = leaderboard_lookup_query(ordered_json::array({" a1 ", "b2", "a1", "", nullptr}));
    ASSERT_TRUE(query);
    EXPECT_EQ(*query, "select=" + std::string(LEADERBOARD_LOOKUP_COLUMNS) + "&id=in.(a1,b2)");
    // With no usable id left there is no query at all, rather than one with an empty id list.
    EXPECT_FALSE(leaderboard_lookup_query(ordered_json::array({" ", ""})));
    EXPECT_FALSE(leaderboard_lookup_query(nullptr));
}

}  // namespace quelvar::competition
