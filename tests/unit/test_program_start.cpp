// The program as a user starts it: its first run writes the start line into its log.
#include <gtest/gtest.h>

#include <cstdlib>

#include "fixtures/temp_dir.h"

namespace fs = std::filesystem;
using quelvar::testing::TempDir;
using quelvar::testing::read_file;
using quelvar::testing::write_file;

namespace {

int run_program(const TempDir& home, const std::string& extra_env) {
    const std::string command = "env -i HOME='" + home.path().string() + "' PATH=/usr/bin:/bin " + extra_env + " '" +
                                QUELVAR_EXECUTABLE + "' > '" + (home / "stdout.txt").string() + "' 2>&1";
    return std::system(command.c_str());
}

TEST(ProgramStart, FirstRunWritesItsLogIntoTheUserDataFolder) {
    TempDir home;
    ASSERT_EQ(run_program(home, ""), 0);
    const std::string log = read_file(home / ".local/share/Quelvar/logs/quelvar.log");
    EXPECT_EQ(log.rfind("[", 0), 0u);
    EXPECT_NE(log.find("] [INFO] [quelvar]: Starting Quelvar v0.9.5 (frozen=False)"), std::string::npos);
    EXPECT_NE(read_file(home / "stdout.txt").find("Starting Quelvar v0.9.5"), std::string::npos);
}

TEST(ProgramStart, GameFolderFromEnvironmentIsReported) {
    TempDir home;
    fs::create_directories(home / "games/assettocorsa/apps/lua/Quelvar");
    ASSERT_EQ(run_program(home, "QUELVAR_AC_PATH='" + (home / "games/assettocorsa").string() + "'"), 0);
    const std::string log = read_file(home / ".local/share/Quelvar/logs/quelvar.log");
    EXPECT_NE(log.find("Game folder: " + (home / "games/assettocorsa").string()), std::string::npos);
    EXPECT_NE(log.find("Overlay folder: " + (home / "games/assettocorsa/apps/lua/Quelvar").string()), std::string::npos);
}

TEST(ProgramStart, UnusableDataFolderNameIsReplacedAndLogged) {
    TempDir home;
    write_file(home / "evil.json", R"({"build": {"appdata_name": "../../escape"}})");
    ASSERT_EQ(run_program(home, "QUELVAR_PUBLIC_BUILD_CONFIG='" + (home / "evil.json").string() + "'"), 0);
    const std::string log = read_file(home / ".local/share/Quelvar/logs/quelvar.log");
    EXPECT_NE(log.find("[WARNING] [quelvar]: The user data folder name"), std::string::npos);
    EXPECT_FALSE(fs::exists(home / "escape"));
    EXPECT_FALSE(fs::exists(home / ".local/escape"));
}

}  // namespace
