// A track layout's AI line fast_lane.ai, as a mod ships it: its header counts are not to be trusted.
// An accepted line has a finite, non-negative average speed, and every value the step reads from it
// (each point's position and distance, each stored speed) is a finite number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "fuzz_temp.h"
#include "services/whitelist/ai_line.h"

namespace {

std::uint32_t word_at(const std::uint8_t* bytes) {
    return std::uint32_t(bytes[0]) | (std::uint32_t(bytes[1]) << 8) | (std::uint32_t(bytes[2]) << 16) |
           (std::uint32_t(bytes[3]) << 24);
}

bool finite_at(const std::uint8_t* bytes) {
    const std::uint32_t word = word_at(bytes);
    float value;
    std::memcpy(&value, &word, sizeof value);
    return std::isfinite(value);
}

// Read again here, apart from the step's own reader, from the layout the game writes.
bool every_read_value_is_finite(const std::uint8_t* data, std::size_t size) {
    if (size < 16) return false;
    const auto points = static_cast<std::int32_t>(word_at(data + 4));
    if (points < 2) return false;
    const std::uint64_t extra_at = 16 + 20 * std::uint64_t(points);
    if (extra_at + 4 + 72 * std::uint64_t(points) > size) return false;
    for (std::uint64_t i = 0; i < std::uint64_t(points); ++i) {
        const std::uint8_t* point = data + 16 + 20 * i;
        for (int value = 0; value < 4; ++value) {
            if (!finite_at(point + 4 * value)) return false;
        }
        if (!finite_at(data + extra_at + 4 + 72 * i)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const quelvar::fuzz::ScratchFolder track;
    quelvar::whitelist::AiLineInput input;
    input.fast_lane_path = track.write("ai/fast_lane.ai", std::string_view(reinterpret_cast<const char*>(data), size));
    input.length_m = 5000;
    input.track_id = "fuzzed";
    const auto outcome = quelvar::whitelist::analyze_ai_line(input);
    if (!outcome.reason.empty()) return 0;
    if (!std::isfinite(outcome.avg_speed_kmh) || !(outcome.avg_speed_kmh >= 0.0)) __builtin_trap();
    if (!every_read_value_is_finite(data, size)) __builtin_trap();
    return 0;
}
