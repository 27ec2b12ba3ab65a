#pragma once
// The screen's looks carry theme colour tokens as owned text, so a decision can be compared and
// stored without keeping a view into the theme's table.
#include <string>
#include <string_view>

namespace quelvar::app::tournament {

inline std::string token(std::string_view colour) { return std::string(colour); }

}  // namespace quelvar::app::tournament
