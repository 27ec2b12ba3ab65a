// The request path's breaker, throttle and failure rules, over real requests on loopback.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "competition_test_support.h"
#include "services/competition/backend_calls.h"
#include "core/values.h"
#include "services/competition/error_codes.h"

namespace quelvar::competition {
namespace test_competition_channel {

using testing::ClientRig;
using testing::StandInBackend;
using testing::ScriptedAnswer;

// A loopback port nothing listens on: bound, then closed.
int refused_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, which lets the system choose a free one. The number is therefore known
    // only after asking the socket for its address.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    // Both an input and an output: it must hold the size of the buffer before the call.
    socklen_t length = sizeof(address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    // The socket address holds the port in network byte order, so it is converted before it goes
    // into a URL.
    return ntohs(address.sin_port);
}

// Binds anew on each call, so two calls may give different ports; keep the string if the same
// address is needed twice.
std::string refused_url() { return "http://127.0.0.1:" + std::to_string(refused_port()); }

// The address is taken from the configuration at the time of the call, so a test that changes the
// URL must do so before it builds the request.
HttpRequest view_request(const BackendConfig& config, const std::string& path = "/rest/v1/competition_leaderboard_view") {
    return make_backend_request(config, "GET", path, true);
}


TEST(BackendBreaker, BackoffDoublesToSixtySecondsOnAnUnreachableBackend) {
    ClientRig rig(refused_url());
    // Pairs of seconds and failure count. The wait doubles from 8 to 16 and 32; the next step
    // would be 64 and is held at 60.
    const int expected[][2] = {{8, 1}, {16, 2}, {32, 3}, {60, 4}, {60, 5}};
    for (const auto& [backoff, failures] : expected) {
        // In each round the previous wait has just run out, so this request is really sent, fails
        // again and raises the count.
        const RequestOutcome outcome = open_supabase_request(rig.client, view_request(rig.client.config));
        EXPECT_EQ(outcome.kind, RequestOutcome::Kind::Failure);
        EXPECT_TRUE(is_supabase_network_error(outcome)) << outcome.error;
        EXPECT_TRUE(rig.channel->is_circuit_open());
        // Half a second before the end the circuit is still open, and at the exact end it is
        // closed. Time alone lets requests through again but does not clear the failure count,
        // which is why the next failure waits longer.
        rig.clock.advance(backoff - 0.5);
        EXPECT_TRUE(rig.channel->is_circuit_open());
        rig.clock.advance(0.5);
        EXPECT_FALSE(rig.channel->is_circuit_open());
    }
    const auto lines = rig.diagnostics.containing("Supabase backend circuit ");
    ASSERT_EQ(lines.size(), 5u);
    // The first failure says "opened" and the later ones "reopened", because no success lay
    // between them.
    EXPECT_TRUE(lines[0].starts_with("Supabase backend circuit opened backoff=8s failures=1 error=ConnectionError: "))
        << lines[0];
    EXPECT_TRUE(lines[1].starts_with("Supabase backend circuit reopened backoff=16s failures=2 ")) << lines[1];
    EXPECT_TRUE(lines[2].starts_with("Supabase backend circuit reopened backoff=32s failures=3 ")) << lines[2];
    EXPECT_TRUE(lines[3].starts_with("Supabase backend circuit reopened backoff=60s failures=4 ")) << lines[3];
    EXPECT_TRUE(lines[4].starts_with("Supabase backend circuit reopened backoff=60s failures=5 ")) << lines[4];
    // Lower-cased first, so the check does not depend on how the transport capitalises its error.
    EXPECT_NE(values::to_lower(lines[0]).find("connection refused"), std::string::npos) << lines[0];
}

TEST(BackendBreaker, RefusalsSendNothingAndSkipLinesAreThrottledPerPath) {
    StandInBackend backend;
    ClientRig rig(backend.url());
    // One failure against a dead port opens the circuit. The breaker belongs to the channel, so
    // its state survives the change of address.
    rig.client.config.url = refused_url();
    std::ignore = open_supabase_request(rig.client, view_request(rig.client.config));
    ASSERT_TRUE(rig.channel->is_circuit_open());
    // Back to a backend that would answer: a request slipping past the open circuit would be
    // recorded there and fail the check below.
    rig.client.config.url = backend.url();

    rig.clock.advance(0.7);  // 7.3 s left: retry_in drops the fraction
    const RequestOutcome refused = open_supabase_request(rig.client, view_request(rig.client.config));
    EXPECT_EQ(refused.kind, RequestOutcome::Kind::CircuitOpen);
    EXPECT_EQ(request_error_text(refused), "supabase_circuit_open");
    // Now 2.7 of the 8 seconds have passed, so the circuit is still open. The repeated path falls
    // within the throttle interval, while the other path has its own.
    rig.clock.advance(2.0);
    std::ignore = open_supabase_request(rig.client, view_request(rig.client.config));
    std::ignore = open_supabase_request(rig.client, view_request(rig.client.config, "/rest/v1/rpc/fetch_channel_strikes"));
    EXPECT_TRUE(backend.requests().empty());

    const auto skips = rig.diagnostics.containing("Supabase request skipped because circuit is open ");
    // Three requests were refused, but the second refusal of the same path wrote no line.
    ASSERT_EQ(skips.size(), 2u);
    EXPECT_EQ(skips[0], "Supabase request skipped because circuit is open host=127.0.0.1 "
                        "path=/rest/v1/competition_leaderboard_view retry_in=7s");
    EXPECT_NE(skips[1].find("path=/rest/v1/rpc/fetch_channel_strikes"), std::string::npos);
}

TEST(BackendBreaker, ThrottleDropsAtFourteenPointNineAndPassesAtFifteen) {
    // Nothing is sent to this address; the test uses only the channel's log and the manual clock.
    ClientRig rig("http://127.0.0.1:1");
    rig.channel->log_diagnostic("first", "k", 15.0);
    rig.clock.advance(14.9);
    rig.channel->log_diagnostic("dropped", "k", 15.0);
    rig.clock.advance(0.1);
    // Fifteen seconds after "first" and a moment after "dropped". It passes because a dropped line
    // does not restart the interval.
    rig.channel->log_diagnostic("passed", "k", 15.0);
    // An empty key turns throttling off, so both lines go through at the same instant.
    rig.channel->log_diagnostic("unkeyed", "", 15.0);
    rig.channel->log_diagnostic("unkeyed", "", 15.0);
    EXPECT_EQ(rig.diagnostics.all(), (std::vector<std::string>{"first", "passed", "unkeyed", "unkeyed"}));

    // A failing hook does not disturb the caller, and the key's time is stored all the same.
    rig.channel->set_diagnostic_logger([](const std::string&) { throw std::runtime_error("hook"); });
    rig.clock.advance(20);
    EXPECT_NO_THROW(rig.channel->log_diagnostic("thrown", "k2", 15.0));
    rig.channel->set_diagnostic_logger(rig.diagnostics.logger());
    rig.clock.advance(1);
    rig.channel->log_diagnostic("after the failing hook", "k2", 15.0);
    // One second after the failed line this one is dropped, which shows that the time was stored
    // although the hook threw.
    EXPECT_EQ(rig.diagnostics.containing("after the failing hook").size(), 0u);
}

TEST(BackendBreaker, RecoveryClosesOnSuccessOrOnAnHttpError) {
    StandInBackend backend;
    ClientRig rig(refused_url());
    std::ignore = open_supabase_request(rig.client, view_request(rig.client.config));
    // Exactly the first wait of 8 seconds, so the next request is let through as a recovery
    // attempt.
    rig.clock.advance(8);
    rig.client.config.url = backend.url();
    // Even a 503 shows that the host can be reached, so it closes the circuit although the call
    // itself fails.
    backend.script("GET", "/rest/v1/competition_leaderboard_view", {503, "upstream down"});
    const RequestOutcome outcome = open_supabase_request(rig.client, view_request(rig.client.config));
    EXPECT_EQ(outcome.kind, RequestOutcome::Kind::HttpError);
    EXPECT_EQ(request_error_text(outcome), "server_maintenance");
    EXPECT_EQ(rig.channel->status().failure_count, 0);
    EXPECT_FALSE(rig.channel->is_circuit_open());
    const auto recovery = rig.diagnostics.containing("Supabase backend recovery attempt ");
    ASSERT_EQ(recovery.size(), 1u);
    // The attempt is logged before the answer is known and so still shows the old count of one.
    EXPECT_EQ(recovery[0], "Supabase backend recovery attempt host=127.0.0.1 path=/rest/v1/competition_leaderboard_view "
                           "failures=1");
    const auto closed = rig.diagnostics.containing("Supabase backend circuit closed ");
    ASSERT_EQ(closed.size(), 1u);
    // Eight seconds is the time on the manual clock between the failure and the recovery.
    EXPECT_TRUE(closed[0].starts_with("Supabase backend circuit closed recovered_after=8s failures=1 last_error=")) << closed[0];

    // A success with nothing recorded logs nothing and leaves the record as it was.
    const double changed = rig.channel->status().last_changed_at;
    backend.clear_scripts();
    std::ignore = open_supabase_request(rig.client, view_request(rig.client.config));
    EXPECT_EQ(rig.diagnostics.containing("Supabase backend circuit closed ").size(), 1u);
    EXPECT_EQ(rig.channel->status().last_changed_at, changed);
}

TEST(BackendBreaker, AnHttpErrorSayingTimedOutIsNoNetworkFailure) {
    StandInBackend backend;
    ClientRig rig(backend.url());
    // The body uses words that would mark a network failure if the request had not been answered.
    // The kind of the outcome decides first, so the text must not open the circuit.
    backend.script("GET", "/rest/v1/competition_leaderboard_view", {500, "upstream timed out"});
    const RequestOutcome outcome = open_supabase_request(rig.client, view_request(rig.client.config));
    EXPECT_EQ(outcome.kind, RequestOutcome::Kind::HttpError);
    EXPECT_FALSE(is_supabase_network_error(outcome));
    // The body is passed on as the error text, since neither its status nor its wording stands for
    // maintenance.
    EXPECT_EQ(request_error_text(outcome), "upstream timed out");
    EXPECT_EQ(rig.channel->status().failure_count, 0);
}

TEST(BackendBreaker, ATransferCutAfterASuccessStatusFailsTheCallerOnly) {
    StandInBackend backend;
    ClientRig rig(refused_url());
    // Sets the count to one first, so that the zero checked at the end shows a reset and not
    // merely an untouched record.
    std::ignore = open_supabase_request(rig.client, view_request(rig.client.config));
    rig.clock.advance(8);
    rig.client.config.url = backend.url();
    ScriptedAnswer cut{200, "[{\"id\": \"a\"}, {\"id\": \"b\"}]"};
    // The status line arrives and the connection then breaks within the body, so the answer is
    // lost after the backend has proved reachable.
    cut.drop_mid_answer = true;
    backend.script("GET", "/rest/v1/competition_leaderboard_view", cut);
    const BackendAnswer answer = fetch_competition_leaderboard_by_submission_ids(rig.client, ordered_json::array({"a"}));
    EXPECT_FALSE(answer.success);
    EXPECT_NE(answer.error.find("connection reset"), std::string::npos) << answer.error;
    // The success status has cleared the record, and the break that followed is not counted as a
    // new failure.
    EXPECT_EQ(rig.channel->status().failure_count, 0);
    EXPECT_FALSE(rig.channel->is_circuit_open());
}

TEST(BackendBreaker, AProbeFailureOpensTheCircuitAndTheEndpointIsRefused) {
    ClientRig rig(refused_url());
    const BackendAnswer answer = fetch_competition_leaderboard(rig.client);
    EXPECT_FALSE(answer.success);
    // The probe meets the refused port and opens the circuit, so the real request is turned away
    // before it is sent. The caller sees the refusal and not the connection error.
    EXPECT_EQ(answer.error, "supabase_circuit_open");
    // Only the probe counts; a request refused by an open circuit adds no failure.
    EXPECT_EQ(rig.channel->status().failure_count, 1);
}

TEST(BackendTimeouts, LocalHostsCapTheTimeout) {
    const struct {
        std::string url;
        // A JSON value, because a timeout may come as a number, as text or as null.
        ordered_json timeout;
        double seconds;
    } cases[] = {
        {"http://LOCALHOST:5000", 20, 0.75},
        {"http://[::1]:5000", 20, 0.75},
        {"http://127.0.0.1", 0.5, 0.5},
        {"http://localhost", "soon", 0.75},
        {"http://127.0.0.2:9", 20, 20.0},
        {"https://example.supabase.co", "soon", 20.0},
        {"https://example.supabase.co", "3.5", 3.5},
        {"https://example.supabase.co", nullptr, 20.0},
    };
    for (const auto& c : cases) {
        BackendConfig config;
        config.url = c.url;
        EXPECT_DOUBLE_EQ(resolve_supabase_timeout(config, c.timeout), c.seconds) << c.url << " " << c.timeout.dump();
    }
}

TEST(BackendTimeouts, ADelayOfOneSecondTimesOutOnlyOnTheCappedHost) {
    for (const std::string host : {"127.0.0.1", "127.0.0.2"}) {
        StandInBackend backend(StandInBackend::DEFAULT_KEY, host);
        ASSERT_GT(backend.port(), 0) << host;
        ClientRig rig(backend.url());
        // The answer is held back for 1000 ms, longer than the 0.75 second cap and far shorter
        // than the 20 seconds asked for.
        backend.script("GET", "/rest/v1/competition_leaderboard_view", {200, "[]", "application/json", 1000});
        const RequestOutcome outcome = open_supabase_request(rig.client, view_request(rig.client.config), 20);
        if (host == "127.0.0.1") {
            EXPECT_EQ(outcome.kind, RequestOutcome::Kind::Failure) << host;
            EXPECT_NE(values::to_lower(outcome.error).find("timed out"), std::string::npos) << outcome.error;
            // A timeout counts against the breaker just as a refused connection does.
            EXPECT_EQ(rig.channel->status().failure_count, 1);
        } else {
            EXPECT_TRUE(outcome.ok()) << host << ": " << outcome.error;
        }
    }
}

TEST(BackendErrors, HttpErrorTexts) {
    // 502 and 503 mean maintenance whatever the body says, and so does a body about a paused
    // project in any case. Other bodies are returned as they are, even an empty one. In the last
    // case C3 announces a second byte that 28 cannot be, so the unreadable body gives way to a
    // text made from status and reason.
    const struct {
        long status;
        std::string body;
        std::string text;
    } cases[] = {
        {502, "anything", "server_maintenance"},
        {503, "", "server_maintenance"},
        {500, "The Project Is Paused", "server_maintenance"},
        {400, "{\"code\": \"channel_banned\"}", "{\"code\": \"channel_banned\"}"},
        {404, "", ""},
        {409, "duplicate key value violates unique constraint", "duplicate key value violates unique constraint"},
        {500, std::string("\xC3\x28", 2), "HTTP Error 500: Internal Server Error"},
    };
    for (const auto& c : cases) {
        // Filled in by hand, since the formatter needs only the finished outcome and no request.
        RequestOutcome outcome;
        outcome.kind = RequestOutcome::Kind::HttpError;
        outcome.status = c.status;
        outcome.reason = "Internal Server Error";
        outcome.body = c.body;
        EXPECT_EQ(format_supabase_http_error(outcome), c.text) << c.status << " " << c.body;
    }
}

TEST(BackendErrors, SummariesAndNetworkMarkers) {
    // The limit of 160 characters applies to the message without its type: 157 are kept and three
    // dots added. The next line shows that exactly 160 pass uncut.
    EXPECT_EQ(summarize_supabase_error("TimeoutError", std::string(200, 'x')), "TimeoutError: " + std::string(157, 'x') + "...");
    EXPECT_EQ(summarize_supabase_error("E", std::string(160, 'y')), "E: " + std::string(160, 'y'));
    // A blank message leaves the type alone, without a trailing colon.
    EXPECT_EQ(summarize_supabase_error("E", "  "), "E");
    EXPECT_EQ(summarize_supabase_error("E", "a\n\tb  c"), "E: a b c");
    HttpRequest request;
    request.url = "http://Example.ORG:8080/rest/v1/x?secret=1";
    // The host is lower-cased, and the port and the query are dropped, so values passed in the
    // query do not reach the log.
    EXPECT_EQ(summarize_supabase_request(request), "host=example.org path=/rest/v1/x");
    request.url = "::::";
    EXPECT_EQ(summarize_supabase_request(request), "request=unknown");

    RequestOutcome outcome;
    // The kind must be set, because the texts below are looked at only for a request that got no
    // HTTP answer.
    outcome.kind = RequestOutcome::Kind::Failure;
    // The markers are found anywhere in the text and in any case, as "Name Resolution failed"
    // shows.
    for (const auto& [text, network] : std::vector<std::pair<std::string, bool>>{
             {"[Errno -2] getaddrinfo failed", true}, {"Name Resolution failed", true}, {"bad json", false},
             {"Network is unreachable", true}}) {
        outcome.error = text;
        EXPECT_EQ(is_supabase_network_error(outcome), network) << text;
    }
}

TEST(BackendConfiguration, PlainHttpReachesOnlyThisMachine) {
    const struct {
        std::string url;
        bool configured;
    } cases[] = {
        {"https://project.supabase.co", true}, {"http://127.0.0.1:5000", true}, {"http://127.3.4.5", true},
        {"http://localhost:1", true},          {"http://[::1]:80", true},       {"http://project.supabase.co", false},
        {"http://10.0.0.1", false},            {"ftp://127.0.0.1", false},      {"", false},
    };
    for (const auto& c : cases) {
        BackendConfig config;
        config.url = c.url;
        // Filled so that the address alone decides the result.
        config.publishable_key = "k";
        EXPECT_EQ(is_supabase_configured(config), c.configured) << c.url;
    }
}

TEST(BackendAvatarFields, Normalisers) {
    // Surrounding spaces are trimmed, and two or three digits are accepted, but not one or four.
    // Capitals are not folded, so Avatar_12 falls back to avatar_01, as do null, numbers and
    // booleans.
    const struct {
        ordered_json value;
        std::string id;
    } ids[] = {{" avatar_12 ", "avatar_12"}, {"avatar_123", "avatar_123"}, {"avatar_1", "avatar_01"},
               {"avatar_1234", "avatar_01"}, {"Avatar_12", "avatar_01"},   {"", "avatar_01"},
               {nullptr, "avatar_01"},       {0, "avatar_01"},             {false, "avatar_01"}};
    for (const auto& c : ids) EXPECT_EQ(normalize_public_avatar_id(c.value), c.id) << c.value.dump();
    // Unlike the id, the source is lower-cased as well as trimmed before it is compared; an
    // unknown or missing one becomes local_avatar.
    EXPECT_EQ(normalize_public_avatar_source(" YouTube_Icon "), "youtube_icon");
    EXPECT_EQ(normalize_public_avatar_source("gravatar"), "local_avatar");
    EXPECT_EQ(normalize_public_avatar_source(nullptr), "local_avatar");
}

}  // namespace test_competition_channel
}  // namespace quelvar::competition
