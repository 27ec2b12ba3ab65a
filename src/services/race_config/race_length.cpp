/*
 * Estimates how many laps a timed session needs, and picks the overtake duration for a chosen car
 * and track. Both entry points take loosely typed JSON and answer bad input with a fallback rather
 * than an error: the lap estimate with a default count, the duration with its base value. The
 * duration passes through a chain of early returns, and only a listed track with a known verdict
 * can raise it. Nothing is kept between calls except constant defaults built on first use.
 */
#include "services/race_config/race_length.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <string>

#include "core/values.h"

namespace quelvar::race_config {

namespace {

using ordered_json = nlohmann::ordered_json;

const ordered_json& default_extended_tracks() {
    static const ordered_json tracks = ordered_json::array({"monza"});
    return tracks;
}

// Keys are lower-case because the verdict is lower-cased before lookup; a verdict without an entry
// leaves the base duration as it is.
const ordered_json& default_verdict_durations() {
    static const ordered_json durations = {{"very_easy", 30}, {"easy", 30}, {"normal", 25}};
    return durations;
}

// A finite number from a number or a numeric text.
// Cut toward zero; kept inside the range a window length can be answered in.
long long whole_seconds(double value) {
    // Just under 2^63 (about 9.223e18), so the cast to long long cannot overflow. NaN would pass
    // through the clamp, so callers hand in finite values only.
    constexpr double limit = 9.2e18;
    return static_cast<long long>(std::trunc(std::clamp(value, -limit, limit)));
}

// A row's column in text form, stripped and lower-cased; a missing or null column is empty.
std::string column_key(const ordered_json& row, const char* column) {
    const auto it = row.find(column);
    if (it == row.end() || it->is_null()) return {};
    return values::trim_lower(values::to_text(*it));
}

// The result refers into `selection` or to the static empty object, so `selection` must outlive
// it.
const ordered_json& object_row(const ordered_json& selection, const char* name) {
    static const ordered_json empty = ordered_json::object();
    if (!selection.is_object()) return empty;
    const auto it = selection.find(name);
    return it != selection.end() && it->is_object() ? *it : empty;
}

std::set<std::string> extended_tracks(const ordered_json& balance) {
    const ordered_json* entries = &default_extended_tracks();
    // Declared out here because `entries` may point to it until the loop ends.
    ordered_json single;
    const auto it = balance.find("start_overtake_extended_tracks");
    if (it != balance.end()) {
        if (it->is_string()) {
            single = ordered_json::array({*it});
            entries = &single;
        } else if (it->is_array()) {
            // An empty array counts as a setting and extends no track; a missing or otherwise
            // typed one leaves the default list.
            entries = &*it;
        }
    }
    std::set<std::string> tracks;
    for (const auto& entry : *entries) {
        if (!values::is_truthy(entry)) continue;
        std::string key = values::trim_lower(values::to_text(entry));
        while (!key.empty() && key.back() == ':') key.pop_back();
        tracks.insert(std::move(key));
    }
    return tracks;
}

}  // namespace

int calculate_race_laps(const ordered_json& session_minutes, const ordered_json& track_length_m) {
    const auto minutes = values::to_real(session_minutes);
    const auto length = values::to_real(track_length_m);
    if (!minutes || !length) return DEFAULT_RACE_LAPS;
    if (*minutes <= 0 || *length <= 0) return DEFAULT_RACE_LAPS;
    const double est_lap_sec = *length / RACE_AVG_SPEED_MS;
    // Written as a negation so that NaN is turned away too, as is a quotient that underflows to
    // zero.
    if (!(est_lap_sec > 0)) return DEFAULT_RACE_LAPS;
    const double laps = std::ceil(*minutes * 60.0 / est_lap_sec * RACE_LAPS_MARGIN);
    if (!std::isfinite(laps)) return DEFAULT_RACE_LAPS;
    // A ceiling past what an int holds is no less a ceiling at its largest value.
    if (laps >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return std::max(MIN_RACE_LAPS, static_cast<int>(laps));
}

long long resolve_overtake_duration(const ordered_json& selection, const ordered_json& base_overtake_duration,
                                    const ordered_json& session_mode, const ordered_json& balance_settings) {
    long long base_dur = 0;
    if (values::is_truthy(base_overtake_duration)) {
        if (const auto base = values::to_finite_real(base_overtake_duration)) base_dur = whole_seconds(*base);
    }
    const std::string mode = session_mode.is_null() ? std::string() : values::trim_lower(values::to_text(session_mode));
    // A zero or negative base is returned unchanged, so no verdict can switch the duration on.
    if (base_dur <= 0 || mode == "academy" || mode == "check_overlay") return base_dur;

    const ordered_json& track = object_row(selection, "track");
    const ordered_json& car = object_row(selection, "car");
    const std::string track_key = column_key(track, "ID");
    const std::string layout_key = column_key(track, "ID_layout");
    if (track_key.empty()) return base_dur;

    static const ordered_json no_balance = ordered_json::object();
    const ordered_json& balance = balance_settings.is_object() ? balance_settings : no_balance;
    const auto tracks = extended_tracks(balance);
    // A bare track entry covers all its layouts, while "monza:junior" matches only ID "monza" with
    // ID_layout "junior".
    const bool extended =
        tracks.count(track_key) > 0 || (!layout_key.empty() && tracks.count(track_key + ":" + layout_key) > 0);
    if (!extended) return base_dur;

    const auto given = balance.find("start_overtake_verdict_durations");
    // A configured object replaces the defaults whole: with only "easy" given, "normal" finds
    // nothing and keeps the base.
    const ordered_json& durations = given != balance.end() && given->is_object() ? *given : default_verdict_durations();
    const auto verdict_it = car.find("verdict");
    const std::string verdict = verdict_it != car.end() && values::is_truthy(*verdict_it)
                                    ? values::trim_lower(values::to_text(*verdict_it))
                                    : std::string();
    const auto duration = durations.find(verdict);
    if (duration == durations.end() || duration->is_null()) return base_dur;
    const auto seconds = values::to_finite_real(*duration);
    if (!seconds) return base_dur;
    // The verdict can only lengthen: for "normal" at 25, a base of 20 becomes 25 and a base of 28
    // stays 28.
    return std::max(base_dur, whole_seconds(*seconds));
}

}  // namespace quelvar::race_config
