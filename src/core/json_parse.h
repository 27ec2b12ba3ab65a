#pragma once
// Parsing that says why a JSON text was refused, for readers that report it.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/values.h"

namespace quelvar::values {

// parse_json_text for readers that report why a text was refused: `error` holds the parser's
// words ("[json.exception.parse_error.101] parse error at line 1, column 7: ..."), or words
// that also say "parse error" for what is refused before the parser runs. Only running out of
// memory is thrown, as from any other allocation.
struct [[nodiscard]] JsonParse {
    std::optional<ordered_json> value;
    std::string error;  // empty when there is a value
};
JsonParse parse_json_text_reporting(std::string_view text, Bom bom);

// parse_json_text keeping of a top-level object only the members named in `kept`: the same
// texts accepted and refused, for a reader that needs a few members of a large document.
std::optional<ordered_json> parse_json_members(std::string_view text, Bom bom, std::span<const std::string_view> kept);

}  // namespace quelvar::values
