// The CSV reader over any bytes: content lists and the custom list in a progress bundle.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/csv.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const quelvar::csv::ParseOutcome outcome = quelvar::csv::parse(text);
    // The cells can never hold more bytes than the text they came from.
    std::size_t total = 0;
    for (const auto& row : outcome.rows)
        for (const auto& cell : row) total += cell.size();
    if (total > size) __builtin_trap();
    return 0;
}
