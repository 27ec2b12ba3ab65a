#pragma once
// The session key a mode's round keeps for its race, as the save holds it: an exact unsigned
// 64-bit number. Keys are 19 decimal digits, so about one in eleven passes the signed range; a
// signed conversion would turn those into nothing and the round would lose its key.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/values.h"

namespace quelvar::modes {

// Integers, reals truncated toward zero, booleans and decimal texts (blanks around, an optional
// "+") convert; a negative number, anything else or a number past the range gives nothing.
inline std::optional<std::uint64_t> read_round_session_key(const nlohmann::ordered_json& value) {
    if (value.is_number_unsigned()) return value.get<std::uint64_t>();
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (number < 0) return std::nullopt;
        return static_cast<std::uint64_t>(number);
    }
    if (value.is_boolean()) return value.get<bool>() ? 1u : 0u;
    if (value.is_number_float()) {
        const double number = std::trunc(value.get<double>());
        // 2^64 is exactly representable; anything from it up does not fit.
        if (!std::isfinite(number) || number < 0.0 || number >= 18446744073709551616.0) return std::nullopt;
        return static_cast<std::uint64_t>(number);
    }
    if (!value.is_string()) return std::nullopt;
    const std::string text = values::trim(value.get<std::string>());
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    std::uint64_t number = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (number > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
        number = number * 10 + digit;
    }
    return number;
}

// The stored form: the number, or null when there is none.
inline nlohmann::ordered_json stored_round_session_key(const nlohmann::ordered_json& value) {
    if (value.is_null()) return nullptr;
    const std::optional<std::uint64_t> key = read_round_session_key(value);
    return key ? nlohmann::ordered_json(*key) : nlohmann::ordered_json();
}

}  // namespace quelvar::modes
