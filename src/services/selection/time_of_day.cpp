/*
 * Turns clock texts into minutes after midnight and back, derives the daylight window of a season,
 * and draws start times that suit it. A season profile, given as a record or as a key into the
 * content rules, is resolved to its dawn and dusk; the night and safe-daylight tests and the draw
 * of a start time all work on that pair. A separate path turns a weather row's flags into a
 * complete season profile, whose missing fields come from built-in values. The only state a call
 * changes is the random generator handed in by the caller, so the order of its draws matters.
 */
#include "services/selection/time_of_day.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>

namespace quelvar::selection {

namespace {

using content::row_text;

// One row of the fallback table; times and date stay as text because they are copied into the
// resulting profile as they stand.
struct BuiltInProfile {
    std::string_view key;
    std::string_view date;
    double night_chance;
    std::int64_t ambient_temperature;
    std::int64_t road_temperature;
    std::string_view dawn_time;
    std::string_view dusk_time;
};

// What a season profile falls back to field by field when the content rules lack it.
constexpr std::array<BuiltInProfile, 4> BUILT_IN_PROFILES = {{
    {"snow", "2026-02-09", 0.2, 0, 0, "08:50", "16:10"},
    {"summer_rain", "2026-06-22", 0.2, 20, 22, "05:20", "20:00"},
    {"autumn_rain", "2026-10-20", 0.3, 15, 18, "08:50", "16:10"},
    {"default", "2026-06-22", 0.5, 25, 30, "05:20", "20:20"},
}};

// An unknown key gets the last row, so "default" must stay at the end of the table. A key that
// exists only in the content rules is served this way.
const BuiltInProfile& built_in_profile(std::string_view key) {
    for (const auto& profile : BUILT_IN_PROFILES) {
        if (profile.key == key) return profile;
    }
    return BUILT_IN_PROFILES.back();
}

// The window's own fallbacks; the dusk differs from the built-in default profile on purpose.
constexpr std::string_view WINDOW_DAWN_FALLBACK = "05:20";
constexpr std::string_view WINDOW_DUSK_FALLBACK = "21:10";

// A single static record lets the callers return a reference on their empty path without it
// dangling.
const ordered_json& empty_record() {
    static const ordered_json record = ordered_json::object();
    return record;
}

// content_rules["season_date_rules"], or an empty record.
const ordered_json& season_table(const ordered_json& content_rules) {
    if (!content_rules.is_object()) return empty_record();
    const auto it = content_rules.find("season_date_rules");
    return it != content_rules.end() && it->is_object() ? *it : empty_record();
}

// The table's entry under `key`, or null when it has none.
const ordered_json* table_entry(const ordered_json& table, std::string_view key) {
    const auto it = table.find(key);
    return it == table.end() ? nullptr : &*it;
}

// An empty record counts as no record, so the lookup moves on to the default entry instead of
// reading nothing from it.
bool usable_record(const ordered_json* value) { return value && value->is_object() && !value->empty(); }

// Resolves a season profile argument to the record whose dawn and dusk the window reads.
ordered_json resolve_window_profile(const ordered_json& content_rules, const ordered_json& season_profile) {
    // Works on a copy, since the argument may be replaced twice: a key by its table entry, then a
    // missing entry by the default one.
    ordered_json profile = season_profile;
    const bool has_rules = values::is_truthy(content_rules);
    if (profile.is_string() && has_rules) {
        const ordered_json* entry = table_entry(season_table(content_rules), profile.get<std::string>());
        // An unknown key becomes null on purpose, which sends it into the default lookup below.
        // Without rules the key stays a text and ends as the empty record.
        profile = entry ? *entry : ordered_json(nullptr);
    }
    if (!values::is_truthy(profile) && has_rules) {
        const ordered_json* fallback = table_entry(season_table(content_rules), "default");
        profile = fallback ? *fallback : ordered_json(nullptr);
    }
    // A key nobody could look up, or any other non-record, holds no dawn and no dusk.
    return profile.is_object() ? profile : ordered_json::object();
}

std::string text_or(const ordered_json& record, std::string_view key, std::string_view fallback) {
    std::string text = row_text(record, key);
    if (text.empty()) text = fallback;
    return values::trim(text);
}

// The sum is formed with overflow checks because huge hours in a text would otherwise overflow a
// signed integer, which is undefined. The range is not limited to one day, and negative values
// pass.
std::optional<std::int64_t> checked_minutes(std::int64_t hours, std::int64_t minutes) {
    std::int64_t total = 0;
    if (__builtin_mul_overflow(hours, 60, &total) || __builtin_add_overflow(total, minutes, &total)) {
        return std::nullopt;
    }
    return total;
}

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// Floored division and modulo, so that times before midnight wrap into the previous day.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    // C++ division truncates toward zero, so a quotient with a remainder and operands of different
    // sign is lowered by one: -1 / 60 gives 0, corrected to -1.
    const std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
// For a positive b the result lies in 0 to b - 1: -1 modulo 1440 is 1439, the last minute of the
// previous day.
std::int64_t floor_mod(std::int64_t a, std::int64_t b) { return a - floor_div(a, b) * b; }

std::string two_digit_time(std::int64_t hours, std::int64_t minutes) {
    // Large enough for two full 64-bit numbers of up to 20 characters each, the colon and the
    // terminator, 42 in all; the width of two is only a minimum.
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld", static_cast<long long>(hours),
                  static_cast<long long>(minutes));
    return buffer;
}

// The time of a uniformly random minute of a non-empty list, after dropping the minute that reads
// `exclude` when that leaves something to choose from.
std::string pick_candidate(std::vector<std::int64_t> minutes, std::string_view exclude, values::Mt19937& rng) {
    // A single candidate is returned even when it is the excluded time, so the exclusion is a wish
    // and never empties the list.
    if (!exclude.empty() && minutes.size() > 1) {
        // A minute reads `exclude` exactly when its time of day is the one "HH:MM" names; any
        // other text is read by no minute.
        const auto digit = [&](std::size_t i) {
            // Reads without a bounds check; the length test in the condition below must stay in
            // front of the calls.
            return exclude[i] >= '0' && exclude[i] <= '9' ? exclude[i] - '0' : -1;
        };
        // No minute of the day is -1, so a text that is not a valid "HH:MM" removes nothing.
        std::int64_t excluded = -1;
        if (exclude.size() == 5 && exclude[2] == ':' && digit(0) >= 0 && digit(1) >= 0 && digit(3) >= 0 &&
            digit(4) >= 0) {
            const int hours = digit(0) * 10 + digit(1);
            const int minutes_part = digit(3) * 10 + digit(4);
            // "07:45" becomes 7 * 60 + 45 = 465; "24:00" or "12:60" stays at -1.
            if (hours < 24 && minutes_part < 60) excluded = hours * 60 + minutes_part;
        }
        std::vector<std::int64_t> kept;
        kept.reserve(minutes.size());
        for (const std::int64_t minute : minutes) {
            if (floor_mod(minute, 24 * 60) != excluded) kept.push_back(minute);
        }
        // Removing it would leave nothing: the excluded time stays the only choice.
        if (!kept.empty()) minutes = std::move(kept);
    }
    // The list must not be empty here; both callers make sure of that first.
    return format_minutes_to_time(minutes[rng.choice_index(minutes.size())]);
}

// The night test on a window already derived: start == end holds no night at all.
bool in_night(std::int64_t start, std::int64_t end, std::int64_t current) {
    if (start == end) return false;
    if (start < end) return start <= current && current < end;
    // The window runs over midnight. From 1220 to 320, minute 1380 (23:00) and minute 100 (01:40)
    // are night; 320 itself is already day, as the end is exclusive.
    return current >= start || current < end;
}

// Headlights matter at dawn only when the weather is already dark; dusk always gets its buffer.
bool in_safe_daylight(std::int64_t dawn, std::int64_t dusk, bool bad_weather, std::int64_t buffer_minutes,
                      std::int64_t morning_buffer_minutes, std::int64_t start) {
    // Both ends are inclusive. With dawn 320, dusk 1220 and buffers of 20 and 15, the span is 320
    // to 1200, or 335 to 1200 in bad weather. If the buffers make the ends cross, no minute
    // passes.
    const std::int64_t effective_dawn = bad_weather ? dawn + morning_buffer_minutes : dawn;
    const std::int64_t effective_dusk = dusk - buffer_minutes;
    return effective_dawn <= start && start <= effective_dusk;
}

}  // namespace

// A flag is on only when its text reads "true" after trimming, in upper or lower case. Plain ASCII
// texts are settled on a view without a copy; everything else goes through the general conversion
// at the end, and both ways must agree on what counts as true.
bool is_flag_enabled(const ordered_json& row, std::string_view key) {
    // Flags are read for every row of a list on every draw: a plain ASCII text is judged where
    // it stands.
    if (row.is_object()) {
        const auto it = row.find(key);
        if (it == row.end()) return false;
        if (it->is_string()) {
            std::string_view text = it->get_ref<const std::string&>();
            // Covers the blank and the control characters from tab to carriage return, without
            // depending on the locale.
            const auto is_space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
            const bool ascii =
                std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
            if (ascii) {
                while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
                while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
                // The length test has to come first: std::equal takes as many characters from
                // "true" as the text has, so a longer text would run past the literal.
                return text.size() == 4 && std::equal(text.begin(), text.end(), "true", [](char a, char b) {
                           return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
                       });
            }
        }
    }
    return values::to_lower(content::row_text_trimmed(row, key)) == "true";
}

// Reads hours, or hours and minutes, into minutes after midnight. Whatever cannot be read or would
// overflow gives UNREADABLE_TIME_MINUTES, so callers get a number in every case. The result is not
// wrapped into one day: "25:70" gives 1570.
std::int64_t parse_time_to_minutes(const ordered_json& value) {
    const std::string text = values::trim(value.is_string() ? value.get<std::string>() : values::to_text(value));
    const auto colon = text.find(':');
    // A text without a colon is taken as whole hours, so "14" gives 840.
    if (colon == std::string::npos) {
        const auto hours = values::parse_int(text);
        if (!hours) return UNREADABLE_TIME_MINUTES;
        return checked_minutes(*hours, 0).value_or(UNREADABLE_TIME_MINUTES);
    }
    // Only hours and minutes count; seconds after a second colon are ignored.
    const auto second_colon = text.find(':', colon + 1);
    // In "14:30:15" the colons stand at 2 and 5, so two characters from position 3 are taken:
    // "30".
    const std::string_view minutes_text = std::string_view(text).substr(
        colon + 1, second_colon == std::string::npos ? std::string::npos : second_colon - colon - 1);
    const auto hours = values::parse_int(std::string_view(text).substr(0, colon));
    const auto minutes = values::parse_int(minutes_text);
    if (!hours || !minutes) return UNREADABLE_TIME_MINUTES;
    return checked_minutes(*hours, *minutes).value_or(UNREADABLE_TIME_MINUTES);
}

// Accepts minutes outside one day and wraps them: 1500 gives hour 25, hence "01:00", and -1 gives
// "23:59".
std::string format_minutes_to_time(std::int64_t total_minutes) {
    return two_digit_time(floor_mod(floor_div(total_minutes, 60), 24), floor_mod(total_minutes, 60));
}

std::string normalize_session_time(const ordered_json& value) {
    static const std::string noon = "12:00";
    if (!value.is_string()) return noon;
    const std::string text = values::trim(value.get<std::string>());
    const auto colon = text.find(':');
    // Demands one or two characters before the colon and exactly two after it: "9:05" has its
    // colon at 1 and a length of 4. A text with seconds fails and becomes noon.
    if (colon == std::string::npos || colon < 1 || colon > 2 || text.size() != colon + 3) return noon;
    if (!std::all_of(text.begin(), text.begin() + colon, is_ascii_digit) ||
        !std::all_of(text.begin() + colon + 1, text.end(), is_ascii_digit)) {
        return noon;
    }
    // The checks above leave at most two digits on each side, so std::stoll cannot throw; "9:05"
    // comes out as "09:05".
    return two_digit_time(std::stoll(text.substr(0, colon)), std::stoll(text.substr(colon + 1)));
}

// The index of an entry is its minute after midnight, 0 to 1439, the same grid that
// choose_time_for_season_profile walks as plain numbers.
std::vector<std::string> get_all_session_times() {
    std::vector<std::string> times;
    times.reserve(24 * 60);
    for (std::int64_t minute = 0; minute < 24 * 60; ++minute) times.push_back(format_minutes_to_time(minute));
    return times;
}

// Returns dawn first and dusk second. The profile may be a record, a key or null; each time it
// lacks gets the window's own fallback.
std::pair<std::int64_t, std::int64_t> get_season_daylight_window_minutes(const ordered_json& content_rules,
                                                                         const ordered_json& season_profile) {
    const ordered_json profile = resolve_window_profile(content_rules, season_profile);
    return {parse_time_to_minutes(text_or(profile, "dawn_time", WINDOW_DAWN_FALLBACK)),
            parse_time_to_minutes(text_or(profile, "dusk_time", WINDOW_DUSK_FALLBACK))};
}

std::pair<std::int64_t, std::int64_t> get_night_time_window_minutes(const ordered_json& content_rules,
                                                                    const ordered_json& season_profile) {
    const auto [dawn, dusk] = get_season_daylight_window_minutes(content_rules, season_profile);
    // Night starts at dusk and ends at dawn, so the pair is swapped; its start is usually the
    // larger number, which in_night handles as a window over midnight.
    return {dusk, dawn};
}

bool is_night_hour(const ordered_json& hour, const ordered_json& content_rules, const ordered_json& season_profile) {
    const auto [start, end] = get_night_time_window_minutes(content_rules, season_profile);
    return in_night(start, end, parse_time_to_minutes(hour));
}

// Stricter than the negation of is_night_hour: the dusk buffer is taken off in all weathers, the
// morning buffer is added only when the weather flags report low visibility.
bool is_safe_daylight_for_car(const ordered_json& hour, const ordered_json& content_rules,
                              const ordered_json& season_profile, const WeatherFlags& weather_flags,
                              std::int64_t buffer_minutes, std::int64_t morning_buffer_minutes) {
    const auto [dawn, dusk] = get_season_daylight_window_minutes(content_rules, season_profile);
    return in_safe_daylight(dawn, dusk, weather_flag(weather_flags, "is_low_visibility"), buffer_minutes,
                            morning_buffer_minutes, parse_time_to_minutes(hour));
}

// Builds the profile in three steps: the weather flags give a key, an override known to the table
// may replace it, and each field is then read from the table's record or filled from the built-in
// row. The result therefore has all seven fields even with empty content rules.
SeasonDateProfile get_season_date_profile(const WhitelistRow& weather_row, const ordered_json& content_rules,
                                          const ClassifyWeatherFunc& classify_weather_func,
                                          const ordered_json& profile_key_override) {
    const ordered_json& table = season_table(content_rules);
    const WeatherFlags flags = classify_weather_func(weather_row);

    std::string key(WEATHER_GROUP_DEFAULT);
    // The first match wins, so a weather flagged as both snow and rain is snow. Plain "is_rain"
    // comes last because summer rain has to be told apart first.
    if (weather_flag(flags, "is_snow")) {
        key = WEATHER_GROUP_SNOW;
    } else if (weather_flag(flags, "is_summer_rain")) {
        key = WEATHER_GROUP_SUMMER_RAIN;
    } else if (weather_flag(flags, "is_autumn_rain") || weather_flag(flags, "is_autumn_dry") ||
               weather_flag(flags, "is_rain")) {
        key = WEATHER_GROUP_AUTUMN_RAIN;
    }

    std::string requested;
    if (profile_key_override.is_string()) {
        requested = profile_key_override.get<std::string>();
    } else if (!profile_key_override.is_null()) {
        requested = values::to_text(profile_key_override);
    }
    requested = values::trim_lower(requested);
    // Two short names are accepted for the autumn profile; they are mapped before the table is
    // asked, since the table is searched for the full key.
    if (requested == "rain" || requested == "autumn") requested = WEATHER_GROUP_AUTUMN_RAIN;
    // An override the table does not hold is ignored and the key from the weather stays.
    if (!requested.empty() && table_entry(table, requested)) key = requested;

    const ordered_json* chosen = table_entry(table, key);
    // Only the record is exchanged here, not the key. A snow weather without a usable snow entry
    // reads the default record but reports "snow", and fields missing there come from the built-in
    // snow row, such as a dawn of "08:50".
    if (!usable_record(chosen)) chosen = table_entry(table, WEATHER_GROUP_DEFAULT);
    const ordered_json& profile = usable_record(chosen) ? *chosen : empty_record();
    const BuiltInProfile& fallback = built_in_profile(key);

    double night_chance = fallback.night_chance;
    if (const ordered_json* value = table_entry(profile, "night_chance")) {
        night_chance = values::to_real(*value).value_or(fallback.night_chance);
    }
    // A missing field, one that does not read as a number and one that does not convert to whole
    // degrees all end in the fallback.
    const auto whole_degrees = [&profile](const char* field, std::int64_t fallback_value) {
        const ordered_json* value = table_entry(profile, field);
        if (!value) return fallback_value;
        const auto real = values::to_real(*value);
        if (!real) return fallback_value;
        return values::to_int(ordered_json(*real)).value_or(fallback_value);
    };

    SeasonDateProfile result = ordered_json::object();
    result["key"] = key;
    result["date"] = text_or(profile, "date", fallback.date);
    // The NaN test is needed because std::clamp hands a NaN back unchanged; an infinite value is
    // cut to 0 or 1.
    result["night_chance"] = std::isnan(night_chance) ? fallback.night_chance : std::clamp(night_chance, 0.0, 1.0);
    result["ambient_temperature"] = whole_degrees("ambient_temperature", fallback.ambient_temperature);
    result["road_temperature"] = whole_degrees("road_temperature", fallback.road_temperature);
    result["dawn_time"] = text_or(profile, "dawn_time", fallback.dawn_time);
    result["dusk_time"] = text_or(profile, "dusk_time", fallback.dusk_time);
    return result;
}

// Gives the seconds from 1970-01-01 to midnight UTC of the date, so "1970-01-02" is 86400. A text
// that is no valid year-month-day gives the timestamp of the fallback date instead of an error.
std::int64_t get_season_date_timestamp(const ordered_json& date_text) {
    using namespace std::chrono;
    constexpr year_month_day UNREADABLE_DATE{year{2026}, month{7}, day{22}};
    const std::string text = date_text.is_null()     ? std::string()
                             : date_text.is_string() ? values::trim(date_text.get<std::string>())
                                                     : values::trim(values::to_text(date_text));

    year_month_day date = UNREADABLE_DATE;
    const auto first = text.find('-');
    const auto second = first == std::string::npos ? std::string::npos : text.find('-', first + 1);
    // Checks the half-open range from `from` to `to` for length and digits, which keeps the
    // std::stoi calls below from throwing on empty or overlong parts.
    const auto digits = [&text](std::size_t from, std::size_t to, std::size_t min_len, std::size_t max_len) {
        const std::size_t len = to - from;
        return len >= min_len && len <= max_len && std::all_of(text.begin() + from, text.begin() + to, is_ascii_digit);
    };
    // The test for a second dash must come first, as the ranges are built from both positions. A
    // third dash falls into the day part and fails its digit check.
    if (second != std::string::npos && digits(0, first, 4, 4) && digits(first + 1, second, 1, 2) &&
        digits(second + 1, text.size(), 1, 2)) {
        const year_month_day parsed{year{std::stoi(text.substr(0, first))},
                                    month{static_cast<unsigned>(std::stoi(text.substr(first + 1, second - first - 1)))},
                                    day{static_cast<unsigned>(std::stoi(text.substr(second + 1)))}};
        // The digits alone do not make a date: "2026-02-30" passes them but is refused here, and
        // the fallback stays.
        if (parsed.ok()) date = parsed;
    }
    return duration_cast<seconds>(sys_days(date).time_since_epoch()).count();
}

// Draws a start time in one of two ways. A car that must not race at night, or a request to avoid
// night, limits the minutes to daylight and may find none; otherwise the profile's night chance
// decides between night and day, and a time is always found.
std::optional<std::string> choose_time_for_season_profile(const ordered_json& content_rules,
                                                          const ordered_json& season_profile, values::Mt19937& rng,
                                                          bool avoid_night, std::string_view exclude,
                                                          const WhitelistRow& locked_car,
                                                          const WeatherFlags& weather_flags) {
    // The grid's n-th time is n minutes after midnight, so candidates are kept as minutes and the
    // window is derived once.
    constexpr std::int64_t grid_size = 24 * 60;
    const auto [dawn, dusk] = get_season_daylight_window_minutes(content_rules, season_profile);
    const bool no_night_car = !locked_car.is_null() && is_flag_enabled(locked_car, "no_night");
    std::vector<std::int64_t> candidates;
    candidates.reserve(grid_size);

    // This path leaves before the night chance is drawn, so it uses fewer random numbers than the
    // free draw below.
    if (no_night_car || avoid_night) {
        const bool bad_weather = weather_flag(weather_flags, "is_low_visibility");
        for (std::int64_t minute = 0; minute < grid_size; ++minute) {
            // The car's rule goes before the general wish: it applies the buffers of 20 and 15
            // minutes, while avoid_night alone allows every minute outside the night window.
            const bool keep = no_night_car ? in_safe_daylight(dawn, dusk, bad_weather, 20, 15, minute)
                                           : !in_night(dusk, dawn, minute);
            if (keep) candidates.push_back(minute);
        }
        // There is no fallback to other minutes here, since each of them would break the rule; the
        // caller must handle the missing time.
        if (candidates.empty()) return std::nullopt;
        return pick_candidate(std::move(candidates), exclude, rng);
    }

    // Stands when the profile is a key or null, or when its chance is missing or not stored as a
    // number; a chance given as text is not converted here.
    double night_chance = 0.5;
    if (season_profile.is_object()) {
        const auto it = season_profile.find("night_chance");
        if (it != season_profile.end() && it->is_number() && !std::isnan(it->get<double>())) {
            night_chance = it->get<double>();
        }
    }
    // Drawn before the minute is chosen; swapping the two uses of the generator would change the
    // times a given seed yields.
    const bool night_race = rng.uniform01() < std::clamp(night_chance, 0.0, 1.0);

    for (std::int64_t minute = 0; minute < grid_size; ++minute) {
        // When dusk equals dawn there is no night minute, so a night race finds nothing here and
        // takes the whole day below.
        if (in_night(dusk, dawn, minute) == night_race) candidates.push_back(minute);
    }
    // A season without the minutes the chance asked for races at any minute.
    if (candidates.empty()) {
        for (std::int64_t minute = 0; minute < grid_size; ++minute) candidates.push_back(minute);
    }
    return pick_candidate(std::move(candidates), exclude, rng);
}

}  // namespace quelvar::selection
