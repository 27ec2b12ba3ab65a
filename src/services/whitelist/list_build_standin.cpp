// Stand-in for the list build while the real one is written elsewhere: it refuses an unreadable
// first donor of an update, reports one progress step per installed item and virtual base
// weather, and writes a list with the header alone beside an empty filter log.
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/atomic_file.h"
#include "core/csv.h"
#include "services/whitelist/list_build.h"
#include "services/whitelist/rows.h"

namespace quelvar::whitelist {

namespace fs = std::filesystem;

namespace {

// Empty text means the donor reads and parses; otherwise it is the file reader's or the CSV
// parser's own message, which the caller puts in brackets in its exception.
std::string unreadable_reason(const fs::path& donor) {
    files::ReadOutcome read = files::read_file(donor);
    if (!read.bytes) return read.error;
    std::string_view text = *read.bytes;
    // Written lists open with these three bytes, so they are cut off here; left in, they would
    // reach the parser as part of the first header field.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    const csv::ParseOutcome parsed = csv::parse(text);
    return parsed.error.value_or("");
}

// Counts direct subfolders only. A folder that is absent or cannot be opened sets `ec`, so the
// loop body never runs and the count is 0.
std::size_t count_folders(const fs::path& folder) {
    std::error_code ec;
    std::size_t count = 0;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_directory(ec)) ++count;
    }
    return count;
}

void write_or_throw(const fs::path& path, const std::string& bytes) {
    const files::WriteOutcome written = files::write_file_atomic(path, bytes);
    if (!written) throw std::runtime_error("cannot write " + path.string() + ": " + written.error);
}

}  // namespace

ListBuildResult scan_and_merge_whitelist(const ListBuildRequest& request) {
    const auto& donors = request.donor_csv_paths;
    std::error_code ec;
    // More than one donor marks an update. A first donor that is named but does not exist passes,
    // and with a single donor nothing is checked.
    if (donors.size() > 1 && !donors.front().empty() && fs::exists(donors.front(), ec)) {
        const std::string reason = unreadable_reason(donors.front());
        // Thrown before anything is written, so the existing list and log keep their contents.
        if (!reason.empty())
            throw CorruptDonorError("Corrupt or unreadable custom whitelist donor: " + donors.front().string() + " (" +
                                    reason + ")");
    }

    const fs::path content = request.ac_path / "content";
    const std::size_t total = count_folders(content / "cars") + count_folders(content / "tracks") +
                              count_folders(content / "weather") + request.virtual_base_weather.size();
    // Each call carries the total, not a running index: 3 cars, 2 tracks, 1 weather and 4 virtual
    // weathers give ten calls with 10.
    for (std::size_t i = 0; i < total; ++i) {
        if (request.progress_callback) request.progress_callback(total);
    }

    const std::vector<std::string> columns(WHITELIST_COLUMNS.begin(), WHITELIST_COLUMNS.end());
    if (request.target_csv_path.has_parent_path()) fs::create_directories(request.target_csv_path.parent_path());
    write_or_throw(request.target_csv_path, write_whitelist_csv(columns, {}));
    write_or_throw(request.target_csv_path.parent_path() / "whitelist_filter.log", "");
    return {};
}

}  // namespace quelvar::whitelist
