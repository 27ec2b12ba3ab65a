/*
 * Carries one HTTP exchange through libcurl and words its outcome as text the callers can search
 * for markers and codes. `send` refuses a disallowed address or an already cancelled request, then
 * sets up an easy handle and blocks in `easy_perform`. Meanwhile libcurl feeds the header and body
 * callbacks, which share one `Received` on the stack of `send`. Header lines come first, and the
 * status they leave there decides how much body is kept. Failures are reported in the exchange: a
 * failed transfer may still carry a status and part of a body. The free functions at the end turn
 * exchanges into error text and decide which addresses may be requested.
 */
#include "services/competition/backend_transport.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <arpa/inet.h>

#include <QString>
#include <QUrl>

#include "core/values.h"
#include "services/net/curl_library.h"

namespace quelvar::competition {
namespace backend_transport {

// A reason phrase or a header value as kept: a hostile status line may be 100 KB long.
constexpr std::size_t kMaxHeaderText = 200;

// Lives for one `send`. The callbacks write to it during the transfer, and `send` moves its
// strings out afterwards.
struct Received {
    net::CappedBody body;
    std::string content_type;
    std::string reason;
    long status = 0;
    std::size_t limit = 0;
    std::size_t cut_at = 0;  // the limit the body runs into
    bool out_of_memory = false;  // in the header callback
};

bool is_success_status(long status) { return status >= 200 && status <= 299; }

// A body cut at the cap may end inside a character: that piece is dropped, so that the part
// received reads as the text it is.
void drop_cut_character(std::string& body) {
    // Example: a two-byte character cut after its first byte leaves a fault of length 1 that ends
    // exactly at the body's end, so that byte goes. A fault anywhere else is the backend's own and
    // stays.
    const auto fault = values::find_utf8_fault(body);
    if (fault && fault->reason == "unexpected end of data" && fault->position + fault->length == body.size()) {
        body.resize(fault->position);
    }
}

// libcurl calls these from C: nothing may be thrown through it, so every failure inside ends
// the transfer by the abort code (a count other than the one handed in).
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) noexcept {
    // Worked out here because the status is known only once the headers are in. With a 2 MiB
    // limit, a 200 may fill all of it, while a 500 stops at 65536 bytes. A call that asked for
    // less than that keeps its own smaller limit.
    auto* received = static_cast<Received*>(user);
    // An error answer is read for its text alone.
    received->cut_at =
        is_success_status(received->status) ? received->limit : std::min(received->limit, MAX_ERROR_ANSWER_BYTES);
    return received->body.take(data, size * count, received->cut_at);
}

// Called once per header line. Each status line starts the record afresh, so after an interim
// answer such as "100 Continue" only the final answer's reason, status and content type remain.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) noexcept {
    auto* received = static_cast<Received*>(user);
    const std::size_t bytes = size * count;
    try {
        const std::string line = values::trim(std::string_view(data, bytes));
        if (line.starts_with("HTTP/")) {
            // "HTTP/1.1 404 Not Found": the reason phrase is what follows the code.
            const auto first = line.find(' ');
            // For "HTTP/1.1 404 Not Found" the spaces are at 8 and 12, which gives 404 and "Not
            // Found". "HTTP/2 200" has no second space, so its reason is empty.
            const auto second = first == std::string::npos ? first : line.find(' ', first + 1);
            received->reason =
                second == std::string::npos ? std::string() : values::truncate_code_points(line.substr(second + 1), kMaxHeaderText);
            received->status = first == std::string::npos ? 0 : std::atol(line.c_str() + first + 1);
            received->content_type.clear();
        } else if (const auto colon = line.find(':'); colon != std::string::npos) {
            // Header names are case-insensitive, and HTTP/2 sends them in lower case.
            if (values::to_lower(line.substr(0, colon)) == "content-type") {
                received->content_type = values::truncate_code_points(values::trim(line.substr(colon + 1)), kMaxHeaderText);
            }
        }
        return bytes;
    } catch (...) {
        received->out_of_memory = true;
        // A header line is never empty, so 0 differs from the count handed in and makes libcurl
        // stop.
        return 0;
    }
}

// Asked by libcurl at least once a second while a transfer waits, and whenever data moves: a
// non-zero answer ends the transfer with "Callback aborted".
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept {
    return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
}

// curl's words name the step; the marker a reader of the text looks for is added when they
// lack it, so that a refused, reset, silent or unresolvable backend reads the same on any curl.
std::string failure_text(CURLcode code, std::string words, long os_error) {
    // The system's reason goes in before the lower-case copy is made, so a marker it already
    // contains is not added twice. For example, "Connection refused" from the system makes the
    // "[connection refused]" marker needless.
    if (os_error != 0) {
        const std::string reason = std::strerror(static_cast<int>(os_error));
        if (words.find(reason) == std::string::npos) words += " (" + reason + ")";
    }
    const std::string lower = values::to_lower(words);
    const auto add = [&](std::string_view marker) {
        if (lower.find(marker) == std::string::npos) words += " [" + std::string(marker) + "]";
    };
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT: add("timed out"); break;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: add("name resolution"); break;
        case CURLE_COULDNT_CONNECT:
            // Other system errors, such as an unreachable host, get no marker, since nothing
            // refused the connection. Without a system error the refusal is assumed.
            if (os_error == ECONNREFUSED || os_error == 0) add("connection refused");
            break;
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE: add("connection reset"); break;
        default: break;
    }
    return words;
}

// Has no fields: what belongs to an exchange lives in the locals of `send`, so the one shared
// instance carries nothing from one call to the next.
class CurlTransport final : public HttpTransport {
public:
    HttpExchange send(const HttpRequest& request, double timeout_seconds, std::size_t max_body_bytes) override {
        HttpExchange exchange;
        // Checked before anything else, so that a refused address costs no connection and no
        // header, the key included, leaves the machine. The status stays 0, as in every return
        // before the transfer.
        if (!is_allowed_backend_url(request.url)) {
            exchange.transport_failed = true;
            exchange.transport_code = CURLE_UNSUPPORTED_PROTOCOL;
            exchange.error = "the backend address is refused: only https, or http to this machine";
            return exchange;
        }
        // Catches a cancel set before the transfer began; `on_progress` catches one set while it
        // runs.
        if (request.cancel && request.cancel->load()) {
            // As curl words a transfer its progress callback ended.
            exchange.transport_failed = true;
            exchange.transport_code = CURLE_ABORTED_BY_CALLBACK;
            exchange.error = "Callback aborted";
            return exchange;
        }
        const net::CurlLoad load = net::load_curl(net::CURL_LIBRARY_FILE);
        if (!load.functions) {
            exchange.transport_failed = true;
            exchange.transport_code = CURLE_FAILED_INIT;
            exchange.error = load.error;
            return exchange;
        }
        const net::CurlFunctions& lib = *load.functions;
        CURL* curl = lib.easy_init();
        if (!curl) {
            exchange.transport_failed = true;
            exchange.transport_code = CURLE_FAILED_INIT;
            exchange.error = "cannot start an HTTP request";
            return exchange;
        }
        // libcurl does not copy the header list, so it has to outlive `easy_perform`. Each append
        // returns the list's head, which is why the result is stored back every time.
        net::CurlRequest cleanup(lib, curl);
        for (const auto& [name, value] : request.headers) {
            cleanup.headers = lib.slist_append(cleanup.headers, (name + ": " + value).c_str());
        }
        // Without these curl would add "Expect: 100-continue" to larger bodies and wait for it,
        // and an "Accept" the request did not ask for.
        cleanup.headers = lib.slist_append(cleanup.headers, "Expect:");
        const bool accepts = std::any_of(request.headers.begin(), request.headers.end(),
                                         [](const auto& header) { return values::to_lower(header.first) == "accept"; });
        if (!accepts) cleanup.headers = lib.slist_append(cleanup.headers, "Accept:");

        Received received;
        // 0 means the ceiling here, not "no body": 0 and 10 MiB both give 4 MiB, while 64 KiB
        // stays 64 KiB.
        received.limit = max_body_bytes == 0 ? MAX_ANSWER_BYTES : std::min(max_body_bytes, MAX_ANSWER_BYTES);
        char error_buffer[CURL_ERROR_SIZE] = {};
        // 0.75 seconds becomes 750 ms. Zero or a negative timeout becomes 1 ms, because libcurl
        // reads 0 as no time limit at all. The cast can still yield 0, as for 0.0004 seconds, so
        // the value is raised to 1 again where it is set.
        const auto timeout_ms = static_cast<long>(timeout_seconds > 0 ? timeout_seconds * 1000.0 : 1.0);
        lib.easy_setopt(curl, CURLOPT_URL, request.url.c_str());
        lib.easy_setopt(curl, CURLOPT_HTTPHEADER, cleanup.headers);
        if (request.method == "POST") {
            lib.easy_setopt(curl, CURLOPT_POST, 1L);
            // libcurl keeps this pointer without copying, so `request` must stay unchanged until
            // the transfer ends. The explicit size lets a body hold zero bytes. Any method other
            // than "POST" goes out as a GET, without the body.
            lib.easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.c_str());
            lib.easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
        } else {
            lib.easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        }
        // Following a redirect would take the request to an address that `is_allowed_backend_url`
        // never saw. The 3xx comes back as an ordinary answer instead, with its target noted
        // below.
        lib.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
        lib.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        lib.easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeout_ms < 1 ? 1L : timeout_ms);
        // Keeps libcurl from using signals for its timeouts, which would disturb a program with
        // several threads.
        lib.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        lib.easy_setopt(curl, CURLOPT_WRITEFUNCTION, &on_body);
        lib.easy_setopt(curl, CURLOPT_WRITEDATA, &received);
        lib.easy_setopt(curl, CURLOPT_HEADERFUNCTION, &on_header);
        lib.easy_setopt(curl, CURLOPT_HEADERDATA, &received);
        lib.easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer);
        if (request.cancel) {
            lib.easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &on_progress);
            lib.easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(request.cancel.get()));
            // libcurl does not call the progress callback unless this is turned off explicitly.
            lib.easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        }

        const CURLcode result = lib.easy_perform(curl);
        // Read even when the transfer failed: a body cut at the cap still has its status, and 0
        // means no status line came.
        lib.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &exchange.status);
        exchange.reason = std::move(received.reason);
        exchange.body = std::move(received.body.bytes);
        exchange.content_type = std::move(received.content_type);
        exchange.body_too_large = received.body.too_large;
        // Only a body cut here is trimmed; a complete one is handed on byte for byte.
        if (exchange.body_too_large) drop_cut_character(exchange.body);
        if (is_redirect_status(exchange.status)) {
            const char* location = nullptr;
            // The pointer belongs to the easy handle, so the text is copied before `cleanup` goes
            // out of scope.
            lib.easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
            if (location) exchange.redirect_url = values::truncate_code_points(location, kMaxHeaderText);
        }
        if (result != CURLE_OK) {
            long os_error = 0;
            lib.easy_getinfo(curl, CURLINFO_OS_ERRNO, &os_error);
            exchange.transport_failed = true;
            exchange.transport_code = result;
            // The buffer holds details of this very transfer, but libcurl may leave it empty; the
            // general words for the code then stand in.
            const std::string words =
                error_buffer[0] != '\0' ? std::string(error_buffer) : std::string(lib.easy_strerror(result));
            // Tested first because a callback that stops the transfer shows up in libcurl as a
            // mere write error, whose words would hide the real cause. `cut_at` names the limit
            // that applied, which for an error answer can be lower than the one asked for.
            if (received.body.too_large) {
                exchange.error = answer_too_large_text(received.cut_at);
            } else if (received.out_of_memory || received.body.out_of_memory) {
                exchange.error = "out of memory while reading the answer";
            } else {
                exchange.error = failure_text(result, words, os_error);
            }
        }
        return exchange;
    }
};

}  // namespace backend_transport

std::string answer_too_large_text(std::size_t limit) {
    return "answer too large: the backend sent an answer larger than " + std::to_string(limit) + " bytes";
}

// "a\nb\nc" keeps its first two lines and becomes "a\nb ...". Both limits apply: the lines are
// counted first, then the characters within them.
std::string cut_error_text(std::string_view text) {
    std::size_t end = 0;
    for (std::size_t line = 0; line < MAX_ERROR_TEXT_LINES && end < text.size(); ++line) {
        const auto newline = text.find('\n', end);
        end = newline == std::string_view::npos ? text.size() : newline + 1;
    }
    std::string kept = values::truncate_code_points(text.substr(0, end), MAX_ERROR_TEXT_CHARACTERS);
    // `kept` is still an untouched prefix of `text` here, so its size marks where the rest begins.
    // A rest of mere whitespace does not count as cut and gets no "...".
    const bool cut = !values::trim(text.substr(kept.size())).empty();
    while (!kept.empty() && (kept.back() == '\n' || kept.back() == '\r')) kept.pop_back();
    return cut ? kept + " ..." : kept;
}

// The status words come first, so `cut_error_text`, which keeps the opening lines, still shows
// them.
std::string cut_error_answer_text(const HttpExchange& exchange, std::string_view received) {
    return http_error_words(exchange) + "\n" + std::string(received);
}

std::string http_error_words(const HttpExchange& exchange) {
    std::string words = "HTTP Error " + std::to_string(exchange.status) + ": " + exchange.reason;
    if (exchange.body_too_large) words += " (answer too large)";
    return words;
}

// Takes the whole 3xx range, 304 included.
bool is_redirect_status(long status) { return status >= 300 && status <= 399; }

std::string redirect_error_text(const HttpExchange& exchange) {
    std::string text = "redirect not followed: the backend answered " + std::to_string(exchange.status);
    if (!exchange.reason.empty()) text += " " + exchange.reason;
    if (!exchange.redirect_url.empty()) text += ", to " + exchange.redirect_url;
    return text;
}

// Built on first use and kept until the program ends; callers hold a pointer or reference and must
// not delete it.
HttpTransport& curl_transport() {
    static backend_transport::CurlTransport transport;
    return transport;
}

// Host names other than "localhost" are not resolved, so over plain http a name that merely points
// to this machine is refused. An address that does not parse, or has no host, is refused under any
// scheme.
bool is_allowed_backend_url(const std::string& url) {
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty()) return false;
    const QString scheme = parsed.scheme().toLower();
    if (scheme == QLatin1String("https")) return true;
    if (scheme != QLatin1String("http")) return false;
    const QString host = parsed.host().toLower();
    if (host == QLatin1String("localhost")) return true;
    const std::string text = host.toStdString();
    in_addr v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    return inet_pton(AF_INET6, text.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

}  // namespace quelvar::competition
