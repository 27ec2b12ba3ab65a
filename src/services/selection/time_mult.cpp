#include "services/selection/time_mult.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "services/selection/time_of_day.h"

namespace quelvar::selection {

namespace {

using values::find_member;

// The profile a date belongs to: the default entry when the date is its date, else the first
// entry of the table (in its own order) with exactly that date, else the default entry.
ordered_json profile_of_date(const ordered_json& content_rules, const ordered_json& selection) {
    const ordered_json* table = find_member(content_rules, "season_date_rules");
    const ordered_json* default_entry = table ? find_member(*table, "default") : nullptr;
    const ordered_json default_profile = default_entry ? *default_entry : ordered_json::object();
    const std::string date = content::row_text_trimmed(selection, "date");
    if (date.empty()) return default_profile;
    if (date == content::row_text_trimmed(default_profile, "date")) return default_profile;
    if (table && table->is_object()) {
        for (const auto& [key, entry] : table->items()) {
            const ordered_json* entry_date = find_member(entry, "date");
            if (entry_date && entry_date->is_string() && entry_date->get<std::string>() == date) return entry;
        }
    }
    return default_profile;
}

// A finite real truncated toward zero into the int64 range.
std::int64_t truncate_clamped(double value) {
    if (std::isnan(value)) return 0;
    constexpr double limit = 9.2e18;
    return static_cast<std::int64_t>(std::trunc(std::clamp(value, -limit, limit)));
}

}  // namespace

double resolve_effective_time_mult(const ordered_json& selection, std::optional<double> session_duration,
                                   std::optional<double> base_time_mult, const ordered_json& content_rules,
                                   const ClassifyWeatherFunc& classify_weather_func,
                                   const ordered_json& season_profile) {
    if (const ordered_json* stored = find_member(selection, "time_mult"); stored && !stored->is_null()) {
        if (const auto value = values::to_real(*stored)) return *value;
    }
    const double base = base_time_mult.value_or(24.0);
    const ordered_json* car = find_member(selection, "car");
    if (!car || !is_flag_enabled(*car, "no_night")) return base;

    const ordered_json* sun = find_member(selection, "sun");
    const ordered_json start_time = sun ? *sun : ordered_json("14:00");

    ordered_json profile = season_profile;
    if (profile.is_null()) {
        const ordered_json* own = find_member(selection, "season_profile");
        profile = own && values::is_truthy(*own) ? *own : ordered_json(nullptr);
        if (profile.is_null()) {
            const ordered_json* key = find_member(selection, "season_date_profile");
            if (key && values::is_truthy(*key)) profile = *key;
        }
    }
    const bool has_rules = !content_rules.is_null();
    if (profile.is_string() && has_rules) {
        const ordered_json* table = find_member(content_rules, "season_date_rules");
        const ordered_json* entry = table ? find_member(*table, profile.get<std::string>()) : nullptr;
        profile = entry ? *entry : ordered_json(nullptr);
    }
    if (!profile.is_object() && has_rules) {
        // Without a stored profile the weather decides as it did in the draw, through its
        // resolved classes (snow before rain); only a race without a weather row goes by its date.
        const ordered_json* weather = find_member(selection, "weather");
        if (weather && weather->is_object() && !weather->empty()) {
            profile = get_season_date_profile(*weather, content_rules, classify_weather_func);
        } else {
            profile = profile_of_date(content_rules, selection);
        }
    }

    const std::int64_t dusk =
        get_season_daylight_window_minutes(has_rules ? content_rules : ordered_json::object(), profile).second;
    const std::int64_t start = parse_time_to_minutes(start_time);
    const std::int64_t margin = std::max<std::int64_t>(dusk - start, 0);

    std::int64_t duration = 10;
    if (session_duration && *session_duration != 0.0) duration = truncate_clamped(*session_duration);
    duration = std::max<std::int64_t>(duration, 1);

    const std::int64_t fitting = margin / duration;  // both non-negative: the floor
    return static_cast<double>(std::max<std::int64_t>(1, std::min(truncate_clamped(base), fitting)));
}

}  // namespace quelvar::selection
