// The demo game install a newcomer tries the program on: written only where nothing else
// lives, and found by the real program as its game folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>

#include "fixtures/program_runs.h"
#include "fixtures/temp_dir.h"
#include "fixtures/test_paths.h"

namespace fs = std::filesystem;
using namespace quelvar::testing::entry;
using namespace std::chrono_literals;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;

namespace {

struct DemoRun {
    int status = -1;
    std::string output;
};

DemoRun write_demo(const TempDir& home, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {quelvar::test_paths::demo_game()};
    argv.insert(argv.end(), args.begin(), args.end());
    Child writer = start(argv, program_env(home.path()), home / "demo-output.txt");
    DemoRun run;
    run.status = writer.wait(30s);
    run.output = writer.output();
    return run;
}

std::size_t line_count(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

struct FolderCase {
    const char* name;
    std::function<void(const TempDir&, const fs::path&)> prepare;  // what lies at the folder beforehand
    int status;
};

TEST(DemoGame, WritesOnlyIntoANewEmptyOrEarlierDemoFolder) {
    const FolderCase cases[] = {
        {"a new folder", [](const TempDir&, const fs::path&) {}, 0},
        {"an empty folder", [](const TempDir&, const fs::path& dir) { fs::create_directories(dir); }, 0},
        {"an earlier demo, changed since",
         [](const TempDir& home, const fs::path& dir) {
             EXPECT_EQ(write_demo(home, {dir.string()}).status, 0);
             write_file(dir / "steamapps/common/assettocorsa/acs.exe", "changed");
         },
         0},
        {"a folder of someone's files",
         [](const TempDir&, const fs::path& dir) { write_file(dir / "notes.txt", "mine"); }, 1},
        {"a file", [](const TempDir&, const fs::path& dir) { write_file(dir, "mine"); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir home;
        const fs::path target = home / "demo";
        c.prepare(home, target);
        const DemoRun run = write_demo(home, {target.string()});
        EXPECT_EQ(run.status, c.status) << run.output;
        const fs::path game = target / "steamapps/common/assettocorsa";
        if (c.status == 0) {
            EXPECT_NE(run.output.find("Game folder: " + game.string() + "\n"), std::string::npos) << run.output;
            EXPECT_NE(quelvar::testing::read_file(game / "acs.exe"), "changed");
            EXPECT_TRUE(fs::is_regular_file(target / "Documents/Assetto Corsa/cfg/race.ini"));
        } else {
            EXPECT_EQ(line_count(run.output), 1u) << run.output;
            EXPECT_NE(run.output.find(target.string()), std::string::npos) << run.output;
            EXPECT_FALSE(fs::exists(game));
            EXPECT_FALSE(fs::exists(target / ".quelvar-demo"));
        }
    }
}

TEST(DemoGame, WithoutAFolderItSaysHowToCallIt) {
    TempDir home;
    const DemoRun run = write_demo(home, {});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find("usage: quelvar-demo-game <folder>"), std::string::npos) << run.output;
}

TEST(DemoGame, TheProgramStartsOnTheDemoAndMarksItsSteamAppId) {
    TempDir home;
    const fs::path root = home / "demo";
    ASSERT_EQ(write_demo(home, {root.string()}).status, 0);
    const fs::path game = root / "steamapps/common/assettocorsa";

    Child program = start({quelvar::test_paths::executable()}, program_env(home.path(), {"QUELVAR_AC_PATH=" + game.string()}),
                          home / "output.txt");
    const fs::path log = program_log(home.path());
    EXPECT_TRUE(eventually([&] { return slurp(log).find("Overlay folder:") != std::string::npos; }))
        << "log:\n"
        << slurp(log) << "\noutput:\n"
        << program.output();
    EXPECT_TRUE(program.running()) << program.output();
    program.kill();

    const std::string text = slurp(log);
    EXPECT_NE(text.find("Game folder: " + game.string() + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Overlay folder: " + (game / "apps/lua/Quelvar").string() + "\n"), std::string::npos) << text;
    EXPECT_EQ(slurp(game / "steam_appid.txt"), "244210");
}

}  // namespace
