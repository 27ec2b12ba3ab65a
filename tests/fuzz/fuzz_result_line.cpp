// Result lines the overlay appends inside the game: verify, split and strip over any bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "services/progress/result_signature.h"

namespace progress = quelvar::progress;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const bool verified = progress::verify_result_line(line);
    const auto split = progress::split_signed_result_line(line);
    const auto stripped = progress::strip_result_signature(line);
    // A verified line always has a separator, hence a message and a tag.
    if (verified && !split) __builtin_trap();
    if (split && split->message.size() + split->tag.size() > size) __builtin_trap();
    if (stripped && stripped->size() > size) __builtin_trap();
    return 0;
}
