// Close requests and process waits with real processes: one request per distinct process, an
// exit code read from our own child, a gone process answered at once, and every way the
// Content Manager close before a launch ends.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "fixtures/log_capture.h"
#include "launch_support.h"
#include "services/session/close_requests.h"

namespace {

namespace fs = std::filesystem;
namespace session = quelvar::session;
using namespace std::chrono_literals;
using nlohmann::json;
using quelvar::testing::LogCapture;
using quelvar::testing::session::LaunchBox;

TEST(CloseRequests, EachDistinctProcessIsAskedOnce) {
    LaunchBox box;
    box.world.write_scenario({{"content_manager", {{"on_sigterm", {{"close_after_ms", 0}}}}}});
    EXPECT_EQ(session::_post_wm_close_to_pids({}), 0);

    auto cm = box.world.start_content_manager();
    ASSERT_TRUE(box.world.wait_for_event("content_manager", "start"));
    EXPECT_EQ(session::_post_wm_close_to_pids({cm->pid(), cm->pid()}), 1);
    EXPECT_EQ(cm->wait_for(3s), 0);
    EXPECT_EQ(box.world.events("content_manager", "closing").size(), 1u);
    // An id that no longer names a process is not counted.
    EXPECT_EQ(session::_post_wm_close_to_pids({cm->pid()}), 0);
}

TEST(ProcessWait, AnswersTheExitCodeOfOurGameAndZeroForOneThatIsGone) {
    LaunchBox box;
    box.scenario(json::array({{{"end", {{"after_ms", 200}, {"how", "exit"}, {"code", 6}}}}}));
    auto game = box.world.start_game();
    const auto finder = box.world.finder();
    EXPECT_EQ(session::_wait_for_process_exit(game->pid(), finder), 6);

    // Collected and gone: nothing to wait for, no time spent.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(session::_wait_for_process_exit(game->pid(), finder), 6);
    EXPECT_EQ(session::_wait_for_process_exit(0x3ffffff0, finder), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
}

struct CmCloseCase {
    const char* name;
    // For the 5 s wait: the whole of it where it must not be sat out, so that sitting it out
    // would cost seconds more than the close or the abandon looked for; a twentieth where it
    // must run out.
    const char* time_scale;
    bool running;
    json on_sigterm;
    bool pump_aborts;
    bool expected;
    std::vector<std::string> log_lines;     // each must be in the log
    std::vector<std::string> absent_lines;  // none may be
    bool still_running;
};

void PrintTo(const CmCloseCase& c, std::ostream* os) { *os << c.name; }

class ContentManagerClose : public ::testing::TestWithParam<CmCloseCase> {};

TEST_P(ContentManagerClose, AnswersWhetherItIsGone) {
    if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
    const CmCloseCase& c = GetParam();
    LaunchBox box(c.time_scale);
    box.world.write_scenario({{"content_manager", {{"on_sigterm", c.on_sigterm}}}});
    std::shared_ptr<quelvar::platform::ChildProcess> cm;
    if (c.running) {
        cm = box.world.start_content_manager();
        ASSERT_TRUE(box.world.wait_for_event("content_manager", "start"));
    }
    int pumps = 0;
    session::PumpEvents pump = [&](double seconds) {
        EXPECT_EQ(seconds, 0.05);
        ++pumps;
        std::this_thread::sleep_for(50ms);
        return !c.pump_aborts;
    };

    LogCapture log;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(session::close_external_content_manager(5.0, pump, box.world.finder()), c.expected);
    const auto spent = std::chrono::steady_clock::now() - started;
    // Half the 5 s: where it runs out, the wait is cut to a twentieth; elsewhere it must end
    // long before it runs out.
    EXPECT_LT(spent, 2500ms);

    auto lines = c.log_lines;
    if (c.running) {
        lines.push_back("[info] [DIRECT LAUNCHER] Content Manager detected (PIDs: [" + std::to_string(cm->pid()) +
                        "]). Sending graceful WM_CLOSE...");
    } else {
        EXPECT_EQ(log.text(), "");
        EXPECT_EQ(pumps, 0);
    }
    for (const auto& line : lines) EXPECT_TRUE(log.contains(line)) << line << "\n" << log.text();
    for (const auto& line : c.absent_lines) EXPECT_FALSE(log.contains(line)) << line;
    if (c.pump_aborts) {
        EXPECT_EQ(pumps, 1);
    }
    EXPECT_EQ(box.world.finder()("Content Manager.exe").size(), c.still_running ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Session, ContentManagerClose,
    ::testing::Values(CmCloseCase{"NotRunning", "1", false, json::object(), false, true, {}, {}, false},
                      CmCloseCase{"ClosesWhenAsked",
                                  "1",
                                  true,
                                  {{"close_after_ms", 100}},
                                  false,
                                  true,
                                  {"[info] [DIRECT LAUNCHER] Content Manager closed cleanly."},
                                  {"did not terminate"},
                                  false},
                      CmCloseCase{"IgnoresTheRequest",
                                  "0.05",
                                  true,
                                  "ignore",
                                  false,
                                  false,
                                  {"[warning] [DIRECT LAUNCHER] Content Manager did not terminate within 5.0s."},
                                  {"closed cleanly"},
                                  true},
                      CmCloseCase{"WindowClosingAbandonsTheWait",
                                  "1",
                                  true,
                                  "ignore",
                                  true,
                                  false,
                                  {"[warning] [DIRECT LAUNCHER] pump_events requested abort during CM close."},
                                  {"did not terminate"},
                                  true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
