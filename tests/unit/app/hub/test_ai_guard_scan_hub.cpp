// The start-up scan as the application runs it: the game folder's script apps are judged while the
// application object is built, and the verdicts land in the user registry of the user data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "fixtures/app_sandbox.h"

namespace {

using nlohmann::ordered_json;
using namespace quelvar::testing::app;
namespace fs = std::filesystem;
using quelvar::testing::read_file;
using quelvar::testing::write_file;

TEST(AiGuardScanHub, StartingTheApplicationRecordsTheGamesNewScriptApps) {
    AppSandbox sandbox;
    const fs::path lua = sandbox.overlay.parent_path();
    sandbox.cfg.AC_PATH = lua.parent_path().parent_path();
    write_file(sandbox.overlay / "quelvar.lua", "physics.teleportCarTo(2, ac.SpawnSet.Pits)\n");
    write_file(lua / "PitBot" / "pitbot.lua", "physics.teleportCarTo(2, ac.SpawnSet.Pits)\n");
    write_file(lua / "LapTimer" / "timer.lua", "ac.debug('lap', 1)\n");
    // Known to the shipped registry, so nothing of it is judged or recorded.
    sandbox.use_shipped_assets({"ai_mod_registry.json"});
    write_file(lua / "smartai" / "smart.lua", "ac.debug('x', 1)\n");
    const fs::path user_registry = sandbox.cfg.USER_DATA_DIR / "user_ai_mod_registry.json";
    LogCapture log;

    { HubHarness hub(sandbox.cfg); }

    ASSERT_TRUE(fs::exists(user_registry)) << log.text();
    const auto doc = ordered_json::parse(read_file(user_registry));
    EXPECT_EQ(doc["conflicting"]["PitBot"]["matched_apis"], ordered_json::parse(R"(["teleportCarTo"])"));
    EXPECT_EQ(doc["conflicting"].size(), 1u) << "the overlay's own folder is never recorded";
    EXPECT_EQ(doc["safe"], ordered_json::parse(R"(["LapTimer"])"));
    EXPECT_TRUE(log.contains("[AI SCANNER] Detected new conflicting AI mod: PitBot (apis: physics.teleportCarTo)"));

    // The next start has nothing new to judge and leaves the file as it is.
    const std::string recorded = read_file(user_registry);
    LogCapture second;
    { HubHarness hub(sandbox.cfg); }
    EXPECT_FALSE(second.contains("[AI SCANNER]")) << second.text();
    EXPECT_EQ(read_file(user_registry), recorded);
}

}  // namespace
