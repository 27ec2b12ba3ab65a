// The status a failed video validation shows, and the draft file's bytes.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/atomic_file.h"
#include "core/atomic_file_seam.h"
#include "fixtures/golden.h"
#include "fixtures/temp_dir.h"
#include "services/competition/submission_draft.h"
#include "services/competition/submission_status.h"

namespace quelvar::testing {
namespace test_competition_submission_status {

// Turns one golden case into the bytes to compare: writes the draft into a directory of its own,
// then reads it back. A failed write gives no value instead of empty bytes. The bytes are copied
// out before the temporary directory goes at the end of the function.
std::optional<std::string> produce_competition_draft(const GoldenCase& c) {
    const TempDir dir;
    const std::filesystem::path path = dir.path() / "competition_submission_draft.json";
    if (!competition::write_competition_submission_draft(path, c.args().at("payload"))) return std::nullopt;
    return files::read_file(path).bytes;
}

}  // namespace test_competition_submission_status

// Feeds the draft cases to the shared golden suite. The prefix keeps them apart from other
// instantiations of the same suite.
INSTANTIATE_TEST_SUITE_P(CompetitionDraft, GoldenCaseTest,
                         ::testing::ValuesIn(golden_cases("competition_draft",
                                                          test_competition_submission_status::produce_competition_draft)),
                         golden_case_name);

TEST(CompetitionDraft, AFailedRewriteLeavesThePreviousDraftWhole) {
    const TempDir dir;
    const std::filesystem::path path = dir.path() / "competition_submission_draft.json";
    // Must stop the test on failure: without a first draft there is nothing to preserve, and the
    // next line would read bytes that are not there.
    ASSERT_TRUE(competition::write_competition_submission_draft(path, {{"video_url", "https://youtu.be/first000000"}}));
    const std::string before = *files::read_file(path).bytes;
    {
        // The simulated failure lasts until the closing brace, so it covers the second write and
        // is gone before the file is read again for the comparison.
        files::testing::ScopedWriteFailure full(files::testing::FailurePlan::disk_full_after(8));
        EXPECT_FALSE(competition::write_competition_submission_draft(
            path, {{"video_url", "https://youtu.be/second00000"}, {"youtube", {{"video_id", "second00000"}}}}));
    }
    // The second draft has another address and an extra member, so either a replaced file or a
    // partly written one would differ from the first.
    EXPECT_EQ(*files::read_file(path).bytes, before);
}

}  // namespace quelvar::testing

namespace quelvar::competition {

using nlohmann::ordered_json;

// Two kinds of matching meet here. The youtube_ texts must match whole, so capitals or one leading
// blank give the general validation failure. Network and maintenance words are found anywhere and
// in any case, as in "Backend in MAINTENANCE". A text with both, "maintenance window, timed out",
// goes to the network status.
TEST(ValidationErrorStatus, EachErrorTextHasItsStatus) {
    const struct {
        // Null, an empty text and an object are all accepted. The object holds a known error text
        // but still gets the general status, since the text is not the whole value.
        ordered_json error;
        // The status key, then whether the draft's path goes with it.
        ValidationErrorStatus status;
    } cases[] = {
        // The map: the whole text, exactly.
        {"youtube_not_configured", {"competition_status_youtube_missing", true}},
        {"youtube_invalid_url", {"competition_status_invalid_video_url", true}},
        {"youtube_video_not_found", {"competition_status_video_not_found", true}},
        {"youtube_video_too_short", {"competition_status_video_too_short", true}},
        {"youtube_video_too_short_rate_limited", {"competition_status_video_too_short_rate_limited", true}},
        {"youtube_required_tag_missing", {"competition_status_required_tag_missing", true}},
        {"youtube_required_tag_rate_limited", {"competition_status_required_tag_rate_limited", true}},
        {"youtube_rate_limited", {"competition_status_youtube_rate_limited", true}},
        // Outside the map the text is never shown as it is.
        {"YOUTUBE_VIDEO_TOO_SHORT", {"competition_status_validation_failed", true}},
        {" youtube_video_too_short", {"competition_status_validation_failed", true}},
        {"competition_video_exists", {"competition_status_validation_failed", true}},
        {"", {"competition_status_validation_failed", true}},
        {nullptr, {"competition_status_validation_failed", true}},
        {{{"error", "youtube_video_too_short"}}, {"competition_status_validation_failed", true}},
        // The network first, then maintenance, both without the draft's path.
        {"Operation timed out after 30001 milliseconds", {"competition_status_server_unavailable", false}},
        {"Connection refused", {"competition_status_server_unavailable", false}},
        {"maintenance window, timed out", {"competition_status_server_unavailable", false}},
        {"server_maintenance", {"competition_status_maintenance", false}},
        {"Backend in MAINTENANCE", {"competition_status_maintenance", false}},
        {"HTTP 503 Service Unavailable", {"competition_status_maintenance", false}},
    };
    // One comparison covers key and flag together; the dumped error identifies the row.
    for (const auto& c : cases) EXPECT_EQ(validation_error_status(c.error), c.status) << c.error.dump();
}

}  // namespace quelvar::competition
