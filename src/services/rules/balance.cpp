/*
 * Loads the balance table as an immutable snapshot and reads single settings from it, converted
 * and held to their ranges. The reader prefers the compiled table, falls back to the development
 * file and shares the result through one atomic cache entry. The getters take a table, not the
 * reader, so values taken from one snapshot belong together. A required key that is missing and a
 * value that does not convert throw different exceptions, both naming the key.
 */
#include "services/rules/balance.h"

#include <algorithm>
#include <system_error>

#include "core/values.h"

namespace quelvar::rules {

namespace fs = std::filesystem;

std::string quoted_key(std::string_view key) {
    // Single quotes unless the key holds one and no double quote, the way the message has
    // always shown keys.
    const bool has_single = key.find('\'') != std::string_view::npos;
    const bool has_double = key.find('"') != std::string_view::npos;
    // The key driver's is shown in double quotes; a key holding both kinds of quote gets single
    // ones.
    return values::quote_text(key, (has_single && !has_double) ? '"' : '\'');
}

BalanceKeyError::BalanceKeyError(std::string_view key)
    : std::out_of_range("Balance key " + quoted_key(key) +
                        " not found in balance settings. Add it to assets/balance_settings.json (and regenerate "
                        "balance_data for release builds).") {}

// `wanted` completes the sentence, as in: Balance key 'opponent' does not hold a whole number.
BalanceValueError::BalanceValueError(std::string_view key, std::string_view wanted)
    : std::invalid_argument("Balance key " + quoted_key(key) + " does not hold " + std::string(wanted)) {}

BalanceSettingsReader::BalanceSettingsReader(std::function<const ordered_json*()> compiled, fs::path path)
    : compiled_(std::move(compiled)), path_(std::move(path)) {}

std::shared_ptr<const ordered_json> BalanceSettingsReader::read() const {
    // Loaded once, so the checks below see one entry even if another thread stores a new one
    // meanwhile; the shared pointer keeps that entry alive.
    auto current = entry_.load();
    // Once a compiled table is cached, neither the callback nor the file is consulted again.
    if (current && current->compiled) return current->table;
    if (compiled_) {
        if (const ordered_json* table = compiled_()) {
            auto entry = std::make_shared<Entry>();
            entry->compiled = true;
            // Copied, so the snapshot does not depend on the lifetime of the callback's object.
            entry->table = std::make_shared<const ordered_json>(*table);
            entry_.store(entry);
            return entry->table;
        }
    }

    std::error_code error;
    // The stamp is taken before the file is read. If the file changes in between, new content is
    // cached under the old stamp and the next call parses again; the other order could keep old
    // content under the new stamp.
    const auto stamp = fs::last_write_time(path_, error);
    // A file that cannot be examined leaves the cache alone: when it comes back unchanged it is
    // served from the cache again.
    if (error) return std::make_shared<const ordered_json>(ordered_json::object());
    // Tests for equality, not for a newer time, so restoring an older file also causes a fresh
    // parse.
    if (current && !current->compiled && current->source == path_ && current->stamp == stamp) return current->table;

    auto parsed = values::read_json_file(path_, values::Bom::Allow);
    auto entry = std::make_shared<Entry>();
    entry->source = path_;
    entry->stamp = stamp;
    // A malformed file is cached as an empty table under its stamp and is not parsed again until
    // the stamp changes.
    entry->table = std::make_shared<const ordered_json>(parsed && parsed->is_object() ? std::move(*parsed)
                                                                                      : ordered_json::object());
    // Two threads may both parse the file; the last store stays in the cache, and each returns the
    // table it built itself.
    entry_.store(entry);
    return entry->table;
}

// The reference points into `table`, so the caller must hold the snapshot for as long as it uses
// the value.
const ordered_json& get_balance_value(const ordered_json& table, std::string_view key) {
    if (table.is_object()) {
        const auto it = table.find(std::string(key));
        if (it != table.end()) return *it;
    }
    throw BalanceKeyError(key);
}

const ordered_json& get_balance_value_with_fallback(const ordered_json& table, std::string_view primary_key,
                                                    std::string_view fallback_key) {
    if (table.is_object()) {
        const auto it = table.find(std::string(primary_key));
        if (it != table.end()) return *it;
    }
    return get_balance_value(table, fallback_key);
}

namespace {

std::int64_t whole(const ordered_json& table, std::string_view key) {
    const auto value = values::to_int(get_balance_value(table, key));
    if (!value) throw BalanceValueError(key, "a whole number");
    return *value;
}

double real(const ordered_json& table, std::string_view key) {
    const auto value = values::to_real(get_balance_value(table, key));
    if (!value) throw BalanceValueError(key, "a number");
    return *value;
}

}  // namespace

std::int64_t get_tournament_stage_count(const ordered_json& table) {
    // 35 stages become 20, 0 becomes 1 and 7 stays 7.
    return std::max<std::int64_t>(1, std::min<std::int64_t>(whole(table, "stages_count"), 20));
}
std::int64_t get_opponent_count(const ordered_json& table) {
    return std::max<std::int64_t>(1, whole(table, "opponent"));
}
std::int64_t get_ai_aggression(const ordered_json& table) {
    return std::max<std::int64_t>(0, std::min<std::int64_t>(whole(table, "ai_aggression"), 100));
}
double get_time_mult(const ordered_json& table) { return std::max(0.1, real(table, "time_mult")); }
double get_early_win_gap(const ordered_json& table) { return std::max(0.1, real(table, "early_win_gap")); }
double get_max_damage_percent(const ordered_json& table) { return std::max(0.0, real(table, "max_damage_percent")); }
double get_side_damage_tolerance_mult(const ordered_json& table) {
    return std::max(0.1, real(table, "side_damage_tolerance_mult"));
}
std::int64_t get_competition_min_score(const ordered_json& table) {
    return std::max<std::int64_t>(0, whole(table, "competition_min_score"));
}

// A table that is not a map also gives 100, because find() on other json types returns end(). The
// level comes back unconverted, so it may be text or null.
ordered_json amateur_ai_level(const ordered_json& table) {
    const auto presets = table.find("difficulty_presets");
    if (presets == table.end()) return 100;
    if (!presets->is_object()) throw BalanceValueError("difficulty_presets", "a map");
    const auto amateur = presets->find("amateur");
    if (amateur == presets->end()) return 100;
    if (!amateur->is_object()) throw BalanceValueError("difficulty_presets", "a map under \"amateur\"");
    const auto level = amateur->find("AI_LEVEL");
    return level == amateur->end() ? ordered_json(100) : *level;
}

}  // namespace quelvar::rules
