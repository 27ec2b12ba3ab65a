#pragma once
// The per-preset tournament record (`PresetProgress`): its default form and the normalisation
// every reader applies to a stored record before use, with the saved draw's normalisation.
// Plain functions over json: each returns a new value and never changes its argument.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "config/constants.h"

namespace quelvar::rules {

using ordered_json = nlohmann::ordered_json;

// A balance value by key, unconverted; throws when the table lacks the key.
using BalanceLookup = std::function<ordered_json(std::string_view key)>;

// What the record takes from outside itself. Left empty, `balance_value` reads the compiled
// balance table and `season_date` knows no season, so a saved draw without a date keeps none.
struct PresetProgressSources {
    std::string name =
        std::string(config::DEFAULT_PLAYER_NAME);  // the local nickname: the default record's player name
    BalanceLookup balance_value;
    // The season date ("YYYY-MM-DD") of a content-list weather row; empty when there is none.
    std::function<std::string(const ordered_json& weather_row)> season_date;
};

// The compiled balance table's value under `key`; throws BalanceKeyError when it has none.
ordered_json compiled_balance_value(std::string_view key);

// The spins of a co-op stage: the balance value COOP_SPIN_CHARGES as a whole number, 3 when the
// key is missing or does not convert.
std::int64_t get_coop_spin_charges(const BalanceLookup& balance_value = {});

// A start time as "HH:MM" (one or two digits, a colon, two digits, blanks around allowed;
// not range-checked); anything else is "12:00".
std::string normalize_session_time(const ordered_json& value);

// A new record with the 24 keys in their fixed order.
ordered_json get_default_preset_progress(const PresetProgressSources& sources = {});

// A stored record made whole: the default keys first, in their order, with the stored values
// over them; keys the defaults do not have follow in their stored order and are kept as they
// are. The draw, the spins, the jokers, the comment and the co-op session are checked against
// the spin mode and whether the tournament runs. Never throws: a value of the wrong kind counts
// as missing, and when the balance table cannot give the joker charges a started run keeps its
// stored count (at least 0) and a fresh one gets none.
ordered_json get_normalized_preset_progress(const ordered_json& data, const PresetProgressSources& sources = {});

// The saved draw with exactly the keys car, track, weather, sun and date.
ordered_json get_normalized_progress_selection(const ordered_json& selection,
                                               const PresetProgressSources& sources = {});
// A content-list row without the columns mod_url, Exclude and Votes; null when not a map.
ordered_json sanitize_progress_selection_row(const ordered_json& row);

}  // namespace quelvar::rules
