// The application's end of the AI-mod guard: its restore puts back what an isolation left
// disabled, and the restore at process exit belongs to the instance that holds the
// single-instance lock, so a second copy that is turned away leaves the first one's race alone.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fixtures/app_sandbox.h"
#include "fixtures/program_runs.h"
#include "services/ai_guard/isolation.h"
#include "fixtures/test_paths.h"

namespace {

namespace fs = std::filesystem;
namespace guard = quelvar::ai_guard;
using namespace quelvar::testing::app;
using namespace quelvar::testing::entry;
using quelvar::testing::ensure_qapplication;
using quelvar::testing::make_dir;
using quelvar::testing::read_file;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;

// An isolation as a race leaves it: SmartAI's manifest and script renamed, the marker naming them.
void plant_restorable_isolation(const fs::path& game, const fs::path& marker_path) {
    // This folder is the one mod_files looks in, so the two have to change together.
    const fs::path mod = make_dir(game / "apps/lua/SmartAI");
    // The two renamed files exist under their suffixed names alone, so a restore has to rename
    // them back to be seen. extra.lua is written under its plain name and left out of the marker,
    // and must come through untouched.
    write_file(mod / "manifest.ini.quelvar_disabled", "[ABOUT]\n");
    write_file(mod / "smartai.lua.quelvar_disabled", "ac.setAI()\n");
    write_file(mod / "extra.lua", "x\n");
    nlohmann::ordered_json files = nlohmann::ordered_json::array();
    // Each record pairs the full original path with the same path plus the suffix, such as
    // .../SmartAI/manifest.ini with .../SmartAI/manifest.ini.quelvar_disabled. The names must
    // match the files written above, or the marker would point at nothing.
    for (const char* name : {"manifest.ini", "smartai.lua"}) {
        files.push_back(
            {{"original", (mod / name).string()}, {"disabled", (mod / name).string() + ".quelvar_disabled"}});
    }
    // The nested braces under disabled_records make an array holding one object: the inner list of
    // key-value pairs becomes the object, the list around it the array.
    write_file(marker_path,
               nlohmann::ordered_json{
                   {"version", 2},
                   {"generation", "g-1"},
                   {"ac_root", game.string()},
                   {"csp_backup_path", nullptr},
                   {"disabled_records", {{{"mod_name", "SmartAI"}, {"renamed_files", files}, {"timestamp", 1.5}}}}}
                   .dump(2));
}

// Presence of five fixed names as one map, so that a single comparison with kIsolated or kRestored
// covers the whole mod. A file outside these names goes unnoticed.
std::map<std::string, bool> mod_files(const fs::path& game) {
    std::map<std::string, bool> out;
    for (const char* name : {"manifest.ini", "smartai.lua", "manifest.ini.quelvar_disabled",
                             "smartai.lua.quelvar_disabled", "extra.lua"}) {
        // Absent files are entered as false and not left out; the expected maps name them too.
        out[name] = fs::exists(game / "apps/lua/SmartAI" / name);
    }
    return out;
}

// State right after plant_restorable_isolation.
const std::map<std::string, bool> kIsolated = {{"manifest.ini", false},
                                               {"smartai.lua", false},
                                               {"manifest.ini.quelvar_disabled", true},
                                               {"smartai.lua.quelvar_disabled", true},
                                               {"extra.lua", true}};
// The four renamed entries are flipped against kIsolated, and extra.lua stays true in both.
const std::map<std::string, bool> kRestored = {{"manifest.ini", true},
                                               {"smartai.lua", true},
                                               {"manifest.ini.quelvar_disabled", false},
                                               {"smartai.lua.quelvar_disabled", false},
                                               {"extra.lua", true}};

TEST(AiGuardHub, RestorePutsBackWhatTheMarkerRecords) {
    ensure_qapplication();
    AppSandbox sandbox;
    sandbox.cfg.AC_PATH = sandbox.box.root / "game";
    HubHarness hub(sandbox.cfg);
    // Planted after the hub is up, so the restore seen below is the work of the explicit call and
    // not of the start.
    plant_restorable_isolation(sandbox.cfg.AC_PATH, guard::get_marker_file_path(sandbox.cfg));
    // Without this check a mod that was not isolated in the first place could pass for a restored
    // one.
    ASSERT_EQ(mod_files(sandbox.cfg.AC_PATH), kIsolated);

    EXPECT_EQ(hub.app().restore_conflicting_ai_mods(), std::vector<std::string>{"SmartAI"});
    EXPECT_EQ(mod_files(sandbox.cfg.AC_PATH), kRestored);
    // The marker has to go with the restore, since its records no longer describe the disk.
    EXPECT_FALSE(fs::exists(guard::get_marker_file_path(sandbox.cfg)));
}

TEST(AiGuardHubProgram, ASecondInstanceTurnedAwayLeavesTheFirstInstancesIsolation) {
    TempDir home;
    const fs::path game = make_dir(home / "games/assettocorsa");
    make_dir(game / "apps/lua/Quelvar");
    // The path is worked out from the same home that the child processes receive, so test and
    // program mean the same marker.
    const fs::path marker = guard::get_marker_file_path(program_config(home.path()));
    const auto env = program_env(home.path(), {"QUELVAR_AC_PATH=" + game.string(), "QUELVAR_AUTO_CLOSE_BOXES=1"});

    Child first = start({quelvar::test_paths::executable()}, env, home / "first.txt");
    const fs::path log = program_log(home.path());
    // Up past its start-up repair, which puts back what an earlier run left isolated.
    ASSERT_TRUE(eventually([&] {
        // This log line serves as the sign that the start-up repair is over. An isolation planted
        // earlier could be put back by the first instance itself.
        return slurp(log).find("Weather mode detected from AC configs: ") != std::string::npos;
    })) << first.output();
    // The first instance's race is under way.
    plant_restorable_isolation(game, marker);
    // Kept as text, so that even a rewrite of the marker with other content would show.
    const std::string marker_text = read_file(marker);

    // Same environment and same home as the first, which makes the two compete for one lock.
    Child second = start({quelvar::test_paths::executable()}, env, home / "second.txt");
    EXPECT_EQ(second.wait(20s), 0);
    EXPECT_NE(second.output().find("already running"), std::string::npos) << second.output();
    EXPECT_EQ(mod_files(game), kIsolated);
    EXPECT_EQ(read_file(marker), marker_text);
    EXPECT_TRUE(first.running());
    // The first instance has to be gone before the third starts, which would otherwise be turned
    // away like the second.
    first.kill();

    // An instance that runs and ends normally does put the race back.
    if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
    // The third run gets its own copy with the switch that lets the program end by itself; wait
    // would run into its limit otherwise.
    auto idle_env = env;
    idle_env.push_back("QUELVAR_EXIT_WHEN_IDLE=1");
    Child third = start({quelvar::test_paths::executable()}, idle_env, home / "third.txt");
    EXPECT_EQ(third.wait(60s), 0) << third.output();
    EXPECT_EQ(mod_files(game), kRestored);
    EXPECT_FALSE(fs::exists(marker));
}

}  // namespace
