#pragma once
// The knockout mode's tuning from the balance table (one set of keys per layer, converted and
// clamped), the layer ids, and the stage economics: the prize of a cleared stage and the size of
// a stage's grid. Read once into plain records, so every rule below runs on values, not on the
// table, and a missing key is an outcome for the caller rather than an exception.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quelvar::modes::knockout {

using ordered_json = nlohmann::ordered_json;

enum class LayerId { silver, gold };

// "silver" or "gold".
std::string_view layer_name(LayerId layer);
// `value` as a layer: its trimmed, lower-cased text is "gold" for gold and anything else for
// silver; a value that reads false (null, "", 0, false) takes `fallback`.
LayerId resolve_layer_id(const ordered_json& value, LayerId fallback = LayerId::silver);

// One layer's structural tuning, as the clamps leave it.
struct KnockoutLayerTuning {
    bool enabled = true;                         // ENABLED, a truth value
    std::int64_t victory_goal = 1;               // silver CHIP_UNLOCK_TOTAL, gold ENDPOINT_TOTAL; at least 1
    std::int64_t stage_count = 1;                // STAGE_COUNT, 1..20
    std::int64_t stage_start_grid_size = 2;      // STAGE_START_GRID_SIZE, at least 2
    std::int64_t stage_grid_increment = 0;       // STAGE_GRID_INCREMENT, at least 0
    std::int64_t stage_success_finish_limit = 1; // STAGE_SUCCESS_FINISH_LIMIT, at least 1
    std::int64_t spin_charges = 1;               // SPIN_CHARGES, at least 1
    std::int64_t joker_charges = 0;              // gold JOKER_CHARGES, at least 0; silver has none
    std::int64_t stage_reward_base = 0;          // STAGE_REWARD_BASE, at least 0
    std::int64_t stage_reward_growth = 1;        // STAGE_REWARD_GROWTH, at least 1
    bool operator==(const KnockoutLayerTuning&) const = default;
};

struct KnockoutTuning {
    KnockoutLayerTuning silver;
    KnockoutLayerTuning gold;
    const KnockoutLayerTuning& of(LayerId layer) const { return layer == LayerId::gold ? gold : silver; }
    bool operator==(const KnockoutTuning&) const = default;
};

// The settings a stage race is launched with. Silver reads each from its own key, else from the
// generic tournament key of the same name (default_overtake, ...); gold has no fallback.
struct KnockoutRaceSettings {
    std::int64_t default_overtake = 1;  // seconds, at least 1
    std::int64_t default_session = 1;   // minutes, at least 1
    double time_mult = 0.1;             // at least 0.1
    double early_win_gap = 0.1;         // seconds, at least 0.1
    double max_damage_percent = 0.0;    // at least 0.0
    std::int64_t ai_aggression = 0;     // 0..100
    bool operator==(const KnockoutRaceSettings&) const = default;
};

// A read of the balance table: the value, or the error text of the first key that is missing
// (the table's own missing-key message) or does not convert.
template <class T>
struct [[nodiscard]] BalanceReadOutcome {
    std::optional<T> value;
    std::string error;
    explicit operator bool() const { return value.has_value(); }
};

BalanceReadOutcome<KnockoutTuning> read_knockout_tuning(const ordered_json& balance_table);
BalanceReadOutcome<KnockoutRaceSettings> read_knockout_race_settings(const ordered_json& balance_table,
                                                                     LayerId layer);

// A stage number as the stage operations take it: a value that reads false is 1, otherwise its
// whole number, at least 1; nothing when it is text that holds no whole number (or a list, a map).
std::optional<std::int64_t> normalize_stage_number(const ordered_json& stage_index);

// base × growth^(stage − 1), saturating at the largest int64 instead of wrapping; a stage
// number below 1 counts as 1 and one past the stage count continues the series.
std::int64_t get_knockout_stage_reward(std::int64_t stage, const KnockoutLayerTuning& tuning);
// start + (stage − 1) × increment, saturating likewise; no cap at the stage count.
std::int64_t get_knockout_stage_grid_size(std::int64_t stage, const KnockoutLayerTuning& tuning);

}  // namespace quelvar::modes::knockout
