// A launched game that ends badly, with real processes: the crash monitor follows the launch
// (watching from before the start, attached to the game, handed the exit code the launcher's
// watcher read) and tells each kind of crash evidence from a game that was only left.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "launch_support.h"
#include "services/session/crash_monitor.h"
#include "services/session/direct_launcher.h"

namespace {

namespace fs = std::filesystem;
namespace session = quelvar::session;
using nlohmann::json;
using quelvar::testing::session::Calls;
using quelvar::testing::session::LaunchBox;

struct EvidenceCase {
    const char* name;
    json end;  // how the game's run ends
    bool crashed;
    std::string reason;    // the verdict's reason begins with this
    const char* evidence;  // the file that decided, in the logs folder; empty: none
};

void PrintTo(const EvidenceCase& c, std::ostream* os) { *os << c.name; }

class LaunchCrashEvidence : public ::testing::TestWithParam<EvidenceCase> {};

TEST_P(LaunchCrashEvidence, TheVerdictFollowsWhatTheGameLeft) {
    if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
    const EvidenceCase& c = GetParam();
    LaunchBox box("0.25");
    json end = c.end;
    end["after_ms"] = 300;
    box.scenario(json::array({{{"end", end}}}));
    const auto steam = box.world.start_steam();
    ASSERT_TRUE(box.world.wait_for_event("steam", "logged_in"));

    auto monitor = std::make_shared<session::CrashSessionMonitor>();
    monitor->start_monitoring(box.world.logs_dir());
    auto launcher = std::make_shared<session::DirectLauncher>(box.deps());
    auto calls = Calls::make();
    const auto outcome = launcher->launch_race_direct(
        box.context(), 10, {}, [monitor](std::int64_t pid) { monitor->attach_process(pid); },
        calls->on_exit(launcher, box));
    ASSERT_TRUE(outcome.ok) << outcome.error_code << outcome.error;

    const auto exit = calls->wait_exit();
    ASSERT_TRUE(exit);
    monitor->set_process_exit_code(exit->code);
    const session::CrashVerdict verdict = monitor->is_crash_detected();
    EXPECT_EQ(verdict.crashed, c.crashed) << verdict.reason;
    EXPECT_TRUE(verdict.reason.starts_with(c.reason)) << verdict.reason;
    if (*c.evidence) {
        EXPECT_EQ(verdict.evidence.parent_path(), box.world.logs_dir());
        EXPECT_TRUE(verdict.evidence.filename().string().starts_with(c.evidence)) << verdict.evidence;
    } else {
        EXPECT_TRUE(verdict.evidence.empty()) << verdict.evidence;
    }
    EXPECT_TRUE(box.world.zombies().empty());
}

const EvidenceCase kEvidenceCases[] = {
    {"Dump", {{"how", "crash"}, {"evidence", {"dump"}}}, true, "CSP crash dump created: dmp-", "dmp-"},
    {"CrashReport",
     {{"how", "crash"}, {"evidence", {"crash_txt"}}},
     true,
     "AC engine crash.txt generated or updated",
     "crash.txt"},
    {"GameLog",
     {{"how", "crash"}, {"evidence", {"log_text"}}},
     true,
     "Crash marker 'unhandled exception' found in log.txt",
     "log.txt"},
    {"ShaderPatchLog",
     {{"how", "crash"}, {"evidence", {"csp_log_text"}}},
     true,
     "Crash marker 'unhandled exception' found in custom_shaders_patch.log",
     "custom_shaders_patch.log"},
    {"SignalOnly", {{"how", "crash"}}, true, "acs.exe terminated with NTSTATUS exception: 0xc0000005", ""},
    {"LeftTheRace", {{"how", "exit"}, {"code", 0}}, false, "Normal process exit", ""},
    {"EndedWithACode", {{"how", "exit"}, {"code", 5}}, false, "Normal process exit", ""},
};

INSTANTIATE_TEST_SUITE_P(Session, LaunchCrashEvidence, ::testing::ValuesIn(kEvidenceCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
