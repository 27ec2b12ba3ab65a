/*
 * Turns the balance table into one bounded record and answers lookups on that record by layer,
 * target and button key. The reading helpers throw on the first value they cannot use, and
 * read_high_stakes_tuning catches this at the edge, so a caller holds either a complete record or
 * an error text. Numbers outside their range are pulled to the nearest bound and are not treated
 * as errors. The lookups then work on the finished record and never go back to the table.
 */
#include "services/modes/high_stakes/tuning.h"

#include <algorithm>
#include <exception>

#include "core/values.h"
#include "services/modes/high_stakes/stored_values.h"
#include "services/rules/balance.h"

namespace quelvar::modes::high_stakes {

std::string_view layer_name(LayerId layer) { return layer == LayerId::gold ? "gold" : "silver"; }

LayerId layer_from_text(std::string_view text) {
    return values::trim_lower(text) == "gold" ? LayerId::gold : LayerId::silver;
}

LayerId layer_from_json(const ordered_json& value) { return layer_from_text(stored::text(value)); }

bool is_high_stakes_target_key(std::string_view key) {
    return std::find(HIGH_STAKES_TARGET_KEYS.begin(), HIGH_STAKES_TARGET_KEYS.end(), key) !=
           HIGH_STAKES_TARGET_KEYS.end();
}

// Lower-casing comes first because the key check is exact: " TOP5 " is kept as "top5", while
// "top7" becomes "top10".
std::string normalize_high_stakes_target_key(const ordered_json& value) {
    std::string key = stored::key_text(value);
    return is_high_stakes_target_key(key) ? key : std::string(DEFAULT_HIGH_STAKES_TARGET);
}

std::optional<double> target_multiplier(const HighStakesTargetDefinitions& definitions, std::string_view key) {
    for (const HighStakesTarget& target : definitions)
        if (target.key == key) return target.multiplier;
    return std::nullopt;
}

double high_stakes_payout_multiplier(const HighStakesTargetDefinitions& definitions, std::string_view key) {
    // Falls back in two steps: to top10's factor for an unknown key, then to 1.0 if the
    // definitions lack top10 as well.
    const double defined = target_multiplier(definitions, key)
                               .value_or(target_multiplier(definitions, DEFAULT_HIGH_STAKES_TARGET).value_or(1.0));
    // Tested after the fallback, so a zero that came from top10 is replaced too; a stake of 500
    // then pays 500.
    return defined == 0.0 ? 1.0 : defined;
}

// The key names a button and not an amount: with gold's default steps, "10" returns 100.
std::optional<std::int64_t> bet_step_for_key(const HighStakesBetSteps& steps, std::string_view step_key) {
    if (step_key == "10") return steps.step_10;
    if (step_key == "100") return steps.step_100;
    if (step_key == "1000") return steps.step_1000;
    return std::nullopt;
}

namespace {

using rules::BalanceValueError;
using rules::get_balance_value;
using rules::get_balance_value_with_fallback;

// The key plays no part in the conversion; it is passed along so that the error can name the table
// entry that failed.
std::int64_t whole_of(const ordered_json& value, std::string_view key) {
    const auto converted = values::to_int(value);
    if (!converted) throw BalanceValueError(key, "a whole number");
    return *converted;
}

double real_of(const ordered_json& value, std::string_view key) {
    const auto converted = values::to_finite_real(value);
    if (!converted) throw BalanceValueError(key, "a number");
    return *converted;
}

// A value below the floor is raised without an error: -5 with a floor of 0 reads as 0. Only a
// value that is missing or does not convert stops the read.
std::int64_t whole_at_least(const ordered_json& table, std::string_view key, std::int64_t floor) {
    return std::max(floor, whole_of(get_balance_value(table, key), key));
}

// A conversion error is reported under `key` even when the value was found under `fallback`, so
// check both entries when tracing one.
std::int64_t race_whole_at_least(const ordered_json& table, std::string_view key, std::string_view fallback,
                                 std::int64_t floor) {
    return std::max(floor, whole_of(get_balance_value_with_fallback(table, key, fallback), key));
}

double race_real_at_least(const ordered_json& table, std::string_view key, std::string_view fallback, double floor) {
    return std::max(floor, real_of(get_balance_value_with_fallback(table, key, fallback), key));
}

HighStakesBetSteps bet_steps(const ordered_json& table, const std::string& prefix) {
    // An empty step is a button that adds nothing.
    const auto step = [&](const char* suffix) -> std::int64_t {
        const std::string key = prefix + suffix;
        // The lookup runs before the emptiness test, so an empty step is accepted as 0 but its key
        // must still resolve in the table. A negative step is also held at 0, which keeps a button
        // from lowering the stake.
        const ordered_json& value = get_balance_value(table, key);
        return values::is_truthy(value) ? std::max<std::int64_t>(0, whole_of(value, key)) : 0;
    };
    HighStakesBetSteps steps;
    steps.step_10 = step("10");
    steps.step_100 = step("100");
    steps.step_1000 = step("1000");
    return steps;
}

// Both layers bound their multipliers below at 0.1: a negative factor would make a win cost the
// player credits, and zero would pay nothing for a met target.
HighStakesTargetDefinitions targets(const ordered_json& table, const std::string& prefix) {
    // Entries are paired by index with HIGH_STAKES_TARGET_KEYS, so both lists must keep the same
    // order. The table's spelling differs from the target's: TOP1 supplies the factor of "first".
    static constexpr std::array<std::pair<const char*, double>, 4> kDefaults = {
        {{"TOP10", 1.2}, {"TOP5", 1.5}, {"TOP3", 2.0}, {"TOP1", 3.0}}};
    HighStakesTargetDefinitions definitions;
    for (std::size_t i = 0; i < kDefaults.size(); ++i) {
        const std::string key = prefix + kDefaults[i].first;
        const ordered_json& value = get_balance_value(table, key);
        // An empty value takes the default before the lower bound applies: an empty TOP5 gives
        // 1.5, whereas 0.05 is raised to 0.1.
        const double read = values::is_truthy(value) ? real_of(value, key) : kDefaults[i].second;
        definitions[i] = {HIGH_STAKES_TARGET_KEYS[i], std::max(0.1, read)};
    }
    return definitions;
}

// Fills a local record from top to bottom, so a throw midway discards it whole. When several
// entries are bad, the order of these reads decides which one is reported.
HighStakesTuning read_or_throw(const ordered_json& table) {
    HighStakesTuning t;
    t.silver_enabled = values::is_truthy(get_balance_value(table, "HIGH_STAKES_SILVER_ENABLED"));
    t.silver_start_balance = whole_at_least(table, "HIGH_STAKES_SILVER_START_BALANCE", 0);
    t.silver_daily_recovery_amount = whole_at_least(table, "HIGH_STAKES_SILVER_DAILY_RECOVERY_AMOUNT", 0);
    // The floor of 1 keeps the goal above an empty wallet; a goal of 0 would count as reached from
    // the start.
    t.silver_chip_unlock_total = whole_at_least(table, "HIGH_STAKES_SILVER_CHIP_UNLOCK_TOTAL", 1);
    t.silver_max_bet = whole_at_least(table, "HIGH_STAKES_SILVER_MAX_BET", 0);
    t.silver_default_overtake =
        race_whole_at_least(table, "HIGH_STAKES_SILVER_DEFAULT_OVERTAKE", "default_overtake", 1);
    t.silver_default_session = race_whole_at_least(table, "HIGH_STAKES_SILVER_DEFAULT_SESSION", "default_session", 1);
    t.silver_time_mult = race_real_at_least(table, "HIGH_STAKES_SILVER_TIME_MULT", "time_mult", 0.1);
    t.silver_early_win_gap = race_real_at_least(table, "HIGH_STAKES_SILVER_EARLY_WIN_GAP", "early_win_gap", 0.1);
    t.silver_max_damage_percent =
        race_real_at_least(table, "HIGH_STAKES_SILVER_MAX_DAMAGE_PERCENT", "max_damage_percent", 0.0);
    t.silver_opponent_count = race_whole_at_least(table, "HIGH_STAKES_SILVER_OPPONENT", "opponent", 1);
    // This percentage is the one setting bounded on both sides: 150 becomes 100 and -3 becomes 0.
    t.silver_ai_aggression =
        std::min<std::int64_t>(100, race_whole_at_least(table, "HIGH_STAKES_SILVER_AI_AGGRESSION", "ai_aggression", 0));
    t.silver_bet_steps = bet_steps(table, "HIGH_STAKES_SILVER_BET_STEP_");
    t.silver_targets = targets(table, "HIGH_STAKES_SILVER_PAYOUT_");
    t.gold_enabled = values::is_truthy(get_balance_value(table, "HIGH_STAKES_GOLD_ENABLED"));
    t.gold_goal_total = whole_at_least(table, "HIGH_STAKES_GOLD_ENDPOINT_TOTAL", 1);
    t.gold_max_bet = whole_at_least(table, "HIGH_STAKES_GOLD_MAX_BET", 0);
    t.gold_bet_steps = bet_steps(table, "HIGH_STAKES_GOLD_BET_STEP_");
    t.gold_targets = targets(table, "HIGH_STAKES_GOLD_PAYOUT_");
    t.gold_recovery_free_amount = whole_at_least(table, "HIGH_STAKES_GOLD_RECOVERY_FREE_AMOUNT", 0);
    return t;
}

}  // namespace

HighStakesTuningRead read_high_stakes_tuning(const ordered_json& table) {
    // The balance reader speaks in exceptions; they end here so that no rule of the mode meets one.
    try {
        // On success the error text is empty; on failure the tuning is empty. Callers must test
        // the optional before using it.
        return {read_or_throw(table), {}};
    } catch (const std::exception& error) {
        return {std::nullopt, error.what()};
    }
}

const HighStakesTargetDefinitions& get_high_stakes_target_definitions(const HighStakesTuning& tuning, LayerId layer) {
    return layer == LayerId::gold ? tuning.gold_targets : tuning.silver_targets;
}

std::int64_t get_high_stakes_max_bet_for_layer(const HighStakesTuning& tuning, LayerId layer) {
    return layer == LayerId::gold ? tuning.gold_max_bet : tuning.silver_max_bet;
}

const HighStakesBetSteps& get_high_stakes_bet_step_values_for_layer(const HighStakesTuning& tuning, LayerId layer) {
    return layer == LayerId::gold ? tuning.gold_bet_steps : tuning.silver_bet_steps;
}

std::int64_t get_high_stakes_goal_for_layer(const HighStakesTuning& tuning, LayerId layer) {
    return layer == LayerId::gold ? tuning.gold_goal_total : tuning.silver_chip_unlock_total;
}

bool is_high_stakes_layer_enabled(const HighStakesTuning& tuning, LayerId layer) {
    return layer == LayerId::gold ? tuning.gold_enabled : tuning.silver_enabled;
}

std::int64_t get_high_stakes_target_finish_threshold(const ordered_json& target_key) {
    const std::string key = stored::key_text(target_key);
    if (key == "top5") return 5;
    if (key == "top3") return 3;
    if (key == "first") return 1;
    return 10;
}

}  // namespace quelvar::modes::high_stakes
