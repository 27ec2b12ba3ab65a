#pragma once
// What the draw asks of every car and track layout, worked out once per row: a draw filters
// thousands of rows several times, and reading a flag out of a row record costs a search through
// its columns each time. An index is built when a list is loaded and read by every draw on it.
#include <cstdint>
#include <string>
#include <vector>

#include "core/values.h"
#include "services/content/pool.h"

namespace quelvar::selection {

using content::ordered_json;
using content::WhitelistRow;

struct RowFacts {
    const WhitelistRow* row = nullptr;
    std::string key;        // row_identity_key: all layouts of one track share it
    std::size_t group = 0;  // the key's number in its list (first appearance 0, 1, ...)
    std::string layout;     // ID_layout, trimmed
    std::int64_t pitboxes = 0;
    bool no_night = false;
    bool no_rain = false;
    bool no_snow = false;
    bool narrow = false;               // a track too narrow for the hardest cars
    bool narrow_incompatible = false;  // a car never paired with a narrow track
};
using FactsList = std::vector<RowFacts>;
using FactRefs = std::vector<const RowFacts*>;

// One row's facts; `group` is left 0.
RowFacts row_facts(const WhitelistRow& row);
// The facts of a list, keys numbered: facts of different lists must not be mixed.
FactsList facts_of(const std::vector<const WhitelistRow*>& rows);

// The facts of a list's cars and track layouts, pointing into `pool`: valid while `pool` is
// neither changed nor moved.
struct PoolIndex {
    FactsList car;
    FactsList track;
};
PoolIndex build_pool_index(const ordered_json& pool);

}  // namespace quelvar::selection
