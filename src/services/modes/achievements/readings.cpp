/*
 * Gives the achievement code one way to read JSON whose values may be of the wrong kind.
 * Truthiness is tested before conversion. loose_key() rests on loose_text() and whole_or() on
 * loose_whole(), so changing a base function changes both.
 */
#include "services/modes/achievements/readings.h"

#include <cmath>

#include "core/values.h"

namespace quelvar::modes::achievements {

std::string loose_text(const ordered_json& value) {
    if (!values::is_truthy(value)) return {};
    // get_ref throws on anything but a string, hence the test before it.
    return values::trim(value.is_string() ? value.get_ref<const std::string&>() : values::to_text(value));
}

std::string loose_key(const ordered_json& value) { return values::to_lower(loose_text(value)); }

std::optional<std::int64_t> loose_whole(const ordered_json& value) {
    // This 0 counts as a successful reading, so whole_or() gives 0 here, not its fallback.
    if (!values::is_truthy(value)) return 0;
    return values::to_int(value);
}

std::int64_t whole_or(const ordered_json& value, std::int64_t fallback) {
    return loose_whole(value).value_or(fallback);
}

const ordered_json& field(const ordered_json& record, const char* key) { return values::member(record, key); }

const ordered_json& as_list(const ordered_json& value) {
    // Static so that the returned reference stays valid; otherwise the result refers to `value`
    // itself, which must outlive it.
    static const ordered_json empty = ordered_json::array();
    return value.is_array() ? value : empty;
}

ordered_json as_record(const ordered_json& value) { return value.is_object() ? value : ordered_json::object(); }

bool same_value(const ordered_json& a, const ordered_json& b) {
    // Needed because the library's == treats 1 and 1.0 as equal. Signed and unsigned integers are
    // separate kinds too.
    if (a.type() != b.type()) return false;
    switch (a.type()) {
        case ordered_json::value_t::object: {
            if (a.size() != b.size()) return false;
            for (auto left = a.begin(), right = b.begin(); left != a.end(); ++left, ++right) {
                if (left.key() != right.key() || !same_value(left.value(), right.value())) return false;
            }
            return true;
        }
        case ordered_json::value_t::array: {
            if (a.size() != b.size()) return false;
            for (std::size_t i = 0; i < a.size(); ++i) {
                if (!same_value(a[i], b[i])) return false;
            }
            return true;
        }
        case ordered_json::value_t::number_float: {
            const double x = a.get<double>();
            const double y = b.get<double>();
            // 0.0 == -0.0 holds, so the sign is compared as well. NaN never equals itself and so
            // counts as different.
            return x == y && std::signbit(x) == std::signbit(y);
        }
        default:
            return a == b;
    }
}

}  // namespace quelvar::modes::achievements
