#pragma once
// The five-step difficulty scale that content rows and start times are judged on, made safe to
// compare: older words are mapped onto it, and each word has a number the commentary sums.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "services/content/pool.h"

namespace quelvar::selection {

using content::ordered_json;

inline constexpr std::array<std::string_view, 5> VERDICT_VALUES = {"very_hard", "hard", "normal", "easy", "very_easy"};
// Words of older content lists.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 2> VERDICT_LEGACY_ALIASES = {{
    {"very_bad", "very_hard"},
    {"best", "very_easy"},
}};

// A word of the scale: the value's text trimmed and lower-cased, an older word mapped onto the
// scale; anything else (empty, unknown, a number) is "normal".
std::string normalize_verdict(const ordered_json& value);
// The row's verdict column, or its older grade_phrase column when the verdict is empty;
// "normal" for anything that is not a record.
std::string get_content_verdict(const ordered_json& row);
// A night start is "very_hard", any other "very_easy", by the night of the season profile
// (the content rules' default window when the profile is empty).
std::string get_time_verdict(const ordered_json& time_value, const ordered_json& content_rules,
                             const ordered_json& season_profile = ordered_json::object());
// -2 (very_hard) to 2 (very_easy); any word off the scale, older words included, is 0.
std::int64_t get_verdict_numeric_value(const ordered_json& verdict);

}  // namespace quelvar::selection
