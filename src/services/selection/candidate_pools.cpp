/*
 * Narrows the pools of weathers, tracks and cars to what may be drawn, and picks a track from what
 * is left. The rules for tracks and cars are written once over row facts; the versions over
 * references compute those facts and map the result back to rows, and the versions by value wrap
 * the reference versions and copy. A draw first applies the hard limits of weather, night and pit
 * boxes, then the candidate filters hold back recent picks, and these give way before they would
 * empty the pool. Results keep the order of the pool.
 */
#include "services/selection/candidate_pools.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "services/content/stock.h"
#include "services/content/targets.h"
#include "services/selection/time_of_day.h"

namespace quelvar::selection {

namespace {

// How long before dusk the latest safe start of a no_night car lies.
constexpr int NO_NIGHT_CAR_BUFFER_MINUTES = 20;

// The conditions a caller's flags record stands for. Callers hand over a weather classification
// (is_rain, is_snow, with the draw's is_night added) or a short record (rain, snow): both count.
struct Conditions {
    bool rain = false;
    bool snow = false;
    bool night = false;
};

// The two spellings are joined with "or", so a record with is_rain off and rain on counts as rain.
// Night has a single spelling.
Conditions read_conditions(const ordered_json& weather_flags) {
    return {weather_flag(weather_flags, "is_rain") || weather_flag(weather_flags, "rain"),
            weather_flag(weather_flags, "is_snow") || weather_flag(weather_flags, "snow"),
            weather_flag(weather_flags, "is_night")};
}

bool is_nonempty_record(const WhitelistRow* row) { return row != nullptr && row->is_object() && !row->empty(); }

// A locked track or car that refuses the weather's rain or snow.
bool refuses_weather(const WhitelistRow* row, bool rain, bool snow) {
    // A null pointer, a row that is no map and an empty map all mean that nothing is locked yet,
    // and so nothing is refused.
    if (!is_nonempty_record(row)) return false;
    return (rain && is_flag_enabled(*row, "no_rain")) || (snow && is_flag_enabled(*row, "no_snow"));
}

// The first non-empty of ID and Name, trimmed; nothing when the row names neither.
std::optional<std::string> id_or_name(const ordered_json& row) {
    for (const char* column : {"ID", "Name"}) {
        const std::string text = content::row_text(row, column);
        if (!text.empty()) return values::trim(text);
    }
    return std::nullopt;
}

// A previous selection counts only when it is a record.
std::optional<std::string> previous_key(const ordered_json& prev) {
    return prev.is_object() ? id_or_name(prev) : std::nullopt;
}

// Entries are trimmed because they are compared exactly with row keys. Blank ones are dropped, so
// that each release in cooldown_candidates removes a real key.
std::vector<std::string> clean_history(const std::vector<std::string>& history) {
    std::vector<std::string> keys;
    for (const auto& entry : history) {
        std::string key = values::trim(entry);
        if (!key.empty()) keys.push_back(std::move(key));
    }
    return keys;
}

// The banned keys are a handful: a plain scan beats any lookup structure.
FactRefs rows_not_banned(const FactRefs& pool, const std::vector<std::string>& banned) {
    FactRefs kept;
    kept.reserve(pool.size());
    for (const RowFacts* row : pool)
        if (std::find(banned.begin(), banned.end(), row->key) == banned.end()) kept.push_back(row);
    return kept;
}

// The full exclusion, then the history released oldest first; the previous key stays banned
// throughout. Empty when even the last release leaves nothing.
FactRefs cooldown_candidates(const FactRefs& pool, const std::optional<std::string>& prev_key,
                             const std::vector<std::string>& history) {
    std::vector<std::string> remaining = clean_history(history);
    // Reads `remaining` by reference, so each call sees the history as it stands after the
    // releases so far. The previous key is added every time, which is why it is never released.
    const auto banned_set = [&] {
        std::vector<std::string> banned = remaining;
        if (prev_key) banned.push_back(*prev_key);
        return banned;
    };
    if (auto kept = rows_not_banned(pool, banned_set()); !kept.empty()) return kept;
    // The front of the list is its oldest entry. With a pool of A, B and C, history A, B and
    // previous key C, the full exclusion leaves nothing; releasing A bans only B and C, so A is
    // returned and B stays held back.
    while (!remaining.empty()) {
        // A key listed twice stays banned until its later entry goes too.
        remaining.erase(remaining.begin());
        if (auto kept = rows_not_banned(pool, banned_set()); !kept.empty()) return kept;
    }
    return {};
}

RowRefs rows_of(const FactRefs& facts) {
    RowRefs rows;
    rows.reserve(facts.size());
    for (const RowFacts* fact : facts) rows.push_back(fact->row);
    return rows;
}

}  // namespace

// Rows that name neither ID nor Name share the key "unknown" and so cannot be told apart by it.
std::string row_identity_key(const WhitelistRow& row) { return id_or_name(row).value_or("unknown"); }

// The references point into `rows`: they are valid only while the caller keeps that vector alive
// and does not resize it.
RowRefs row_refs(const std::vector<WhitelistRow>& rows) {
    RowRefs refs;
    refs.reserve(rows.size());
    for (const auto& row : rows) refs.push_back(&row);
    return refs;
}

// Anything but an array gives an empty pool. As with a vector, the list must outlive the
// references and must not grow or shrink meanwhile.
RowRefs row_refs(const ordered_json& list) {
    RowRefs refs;
    if (!list.is_array()) return refs;
    refs.reserve(list.size());
    for (const auto& row : list) refs.push_back(&row);
    return refs;
}

// Copies each row, which frees the result from the lifetime of the list the references point into.
std::vector<WhitelistRow> row_values(const RowRefs& refs) {
    std::vector<WhitelistRow> rows;
    rows.reserve(refs.size());
    for (const WhitelistRow* row : refs) rows.push_back(*row);
    return rows;
}

RowRefs filter_weather_pool_refs(const RowRefs& weather_pool, std::string_view weather_mode,
                                 content::DlcLabels dlc_labels, const ClassifyWeatherFunc& classify_weather_func,
                                 const WhitelistRow* track_row, const WhitelistRow* car_row) {
    // The mode is normalised once for the whole pool. The default mode keeps rows of one exact
    // author, and the other modes keep what is_mod_author accepts with the given labels.
    const bool stock_only = content::normalize_weather_mode(weather_mode) == "default";
    RowRefs kept;
    for (const WhitelistRow* ref : weather_pool) {
        const WhitelistRow& row = *ref;
        const std::string author = content::get_content_author(row);
        if (stock_only ? author != "Kunos" : !content::is_mod_author(author, dlc_labels)) continue;
        // The classification always holds both entries; this filter reads no other spelling.
        const WeatherFlags flags = classify_weather_func(row);
        const bool rain = weather_flag(flags, "is_rain");
        const bool snow = weather_flag(flags, "is_snow");
        // A track or car that is already chosen limits the weather, so a later draw does not end
        // in a combination that the chosen row refuses.
        if (refuses_weather(track_row, rain, snow)) continue;
        if (refuses_weather(car_row, rain, snow)) continue;
        kept.push_back(ref);
    }
    return kept;
}

FactRefs fact_refs(const FactsList& facts) {
    FactRefs refs;
    refs.reserve(facts.size());
    for (const RowFacts& fact : facts) refs.push_back(&fact);
    return refs;
}

TrackPoolFacts get_track_pool_with_reason_facts(const FactRefs& track_pool, const ordered_json& weather_flags,
                                                std::optional<std::int64_t> required_pitboxes) {
    const Conditions conditions = read_conditions(weather_flags);
    // A missing, zero or negative requirement counts as 1, so a track with 0 pit boxes never
    // passes.
    const std::int64_t target = required_pitboxes ? std::max<std::int64_t>(1, *required_pitboxes) : 1;
    TrackPoolFacts result;
    bool any_weather_compatible = false;
    for (const RowFacts* row : track_pool) {
        if (conditions.night && row->no_night) continue;
        if (conditions.rain && row->no_rain) continue;
        if (conditions.snow && row->no_snow) continue;
        // Set before the pit boxes are tested, so that the reason can tell the two failures apart.
        // If every track refuses rain, it stays false and the reason is NO_TRACKS_KEY; if one
        // track suits the weather but has 10 boxes where 16 are needed, the reason is
        // NO_TRACKS_FOR_OPPONENTS_KEY.
        any_weather_compatible = true;
        if (row->pitboxes >= target) result.tracks.push_back(row);
    }
    // The reason is filled only for an empty result; otherwise it keeps its default value.
    if (result.tracks.empty()) {
        result.reason = std::string(any_weather_compatible ? NO_TRACKS_FOR_OPPONENTS_KEY : NO_TRACKS_KEY);
    }
    return result;
}

FactRefs filter_car_pool_facts(const FactRefs& car_pool, bool is_night, const ordered_json& weather_flags,
                               const std::optional<std::string>& time_of_day, const ordered_json* content_rules,
                               const ordered_json* season_profile) {
    // Only rain and snow are used from here; night comes from the `is_night` argument, so a caller
    // has to pass it separately.
    const Conditions conditions = read_conditions(weather_flags);
    // All three inputs are needed to judge the start time. When one is missing the check is
    // skipped, and by day a no_night car stays in the pool.
    const bool can_judge_daylight = time_of_day && content_rules != nullptr && season_profile != nullptr;
    // The start time is the same for every car: whether it is safe daylight is asked once.
    std::optional<bool> safe_daylight;
    FactRefs kept;
    for (const RowFacts* row : car_pool) {
        if (row->no_night) {
            if (is_night) continue;
            // Asked only when the first no_night car turns up, so a pool without such cars never
            // pays for it.
            if (can_judge_daylight && !safe_daylight)
                safe_daylight = is_safe_daylight_for_car(ordered_json(*time_of_day), *content_rules, *season_profile,
                                                         weather_flags, NO_NIGHT_CAR_BUFFER_MINUTES);
            // The value is present whenever it is read here, because the step before fills it
            // under the same condition.
            if (can_judge_daylight && !*safe_daylight) continue;
        }
        if (conditions.rain && row->no_rain) continue;
        if (conditions.snow && row->no_snow) continue;
        kept.push_back(row);
    }
    return kept;
}

FactRefs filter_track_pool_candidates_facts(const FactRefs& track_pool, const ordered_json& prev_track,
                                            const std::vector<std::string>& exclude_track_ids) {
    // With one track there is nothing to choose between, so it is returned even when it is the
    // previous one or listed in the history.
    if (track_pool.size() <= 1) return track_pool;
    const std::optional<std::string> prev_key = previous_key(prev_track);
    // First choice: the tracks left by the cooldown, where the previous track is excluded with all
    // its layouts.
    if (auto kept = cooldown_candidates(track_pool, prev_key, exclude_track_ids); !kept.empty()) return kept;
    if (prev_key) {
        // Only the exact previous layout is held back now: the track's other layouts may run.
        const std::string prev_layout = content::row_text_trimmed(prev_track, "ID_layout");
        // Reached only when every row carries the previous key, since the cooldown ends with that
        // key as its sole ban. The layout then decides: with layouts a and b of one track and a
        // raced last, only b is kept.
        FactRefs kept;
        for (const RowFacts* row : track_pool) {
            if (row->key != *prev_key || row->layout != prev_layout) kept.push_back(row);
        }
        if (!kept.empty()) return kept;
    }
    // Last resort: a repeat is better than no track. It happens, for example, when the pool holds
    // the previous layout twice and nothing else.
    return track_pool;
}

FactRefs filter_car_pool_candidates_facts(const FactRefs& car_pool, const ordered_json& prev_car,
                                          const std::vector<std::string>& exclude_car_ids) {
    if (car_pool.size() <= 1) return car_pool;
    // Cars have no layout step, so when the cooldown leaves nothing the full pool comes back and
    // the previous car may be drawn again.
    if (auto kept = cooldown_candidates(car_pool, previous_key(prev_car), exclude_car_ids); !kept.empty()) return kept;
    return car_pool;
}

const RowFacts* choose_balanced_track_fact(const FactRefs& filtered_track_pool, values::Mt19937& rng) {
    if (filtered_track_pool.empty()) return nullptr;
    // Tracks in the order they first appear, then the layouts of the chosen one in pool order.
    std::size_t group_count = 0;
    // Group numbers are used as indexes into `seen`, so its size must be the highest group number
    // plus one, even when some groups do not occur in this pool.
    for (const RowFacts* row : filtered_track_pool) group_count = std::max(group_count, row->group + 1);
    std::vector<char> seen(group_count, 0);
    std::vector<std::size_t> groups;
    for (const RowFacts* row : filtered_track_pool) {
        if (!seen[row->group]) {
            seen[row->group] = 1;
            groups.push_back(row->group);
        }
    }
    // The track is drawn first and its layout second, so a track gains nothing from having many
    // layouts. With four layouts of X and one of Y, Y comes up half the time and each layout of X
    // one time in eight; a single draw over the rows would give Y one in five.
    const std::size_t chosen = groups[rng.choice_index(groups.size())];
    FactRefs layouts;
    for (const RowFacts* row : filtered_track_pool)
        if (row->group == chosen) layouts.push_back(row);
    // Cannot be empty, as the chosen group came from a row of this pool. Swapping the two draws or
    // changing the order of the groups changes which row a given generator state yields.
    return layouts[rng.choice_index(layouts.size())];
}

// Over row references: the facts of the given rows, then the rules above.

TrackPoolRefs get_track_pool_with_reason_refs(const RowRefs& track_pool, const ordered_json& weather_flags,
                                              std::optional<std::int64_t> required_pitboxes) {
    // Owns the facts for the length of this call. The references made from it die with it, so the
    // result has to be turned back into rows before returning.
    const FactsList facts = facts_of(track_pool);
    TrackPoolFacts found = get_track_pool_with_reason_facts(fact_refs(facts), weather_flags, required_pitboxes);
    return {rows_of(found.tracks), std::move(found.reason)};
}

RowRefs filter_car_pool_refs(const RowRefs& car_pool, bool is_night, const ordered_json& weather_flags,
                             const std::optional<std::string>& time_of_day, const ordered_json* content_rules,
                             const ordered_json* season_profile) {
    // Kept in a named local because fact_refs stores pointers into it, which the filter and
    // rows_of both read.
    const FactsList facts = facts_of(car_pool);
    return rows_of(
        filter_car_pool_facts(fact_refs(facts), is_night, weather_flags, time_of_day, content_rules, season_profile));
}

RowRefs filter_track_pool_candidates_refs(const RowRefs& track_pool, const ordered_json& prev_track,
                                          const std::vector<std::string>& exclude_track_ids) {
    // The previous track and the history are compared with the keys and layouts computed here, not
    // with the raw columns of the pool's rows.
    const FactsList facts = facts_of(track_pool);
    return rows_of(filter_track_pool_candidates_facts(fact_refs(facts), prev_track, exclude_track_ids));
}

RowRefs filter_car_pool_candidates_refs(const RowRefs& car_pool, const ordered_json& prev_car,
                                        const std::vector<std::string>& exclude_car_ids) {
    const FactsList facts = facts_of(car_pool);
    return rows_of(filter_car_pool_candidates_facts(fact_refs(facts), prev_car, exclude_car_ids));
}

const WhitelistRow* choose_balanced_track_ref(const RowRefs& filtered_track_pool, values::Mt19937& rng) {
    const FactsList facts = facts_of(filtered_track_pool);
    const RowFacts* chosen = choose_balanced_track_fact(fact_refs(facts), rng);
    // The chosen fact belongs to the local list and must not be returned; its row pointer leads to
    // the caller's row and stays usable.
    return chosen ? chosen->row : nullptr;
}

// The same rules over rows held by value.

std::vector<WhitelistRow> filter_weather_pool(const std::vector<WhitelistRow>& weather_pool,
                                              std::string_view weather_mode, content::DlcLabels dlc_labels,
                                              const ClassifyWeatherFunc& classify_weather_func,
                                              const WhitelistRow* track_row, const WhitelistRow* car_row) {
    // The filter hands back references into `weather_pool`, and copying them here gives the caller
    // rows of its own.
    return row_values(filter_weather_pool_refs(row_refs(weather_pool), weather_mode, dlc_labels, classify_weather_func,
                                               track_row, car_row));
}

TrackPoolResult get_track_pool_with_reason(const std::vector<WhitelistRow>& track_pool,
                                           const ordered_json& weather_flags,
                                           std::optional<std::int64_t> required_pitboxes) {
    TrackPoolRefs found = get_track_pool_with_reason_refs(row_refs(track_pool), weather_flags, required_pitboxes);
    // The rows are copied, while the reason is moved out of the temporary result.
    return {row_values(found.tracks), std::move(found.reason)};
}

std::vector<WhitelistRow> filter_car_pool(const std::vector<WhitelistRow>& car_pool, bool is_night,
                                          const ordered_json& weather_flags,
                                          const std::optional<std::string>& time_of_day,
                                          const ordered_json* content_rules, const ordered_json* season_profile) {
    return row_values(
        filter_car_pool_refs(row_refs(car_pool), is_night, weather_flags, time_of_day, content_rules, season_profile));
}

std::vector<WhitelistRow> filter_track_pool_candidates(const std::vector<WhitelistRow>& track_pool,
                                                       const ordered_json& prev_track,
                                                       const std::vector<std::string>& exclude_track_ids) {
    return row_values(filter_track_pool_candidates_refs(row_refs(track_pool), prev_track, exclude_track_ids));
}

std::vector<WhitelistRow> filter_car_pool_candidates(const std::vector<WhitelistRow>& car_pool,
                                                     const ordered_json& prev_car,
                                                     const std::vector<std::string>& exclude_car_ids) {
    return row_values(filter_car_pool_candidates_refs(row_refs(car_pool), prev_car, exclude_car_ids));
}

std::optional<WhitelistRow> choose_balanced_track(const std::vector<WhitelistRow>& filtered_track_pool,
                                                  values::Mt19937& rng) {
    const WhitelistRow* chosen = choose_balanced_track_ref(row_refs(filtered_track_pool), rng);
    // An empty pool gives no track at all, which the caller has to handle; otherwise the chosen
    // row is copied out.
    if (!chosen) return std::nullopt;
    return *chosen;
}

}  // namespace quelvar::selection
