/*
 * Condenses a drawn race into one ordered record, filling gaps from default rows, balance values
 * and the season profile. The caller first obtains the rows with race_rows_of, looks up what
 * depends on them, and passes everything to build_race_context. That function converts the three
 * optional numbers first and stops at the first bad one, so a record is returned complete or not
 * at all.
 */
#include "services/race_config/race_context.h"

#include <string_view>

#include "core/values.h"
#include "services/selection/time_of_day.h"

namespace quelvar::race_config {

namespace {

// A value that is present and not null; anything else reads as missing.
const ordered_json* present(const ordered_json& record, std::string_view key) {
    if (!record.is_object()) return nullptr;
    const auto it = record.find(key);
    // The pointer refers into `record` and is valid only as long as that record lives and is
    // unchanged.
    return it == record.end() || it->is_null() ? nullptr : &*it;
}

// The default comes as a function, so its record is built only when the row is missing or
// is_truthy rejects it.
ordered_json row_or_default(const ordered_json& selection, std::string_view key, ordered_json (*fallback)()) {
    const ordered_json* row = present(selection, key);
    return row && values::is_truthy(*row) ? *row : fallback();
}

// With the kind "a number" and the text abc this reads: time_mult is not a number: 'abc'.
std::string not_a_number(std::string_view name, const ordered_json& value, std::string_view kind) {
    return std::string(name) + " is not " + std::string(kind) + ": " + values::quote_text(values::to_text(value), '\'');
}

}  // namespace

// The braces yield an object, not an array, because the inner pair starts with a text.
ordered_json default_race_car_row() { return {{"ID", "ks_abarth500_assetto_corse"}}; }
ordered_json default_race_track_row() { return {{"ID", "magione"}, {"ID_layout", ""}, {"length", "2500"}}; }
ordered_json default_race_weather_row() { return {{"ID", "3_clear"}}; }

RaceRows race_rows_of(const ordered_json& selection) {
    return {row_or_default(selection, "car", default_race_car_row),
            row_or_default(selection, "track", default_race_track_row),
            row_or_default(selection, "weather", default_race_weather_row)};
}

// Null selects the fallback for each number. A given value that does not convert is an error and
// does not fall back, so a typing mistake is reported instead of hidden.
RaceContextBuild build_race_context(const RaceContextInputs& in) {
    double time_mult = in.fallback_time_mult;
    if (!in.time_mult.is_null()) {
        const auto converted = values::to_real(in.time_mult);
        if (!converted) return {std::nullopt, not_a_number("time_mult", in.time_mult, "a number")};
        time_mult = *converted;
    }
    std::int64_t ai_aggression = in.fallback_ai_aggression;
    if (!in.ai_aggression.is_null()) {
        const auto converted = values::to_int(in.ai_aggression);
        if (!converted) return {std::nullopt, not_a_number("ai_aggression", in.ai_aggression, "a whole number")};
        ai_aggression = *converted;
    }
    std::int64_t opponent_count = in.fallback_opponent_count;
    if (!in.opponent_count.is_null()) {
        const auto converted = values::to_int(in.opponent_count);
        if (!converted) return {std::nullopt, not_a_number("opponent_count", in.opponent_count, "a whole number")};
        opponent_count = *converted;
    }

    const bool selection_is_record = in.selection.is_object();
    // A stored start time is taken as it stands, even empty: only a missing one means "none drawn".
    ordered_json time_str = "14:00";
    // The key alone decides, so a stored null replaces "14:00" here too.
    if (selection_is_record && in.selection.contains("sun")) time_str = in.selection.at("sun");

    ordered_json date_value;
    // The selection's own date goes before the season profile's. When neither has one,
    // `date_value` stays null and the record carries an empty date text.
    if (const ordered_json* date = present(in.selection, "date"); date && values::is_truthy(*date)) {
        date_value = *date;
    } else if (const ordered_json* profile_date = present(in.season_profile, "date");
               profile_date && values::is_truthy(*profile_date)) {
        date_value = *profile_date;
    }
    const std::string date = date_value.is_null() ? std::string() : values::to_text(date_value);

    // These point into `in` and are read below while it is still alive. A null counts as missing,
    // which is how 25, 30 and "100" come in.
    const ordered_json* ambient = present(in.season_profile, "ambient_temperature");
    const ordered_json* road = present(in.season_profile, "road_temperature");
    const ordered_json* ai_level = present(in.assists, "AI_LEVEL");
    const ordered_json* length = present(in.rows.track, "length");

    // The key order is the order of these assignments. The AI level and aggression are stored as
    // text, while the opponent count and time multiplier stay numbers.
    ordered_json context = ordered_json::object();
    context["car"] = in.rows.car;
    context["track"] = in.rows.track;
    context["weather"] = in.rows.weather;
    context["weather_type"] = in.weather_type;
    context["weather_controller"] = in.weather_controller;
    context["race_weather_name"] = in.race_weather_name;
    context["time_str"] = time_str;
    context["date"] = date;
    context["date_timestamp"] = selection::get_season_date_timestamp(date);
    context["ambient_temperature"] = ambient ? *ambient : ordered_json(25);
    context["road_temperature"] = road ? *road : ordered_json(30);
    context["time_mult"] = time_mult;
    context["ai_level"] = ai_level ? values::to_text(*ai_level) : std::string("100");
    context["ai_aggression"] = std::to_string(ai_aggression);
    context["opponent_count"] = opponent_count;
    context["session_duration"] = in.session_duration;
    context["track_length_m"] = length ? values::to_text(*length) : std::string();
    context["assists"] = in.assists.is_object() ? in.assists : ordered_json::object();
    return {std::move(context), {}};
}

}  // namespace quelvar::race_config
