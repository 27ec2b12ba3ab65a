// The program as a user starts it: the first run writes the start line and where it found the
// game into its log, refuses a data folder name that would lead elsewhere, and can be told to end
// by itself once it is up (how its start-up time is measured).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "fixtures/program_runs.h"
#include "fixtures/temp_dir.h"
#include "fixtures/test_paths.h"

namespace fs = std::filesystem;
using namespace quelvar::testing::entry;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;

namespace {

// Starts the program with `extra` environment, waits until its log holds `wanted`, stops it.
std::string run_until_logged(const TempDir& home, const std::vector<std::string>& extra, const std::string& wanted) {
    Child program = start({quelvar::test_paths::executable()}, program_env(home.path(), extra), home / "output.txt");
    const fs::path log = program_log(home.path());
    const bool seen = eventually([&] { return slurp(log).find(wanted) != std::string::npos; });
    EXPECT_TRUE(seen) << "log:\n" << slurp(log) << "\noutput:\n" << program.output();
    EXPECT_TRUE(program.running()) << "the program ended instead of showing its window";
    program.kill();
    return slurp(log);
}

TEST(ProgramStart, FirstRunWritesItsLogIntoTheUserDataFolder) {
    TempDir home;
    const std::string log = run_until_logged(home, {}, "Starting Quelvar");
    EXPECT_EQ(log.rfind("[", 0), 0u);
    EXPECT_NE(log.find("] [INFO] [quelvar]: Starting Quelvar v0.9.5 (frozen="), std::string::npos);
    EXPECT_TRUE(fs::exists(home / ".local/share/Quelvar/logs/quelvar.log"));
}

TEST(ProgramStart, GameFolderFromEnvironmentIsReported) {
    TempDir home;
    fs::create_directories(home / "games/assettocorsa/apps/lua/Quelvar");
    const std::string log =
        run_until_logged(home, {"QUELVAR_AC_PATH=" + (home / "games/assettocorsa").string()}, "Overlay folder:");
    EXPECT_NE(log.find("Game folder: " + (home / "games/assettocorsa").string()), std::string::npos);
    EXPECT_NE(log.find("Overlay folder: " + (home / "games/assettocorsa/apps/lua/Quelvar").string()),
              std::string::npos);
}

TEST(ProgramStart, UnusableDataFolderNameIsReplacedAndLogged) {
    TempDir home;
    write_file(home / "evil.json", R"({"build": {"appdata_name": "../../escape"}})");
    const std::string log = run_until_logged(home, {"QUELVAR_PUBLIC_BUILD_CONFIG=" + (home / "evil.json").string()},
                                             "The user data folder name");
    EXPECT_NE(log.find("[WARNING] [quelvar]: The user data folder name"), std::string::npos);
    EXPECT_FALSE(fs::exists(home / "escape"));
    EXPECT_FALSE(fs::exists(home / ".local/escape"));
}

TEST(ProgramStart, ToldToExitWhenIdleItShowsItsWindowAndEndsWithZero) {
    if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
    TempDir home;
    Child program =
        start({quelvar::test_paths::executable()}, program_env(home.path(), {"QUELVAR_EXIT_WHEN_IDLE=1"}), home / "output.txt");
    // Zero only when the window was up: the run went through the whole start, not around it.
    EXPECT_EQ(program.wait(60s), 0) << program.output();
    const std::string log = slurp(program_log(home.path()));
    EXPECT_NE(log.find("] [INFO] [quelvar]: Starting Quelvar v0.9.5"), std::string::npos) << log;
    EXPECT_NE(log.find("] [INFO] [quelvar]: ui_scale: "), std::string::npos) << log;
    EXPECT_EQ(log.find("UNHANDLED EXCEPTION"), std::string::npos) << log;
}

TEST(ProgramStart, ToldToExitOnceTheCoverIsGoneItMarksEachStepInOrder) {
    if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
    TempDir home;
    const fs::path marks = home / "marks.txt";
    Child program = start({quelvar::test_paths::executable()},
                          program_env(home.path(), {"QUELVAR_EXIT_WHEN_IDLE=cover", "QUELVAR_STARTUP_MARKS=" + marks.string()}),
                          home / "output.txt");
    ASSERT_EQ(program.wait(60s), 0) << program.output();
    // One line per mark: its name, the monotonic clock and the process's CPU clock.
    std::istringstream lines(slurp(marks));
    std::vector<std::string> names;
    long long previous_wall = 0;
    std::string name;
    long long wall = 0;
    long long cpu = 0;
    while (lines >> name >> wall >> cpu) {
        names.push_back(name);
        EXPECT_GE(wall, previous_wall) << name;
        EXPECT_GT(cpu, 0) << name;
        previous_wall = wall;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"shown", "first_idle", "cover_gone_idle"})) << slurp(marks);
}

// The threads Qt's drawing spreads the start's pictures over go once the window is drawn, not
// idling on beside a window that waits for the player.
TEST(StartupFault, NoDrawingHelperThreadIdlesOnOnceTheWindowIsUp) {
    if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
    TempDir home;
    const fs::path marks = home / "marks.txt";
    Child program = start({quelvar::test_paths::executable()},
                          program_env(home.path(), {"QUELVAR_STARTUP_MARKS=" + marks.string()}), home / "output.txt");
    ASSERT_TRUE(eventually([&] { return slurp(marks).find("cover_gone_idle") != std::string::npos; }))
        << program.output();
    const auto helpers = [&] {
        int count = 0;
        std::error_code ec;
        for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(program.pid()) + "/task", ec)) {
            if (slurp(task.path() / "comm").starts_with("Thread (pooled)")) ++count;
        }
        return count;
    };
    // Well inside the 30 s that Qt's pool keeps an idle thread by default.
    const bool gone = eventually([&] { return helpers() == 0; }, 20s);
    EXPECT_TRUE(gone) << helpers() << " pooled threads still idle";
    EXPECT_TRUE(program.running());
    program.kill();
}

TEST(ProgramStart, TheStartLoadsNoHttpLibraryAndNoImagePlugin) {
    if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
    TempDir home;
    // The dynamic loader names every file it loads; the update check opens its library later, on
    // its worker, and the window icon is read without asking the plugins.
    const auto env = program_env(home.path(), {"QUELVAR_EXIT_WHEN_IDLE=1", "LD_DEBUG=files"});
    Child program = start({quelvar::test_paths::executable()}, env, home / "output.txt");
    ASSERT_EQ(program.wait(60s), 0);
    const std::string output = program.output();
    ASSERT_NE(output.find("file=libQt6Widgets.so.6 "), std::string::npos) << "the loader named no file";
    for (const char* unwanted : {"file=libcurl.so", "/imageformats/"}) {
        EXPECT_EQ(output.find(unwanted), std::string::npos) << unwanted;
    }
}

// A write that grows the environment while fontconfig's thread reads it can crash the start (it
// did, about one start in seventy under load), so the start writes its environment before that
// thread begins. The preloaded guard holds the reading for 300 ms and aborts the program on any
// write meanwhile.
TEST(ProgramStart, NothingWritesTheEnvironmentWhileTheFontConfigurationIsRead) {
    if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
    TempDir home;
    std::vector<std::string> env = program_env(
        home.path(), {"QUELVAR_EXIT_WHEN_IDLE=1", std::string("LD_PRELOAD=") + quelvar::test_paths::env_guard()});
    // A sanitizer build's runtime must otherwise come first of all the libraries loaded.
    for (std::string& entry : env)
        if (entry.starts_with("ASAN_OPTIONS=")) entry += ":verify_asan_link_order=0";
    Child program = start({quelvar::test_paths::executable()}, env, home / "output.txt");
    EXPECT_EQ(program.wait(60s), 0) << program.output();
}

}  // namespace
