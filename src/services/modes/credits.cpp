/*
 * Turns a whole credit amount into text, grouped with commas and, where asked, followed by the
 * unit.
 */
#include "services/modes/credits.h"

namespace quelvar::modes {

std::string group_thousands(std::int64_t amount) {
    // The magnitude as unsigned, so the smallest int64 has one too.
    const bool negative = amount < 0;
    const std::uint64_t magnitude =
        negative ? std::uint64_t{0} - static_cast<std::uint64_t>(amount) : static_cast<std::uint64_t>(amount);
    const std::string digits = std::to_string(magnitude);
    std::string grouped;
    grouped.reserve(digits.size() + digits.size() / 3 + 1);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma precedes a digit when the digits left, itself included, divide by three: "32000"
        // gets one at i = 2.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return negative ? "-" + grouped : grouped;
}

std::string format_credits(std::int64_t amount) { return group_thousands(amount) + " cr"; }

}  // namespace quelvar::modes
