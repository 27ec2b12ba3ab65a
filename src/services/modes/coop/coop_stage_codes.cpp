/*
 * Packs a drawn race into a JSON stage code and turns a received code back into a race on local
 * content. Creating a code reduces car, track and weather to their ids, so applying one looks
 * those ids up in the receiver's own lists and, where a row is missing, builds a stand-alone row
 * around the id. Car and track are resolved first because the weather filter needs both rows. The
 * filter and the content scan come in as callbacks, and a failure in either leaves the stage
 * usable. Neither direction changes the session it is given.
 */
#include "services/modes/coop/coop_stage_codes.h"

#include "core/values.h"
#include "services/modes/coop/coop_record_reading.h"
#include "services/modes/coop/coop_standings.h"
#include "services/selection/time_mult.h"
#include "services/whitelist/rows.h"

namespace quelvar::modes::coop {

namespace {

using values::member;

// Anything but a non-empty object becomes an empty object, so an undrawn slot does not stop the
// code from being built.
ordered_json row_or_empty(const ordered_json& selection, std::string_view slot) {
    const ordered_json& row = member(selection, slot);
    return row.is_object() && !row.empty() ? row : ordered_json::object();
}

std::string row_id(const ordered_json& row) { return read_text(member(row, "ID")); }

// The readers reach the game folder and the program's tables; a failure there must not take the
// stage with it.
template <typename Call>
auto guarded(const Call& call) -> decltype(call()) {
    try {
        return call();
    } catch (...) {
        // The return type is the callable's own, so the callable has to return an optional for
        // nullopt to convert. To the caller an exception and an empty answer then look the same.
        return std::nullopt;
    }
}

std::vector<WhitelistRow> pool_list(const ordered_json& pool, std::string_view kind) {
    const ordered_json& list = member(pool, kind);
    if (!list.is_array()) return {};
    return std::vector<WhitelistRow>(list.begin(), list.end());
}

// Tries four sources in turn and returns the first hit. Say the code names "rain_2" of type "RAIN"
// and the candidates hold just "rain_1" of that type: the id loop finds nothing and the type loop
// returns "rain_1", even if the whole list has "rain_2".
WhitelistRow pick_weather(const ordered_json& pool, const std::vector<WhitelistRow>& candidates,
                          const std::string& weather_id, const std::string& weather_type,
                          const WeatherTypeResolver& resolve_weather_type) {
    for (const WhitelistRow& row : candidates) {
        if (content::row_text_trimmed(row, "ID") == weather_id) return row;
    }
    // A weather the local rules leave out gives way to an allowed one of the same type before
    // the exact row is taken from the whole list.
    if (!weather_type.empty()) {
        // Rows without a type give an empty text, so with an empty type in the code this loop
        // would match an untyped row; hence it runs for a non-empty type only. The first candidate
        // in list order wins.
        for (const WhitelistRow& row : candidates) {
            if (coop_weather_type(row, resolve_weather_type) == weather_type) return row;
        }
    }
    if (auto exact = whitelist::get_whitelist_row(pool, "weather", weather_id)) return *exact;
    // The id doubles as the name, so the selection still has a weather row when no list knows it.
    return {{"ID", weather_id}, {"Name", weather_id}};
}

}  // namespace

std::string coop_weather_type(const WhitelistRow& weather_row, const WeatherTypeResolver& resolve_weather_type) {
    std::string type = content::row_text_trimmed(weather_row, "Weather_Type");
    // The resolver is tested before the call because calling an empty std::function throws. A type
    // of blanks alone has been trimmed to nothing by now and goes to the resolver too.
    if (type.empty() && resolve_weather_type) type = values::trim(resolve_weather_type(weather_row));
    return type;
}

ordered_json coop_create_stage_code(const ordered_json& session, const ordered_json& selection,
                                    const CoopStageCodeInputs& inputs) {
    const ordered_json car = row_or_empty(selection, "car");
    const ordered_json track = row_or_empty(selection, "track");
    const ordered_json weather = row_or_empty(selection, "weather");
    const std::int64_t stage = read_whole(member(session, "current_stage"), 1);
    // The multiplier calculation gets a callable in either case; without a classifier, each
    // weather gets the flags of an empty object.
    const selection::ClassifyWeatherFunc classify =
        inputs.classify_weather ? inputs.classify_weather
                                : [](const WhitelistRow&) { return selection::WeatherFlags(ordered_json::object()); };
    const double time_mult = selection::resolve_effective_time_mult(
        selection, inputs.session_minutes.value_or(10.0), inputs.base_time_mult,
        inputs.content_rules != nullptr ? *inputs.content_rules : ordered_json(nullptr), classify);

    // ordered_json keeps insertion order, so the keys stand in the code as listed here and the
    // optional ones follow them.
    ordered_json code = {
        {"bundle_type", "quelvar_coop_stage"},
        {"session_id", read_text(member(session, "session_id"))},
        {"preset_id", read_text(member(session, "preset_id"))},
        {"stage", stage},
        {"stage_total", read_whole(member(session, "stage_count"), 1)},
        {"car", row_id(car)},
        {"track", row_id(track)},
        {"weather", row_id(weather)},
        {"sun", read_text(member(selection, "sun"))},
        {"time_mult", time_mult},
        {"whitelist_mode", inputs.list.whitelist_mode},
        {"whitelist_hash", inputs.list.whitelist_hash},
    };
    // The type travels beside the id so that a receiver whose rules leave this weather out can
    // pick another of the same type.
    if (std::string type = coop_weather_type(weather, inputs.resolve_weather_type); !type.empty()) {
        code["weather_type"] = std::move(type);
    }
    if (std::string layout = read_trimmed(track, "ID_layout"); !layout.empty()) code["layout"] = std::move(layout);
    if (std::string date = read_trimmed(selection, "date"); !date.empty()) code["date"] = std::move(date);
    // Each name in the roster, the history or the current results yields a row, so the standings
    // are empty only when the session names nobody.
    if (ordered_json standings = coop_compute_standings_merged(session, inputs.points_map); !standings.empty()) {
        code["standings"] = std::move(standings);
    }
    // The roster is what lets coop_stage_code_path read a code with a foreign session id as an
    // invitation to join, so later stages go out without it.
    if (stage == 1) {
        const std::vector<std::string> roster = roster_nicknames(session);
        if (!roster.empty()) {
            code["roster"] = roster;
            code["player_count"] = read_whole(member(session, "player_count"), 0);
            // front() needs the emptiness check above; the first nickname is taken as the
            // organizer, as is_organizer_entry does for the first roster entry.
            code["organizer"] = roster.front();
        }
    }
    return code;
}

CoopStageApply coop_apply_stage_code(const ordered_json& code, const ordered_json& session, const ordered_json& pool,
                                     const CoopStageCodeReaders& readers) {
    CoopStageApply applied;
    if (coop_stage_code_fault(code)) {
        applied.error = CoopErrorCode::invalid_code;
        return applied;
    }
    // An earlier stage would rewind this machine, and the organizer refuses the result it leads to.
    if (read_whole(member(code, "stage"), 0) < read_whole(member(session, "current_stage"), 1)) {
        // With the session at stage 3, a code for stage 2 stops here, while stage 3 or 5 passes.
        // Equal stages are let through, so the same code can be applied again. On either refusal
        // the selection stays unset.
        applied.error = CoopErrorCode::wrong_stage;
        return applied;
    }
    const std::string car_id = read_trimmed(code, "car");
    const std::string track_id = read_trimmed(code, "track");
    const std::string layout_id = read_trimmed(code, "layout");
    const std::string weather_id = read_trimmed(code, "weather");
    const std::string weather_type = read_trimmed(code, "weather_type");
    const std::string date = read_trimmed(code, "date");

    // The argument of value_or is built even when the lookup succeeds; it is used only when no row
    // was found.
    WhitelistRow car = whitelist::get_whitelist_row(pool, "car", car_id).value_or(
        WhitelistRow{{"ID", car_id}, {"Name", car_id}});
    WhitelistRow track = whitelist::get_whitelist_row(pool, "track", track_id, layout_id)
                             .value_or(WhitelistRow{{"ID", track_id}, {"ID_layout", layout_id}, {"Name", track_id}});
    std::optional<std::vector<WhitelistRow>> candidates;
    if (readers.filter_weather) candidates = guarded([&] { return readers.filter_weather(track, car); });
    // Only a missing answer brings in the whole list. An empty list from the filter is an answer
    // and stays: there are then no candidates, and pick_weather goes on to the exact row of the
    // whole list.
    if (!candidates) candidates = pool_list(pool, "weather");
    WhitelistRow weather = pick_weather(pool, *candidates, weather_id, weather_type, readers.resolve_weather_type);

    ordered_json selection = {{"car", car},
                              {"track", track},
                              {"weather", weather},
                              {"sun", read_trimmed(code, "sun")},
                              {"date", date.empty() ? ordered_json(nullptr) : ordered_json(date)}};
    // An infinite multiplier is no multiplier the game could run.
    if (const ordered_json* time_mult = values::find_member(code, "time_mult")) {
        if (const auto number = values::to_finite_real(*time_mult)) selection["time_mult"] = *number;
    }
    if (readers.scan_content) {
        // The scan takes the car before the track, the filter above the track before the car. Both
        // are WhitelistRow, so swapped arguments would still compile.
        if (auto issues = guarded([&] { return readers.scan_content(car, track, weather); })) {
            applied.issues = std::move(*issues);
        }
    }
    applied.standings = read_list(code, "standings");
    applied.selection = std::move(selection);
    return applied;
}

}  // namespace quelvar::modes::coop
