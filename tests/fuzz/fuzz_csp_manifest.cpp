// Any bytes as the shader patch's data_manifest.ini and installed.log: both readers take them
// whole, decode what is broken, and answer a text that is UTF-8 and a build that is not negative.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/values.h"
#include "services/session/csp_status.h"

namespace {

void check(const quelvar::session::CspTextReading& reading) {
    if (reading.build < 0) __builtin_trap();
    if (reading.version && !quelvar::values::is_valid_utf8(*reading.version)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    check(quelvar::session::parse_manifest_text(bytes, "fuzz input"));
    check(quelvar::session::parse_installed_log_text(bytes));
    if (const auto digits = quelvar::session::digits_value(bytes); digits && *digits < 0) __builtin_trap();
    return 0;
}
