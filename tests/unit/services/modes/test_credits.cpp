// Credit amounts as the screens write them.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "services/modes/credits.h"

namespace credits_test {

using namespace quelvar::modes;

// Compares signed 64-bit amounts with their comma-grouped text, then checks that the credit form
// is the same text followed by the unit.
TEST(Credits, GroupsDigitsByThreeFromTheRight) {
    struct Row {
        std::int64_t amount;
        const char* grouped;
    };
    // The smallest value has no positive counterpart in 64 bits, so its digits cannot come from
    // simply negating the amount.
    const Row rows[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {32000, "32,000"},
        {320000, "320,000"},
        {2000000, "2,000,000"},
        {-4500, "-4,500"},
        {std::numeric_limits<std::int64_t>::max(), "9,223,372,036,854,775,807"},
        {std::numeric_limits<std::int64_t>::min(), "-9,223,372,036,854,775,808"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.amount);
        EXPECT_EQ(group_thousands(row.amount), row.grouped);
    }
    EXPECT_EQ(format_credits(0), "0 cr");
    EXPECT_EQ(format_credits(32000), "32,000 cr");
}

}  // namespace credits_test
