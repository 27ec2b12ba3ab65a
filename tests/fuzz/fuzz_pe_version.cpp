// Any bytes as dwrite.dll: the version reader must answer a version or say why not, never read
// outside the bytes, and give the same answer whatever follows the parts it read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "services/session/csp_status.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto reading = quelvar::session::read_pe_version(bytes);
    if (reading.version.has_value() == !reading.error.empty()) __builtin_trap();
    if (reading.version) {
        const std::string longer = std::string(bytes) + std::string(64, '\xFF');
        if (quelvar::session::read_pe_version(longer).version != reading.version) __builtin_trap();
    }
    return 0;
}
