/*
 * Turns a configured manifest address into a decision about announcing an update. The address can
 * first get a fresh nonce in its query, then fetch_manifest downloads and parses the body, and
 * decide_update picks one channel's entry and compares its version with the running one. Most
 * download failures come back as text in FetchOutcome::error, but an address without a scheme and
 * a handle that cannot be created throw, so callers need to handle both. Nothing here keeps state
 * between calls; the only thing shared is the libcurl function table that load_curl caches for the
 * process.
 */
#include "services/net/update_check.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

#include <QString>
#include <QUrl>

#include "core/json_parse.h"
#include "core/values.h"
#include "services/net/curl_library.h"

namespace quelvar::net {
namespace {

constexpr std::string_view kNonceKey = "cacheNonce";

// The -1 for a character that is not a hex digit is what lets form_decode test both digits before
// it combines them.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Form decoding: "+" is a blank, "%XX" a byte; a "%" without two hex digits stays as typed.
std::string form_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            // Has to be decided on the raw text: a "%2B" decodes to a plus sign in the branch
            // below and must not then become a blank.
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
            // For "%2F" the digits are 2 and 15, so 2 * 16 + 15 = 47, the byte for "/". The loop's
            // own step passes the "%" and the extra 2 passes the digits.
            out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// Form encoding: letters, digits and "_.-~" as they are, a blank as "+", every other byte
// percent-encoded.
std::string form_encode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        // Bytes from 0x80 up may be negative as plain char; unsigned, their upper half is a valid
        // index into kHex. The byte 0xE9 gives "%E9".
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
            byte == '_' || byte == '.' || byte == '-' || byte == '~') {
            out += c;
        } else if (byte == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

// A manifest member read as text: texts as they are, numbers in their decimal form,
// anything else as nothing.
std::string member_text(const ordered_json& entry, std::string_view key) {
    // A missing key, a blank text and a value of another type all end as empty text, so
    // decide_update needs only one test for "not given".
    const auto it = entry.find(key);
    if (it == entry.end()) return {};
    if (it->is_string()) return values::trim(it->get<std::string>());
    if (it->is_number()) return values::to_text(*it);
    return {};
}

// libcurl's write callback: `user` is the CappedBody set as CURLOPT_WRITEDATA. Any return value
// other than the size offered makes libcurl end the transfer with a write error, which is how the
// size limit stops a download early.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) noexcept {
    return static_cast<CappedBody*>(user)->take(data, size * count, MAX_MANIFEST_BYTES);
}

}  // namespace

std::vector<std::uint64_t> normalize_version_parts(std::string_view version_text) {
    std::string text = values::trim(values::to_lower(version_text));
    // A lone "v" becomes empty here and so gives no parts, unlike "beta", which gives the single
    // part 0.
    if (!text.empty() && text.front() == 'v') text.erase(0, 1);
    std::vector<std::uint64_t> parts;
    if (text.empty()) return parts;
    std::size_t start = 0;
    // Runs once more after the last full stop, so empty pieces count: "1..2" gives {1, 0, 2} and
    // "1." gives {1, 0}.
    while (true) {
        const auto stop = text.find('.', start);
        const std::string_view piece =
            std::string_view(text).substr(start, stop == std::string::npos ? stop : stop - start);
        std::uint64_t value = 0;
        for (const char c : piece) {
            // Other characters are skipped without ending the number, so the digits on both sides
            // of them join: "3b4" reads as 34.
            if (c < '0' || c > '9') continue;
            const auto digit = static_cast<std::uint64_t>(c - '0');
            // Absurdly long numbers saturate rather than wrap around.
            value = value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10
                        ? std::numeric_limits<std::uint64_t>::max()
                        : value * 10 + digit;
        }
        parts.push_back(value);
        if (stop == std::string::npos) break;
        start = stop + 1;
    }
    return parts;
}

namespace {

// -1, 0 or 1 at the first position that differs, missing parts counting as 0.
int compare_parts(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b) {
    // The larger size makes the longer list decide: {1, 2} against {1, 2, 1} meets 0 against 1 at
    // the third position and gives -1. Two empty lists still get one round and come out equal.
    const std::size_t n = std::max({a.size(), b.size(), std::size_t{1}});
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t left = i < a.size() ? a[i] : 0;
        const std::uint64_t right = i < b.size() ? b[i] : 0;
        if (left != right) return left > right ? 1 : -1;
    }
    return 0;
}

}  // namespace

// Empty text is not special here, it counts as 0: any candidate with a nonzero part is newer than
// an empty current version, and an empty candidate is never newer.
bool is_version_newer(std::string_view candidate_version, std::string_view current_version) {
    return compare_parts(normalize_version_parts(candidate_version), normalize_version_parts(current_version)) > 0;
}

bool is_version_older(std::string_view candidate_version, std::string_view current_version) {
    const auto candidate = normalize_version_parts(candidate_version);
    const auto current = normalize_version_parts(current_version);
    // Without this an unknown version would count as 0 and be reported as older than any real
    // release.
    if (candidate.empty() || current.empty()) return false;
    return compare_parts(candidate, current) < 0;
}

std::optional<std::string> manifest_request_url(std::string_view manifest_url, std::int64_t unix_seconds) {
    const std::string url(manifest_url);
    if (url.empty()) return std::nullopt;
    // Scheme, host and path stay byte for byte: only the query is rebuilt.
    const auto hash = url.find('#');
    const std::string fragment = hash == std::string::npos ? std::string() : url.substr(hash);
    // Cutting the fragment off first keeps a "?" inside it from being taken for the start of the
    // query.
    const std::string before_fragment = url.substr(0, hash);
    const auto question = before_fragment.find('?');
    const std::string base = before_fragment.substr(0, question);
    const std::string query = question == std::string::npos ? std::string() : before_fragment.substr(question + 1);

    std::vector<std::pair<std::string, std::string>> pairs;
    std::size_t start = 0;
    // The "<=" admits an empty query and the empty piece after a trailing "&"; substr accepts a
    // start equal to the size, and the empty piece is dropped below.
    while (start <= query.size()) {
        const auto amp = query.find('&', start);
        const std::string pair = query.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
        if (!pair.empty()) {
            const auto eq = pair.find('=');
            std::string key = form_decode(pair.substr(0, eq));
            std::string value = eq == std::string::npos ? std::string() : form_decode(pair.substr(eq + 1));
            // The key is compared after decoding, so a percent-encoded spelling of the nonce key
            // is removed too. Other pairs keep their order and their duplicates; a key without "="
            // is written back with one.
            if (key != kNonceKey) pairs.emplace_back(std::move(key), std::move(value));
        }
        if (amp == std::string::npos) break;
        start = amp + 1;
    }
    // The nonce goes last: with 100 seconds, "a=1&cacheNonce=5" becomes "a=1&cacheNonce=100".
    pairs.emplace_back(std::string(kNonceKey), std::to_string(unix_seconds));

    std::string rebuilt = base + "?";
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (i > 0) rebuilt += '&';
        rebuilt += form_encode(pairs[i].first) + "=" + form_encode(pairs[i].second);
    }
    return rebuilt + fragment;
}

bool is_web_address(std::string_view address) {
    // The length is passed along because a string_view need not end in a null byte. Strict mode
    // refuses malformed addresses instead of repairing them as Qt's tolerant mode would.
    const QUrl url(QString::fromUtf8(address.data(), static_cast<qsizetype>(address.size())), QUrl::StrictMode);
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

const char* redirect_protocols_for(std::string_view url) {
    const QUrl parsed(QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size())));
    // An https request that could be sent on over plain http would hand its answer to anyone on the way.
    return parsed.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? "https" : "http,https";
}

FetchOutcome fetch_manifest(const std::string& url) { return fetch_manifest(url, CURL_LIBRARY_FILE); }

FetchOutcome fetch_manifest(const std::string& url, const std::string& curl_library) {
    const QUrl parsed(QString::fromStdString(url));
    // Tested before libcurl is loaded, so a bad address throws whether or not the library is
    // available.
    if (!parsed.isValid() || parsed.scheme().isEmpty()) {
        throw std::invalid_argument("cannot form a request for the update manifest address '" + url + "': no scheme");
    }
    const CurlLoad load = load_curl(curl_library);
    if (!load.functions) {
        FetchOutcome outcome;
        outcome.error = load.error;
        return outcome;
    }
    // The table lives as long as the process, so this reference and the one held by the
    // CurlRequest stay valid.
    const CurlFunctions& lib = *load.functions;
    CURL* curl = lib.easy_init();
    if (!curl) throw std::runtime_error("cannot start an HTTP request");
    // Takes over the handle at once, so every return and exception below releases it together with
    // the header list.
    CurlRequest cleanup(lib, curl);

    CappedBody received;
    const std::string& body = received.bytes;
    char error_buffer[CURL_ERROR_SIZE] = {};
    // libcurl does not copy this list, it has to exist until the transfer is over; the CurlRequest
    // owns it for that long.
    cleanup.headers = lib.slist_append(nullptr, "Accept: application/json");
    lib.easy_setopt(curl, CURLOPT_URL, url.c_str());
    lib.easy_setopt(curl, CURLOPT_HTTPHEADER, cleanup.headers);
    // The setter is variadic and reads numeric options as long, so the literals carry an L and the
    // timeout constant is a long; a plain int would be undefined behaviour.
    lib.easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    lib.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    lib.easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    lib.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    lib.easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, redirect_protocols_for(url));
    lib.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, MANIFEST_TIMEOUT_SECONDS);
    // "Each wait for data" is bounded: less than one byte a second for 10 s ends the request.
    lib.easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    lib.easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, MANIFEST_TIMEOUT_SECONDS);
    // Keeps libcurl from using signals for its timeouts, which is not sound in a process with
    // several threads.
    lib.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib.easy_setopt(curl, CURLOPT_WRITEFUNCTION, &on_body);
    lib.easy_setopt(curl, CURLOPT_WRITEDATA, &received);
    lib.easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer);

    const CURLcode result = lib.easy_perform(curl);
    long status = 0;
    lib.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);

    FetchOutcome outcome;
    // Looked at first, so a 404 is reported as "http_404" even when its body was too large or
    // broke off. libcurl itself counts such an answer as a success, and a status of 0 means no
    // HTTP answer arrived.
    if (status != 0 && (status < 200 || status > 299)) {
        outcome.error = "http_" + std::to_string(status);
        return outcome;
    }
    // This flag and the next come before the curl result: a refused piece also makes the transfer
    // fail, and libcurl's general write error would hide the real cause.
    if (received.too_large) {
        outcome.error = "the update manifest is larger than " + std::to_string(MAX_MANIFEST_BYTES) + " bytes";
        return outcome;
    }
    if (received.out_of_memory) {
        outcome.error = "out of memory while reading the update manifest";
        return outcome;
    }
    if (result != CURLE_OK) {
        // The buffer starts out zeroed, so an empty first byte means libcurl left no detail and
        // its generic text for the code is used.
        outcome.error = error_buffer[0] != '\0' ? std::string(error_buffer) : std::string(lib.easy_strerror(result));
        // curl names the step that failed; the system names why ("Connection refused").
        long os_error = 0;
        lib.easy_getinfo(curl, CURLINFO_OS_ERRNO, &os_error);
        if (os_error != 0) {
            const std::string reason = std::strerror(static_cast<int>(os_error));
            // Adds the system's reason only when libcurl's message does not already contain it.
            if (outcome.error.find(reason) == std::string::npos) outcome.error += " (" + reason + ")";
        }
        return outcome;
    }
    if (body.empty()) {
        outcome.success = true;
        // An empty object has no channels, so decide_update announces nothing for it.
        outcome.manifest = ordered_json::object();
        return outcome;
    }
    if (const auto fault = values::find_utf8_fault(body)) {
        outcome.error =
            "the update manifest is not valid UTF-8: " + fault->reason + " at byte " + std::to_string(fault->position);
        return outcome;
    }
    // The JSON parser would skip a byte-order mark; the manifest is plain UTF-8 JSON without one.
    if (std::string_view(body).starts_with(values::UTF8_BOM)) {
        outcome.error = "the update manifest is malformed JSON: it starts with a byte-order mark";
        return outcome;
    }
    values::JsonParse document = values::parse_json_text_reporting(body, values::Bom::Reject);
    if (!document.value) {
        outcome.error = std::move(document.error);
        return outcome;
    }
    outcome.manifest = std::move(*document.value);
    outcome.success = true;
    return outcome;
}

UpdateAnnouncement decide_update(const ordered_json& manifest, std::string_view channel,
                                 std::string_view current_version, std::string_view configured_release_page) {
    // Stands in for a missing or wrongly typed level, so the lookups below need no null checks. It
    // must outlive both pointers.
    const ordered_json empty = ordered_json::object();
    const ordered_json* channels = &empty;
    if (manifest.is_object()) {
        if (const auto it = manifest.find("channels"); it != manifest.end() && it->is_object()) channels = &*it;
    }
    const ordered_json* entry = &empty;
    if (const auto it = channels->find(channel); it != channels->end() && it->is_object()) entry = &*it;

    const std::string latest = member_text(*entry, "latest_version");
    std::string page = member_text(*entry, "release_url");
    // Only a web page goes to the browser: anything else the manifest names is ignored.
    if (!page.empty() && !is_web_address(page)) page.clear();
    if (page.empty()) {
        page = values::trim(configured_release_page);
        if (!page.empty() && !is_web_address(page)) page.clear();
    }
    // With "1.3" against a current "1.2.9" the second parts decide, 3 over 2, and the update is
    // announced. A latest version without digits reads as 0 and is never newer. The text returned
    // is the manifest's own, trimmed, with any leading "v" kept.
    if (latest.empty() || page.empty() || !is_version_newer(latest, current_version)) return {};
    return {latest, page};
}

}  // namespace quelvar::net
