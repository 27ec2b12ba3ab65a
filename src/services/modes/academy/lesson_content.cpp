/*
 * Works out what a lesson's race needs and records what is absent from the game folder. The race
 * configuration is first read into slots, each a named id or a random request. Named items are
 * checked by their folders, while a random slot is satisfied as soon as its filtered pool holds
 * one row. The weather row is settled before the pools are built, because its flags and season
 * decide which cars and tracks qualify. The pools, the slot reader and the weather picker also
 * serve the code that builds the actual race, so a changed filter affects both the scan and the
 * launch.
 */
#include "services/modes/academy/lesson_content.h"

#include <stdexcept>
#include <utility>

#include "core/values.h"
#include "platform/game_fs.h"
#include "services/modes/academy/catalogue.h"
#include "services/selection/candidate_pools.h"
#include "services/selection/time_of_day.h"
#include "services/whitelist/rows.h"

namespace quelvar::academy {

namespace {

namespace fs = std::filesystem;

// Copies one section of the shipped list. An unset list or a section that is no array gives no
// rows, so callers loop over the result without checking first.
std::vector<WhitelistRow> pool_rows(const LessonContentInputs& in, std::string_view type) {
    if (in.default_pool == nullptr) return {};
    const ordered_json& rows = values::member(*in.default_pool, type);
    if (!rows.is_array()) return {};
    return std::vector<WhitelistRow>(rows.begin(), rows.end());
}

// The path must resolve below the root and be a directory; a plain file of that name does not
// count as installed.
bool folder_exists(const fs::path& root, std::initializer_list<std::string_view> components) {
    const std::optional<fs::path> found = platform::resolve_path(root, components);
    return found && platform::is_directory(*found);
}

bool is_stock(const LessonContentInputs& in, const WhitelistRow& row) {
    return content::is_kunos_author(content::get_content_author(row), in.dlc_labels);
}

// Stands in for a whole random slot in an issue record, where no single row can be named. It
// carries the stock author, like the items it represents.
WhitelistRow placeholder_row(std::string_view id, std::string_view name) {
    return {{"ID", id}, {"Name", name}, {"Author", "Kunos"}};
}

// Every record of the scan is built here, so they all share the "missing" status and the same
// labels.
ContentIssueRecord missing(const LessonContentInputs& in, std::string_view type, const WhitelistRow& row,
                           std::string_view name_override = {}) {
    return content::build_content_issue_record(type, row, "missing", in.dlc_labels, {}, {}, name_override);
}

}  // namespace

bool is_random_slot(std::string_view id) { return id.empty() || values::to_lower(id) == "random"; }

// Returns a reference rather than a copy, so the lesson has to outlive the result; do not pass a
// temporary.
const ordered_json& lesson_race_config(const ordered_json& lesson) {
    return values::member(values::member(lesson, "start_action"), "race_config");
}

// Only reached for a random track or layout, so a malformed opponent count goes unnoticed in a
// lesson that names both. The content scan lets the exception through to its caller, while the
// selection builder turns it into error text.
std::int64_t resolve_academy_required_pitboxes(const ordered_json& race_config, std::int64_t opponent_count) {
    const ordered_json& opponent = values::member(race_config, "opponent");
    // An opponent of 0 counts as not given. With opponent 7 the result is 8; with none and a
    // player's count of 11 it is 12.
    const ordered_json count = values::is_truthy(opponent) ? opponent : ordered_json(opponent_count);
    const std::optional<std::int64_t> number = values::to_int(count);
    if (!number) throw std::invalid_argument("Academy opponent count is not a whole number: " + values::to_text(count));
    // The extra one is the player's own box. A count of -5 would give -4 and is raised to 1.
    return std::max<std::int64_t>(1, *number + 1);
}

std::vector<WhitelistRow> get_academy_kunos_car_pool(const LessonContentInputs& in, bool is_night,
                                                     const WeatherFlags& weather_flags) {
    std::vector<WhitelistRow> kept;
    // The list checks come before the folder check, so the disk is only asked about rows that
    // could still qualify.
    for (const WhitelistRow& row : pool_rows(in, "car")) {
        if (selection::is_flag_enabled(row, "Exclude") || !is_stock(in, row)) continue;
        const std::string id = read_as_text(values::member(row, "ID"));
        if (id.empty() || !folder_exists(in.ac_path, {"content", "cars", id})) continue;
        kept.push_back(row);
    }
    // Night arrives as its own argument here, unlike in the track pool, which reads it from the
    // flags.
    return selection::filter_car_pool(kept, is_night, weather_flags);
}

std::vector<WhitelistRow> get_academy_kunos_track_pool(const LessonContentInputs& in, const WeatherFlags& weather_flags,
                                                       std::optional<std::int64_t> required_pitboxes,
                                                       std::optional<std::string> layout_id,
                                                       std::optional<std::string> track_id) {
    // Without a given number the player's own field decides: 19 opponents need 20 boxes, and no
    // opponents need 1.
    const std::int64_t pitboxes = required_pitboxes.value_or(std::max<std::int64_t>(1, in.opponent_count + 1));
    // An empty layout id means any layout, so this function cannot be asked for only the rows that
    // have no layout.
    const bool any_layout = !layout_id || layout_id->empty() || values::to_lower(*layout_id) == "random";
    const bool any_track = !track_id || track_id->empty();
    std::vector<WhitelistRow> kept;
    for (const WhitelistRow& row : pool_rows(in, "track")) {
        if (selection::is_flag_enabled(row, "Exclude") || !is_stock(in, row)) continue;
        const std::string id = read_as_text(values::member(row, "ID"));
        const std::string layout = read_as_text(values::member(row, "ID_layout"));
        if (id.empty() || (!any_track && id != *track_id)) continue;
        if (!folder_exists(in.ac_path, {"content", "tracks", id})) continue;
        // A layout counts as installed when its folder under the track's "ui" folder exists. Rows
        // without a layout need the track folder alone.
        if (!layout.empty() && !folder_exists(in.ac_path, {"content", "tracks", id, "ui", layout})) continue;
        if (!any_layout && layout != *layout_id) continue;
        kept.push_back(row);
    }
    // Weather, night and pit boxes are judged last, on installed rows only. The reason returned
    // with the pool is not used.
    return selection::get_track_pool_with_reason(kept, weather_flags, pitboxes).tracks;
}

// Either row pointer may be null, which means that slot is still random and cannot narrow the
// weather yet. Without a type resolver no row can match, so the result is empty.
std::optional<WhitelistRow> select_academy_weather_row(const LessonContentInputs& in, std::string_view weather_type,
                                                       const WhitelistRow* track_row, const WhitelistRow* car_row) {
    const std::string wanted = values::trim(weather_type);
    if (wanted.empty()) return std::nullopt;
    for (const WhitelistRow& row : selection::filter_weather_pool(pool_rows(in, "weather"), in.weather_mode,
                                                                  in.dlc_labels, in.classify_weather, track_row,
                                                                  car_row)) {
        if (in.resolve_weather_type && in.resolve_weather_type(row) == wanted) return row;
    }
    return std::nullopt;
}

LessonRaceSlots read_lesson_race_slots(const ordered_json& race_config, std::string_view weather_mode) {
    LessonRaceSlots out;
    out.car = read_as_text(values::member(race_config, "car"));
    out.track = read_as_text(values::member(race_config, "track"));
    out.layout = read_as_text(values::member(race_config, "track_layout"));
    out.random_car = is_random_slot(out.car);
    out.random_track = is_random_slot(out.track);
    // An empty layout is random only together with a random track. A named track with an empty
    // layout keeps the empty layout as its request.
    out.random_layout = values::to_lower(out.layout) == "random" || (out.random_track && out.layout.empty());
    out.weather_id = lesson_weather_id(race_config, weather_mode);
    out.weather_type = lesson_weather_type(race_config);
    out.time_of_day = selection::normalize_session_time(values::member(race_config, "time_of_day"));
    return out;
}

std::string lesson_weather_id(const ordered_json& race_config, std::string_view weather_mode) {
    // A blank mode becomes "default", so "weather_default" is then tried before plain "weather".
    std::string active = values::trim_lower(weather_mode);
    if (active.empty()) active = "default";
    const std::string lookup = active == "pure_lcs" ? "pure" : active;
    const ordered_json& by_mode = values::member(race_config, "weather_by_mode");
    // The order is the priority, from most to least specific. For "pure_lcs", an entry of its own
    // wins over one for "pure"; for other modes both names are equal and the repeated lookups
    // change nothing.
    for (const ordered_json* candidate : {&values::member(by_mode, active), &values::member(by_mode, lookup),
                                          &values::member(race_config, "weather_" + active),
                                          &values::member(race_config, "weather_" + lookup),
                                          &values::member(race_config, "weather")}) {
        // An empty or null entry does not end the search, so a mode can leave its value blank and
        // fall back to a later one.
        if (values::is_truthy(*candidate)) return read_as_text(*candidate);
    }
    return {};
}

std::string lesson_weather_type(const ordered_json& race_config) {
    std::string type = read_as_text(values::member(race_config, "weather_type"));
    return type.empty() ? read_as_text(values::member(race_config, "Weather_Type")) : type;
}

// Resolves rows first, then weather flags and night, then checks each slot. The steps depend on
// each other in that order: the weather may be picked by the car and track, and the pools need the
// weather.
std::vector<ContentIssueRecord> get_academy_lesson_content_issues(const LessonContentInputs& in,
                                                                  const ordered_json& lesson) {
    if (!lesson.is_object()) return {};
    const ordered_json& race_config = lesson_race_config(lesson);
    if (!race_config.is_object() || race_config.empty()) return {};
    const ordered_json empty_pool = ordered_json::object();
    const ordered_json& pool = in.default_pool ? *in.default_pool : empty_pool;

    const LessonRaceSlots want = read_lesson_race_slots(race_config, in.weather_mode);


    std::optional<WhitelistRow> car_row;
    if (!want.random_car) {
        car_row = whitelist::get_whitelist_row(pool, "car", want.car);
        // An id the list lacks still gets a minimal row, so its folder is checked and a record can
        // name it.
        if (!car_row) car_row = WhitelistRow{{"ID", want.car}, {"Name", want.car}};
    }
    std::optional<WhitelistRow> track_row;
    if (!want.random_track) {
        // With a random layout the track is looked up without one; the row then serves the weather
        // choice and names the track in a record.
        const std::string wanted_layout = want.random_layout ? std::string() : want.layout;
        track_row = whitelist::get_whitelist_row(pool, "track", want.track, wanted_layout);
        if (!track_row) track_row = WhitelistRow{{"ID", want.track}, {"ID_layout", wanted_layout}, {"Name", want.track}};
    }
    std::optional<WhitelistRow> weather_row;
    if (!want.weather_id.empty()) weather_row = whitelist::get_whitelist_row(pool, "weather", want.weather_id);
    // The type is a fallback for an id that is absent or not on the list.
    if (!weather_row && !want.weather_type.empty()) {
        weather_row = select_academy_weather_row(in, want.weather_type, track_row ? &*track_row : nullptr,
                                                 car_row ? &*car_row : nullptr);
    }

    // With no weather row the race is treated as neither rain nor snow, and the season below stays
    // null.
    WeatherFlags flags = weather_row && in.classify_weather ? in.classify_weather(*weather_row)
                                                            : WeatherFlags{{"is_rain", false}, {"is_snow", false}};
    const ordered_json no_rules = ordered_json::object();
    const ordered_json& rules = in.content_rules ? *in.content_rules : no_rules;
    const ordered_json season = weather_row ? selection::get_season_date_profile(*weather_row, rules, in.classify_weather)
                                            : ordered_json();
    const bool night = selection::is_night_hour(ordered_json(want.time_of_day), rules, season);
    // The track pool reads night from its flags, so it gets a copy with "is_night" added; the car
    // pool takes night separately.
    WeatherFlags night_flags = flags;
    night_flags["is_night"] = night;

    std::vector<ContentIssueRecord> issues;
    // One suitable installed car is enough. An empty pool gives a single placeholder record
    // instead of one per car.
    if (want.random_car) {
        if (get_academy_kunos_car_pool(in, night, flags).empty())
            issues.push_back(missing(in, "car", placeholder_row("kunos_cars", "Kunos Cars")));
    } else {
        const std::string id = read_as_text(values::member(*car_row, "ID"));
        if (!id.empty() && !folder_exists(in.ac_path, {"content", "cars", id})) issues.push_back(missing(in, "car", *car_row));
    }

    if (want.random_track) {
        const std::int64_t pitboxes = resolve_academy_required_pitboxes(race_config, in.opponent_count);
        const auto target = want.random_layout ? std::nullopt : std::optional<std::string>(want.layout);
        if (get_academy_kunos_track_pool(in, night_flags, pitboxes, target).empty())
            issues.push_back(missing(in, "track", placeholder_row("kunos_tracks", "Kunos Tracks")));
    } else if (want.random_layout) {
        // The track is reported when none of its layouts qualifies, which includes an installed
        // track whose layouts all have too few pit boxes.
        const std::int64_t pitboxes = resolve_academy_required_pitboxes(race_config, in.opponent_count);
        if (get_academy_kunos_track_pool(in, night_flags, pitboxes, std::nullopt, want.track).empty())
            issues.push_back(missing(in, "track", *track_row));
    } else {
        const std::string id = read_as_text(values::member(*track_row, "ID"));
        const std::string row_layout = read_as_text(values::member(*track_row, "ID_layout"));
        if (!id.empty()) {
            // At most one record per track: a missing track folder is reported under the generic
            // track name, and the layout folder is only looked at when the track itself exists.
            if (!folder_exists(in.ac_path, {"content", "tracks", id})) {
                issues.push_back(missing(in, "track", *track_row, content::get_generic_track_issue_name(*track_row)));
            } else if (!row_layout.empty() && !folder_exists(in.ac_path, {"content", "tracks", id, "ui", row_layout})) {
                issues.push_back(missing(in, "track", *track_row));
            }
        }
    }

    if (weather_row) {
        const std::string id = read_as_text(values::member(*weather_row, "ID"));
        // Ids listed in the virtual weather table are exempt from the folder check.
        const bool is_virtual = in.virtual_base_weather && in.virtual_base_weather->is_object() &&
                                in.virtual_base_weather->contains(id);
        if (!id.empty() && !is_virtual && !folder_exists(in.ac_path, {"content", "weather", id}))
            issues.push_back(missing(in, "weather", *weather_row));
    }
    return content::get_deduplicated_content_issues(issues, in.dlc_labels);
}

// Only the number of issues is logged, as passed by the caller; the records themselves are not
// listed.
std::string lesson_content_scan_log_line(const ordered_json& lesson, std::string_view trigger, std::size_t issues) {
    return "Academy lesson content scan found missing content: lesson=" +
           read_as_text(values::member(lesson, "lesson_id")) + " trigger=" + std::string(trigger) +
           " issues=" + std::to_string(issues);
}

}  // namespace quelvar::academy
