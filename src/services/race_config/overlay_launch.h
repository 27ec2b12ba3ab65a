#pragma once
// The decisions the program takes around the overlay settings file when it prepares a launch:
// the session key drawn from a random source, the start-overtake window it starts from, the log
// line of a lengthened window, and the switches of the list edit, track limits and AI courtesy.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quelvar::race_config {

using ordered_json = nlohmann::ordered_json;

inline constexpr std::uint64_t SESSION_KEY_MIN = 1'000'000'000'000'000'000ULL;   // 10^18
inline constexpr std::uint64_t SESSION_KEY_SPAN = 9'000'000'000'000'000'000ULL;  // keys up to 10^19 - 1

// SESSION_KEY_MIN plus a uniform draw below SESSION_KEY_SPAN, as 19 decimal digits. Draws of
// `next_random` (uniform 64-bit words) that would bias the result are thrown away.
std::string session_key_from(const std::function<std::uint64_t()>& next_random);

// Whole seconds: empty, zero, false and null give 0, a real is cut toward zero, and a value
// that is no number gives 0 as well.
std::int64_t base_overtake_window(const ordered_json& value);

// "Dynamic start overtake extended: 20s -> 30s (track=..., car=..., verdict=..., mode=...)";
// an ID that is missing, or a verdict missing or empty, reads "unknown".
std::string overtake_extension_line(const ordered_json& selection, std::int64_t base, std::int64_t resolved,
                                    std::string_view session_mode);

struct OverlaySwitches {
    bool enable_whitelist_edit = false;
    bool track_limits_enabled = true;
    bool ai_courtesy_enabled = true;
    bool operator==(const OverlaySwitches&) const = default;
};
// The list edit only with the custom list, outside co-op and outside the academy (any case).
// A switch left out follows the application setting "custom_track_limits" or
// "custom_ai_courtesy" (true when missing) with the custom list, and is on with any other list.
OverlaySwitches overlay_switches(bool custom_whitelist, bool coop_mode_active, const ordered_json& session_mode,
                                 std::optional<bool> track_limits_enabled, std::optional<bool> ai_courtesy_enabled,
                                 const ordered_json& app_settings);

}  // namespace quelvar::race_config
