// The application object's pre-launch checks over the demo install, in the environment that
// scripts/run.sh --demo gives the program: the shader patch and the shipped content pass, the
// demo's Steam is started from the demo's registry and found ready, and a Steam already running
// outside the demo is not taken for it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "core/build_paths.h"
#include "fixtures/app_sandbox.h"
#include "fixtures/demo_install.h"
#include "fixtures/fake_world.h"
#include "fixtures/test_paths.h"
#include "platform/child_process.h"
#include "platform/process_list.h"
#include "platform/url_opener.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace quelvar::testing::app;

bool lies_in(std::int64_t pid, const fs::path& root) {
    std::error_code ec;
    const std::string exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec).string();
    const std::string folder = fs::canonical(root, ec).string() + "/";
    return exe.starts_with(folder);
}

class DemoReadinessHub : public HubTest {
protected:
    void SetUp() override {
        if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
        demo = quelvar::testing::build_demo_install(
            root, {fs::path(quelvar::build_paths::source_dir()) / "assets", quelvar::test_paths::fake_world()});
        // What run.sh --demo sets, the game folder aside: the configuration takes that one.
        sandbox.env.set("XDG_DOCUMENTS_DIR", demo.documents.string());
        sandbox.env.set("QUELVAR_REGISTRY_FILE", demo.registry_file.string());
        sandbox.env.set("QUELVAR_TEST_PROCESS_ROOT", root.string());
        sandbox.env.set("QUELVAR_FAKE_SCENARIO", std::nullopt);
        sandbox.env.set("QUELVAR_TEST_TIME_SCALE", "0.25");
        sandbox.cfg.AC_PATH = demo.game;
        sandbox.cfg.MOD_DIR = demo.game / "apps" / "lua" / "Quelvar";
        sandbox.cfg.MOD_SETTINGS = sandbox.cfg.MOD_DIR / "settings.ini";
        sandbox.cfg.RESULTS_FILE = sandbox.cfg.MOD_DIR / "results.txt";
        sandbox.use_shipped_assets({"whitelist.csv", "whitelist_plus.csv"});
        sandbox.start_hub();
        quelvar::platform::set_url_opener([this](const std::string& url) {
            std::lock_guard lock(mutex);
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        sandbox.hub.reset();
        quelvar::platform::set_url_opener({});
        // The demo's Steam, started by the program, is asked to close as run.sh asks it.
        if (fs::exists(demo.steam_exe)) {
            auto shutdown = quelvar::platform::spawn_child(demo.steam_exe, {demo.steam_exe.string(), "-shutdown"}, root,
                                                           quelvar::platform::current_environment());
            if (shutdown) std::ignore = shutdown.process->wait_for(10s);
        }
        const auto demo_steam_gone = [] { return quelvar::platform::find_pids_by_exe_name("steam.exe").empty(); };
        EXPECT_TRUE(pump_until(demo_steam_gone, 10000));
        // One that did not listen is not left running past the test.
        for (const auto pid : quelvar::platform::find_pids_by_exe_name("steam.exe"))
            quelvar::platform::force_process_end(pid);
        pump_until(demo_steam_gone, 5000);
    }

    std::vector<std::string> urls() {
        std::lock_guard lock(mutex);
        return opened;
    }

    fs::path root = sandbox.box.root / "demo";
    quelvar::testing::DemoInstall demo;
    std::mutex mutex;
    std::vector<std::string> opened;
};

TEST_F(DemoReadinessHub, TheLaunchChecksAcceptTheDemoAndOnlyItsOwnSteam) {
    // A player's Steam, logged in, outside the demo.
    quelvar::testing::FakeWorld elsewhere;
    auto other_steam = elsewhere.start_steam();
    ASSERT_TRUE(elsewhere.wait_for_event("steam", "logged_in"));
    EXPECT_FALSE(app().is_process_running("steam.exe"));

    EXPECT_TRUE(app().ensure_non_steam_requirements(false));
    EXPECT_TRUE(app().collect_platform_requirement_issues().empty());
    app().load_whitelist_data();
    EXPECT_TRUE(app().scan_required_local_content("demo")) << app().build_missing_content_message();

    EXPECT_TRUE(app().ensure_steam_ready(20.0, 0.0));
    EXPECT_EQ(urls(), std::vector<std::string>{"steam://open/main"});
    EXPECT_TRUE(app().is_steam_ready());
    const auto steams = quelvar::platform::find_pids_by_exe_name("steam.exe");
    ASSERT_EQ(steams.size(), 1u);
    EXPECT_TRUE(lies_in(steams.front(), root));
    EXPECT_NE(steams.front(), other_steam->pid());
    EXPECT_FALSE(app().check_steam_uac_mismatch());
    EXPECT_FALSE(app().check_cm_uac_mismatch());
}

}  // namespace
