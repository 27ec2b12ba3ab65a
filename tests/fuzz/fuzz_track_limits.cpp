// The loose track-limits overrides file in the assets folder: anyone can edit it, and its ranges,
// wheel counts and surface names reach the overlay's settings.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>

#include "fuzz_temp.h"
#include "services/race_config/track_limits.h"

namespace {

using quelvar::race_config::ordered_json;

bool on_lap(double at) { return at >= 0.0 && at <= 1.0; }
bool wheel_count(int wheels) { return wheels >= 2 && wheels <= 4; }

// What the overlay relies on, whatever the file held.
void check(const quelvar::race_config::TrackLimitsOverride& result) {
    if (!wheel_count(result.min_wheels_out)) __builtin_trap();
    if (result.disabled != (result.mode == "disabled")) __builtin_trap();
    if (result.mode != "disabled" && result.mode != "surface" && result.mode != "spline") __builtin_trap();
    for (const auto* names : {&result.allowed_surfaces, &result.forbidden_surfaces}) {
        for (const auto& name : *names) {
            if (name.empty()) __builtin_trap();
        }
    }
    double last_end = -1.0;
    for (const auto& [start, end] : result.ignored_spline_ranges) {
        if (!on_lap(start) || !on_lap(end)) __builtin_trap();
        // Merged standard ranges neither touch nor overlap.
        if (start <= end) {
            if (start <= last_end) __builtin_trap();
            last_end = end;
        }
    }
    for (const auto& strict : result.strict_spline_ranges) {
        if (!on_lap(strict.start) || !on_lap(strict.end) || !wheel_count(strict.wheels)) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const quelvar::fuzz::ScratchFolder assets;
    static const ordered_json compiled = ordered_json::parse(R"({"fonteny": {"disabled": true}})");
    const quelvar::race_config::TrackLimitsSources sources{
        assets.write("track_limits_overrides.json", std::string_view(reinterpret_cast<const char*>(data), size)),
        &compiled};
    const ordered_json table = quelvar::race_config::load_track_limits_overrides_data(sources, true);
    if (!table.is_object()) __builtin_trap();

    // Every key the file brought, asked as a track and, where it names one, as a layout.
    int asked = 0;
    for (const auto& item : table.items()) {
        if (++asked > 64) break;
        const std::string& key = item.key();
        const auto colon = key.find(':');
        quelvar::race_config::ResolveRequest request;
        request.track_id = key.substr(0, colon);
        request.layout_id = colon == std::string::npos ? ordered_json() : ordered_json(key.substr(colon + 1));
        request.overrides_data = &table;
        for (const bool custom : {false, true}) {
            request.is_custom_whitelist = custom;
            check(quelvar::race_config::resolve_track_limits_override(request));
        }
        const std::string word =
            quelvar::race_config::get_override_limits_mode(request.track_id, request.layout_id, &table);
        if (!word.empty() && word != "DISABLED" && word != "SURFACE" && word != "SPLINE") __builtin_trap();
        if (item.value().is_array()) std::ignore = quelvar::race_config::_normalize_spline_interval(item.value());
    }
    return 0;
}
