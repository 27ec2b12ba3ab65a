/*
 * Fills a copy of the base selection in one pass: each slot's pool is narrowed by what `next`
 * already holds, one row is picked with the shared `rng`, and the pick is written into `next` for
 * the slots after it. There is no backtracking, so the first slot left without a candidate ends
 * the draw with a translation key. Weather rows travel as plain row references, tracks and cars as
 * `RowFacts` whose `row` pointers lead back to the records to copy. Season and night are worked
 * out even for a locked weather or start time, because the track and car filters read them.
 */
#include "services/selection/draw.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <unordered_map>

#include "services/selection/candidate_pools.h"
#include "services/selection/compatibility.h"
#include "services/selection/time_of_day.h"

namespace quelvar::selection {

namespace {

// A lasting null, so that references such as `prev` can bind to it without a copy or a dangling
// temporary.
const ordered_json kNull = nullptr;

// The rows of one kind, by reference: the draw filters thousands of rows and copies only the
// ones it picks.
RowRefs rows_of(const ordered_json* pool, std::string_view kind) {
    if (!pool || !pool->is_object()) return {};
    const auto it = pool->find(std::string(kind));
    return it == pool->end() ? RowRefs{} : row_refs(*it);
}

using values::member;

// An empty record counts as no row: a slot holding `{}` brings no flags into the tests below.
bool is_row(const ordered_json& value) { return value.is_object() && !value.empty(); }

std::string text_of(const ordered_json& value) { return value.is_string() ? value.get<std::string>() : std::string(); }

// A locked car is a plain record without facts, so its verdict is read here. The test must stay
// equal to the one that fills `RowFacts::narrow_incompatible`, or locked and drawn cars would
// follow different narrow rules.
bool narrow_incompatible(const WhitelistRow& car) {
    return content::NARROW_INCOMPATIBLE_CAR_VERDICTS.contains(values::trim_lower(content::row_text(car, "verdict")));
}

// Drops the rows `drop` picks unless that would leave nothing: the narrow rule never fails a draw.
template <typename Drop>
void drop_unless_empty(FactRefs& rows, Drop&& drop) {
    // With one narrow track and two wide ones left by a test for wide tracks, the two stay; were
    // all three narrow, `kept` would be empty and `rows` would stay whole.
    FactRefs kept;
    for (const RowFacts* row : rows)
        if (!drop(*row)) kept.push_back(row);
    if (!kept.empty()) rows = std::move(kept);
}

// The pool without the rows named as the previous draw's row, unless that leaves nothing.
RowRefs pool_excluding(const RowRefs& pool, const ordered_json& previous_row) {
    if (!values::is_truthy(previous_row) || pool.size() <= 1) return pool;
    // Rows are matched by `Name`, so all that share it go together: from A, A, B with previous A
    // only B is left.
    const std::string previous_name =
        previous_row.is_object() ? content::row_text(previous_row, "Name") : std::string();
    // Going on without a name would drop the rows whose own name is empty.
    if (previous_name.empty()) return pool;
    RowRefs kept;
    for (const WhitelistRow* row : pool)
        if (content::row_text(*row, "Name") != previous_name) kept.push_back(row);
    return kept.empty() ? pool : kept;
}

// Classifies each weather row of the list once in a draw, however many of its steps ask: the
// rows stay where the list holds them, so their places name them. Any other row is classified
// afresh each time.
class ClassifiedWeather {
public:
    ClassifiedWeather(const RowRefs& listed, ClassifyWeatherFunc classify) : classify_(std::move(classify)) {
        found_.reserve(listed.size());
        // An empty optional marks a row nobody has asked about yet; it is classified on the first
        // call for it.
        for (const WhitelistRow* row : listed) found_.emplace(row, std::nullopt);
    }

    WeatherFlags operator()(const WhitelistRow& row) {
        const auto it = found_.find(&row);
        // The lookup goes by address: a copy of a listed row is not found, even with equal
        // contents.
        if (it == found_.end()) return classify_(row);
        if (!it->second) it->second = classify_(row);
        return *it->second;
    }

private:
    ClassifyWeatherFunc classify_;
    std::unordered_map<const WhitelistRow*, std::optional<WeatherFlags>> found_;
};

}  // namespace

std::vector<WhitelistRow> _pool_excluding(const std::vector<WhitelistRow>& pool, const ordered_json& previous_row) {
    // Filters by pointer and copies only the rows that are left.
    return row_values(pool_excluding(row_refs(pool), previous_row));
}

DrawOutcome draw_selection(const DrawRequest& request, values::Mt19937& rng) {
    static const ordered_json kNoRules = ordered_json::object();
    const ordered_json& rules = request.content_rules ? *request.content_rules : kNoRules;
    // Without a classifier in the request each weather has an empty set of flags.
    const auto classify = [&](const WhitelistRow& row) {
        return request.classify_weather ? request.classify_weather(row) : WeatherFlags(ordered_json::object());
    };
    const ClassifyWeatherFunc classifier = classify;

    ordered_json next = request.base_selection.is_object() ? request.base_selection : ordered_json::object();
    const ordered_json& prev = request.exclude_previous.is_object() ? request.exclude_previous : kNull;
    const auto locked = [&](std::string_view key) { return request.locked_slots.contains(key); };
    // A lock protects only a slot that has a value: a locked slot holding null is drawn like an
    // open one.
    const auto holds_locked = [&](std::string_view key) { return locked(key) && values::is_truthy(member(next, key)); };
    // An open slot reads as null here, so that a leftover track, car or time of the base
    // selection, about to be replaced, does not restrict the slots drawn before it.
    const auto locked_value = [&](std::string_view key) -> ordered_json {
        return locked(key) ? member(next, key) : ordered_json();
    };
    const auto refuse = [](std::string_view key) { return DrawOutcome{std::nullopt, std::string(key)}; };
    // Declared at this level because `index` and the fact pointers taken from it are used until
    // the car is picked.
    std::optional<PoolIndex> own_index;
    if (!request.index) own_index = build_pool_index(request.pool ? *request.pool : kNull);
    const PoolIndex& index = request.index ? *request.index : *own_index;

    // Weather.
    if (!holds_locked("weather")) {
        const ordered_json locked_track = locked_value("track");
        const ordered_json locked_car = locked_value("car");
        const ordered_json locked_sun = locked_value("sun");
        const RowRefs listed = rows_of(request.pool, "weather");
        ClassifiedWeather classified(listed, classifier);
        // Handed on by reference: a `std::function` made from the object itself would hold a copy,
        // and each copy would fill a cache of its own.
        const ClassifyWeatherFunc classify_listed = std::ref(classified);
        RowRefs pool = filter_weather_pool_refs(listed, request.weather_mode, request.dlc_labels, classify_listed,
                                                locked_track.is_object() ? &locked_track : nullptr,
                                                locked_car.is_object() ? &locked_car : nullptr);
        // A night-shy car locked to a start time must start in safe daylight of the season the
        // weather brings.
        if (is_row(locked_car) && is_flag_enabled(locked_car, "no_night") && values::is_truthy(locked_sun)) {
            std::erase_if(pool, [&](const WhitelistRow* weather) {
                const SeasonDateProfile profile = get_season_date_profile(*weather, rules, classify_listed);
                return !is_safe_daylight_for_car(locked_sun, rules, profile, classified(*weather), 20);
            });
        }
        if (pool.empty()) return refuse(NO_WEATHER_KEY);
        // The previous weather goes only after the test for an empty pool and never empties it, so
        // a repeat alone cannot cause a refusal.
        pool = pool_excluding(pool, member(prev, "weather"));
        const WhitelistRow* weather = choose_gacha_weather_ref(pool, rules, classify_listed, rng);
        if (!weather) return refuse(NO_WEATHER_KEY);
        next["weather"] = *weather;
    }

    // Season, always: a locked weather's date is worked out again.
    WeatherFlags flags = classify(next["weather"]);
    // The night flag is stored into this value below, which needs a record.
    if (!flags.is_object()) flags = ordered_json::object();
    const SeasonDateProfile profile = get_season_date_profile(next["weather"], rules, classifier);
    next["date"] = member(profile, "date");
    next["season_date_profile"] = member(profile, "key");

    // Start time.
    if (!holds_locked("sun")) {
        const ordered_json locked_track = locked_value("track");
        const ordered_json locked_car = locked_value("car");
        // Only locked rows count: a track or car still to be drawn meets the night test below.
        const bool avoid_night = (is_row(locked_track) && is_flag_enabled(locked_track, "no_night")) ||
                                 (is_row(locked_car) && is_flag_enabled(locked_car, "no_night"));
        // The night is settled only after this call, from the time chosen here, so the wish to
        // avoid it is passed on its own.
        const std::optional<std::string> time =
            choose_time_for_season_profile(rules, profile, rng, avoid_night, text_of(member(prev, "sun")),
                                           is_row(locked_car) ? locked_car : kNull, flags);
        if (!time || time->empty()) return refuse(NO_TIME_KEY);
        next["sun"] = *time;
    }

    // Night, always.
    const bool is_night = is_night_hour(next["sun"], rules, profile);
    flags["is_night"] = is_night;

    // Track.
    if (!holds_locked("track")) {
        TrackPoolFacts found =
            get_track_pool_with_reason_facts(fact_refs(index.track), flags, request.required_pitboxes);
        // The filter's own reason is the more exact message; the general key stands in when it
        // gives none.
        if (found.tracks.empty()) return refuse(found.reason.value_or(std::string(NO_TRACKS_KEY)));
        const ordered_json& car = member(next, "car");
        // Only a locked car counts: one left over in an open slot is replaced further down.
        if (locked("car") && is_row(car) && narrow_incompatible(car))
            drop_unless_empty(found.tracks, [](const RowFacts& track) { return track.narrow; });
        const FactRefs candidates =
            filter_track_pool_candidates_facts(found.tracks, member(prev, "track"), request.exclude_track_ids);
        const RowFacts* track = choose_balanced_track_fact(candidates, rng);
        if (!track) return refuse(NO_TRACKS_KEY);
        // The facts only point at the row; the selection gets its own copy of the record.
        next["track"] = *track->row;
    }

    // Car.
    if (!holds_locked("car")) {
        const std::string time_of_day = text_of(next["sun"]);
        FactRefs pool = filter_car_pool_facts(fact_refs(index.car), is_night, flags, time_of_day, &rules, &profile);
        if (pool.empty()) return refuse(NO_CARS_KEY);
        // By now the track is settled, drawn or locked, so the narrow rule needs no lock test as
        // it did for the car above.
        const ordered_json& track = member(next, "track");
        if (is_row(track) && is_flag_enabled(track, "narrow"))
            drop_unless_empty(pool, [](const RowFacts& car) { return car.narrow_incompatible; });
        const FactRefs candidates =
            filter_car_pool_candidates_facts(pool, member(prev, "car"), request.exclude_car_ids);
        if (candidates.empty()) return refuse(NO_CARS_KEY);
        next["car"] = *candidates[rng.choice_index(candidates.size())]->row;
    }

    // The filters above are skipped for a locked slot, so a clash between locked values shows up
    // only here, for example a locked night start with a locked track that refuses the night. It
    // ends the draw; no other rows are tried.
    const CompatibilityCheck check =
        validate_selection_compatibility(next, request.weather_mode, request.dlc_labels, rules, classifier, true);
    if (!check.ok()) return refuse(*check.error_key);
    return {std::move(next), {}};
}

}  // namespace quelvar::selection
