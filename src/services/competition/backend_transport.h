#pragma once
// One HTTP exchange with the competition backend, and the libcurl transport that makes it.
// Behind an interface so that a test can prove a call sends nothing.
#include <string>
#include <utility>
#include <vector>

namespace quelvar::competition {

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;  // sent only when non-empty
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
    bool body_too_large = false;
};

class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    // `timeout_seconds` bounds the whole exchange; `max_body_bytes` 0 is unbounded.
    virtual HttpExchange send(const HttpRequest& request, double timeout_seconds, std::size_t max_body_bytes) = 0;
};

// libcurl, one easy handle per request, no redirects, http only towards loopback addresses.
HttpTransport& curl_transport();

// Whether `url` may be requested at all: https anywhere, plain http only to a loopback
// address (127.0.0.0/8, "localhost", "::1"), so that the key never travels readable.
bool is_allowed_backend_url(const std::string& url);

}  // namespace quelvar::competition
