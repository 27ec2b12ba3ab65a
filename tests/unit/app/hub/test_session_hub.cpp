// The hub's side of the game session: the start-up repair runs while the application object
// is built, and the shutdown's race questions reach the direct launcher the hub holds, wired to
// the configured game folder and AI-mod guard.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "fixtures/app_sandbox.h"
#include "services/ai_guard/isolation.h"
#include "unit/services/session/launch_support.h"

namespace {

namespace fs = std::filesystem;
namespace guard = quelvar::ai_guard;
namespace session = quelvar::session;
using namespace quelvar::testing::app;
using nlohmann::json;
using quelvar::testing::ensure_qapplication;
using quelvar::testing::make_dir;
using quelvar::testing::read_file;
using quelvar::testing::write_file;
using quelvar::testing::session::kPlayerAssists;

TEST(SessionHub, ConstructionRepairsWhatAnInterruptedRaceLeft) {
    ensure_qapplication();
    AppSandbox sandbox;
    sandbox.cfg.AC_PATH = sandbox.box.root / "game";
    const fs::path cfg = sandbox.box.home / "Documents" / "Assetto Corsa" / "cfg";
    write_file(cfg / "race.ini", "[RACE]\n");
    const fs::path mod = make_dir(sandbox.cfg.AC_PATH / "apps/lua/SmartAI");
    write_file(mod / "manifest.ini", "[ABOUT]\n");
    write_file(mod / "SmartAI.lua", "physics.teleportCarTo(1, ac.SpawnSet.Pits)\n");
    const auto isolation =
        guard::isolate_conflicting_ai_mods(sandbox.cfg.AC_PATH, cfg.string(), guard::guard_context(sandbox.cfg));
    ASSERT_FALSE(isolation.generation().empty());
    ASSERT_FALSE(fs::exists(mod / "manifest.ini"));

    HubHarness hub(sandbox.cfg);
    EXPECT_TRUE(fs::exists(mod / "manifest.ini"));
    EXPECT_TRUE(fs::exists(mod / "SmartAI.lua"));
    EXPECT_FALSE(fs::exists(guard::get_marker_file_path(sandbox.cfg)));
    EXPECT_EQ(read_file(cfg / "extension" / "general.ini"), "[PHYSICS_EXPERIMENTS]\r\nEXTENDED_PHYSICS=1\r\n");
    EXPECT_FALSE(hub.app().is_race_active());
}

TEST(SessionHub, ShutdownEndsTheTrackedRaceAndLaterRestoresFromItsFolders) {
    if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
    ensure_qapplication();
    AppSandbox sandbox;
    const LaunchBox& box = sandbox.world();
    box.scenario(json::array({json::object()}));
    auto steam = box.world.start_steam();
    ASSERT_TRUE(box.world.wait_for_event("steam", "logged_in"));
    HubHarness hub(sandbox.cfg);
    EXPECT_FALSE(hub.app().is_race_active());

    // The hub's own wiring, narrowed to this sandbox's processes and folders.
    session::LauncherDeps deps = hub.app().session_launcher_deps();
    EXPECT_EQ(deps.guard.marker_path, guard::get_marker_file_path(sandbox.cfg));
    EXPECT_EQ(deps.configured_ac_path(), box.world.game_folder());
    hub.app().game_session.launcher = session::DirectLauncher(box.narrowed(deps));

    const auto outcome = hub.app().game_session.launcher.launch_race_direct(box.context(), 10);
    ASSERT_TRUE(outcome.ok) << outcome.error_code << outcome.error;
    EXPECT_TRUE(hub.app().is_race_active());
    EXPECT_FALSE(box.smart_ai_loaded());
    // The shutdown's own restore does not undo the running race's isolation.
    EXPECT_TRUE(hub.app().restore_conflicting_ai_mods().empty());
    EXPECT_FALSE(box.smart_ai_loaded());

    hub.app().terminate_active_race();
    EXPECT_FALSE(hub.app().is_race_active());
    EXPECT_EQ(box.assists(), kPlayerAssists);
    EXPECT_TRUE(box.smart_ai_loaded());
    EXPECT_TRUE(pump_until([&] { return box.games().empty(); }));

    // Nothing tracked any more: a backup left behind is put back from the last race's folder.
    write_file(box.world.cfg_dir() / "assists.ini.qv_backup", kPlayerAssists);
    write_file(box.world.cfg_dir() / "assists.ini", "[ASSISTS]\nABS=1\n");
    hub.app().terminate_active_race();
    EXPECT_EQ(box.assists(), kPlayerAssists);
    EXPECT_FALSE(box.backup_exists());
}

}  // namespace
