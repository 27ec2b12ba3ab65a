// The start-up repair against a real game world: what an interrupted race left behind is put
// back, but never from under a game or a Content Manager that still runs.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fixtures/log_capture.h"
#include "fixtures/scoped_env.h"
#include "launch_support.h"
#include "services/session/preflight.h"

namespace {

namespace fs = std::filesystem;
namespace session = quelvar::session;
using nlohmann::json;
using quelvar::testing::describe_differences;
using quelvar::testing::FileSnapshot;
using quelvar::testing::LogCapture;
using quelvar::testing::make_dir;
using quelvar::testing::read_file;
using quelvar::testing::write_file;
using quelvar::testing::session::kPlayerAssists;
using quelvar::testing::session::LaunchBox;

constexpr const char* kPreflightRaceAssists = "[ASSISTS]\nABS=1\n";

enum class Running { nothing, game, content_manager };

struct PreflightCase {
    const char* name;
    Running running = Running::nothing;
    bool cfg_found = true;
    // The program's own wiring: no finder of the caller's, the running programs looked for
    // ahead (while the start's earlier steps run), the look narrowed to the sandbox.
    bool looked_ahead = false;
    std::function<void(const LaunchBox&)> setup = {};
    bool assists_restored = true;
    bool car_data_restored = true;
    std::vector<std::string> log_lines = {};
    std::function<void(const LaunchBox&, const FileSnapshot& before)> check = {};
};

void PrintTo(const PreflightCase& c, std::ostream* os) { *os << c.name; }

class Preflight : public ::testing::TestWithParam<PreflightCase> {};

// Content Manager's set-aside data of one car, as an interrupted race leaves it.
fs::path leave_car_data_backup(const LaunchBox& box) {
    const fs::path car = make_dir(box.world.game_folder() / "content/cars/ks_leftover");
    write_file(car / "data.acd", "modified by Content Manager");
    write_file(car / "data.acd~cm_bak_ep", "original data");
    return car;
}

// What an interrupted race leaves: the assists backup beside the race's assists, a car whose
// data Content Manager set aside, and an isolated AI app.
TEST_P(Preflight, RepairsWhatAnInterruptedRaceLeft) {
    const PreflightCase& c = GetParam();
    LaunchBox box;
    box.world.write_scenario({{"game", {{"runs", json::array({json::object()})}}}});
    const fs::path cfg = box.world.cfg_dir();
    write_file(cfg / "assists.ini.qv_backup", kPlayerAssists);
    write_file(cfg / "assists.ini", kPreflightRaceAssists);
    const fs::path car = leave_car_data_backup(box);
    const auto isolation =
        quelvar::ai_guard::isolate_conflicting_ai_mods(box.world.game_folder(), cfg.string(), box.guard);
    ASSERT_FALSE(isolation.generation().empty());
    ASSERT_FALSE(box.smart_ai_loaded());
    if (c.setup) c.setup(box);

    std::shared_ptr<quelvar::platform::ChildProcess> other;
    if (c.running == Running::game) {
        other = box.world.start_game();
        ASSERT_TRUE(box.world.wait_for_event("game", "lua_apps"));
    } else if (c.running == Running::content_manager) {
        other = box.world.start_content_manager();
        ASSERT_TRUE(box.world.wait_for_event("content_manager", "start"));
    }
    auto deps = box.deps();
    if (!c.cfg_found) deps.find_cfg_dir = [] { return std::optional<fs::path>(); };
    quelvar::testing::ScopedEnv narrowed;
    if (c.looked_ahead) {
        if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "only a test build narrows the look to its sandbox";
        deps.find_pids = {};
        narrowed.set("QUELVAR_TEST_PROCESS_ROOT", box.world.root().string());
        session::scan_preflight_processes_ahead();
    }
    const FileSnapshot before = box.world.snapshot_files();

    LogCapture log;
    session::preflight_recovery({}, {}, deps);

    EXPECT_EQ(box.assists(), c.assists_restored ? kPlayerAssists : kPreflightRaceAssists);
    EXPECT_EQ(box.backup_exists(), !c.assists_restored);
    EXPECT_EQ(read_file(car / "data.acd"), c.car_data_restored ? "original data" : "modified by Content Manager");
    EXPECT_EQ(fs::exists(car / "data.acd~cm_bak_ep"), !c.car_data_restored);
    // The AI apps come back whatever runs.
    EXPECT_TRUE(box.smart_ai_loaded());
    for (const auto& line : c.log_lines) EXPECT_TRUE(log.contains(line)) << line << "\n" << log.text();
    if (c.check) c.check(box, before);
}

const std::string kLingering =
    "[warning] [DIRECT LAUNCHER] Found lingering assists backup with no acs.exe running; restoring...";

const PreflightCase kPreflightCases[] = {
    {.name = "NothingRuns",
     .setup = [](const LaunchBox& box) { fs::remove(box.world.cfg_dir() / "extension" / "general.ini"); },
     .log_lines = {kLingering},
     .check =
         [](const LaunchBox& box, const FileSnapshot&) {
             EXPECT_EQ(read_file(box.world.cfg_dir() / "extension" / "general.ini"),
                       "[PHYSICS_EXPERIMENTS]\r\nEXTENDED_PHYSICS=1\r\n");
         }},
    {.name = "TheGameStillRuns", .running = Running::game, .assists_restored = false, .car_data_restored = false},
    {.name = "ContentManagerStillRuns",
     .running = Running::content_manager,
     .car_data_restored = false,
     .log_lines = {kLingering}},
    {.name = "TheGameRunsAsTheProgramsAreLookedForAhead",
     .running = Running::game,
     .looked_ahead = true,
     .assists_restored = false,
     .car_data_restored = false,
     .log_lines = {"[info] [DIRECT LAUNCHER] Content Manager or acs.exe is running; car data backups left alone."}},
    {.name = "ContentManagerRunsAsTheProgramsAreLookedForAhead",
     .running = Running::content_manager,
     .looked_ahead = true,
     .car_data_restored = false,
     .log_lines = {kLingering}},
    {.name = "NothingRunsAsTheProgramsAreLookedForAhead", .looked_ahead = true, .log_lines = {kLingering}},
    {.name = "NoConfigurationFolder",
     .cfg_found = false,
     .setup = [](const LaunchBox& box) { fs::remove(box.world.cfg_dir() / "extension" / "general.ini"); },
     .assists_restored = false,
     .check = [](const LaunchBox& box,
                 const FileSnapshot&) { EXPECT_FALSE(fs::exists(box.world.cfg_dir() / "extension" / "general.ini")); }},
    {.name = "SwitchCannotBeSet",
     .setup =
         [](const LaunchBox& box) {
             const fs::path general = box.world.cfg_dir() / "extension" / "general.ini";
             fs::remove(general);
             make_dir(general);
         },
     .log_lines = {"[warning] [DIRECT LAUNCHER] Pre-flight failed to configure extended physics: ", kLingering}},
};

INSTANTIATE_TEST_SUITE_P(Session, Preflight, ::testing::ValuesIn(kPreflightCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The program's own wiring, narrowed to one sandbox whose game is scripted to keep running.
struct AheadBox {
    AheadBox() {
        box.world.write_scenario({{"game", {{"runs", json::array({json::object()})}}}});
        deps.find_pids = {};
    }
    LaunchBox box;
    quelvar::session::LauncherDeps deps = box.deps();
    quelvar::testing::ScopedEnv narrowed{{"QUELVAR_TEST_PROCESS_ROOT", box.world.root().string()}};
};

// A look taken ahead is as old as the start: a later repair (a second start of the window in
// the same process) must look again and find the game that started since.
TEST(PreflightFault, ALookAheadAnswersOneRepairOnly) {
    if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "only a test build narrows the look to its sandbox";
    AheadBox ahead;
    const fs::path car = leave_car_data_backup(ahead.box);
    session::scan_preflight_processes_ahead();
    session::preflight_recovery({}, {}, ahead.deps);
    ASSERT_EQ(read_file(car / "data.acd"), "original data");

    leave_car_data_backup(ahead.box);
    const auto game = ahead.box.world.start_game();
    ASSERT_TRUE(ahead.box.world.wait_for_event("game", "lua_apps"));
    session::preflight_recovery({}, {}, ahead.deps);
    EXPECT_EQ(read_file(car / "data.acd"), "modified by Content Manager");
    EXPECT_TRUE(fs::exists(car / "data.acd~cm_bak_ep"));
}

// A look narrowed to another folder (here one where nothing runs) is no answer for this one.
TEST(PreflightFault, ALookAheadUnderAnotherNarrowingIsNotTaken) {
    if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "only a test build narrows the look to its sandbox";
    AheadBox ahead;
    const fs::path car = leave_car_data_backup(ahead.box);
    const auto game = ahead.box.world.start_game();
    ASSERT_TRUE(ahead.box.world.wait_for_event("game", "lua_apps"));
    {
        const quelvar::testing::TempDir elsewhere;
        quelvar::testing::ScopedEnv other{{"QUELVAR_TEST_PROCESS_ROOT", elsewhere.path().string()}};
        session::scan_preflight_processes_ahead();
    }
    session::preflight_recovery({}, {}, ahead.deps);
    EXPECT_EQ(read_file(car / "data.acd"), "modified by Content Manager");
    EXPECT_TRUE(fs::exists(car / "data.acd~cm_bak_ep"));
}

}  // namespace
