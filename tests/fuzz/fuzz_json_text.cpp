// The program's JSON text reader, with and without a byte-order mark allowed, and the dump of
// whatever it accepts.
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/values.h"

namespace values = quelvar::values;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto strict = values::parse_json_text(text, values::Bom::Reject);
    const auto lenient = values::parse_json_text(text, values::Bom::Allow);
    // Whatever the strict reading accepts, the lenient one accepts as the same value.
    if (strict && (!lenient || *strict != *lenient)) __builtin_trap();
    if (lenient) std::ignore = values::dump_json(*lenient, 4);
    return 0;
}
