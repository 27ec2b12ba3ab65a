/*
 * Converts balance table entries into clamped records and computes stage prizes and grid sizes
 * from them. A KeyReader is made per layer with that layer's key prefix; it hands back the lower
 * bound after a failure and keeps the first error, so a whole set can be read straight through and
 * checked once at the end. Values read after a failure are placeholders, which is why the read
 * functions return no value at all in that case. The stage formulas need no table and stop at the
 * largest int64.
 */
#include "services/modes/knockout/tuning.h"

#include <algorithm>
#include <limits>

#include "core/values.h"
#include "services/rules/balance.h"

namespace quelvar::modes::knockout {

namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// Reads keys of one prefix, remembering the first failure; later reads after a failure are
// skipped so the error names the first key that failed.
class KeyReader {
public:
    // The table is held by reference and must outlive the reader; the prefix is owned.
    KeyReader(const ordered_json& table, std::string prefix) : table_(table), prefix_(std::move(prefix)) {}

    // Out-of-range numbers are pulled to the nearest bound and are not an error: with bounds 1 and
    // 20, 25 becomes 20 and 0 becomes 1. A missing or unconvertible value also returns low, so
    // only failed() tells it from a real one.
    std::int64_t whole(std::string_view part, std::int64_t low, std::int64_t high = kMax,
                       std::string_view fallback_key = {}) {
        const ordered_json* value = find(part, fallback_key);
        if (value == nullptr) return low;
        const auto number = values::to_int(*value);
        if (!number) return fail_value(part, "a whole number", low);
        return std::max(low, std::min(*number, high));
    }

    // Clamped from below only; there is no upper bound for reals.
    double real(std::string_view part, double low, std::string_view fallback_key = {}) {
        const ordered_json* value = find(part, fallback_key);
        if (value == nullptr) return low;
        const auto number = values::to_real(*value);
        if (!number) return fail_value(part, "a number", low);
        return std::max(low, *number);
    }

    // Any present value is accepted and judged by its truthiness, but an absent key is still a
    // failure and not simply false.
    bool truth(std::string_view part) {
        const ordered_json* value = find(part, {});
        return value != nullptr && values::is_truthy(*value);
    }

    // The error text doubles as the failure flag, so every failure has to store a non-empty
    // message.
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

private:
    // The prefixed key comes first, and the fallback is tried only when that key is absent. A
    // prefixed value that is present but does not convert is an error and does not lead to the
    // fallback.
    const ordered_json* find(std::string_view part, std::string_view fallback_key) {
        if (failed()) return nullptr;
        const std::string key = prefix_ + std::string(part);
        if (const ordered_json* value = values::find_member(table_, key)) return value;
        if (!fallback_key.empty())
            if (const ordered_json* value = values::find_member(table_, fallback_key)) return value;
        // The exception object is built for its message and never thrown. Assigning to the string
        // copies the text before the temporary is destroyed.
        error_ = rules::BalanceKeyError(fallback_key.empty() ? std::string_view(key) : fallback_key).what();
        return nullptr;
    }

    template <class T>
    T fail_value(std::string_view part, std::string_view wanted, T low) {
        error_ = rules::BalanceValueError(prefix_ + std::string(part), wanted).what();
        return low;
    }

    const ordered_json& table_;
    std::string prefix_;
    std::string error_;
};

// The order of the reads decides which key is reported when several are bad, so moving a line can
// change the error a caller sees.
KnockoutLayerTuning read_layer(KeyReader& keys, LayerId layer) {
    KnockoutLayerTuning tuning;
    tuning.enabled = keys.truth("ENABLED");
    tuning.victory_goal = keys.whole(layer == LayerId::gold ? "ENDPOINT_TOTAL" : "CHIP_UNLOCK_TOTAL", 1);
    tuning.stage_count = keys.whole("STAGE_COUNT", 1, 20);
    tuning.stage_start_grid_size = keys.whole("STAGE_START_GRID_SIZE", 2);
    tuning.stage_grid_increment = keys.whole("STAGE_GRID_INCREMENT", 0);
    tuning.stage_success_finish_limit = keys.whole("STAGE_SUCCESS_FINISH_LIMIT", 1);
    tuning.spin_charges = keys.whole("SPIN_CHARGES", 1);
    // Silver has no jokers: its charges are never read from the table.
    tuning.joker_charges = layer == LayerId::gold ? keys.whole("JOKER_CHARGES", 0) : 0;
    tuning.stage_reward_base = keys.whole("STAGE_REWARD_BASE", 0);
    tuning.stage_reward_growth = keys.whole("STAGE_REWARD_GROWTH", 1);
    return tuning;
}

std::string prefix_of(LayerId layer) { return layer == LayerId::gold ? "KNOCKOUT_GOLD_" : "KNOCKOUT_SILVER_"; }

// Both factors must be non-negative. The zero test also keeps the division from dividing by 0, and
// comparing with kMax / b detects the overflow before it happens, since signed overflow is
// undefined. For b = 2, any a above 4611686018427387903 gives kMax.
std::int64_t saturating_mul(std::int64_t a, std::int64_t b) {
    if (a == 0 || b == 0) return 0;
    return a > kMax / b ? kMax : a * b;
}

}  // namespace

std::string_view layer_name(LayerId layer) { return layer == LayerId::gold ? "gold" : "silver"; }

// The type is tested before the text is fetched, because get<std::string>() throws on a JSON value
// that is not a string.
LayerId resolve_layer_id(const ordered_json& value, LayerId fallback) {
    if (!values::is_truthy(value)) return fallback;
    // Only text can spell "gold"; a number or a list is silver.
    return value.is_string() && values::trim_lower(value.get<std::string>()) == "gold" ? LayerId::gold
                                                                                       : LayerId::silver;
}

// Both layers must read without error, even one whose ENABLED is false. Silver goes first, so its
// error hides any in gold.
BalanceReadOutcome<KnockoutTuning> read_knockout_tuning(const ordered_json& balance_table) {
    KnockoutTuning tuning;
    KeyReader silver(balance_table, prefix_of(LayerId::silver));
    tuning.silver = read_layer(silver, LayerId::silver);
    if (silver.failed()) return {std::nullopt, silver.error()};
    KeyReader gold(balance_table, prefix_of(LayerId::gold));
    tuning.gold = read_layer(gold, LayerId::gold);
    if (gold.failed()) return {std::nullopt, gold.error()};
    return {tuning, {}};
}

BalanceReadOutcome<KnockoutRaceSettings> read_knockout_race_settings(const ordered_json& balance_table,
                                                                     LayerId layer) {
    KeyReader keys(balance_table, prefix_of(layer));
    const bool silver = layer == LayerId::silver;
    // For gold this yields an empty key, which the reader takes as having no fallback.
    const auto fallback = [silver](std::string_view key) { return silver ? key : std::string_view(); };
    KnockoutRaceSettings settings;
    settings.default_overtake = keys.whole("DEFAULT_OVERTAKE", 1, kMax, fallback("default_overtake"));
    settings.default_session = keys.whole("DEFAULT_SESSION", 1, kMax, fallback("default_session"));
    settings.time_mult = keys.real("TIME_MULT", 0.1, fallback("time_mult"));
    settings.early_win_gap = keys.real("EARLY_WIN_GAP", 0.1, fallback("early_win_gap"));
    settings.max_damage_percent = keys.real("MAX_DAMAGE_PERCENT", 0.0, fallback("max_damage_percent"));
    settings.ai_aggression = keys.whole("AI_AGGRESSION", 0, 100, fallback("ai_aggression"));
    if (keys.failed()) return {std::nullopt, keys.error()};
    return {settings, {}};
}

// The truthiness test comes first so that null means stage 1 instead of a failed conversion.
std::optional<std::int64_t> normalize_stage_number(const ordered_json& stage_index) {
    if (!values::is_truthy(stage_index)) return 1;
    const auto number = values::to_int(stage_index);
    if (!number) return std::nullopt;
    return std::max<std::int64_t>(1, *number);
}

std::int64_t get_knockout_stage_reward(std::int64_t stage, const KnockoutLayerTuning& tuning) {
    // The bounds are applied again because the tuning is a plain struct that need not come from
    // the table reader.
    std::int64_t prize = std::max<std::int64_t>(0, tuning.stage_reward_base);
    const std::int64_t growth = std::max<std::int64_t>(1, tuning.stage_reward_growth);
    // With base 1000 and growth 3, stage 3 gives 1000, 3000, 9000. The extra conditions end the
    // loop once further steps cannot change the prize; a growing prize hits the ceiling within 63
    // steps, so a huge stage number does not mean a huge loop.
    for (std::int64_t n = 1; n < stage && prize != kMax && prize != 0 && growth != 1; ++n)
        prize = saturating_mul(prize, growth);
    return prize;
}

// A start of 10 with an increment of 2 gives 16 at stage 4. The subtraction from kMax relies on a
// start that is not negative, which the minimum of 2 in read_layer ensures.
std::int64_t get_knockout_stage_grid_size(std::int64_t stage, const KnockoutLayerTuning& tuning) {
    const std::int64_t steps = std::max<std::int64_t>(1, stage) - 1;
    const std::int64_t growth = saturating_mul(steps, std::max<std::int64_t>(0, tuning.stage_grid_increment));
    const std::int64_t start = tuning.stage_start_grid_size;
    return growth > kMax - start ? kMax : start + growth;
}

}  // namespace quelvar::modes::knockout
