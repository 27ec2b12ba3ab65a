#pragma once
// One HTTP exchange with the competition backend, and the libcurl transport that makes it.
// Behind an interface so that a test can prove a call sends nothing.
#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quelvar::competition {

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;  // sent only when non-empty
    // Once set, the transfer ends at once, whatever it is waiting for: its owner is going.
    std::shared_ptr<const std::atomic<bool>> cancel;
};

// What came back: a status with its body, or a transport failure. A transfer cut after the
// status line has both a status and `transport_failed`.
struct [[nodiscard]] HttpExchange {
    long status = 0;  // 0 when no status line arrived
    std::string reason;
    std::string body;
    std::string content_type;
    bool transport_failed = false;
    int transport_code = 0;  // curl's code for a failed transfer
    std::string error;       // the failure's words, with its marker ("timed out", "connection refused" ...)
    bool body_too_large = false;  // the transfer was cut at the cap; `body` is what came before it
    std::string redirect_url;     // where a redirect pointed, not followed
};

// The ceiling of every answer, whatever a call asks for: no answer of the backend comes near it.
inline constexpr std::size_t MAX_ANSWER_BYTES = 4 * 1024 * 1024;
// An error answer is read for its text alone, and the backend's are a line of JSON.
inline constexpr std::size_t MAX_ERROR_ANSWER_BYTES = 64 * 1024;
// What is kept of an error answer's text: enough for the backend's codes, short enough to log and show.
inline constexpr std::size_t MAX_ERROR_TEXT_CHARACTERS = 300;
inline constexpr std::size_t MAX_ERROR_TEXT_LINES = 2;

class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    // `timeout_seconds` bounds the whole exchange; past `max_body_bytes` (0, or anything over
    // MAX_ANSWER_BYTES, reads as MAX_ANSWER_BYTES; an error answer's body stops at
    // MAX_ERROR_ANSWER_BYTES) the transfer is cut and the exchange says "answer too large".
    virtual HttpExchange send(const HttpRequest& request, double timeout_seconds, std::size_t max_body_bytes) = 0;
};

// libcurl, one easy handle per request, no redirects, http only towards loopback addresses.
HttpTransport& curl_transport();

// The failure text of an answer cut at `limit` bytes.
std::string answer_too_large_text(std::size_t limit);
// An error answer's text as it is shown and logged: its first MAX_ERROR_TEXT_LINES lines, at
// most MAX_ERROR_TEXT_CHARACTERS, "..." standing for what was left out. Codes are read from the
// whole text, never from this.
std::string cut_error_text(std::string_view text);
// "HTTP Error 500: Internal Server Error", said to be cut when the body was too large.
std::string http_error_words(const HttpExchange& exchange);
// An error answer cut at the cap as it is read for its codes: those words on the first line,
// then the part of the body `received` before the cap, where a code the backend put is found.
std::string cut_error_answer_text(const HttpExchange& exchange, std::string_view received);
// A 3xx answer: the backend's addresses never move, so a redirect is refused and said to be.
bool is_redirect_status(long status);
std::string redirect_error_text(const HttpExchange& exchange);

// Whether `url` may be requested at all: https anywhere, plain http only to a loopback
// address (127.0.0.0/8, "localhost", "::1"), so that the key never travels readable.
bool is_allowed_backend_url(const std::string& url);

}  // namespace quelvar::competition
