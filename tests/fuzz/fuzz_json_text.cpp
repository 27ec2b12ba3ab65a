// The program's JSON text reader, with and without a byte-order mark allowed, and the dump of
// whatever it accepts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <tuple>
#include <vector>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/json_ordered.h"
#include "core/values.h"

namespace values = quelvar::values;

namespace {

// Levels of arrays and objects, an empty one counting as one.
std::size_t depth_of(const values::ordered_json& value) {
    if (!value.is_structured()) return 0;
    std::size_t deepest = 0;
    for (const auto& item : value) deepest = std::max(deepest, depth_of(item));
    return deepest + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto strict = values::parse_json_text(text, values::Bom::Reject);
    const auto lenient = values::parse_json_text(text, values::Bom::Allow);
    // Whatever the strict reading accepts, the lenient one accepts as the same value.
    if (strict && (!lenient || *strict != *lenient)) __builtin_trap();
    if (lenient) std::ignore = values::dump_json(*lenient, 4);
    // Whatever the quick reading takes, the full parser takes as the same value, of the same
    // dump (which tells 1 from 1.0).
    if (const auto quick = values::json_detail::read_quickly(text, values::MAX_JSON_NESTING)) {
        const auto full = values::json_detail::parse_fully(text).value;
        if (!full || *full != *quick || full->dump() != quick->dump()) __builtin_trap();
    }
    // The one-pass check refuses exactly what the parser refuses (a mark is refused before either).
    std::optional<std::vector<values::json_detail::TopMember>> noted;
    const bool sound = values::json_detail::parses(text, &noted);
    const auto parsed = values::json_detail::parse_ordered(text).value;
    if (!text.starts_with("\xEF\xBB\xBF") && sound != parsed.has_value()) __builtin_trap();
    // Held to a depth, it takes a sound text exactly when the text goes no deeper.
    constexpr std::size_t kHeldTo = 3;
    if (values::json_detail::parses(text, nullptr, kHeldTo) != (sound && parsed && depth_of(*parsed) <= kHeldTo))
        __builtin_trap();
    // Where it noted the members of a sound object, those places give what a scan of the text
    // gives, and what the scan gives is the parse's member.
    if (sound && noted) {
        std::vector<std::string_view> names;
        for (const auto& member : *noted) {
            if (member.name_end < member.name_begin || member.name_end > text.size()) __builtin_trap();
            if (names.size() < 3) names.push_back(text.substr(member.name_begin, member.name_end - member.name_begin));
        }
        const auto at = values::json_detail::top_members_at(text, *noted, names);
        const auto scanned = values::json_detail::scan_top_members(text, names);
        if (at.has_value() != scanned.has_value() || (at && *at != *scanned)) __builtin_trap();
        if (scanned) {
            const auto whole = values::json_detail::parse_ordered(text).value;
            for (const auto& [name, value] : scanned->items()) {
                if (!whole || !whole->contains(name) || (*whole)[name] != value) __builtin_trap();
            }
        }
    }
    return 0;
}
