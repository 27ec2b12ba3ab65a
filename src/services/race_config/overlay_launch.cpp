/*
 * Works out values for an overlay launch from loosely typed JSON and optional inputs: a random
 * session key, the overtake window in whole seconds, a line describing its extension, and the
 * switches. The functions do not depend on one another and share no changing state. Missing JSON
 * members fall back to a default, such as "unknown" or a switch left on.
 */
#include "services/race_config/overlay_launch.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/values.h"

namespace quelvar::race_config {

namespace {

// Returns a reference into record or to one shared empty object, so the result must not be used
// after record is gone.
const ordered_json& member_or_empty(const ordered_json& record, std::string_view key) {
    static const ordered_json empty = ordered_json::object();
    if (!record.is_object()) return empty;
    const auto it = record.find(key);
    return it == record.end() || !it->is_object() ? empty : *it;
}

std::string id_text(const ordered_json& row) {
    const auto it = row.find("ID");
    return it == row.end() ? std::string("unknown") : values::to_text(*it);
}

}  // namespace

std::string session_key_from(const std::function<std::uint64_t()>& next_random) {
    // The largest multiple of the span that fits in 64 bits: words at or above it would make the
    // low keys more likely than the high ones.
    constexpr std::uint64_t limit =
        std::numeric_limits<std::uint64_t>::max() - std::numeric_limits<std::uint64_t>::max() % SESSION_KEY_SPAN;
    // If words ran from 0 to 9 with a span of 4, the limit would be 8: words 8 and 9 are drawn
    // again, and each remainder comes from exactly two words.
    std::uint64_t word = next_random();
    while (word >= limit) word = next_random();
    return std::to_string(SESSION_KEY_MIN + word % SESSION_KEY_SPAN);
}

std::int64_t base_overtake_window(const ordered_json& value) {
    if (!values::is_truthy(value)) return 0;
    const auto seconds = values::to_real(value);
    if (!seconds || !std::isfinite(*seconds)) return 0;
    // Casting a double outside the 64-bit range is undefined, so the bound sits below 2^63, about
    // 9.22e18. Truncation goes toward zero: 12.9 gives 12 and -12.9 gives -12.
    constexpr double bound = 9.0e18;
    return static_cast<std::int64_t>(std::trunc(std::clamp(*seconds, -bound, bound)));
}

std::string overtake_extension_line(const ordered_json& selection, std::int64_t base, std::int64_t resolved,
                                    std::string_view session_mode) {
    const ordered_json& track = member_or_empty(selection, "track");
    const ordered_json& car = member_or_empty(selection, "car");
    const auto verdict = car.find("verdict");
    const std::string verdict_text =
        verdict == car.end() || !values::is_truthy(*verdict) ? std::string("unknown") : values::to_text(*verdict);
    return "Dynamic start overtake extended: " + std::to_string(base) + "s -> " + std::to_string(resolved) +
           "s (track=" + id_text(track) + ", car=" + id_text(car) + ", verdict=" + verdict_text +
           ", mode=" + std::string(session_mode) + ")";
}

OverlaySwitches overlay_switches(bool custom_whitelist, bool coop_mode_active, const ordered_json& session_mode,
                                 std::optional<bool> track_limits_enabled, std::optional<bool> ai_courtesy_enabled,
                                 const ordered_json& app_settings) {
    const std::string mode = session_mode.is_null() ? std::string() : values::to_lower(values::to_text(session_mode));
    // Saved settings count only with a custom whitelist; without one a stored false has no effect
    // and the answer is on.
    const auto setting = [&](std::string_view key) {
        if (!custom_whitelist) return true;
        if (!app_settings.is_object()) return true;
        const auto it = app_settings.find(key);
        return it == app_settings.end() || values::is_truthy(*it);
    };
    OverlaySwitches switches;
    switches.enable_whitelist_edit = custom_whitelist && !coop_mode_active && mode != "academy";
    // An explicit argument wins even when it is false; only nullopt consults the setting.
    switches.track_limits_enabled = track_limits_enabled ? *track_limits_enabled : setting("custom_track_limits");
    switches.ai_courtesy_enabled = ai_courtesy_enabled ? *ai_courtesy_enabled : setting("custom_ai_courtesy");
    return switches;
}

}  // namespace quelvar::race_config
