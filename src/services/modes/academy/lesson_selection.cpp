/*
 * Turns a lesson's race configuration into a complete selection of car, track, weather, time and
 * date, or into an error text. Named rows are looked up first, then the weather is chosen to suit
 * them, and only then are random slots drawn from the installed stock pools. A random car is drawn
 * before a random track or layout, since the car's verdict can narrow the tracks. The finished
 * selection must pass the shared compatibility check. Refusals travel as exceptions inside the
 * file and become text in the one public function.
 */
#include "services/modes/academy/lesson_selection.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

#include "services/content/stock.h"
#include "services/modes/academy/catalogue.h"
#include "services/selection/candidate_pools.h"
#include "services/selection/compatibility.h"
#include "services/selection/time_of_day.h"
#include "services/whitelist/rows.h"

namespace quelvar::academy {

namespace {

// Carries the message of a refused launch out of the nested steps. It derives from a standard
// exception so that the public function's single handler catches it too.
struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The verdict is trimmed and lowercased before the lookup, so the set's entries have to be
// lowercase.
bool narrow_incompatible(const WhitelistRow& car) {
    return content::NARROW_INCOMPATIBLE_CAR_VERDICTS.contains(values::trim_lower(content::row_text(car, "verdict")));
}

// Applies a preference, not a requirement. If 2 of 5 rows match the drop test, 3 remain; if all 5
// match, the list stays as it was. A filled list therefore never becomes empty here.
template <typename Drop>
void drop_unless_empty(std::vector<WhitelistRow>& rows, Drop&& drop) {
    std::vector<WhitelistRow> kept;
    for (const WhitelistRow& row : rows)
        if (!drop(row)) kept.push_back(row);
    if (!kept.empty()) rows = std::move(kept);
}

// The key is handed back through a parameter because the exception carries only text. It is set
// solely when the final compatibility check fails.
ordered_json build(const LessonContentInputs& in, const ordered_json& race_config, values::Mt19937& rng,
                   std::optional<std::string>& compatibility_key) {
    if (!race_config.is_object()) throw Refused("Academy race config is missing");
    const ordered_json empty_pool = ordered_json::object();
    const ordered_json& pool = in.default_pool ? *in.default_pool : empty_pool;
    const ordered_json no_rules = ordered_json::object();
    const ordered_json& rules = in.content_rules ? *in.content_rules : no_rules;

    const LessonRaceSlots want = read_lesson_race_slots(race_config, in.weather_mode);
    const std::string season_key = values::to_lower(read_as_text(values::member(race_config, "season_date_profile")));


    std::optional<WhitelistRow> car;
    if (!want.random_car) {
        // The launch needs the full list row, so an unknown id is refused here, whereas the
        // content scan would go on to check its folder.
        car = whitelist::get_whitelist_row(pool, "car", want.car);
        if (!car) throw Refused("Academy car not found in whitelist: " + want.car);
    }
    std::optional<WhitelistRow> track;
    if (!want.random_track) {
        if (!want.random_layout) {
            track = whitelist::get_whitelist_row(pool, "track", want.track, want.layout);
            if (!track) throw Refused("Academy track not found in whitelist: " + want.track + "/" + want.layout);
        } else {
            // This row is provisional: it guides the weather and car choice and is replaced once a
            // layout has been drawn.
            track = whitelist::get_whitelist_row(pool, "track", want.track);
            if (!track) throw Refused("Academy track not found in whitelist: " + want.track);
        }
    }

    std::optional<WhitelistRow> weather;
    if (!want.weather_id.empty()) weather = whitelist::get_whitelist_row(pool, "weather", want.weather_id);
    if (!weather && !want.weather_type.empty())
        weather = select_academy_weather_row(in, want.weather_type, track ? &*track : nullptr, car ? &*car : nullptr);
    // Weather is never left to chance. An empty configuration object makes car and track random
    // but is refused here, with the message about the weather type.
    if (!weather) {
        throw Refused(want.weather_id.empty()
                          ? "Academy weather type has no compatible row for current mode: " + want.weather_type
                          : "Academy weather not found in whitelist: " + want.weather_id);
    }
    // Matters for a weather found by its id: when the lesson also states a type, the two must
    // agree. Without a resolver a stated type is refused.
    if (!want.weather_type.empty()) {
        const std::string resolved = in.resolve_weather_type ? in.resolve_weather_type(*weather) : std::string();
        if (resolved != want.weather_type) {
            throw Refused("Academy weather type mismatch for " + content::row_text(*weather, "ID") + ": expected " +
                          want.weather_type + ", got " + resolved);
        }
    }

    const selection::WeatherFlags flags = in.classify_weather(*weather);
    // Night is judged by the weather's own season, before the lesson's season key applies.
    const bool night = selection::is_night_hour(ordered_json(want.time_of_day), rules,
                                                selection::get_season_date_profile(*weather, rules, in.classify_weather));
    selection::WeatherFlags night_flags = flags;
    night_flags["is_night"] = night;

    if (want.random_car) {
        std::vector<WhitelistRow> cars = get_academy_kunos_car_pool(in, night, flags);
        // Must come before the draw below, which indexes into the list and needs at least one row.
        if (cars.empty())
            throw Refused("Academy race launch failed: no compatible installed Kunos cars found for time=" + want.time_of_day);
        // Only a named track is known at this point. For a random track the same rule is applied
        // in reverse, by narrowing the tracks to suit the car.
        if (track && selection::is_flag_enabled(*track, "narrow")) drop_unless_empty(cars, narrow_incompatible);
        car = cars[rng.choice_index(cars.size())];
    }
    const auto narrow_track = [](const WhitelistRow& row) { return selection::is_flag_enabled(row, "narrow"); };
    // The car is set on every path by now, either looked up or drawn, so its verdict can be read
    // in both branches.
    if (want.random_track) {
        const std::int64_t pitboxes = resolve_academy_required_pitboxes(race_config, in.opponent_count);
        const auto target = want.random_layout ? std::nullopt : std::optional<std::string>(want.layout);
        std::vector<WhitelistRow> tracks = get_academy_kunos_track_pool(in, night_flags, pitboxes, target);
        if (tracks.empty()) throw Refused("Academy race launch failed: no compatible installed Kunos tracks found");
        if (narrow_incompatible(*car)) drop_unless_empty(tracks, narrow_track);
        track = selection::choose_balanced_track(tracks, rng);
    } else if (want.random_layout) {
        const std::int64_t pitboxes = resolve_academy_required_pitboxes(race_config, in.opponent_count);
        std::vector<WhitelistRow> layouts = get_academy_kunos_track_pool(in, night_flags, pitboxes, std::nullopt, want.track);
        if (narrow_incompatible(*car)) drop_unless_empty(layouts, narrow_track);
        // Checking after the narrowing is fine, because that step cannot empty a filled list.
        if (layouts.empty())
            throw Refused("Academy race launch failed: no compatible installed layouts found for track " + want.track);
        track = layouts[rng.choice_index(layouts.size())];
    }

    // The lesson's own season key, when given, is passed along for the date; otherwise null is
    // passed and the profile follows from the weather and the rules.
    const selection::SeasonDateProfile profile = selection::get_season_date_profile(
        *weather, rules, in.classify_weather, season_key.empty() ? ordered_json() : ordered_json(season_key));
    ordered_json result = {{"car", *car},
                           {"track", *track},
                           {"weather", *weather},
                           {"sun", want.time_of_day},
                           {"date", values::member(profile, "date")},
                           {"season_date_profile", values::member(profile, "key")}};
    // Named cars and tracks have not gone through the pool filters, so this check covers them as
    // well as the drawn rows.
    const selection::CompatibilityCheck check = selection::validate_selection_compatibility(
        result, in.weather_mode, in.dlc_labels, rules, in.classify_weather);
    if (!check.ok()) {
        compatibility_key = check.error_key;
        throw Refused("Academy selection is not compatible");
    }
    return result;
}

}  // namespace

// On failure the selection keeps its initial value and the error holds the message. Other standard
// exceptions, such as the one for a bad opponent count, are reported the same way.
LessonSelectionBuild build_academy_selection_from_race_config(const LessonContentInputs& in,
                                                              const ordered_json& race_config, values::Mt19937& rng) {
    LessonSelectionBuild out;
    try {
        out.selection = build(in, race_config, rng, out.compatibility_error_key);
    } catch (const std::exception& error) {
        out.error = error.what();
    }
    return out;
}

}  // namespace quelvar::academy
