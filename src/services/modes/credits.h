#pragma once
// Credit amounts as the mode screens and messages write them: whole credits with a comma between
// groups of three digits ("32,000"), and with the unit ("32,000 cr").
#include <cstdint>
#include <string>

namespace quelvar::modes {

// Decimal digits grouped by three from the right with commas; a minus sign in front when negative.
std::string group_thousands(std::int64_t amount);
// group_thousands followed by " cr": 0 gives "0 cr".
std::string format_credits(std::int64_t amount);

}  // namespace quelvar::modes
