/*
 * Sends HTTP requests to the backend behind a circuit breaker and turns what comes back into
 * outcomes, error texts and log lines. A request is built by make_backend_request and passed to
 * open_supabase_request, which asks the client's channel whether the circuit is open, sends, and
 * reports success or failure to that channel. The channel keeps the breaker record, clock, logger
 * and throttle times under one mutex, and calls the clock and logger with that mutex released. The
 * error helpers then reduce an outcome to a client code, the server's body or the failure's own
 * words.
 */
#include "services/competition/backend_channel.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

#include <QString>
#include <QUrl>
#include <curl/curl.h>

#include "core/json_parse.h"
#include "core/values.h"
#include "services/competition/error_codes.h"

namespace quelvar::competition {
namespace backend_channel {

// Matched against lower-cased error text, so an entry with a capital letter would never match.
constexpr std::array<std::string_view, 11> kNetworkMarkers{
    "timed out",          "timeout",     "connection refused", "connection reset", "connection aborted",
    "failed to establish", "network is unreachable", "temporary failure", "getaddrinfo", "no such host",
    "name resolution"};

double system_seconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Drops the fraction and clamps at zero: 12.9 gives 12 and -3.5 gives 0, so a log line shows no
// negative wait.
long whole_seconds(double seconds) { return std::max(0L, static_cast<long>(std::trunc(seconds))); }

QUrl parse_url(const std::string& url) { return QUrl(QString::fromStdString(url)); }

// The failure kinds as the error summary names them.
std::string kind_for(int transport_code) {
    // The name ends up in the outcome's kind_name and in the breaker's log line. Codes without a
    // case fall to TransportError.
    switch (transport_code) {
        case CURLE_OPERATION_TIMEDOUT: return "TimeoutError";
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING: return "ConnectionError";
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION: return "SSLError";
        default: return "TransportError";
    }
}

// A request that never reached an answer from the backend: timed out, refused, reset, not
// resolved, or the TLS setup failed.
bool is_network_transport_code(int code) {
    // These are the same codes that kind_for names as timeout, connection or SSL errors. A code
    // listed here counts against the breaker whatever its error text says.
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION: return true;
        default: return false;
    }
}

}  // namespace backend_channel

BackendConfig BackendConfig::from(const config::PublicBuildConfig& build) {
    BackendConfig config;
    config.url = build.supabase_url;
    config.publishable_key = build.supabase_publishable_key;
    config.youtube_proxy_enabled = build.youtube_proxy_enabled;
    config.validate_video_function = build.youtube_validate_video_function;
    config.video_availability_function = build.youtube_video_availability_function;
    config.channel_avatar_function = build.youtube_channel_avatar_function;
    return config;
}

BackendChannel::BackendChannel(Clock clock) : clock_(std::move(clock)) {}

// Safe to swap while requests run: a now() call that has already copied the old clock finishes
// with it.
void BackendChannel::set_clock(Clock clock) {
    std::lock_guard lock(mutex_);
    clock_ = std::move(clock);
}

void BackendChannel::set_diagnostic_logger(Logger logger) {
    std::lock_guard lock(mutex_);
    logger_ = std::move(logger);
}

// The clock is copied under the lock and called after it is released, so a clock that uses the
// channel itself cannot block on mutex_. With no clock set, time is wall-clock seconds since the
// epoch.
double BackendChannel::now() const {
    Clock clock;
    {
        std::lock_guard lock(mutex_);
        clock = clock_;
    }
    return clock ? clock() : backend_channel::system_seconds();
}

// now() takes mutex_ itself, so it has to run before the lock here. The circuit closes by time
// alone: once opened_until is reached, requests pass again although failure_count is still above
// zero.
bool BackendChannel::is_circuit_open() const {
    const double current = now();
    std::lock_guard lock(mutex_);
    return current < record_.opened_until;
}

// Returns a copy, so the record may have changed by the time the caller reads it.
CircuitRecord BackendChannel::status() const {
    std::lock_guard lock(mutex_);
    return record_;
}

void BackendChannel::record_success() {
    CircuitRecord previous;
    {
        const double current = now();
        std::lock_guard lock(mutex_);
        previous = record_;
        // A channel with nothing to recover from returns here, which keeps ordinary successes out
        // of the log and leaves last_changed_at alone.
        if (previous.failure_count == 0 && previous.opened_until == 0.0 && previous.last_error.empty()) return;
        record_ = CircuitRecord{0, 0.0, "", current};
    }
    // record_failure rewrites last_changed_at each time, so this counts from the latest failure,
    // not from the first of the run.
    const long outage = previous.last_changed_at == 0.0 ? 0 : backend_channel::whole_seconds(now() - previous.last_changed_at);
    log_diagnostic("Supabase backend circuit closed recovered_after=" + std::to_string(outage) +
                   "s failures=" + std::to_string(previous.failure_count) +
                   " last_error=" + (previous.last_error.empty() ? std::string("-") : previous.last_error));
}

// Each failure in a row doubles the wait until the maximum is reached. For the third, count is 3
// and the exponent 2, so the wait is four times the base backoff. A success resets the count.
void BackendChannel::record_failure(const std::string& kind, const std::string& message) {
    const double current = now();
    int previous = 0;
    int count = 0;
    int backoff = 0;
    {
        std::lock_guard lock(mutex_);
        previous = record_.failure_count;
        count = previous + 1;
        // Stopping at 8 keeps the shift at 256 or below; without it a long outage would shift past
        // the width of int.
        const int exponent = std::min(count - 1, 8);
        backoff = std::min(SUPABASE_CIRCUIT_MAX_BACKOFF, SUPABASE_CIRCUIT_BASE_BACKOFF * (1 << exponent));
        record_ = CircuitRecord{count, current + backoff, message, current};
    }
    // Logged after the lock is released, because log_diagnostic locks mutex_ again. A count that
    // was already above zero makes this a reopening.
    log_diagnostic(std::string("Supabase backend circuit ") + (previous > 0 ? "reopened" : "opened") +
                   " backoff=" + std::to_string(backoff) + "s failures=" + std::to_string(count) +
                   " error=" + summarize_supabase_error(kind, message));
}

// With an empty throttle_key the line is written each time; otherwise lines sharing a key are at
// least throttle_seconds apart. Without a logger nothing happens, and the throttle times stay
// untouched.
void BackendChannel::log_diagnostic(const std::string& message, const std::string& throttle_key,
                                    double throttle_seconds) {
    Logger logger;
    {
        std::unique_lock lock(mutex_);
        if (!logger_) return;
        logger = logger_;
        // now() locks mutex_ too, so the lock is dropped around the call. The throttle check and
        // its stamp below then share one hold of the lock, so two threads cannot both pass on the
        // same old stamp.
        lock.unlock();
        const double current = now();
        lock.lock();
        if (!throttle_key.empty()) {
            const auto it = last_logged_.find(throttle_key);
            const double last = it == last_logged_.end() ? 0.0 : it->second;
            if (current - last < throttle_seconds) return;
            // Stamped before the logger runs, so a logger that throws still uses up the interval.
            // Suppressed lines do not reach this point and do not extend it.
            last_logged_[throttle_key] = current;
        }
    }
    try {
        logger(message);
    } catch (...) {
        // A failing diagnostics hook never disturbs the request that wrote the line.
    }
}

// Built on first use, which C++ makes thread-safe. Clients pointing at this channel share one
// breaker: a failure seen by one holds back the others.
BackendChannel& process_backend_channel() {
    static BackendChannel channel;
    return channel;
}

bool is_supabase_configured(const BackendConfig& config) {
    // The slash gives the check the same join a request gets, since make_backend_request appends
    // paths such as /rest/v1/... straight to the URL.
    return !config.url.empty() && !config.publishable_key.empty() && is_allowed_backend_url(config.url + "/");
}

// Works on its own copy, so the caller's request stays unchanged. The flag is shared with the
// client, and open_supabase_request reads it again after the send.
HttpRequest with_cancel(const BackendClient& client, HttpRequest request) {
    request.cancel = client.cancel;
    return request;
}

// The path must bring its own leading slash, as nothing is put between it and the configured URL.
// The publishable key travels twice, as apikey and as bearer token.
HttpRequest make_backend_request(const BackendConfig& config, std::string method, std::string_view path,
                                 bool accept_json, std::string body) {
    HttpRequest request;
    request.method = std::move(method);
    request.url = config.url + std::string(path);
    request.headers.emplace_back("apikey", config.publishable_key);
    request.headers.emplace_back("Authorization", "Bearer " + config.publishable_key);
    if (accept_json) request.headers.emplace_back("Accept", "application/json");
    // Must come before the body is moved out below; after the move the test for emptiness would
    // mean nothing.
    if (!body.empty()) request.headers.emplace_back("Content-Type", "application/json");
    request.body = std::move(body);
    return request;
}

bool is_local_supabase_url(const BackendConfig& config) {
    const QUrl url = backend_channel::parse_url(config.url);
    if (!url.isValid()) return false;
    const std::string host = values::to_lower(values::trim(url.host().toLower().toStdString()));
    return host == "127.0.0.1" || host == "localhost" || host == "::1";
}

// Takes a JSON number or a string holding one; null, other types and unreadable text give the
// default. For a local backend the result can only be lowered to the local limit, so a shorter
// timeout from the caller stands.
double resolve_supabase_timeout(const BackendConfig& config, const ordered_json& timeout) {
    double seconds = DEFAULT_REQUEST_TIMEOUT;
    if (timeout.is_number()) {
        seconds = timeout.get<double>();
    } else if (timeout.is_string()) {
        seconds = values::parse_real(timeout.get_ref<const std::string&>()).value_or(DEFAULT_REQUEST_TIMEOUT);
    }
    if (is_local_supabase_url(config)) seconds = std::min(seconds, SUPABASE_LOCAL_TIMEOUT);
    return seconds;
}

bool is_supabase_network_error(const RequestOutcome& outcome) {
    // Checked first because the text search below would misread an answered request: "HTTP Error
    // 504: Gateway Timeout" contains "timeout".
    if (outcome.kind == RequestOutcome::Kind::HttpError) return false;
    if (outcome.kind == RequestOutcome::Kind::Failure && backend_channel::is_network_transport_code(outcome.transport_code)) {
        return true;
    }
    // Catches failures whose transport code is not listed but whose words name a network problem.
    const std::string lower = values::to_lower(outcome.error);
    return std::any_of(backend_channel::kNetworkMarkers.begin(), backend_channel::kNetworkMarkers.end(),
                       [&](std::string_view marker) { return lower.find(marker) != std::string::npos; });
}

// The query string is left out, which keeps filter values out of the log. It also makes the
// summary a steady throttle key: requests differing only in their query share one.
std::string summarize_supabase_request(const HttpRequest& request) {
    const QUrl url = backend_channel::parse_url(request.url);
    if (!url.isValid()) return "request=unknown";
    const QString host = url.host().toLower();
    const QString path = url.path();
    return "host=" + (host.isEmpty() ? std::string("-") : host.toStdString()) +
           " path=" + (path.isEmpty() ? std::string("/") : path.toStdString());
}

std::string summarize_supabase_error(const std::string& kind, const std::string& message) {
    // simplified() folds line breaks and runs of spaces into single spaces, so the summary stays
    // on one log line.
    QString text = QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size())).simplified();
    const QList<uint> points = text.toUcs4();
    // Counted in code points so that a character outside the basic plane is not split. A text of
    // 161 becomes 157 plus three dots, 160 in all; one of exactly 160 stays whole.
    if (points.size() > 160) {
        const QList<uint> kept = points.mid(0, 157);
        text = QString::fromUcs4(reinterpret_cast<const char32_t*>(kept.data()), kept.size()) + QStringLiteral("...");
    }
    return text.isEmpty() ? kind : kind + ": " + text.toStdString();
}

// The order of the checks decides the text. 502 and 503 mean maintenance whatever the body says, a
// redirect is described by its target before its body is looked at, and just a readable body is
// searched or returned.
std::string format_supabase_http_error(const RequestOutcome& outcome) {
    if (outcome.status == 502 || outcome.status == 503) return std::string(error_code::SERVER_MAINTENANCE);
    HttpExchange answer;
    answer.status = outcome.status;
    answer.reason = outcome.reason;
    answer.body_too_large = outcome.body_too_large;
    answer.redirect_url = outcome.redirect_url;
    if (is_redirect_status(outcome.status)) return redirect_error_text(answer);
    if (!outcome.body_readable || !values::is_valid_utf8(outcome.body)) return http_error_words(answer);
    const std::string lower = values::to_lower(outcome.body);
    // Applies to the remaining error statuses too: a 500 whose body says "Project is paused" also
    // gives the maintenance code. The words must be lower case to match.
    for (const std::string_view word : {"maintenance", "project is paused", "service unavailable"}) {
        if (lower.find(word) != std::string::npos) return std::string(error_code::SERVER_MAINTENANCE);
    }
    return outcome.body_too_large ? cut_error_answer_text(answer, outcome.body) : outcome.body;
}

std::string request_error_text(const RequestOutcome& outcome) {
    switch (outcome.kind) {
        case RequestOutcome::Kind::HttpError: return format_supabase_http_error(outcome);
        case RequestOutcome::Kind::CircuitOpen: return std::string(error_code::CIRCUIT_OPEN);
        // A plain failure carries its own words. A successful response also lands here and gives
        // an empty text.
        default: return outcome.error;
    }
}

// Needs a client whose channel and transport are set, as both are dereferenced unchecked. A
// refused, failed or error-status request comes back as an outcome whose kind tells which it was.
RequestOutcome open_supabase_request(const BackendClient& client, const HttpRequest& request, double timeout,
                                     std::size_t max_body_bytes) {
    BackendChannel& channel = *client.channel;
    const std::string summary = summarize_supabase_request(request);
    RequestOutcome outcome;
    if (channel.is_circuit_open()) {
        // Time has moved on since the check above, so the difference may already be negative;
        // whole_seconds then gives 0.
        const long remaining = backend_channel::whole_seconds(channel.status().opened_until - channel.now());
        channel.log_diagnostic("Supabase request skipped because circuit is open " + summary +
                                   " retry_in=" + std::to_string(remaining) + "s",
                               "skip:" + summary, SUPABASE_DIAGNOSTIC_LOG_THROTTLE_SECONDS);
        outcome.kind = RequestOutcome::Kind::CircuitOpen;
        outcome.error = std::string(error_code::CIRCUIT_OPEN);
        outcome.kind_name = "SupabaseCircuitOpenError";
        return outcome;
    }
    // Failures on record with the circuit closed mean the backoff has run out and this request
    // tests the backend. The throttle key is fixed, so requests to different paths share one line
    // per interval.
    if (const int failures = channel.status().failure_count; failures > 0) {
        channel.log_diagnostic("Supabase backend recovery attempt " + summary + " failures=" + std::to_string(failures),
                               "recovery_attempt", SUPABASE_DIAGNOSTIC_LOG_THROTTLE_SECONDS);
    }
    HttpExchange exchange = client.transport->send(with_cancel(client, request),
                                                   resolve_supabase_timeout(client.config, timeout), max_body_bytes);
    // Several fields are moved out of the exchange here, so later code has to read them from the
    // outcome. The error text stays behind until a branch below claims it.
    outcome.status = exchange.status;
    outcome.body_too_large = exchange.body_too_large;
    outcome.redirect_url = std::move(exchange.redirect_url);
    outcome.reason = std::move(exchange.reason);
    outcome.body = std::move(exchange.body);
    outcome.content_type = std::move(exchange.content_type);
    outcome.transport_code = exchange.transport_code;
    // Status 0 means no answer arrived. Any other status closes the circuit, a 500 included, since
    // the breaker measures whether the backend can be reached and not whether it is well.
    if (exchange.status != 0) {
        // The backend answered: for the breaker that is a success, even when the transfer of
        // the body was then cut.
        channel.record_success();
        const bool success_status = exchange.status >= 200 && exchange.status <= 299;
        if (success_status && !exchange.transport_failed) {
            outcome.kind = RequestOutcome::Kind::Response;
        } else if (success_status) {
            // A 200 whose body broke off is a failure to the caller, yet the circuit stays closed.
            outcome.kind = RequestOutcome::Kind::Failure;
            outcome.kind_name = backend_channel::kind_for(exchange.transport_code);
            outcome.error = std::move(exchange.error);
        } else {
            outcome.kind = RequestOutcome::Kind::HttpError;
            outcome.kind_name = "HTTPError";
            // A body cut at its cap is read as far as it came; one cut by a dropped connection is not.
            outcome.body_readable = !exchange.transport_failed || exchange.body_too_large;
            outcome.error = "HTTP Error " + std::to_string(outcome.status) + ": " + outcome.reason;
        }
        return outcome;
    }
    outcome.kind = RequestOutcome::Kind::Failure;
    outcome.kind_name = backend_channel::kind_for(exchange.transport_code);
    outcome.error = std::move(exchange.error);
    // A transfer its owner cut says nothing about the backend.
    const bool cancelled = client.cancel && client.cancel->load();
    // Failures that are neither a listed code nor matched by their words leave the breaker as it
    // was.
    if (!cancelled && is_supabase_network_error(outcome)) channel.record_failure(outcome.kind_name, outcome.error);
    return outcome;
}

// Answers true only on a clear yes from the settings row. A missing configuration, an open
// circuit, a failed request or an unreadable body all give false. The request goes through the
// breaker like any other and can open or close it.
bool is_competition_maintenance_mode(const BackendClient& client, double timeout) {
    if (!is_supabase_configured(client.config)) return false;
    const HttpRequest request = make_backend_request(
        client.config, "GET", "/rest/v1/competition_settings?key=eq.competition_maintenance_mode&select=value", true);
    const RequestOutcome outcome = open_supabase_request(client, request, timeout);
    if (!outcome.ok() || !values::is_valid_utf8(outcome.body)) return false;
    ordered_json document = ordered_json::array();
    if (!outcome.body.empty()) {
        values::JsonParse parsed = values::parse_json_text_reporting(outcome.body, values::Bom::Reject);
        if (!parsed.value) return false;
        document = std::move(*parsed.value);
    }
    // An empty body was turned into an empty array above, so it ends here as well. Only the first
    // row is read.
    if (!document.is_array() || document.empty() || !document.front().is_object()) return false;
    const auto& first = document.front();
    const auto it = first.find("value");
    if (it == first.end()) return false;
    // Accepts true, the integer 1, or one of four words, trimmed and in any case: " ON " is a yes,
    // while 2, null and "enabled" are not.
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_number_integer() || it->is_number_unsigned()) return it->get<std::int64_t>() == 1;
    if (it->is_string()) {
        const std::string word = values::to_lower(values::trim(it->get_ref<const std::string&>()));
        return word == "true" || word == "1" || word == "on" || word == "yes";
    }
    return false;
}

// Keeps "avatar_" followed by two or three digits, after trimming: avatar_07 and avatar_123 pass,
// while avatar_7, avatar_1234 and Avatar_07 give the default.
std::string normalize_public_avatar_id(const ordered_json& value) {
    if (!values::is_truthy(value)) return std::string(DEFAULT_AVATAR_ID);
    const std::string text = values::trim(values::to_text(value));
    const std::string_view prefix = "avatar_";
    const bool matches = text.starts_with(prefix) && (text.size() == prefix.size() + 2 || text.size() == prefix.size() + 3) &&
                         std::all_of(text.begin() + static_cast<std::ptrdiff_t>(prefix.size()), text.end(),
                                     [](char c) { return c >= '0' && c <= '9'; });
    return matches ? text : std::string(DEFAULT_AVATAR_ID);
}

// Case and outer spaces are ignored here, so " YouTube_Icon " gives youtube_icon. Null and unknown
// values fall back to local_avatar, so the result is one of two words.
std::string normalize_public_avatar_source(const ordered_json& value) {
    const std::string text =
        value.is_null() ? std::string() : values::to_lower(values::trim(values::to_text(value)));
    return text == "youtube_icon" ? text : std::string("local_avatar");
}

}  // namespace quelvar::competition
