// How the game is started: a Windows build through the Proton of its Steam library, found in a
// library tree the test builds, and run for real through a recording stand-in for Proton; any
// other program directly.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

#include "fixtures/temp_dir.h"
#include "platform/game_command.h"

namespace fs = std::filesystem;
namespace platform = quelvar::platform;
using quelvar::testing::make_dir;
using quelvar::testing::read_file;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;

namespace {

std::optional<std::string> entry(const platform::Environment& environment, const std::string& name) {
    std::optional<std::string> found;
    for (const auto& e : environment) {
        if (e.starts_with(name + "=")) {
            if (found) return "<twice>";
            found = e.substr(name.size() + 1);
        }
    }
    return found;
}

// A Steam library with the game in it and the game's Proton prefix, as Steam lays them out.
struct Library {
    explicit Library(const fs::path& root, const char* steamapps = "steamapps")
        : root(root),
          apps(root / steamapps),
          game(make_dir(apps / "common/assettocorsa")),
          exe(game / "acs.exe"),
          prefix(make_dir(apps / "compatdata/244210")),
          proton_dir(make_dir(apps / "common/Proton 8.0")) {
        write_file(exe, std::string("MZ\x90\0\3\0\0\0", 8));
        write_file(prefix / "config_info", "8.0-104\n" + (proton_dir / "files/share/fonts/").string() + "\n" +
                                               (proton_dir / "files/lib/").string() + "\n");
        write_file(proton_dir / "proton", "#!/bin/sh\n");
    }
    fs::path root, apps, game, exe, prefix, proton_dir;
};

struct CommandCase {
    const char* name;
    // Arranges the case in `lib` (under `dir`) and answers the environment handed over.
    platform::Environment (*arrange)(const fs::path& dir, Library& lib);
    // The proton script, the compat data and the client install expected, relative to `dir`;
    // nullptr for a direct start.
    const char* proton;
    const char* compat_data;
    const char* client;
    const char* error;  // the beginning of the error, nullptr for none
};

void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

platform::Environment plain(const fs::path& dir, Library&) { return {"HOME=" + (dir / "home").string(), "A=1"}; }

class PlatformGameCommand : public ::testing::TestWithParam<CommandCase> {};

TEST_P(PlatformGameCommand, ChoosesHowTheGameStarts) {
    const auto& c = GetParam();
    TempDir dir;
    Library lib(dir / "lib");
    const auto given = c.arrange(dir.path(), lib);
    const auto command = platform::build_game_command(lib.exe, lib.game, given);
    if (c.error) {
        EXPECT_FALSE(command);
        EXPECT_TRUE(command.error.starts_with(c.error)) << command.error;
        return;
    }
    ASSERT_TRUE(command) << command.error;
    if (!c.proton) {
        EXPECT_EQ(command.program, lib.exe);
        EXPECT_EQ(command.argv, std::vector<std::string>{lib.exe.string()});
        EXPECT_EQ(command.environment, given);
        return;
    }
    const fs::path proton = dir / c.proton;
    EXPECT_EQ(command.program, proton);
    EXPECT_EQ(command.argv, (std::vector<std::string>{proton.string(), "run", lib.exe.string()}));
    EXPECT_EQ(entry(command.environment, "STEAM_COMPAT_DATA_PATH"), (dir / c.compat_data).string());
    EXPECT_EQ(entry(command.environment, "STEAM_COMPAT_CLIENT_INSTALL_PATH"), (dir / c.client).string());
    // Everything else is handed on as it came.
    for (const auto& e : given) {
        if (!e.starts_with("STEAM_COMPAT_")) {
            EXPECT_NE(std::find(command.environment.begin(), command.environment.end(), e), command.environment.end())
                << e;
        }
    }
    const auto kept =
        std::count_if(given.begin(), given.end(), [](const std::string& e) { return !e.starts_with("STEAM_COMPAT_"); });
    EXPECT_EQ(command.environment.size(), static_cast<std::size_t>(kept) + 2);
}

INSTANTIATE_TEST_SUITE_P(
    Platform, PlatformGameCommand,
    ::testing::Values(CommandCase{"ThroughTheLibrarysProton", plain, "lib/steamapps/common/Proton 8.0/proton",
                                  "lib/steamapps/compatdata/244210", "lib", nullptr},
                      CommandCase{"NotAWindowsProgram",
                                  [](const fs::path& dir, Library& lib) {
                                      write_file(lib.exe, "#!/bin/sh\nexit 0\n");
                                      return plain(dir, lib);
                                  },
                                  nullptr, nullptr, nullptr, nullptr},
                      CommandCase{"EmptyExecutable",
                                  [](const fs::path& dir, Library& lib) {
                                      write_file(lib.exe, "M");
                                      return plain(dir, lib);
                                  },
                                  nullptr, nullptr, nullptr, nullptr},
                      CommandCase{"SteamInstallFromHome",
                                  [](const fs::path& dir, Library& lib) {
                                      make_dir(dir / "Steam-root");
                                      make_dir(dir / "home/.steam");
                                      fs::create_directory_symlink(dir / "Steam-root", dir / "home/.steam/steam");
                                      return plain(dir, lib);
                                  },
                                  "lib/steamapps/common/Proton 8.0/proton", "lib/steamapps/compatdata/244210",
                                  "Steam-root", nullptr},
                      CommandCase{"InheritedCompatPathsReplaced",
                                  [](const fs::path& dir, Library& lib) {
                                      auto env = plain(dir, lib);
                                      env.push_back("STEAM_COMPAT_DATA_PATH=/elsewhere");
                                      env.push_back("STEAM_COMPAT_CLIENT_INSTALL_PATH=/elsewhere");
                                      return env;
                                  },
                                  "lib/steamapps/common/Proton 8.0/proton", "lib/steamapps/compatdata/244210", "lib",
                                  nullptr},
                      CommandCase{"ChosenProtonWins",
                                  [](const fs::path& dir, Library& lib) {
                                      write_file(dir / "own/proton", "#!/bin/sh\n");
                                      fs::remove(lib.prefix / "config_info");
                                      auto env = plain(dir, lib);
                                      env.push_back("QUELVAR_PROTON=" + (dir / "own/proton").string());
                                      return env;
                                  },
                                  "own/proton", "lib/steamapps/compatdata/244210", "lib", nullptr},
                      CommandCase{"ChosenProtonMissing",
                                  [](const fs::path& dir, Library& lib) {
                                      auto env = plain(dir, lib);
                                      env.push_back("QUELVAR_PROTON=" + (dir / "own/proton").string());
                                      return env;
                                  },
                                  nullptr, nullptr, nullptr, "no Proton found for "},
                      CommandCase{"NoPrefixYet",
                                  [](const fs::path& dir, Library& lib) {
                                      fs::remove_all(lib.prefix);
                                      return plain(dir, lib);
                                  },
                                  nullptr, nullptr, nullptr, "no Proton found for "},
                      CommandCase{"PrefixNamesNoProton",
                                  [](const fs::path& dir, Library& lib) {
                                      write_file(lib.prefix / "config_info", "8.0-104\n");
                                      return plain(dir, lib);
                                  },
                                  nullptr, nullptr, nullptr, "no Proton found for "},
                      CommandCase{"ProtonRemovedSince",
                                  [](const fs::path& dir, Library& lib) {
                                      fs::remove(lib.proton_dir / "proton");
                                      return plain(dir, lib);
                                  },
                                  nullptr, nullptr, nullptr, "no Proton found for "}),
    [](const auto& info) { return std::string(info.param.name); });

struct LibraryCase {
    const char* name;
    const char* steamapps;
    const char* link;  // the game folder handed over: a link to the library's game folder
};

TEST(PlatformGameCommand, FindsTheLibraryHoweverTheFolderIsReached) {
    for (const auto& c :
         {LibraryCase{"OldSpelling", "SteamApps", nullptr}, LibraryCase{"LinkedGameFolder", "steamapps", "games/ac"},
          LibraryCase{"TrailingSeparator", "steamapps", nullptr}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Library lib(dir / "lib", c.steamapps);
        fs::path folder = lib.game;
        if (c.link) {
            make_dir((dir / c.link).parent_path());
            fs::create_directory_symlink(lib.game, dir / c.link);
            folder = dir / c.link;
        } else if (std::string(c.name) == "TrailingSeparator") {
            folder = lib.game.string() + "/";
        }
        const auto command = platform::build_game_command(folder / "acs.exe", folder, {});
        ASSERT_TRUE(command) << command.error;
        EXPECT_EQ(entry(command.environment, "STEAM_COMPAT_DATA_PATH"), (lib.prefix).string());
    }
}

TEST(PlatformGameCommand, AGameOutsideALibraryHasNoProton) {
    for (const char* folder :
         {"assettocorsa", "steamapps/assettocorsa", "common/assettocorsa", "lib/steamapps/common/assettocorsa/sub"}) {
        SCOPED_TRACE(folder);
        TempDir dir;
        const fs::path game = make_dir(dir / folder);
        make_dir(dir / "lib/steamapps/compatdata/244210");
        write_file(game / "acs.exe", "MZ");
        const auto command = platform::build_game_command(game / "acs.exe", game, {});
        EXPECT_FALSE(command);
        EXPECT_TRUE(command.error.starts_with("no Steam library found for " + game.string())) << command.error;
    }
}

// The command as built starts a stand-in Proton that writes down what it was given.
TEST(PlatformGameCommand, TheBuiltCommandRunsProtonWithTheGame) {
    TempDir dir;
    Library lib(dir / "lib");
    const fs::path record = dir / "record.txt";
    write_file(lib.proton_dir / "proton",
               "#!/bin/sh\n{ printf '%s\\n' \"$0\" \"$@\"; printf 'DATA=%s\\n' \"$STEAM_COMPAT_DATA_PATH\";"
               " printf 'CLIENT=%s\\n' \"$STEAM_COMPAT_CLIENT_INSTALL_PATH\"; printf 'KEEP=%s\\n' \"$KEEP\"; } > '" +
                   record.string() + "'\n");
    fs::permissions(lib.proton_dir / "proton", fs::perms::owner_all);
    const auto command =
        platform::build_game_command(lib.exe, lib.game, {"HOME=" + (dir / "home").string(), "KEEP=kept"});
    ASSERT_TRUE(command) << command.error;

    std::vector<char*> argv;
    for (const auto& a : command.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& e : command.environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, command.program.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    EXPECT_EQ(read_file(record), (lib.proton_dir / "proton").string() + "\nrun\n" + lib.exe.string() + "\nDATA=" +
                                     lib.prefix.string() + "\nCLIENT=" + lib.root.string() + "\nKEEP=kept\n");
}

struct ConfigInfoCase {
    const char* name;
    std::string text;
    std::optional<std::string> expected;
};

void PrintTo(const ConfigInfoCase& c, std::ostream* os) { *os << c.name; }

class PlatformProtonConfigInfo : public ::testing::TestWithParam<ConfigInfoCase> {};

TEST_P(PlatformProtonConfigInfo, NamesTheProtonFolder) {
    const auto& c = GetParam();
    const auto folder = platform::proton_folder_from_config_info(c.text);
    EXPECT_EQ(folder ? std::optional<std::string>(folder->string()) : std::nullopt, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Platform, PlatformProtonConfigInfo,
    ::testing::Values(
        ConfigInfoCase{"Steam", "8.0-104\n/s/common/Proton 8.0/files/share/fonts/\n/s/common/Proton 8.0/files/lib/\n",
                       "/s/common/Proton 8.0"},
        ConfigInfoCase{"CrLf", "8.0-104\r\n/s/Proton 8.0/files/share/fonts/\r\n", "/s/Proton 8.0"},
        ConfigInfoCase{"NoFinalLineEnd", "8.0-104\n/s/Proton 8.0/files/share/fonts/", "/s/Proton 8.0"},
        ConfigInfoCase{"FilesFolderAboveProton", "9.0\n/home/files/Steam/Proton 9.0/files/lib/wine/\n",
                       "/home/files/Steam/Proton 9.0"},
        ConfigInfoCase{"JunkBeforeThePath", "8.0\n\nfonts\nshare/files/x\n/no/marker\n/p/GE-Proton/files/share/\n",
                       "/p/GE-Proton"},
        ConfigInfoCase{"VersionLineIsNoPath", "/v/Proton/files/x\n", std::nullopt},
        ConfigInfoCase{"OnlyTheVersion", "8.0-104\n", std::nullopt}, ConfigInfoCase{"Empty", "", std::nullopt},
        ConfigInfoCase{"MarkerAtTheRoot", "8.0\n/files/share/\n", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
