/*
 * Turns list files into pools and joins a base with a delta. A file passes through bytes, UTF-8
 * check, CSV records and normalised rows before its rows are sorted into the three lists by Type.
 * A missing file is not a failure and leaves the pool as it stood, while one that exists but
 * cannot be read yields an error and no pool. Merging compares rows by a trimmed, lower-cased key,
 * yet keeps their stored spelling.
 */
#include "services/content/pool.h"

#include <set>
#include <system_error>
#include <tuple>

#include "core/csv.h"
#include "core/log/logger.h"
#include "core/values.h"
#include "services/content/text.h"

namespace quelvar::content {

namespace {

using RowKey = std::tuple<std::string, std::string, std::string>;

// Each name here must be one that WhitelistPool::list knows: merge_delta dereferences its result
// for these without a null test.
constexpr std::string_view kPoolTypes[] = {"car", "track", "weather"};

// With the error_code overload a failed lookup does not throw; it returns false, so such a path is
// handled as a missing file.
bool exists_quietly(const std::filesystem::path& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::exists(path, ec);
}

std::string counts_text(const WhitelistPool& pool) {
    return "cars=" + std::to_string(pool.car.size()) + ", tracks=" + std::to_string(pool.track.size()) +
           ", weather=" + std::to_string(pool.weather.size());
}

// The normalised rows of a list file that exists, or why it cannot be read.
std::optional<std::vector<WhitelistRow>> read_list_rows(const std::filesystem::path& path, std::string& error) {
    const auto bytes = read_file_bytes(path);
    if (!bytes) {
        error = "cannot read " + path.string();
        return std::nullopt;
    }
    // The mark has to go before parsing, or it would stick to the first header name and lookups of
    // that column would miss. The text is a view, so `bytes` must stay alive until the parse is
    // done.
    const std::string_view text = strip_utf8_bom(*bytes);
    if (!is_valid_utf8(text)) {
        error = path.string() + " is not valid UTF-8";
        return std::nullopt;
    }
    auto parsed = csv::parse(text);
    if (!parsed.ok()) {
        error = path.string() + ": " + *parsed.error;
        return std::nullopt;
    }
    std::vector<WhitelistRow> rows;
    for (auto& record : rows_from_csv_records(parsed.rows)) {
        if (auto row = _normalize_whitelist_row(record)) rows.push_back(std::move(*row));
    }
    return rows;
}

// Identity of a row across base and delta: Type "car", ID " Abarth500 " and a null ID_layout give
// ("car", "abarth500", ""). The layout is part of it so that two layouts of one track stay
// separate rows.
RowKey known_key(const WhitelistRow& row) {
    return {values::trim_lower(row_text(row, "Type")), values::trim_lower(row_text(row, "ID")),
            values::trim_lower(row_text(row, "ID_layout"))};
}

void log_line(bool is_error, std::string_view message) {
    try {
        const auto log = logging::logger();
        if (!log) return;
        const std::string text = "content_service: " + std::string(message);
        if (is_error) {
            // The text goes in as an argument, not as the format, so braces in a path or id are
            // not read as placeholders.
            log->error("{}", text);
        } else {
            log->info("{}", text);
        }
    } catch (...) {
        // A broken log must never make a content operation fail.
    }
}

}  // namespace

std::vector<WhitelistRow>* WhitelistPool::list(std::string_view type) {
    if (type == "car") return &car;
    if (type == "track") return &track;
    if (type == "weather") return &weather;
    return nullptr;
}

// Casting const away is sound because the other overload only picks an address and changes
// nothing; the result is const again for the caller.
const std::vector<WhitelistRow>* WhitelistPool::list(std::string_view type) const {
    return const_cast<WhitelistPool*>(this)->list(type);
}

std::string row_text(const ordered_json& row, std::string_view column) {
    if (!row.is_object()) return {};
    const auto it = row.find(column);
    if (it == row.end() || !values::is_truthy(*it)) return {};
    if (it->is_string()) return it->get<std::string>();
    return values::to_text(*it);
}

std::string row_text_trimmed(const ordered_json& row, std::string_view column) {
    // A text value is trimmed where it stands, without the copy row_text would make first.
    if (row.is_object()) {
        const auto it = row.find(column);
        if (it != row.end() && it->is_string()) return values::trim(it->get_ref<const std::string&>());
    }
    return values::trim(row_text(row, column));
}

std::optional<WhitelistRow> _normalize_whitelist_row(const ordered_json& row) {
    if (!row.is_object()) return std::nullopt;
    const auto exclude = row.find("Exclude");
    // Only this exact text drops the row; "true" or " TRUE" keeps it.
    if (exclude != row.end() && exclude->is_string() && exclude->get_ref<const std::string&>() == "TRUE") {
        return std::nullopt;
    }
    WhitelistRow copy = row;
    // Origin steps in only when the Author key is absent. Rows from a CSV carry every header
    // column, so an empty Author cell stays empty.
    if (!copy.contains("Author") && copy.contains("Origin")) copy["Author"] = copy["Origin"];
    // One leading letter is removed: " v1.2" becomes "1.2", but "vv1" becomes "v1". A version
    // without the prefix keeps its stored form, surrounding blanks included.
    const std::string version = row_text_trimmed(copy, "version");
    if (!version.empty() && (version.front() == 'v' || version.front() == 'V')) {
        copy["version"] = values::trim(std::string_view(version).substr(1));
    }
    return copy;
}

std::vector<WhitelistRow> rows_from_csv_records(const std::vector<std::vector<std::string>>& records) {
    std::vector<WhitelistRow> rows;
    if (records.empty()) return rows;
    const auto& header = records.front();
    // The early return above keeps this subtraction from wrapping below zero; a header alone gives
    // no rows.
    rows.reserve(records.size() - 1);
    for (std::size_t r = 1; r < records.size(); ++r) {
        const auto& record = records[r];
        if (record.empty()) continue;
        WhitelistRow row = ordered_json::object();
        for (std::size_t c = 0; c < header.size(); ++c) {
            // Should the header repeat a name, the later column overwrites the earlier one.
            row[header[c]] = c < record.size() ? ordered_json(record[c]) : ordered_json(nullptr);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

PoolLoad load_whitelist_pool(const std::filesystem::path& whitelist_path) {
    PoolLoad result;
    WhitelistPool pool;
    if (!exists_quietly(whitelist_path)) {
        _write_log("load_whitelist_pool: file missing or invalid path (" + whitelist_path.string() + ")");
        result.pool = std::move(pool);
        return result;
    }
    auto rows = read_list_rows(whitelist_path, result.error);
    if (!rows) return result;
    for (auto& row : *rows) {
        const auto type = row.find("Type");
        // Type is matched as stored, so a row with "Car" or " car" joins no list and is left out
        // without a log line.
        if (type == row.end() || !type->is_string()) continue;
        if (auto* list = pool.list(type->get_ref<const std::string&>())) list->push_back(std::move(row));
    }
    // The counts must be taken before the pool is moved into the result.
    _write_log("load_whitelist_pool: loaded " + whitelist_path.string() + " -> " + counts_text(pool));
    result.pool = std::move(pool);
    return result;
}

namespace {

// Takes the pool by value: an in-memory base is copied and stays untouched, a loaded one is moved
// in. A missing delta still returns the base, but an unreadable one returns only the error.
PoolLoad merge_delta(WhitelistPool pool, const std::string& base_label, const std::filesystem::path& delta_path) {
    PoolLoad result;
    if (!exists_quietly(delta_path)) {
        _write_error("load_whitelist_pool_merged delta missing (" + delta_path.string() + ")");
        result.pool = std::move(pool);
        return result;
    }
    std::set<RowKey> known;
    for (const auto type : kPoolTypes) {
        for (const auto& row : *pool.list(type)) known.insert(known_key(row));
    }
    auto rows = read_list_rows(delta_path, result.error);
    if (!rows) return result;
    std::size_t added = 0;
    for (auto& row : *rows) {
        const std::string type = row_text(row, "Type");
        auto* list = pool.list(type);
        if (list == nullptr) continue;
        const std::string id = row_text_trimmed(row, "ID");
        const std::string layout = row_text_trimmed(row, "ID_layout");
        // Must be normalised just as known_key does it, or duplicates would slip through: base ID
        // "Spa" and delta ID " spa " both become "spa".
        RowKey key{values::trim_lower(type), values::to_lower(id), values::to_lower(layout)};
        if (known.contains(key)) {
            _write_error("duplicate key (" + type + ", " + id + ", " + layout + ") in delta " + delta_path.string() +
                         " ignored; base list wins");
            continue;
        }
        // Recording the key at once makes later delta rows with it duplicates too. Base rows are
        // never tested, so repeats within the base survive.
        known.insert(std::move(key));
        list->push_back(std::move(row));
        ++added;
    }
    _write_log("load_whitelist_pool_merged: merged base=" + base_label + " + delta=" + delta_path.string() + " (+" +
               std::to_string(added) + " rows) -> " + counts_text(pool));
    result.pool = std::move(pool);
    return result;
}

}  // namespace

PoolLoad load_whitelist_pool_merged(const WhitelistPool& base_pool, const std::filesystem::path& delta_path) {
    return merge_delta(base_pool, "<in-memory pool>", delta_path);
}

PoolLoad load_whitelist_pool_merged(const std::filesystem::path& base_path, const std::filesystem::path& delta_path) {
    auto base = load_whitelist_pool(base_path);
    // A missing base is still ok with an empty pool, so the delta alone can fill it; an unreadable
    // base ends here and the delta is not opened.
    if (!base.ok()) return base;
    return merge_delta(std::move(*base.pool), base_path.string(), delta_path);
}

void _write_log(std::string_view message) { log_line(false, message); }

void _write_error(std::string_view message) { log_line(true, message); }

}  // namespace quelvar::content
