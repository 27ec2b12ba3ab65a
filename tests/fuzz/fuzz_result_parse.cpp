// Signature-free result lines read back into records, over any bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "services/results/result_line.h"
#include "services/results/result_values.h"

namespace results = quelvar::results;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Requests are only ever found where the marker is, and always name a row.
    const auto requests = results::find_exclusion_requests(text);
    if (!requests.empty() && !results::has_exclusion_request(text)) __builtin_trap();
    for (const auto& request : requests) {
        if (request.type.empty() || request.id.empty() || request.columns.size() > 4) __builtin_trap();
    }
    const auto parsed = results::parse_lua_result_line(text);
    if (!parsed) return 0;
    // The key and the stage are never empty, and no number can be negative.
    if (parsed->session_key.empty() || parsed->current_stage.empty()) __builtin_trap();
    if (parsed->cars < 0 || parsed->position < 0 || parsed->restarts < 0 || parsed->gap_seconds < 0 ||
        parsed->time_seconds < 0 || parsed->max_damage_percent < 0 || parsed->max_body_damage_percent < 0)
        __builtin_trap();
    // Parsing is a pure function of the text.
    if (results::parse_lua_result_line(text) != parsed) __builtin_trap();
    return 0;
}
