#pragma once
// Content lists: CSV files naming the cars, track layouts and weathers that races may draw.
// This reads one list, or a base list with a "plus" delta, into a pool of rows. Every call
// reads its files afresh; nothing is cached here.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace quelvar::content {

using ordered_json = nlohmann::ordered_json;

// One list row: column name -> text. A column that a short line did not reach is present
// with a null value, which reads as empty text everywhere.
using WhitelistRow = ordered_json;

struct WhitelistPool {
    std::vector<WhitelistRow> car;
    std::vector<WhitelistRow> track;
    std::vector<WhitelistRow> weather;

    // The list of a row type; nullptr unless the type is exactly "car", "track" or "weather".
    std::vector<WhitelistRow>* list(std::string_view type);
    const std::vector<WhitelistRow>* list(std::string_view type) const;
};

// A pool, or why a list file that exists could not be read (not readable, not UTF-8, not CSV).
struct [[nodiscard]] PoolLoad {
    std::optional<WhitelistPool> pool;
    std::string error;
    bool ok() const { return pool.has_value(); }
};

// The column's value as text: absent, null or another falsy value gives empty text; text as
// it is; any other value in its stored text form.
std::string row_text(const ordered_json& row, std::string_view column);
// The same, trimmed.
std::string row_text_trimmed(const ordered_json& row, std::string_view column);

// The normalised copy of a row as read from a list, or nothing when the row is dropped
// (not a record, or Exclude exactly "TRUE").
std::optional<WhitelistRow> _normalize_whitelist_row(const ordered_json& row);

// Maps the records of a parsed CSV text (header first) onto rows: short lines leave their
// last columns null, fields past the header are dropped, empty lines are skipped.
std::vector<WhitelistRow> rows_from_csv_records(const std::vector<std::vector<std::string>>& records);

// Reads a list file. A missing file (or empty path) gives the empty pool with an info line.
PoolLoad load_whitelist_pool(const std::filesystem::path& whitelist_path);

// The base pool (given, or loaded from a path) with the delta file's new rows appended.
// The base wins over the delta, and the first delta row over later ones with the same key.
PoolLoad load_whitelist_pool_merged(const WhitelistPool& base_pool, const std::filesystem::path& delta_path);
PoolLoad load_whitelist_pool_merged(const std::filesystem::path& base_path, const std::filesystem::path& delta_path);

// "content_service: " + message on the shared log, at info or error level. Never throws.
void _write_log(std::string_view message);
void _write_error(std::string_view message);

}  // namespace quelvar::content
