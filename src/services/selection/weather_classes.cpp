/*
 * Sorts weathers into season-like classes and draws one at random in two stages. A row's type code
 * is tested against the class sets to build a flags record; the draw reads such records through
 * the supplied classifier, puts the rows into groups, rolls for a group by weight and then picks
 * evenly inside it. The only state carried between draws is the caller's generator, so the number
 * and order of its calls decide whether a seed gives the same result again.
 */
#include "services/selection/weather_classes.h"

#include <array>
#include <cmath>
#include <utility>

#include "services/content/weather.h"

namespace quelvar::selection {

namespace {

bool contains(const WeatherTypeSet* types, const std::string& code) { return types && types->contains(code); }

}  // namespace

bool weather_flag(const WeatherFlags& flags, std::string_view key) {
    if (!flags.is_object()) return false;
    const auto it = flags.find(key);
    return it != flags.end() && values::is_truthy(*it);
}

WeatherFlags classify_weather(const WhitelistRow& weather_row, const std::filesystem::path& ac_path,
                              const ordered_json& virtual_base_weather, const ordered_json& kunos_weather_types,
                              const WeatherTypeSet* rain_weather_types, const WeatherTypeSet* snow_weather_types,
                              const WeatherTypeSet* summer_rain_weather_types,
                              const WeatherTypeSet* autumn_rain_weather_types,
                              const WeatherTypeSet* autumn_dry_weather_types) {
    const std::string code =
        content::resolve_weather_type(weather_row, ac_path, virtual_base_weather, kunos_weather_types);
    const bool is_summer_rain = contains(summer_rain_weather_types, code);
    const bool is_autumn_rain = contains(autumn_rain_weather_types, code);
    const bool is_autumn_dry = contains(autumn_dry_weather_types, code);
    // A code listed only as summer or autumn rain still counts as rain, so the general rain set
    // need not repeat it.
    const bool is_rain = is_summer_rain || is_autumn_rain || contains(rain_weather_types, code);
    const bool is_snow = contains(snow_weather_types, code);
    WeatherFlags flags = ordered_json::object();
    flags["is_rain"] = is_rain;
    flags["is_snow"] = is_snow;
    flags["is_summer_rain"] = is_summer_rain;
    flags["is_autumn_rain"] = is_autumn_rain;
    flags["is_autumn_dry"] = is_autumn_dry;
    flags["weather_type"] = code;
    flags["is_low_visibility"] = is_rain || is_snow || is_autumn_dry;
    return flags;
}

double get_weather_group_chance(const ordered_json& content_rules, std::string_view key, double default_chance) {
    // Stays empty when the rules or their groups are not records, or when the value gives no
    // number; the default then applies below.
    std::optional<double> chance;
    if (content_rules.is_object()) {
        const auto groups = content_rules.find("weather_groups");
        if (groups == content_rules.end()) {
            chance = default_chance;
        } else if (groups->is_object()) {
            const auto value = groups->find(key);
            chance = value == groups->end() ? std::optional<double>(default_chance) : values::to_real(*value);
        }
    }
    const double weight = chance.value_or(default_chance);
    if (std::isnan(weight)) return 0.0;
    // A zero weight takes the group out of the draw: -5 becomes 0 and its rows are passed over.
    return weight > 0.0 ? weight : 0.0;
}

std::optional<WhitelistRow> choose_gacha_weather(const std::vector<WhitelistRow>& weather_pool,
                                                 const ordered_json& content_rules,
                                                 const ClassifyWeatherFunc& classify_weather_func,
                                                 values::Mt19937& rng) {
    // The pointers refer into the caller's pool, so the chosen row is copied only once, on return.
    std::vector<const WhitelistRow*> refs;
    refs.reserve(weather_pool.size());
    for (const WhitelistRow& row : weather_pool) refs.push_back(&row);
    const WhitelistRow* chosen = choose_gacha_weather_ref(refs, content_rules, classify_weather_func, rng);
    if (!chosen) return std::nullopt;
    return *chosen;
}

const WhitelistRow* choose_gacha_weather_ref(const std::vector<const WhitelistRow*>& weather_pool,
                                             const ordered_json& content_rules,
                                             const ClassifyWeatherFunc& classify_weather_func, values::Mt19937& rng) {
    if (weather_pool.empty()) return nullptr;

    // The order is shared by the buckets, the weights and the walk over running totals; a new
    // group needs its weight at the same position.
    enum Group : std::size_t { Snow, SummerRain, AutumnRain, Default, GroupCount };
    std::array<std::vector<const WhitelistRow*>, GroupCount> buckets;
    for (const WhitelistRow* ref : weather_pool) {
        const WhitelistRow& row = *ref;
        const WeatherFlags flags = classify_weather_func(row);
        Group group = Default;
        // The first match wins, which keeps each row in a single bucket: a row flagged both snow
        // and rain counts as snow.
        if (weather_flag(flags, "is_snow")) {
            group = Snow;
        } else if (weather_flag(flags, "is_summer_rain")) {
            group = SummerRain;
        } else if (weather_flag(flags, "is_autumn_rain") || weather_flag(flags, "is_rain")) {
            // Rain that neither season list claims races in autumn.
            group = AutumnRain;
        }
        buckets[group].push_back(ref);
    }

    const std::array<double, GroupCount> weights = {
        get_weather_group_chance(content_rules, "snow_weather_types_chance", 10.0),
        get_weather_group_chance(content_rules, "summer_rain_weather_types_chance", 25.0),
        get_weather_group_chance(content_rules, "autumn_rain_weather_types_chance", 15.0),
        100.0,
    };

    std::vector<std::pair<std::size_t, double>> running;  // (group, running total)
    double total = 0.0;
    for (std::size_t group = 0; group < GroupCount; ++group) {
        // Skipping empty groups keeps their weight out of the total and ensures that the final
        // pick has a row to choose from.
        if (buckets[group].empty() || weights[group] <= 0.0) continue;
        total += weights[group];
        running.emplace_back(group, total);
    }
    // Reached only when no row is in the default group, whose weight is fixed at 100, and the
    // groups that do hold rows weigh 0.
    if (running.empty()) return weather_pool[rng.choice_index(weather_pool.size())];

    // With only snow and default rows the running totals are 10 and 110; a uniform draw of 0.05
    // rolls 5.5 and takes snow, 0.5 rolls 55 and takes default.
    const double roll = rng.uniform01() * total;
    std::size_t chosen = running.back().first;
    for (const auto& [group, upto] : running) {
        if (upto >= roll) {
            chosen = group;
            break;
        }
    }
    const auto& bucket = buckets[chosen];
    // Rows share their group's chance, so adding snow rows makes each one rarer without making
    // snow more frequent.
    return bucket[rng.choice_index(bucket.size())];
}

}  // namespace quelvar::selection
