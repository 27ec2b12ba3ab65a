// Co-op codes pasted from a chat. The first byte picks the way in: a pasted text as it is, or a
// JSON record wrapped in a genuine code, which is how a fuzzer gets past the signature to the
// inflation, the nesting bound and the payload checks.
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <string_view>

#include "core/values.h"
#include "services/modes/coop/coop_code_checks.h"
#include "services/progress/coop_codes.h"

namespace progress = quelvar::progress;

namespace {

void check_payload(const progress::ordered_json& record) {
    std::ignore = progress::is_valid_coop_invite(record);
    std::ignore = progress::is_valid_coop_confirm(record);
    std::ignore = progress::is_valid_coop_stage_code(record);
    std::ignore = progress::is_valid_coop_result_code(record);
    std::ignore = progress::is_valid_coop_final(record);
    // What the session takes from a pasted code beyond its shape: places, times, nicknames and
    // the size of the standings.
    namespace coop = quelvar::modes::coop;
    std::ignore = coop::coop_invite_fault(record);
    std::ignore = coop::coop_confirm_fault(record);
    std::ignore = coop::coop_stage_code_fault(record);
    std::ignore = coop::coop_result_code_fault(record);
    std::ignore = coop::coop_final_code_fault(record);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0) {
        const progress::CoopDecode decoded = progress::decode_coop_bundle(rest);
        if (decoded.data.has_value() != (decoded.status == progress::CoopCodeStatus::ok)) __builtin_trap();
        if (decoded.data) check_payload(*decoded.data);
        return 0;
    }
    const auto record = quelvar::values::parse_json_text(rest, quelvar::values::Bom::Reject);
    if (!record) return 0;
    check_payload(*record);
    const progress::CoopDecode decoded = progress::decode_coop_bundle(progress::encode_coop_bundle(*record));
    if (decoded.data) check_payload(*decoded.data);
    return 0;
}
