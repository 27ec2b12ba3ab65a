// A track layout's AI line fast_lane.ai, as a mod ships it: its header counts are not to be trusted.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_temp.h"
#include "services/whitelist/ai_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const quelvar::fuzz::ScratchFolder track;
    quelvar::whitelist::AiLineInput input;
    input.fast_lane_path = track.write("ai/fast_lane.ai", std::string_view(reinterpret_cast<const char*>(data), size));
    input.length_m = 5000;
    input.track_id = "fuzzed";
    const auto outcome = quelvar::whitelist::analyze_ai_line(input);
    if (outcome.reason.empty() && !(outcome.avg_speed_kmh >= 0.0)) __builtin_trap();
    return 0;
}
