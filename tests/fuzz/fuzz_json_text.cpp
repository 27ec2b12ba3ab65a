// The program's JSON text reader, with and without a byte-order mark allowed, and the dump of
// whatever it accepts.
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/json_ordered.h"
#include "core/values.h"

namespace values = quelvar::values;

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
    if (!text.starts_with("\xEF\xBB\xBF") &&
        values::json_detail::parses(text) != values::json_detail::parse_ordered(text).value.has_value())
        __builtin_trap();
    return 0;
}
