#pragma once
// The byte forms the backend is sent: JSON bodies written the one way its other clients write
// them, and form-encoded queries.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace quelvar::competition {

using ordered_json = nlohmann::ordered_json;

// One line, ", " between members and elements, ": " after a key, members in insertion order,
// every character outside ASCII as a lower-case \u escape (a surrogate pair past U+FFFF).
// Undecodable bytes inside a text are written as U+FFFD.
std::string write_backend_json(const ordered_json& value);

// name=value pairs joined by "&"; letters, digits and _ . - ~ , ( ) stay, a space becomes "+",
// every other byte of the UTF-8 form "%XX" (upper-case hex).
std::string form_encode(std::string_view text);
std::string form_encode_query(const std::vector<std::pair<std::string, std::string>>& parameters);

}  // namespace quelvar::competition
