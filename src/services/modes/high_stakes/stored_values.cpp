/*
 * Reads loose JSON values as trimmed text or whole numbers, testing for emptiness before any
 * conversion.
 */
#include "services/modes/high_stakes/stored_values.h"

#include <algorithm>

#include "core/values.h"

namespace quelvar::modes::high_stakes::stored {

std::string text(const ordered_json& value) {
    return values::is_truthy(value) ? values::trim(values::to_text(value)) : std::string();
}

std::string key_text(const ordered_json& value) { return values::to_lower(text(value)); }

std::int64_t whole(const ordered_json& value, std::int64_t fallback) {
    if (!values::is_truthy(value)) return fallback;
    return values::to_int(value).value_or(fallback);
}

std::int64_t whole_at_least_zero(const ordered_json& value) { return std::max<std::int64_t>(0, whole(value)); }

// The clamp must precede the cast, since casting a double beyond the int64 range is undefined.
// Halves round to even: 2.5 gives 2, 3.5 gives 4.
std::int64_t whole_credits(double amount) {
    return static_cast<std::int64_t>(std::clamp(values::round_half_even(amount), -9.0e18, 9.0e18));
}

}  // namespace quelvar::modes::high_stakes::stored
