#pragma once
// The once-per-run look at the update manifest: the version arithmetic, the request address
// with its cache-busting nonce, the download (libcurl, on a worker thread) and the decision
// whether the status block announces an update.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace quelvar::net {

using ordered_json = nlohmann::ordered_json;

// A manifest is a few hundred bytes; anything past this is not one.
inline constexpr std::size_t MAX_MANIFEST_BYTES = 1024 * 1024;
inline constexpr long MANIFEST_TIMEOUT_SECONDS = 10;

// "v1.2.3" -> {1, 2, 3}: trimmed, lower-cased, one leading "v" dropped, split at every full
// stop, each piece read from its digits alone (none gives 0). Empty text gives no parts.
std::vector<std::uint64_t> normalize_version_parts(std::string_view version_text);
// Missing trailing parts count as 0, so "1.2" and "1.2.0" are equal.
bool is_version_newer(std::string_view candidate_version, std::string_view current_version);
// False at once when either side has no parts.
bool is_version_older(std::string_view candidate_version, std::string_view current_version);

// The manifest address with every "cacheNonce" pair of its query replaced by one holding
// `unix_seconds`, the query form-encoded again; nothing when the address cannot be taken
// apart (the configured address is then requested as it is).
std::optional<std::string> manifest_request_url(std::string_view manifest_url, std::int64_t unix_seconds);

// Whether an address may be handed to the browser: http or https, with a host.
bool is_web_address(std::string_view address);

// The implicit move is noexcept and so is the json move it calls; the check cannot tell.
// NOLINTNEXTLINE(bugprone-exception-escape)
struct [[nodiscard]] FetchOutcome {
    bool success = false;
    ordered_json manifest;  // the parsed body on success (an empty body gives an empty object)
    std::string error;      // "http_<status>" for an answer outside 200-299, else the failure's words
};

// The protocols a redirect of a request for `url` may lead to, in libcurl's words: an https
// request stays on https; a plain http one may go on to http or https.
const char* redirect_protocols_for(std::string_view url);

// One GET with "Accept: application/json", redirects followed over http(s) only (never from
// https down to http), 10 s to
// connect and at most 10 s without data; the body must be strict UTF-8 JSON (a byte-order
// mark is malformed JSON here) of at most MAX_MANIFEST_BYTES. Blocks: worker threads only.
// An address no request can be formed from (no scheme) throws std::invalid_argument. libcurl is
// opened by the first request; when it cannot be, the outcome is a failure that says so.
FetchOutcome fetch_manifest(const std::string& url);
// The same with libcurl taken from `curl_library`, a file name as the dynamic loader takes it.
FetchOutcome fetch_manifest(const std::string& url, const std::string& curl_library);

struct UpdateAnnouncement {
    std::string latest_version;  // both empty when there is nothing to announce
    std::string release_url;
    bool operator==(const UpdateAnnouncement&) const = default;
};

// What the status block announces for a downloaded manifest: the channel's latest version
// when it is newer than `current_version` and a release page is known (the channel's own
// web address, else `configured_release_page`, each only when it is an http(s) address).
UpdateAnnouncement decide_update(const ordered_json& manifest, std::string_view channel,
                                 std::string_view current_version, std::string_view configured_release_page);

}  // namespace quelvar::net
