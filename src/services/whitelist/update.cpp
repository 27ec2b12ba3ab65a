/*
 * Changes matching rows of a CSV list by reading the whole file into memory, editing the rows
 * there and writing everything back in one go. The first record gives the column names, and each
 * later one becomes an object keyed by them. Nothing is written until parsing, matching and column
 * extension have succeeded, so an early return leaves the file untouched. Read, parse and write
 * errors go through one helper that logs them; a missing file or unmatched target is returned
 * without a log line.
 */
#include "services/whitelist/update.h"

#include <algorithm>
#include <exception>
#include <system_error>

#include "core/atomic_file.h"
#include "core/csv.h"
#include "core/values.h"
#include "services/content/pool.h"
#include "services/content/text.h"
#include "services/whitelist/rows.h"

namespace quelvar::whitelist {

namespace {

RowUpdate fail(std::string message) {
    content::_write_log("update_custom_whitelist_row error: " + message);
    return {false, std::move(message)};
}

}  // namespace

RowUpdate update_custom_whitelist_row(const std::filesystem::path& file_path, std::string_view content_type,
                                      std::string_view content_id, const nlohmann::ordered_json& updates_dict,
                                      std::string_view layout_id) {
    // This check stands outside the try block, so it uses the error-code overload: a failed query
    // gives false instead of throwing.
    std::error_code ec;
    if (file_path.empty() || !std::filesystem::is_regular_file(file_path, ec)) return {false, "File missing"};

    const std::string want_type = values::trim_lower(content_type);
    const std::string want_id = values::trim_lower(content_id);
    const std::string want_layout = values::trim_lower(layout_id);

    try {
        const files::ReadOutcome read = files::read_file(file_path);
        if (!read.bytes) return fail(read.error);
        const std::string_view text = content::strip_utf8_bom(*read.bytes);
        if (!values::is_valid_utf8(text)) return fail("the file is not UTF-8 text");
        csv::ParseOutcome parsed = csv::parse(text);
        if (!parsed.ok()) return fail(*parsed.error);

        std::vector<std::string> columns;
        std::vector<WhitelistRow> rows;
        if (!parsed.rows.empty()) {
            columns = parsed.rows.front();
            for (std::size_t r = 1; r < parsed.rows.size(); ++r) {
                const csv::Row& record = parsed.rows[r];
                if (record.empty()) continue;  // a blank line is no row
                WhitelistRow row = WhitelistRow::object();
                for (std::size_t i = 0; i < record.size(); ++i) {
                    // Fields past the header have no name to be written back under.
                    if (i >= columns.size()) {
                        const std::string line = std::to_string(r + 1);
                        throw std::invalid_argument("line " + line + " has more fields than the header");
                    }
                    row[columns[i]] = record[i];
                }
                rows.push_back(std::move(row));
            }
        }

        int updated = 0;
        for (auto& row : rows) {
            // Taken before the row is changed, so an update to an identifying column cannot affect
            // whether this row matches.
            const RowIdentity id = row_identity(row);
            if (id.type != want_type || id.id != want_id) continue;
            if (want_type == "track" && !want_layout.empty() && id.layout != want_layout) continue;
            for (const auto& [name, value] : updates_dict.items()) row[name] = values::to_text(value);
            ++updated;
        }
        // An empty or header-only file ends here too, having no rows to match.
        if (updated == 0)
            return {false, "Target row not found (" + std::string(content_type) + ":" + std::string(content_id) + ")"};

        // Extends the header for the writer: columns A,B with updates for B and C become A,B,C,
        // existing ones keeping their place.
        for (const auto& [name, value] : updates_dict.items())
            if (std::find(columns.begin(), columns.end(), name) == columns.end()) columns.push_back(name);

        const std::string bytes = write_whitelist_csv(columns, rows);
        const files::WriteOutcome written = files::write_file_atomic(file_path, bytes);
        if (!written) return fail(written.error);

        content::_write_log("update_custom_whitelist_row: updated " + std::to_string(updated) + " row(s) for " +
                            std::string(content_type) + ":" + std::string(content_id) + " in " + file_path.string());
        return {true, {}};
    } catch (const std::exception& error) {
        // The exception thrown above for surplus fields also arrives here and becomes an ordinary
        // failed result.
        return fail(error.what());
    }
}

}  // namespace quelvar::whitelist
