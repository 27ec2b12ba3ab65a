#pragma once
// The balance table that every mode's rules read: a cached reader (the compiled table in a
// packaged build, else the development file, parsed again whenever its modification time
// changes), the keyed getters and the clamped tournament getters.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quelvar::rules {

using ordered_json = nlohmann::ordered_json;

// A key the table does not hold. Its text tells the developer where the key belongs.
class BalanceKeyError : public std::out_of_range {
public:
    explicit BalanceKeyError(std::string_view key);
};

// A value of the table that the getter cannot convert (text that is no number, a list, a map).
class BalanceValueError : public std::invalid_argument {
public:
    BalanceValueError(std::string_view key, std::string_view wanted);
};

// The key as it is quoted in messages: 'opponent'.
std::string quoted_key(std::string_view key);

// Reads the table once per change and hands out immutable snapshots, so the content-list
// workers and the UI thread may read it at the same time: a reader never pairs one file's
// stamp with another read's table.
class BalanceSettingsReader {
public:
    // `compiled` answers the compiled table (nullptr when the build has none or is not packaged);
    // `path` is the development file.
    BalanceSettingsReader(std::function<const ordered_json*()> compiled, std::filesystem::path path);

    // The table; empty when the file is missing, unreadable, malformed or not a map. Never throws.
    std::shared_ptr<const ordered_json> read() const;

private:
    struct Entry {
        bool compiled = false;
        std::filesystem::path source;
        std::filesystem::file_time_type stamp{};
        std::shared_ptr<const ordered_json> table;
    };
    std::function<const ordered_json*()> compiled_;
    std::filesystem::path path_;
    mutable std::atomic<std::shared_ptr<const Entry>> entry_;
};

// The value under `key`, unconverted; BalanceKeyError when the table has no such key.
const ordered_json& get_balance_value(const ordered_json& table, std::string_view key);
// The value of `primary_key` whenever the table holds it (null included), else that of
// `fallback_key` with its error.
const ordered_json& get_balance_value_with_fallback(const ordered_json& table, std::string_view primary_key,
                                                    std::string_view fallback_key);

// The clamped tournament getters. A missing key or a value that does not convert throws.
std::int64_t get_tournament_stage_count(const ordered_json& table);  // 1..20
std::int64_t get_opponent_count(const ordered_json& table);          // at least 1
std::int64_t get_ai_aggression(const ordered_json& table);           // 0..100
double get_time_mult(const ordered_json& table);                     // at least 0.1
double get_early_win_gap(const ordered_json& table);                 // at least 0.1
double get_max_damage_percent(const ordered_json& table);            // at least 0.0
double get_side_damage_tolerance_mult(const ordered_json& table);    // at least 0.1
std::int64_t get_competition_min_score(const ordered_json& table);   // at least 0

// The AI level the user interface starts from: the "amateur" preset's AI_LEVEL as stored, 100
// when the presets do not give one. Throws when `difficulty_presets` or its "amateur" entry is
// not a map.
ordered_json amateur_ai_level(const ordered_json& table);

}  // namespace quelvar::rules
