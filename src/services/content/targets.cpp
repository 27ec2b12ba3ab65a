#include "services/content/targets.h"

// The digest alone, without OpenSSL's provider machinery: fetching a digest through EVP
// initialises the library's default context (its configuration file, every algorithm's tables),
// megabytes of pages touched and kept for the one hash the start needs. The same code computes it.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <set>
#include <system_error>

#include <unistd.h>

#include "core/regular_file.h"
#include "core/values.h"
#include "services/progress/crypto.h"

namespace quelvar::content {

namespace {

// Appends the row when its lower-cased id has not been taken yet.
void append_once(std::vector<WhitelistRow>& out, std::set<std::string>& seen, const std::string& id,
                 const WhitelistRow& row) {
    if (seen.insert(values::to_lower(id)).second) out.push_back(row);
}

}  // namespace

WeatherMode normalize_weather_mode(std::string_view weather_mode) {
    std::string mode = values::trim_lower(weather_mode);
    if (mode == "pure" || mode == "pure_lcs") return mode;
    return "default";
}

bool is_pure_weather_mode(std::string_view weather_mode) { return normalize_weather_mode(weather_mode) != "default"; }

ContentScanTargets get_content_scan_targets(const WhitelistPool& pool, std::string_view weather_mode,
                                            DlcLabels dlc_labels) {
    const bool pure = is_pure_weather_mode(weather_mode);
    ContentScanTargets targets;

    std::set<std::string> car_ids;
    for (const auto& row : pool.car) {
        const std::string id = row_text_trimmed(row, "ID");
        if (!id.empty()) append_once(targets.cars, car_ids, id, row);
    }
    for (const auto& row : pool.track) {
        if (!row_text_trimmed(row, "ID").empty()) targets.tracks.push_back(row);
    }
    std::set<std::string> weather_ids;
    for (const auto& row : pool.weather) {
        const std::string id = row_text_trimmed(row, "ID");
        if (id.empty()) continue;
        const std::string author = get_content_author(row);
        const bool wanted = pure ? is_mod_author(author, dlc_labels) : author == "Kunos";
        // A row the mode does not want leaves its id free for a later row that it does want.
        if (wanted) append_once(targets.weather, weather_ids, id, row);
    }
    return targets;
}

DigestResult calculate_file_sha256(const std::filesystem::path& path) {
    DigestResult result;
    if (path.empty()) return result;
    const files::OpenedFile opened = files::open_regular_file(path);
    if (opened.missing()) return result;
    if (!opened) {
        result.error = "cannot read " + path.string() + ": " + opened.reason();
        return result;
    }
    SHA256_CTX ctx;
    if (SHA256_Init(&ctx) != 1) {
        result.error = "SHA-256 is not available";
        return result;
    }
    // One chunk in memory at a time, whatever the size of the file.
    std::array<char, 65536> chunk{};
    for (;;) {
        const ssize_t got = ::read(opened.fd.get(), chunk.data(), chunk.size());
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            result.error = "cannot read " + path.string() + ": " + std::strerror(errno);
            return result;
        }
        SHA256_Update(&ctx, chunk.data(), static_cast<std::size_t>(got));
    }
    std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
    SHA256_Final(digest.data(), &ctx);
    result.digest = progress::to_hex(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
    return result;
}

DigestResult calculate_composite_sha256(const std::vector<std::filesystem::path>& paths) {
    DigestResult result;
    if (paths.empty()) return result;
    std::vector<std::string> digests;
    for (const auto& path : paths) {
        auto one = calculate_file_sha256(path);
        if (!one.ok()) return one;
        digests.push_back(std::move(one.digest));
    }
    std::string joined;
    for (const auto& digest : digests) {
        if (digest.empty()) return result;
        if (!joined.empty()) joined.push_back(':');
        joined += digest;
    }
    const auto digest = progress::sha256(joined);
    result.digest = progress::to_hex(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
    return result;
}

}  // namespace quelvar::content
