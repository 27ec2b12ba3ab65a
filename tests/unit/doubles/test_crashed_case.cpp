// A case that crashes under ctest is reported failed, not waited for. ctest reads a case's output
// through a pipe until every process holding it has let go: a stand-in the case started, or the
// Steam the program under test started for it, must hold none of it once the case is gone. So
// the test's stand-ins end with the case, and the program starts Steam apart from itself, on
// none of its output; the demo's Steam, started by the program as a player's Steam is, still
// outlives the program.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/hub/steam_readiness.h"
#include "fixtures/fake_world.h"
#include "fixtures/program_runs.h"
#include "fixtures/scoped_env.h"
#include "fixtures/temp_dir.h"
#include "fixtures/test_paths.h"
#include "platform/child_process.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/url_opener.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace platform = quelvar::platform;
namespace entry = quelvar::testing::entry;
using namespace std::chrono_literals;
using quelvar::testing::FakeGameSite;
using quelvar::testing::FakeWorld;
using quelvar::testing::read_file;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;

constexpr const char* kCrashingCase = "StandInFault.DISABLED_StartsSteamThenCrashes";
// The folder the crashing case works in, laid out by the case that has ctest run it: a demo
// under demo/, else a fake world under world/. The crashing case writes its process id to
// "crashing" just before it crashes.
constexpr const char* kCaseRootVariable = "QUELVAR_CRASHING_CASE_ROOT";

FakeGameSite demo_site(const fs::path& root) {
    const fs::path demo = root / "demo";
    const fs::path game = demo / "steamapps" / "common" / "assettocorsa";
    return {demo, game, demo / "Documents" / "Assetto Corsa" / "cfg", demo / ".qv_fake" / "journal.jsonl",
            game / ".qv_fake"};
}

// Where each process of the site has its standard output and error, one line each.
std::string standard_streams(const FakeGameSite& site) {
    std::ostringstream out;
    for (const auto pid : site.leftover_processes()) {
        const fs::path proc = "/proc/" + std::to_string(pid);
        std::error_code ec;
        out << pid << " " << fs::read_symlink(proc / "exe", ec).filename().string() << ":";
        for (const char* fd : {"1", "2"}) out << " " << fd << " -> " << fs::read_symlink(proc / "fd" / fd, ec).string();
        out << "\n";
    }
    return out.str();
}

bool has_ended(std::int64_t pid) { return platform::wait_for_exit(pid, 0ms) != platform::WaitOutcome::timed_out; }

// Ends what still runs of a site when the case leaves, a failed one too.
struct SiteEnder {
    const FakeGameSite& site;
    ~SiteEnder() {
        for (const auto pid : site.leftover_processes()) platform::force_process_end(pid);
    }
};

TEST(StandInFault, ACrashedCaseIsReportedFailedWhateverSteamItLeftRunning) {
    struct Case {
        const char* name;
        bool demo;
    };
    const Case cases[] = {
        // A launch test's world: Content Manager started by the test, Steam by the program, the
        // game by Steam.
        {"over the fake world", false},
        // The demo as scripts/run.sh starts the program: its Steam is a player's.
        {"over the demo", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path root = dir / "case";
        std::optional<FakeWorld> world;
        FakeGameSite site;
        const SiteEnder ender{site};
        if (c.demo) {
            entry::Child writer = entry::start({quelvar::test_paths::demo_game(), (root / "demo").string()},
                                               entry::program_env(dir.path()), dir / "demo-output.txt");
            ASSERT_EQ(writer.wait(60s), 0) << writer.output();
            site = demo_site(root);
        } else {
            world.emplace(root / "world");
            site = world->site();
        }
        // One entry, limited as CI limits its tests.
        const fs::path program = platform::running_executable();
        write_file(dir / "ctest" / "CTestTestfile.cmake",
                   "add_test(crashing_case [==[" + program.string() + "]==] [==[--gtest_filter=" + kCrashingCase +
                       "]==] --gtest_also_run_disabled_tests)\n"
                       "set_tests_properties(crashing_case PROPERTIES TIMEOUT 600 ENVIRONMENT [==[" +
                       kCaseRootVariable + "=" + root.string() + "]==])\n");
        // A ctest of its own, as CI starts one: nothing in its environment names a test's process
        // for the stand-ins to end with, so the crashing case names itself.
        std::vector<std::string> env;
        for (char** variable = environ; *variable; ++variable) {
            if (!std::string_view(*variable).starts_with("QUELVAR_FAKE_ENDS_WITH=")) env.emplace_back(*variable);
        }
        entry::Child ctest = entry::start(
            {quelvar::test_paths::ctest_command(), "--test-dir", (dir / "ctest").string(), "--output-on-failure"}, env,
            dir / "ctest-output.txt");

        ASSERT_TRUE(entry::eventually([&] { return fs::exists(root / "crashing") || !ctest.running(); }, 120s))
            << ctest.output();
        ASSERT_TRUE(fs::exists(root / "crashing")) << "the case ended before its crash:\n" << ctest.output();
        const std::int64_t crashed = std::stoll(read_file(root / "crashing"));
        ASSERT_TRUE(entry::eventually([&] { return has_ended(crashed); }, 30s)) << "the case did not crash";
        // Once the case is gone nothing holds its output: ctest reports at once.
        const bool reported = entry::eventually([&] { return !ctest.running(); }, 60s);
        EXPECT_TRUE(reported) << "ctest still waits for the crashed case; its processes left:\n"
                              << standard_streams(site);
        // The program is gone and the demo's Steam runs on, as a player's Steam does.
        if (c.demo) {
            EXPECT_EQ(site.finder()("steam.exe").size(), 1u) << "the demo's Steam ended with the program";
        }
        // Let go, ctest reports what it saw of the case.
        if (!reported) {
            for (const auto pid : site.leftover_processes()) platform::force_process_end(pid);
        }
        const int status = ctest.wait(60s);
        const std::string output = ctest.output();
        EXPECT_NE(status, 0) << output;
        EXPECT_NE(output.find("***Exception: SegFault"), std::string::npos) << output;
        EXPECT_EQ(output.find("***Timeout"), std::string::npos) << output;

        if (c.demo) {
            // Asked to close as run.sh asks it.
            const fs::path steam = root / "demo" / "steam.exe";
            auto shutdown = platform::spawn_child(steam, {steam.string(), "-shutdown"}, root / "demo",
                                                  platform::current_environment());
            ASSERT_TRUE(shutdown) << shutdown.error;
            std::ignore = shutdown.process->wait_for(10s);
            EXPECT_TRUE(entry::eventually([&] { return site.leftover_processes().empty(); }, 30s))
                << standard_streams(site);
        } else {
            // The test's stand-ins ended with it, each for that reason.
            EXPECT_TRUE(entry::eventually([&] { return site.leftover_processes().empty(); }, 30s))
                << standard_streams(site);
            for (const char* role : {"steam", "content_manager", "game"}) {
                SCOPED_TRACE(role);
                const auto started = site.events(role, "start");
                EXPECT_EQ(started.size(), 1u);
                std::set<std::int64_t> ended;
                for (const auto& fact : site.events(role, "ended_with")) ended.insert(fact.value("pid", 0LL));
                for (const auto& fact : started) EXPECT_EQ(ended.count(fact.value("pid", 0LL)), 1u) << fact.dump();
            }
        }
    }
}

// Run only by the case above, through ctest: starts Steam the way the program does (and, over
// the fake world, the stand-ins a launch test starts), then crashes, its fixtures' ends unrun.
TEST(StandInFault, DISABLED_StartsSteamThenCrashes) {
    const char* named = std::getenv(kCaseRootVariable);
    ASSERT_NE(named, nullptr) << "run by StandInFault.ACrashedCaseIsReportedFailedWhateverSteamItLeftRunning";
    const fs::path root = named;
    quelvar::testing::ScopedEnv env;
    // A desktop that does not know Steam's address: the program starts Steam's executable.
    platform::set_url_opener([](const std::string&) { return false; });
    std::optional<FakeWorld> world;
    quelvar::app::SteamProbe probe;
    if (fs::exists(root / "demo")) {
        const FakeGameSite site = demo_site(root);
        // As scripts/run.sh starts the program: nothing asks its Steam to end with it.
        env.set("QUELVAR_FAKE_ENDS_WITH", std::nullopt);
        env.set("QUELVAR_FAKE_SCENARIO", std::nullopt);
        env.set("QUELVAR_REGISTRY_FILE", (site.root / "registry.json").string());
        probe = {site.finder(), site.root / "registry.json"};
    } else {
        world.emplace(root / "world");
        for (const auto& [name, value] : world->variables()) env.set(name, value);
        ASSERT_TRUE(platform::write_registry_value("HKCU\\Software\\Valve\\Steam", "SteamExe",
                                                   world->steam_exe().string(), world->registry_file()));
        world->start_content_manager();
        probe = {world->finder(), world->registry_file()};
    }
    ASSERT_TRUE(quelvar::app::steam_readiness::ensure_steam_ready(probe, 120.0, 0.0));
    if (world) {
        // A game Steam launched, running as a race's does.
        world->start_steam({"-applaunch", "244210"});
        ASSERT_TRUE(world->wait_for_event("game", "start", 1, 60s));
        ASSERT_TRUE(world->wait_for_event("content_manager", "start", 1, 60s));
    }
    // Whole or not at all: the case outside reads it as soon as it is there.
    write_file(root / "crashing.part", std::to_string(::getpid()));
    fs::rename(root / "crashing.part", root / "crashing");
    std::signal(SIGSEGV, SIG_DFL);
    std::raise(SIGSEGV);
}

}  // namespace
