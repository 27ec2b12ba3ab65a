#pragma once
// Reading back what a generated race.ini says, for the race.ini tests.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelvar::testing {

// The value of `key` in section `section` of an INI text with LF line ends; nothing when the
// section or the key is not there.
inline std::optional<std::string> ini_value(std::string_view text, std::string_view section, std::string_view key) {
    bool inside = false;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto end = text.find('\n', at);
        const std::size_t length = end == std::string_view::npos ? std::string_view::npos : end - at;
        const std::string_view line = text.substr(at, length);
        at = end == std::string_view::npos ? text.size() : end + 1;
        if (line.starts_with("[")) {
            inside = line == "[" + std::string(section) + "]";
            continue;
        }
        if (inside && line.starts_with(std::string(key) + "=")) return std::string(line.substr(key.size() + 1));
    }
    return std::nullopt;
}

// The values of `key` in [CAR_1], [CAR_2], ... in order, up to the first missing section.
inline std::vector<std::string> opponent_values(std::string_view text, std::string_view key) {
    std::vector<std::string> found;
    for (int car = 1;; ++car) {
        const auto value = ini_value(text, "CAR_" + std::to_string(car), key);
        if (!value) return found;
        found.push_back(*value);
    }
}

}  // namespace quelvar::testing
