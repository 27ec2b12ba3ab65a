#pragma once
// The tuning of high-stakes mode as one plain record read from the balance table, the two layers
// of play and their bet targets. Every rule of the mode takes this record instead of the table,
// so a key the table lacks is met once, where the record is read, and never inside a rule.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quelvar::modes::high_stakes {

using ordered_json = nlohmann::ordered_json;

// The two layers of play; they share one wallet and keep everything else apart.
enum class LayerId { silver, gold };

// "silver" or "gold".
std::string_view layer_name(LayerId layer);
// The text trimmed and lower-cased means gold only when it reads "gold"; anything else is silver.
LayerId layer_from_text(std::string_view text);
// The same for a stored value; an empty value is silver.
LayerId layer_from_json(const ordered_json& value);

// The bet targets in the order every list of them keeps; "top10" is the default and the stand-in
// for any unknown key.
inline constexpr std::array<std::string_view, 4> HIGH_STAKES_TARGET_KEYS = {"top10", "top5", "top3", "first"};
inline constexpr std::string_view DEFAULT_HIGH_STAKES_TARGET = "top10";

// The key exactly as given is one of the four.
bool is_high_stakes_target_key(std::string_view key);
// A stored target: its text trimmed and lower-cased, "top10" when empty or not one of the four.
std::string normalize_high_stakes_target_key(const ordered_json& value);

// One target of a layer and the factor a winning stake is multiplied by.
struct HighStakesTarget {
    std::string_view key;
    double multiplier = 1.0;
    bool operator==(const HighStakesTarget&) const = default;
};
// A layer's four targets in the order of HIGH_STAKES_TARGET_KEYS.
using HighStakesTargetDefinitions = std::array<HighStakesTarget, 4>;
// The multiplier of `key` (exact key); nothing for a key the definitions lack.
std::optional<double> target_multiplier(const HighStakesTargetDefinitions& definitions, std::string_view key);
// The factor a win on `key` pays: the key's, top10's for a key the definitions lack; a factor of 0
// pays the stake back (1.0).
double high_stakes_payout_multiplier(const HighStakesTargetDefinitions& definitions, std::string_view key);

// The amounts of a layer's three stake-increase buttons; the names are the buttons', not the
// amounts (gold's step_10 is 100).
struct HighStakesBetSteps {
    std::int64_t step_10 = 0;
    std::int64_t step_100 = 0;
    std::int64_t step_1000 = 0;
    bool operator==(const HighStakesBetSteps&) const = default;
};
// The amount behind a button key ("10", "100", "1000"); nothing for any other key.
std::optional<std::int64_t> bet_step_for_key(const HighStakesBetSteps& steps, std::string_view step_key);

// Every tuning value of the mode, converted and bounded. The race settings are silver's only:
// both layers race with them.
struct HighStakesTuning {
    bool silver_enabled = true;
    std::int64_t silver_start_balance = 10000;         // at least 0
    std::int64_t silver_daily_recovery_amount = 1000;  // at least 0
    std::int64_t silver_chip_unlock_total = 100000;    // at least 1
    std::int64_t silver_max_bet = 5000;                // at least 0
    std::int64_t silver_default_overtake = 20;         // at least 1
    std::int64_t silver_default_session = 10;          // at least 1
    double silver_time_mult = 24.0;                    // at least 0.1
    double silver_early_win_gap = 2.0;                 // at least 0.1
    double silver_max_damage_percent = 100.0;          // at least 0.0
    std::int64_t silver_opponent_count = 17;           // at least 1
    std::int64_t silver_ai_aggression = 30;            // 0..100
    HighStakesBetSteps silver_bet_steps{10, 100, 1000};
    HighStakesTargetDefinitions silver_targets{{{"top10", 1.2}, {"top5", 1.5}, {"top3", 2.0}, {"first", 3.0}}};
    bool gold_enabled = true;
    std::int64_t gold_goal_total = 1000000;  // at least 1
    std::int64_t gold_max_bet = 50000;       // at least 0
    HighStakesBetSteps gold_bet_steps{100, 1000, 10000};
    HighStakesTargetDefinitions gold_targets{{{"top10", 1.2}, {"top5", 1.5}, {"top3", 2.0}, {"first", 3.0}}};
    std::int64_t gold_recovery_free_amount = 5000;  // at least 0
    bool operator==(const HighStakesTuning&) const = default;
};

// The tuning, or the reason it could not be read: the first key the table lacks (with its
// fallback key for the race settings) or the first value that does not convert.
struct [[nodiscard]] HighStakesTuningRead {
    std::optional<HighStakesTuning> tuning;
    std::string error;
};
// Reads every key of the mode from `table`. Never throws.
HighStakesTuningRead read_high_stakes_tuning(const ordered_json& table);

// The layer's targets, largest stake and step amounts.
const HighStakesTargetDefinitions& get_high_stakes_target_definitions(const HighStakesTuning& tuning, LayerId layer);
std::int64_t get_high_stakes_max_bet_for_layer(const HighStakesTuning& tuning, LayerId layer);
const HighStakesBetSteps& get_high_stakes_bet_step_values_for_layer(const HighStakesTuning& tuning, LayerId layer);
// The balance at which the layer's goal is reached: the silver chip total, the gold goal total.
std::int64_t get_high_stakes_goal_for_layer(const HighStakesTuning& tuning, LayerId layer);
// The layer can be spun, started and shown as playable.
bool is_high_stakes_layer_enabled(const HighStakesTuning& tuning, LayerId layer);

// The worst finishing place that still wins a bet on the target (key trimmed and lower-cased):
// top10 10, top5 5, top3 3, first 1, anything else 10.
std::int64_t get_high_stakes_target_finish_threshold(const ordered_json& target_key);

}  // namespace quelvar::modes::high_stakes
