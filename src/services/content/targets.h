#pragma once
// The weather-mode vocabulary, the rows of a pool that must be on disk in a weather mode,
// and the SHA-256 digests that identify content-list files.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "services/content/pool.h"
#include "services/content/stock.h"

namespace quelvar::content {

// "default", "pure" or "pure_lcs"; every other value counts as "default".
using WeatherMode = std::string;

WeatherMode normalize_weather_mode(std::string_view weather_mode);
bool is_pure_weather_mode(std::string_view weather_mode);

struct ContentScanTargets {
    std::vector<WhitelistRow> cars;
    std::vector<WhitelistRow> tracks;
    std::vector<WhitelistRow> weather;
};

// Cars once per id (any case), every track layout row, and the weathers of the mode: stock
// ones in "default", mod ones in the Pure modes, once per id.
ContentScanTargets get_content_scan_targets(const WhitelistPool& pool, std::string_view weather_mode,
                                            DlcLabels dlc_labels);

// A digest as 64 lower-case hex characters; empty when there is no file to digest. `error`
// is set when the file exists but cannot be read.
struct [[nodiscard]] DigestResult {
    std::string digest;
    std::string error;
    bool ok() const { return error.empty(); }
};

DigestResult calculate_file_sha256(const std::filesystem::path& path);
// The digest of the files' digests joined with ":" in the given order; empty when the list is
// empty or one file has no digest.
DigestResult calculate_composite_sha256(const std::vector<std::filesystem::path>& paths);

}  // namespace quelvar::content
