#pragma once
// The one road to the competition backend: its configuration, the process-wide circuit breaker
// with its diagnostic throttle, the request path every endpoint sends through, and the
// maintenance probe.
#include <atomic>
#include <functional>
#include <memory>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "config/public_build_config.h"
#include "services/competition/backend_transport.h"

namespace quelvar::competition {

using ordered_json = nlohmann::ordered_json;

inline constexpr int SUPABASE_CIRCUIT_BASE_BACKOFF = 8;
inline constexpr int SUPABASE_CIRCUIT_MAX_BACKOFF = 60;
inline constexpr double SUPABASE_LOCAL_TIMEOUT = 0.75;
inline constexpr double SUPABASE_DIAGNOSTIC_LOG_THROTTLE_SECONDS = 15.0;
inline constexpr double DEFAULT_REQUEST_TIMEOUT = 20.0;
inline constexpr double MAINTENANCE_PROBE_TIMEOUT = 2.0;
inline constexpr std::string_view DEFAULT_AVATAR_ID = "avatar_01";

// What each kind of answer can legitimately hold; past it the call fails with "answer too large".
// One record: the maintenance flag, a channel's access, a report's or a restore request's answer.
inline constexpr std::size_t MAX_RECORD_ANSWER_BYTES = 64 * 1024;
// A function's answer: a sent result, a video's validation or availability.
inline constexpr std::size_t MAX_FUNCTION_ANSWER_BYTES = 256 * 1024;
// A channel's own strikes, rejected or restorable results.
inline constexpr std::size_t MAX_CHANNEL_LIST_ANSWER_BYTES = 2 * 1024 * 1024;
// A leaderboard row of the view's widest form, its titles and addresses escaped at their longest.
inline constexpr std::size_t MAX_LEADERBOARD_ROW_BYTES = 8 * 1024;

// Where the backend is and how to reach its video functions; copied from the public build
// configuration once.
struct BackendConfig {
    std::string url;  // no trailing "/"
    std::string publishable_key;
    bool youtube_proxy_enabled = false;
    std::string validate_video_function = "youtube-validate-video";
    std::string video_availability_function = "youtube-video-availability";
    std::string channel_avatar_function = "youtube-channel-avatar";

    static BackendConfig from(const config::PublicBuildConfig& build);
};

struct CircuitRecord {
    int failure_count = 0;
    double opened_until = 0.0;
    std::string last_error;
    double last_changed_at = 0.0;
};

// The breaker and the throttle, shared by every backend call of the process. The clock is
// wall seconds since the epoch; tests hand in their own.
class BackendChannel {
public:
    using Clock = std::function<double()>;
    using Logger = std::function<void(const std::string&)>;

    explicit BackendChannel(Clock clock = {});

    void set_clock(Clock clock);
    void set_diagnostic_logger(Logger logger);
    [[nodiscard]] double now() const;

    [[nodiscard]] bool is_circuit_open() const;
    [[nodiscard]] CircuitRecord status() const;
    void record_success();
    void record_failure(const std::string& kind, const std::string& message);
    void log_diagnostic(const std::string& message, const std::string& throttle_key = {},
                        double throttle_seconds = 0.0);

private:
    mutable std::mutex mutex_;
    Clock clock_;
    Logger logger_;
    CircuitRecord record_;
    std::map<std::string, double> last_logged_;
};

// The channel every call of this program shares.
BackendChannel& process_backend_channel();

// What one backend call needs: where, through which breaker, over which transport.
struct BackendClient {
    BackendConfig config;
    BackendChannel* channel = &process_backend_channel();
    HttpTransport* transport = &curl_transport();
    // Set by the client's owner when it goes: every request of the client ends at once.
    std::shared_ptr<const std::atomic<bool>> cancel;
};

// The request as the client sends it: watching the client's cancel flag.
HttpRequest with_cancel(const BackendClient& client, HttpRequest request);

// The answer of `open_supabase_request`.
struct [[nodiscard]] RequestOutcome {
    enum class Kind { Response, HttpError, CircuitOpen, Failure };
    Kind kind = Kind::Failure;
    long status = 0;
    std::string reason;
    std::string body;
    std::string content_type;
    std::string error;      // the failure's words (Failure), else empty
    std::string kind_name;  // as the error summary names it
    int transport_code = 0;
    bool body_readable = true;  // false when an error answer's body was cut off before its cap
    bool body_too_large = false;
    std::string redirect_url;
    bool ok() const { return kind == Kind::Response; }
};

// Both address and key set, and the address one the transport will reach (https, or http on
// this machine).
bool is_supabase_configured(const BackendConfig& config);
// The common request form: the address, apikey and "Bearer" authorisation, Accept when asked,
// Content-Type with a body.
HttpRequest make_backend_request(const BackendConfig& config, std::string method, std::string_view path,
                                 bool accept_json, std::string body = {});
// The answer's body stops at `max_body_bytes`.
RequestOutcome open_supabase_request(const BackendClient& client, const HttpRequest& request,
                                     double timeout = DEFAULT_REQUEST_TIMEOUT,
                                     std::size_t max_body_bytes = MAX_RECORD_ANSWER_BYTES);

double resolve_supabase_timeout(const BackendConfig& config, const ordered_json& timeout);
bool is_local_supabase_url(const BackendConfig& config);
bool is_supabase_network_error(const RequestOutcome& outcome);
std::string summarize_supabase_request(const HttpRequest& request);
std::string summarize_supabase_error(const std::string& kind, const std::string& message);
// "server_maintenance" for 502, 503 or a maintenance word in the body; a redirect said to be
// one; else the body as received (within its cap, or the part before the cap after the status
// said to be cut), for the codes it holds to be found wherever they stand; what is shown of it
// is cut (`failed_answer`).
std::string format_supabase_http_error(const RequestOutcome& outcome);
// The error text an endpoint answers for a request that did not succeed, whole.
std::string request_error_text(const RequestOutcome& outcome);

bool is_competition_maintenance_mode(const BackendClient& client, double timeout = MAINTENANCE_PROBE_TIMEOUT);

std::string normalize_public_avatar_id(const ordered_json& value);
std::string normalize_public_avatar_source(const ordered_json& value);

}  // namespace quelvar::competition
