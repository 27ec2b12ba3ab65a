/*
 * Reads the columns the draw asks about out of each car and track row and keeps them as plain
 * fields beside a pointer to the row. `build_pool_index` sends each kind through `facts_of`, which
 * calls `row_facts` per row and then numbers the identity keys.
 */
#include "services/selection/pool_index.h"

#include <unordered_map>

#include "services/content/stock.h"
#include "services/selection/candidate_pools.h"
#include "services/selection/time_of_day.h"

namespace quelvar::selection {

RowFacts row_facts(const WhitelistRow& row) {
    RowFacts facts;
    facts.row = &row;
    facts.key = row_identity_key(row);
    facts.layout = content::row_text_trimmed(row, "ID_layout");
    // A missing or unreadable count becomes 0 pitboxes.
    facts.pitboxes = values::parse_int(content::row_text_trimmed(row, "pitboxes")).value_or(0);
    facts.no_night = is_flag_enabled(row, "no_night");
    facts.no_rain = is_flag_enabled(row, "no_rain");
    facts.no_snow = is_flag_enabled(row, "no_snow");
    facts.narrow = is_flag_enabled(row, "narrow");
    facts.narrow_incompatible =
        content::NARROW_INCOMPATIBLE_CAR_VERDICTS.contains(values::trim_lower(content::row_text(row, "verdict")));
    return facts;
}

FactsList facts_of(const std::vector<const WhitelistRow*>& rows) {
    FactsList facts;
    facts.reserve(rows.size());
    std::unordered_map<std::string, std::size_t> groups;
    for (const WhitelistRow* row : rows) {
        RowFacts fact = row_facts(*row);
        // A known key keeps its first number, a new one gets the count so far: keys a, b, a give
        // 0, 1, 0.
        fact.group = groups.try_emplace(fact.key, groups.size()).first->second;
        facts.push_back(std::move(fact));
    }
    return facts;
}

PoolIndex build_pool_index(const ordered_json& pool) {
    PoolIndex index;
    if (!pool.is_object()) return index;
    // A kind the pool lacks leaves its list empty.
    for (auto [kind, facts] : {std::pair{"car", &index.car}, std::pair{"track", &index.track}}) {
        const auto it = pool.find(kind);
        if (it != pool.end()) *facts = facts_of(row_refs(*it));
    }
    return index;
}

}  // namespace quelvar::selection
