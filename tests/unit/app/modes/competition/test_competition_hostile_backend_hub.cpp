// The public leaderboard on a real hub against a backend that answers without measure: each
// load fails with a short line in the log, and the next load against a sane backend shows the
// board. The stand-in listens on 127.0.0.2, where the client keeps its full timeouts.
#include <gtest/gtest.h>

#include "config/competition_gate.h"
#include "fixtures/app_sandbox.h"
#include "unit/services/competition/competition_test_support.h"

namespace test_competition_hostile_backend_hub {

using nlohmann::ordered_json;
using namespace quelvar::testing::app;
using quelvar::testing::ClientRig;
using quelvar::testing::ScriptedAnswer;
using quelvar::testing::StandInBackend;
using namespace quelvar::testing::backend_paths;

constexpr std::uint64_t kMegabyte = 1024 * 1024;
// No answer is kept past 4 MB; what else may be in flight on loopback stays well below 32 MB.
constexpr std::uint64_t kMostStreamed = 36 * kMegabyte;
// Matched at the start of a log text and then cut off, so the trailing space is part of the match
// and the remainder starts directly with the reason.
constexpr const char* kFailedLine = "Competition leaderboard load failed: ";

// Joins a hub, a client and a scriptable backend. The test scripts an answer, runs load(), then
// reads the outcome back from the log, the status text and the app's records.
class HostileBackendHub : public HubTest {
protected:
    void SetUp() override {
        // A fatal assertion in SetUp keeps the test body from running, so a missing listener shows
        // up as this message and not as a string of failed loads.
        ASSERT_GT(backend.port(), 0) << "no listener on 127.0.0.2";
        quelvar::config::override_competition_enabled_for_test(true);
        sandbox.use_shipped_assets({"balance_settings.json"});
        sandbox.start_hub();
        // The client can be put in place only once the hub runs, because app() belongs to the
        // started hub. From here on the loads go to the address rig was built with.
        app().competition.competition_backend_client = rig.client;
        app().install_competition_bridge_record_source();
        app().competition.competition_spin_mode = "joker";
    }
    // The override outlives a single fixture object, so it is lifted here; otherwise later tests
    // in the same process would inherit the enabled competition.
    void TearDown() override { quelvar::config::override_competition_enabled_for_test(std::nullopt); }

    // A forced load, past the cache's minute and the hold-back of a forced load.
    void load() {
        rig.clock.advance(120);
        app().refresh_competition_leaderboard(true);
        // The refresh finishes asynchronously, so the loop is pumped until the in-progress flag
        // drops. A fatal assertion leaves only load(), not the test that called it.
        ASSERT_TRUE(pump_until([this] { return !app().competition.competition_refresh_in_progress; }));
    }
    std::string status() { return app().competition.competition_leaderboard_status.get(); }
    std::string loaded_one() { return app().tr("competition_leaderboard_loaded", {{"count", "1"}}); }
    // Keeps the order of the log, which lets the test take back() as the newest failure.
    // "Competition leaderboard load failed: answer too large" is returned as "answer too large".
    std::vector<std::string> failed_lines() const {
        std::vector<std::string> found;
        for (const std::string& text : log.texts()) {
            if (text.starts_with(kFailedLine)) found.push_back(text.substr(std::string(kFailedLine).size()));
        }
        return found;
    }

    // Declaration order matters: rig's initializer calls backend.url(), so backend has to be
    // constructed first. Destruction runs the other way, with workers_settled going first and the
    // backend last.
    StandInBackend backend{StandInBackend::DEFAULT_KEY, "127.0.0.2"};
    ClientRig rig{backend.url()};
    LogCapture log;
    quelvar::testing::WorkersSettled workers_settled;
};

TEST_F(HostileBackendHub, EachHostileAnswerFailsInALineAndTheNextLoadShowsTheBoard) {
    // One accepted row is enough to tell a good load from a failed one: it gives the status its
    // count of 1 and the board its single record.
    backend.add_accepted_row({{"preset_id", "pro"}, {"mode_id", "joker"}, {"score", 30}, {"restarts", 0},
                              {"time_seconds", 600.0}, {"youtube_channel_id", "UCa"},
                              {"youtube_channel_title", "UCa title"}, {"video_url", "https://youtu.be/abcdefghijk"},
                              {"public_avatar_source", "local_avatar"}});
    ScriptedAnswer endless{200, "["};
    endless.filler = R"({"id": "flood", "score": 1},)";
    endless.endless = true;
    ScriptedAnswer long_error{500, "{\"message\": \"first\"}\n"};
    long_error.filler = "a long error goes on\n";
    // The filler is 21 bytes long, so the division gives 10485760 / 21 = 499321 repeats, 19 bytes
    // short of a full 10 MB.
    long_error.repeat = 10 * kMegabyte / long_error.filler.size();
    long_error.chunked = true;
    ScriptedAnswer redirect{307, ""};
    redirect.location = "https://elsewhere.example/board";
    const struct {
        const char* name;
        ScriptedAnswer answer;
        const char* logged;
    } cases[] = {
        {"endless", endless, "answer too large"},
        {"10 MB error", long_error, "HTTP Error 500"},
        {"redirect", redirect, "redirect not followed: the backend answered 307"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend.script("GET", kView, c.answer);
        // The byte counter runs on over the cases, so the reading taken here is subtracted after
        // the load to get what this answer alone sent.
        const std::uint64_t before = backend.streamed_bytes();
        const std::size_t lines_before = failed_lines().size();
        load();
        EXPECT_LE(backend.streamed_bytes() - before, kMostStreamed);
        const auto lines = failed_lines();
        // Exactly one new line is expected, neither silence nor a line per retry. It has to be
        // fatal, since back() on an empty vector is undefined.
        ASSERT_EQ(lines.size(), lines_before + 1);
        EXPECT_NE(lines.back().find(c.logged), std::string::npos) << lines.back().substr(0, 400);
        // The bound covers the reason without its prefix. It matters most for the 10 MB error,
        // whose body must not spill into the log.
        EXPECT_LE(lines.back().size(), 400u);
        // From the second case on, the status still showed the loaded board from the case before,
        // so this also proves that the failure replaced that text.
        EXPECT_NE(status(), loaded_one());

        // Without the script the backend answers with its own row again, and the same client must
        // recover without a restart.
        backend.clear_scripts();
        load();
        EXPECT_EQ(status(), loaded_one());
        ASSERT_EQ(app().competition.competition_public_records.size(), 1u);
        EXPECT_EQ(app().competition.competition_public_records[0]["youtube_channel_id"], "UCa");
    }
}

}  // namespace test_competition_hostile_backend_hub
