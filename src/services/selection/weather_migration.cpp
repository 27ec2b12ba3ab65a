/*
 * Replaces the weather inside stored draws when the weather mode moves between the stock class and
 * the mod class. migrate_stored_draws walks the career's records and hands each draw to a
 * callback, which changes it in place and reports whether it did. migrate_stored_draw handles one
 * draw: it narrows the weather list to the mode, track and car, lets migrate_weather_selection
 * pick a row, and writes that row back with the race date and season key. The live selection has
 * to go first, because the active preset receives a copy of its result.
 */
#include "services/selection/weather_migration.h"

#include <algorithm>
#include <array>

#include "services/content/targets.h"
#include "services/content/weather.h"
#include "services/selection/candidate_pools.h"

namespace quelvar::selection {

namespace {

// Preferred replacement of each class. Both are written in lower case because they are compared
// with id_key's lower-cased text.
constexpr std::string_view kStockClear = "3_clear";
constexpr std::string_view kSolClear = "sol_01_clear";
// The types the stock table gives "3_clear" and "4_mid_clear".
constexpr std::array<std::string_view, 2> kClearTypes = {"15", "16"};

// IDs compare lower-cased but not trimmed.
std::string id_key(const WhitelistRow& row) { return values::to_lower(content::row_text(row, "ID")); }
std::string weather_type(const WhitelistRow& row) { return values::trim(content::row_text(row, "Weather_Type")); }

// `id` must already be lower case, since only the row's side is lowered; with a repeated ID the
// first row in the given order wins.
const WhitelistRow* first_with_id(const std::vector<const WhitelistRow*>& rows, std::string_view id) {
    for (const WhitelistRow* row : rows)
        if (id_key(*row) == id) return row;
    return nullptr;
}

// The stable sort keeps pool order among equal keys, so the earlier row wins a tie.
const WhitelistRow* first_by_id(std::vector<const WhitelistRow*> rows) {
    if (rows.empty()) return nullptr;
    // The order is that of text, not of numbers: "sol_10_x" comes before "sol_2_x" because '1'
    // sorts before '2'.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const WhitelistRow* a, const WhitelistRow* b) { return id_key(*a) < id_key(*b); });
    return rows.front();
}

using values::member;

bool holds_weather(const ordered_json& draw) { return draw.is_object() && values::is_truthy(member(draw, "weather")); }

int stage_number(const ordered_json& value, int missing) {
    if (!values::is_truthy(value)) return missing;
    return static_cast<int>(values::to_int(value).value_or(missing));
}

// The stage row of the layer's current stage takes the package; no row, nothing happens.
void sync_knockout_stage_package(ordered_json& layer, const ordered_json& package) {
    // The stage is never below 1, while a row without a stage number counts as 0 below and so
    // never matches; an index of -2 is taken as 1.
    const int current = std::max(1, stage_number(member(layer, "current_stage_index"), 1));
    auto stages = layer.find("stages");
    if (stages == layer.end() || !stages->is_array()) return;
    for (auto& row : *stages) {
        if (!row.is_object() || stage_number(member(row, "stage"), 0) != current) continue;
        row["race_package"] = package;
        return;
    }
}

}  // namespace

// Rows of `weather_pool` are taken as they come: their class is not checked here, so the caller
// has to pass a pool already filtered for the target mode.
WeatherMigration migrate_weather_selection(const WhitelistRow& weather_row, std::string_view target_weather_mode,
                                           const std::vector<WhitelistRow>& weather_pool,
                                           const SeasonProfileFunc& get_season_date_profile_func,
                                           content::DlcLabels dlc_labels, const ordered_json* kunos_weather_types) {
    if (!values::is_truthy(weather_row) || weather_pool.empty())
        return {weather_row, std::nullopt, false, "empty_pool_or_row"};

    const std::string active_mode = content::normalize_weather_mode(target_weather_mode);
    static const ordered_json kNoStockTypes = ordered_json::object();
    const bool current_stock =
        content::is_kunos_weather(weather_row, dlc_labels, kunos_weather_types ? *kunos_weather_types : kNoStockTypes);
    const bool target_stock = active_mode == "default";
    // Only the classes are compared: a stock weather stays for "default" and moves for any other
    // mode, and a mod weather stays when one non-default mode replaces another.
    if (current_stock == target_stock) return {weather_row, std::nullopt, false, "already_compatible"};

    const std::string type = weather_type(weather_row);
    std::vector<const WhitelistRow*> candidates;
    // Without this test, a weather with no type would match the pool rows that have none and be
    // reported as an exact match.
    if (!type.empty()) {
        for (const auto& row : weather_pool)
            if (weather_type(row) == type) candidates.push_back(&row);
    }

    const WhitelistRow* chosen = nullptr;
    std::string reason;
    if (!candidates.empty()) {
        reason = "exact_match";
        // For type "15" and the default mode, "3_clear" wins if the pool has it with that type;
        // otherwise the lowest ID among the type "15" rows does.
        chosen = first_with_id(candidates, target_stock ? kStockClear : kSolClear);
        if (!chosen) chosen = first_by_id(candidates);
    } else {
        reason = "cascade_fallback";
        std::vector<const WhitelistRow*> all;
        std::vector<const WhitelistRow*> clear_types;
        for (const auto& row : weather_pool) {
            all.push_back(&row);
            if (std::find(kClearTypes.begin(), kClearTypes.end(), weather_type(row)) != kClearTypes.end())
                clear_types.push_back(&row);
        }
        // The clear weather is looked for by ID in the whole pool, whatever its type; then come
        // the clear types by lowest ID, then the pool's first row, so `chosen` is never null.
        chosen = first_with_id(all, content::is_pure_weather_mode(active_mode) ? kSolClear : kStockClear);
        if (!chosen) chosen = first_by_id(clear_types);
        if (!chosen) chosen = &weather_pool.front();
    }

    // The profile belongs to the chosen row, not the given one; without a function it stays empty.
    std::optional<SeasonDateProfile> profile;
    if (get_season_date_profile_func) profile = get_season_date_profile_func(*chosen);
    return {*chosen, std::move(profile), true, std::move(reason)};
}

DrawMigration migrate_stored_draw(ordered_json& selection, const DrawMigrationContext& context) {
    if (!holds_weather(selection)) return {};
    const ordered_json track = member(selection, "track");
    const ordered_json car = member(selection, "car");
    static const std::vector<WhitelistRow> kNoRows;
    const std::vector<WhitelistRow> pool = filter_weather_pool(
        context.weather_rows ? *context.weather_rows : kNoRows, context.target_mode, context.dlc_labels,
        context.classify_weather, track.is_null() ? nullptr : &track, car.is_null() ? nullptr : &car);
    // Caught here because migrate_weather_selection would report an empty pool as not migrated,
    // and the draw would be kept without a log line.
    if (pool.empty()) return {false, "Weather migration skipped: empty compatible weather pool"};

    const WeatherMigration result =
        migrate_weather_selection(selection["weather"], context.target_mode, pool, context.season_profile,
                                  context.dlc_labels, context.kunos_weather_types);
    if (!result.was_migrated) return {};
    selection["weather"] = result.selected_weather;
    // Date and key are written together from the same profile; without one, the draw keeps those
    // it had.
    if (result.new_season_profile && values::is_truthy(*result.new_season_profile)) {
        selection["date"] = member(*result.new_season_profile, "date");
        selection["season_date_profile"] = member(*result.new_season_profile, "key");
    }
    return {true, "Migrated weather to " + content::row_text(result.selected_weather, "ID") + " (" + result.reason +
                      ") due to weather mode change"};
}

StoredDrawsMigrated migrate_stored_draws(const StoredDraws& draws,
                                         const std::function<bool(ordered_json&)>& try_migrate) {
    StoredDrawsMigrated flags;
    ordered_json* presets =
        draws.preset_progress && draws.preset_progress->is_object() ? draws.preset_progress : nullptr;
    if (draws.current_selection && draws.current_selection->is_object() && try_migrate(*draws.current_selection)) {
        flags.tournament = true;
        if (presets) {
            // find, unlike operator[], adds no entry for an active preset that has no record.
            const auto active = presets->find(draws.active_preset_key);
            if (active != presets->end() && active->is_object())
                (*active)["current_selection"] = *draws.current_selection;
        }
    }
    // The active preset's saved selection is the live one's copy, never migrated by itself.
    if (presets) {
        for (auto& [key, entry] : presets->items()) {
            if (key == draws.active_preset_key || !entry.is_object()) continue;
            auto saved = entry.find("current_selection");
            if (saved != entry.end() && holds_weather(*saved) && try_migrate(*saved)) flags.tournament = true;
        }
    }

    // A layer's package, then its open round's; `on_migrated` hears each migrated one.
    const auto visit_layers = [&](ordered_json* progress, bool& flag, const auto& on_migrated) {
        if (!progress || !progress->is_object()) return;
        for (const char* layer_id : {"silver", "gold"}) {
            auto layer = progress->find(layer_id);
            if (layer == progress->end() || !layer->is_object()) continue;
            auto package = layer->find("race_package");
            if (package != layer->end() && holds_weather(*package) && try_migrate(*package)) {
                flag = true;
                on_migrated(*layer, ordered_json(*package));
            }
            auto round = layer->find("active_round");
            if (round == layer->end() || !round->is_object()) continue;
            auto round_package = round->find("race_package");
            if (round_package != round->end() && holds_weather(*round_package) && try_migrate(*round_package)) {
                flag = true;
                // When both packages migrate, this call comes second, so the knockout stage row
                // ends up with the open round's package.
                on_migrated(*layer, ordered_json(*round_package));
            }
        }
    };
    visit_layers(draws.knockout_progress, flags.knockout, sync_knockout_stage_package);
    visit_layers(draws.high_stakes_progress, flags.high_stakes, [](ordered_json&, const ordered_json&) {});
    return flags;
}

}  // namespace quelvar::selection
