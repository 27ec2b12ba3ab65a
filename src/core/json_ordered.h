#pragma once
// The JSON parse every reader shares, its cost near linear in an object's member count.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quelvar::values::json_detail {

using ordered_json = nlohmann::ordered_json;

// Nesting past `max_depth` (0: no limit) is refused with `too_deep` set; any other refusal has
// the parser's words in `error`. Throws only on running out of memory.
struct OrderedParse {
    std::optional<ordered_json> value;
    std::string error;
    bool too_deep = false;
};
OrderedParse parse_ordered(std::string_view text, int max_depth = 0);

}  // namespace quelvar::values::json_detail

namespace quelvar::values {

// Sets each member of the record `source` in the record `target`, as `target[key] = value` one by
// one would (a key already there keeps its place, a new one goes last), in time near linear in
// their sizes. Leaves `target` as it is when either is not a record.
void overlay_members(nlohmann::ordered_json& target, const nlohmann::ordered_json& source);

}  // namespace quelvar::values
