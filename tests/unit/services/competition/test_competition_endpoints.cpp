// The endpoints over real HTTP against the stand-in backend: what each sends, how it shapes
// the answer, and what the shipped configuration does (nothing).
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "competition_test_support.h"
#include "core/values.h"
#include "services/competition/backend_calls.h"
#include "services/competition/video_proxy.h"

namespace quelvar::competition {
namespace test_competition_endpoints {

using testing::ClientRig;
using testing::CountingTransport;
using testing::StandInBackend;
using testing::ScriptedAnswer;

// A loopback listener that does one thing to each connection: accept and reset it, or never
// answer.
class RawListener {
public:
    // In Silent mode no thread calls accept: the kernel completes the handshake from the listen
    // queue, so a client connects, sends its request and waits out its own timeout.
    enum class Mode { Reset, Silent };
    // Listens as soon as it is built, so url() is usable at once. The thread starts last because
    // it reads fd_, and it captures this, so the object must stay where it was built.
    explicit RawListener(Mode mode) : mode_(mode) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // The port stays 0 from the zeroed address, so bind picks a free one; getsockname below is
        // what reveals it.
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::listen(fd_, 8);
        socklen_t length = sizeof(address);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        if (mode_ == Mode::Reset) {
            thread_ = std::thread([this] {
                // Blocks until a client comes or the destructor shuts the listening socket down;
                // on Linux the latter returns a negative value and ends the thread.
                const int client = ::accept(fd_, nullptr, nullptr);
                if (client < 0) return;
                char buffer[4096];
                std::ignore = ::recv(client, buffer, sizeof(buffer), 0);
                // Linger switched on with zero seconds makes close() send a RST. An ordinary close
                // sends a FIN, which a client may report as an empty reply instead of a reset.
                linger hard{1, 0};
                ::setsockopt(client, SOL_SOCKET, SO_LINGER, &hard, sizeof(hard));
                ::close(client);
            });
        }
    }
    // The shutdown must come before the join: it wakes an accept() to which no client ever came,
    // and joining first would hang. Destroying a std::thread that is still joinable would
    // terminate the process.
    ~RawListener() {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        if (thread_.joinable()) thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    Mode mode_;
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
};


// A default BackendChannel holds no configuration, and the two codes tell the video calls from the
// rest. The report call has blank arguments and still answers supabase_not_configured, so
// configuration is tested ahead of arguments; with a backend set up, a blank argument gives
// invalid_report_payload.
TEST(BackendShippedConfiguration, EveryCallAnswersNotConfiguredAndSendsNothing) {
    CountingTransport transport;
    BackendChannel channel;
    BackendClient client;
    client.channel = &channel;
    client.transport = &transport;
    const auto empty = ordered_json::array();
    const std::vector<std::pair<BackendAnswer, std::string>> answers{
        {fetch_competition_leaderboard(client), "supabase_not_configured"},
        {fetch_competition_leaderboard_by_submission_ids(client, empty), "supabase_not_configured"},
        {fetch_channel_status(client, "UC1"), "supabase_not_configured"},
        {submit_result_to_server(client, {{"a", 1}}), "supabase_not_configured"},
        {submit_report_to_server(client, "", "", "", ""), "supabase_not_configured"},
        {submit_restore_request_to_server(client, "s", "c"), "supabase_not_configured"},
        {fetch_restorable_submissions(client, "UC1"), "supabase_not_configured"},
        {fetch_rejected_submissions(client, "UC1"), "supabase_not_configured"},
        {fetch_strikes(client, "UC1"), "supabase_not_configured"},
        {fetch_video_validation(client, "https://youtu.be/abcdefghijk"), "youtube_not_configured"},
        {fetch_video_availability(client, "abcdefghijk", nullptr), "youtube_not_configured"},
    };
    for (const auto& [answer, code] : answers) {
        EXPECT_FALSE(answer.success);
        EXPECT_EQ(answer.error, code);
    }
    // On failure data holds the error code, on success the picture's bytes, so success has to be
    // read first.
    const AvatarAnswer avatar = fetch_channel_avatar_bytes(client, "UC1");
    EXPECT_FALSE(avatar.success);
    EXPECT_EQ(avatar.data, "youtube_not_configured");
    EXPECT_FALSE(is_competition_maintenance_mode(client));
    // Covers the eleven calls in the list plus the avatar and maintenance calls; a request from
    // any of the thirteen would show here.
    EXPECT_EQ(transport.calls, 0);
}

// All six calls run first; the table is then matched against the last logged request for each
// path. An empty accept or content_type means header() must return an empty string: the GETs
// declare no Content-Type and the submit call no Accept.
TEST(BackendEndpoints, HeadersPerEndpoint) {
    StandInBackend backend;
    ClientRig rig(backend.url());
    std::ignore = fetch_competition_leaderboard(rig.client);
    std::ignore = fetch_channel_status(rig.client, " UC1 ");
    std::ignore = submit_result_to_server(rig.client, {{"video_id", "v1"}});
    std::ignore = fetch_strikes(rig.client, "UC1");
    std::ignore = fetch_video_validation(rig.client, "https://youtu.be/abcdefghijk");
    std::ignore = fetch_channel_avatar_bytes(rig.client, "UC1");
    const struct {
        std::string path;
        std::string method;
        std::string accept;
        std::string content_type;
    } expected[] = {
        {"/rest/v1/competition_settings", "GET", "application/json", ""},
        {"/rest/v1/competition_leaderboard_view", "GET", "application/json", ""},
        {"/rest/v1/rpc/competition_check_user_access", "POST", "application/json", "application/json"},
        {"/functions/v1/submit-competition-result", "POST", "", "application/json"},
        {"/rest/v1/rpc/fetch_channel_strikes", "POST", "application/json", "application/json"},
        {"/functions/v1/youtube-validate-video", "POST", "application/json", "application/json"},
        {"/functions/v1/youtube-channel-avatar", "GET", "image/webp,image/png,image/jpeg,image/*", ""},
    };
    for (const auto& e : expected) {
        const auto requests = backend.requests_to(e.path);
        // Ends the test before back() is called on an empty list, which would be undefined.
        ASSERT_FALSE(requests.empty()) << e.path;
        const auto& request = requests.back();
        EXPECT_EQ(request.method, e.method) << e.path;
        EXPECT_EQ(request.header("apikey"), backend.key()) << e.path;
        EXPECT_EQ(request.header("Authorization"), "Bearer " + backend.key()) << e.path;
        EXPECT_EQ(request.header("Accept"), e.accept) << e.path;
        EXPECT_EQ(request.header("Content-Type"), e.content_type) << e.path;
    }
    // Bodies are compared as text, so key order and the blank after each colon and comma are
    // pinned too; a compact dump would fail although it means the same. The blanks around UC1 in
    // the call must be gone.
    EXPECT_EQ(backend.requests_to("/rest/v1/rpc/competition_check_user_access").back().body,
              "{\"p_youtube_channel_id\": \"UC1\"}");
    EXPECT_EQ(backend.requests_to("/functions/v1/youtube-validate-video").back().body,
              "{\"video_url\": \"https://youtu.be/abcdefghijk\", \"video_id\": \"abcdefghijk\", "
              "\"required_tags\": [\"acquelvar\"]}");
    EXPECT_EQ(backend.requests_to("/functions/v1/youtube-channel-avatar").back().query, "channel_id=UC1&v=");
    // The access check spends no probe; the others one each.
    EXPECT_EQ(backend.requests_to("/rest/v1/competition_settings").size(), 3u);
}

// The refusal must come through in error as the backend worded it. The access check makes no
// probe, so this is the answer to the call itself.
TEST(BackendEndpoints, AWrongKeyIsRefusedByTheStandIn) {
    StandInBackend backend;
    ClientRig rig(backend.url(), "not-the-key");
    const BackendAnswer answer = fetch_channel_status(rig.client, "UC1");
    EXPECT_FALSE(answer.success);
    EXPECT_EQ(answer.error, "invalid_api_key");
}

// The probe is a separate request ahead of the real one. The empty logs below show that a stopped
// call never reaches its endpoint, as opposed to having its answer replaced afterwards.
TEST(BackendEndpoints, MaintenanceStopsEveryProbingCallButTheAccessCheck) {
    StandInBackend backend;
    backend.set_maintenance(true);
    ClientRig rig(backend.url());
    EXPECT_EQ(fetch_competition_leaderboard(rig.client).error, "server_maintenance");
    EXPECT_EQ(fetch_competition_leaderboard_by_submission_ids(rig.client, ordered_json::array()).error,
              "server_maintenance");
    EXPECT_EQ(submit_result_to_server(rig.client, {{"a", 1}}).error, "server_maintenance");
    EXPECT_TRUE(backend.requests_to("/rest/v1/competition_leaderboard_view").empty());
    EXPECT_TRUE(backend.requests_to("/functions/v1/submit-competition-result").empty());
    EXPECT_TRUE(fetch_channel_status(rig.client, "UC1").success);
    // Argument tests come before the probe.
    backend.clear_requests();
    // Maintenance is still on, so these codes could not appear if the probe ran first. One blank
    // argument is enough: the report lacks only its last, the restore request only its first.
    EXPECT_EQ(submit_report_to_server(rig.client, "s", "c", "dead_video", "").error, "invalid_report_payload");
    EXPECT_EQ(submit_restore_request_to_server(rig.client, "", "c").error, "invalid_restore_request_payload");
    // An empty channel id is no error here: the call answers with an empty list and sends nothing,
    // whereas fetch_rejected_submissions sends a blank id on.
    const BackendAnswer none = fetch_strikes(rig.client, "");
    EXPECT_TRUE(none.success);
    EXPECT_EQ(none.data, ordered_json::array());
    EXPECT_TRUE(backend.requests().empty());
}

// Maintenance is on when the body is an array holding an object whose value reads as true. Text is
// trimmed and its case ignored, so " YeS " is on; integer 1 is on, but 1.0 is off. An empty,
// malformed or differently shaped body reads as off, so a garbled settings answer does not stop
// calls.
TEST(BackendEndpoints, MaintenanceProbeAnswers) {
    StandInBackend backend;
    ClientRig rig(backend.url());
    const struct {
        std::string body;
        bool on;
    } cases[] = {
        {"", false},
        {"[]", false},
        {"[{\"value\": \" YeS \"}]", true},
        {"[{\"value\": true}]", true},
        {"[{\"value\": 1}]", true},
        {"[{\"value\": 1.0}]", false},
        {"[{\"value\": \"false\"}]", false},
        {"[{}]", false},
        {"{\"value\": true}", false},
        {"[\"true\"]", false},
        {"not json", false},
    };
    for (const auto& c : cases) {
        backend.script("GET", "/rest/v1/competition_settings", {200, c.body});
        EXPECT_EQ(is_competition_maintenance_mode(rig.client), c.on) << c.body;
    }
    EXPECT_EQ(backend.requests_to("/rest/v1/competition_settings").front().query,
              "key=eq.competition_maintenance_mode&select=value");
}

// What each endpoint makes of a 200 whose body is empty or has another shape. The access check
// takes the first object of an array, so [{"a": 1}, {"b": 2}] gives {"a": 1}, and anything else
// listed gives null. The list calls fall back to [], submit and validation to {}, the report call
// to null.
TEST(BackendEndpoints, AnswerShapes) {
    StandInBackend backend;
    ClientRig rig(backend.url());
    const std::string access = "/rest/v1/rpc/competition_check_user_access";
    const struct {
        std::string path;
        std::string body;
        // Held as a function so that the request goes out only after the loop has scripted its
        // answer.
        std::function<BackendAnswer()> call;
        ordered_json data;
    } cases[] = {
        {access, "[]", [&] { return fetch_channel_status(rig.client, "UC1"); }, nullptr},
        {access, "", [&] { return fetch_channel_status(rig.client, "UC1"); }, nullptr},
        {access, "7", [&] { return fetch_channel_status(rig.client, "UC1"); }, nullptr},
        {access, "[{\"a\": 1}, {\"b\": 2}]", [&] { return fetch_channel_status(rig.client, "UC1"); }, {{"a", 1}}},
        {"/functions/v1/submit-competition-result", "[1]", [&] { return submit_result_to_server(rig.client, {{"x", 1}}); },
         ordered_json::object()},
        {"/functions/v1/submit-competition-report", "not json",
         [&] { return submit_report_to_server(rig.client, "s", "c", "dead_video", "all"); }, nullptr},
        {"/rest/v1/rpc/fetch_channel_strikes", "{}", [&] { return fetch_strikes(rig.client, "UC1"); },
         ordered_json::array()},
        {"/rest/v1/competition_leaderboard_view", "{\"rows\": []}", [&] { return fetch_competition_leaderboard(rig.client); },
         ordered_json::array()},
        {"/rest/v1/competition_leaderboard_view", "", [&] { return fetch_competition_leaderboard(rig.client); },
         ordered_json::array()},
        {"/functions/v1/youtube-validate-video", "", [&] { return fetch_video_validation(rig.client, "https://youtu.be/abcdefghijk"); },
         ordered_json::object()},
        {"/functions/v1/youtube-validate-video", "[1, 2]",
         [&] { return fetch_video_validation(rig.client, "https://youtu.be/abcdefghijk"); }, ordered_json::object()},
    };
    for (const auto& c : cases) {
        backend.clear_scripts();
        backend.script("POST", c.path, {200, c.body});
        backend.script("GET", c.path, {200, c.body});
        const BackendAnswer answer = c.call();
        EXPECT_TRUE(answer.success) << c.path << " " << c.body << ": " << answer.error;
        EXPECT_EQ(answer.data, c.data) << c.path << " " << c.body;
    }
    backend.clear_scripts();
    // Broken JSON fails the leaderboard call, though an empty body or an object counted as an
    // empty list above. The report call is more lenient: it succeeded on text that was not JSON.
    backend.script("GET", "/rest/v1/competition_leaderboard_view", {200, "{not json"});
    EXPECT_FALSE(fetch_competition_leaderboard(rig.client).success);
    // An error status hands over the body as it came. The JSON around youtube_video_not_found is
    // not unpacked, so comparing error with the bare code would not match.
    backend.script("POST", "/functions/v1/youtube-validate-video", {400, "{\"error\": \"youtube_video_not_found\"}"});
    EXPECT_EQ(fetch_video_validation(rig.client, "https://youtu.be/abcdefghijk").error,
              "{\"error\": \"youtube_video_not_found\"}");
    backend.script("POST", "/functions/v1/submit-competition-result", {409, "duplicate key value violates unique constraint"});
    EXPECT_EQ(submit_result_to_server(rig.client, {{"x", 1}}).error, "duplicate key value violates unique constraint");
    // A 503 is treated differently: its body is dropped for server_maintenance, the code a
    // positive probe gives, even though the probe had let the call through.
    backend.script("GET", "/rest/v1/competition_leaderboard_view", {503, "down"});
    EXPECT_EQ(fetch_competition_leaderboard(rig.client).error, "server_maintenance");
}

// Three spaces trim to an empty id, which is still sent as an empty string, after a probe. A null
// id takes the same form in the body.
TEST(BackendEndpoints, BlankChannelIdsAreProbedAndSentEmpty) {
    StandInBackend backend;
    ClientRig rig(backend.url());
    EXPECT_TRUE(fetch_rejected_submissions(rig.client, "   ").success);
    EXPECT_EQ(backend.requests_to("/rest/v1/rpc/fetch_channel_rejected_submissions").back().body, "{\"p_channel_id\": \"\"}");
    EXPECT_EQ(backend.requests_to("/rest/v1/competition_settings").size(), 1u);
    std::ignore = fetch_channel_status(rig.client, nullptr);
    EXPECT_EQ(backend.requests_to("/rest/v1/rpc/competition_check_user_access").back().body,
              "{\"p_youtube_channel_id\": \"\"}");
}

// Takes one submission through pending, accepted, hidden, restore requested and restored, and
// finally bans its channel. Each step needs the state left by the one before, so the blocks cannot
// be reordered.
TEST(BackendEndpoints, StatefulModelAcceptsAndShowsASubmission) {
    StandInBackend backend;
    ClientRig rig(backend.url());
    const ordered_json payload = {{"preset_id", "pro"}, {"mode_id", "triple"}, {"score", 40}, {"restarts", 0},
                                  {"time_seconds", 900.5}, {"video_id", "abcdefghijk"},
                                  {"youtube_channel_id", "UC1"}, {"youtube_channel_title", "Renée"}};
    const BackendAnswer sent = submit_result_to_server(rig.client, payload);
    ASSERT_TRUE(sent.success) << sent.error;
    const std::string id = sent.data.value("submission_id", "");
    EXPECT_EQ(sent.data.value("status", ""), "pending");
    EXPECT_NE(backend.requests_to("/functions/v1/submit-competition-result").back().body.find("Ren\\u00e9e"),
              std::string::npos);
    // The same payload means the same video_id, which is refused even while the first submission
    // is only pending.
    EXPECT_EQ(submit_result_to_server(rig.client, payload).error, "competition_video_exists");

    EXPECT_EQ(fetch_competition_leaderboard(rig.client).data, ordered_json::array());
    ASSERT_TRUE(backend.accept_submission(id));
    const BackendAnswer rows = fetch_competition_leaderboard(rig.client, 200, "pro", "triple");
    // Has to be an ASSERT: indexing a const JSON array past its end is undefined.
    ASSERT_EQ(rows.data.size(), 1u);
    EXPECT_EQ(rows.data[0]["youtube_channel_title"], "Renée");
    EXPECT_EQ(fetch_competition_leaderboard(rig.client, 200, "pro", "single").data, ordered_json::array());
    const BackendAnswer public_row = fetch_competition_leaderboard_by_submission_ids(rig.client, ordered_json::array({id}));
    ASSERT_EQ(public_row.data.size(), 1u);
    EXPECT_EQ(public_row.data[0]["leaderboard_visibility"], "public");
    EXPECT_FALSE(public_row.data[0].contains("created_at"));  // the lookup's columns only

    // Hidden, the row is gone from every read, the lookup by id too; the restorable list names it.
    ASSERT_TRUE(backend.hide_submission(id, "cutting"));
    EXPECT_EQ(fetch_competition_leaderboard(rig.client).data, ordered_json::array());
    const BackendAnswer looked_up = fetch_competition_leaderboard_by_submission_ids(rig.client, ordered_json::array({id}));
    EXPECT_TRUE(looked_up.success) << looked_up.error;
    EXPECT_EQ(looked_up.data, ordered_json::array());
    const BackendAnswer restorable = fetch_restorable_submissions(rig.client, "UC1");
    ASSERT_EQ(restorable.data.size(), 1u);
    EXPECT_EQ(restorable.data[0]["submission_id"], id);
    EXPECT_EQ(restorable.data[0]["leaderboard_hidden_reason"], "cutting");
    EXPECT_TRUE(restorable.data[0]["restore_status"].is_null()) << "no request made yet";

    EXPECT_TRUE(submit_restore_request_to_server(rig.client, id, "UC1").success);
    EXPECT_EQ(submit_restore_request_to_server(rig.client, id, "UC1").error,
              "competition_restore_requests_one_pending_per_submission_idx");
    // A request is already pending for this submission, yet the error names the channel, so
    // ownership is tested ahead of the duplicate.
    EXPECT_EQ(submit_restore_request_to_server(rig.client, id, "UC2").error, "restore_request_wrong_channel");
    ASSERT_EQ(fetch_restorable_submissions(rig.client, "UC1").data.size(), 1u);
    EXPECT_EQ(fetch_restorable_submissions(rig.client, "UC1").data[0]["restore_status"], "pending");
    // The moderator lifts the hiding: the row is public again and nothing is left to restore.
    ASSERT_TRUE(backend.restore_submission(id));
    EXPECT_EQ(fetch_competition_leaderboard_by_submission_ids(rig.client, ordered_json::array({id})).data.size(), 1u);
    EXPECT_EQ(fetch_restorable_submissions(rig.client, "UC1").data, ordered_json::array());

    backend.ban_channel("UC1");
    // The ban shows in the fields of the data, so a caller has to read those and not rely on error
    // alone.
    const BackendAnswer access = fetch_channel_status(rig.client, "UC1");
    EXPECT_EQ(access.data["channel_banned"], true);
    EXPECT_EQ(access.data["competition_submit_allowed"], false);
}

// Each case fails below HTTP, and error must contain a fixed marker, whatever else the text says.
// The access check fits because it sends no probe: the reset listener serves one connection, and a
// probe would use it up.
TEST(BackendTransportFailures, TextsCarryTheMarkersTheStatusTextsLookFor) {
    RawListener reset(RawListener::Mode::Reset);
    RawListener silent(RawListener::Mode::Silent);
    StandInBackend backend;
    // The listener is destroyed when the lambda returns, so its port is known but nothing listens
    // there, and a connect is refused. The port is the text after the last colon of the url.
    const int closed = [&] {
        RawListener gone(RawListener::Mode::Silent);
        return std::stoi(gone.url().substr(gone.url().rfind(':') + 1));
    }();
    const struct {
        std::string url;
        std::string marker;
    } cases[] = {
        {"http://127.0.0.1:" + std::to_string(closed), "connection refused"},
        {silent.url(), "timed out"},
        {reset.url(), "connection reset"},
        {"https://backend.quelvar.invalid", "name resolution"},
    };
    for (const auto& c : cases) {
        // A new rig for each case starts with a new channel, so the count of exactly one belongs
        // to this failure alone.
        ClientRig rig(c.url);
        const BackendAnswer answer = fetch_channel_status(rig.client, "UC1");
        EXPECT_FALSE(answer.success) << c.url;
        EXPECT_NE(values::to_lower(answer.error).find(c.marker), std::string::npos) << c.url << ": " << answer.error;
        EXPECT_EQ(rig.channel->status().failure_count, 1) << c.url;
    }
}

// An id is eleven characters long: the twelve in the first shorts link are cut to eleven, and ten
// give nothing. v must be a parameter of its own, so av= does not match, and an upper-case host is
// not recognised. With a watch link and a youtu.be link in one text, the youtu.be id wins although
// it stands second.
TEST(VideoAddress, ExtractionTable) {
    const struct {
        std::string url;
        std::string id;
    } cases[] = {
        {"https://youtu.be/abcdefghijk", "abcdefghijk"},
        {"  https://www.youtube.com/watch?v=abcdefghijk&t=3  ", "abcdefghijk"},
        {"https://m.youtube.com/watch?feature=share&v=abcdefghijk", "abcdefghijk"},
        {"https://www.youtube.com/watch?av=abcdefghijk", ""},
        {"https://youtube.com/shorts/abcdefghijkl", "abcdefghijk"},
        {"https://youtube.com/shorts/abcdefghij", ""},
        {"https://youtube.com/embed/a_c-efghijk", "a_c-efghijk"},
        {"https://WWW.YOUTUBE.COM/watch?v=abcdefghijk", ""},
        {"https://www.youtube.com/watch?v=zzzzzzzzzzz and https://youtu.be/abcdefghijk", "abcdefghijk"},
        {"   ", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(extract_video_id(c.url), c.id) << c.url;
}

TEST(VideoProxy, AvatarBytesAreBoundedAndMustBeAPicture) {
    StandInBackend backend;
    ClientRig rig(backend.url());
    // Both arguments are trimmed and then form-encoded: the blank inside UC 1 becomes +, and the
    // plus in key+1 becomes %2B, as a bare + would be read back as a blank.
    const AvatarAnswer good = fetch_channel_avatar_bytes(rig.client, " UC 1 ", " key+1 ");
    ASSERT_TRUE(good.success) << good.data;
    EXPECT_EQ(good.content_type, "image/png");
    EXPECT_TRUE(good.data.starts_with("\x89PNG"));
    EXPECT_EQ(backend.requests_to("/functions/v1/youtube-channel-avatar").back().query, "channel_id=UC+1&v=key%2B1");
    EXPECT_EQ(fetch_channel_avatar_bytes(rig.client, "  ").data, "missing_channel_id");

    const std::string path = "/functions/v1/youtube-channel-avatar";
    // The declared type and the leading bytes are tested separately: PNG bytes sent as text/html
    // fail on the type, an html body sent as image/png on its bytes. The third has a correct PNG
    // signature but 3 MiB behind it, over the limit. The 404 passes its body on as the error.
    const struct {
        ScriptedAnswer answer;
        std::string error_part;
    } refused[] = {
        {{200, "\x89PNG\r\n\x1a\n rest", "text/html"}, "not an image"},
        {{200, "<html>", "image/png"}, "not a PNG"},
        {{200, "\x89PNG\r\n\x1a\n" + std::string(3 * 1024 * 1024, 'x'), "image/png"}, "larger than"},
        {{404, "youtube_channel_not_found", "text/plain"}, "youtube_channel_not_found"},
    };
    for (const auto& c : refused) {
        backend.script("GET", path, c.answer);
        const AvatarAnswer answer = fetch_channel_avatar_bytes(rig.client, "UC1");
        EXPECT_FALSE(answer.success);
        EXPECT_NE(answer.data.find(c.error_part), std::string::npos) << answer.data;
        EXPECT_EQ(answer.content_type, "");
    }
    // The length is given because the size field contains zero bytes: built from the bare literal,
    // the string would end after five characters, before WEBP. Sixteen is four each for RIFF, the
    // size, WEBP and "VP8 ".
    backend.script("GET", path, {200, std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), "image/webp"});
    EXPECT_TRUE(fetch_channel_avatar_bytes(rig.client, "UC1").success);
}

}  // namespace test_competition_endpoints
}  // namespace quelvar::competition
