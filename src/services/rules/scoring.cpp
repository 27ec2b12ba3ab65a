/*
 * Turns loosely typed JSON and text values into the points, stage records, times and penalties of
 * the tournament rules. Two policies for bad input run side by side: building a stage result
 * throws on a value that does not convert, because the record is stored, while the other functions
 * fall back to a default or to zero. The JSON form of format_time only converts its value and
 * hands it to the double form. The functions share no state, so they need no order of calls.
 */
#include "services/rules/scoring.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "core/values.h"

namespace quelvar::rules {

PointsMap fallback_points_map() { return {{1, 10}, {2, 8}, {3, 6}, {4, 5}, {5, 4}, {6, 3}, {7, 2}, {8, 1}}; }

std::optional<std::int64_t> find_points(const PointsMap& points, std::int64_t place) {
    for (const auto& [known, value] : points) {
        if (known == place) return value;
    }
    return std::nullopt;
}

std::int64_t points_for_place(const PointsMap& points, std::int64_t place) {
    return find_points(points, place).value_or(0);
}

PointsMap points_map_from_balance(const ordered_json& points_value) {
    PointsMap out;
    if (points_value.is_object()) {
        for (const auto& [key, value] : points_value.items()) {
            const auto place = values::parse_int(key);
            const auto points = values::to_int(value);
            if (!place || !points) continue;
            // Different keys can parse to the same place. Replacing the value keeps one entry per
            // place, so find_points, which stops at the first match, sees the latest value.
            const auto same =
                std::find_if(out.begin(), out.end(), [&](const auto& entry) { return entry.first == *place; });
            if (same != out.end()) {
                same->second = *points;
            } else {
                out.emplace_back(*place, *points);
            }
        }
    }
    // One usable entry is enough to drop the fallback: a table that holds only place 1 leaves
    // place 2 worth 0, not 8.
    return out.empty() ? fallback_points_map() : out;
}

namespace {

std::string row_text(const ordered_json& row, const char* column) {
    if (!row.is_object()) return {};
    const auto it = row.find(column);
    // A null column reads like a missing one, so the entry gets an empty text instead of the word
    // for null.
    if (it == row.end() || it->is_null()) return {};
    return it->is_string() ? it->get<std::string>() : values::to_text(*it);
}

std::int64_t whole_or_throw(const ordered_json& value, const char* what) {
    const auto converted = values::to_int(value);
    if (!converted) throw std::invalid_argument(std::string("stage result: ") + what + " is not a whole number");
    return *converted;
}

double real_or_throw(const ordered_json& value, const char* what) {
    const auto converted = values::to_real(value);
    if (!converted) throw std::invalid_argument(std::string("stage result: ") + what + " is not a number");
    return *converted;
}

}  // namespace

ordered_json build_stage_result_entry_from_rows(const ordered_json& stage_index, const ordered_json& position,
                                                const ordered_json& track_row, const ordered_json& car_row,
                                                const std::optional<ordered_json>& race_time,
                                                const std::optional<ordered_json>& restarts,
                                                const ordered_json& max_body_damage_percent) {
    ordered_json entry = ordered_json::object();
    entry["stage"] = whole_or_throw(stage_index, "stage");
    entry["position"] = whole_or_throw(position, "position");
    entry["track_id"] = row_text(track_row, "ID");
    entry["track_layout"] = row_text(track_row, "ID_layout");
    entry["track_name"] = row_text(track_row, "Name");
    entry["car_id"] = row_text(car_row, "ID");
    entry["car_name"] = row_text(car_row, "Name");
    // A falsy damage skips the conversion, so only a value that is present and not a number
    // throws.
    entry["max_body_damage_percent"] =
        values::is_truthy(max_body_damage_percent) ? real_or_throw(max_body_damage_percent, "damage") : 0.0;
    // The two optional keys tell "not given" from zero: a given 0 is stored, an empty optional
    // leaves the key out.
    if (race_time) entry["time"] = real_or_throw(*race_time, "time");
    if (restarts) entry["restarts"] = whole_or_throw(*restarts, "restarts");
    return entry;
}

std::string format_time(double seconds, bool show_ms) {
    // Anything not a finite positive number (NaN and the infinities too) shows as zero: a time
    // column must always render.
    const double total = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
    // The limit comes before the cast because casting a double outside the integer's range is
    // undefined. Half the maximum is used since the maximum itself rounds up to a double that no
    // longer fits.
    const double whole_seconds =
        std::trunc(std::min(total, static_cast<double>(std::numeric_limits<std::int64_t>::max() / 2)));
    const auto whole = static_cast<std::int64_t>(whole_seconds);
    std::int64_t minutes = whole / 60;
    std::int64_t secs = whole % 60;
    char buffer[64];
    if (!show_ms) {
        std::snprintf(buffer, sizeof buffer, "%02lld:%02lld", static_cast<long long>(minutes),
                      static_cast<long long>(secs));
        return buffer;
    }
    auto ms = static_cast<std::int64_t>(values::round_half_even((total - whole_seconds) * 1000.0));
    // Rounding can fill a whole second, which has to be carried. 59.9996 splits into 59 seconds
    // and 999.6 ms, rounds to 1000 ms, and the carry gives 01:00.000 instead of 00:59.1000.
    if (ms >= 1000) {
        ms -= 1000;
        secs += 1;
        if (secs >= 60) {
            secs -= 60;
            minutes += 1;
        }
    }
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld.%03lld", static_cast<long long>(minutes),
                  static_cast<long long>(secs), static_cast<long long>(ms));
    return buffer;
}

std::string format_time(const ordered_json& seconds, bool show_ms) {
    double total = 0.0;
    if (values::is_truthy(seconds)) total = values::to_real(seconds).value_or(0.0);
    return format_time(total, show_ms);
}

double stage_max_session_seconds(const ordered_json& default_session) {
    std::optional<std::int64_t> minutes;
    if (default_session.is_number() || default_session.is_boolean()) {
        minutes = values::to_int(default_session);
    } else if (default_session.is_string()) {
        minutes = values::parse_int(default_session.get<std::string>());
    }
    // A stored 0 converts and gives 0.0, not the fallback; "12" gives 720.0.
    return minutes ? static_cast<double>(*minutes) * 60.0 : 600.0;
}

std::int64_t dnf_penalty_seconds(const ordered_json& raw) {
    if (raw.is_number() || raw.is_boolean()) return values::to_int(raw).value_or(10);
    if (raw.is_string()) {
        // Read as a real number first so that a text with a fraction still counts: "12.7" gives
        // 12, not the default 10.
        const auto real = values::parse_real(raw.get<std::string>());
        if (real) return values::to_int(ordered_json(*real)).value_or(10);
    }
    return 10;
}

double dnf_stage_time(double stage_max_seconds, std::int64_t penalty_seconds) {
    // A negative penalty adds nothing, so the booked time is not below the stage maximum: 600 with
    // -5 stays 600.0.
    return stage_max_seconds + std::max(0.0, static_cast<double>(penalty_seconds));
}

namespace {

std::string setting_or_zero(const ModSettings& settings, const char* key) {
    // A missing key takes the same parsing path as a written "0".
    const auto it = settings.find(key);
    return it == settings.end() ? std::string("0") : it->second;
}

}  // namespace

std::int64_t mod_restart_count(const ModSettings& settings) {
    return std::max<std::int64_t>(0, values::parse_int(setting_or_zero(settings, "RESTART_COUNT")).value_or(0));
}

double mod_race_time(const ModSettings& settings) {
    const auto value = values::parse_real(setting_or_zero(settings, "RACE_TIME"));
    // The finite test is needed besides the lower bound, because max alone would let positive
    // infinity through.
    return value && std::isfinite(*value) ? std::max(0.0, *value) : 0.0;
}

}  // namespace quelvar::rules
