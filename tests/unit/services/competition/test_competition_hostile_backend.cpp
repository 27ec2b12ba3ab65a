// A backend that answers without measure: endless, very long, a long error, a redirect. Every
// call stops reading at what the backend can legitimately send, says why in a line or two, and
// the next call on the same client goes through. The stand-in listens on 127.0.0.2, where the
// client keeps its full timeouts, so that a call is ended by its cap and not by the short
// timeout towards 127.0.0.1.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include "competition_test_support.h"
#include "core/values.h"
#include "services/competition/backend_calls.h"
#include "services/competition/video_proxy.h"

namespace quelvar::competition {
namespace test_competition_hostile_backend {

using testing::ClientRig;
using testing::ScriptedAnswer;
using testing::StandInBackend;

constexpr std::uint64_t kMegabyte = 1024 * 1024;
// What may be in flight on loopback beyond what the client keeps (both sockets' buffers and
// curl's own): far below the 100 MB and the endless answers the cases send.
constexpr std::uint64_t kInFlight = 32 * kMegabyte;
constexpr const char* kView = "/rest/v1/competition_leaderboard_view";
constexpr const char* kProbe = "/rest/v1/competition_settings";
constexpr const char* kValidate = "/functions/v1/youtube-validate-video";

struct Outcome {
    bool success = false;
    std::string error;
};

struct Call {
    const char* name;
    const char* method;
    const char* path;
    std::function<Outcome(const BackendClient&)> run;
};

Outcome of(const BackendAnswer& answer) { return {answer.success, answer.error}; }

const std::vector<Call>& every_call() {
    static const std::vector<Call> calls{
        {"leaderboard", "GET", kView, [](const BackendClient& c) { return of(fetch_competition_leaderboard(c)); }},
        {"lookup", "GET", kView,
         [](const BackendClient& c) {
             return of(fetch_competition_leaderboard_by_submission_ids(c, ordered_json::array({"a", "b"})));
         }},
        {"access", "POST", "/rest/v1/rpc/competition_check_user_access",
         [](const BackendClient& c) { return of(fetch_channel_status(c, "UCme")); }},
        {"submit", "POST", "/functions/v1/submit-competition-result",
         [](const BackendClient& c) { return of(submit_result_to_server(c, ordered_json{{"score", 1}})); }},
        {"report", "POST", "/functions/v1/submit-competition-report",
         [](const BackendClient& c) { return of(submit_report_to_server(c, "s1", "UCme", "cheating", "stage")); }},
        {"restore", "POST", "/functions/v1/submit-competition-restore-request",
         [](const BackendClient& c) { return of(submit_restore_request_to_server(c, "s1", "UCme")); }},
        {"restorable", "POST", "/rest/v1/rpc/fetch_channel_restorable_submissions",
         [](const BackendClient& c) { return of(fetch_restorable_submissions(c, "UCme")); }},
        {"rejected", "POST", "/rest/v1/rpc/fetch_channel_rejected_submissions",
         [](const BackendClient& c) { return of(fetch_rejected_submissions(c, "UCme")); }},
        {"strikes", "POST", "/rest/v1/rpc/fetch_channel_strikes",
         [](const BackendClient& c) { return of(fetch_strikes(c, "UCme")); }},
        {"validation", "POST", kValidate,
         [](const BackendClient& c) { return of(fetch_video_validation(c, "https://youtu.be/abcdefghijk")); }},
        {"availability", "POST", "/functions/v1/youtube-video-availability",
         [](const BackendClient& c) { return of(fetch_video_availability(c, "abcdefghijk", nullptr)); }},
        {"avatar", "GET", "/functions/v1/youtube-channel-avatar",
         [](const BackendClient& c) {
             const AvatarAnswer answer = fetch_channel_avatar_bytes(c, "UCme");
             return Outcome{answer.success, answer.success ? std::string() : answer.data};
         }},
    };
    return calls;
}

ScriptedAnswer endless_answer(int status = 200) {
    ScriptedAnswer answer{status, "["};
    answer.filler = R"({"id": "flood", "score": 1},)";
    answer.endless = true;
    return answer;
}

// A valid JSON array of about `megabytes`, its length told ahead.
ScriptedAnswer long_answer(std::uint64_t megabytes, int status = 200) {
    ScriptedAnswer answer{status, "["};
    answer.filler = R"({"id": "long", "youtube_channel_id": "UCx", "score": 1, "padding": "................"},)";
    answer.repeat = megabytes * kMegabyte / answer.filler.size();
    answer.tail = R"({"id": "last"}])";
    return answer;
}

std::size_t line_count(const std::string& text) { return 1 + std::count(text.begin(), text.end(), '\n'); }

class HostileBackend : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_GT(backend.port(), 0) << "no listener on 127.0.0.2"; }

    // Runs `call` against what is scripted, checks it ended well within its timeout and that
    // what the stand-in streamed stayed near the cap, then checks a plain call succeeds.
    Outcome run(const std::function<Outcome(const BackendClient&)>& call, const std::string& label) {
        const std::uint64_t before = backend.streamed_bytes();
        const auto start = std::chrono::steady_clock::now();
        Outcome outcome = call(rig.client);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The calls' own timeouts are 20 and 30 s; only a call read to its end comes near them.
        EXPECT_LT(seconds, 15.0) << label;
        EXPECT_LE(backend.streamed_bytes() - before, MAX_ANSWER_BYTES + kInFlight) << label;
        EXPECT_FALSE(values::to_lower(outcome.error).find("timed out") != std::string::npos) << label << ": " << outcome.error;
        backend.clear_scripts();
        const BackendAnswer later = fetch_competition_leaderboard(rig.client);
        EXPECT_TRUE(later.success) << label << ": the next call failed: " << later.error;
        return outcome;
    }

    StandInBackend backend{StandInBackend::DEFAULT_KEY, "127.0.0.2"};
    ClientRig rig{backend.url()};
};

TEST_F(HostileBackend, EveryCallStopsAnEndlessAnswerAtItsCap) {
    for (const Call& call : every_call()) {
        backend.script(call.method, call.path, endless_answer());
        const Outcome outcome = run(call.run, call.name);
        EXPECT_FALSE(outcome.success) << call.name;
        EXPECT_NE(outcome.error.find("answer too large"), std::string::npos) << call.name << ": " << outcome.error;
        EXPECT_EQ(line_count(outcome.error), 1u) << call.name;
    }
}

TEST_F(HostileBackend, LongAnswersErrorsAndRedirectsEndInALineOrTwo) {
    ScriptedAnswer redirect{302, ""};
    redirect.location = "https://elsewhere.example/rest/v1/competition_leaderboard_view";
    ScriptedAnswer many_lines{400, "first line of the error\nsecond line\n"};
    many_lines.filler = "one more line of a long error\n";
    many_lines.repeat = 2000;
    ScriptedAnswer long_error = long_answer(10, 500);
    long_error.chunked = true;
    // A full board of rows far wider than any real one: no cap may refuse it.
    ordered_json wide = {{"id", std::string(36, 'i')}, {"status", "accepted"}, {"score", 1},
                         {"youtube_channel_title", std::string(400, 't')}, {"video_title", std::string(1200, 'v')},
                         {"youtube_channel_thumbnail_url", "https://yt3.example/" + std::string(600, 'u')}};
    ScriptedAnswer full_board{200, "["};
    full_board.filler = wide.dump() + ",";
    full_board.repeat = LEADERBOARD_DEFAULT_LIMIT - 1;
    full_board.tail = wide.dump() + "]";
    const struct {
        const char* name;
        const char* path;
        ScriptedAnswer answer;
        bool success;
        std::vector<std::string> error_holds;  // what the error text holds, each
    } cases[] = {
        {"a full board of wide rows", kView, full_board, true, {}},
        {"100 MB leaderboard", kView, long_answer(100), false, {"answer too large"}},
        {"endless leaderboard in chunks", kView, endless_answer(), false, {"answer too large"}},
        // The probe's answer is cut and read as no maintenance, as any unreadable probe is.
        {"100 MB maintenance probe", kProbe, long_answer(100), true, {}},
        {"endless maintenance probe", kProbe, endless_answer(), true, {}},
        {"10 MB error", kView, long_error, false, {"HTTP Error 500", "answer too large"}},
        {"endless error", kView, endless_answer(503), false, {"server_maintenance"}},
        {"error of many lines", kView, many_lines, false, {"first line of the error\nsecond line"}},
        {"redirect", kView, redirect, false, {"redirect", "302", "https://elsewhere.example/"}},
        {"10 MB video function error", kValidate, long_error, false, {"HTTP Error 500", "answer too large"}},
        {"video function error of many lines", kValidate, many_lines, false, {"first line of the error\nsecond line"}},
        {"video function redirect", kValidate, redirect, false, {"redirect", "302"}},
    };
    for (const auto& c : cases) {
        backend.script(c.path == kProbe ? "GET" : (c.path == kView ? "GET" : "POST"), c.path, c.answer);
        const bool video = std::string(c.path) == kValidate;
        const Outcome outcome = run(
            [video](const BackendClient& client) {
                return video ? of(fetch_video_validation(client, "https://youtu.be/abcdefghijk"))
                             : of(fetch_competition_leaderboard(client));
            },
            c.name);
        EXPECT_EQ(outcome.success, c.success) << c.name << ": " << outcome.error;
        if (c.success) continue;
        for (const std::string& part : c.error_holds) {
            EXPECT_NE(outcome.error.find(part), std::string::npos) << c.name << ": " << outcome.error;
        }
        EXPECT_LE(line_count(outcome.error), 2u) << c.name << ": " << outcome.error;
        EXPECT_LE(outcome.error.size(), 400u) << c.name;
    }
}

}  // namespace test_competition_hostile_backend
}  // namespace quelvar::competition
