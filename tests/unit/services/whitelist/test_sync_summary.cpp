// The texts a content-list sync ends with, over a translation table of the test's own.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "services/whitelist/sync_summary.h"

namespace {

using quelvar::whitelist::compose_sync_summary;
using quelvar::whitelist::sync_failure_text;

// Texts that show which key was asked for and which fields were filled in.
std::string summary_tr(std::string_view key, const std::map<std::string, std::string>& fields) {
    // The fields sit in a std::map and so come out in key order: key "k" with count=3 gives "<k
    // count=3>", and without fields just "<k>".
    std::string text = "<" + std::string(key);
    for (const auto& [name, value] : fields) text += " " + name + "=" + value;
    return text + ">";
}

TEST(SyncSummary, HeaderAndOnlyTheLinesThatHaveSomethingToSay) {
    struct Case {
        bool custom;
        std::size_t count, ignored, filtered;
        std::string expected;
    };
    // The item and invalid-ID counts are put after the translated text and so stand outside the
    // brackets, while the excluded-track count is passed as a field and stands inside. A zero
    // drops the last two lines, but the items line stays even at 0.
    const std::vector<Case> cases = {
        {true, 120, 0, 0, "<custom_whitelist_created>\n<msgbox_sync_items_found> 120"},
        {false, 0, 0, 0, "<msgbox_sync_complete>\n<msgbox_sync_items_found> 0"},
        {false, 7, 2, 0, "<msgbox_sync_complete>\n<msgbox_sync_items_found> 7\n<msgbox_sync_skipped_invalid_id> 2"},
        {true, 7, 0, 3,
         "<custom_whitelist_created>\n<msgbox_sync_items_found> 7\n<msgbox_sync_excluded_tracks count=3>"},
        {true, 9, 1, 4,
         "<custom_whitelist_created>\n<msgbox_sync_items_found> 9\n<msgbox_sync_skipped_invalid_id> 1\n"
         "<msgbox_sync_excluded_tracks count=4>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compose_sync_summary(summary_tr, c.custom, c.count, c.ignored, c.filtered), c.expected);
    }
}

TEST(SyncSummary, FailuresNameTheUnreadableCustomListOrKeepTheBuildsWords) {
    // The first text uses only the path and drops the build's words. The second keeps those words
    // behind an English prefix that does not go through the translator, and drops the path.
    EXPECT_EQ(sync_failure_text(summary_tr, true, "/home/u/custom_whitelist.csv", "Corrupt or unreadable ..."),
              "<custom_whitelist_update_corrupt path=/home/u/custom_whitelist.csv>");
    EXPECT_EQ(sync_failure_text(summary_tr, false, "/home/u/custom_whitelist.csv", "Permission denied"),
              "Error creating whitelist: Permission denied");
}

}  // namespace
