// The module set-up in process: the log first, the debugging switches exactly as spelled, the
// Steam app id in our environment and in the game folder's steam_appid.txt.
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include <sys/stat.h>

#include "app/shell/crash_guard.h"
#include "app/shell/startup.h"
#include "config/constants.h"
#include "core/log/logger.h"
#include "fixtures/config_fixture.h"
#include "fixtures/temp_dir.h"

namespace fs = std::filesystem;
namespace app = quelvar::app;
namespace logging = quelvar::logging;
using quelvar::testing::ConfigSandbox;
using quelvar::testing::make_dir;
using quelvar::testing::read_file;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;
using Args = std::vector<std::string>;

namespace {

std::string env_or(const char* name, const char* otherwise) {
    const char* value = std::getenv(name);
    return value ? value : otherwise;
}

class AppEntrySetup : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("SteamAppId", "12345", 1);
        ::unsetenv("SteamGameId");
        game = make_dir(box.root / "games/assettocorsa");
        auto in = box.inputs();
        in.env["QUELVAR_AC_PATH"] = game.string();
        cfg = quelvar::config::Config::build(in);
        context = {&cfg, box.home};
    }
    void TearDown() override {
        logging::close_logging();
        ::unsetenv("SteamAppId");
        ::unsetenv("SteamGameId");
    }
    std::string log() const { return read_file(cfg.LOGS_DIR / "quelvar.log"); }

    ConfigSandbox box;
    fs::path game;
    quelvar::config::Config cfg;
    app::StartupContext context;
};

TEST_F(AppEntrySetup, PlainStartLogsFirstDeclaresTheAppIdAndGoesOnToTheWindow) {
    EXPECT_EQ(app::run_module_setup({"quelvar"}, context), app::SetupOutcome::run_main);
    const std::string text = log();
    // The run's first line is the start line.
    EXPECT_EQ(text.find("[INFO] [quelvar]: Starting Quelvar v0.9.5 (frozen=False)"), text.find(']') + 2) << text;
    EXPECT_TRUE(app::crash_hooks_installed());
    EXPECT_EQ(env_or("SteamAppId", "-"), "244210");
    EXPECT_EQ(env_or("SteamGameId", "-"), "244210");
    EXPECT_EQ(read_file(game / "steam_appid.txt"), "244210");
    EXPECT_NE(text.find("[STEAM SERVICE] Ensured steam_appid.txt in " + game.string() + " with AppID 244210"),
              std::string::npos);
}

struct SwitchCase {
    const char* name;
    Args args;
    bool crashes;
    bool finished;
};

void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

class AppEntrySetupSwitches : public AppEntrySetup, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(AppEntrySetupSwitches, OnlyExactWholeArgumentsCount) {
    const auto& c = GetParam();
    if (c.crashes) {
        try {
            // Dropped on purpose: a crash switch throws before the set-up answers.
            std::ignore = app::run_module_setup(c.args, context);
            ADD_FAILURE() << "no failure";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Test Main Thread Crash");
        }
    } else {
        EXPECT_EQ(app::run_module_setup(c.args, context),
                  c.finished ? app::SetupOutcome::finished : app::SetupOutcome::run_main);
    }
    const bool declared = !c.crashes && !c.finished;
    EXPECT_EQ(env_or("SteamAppId", "-"), declared ? "244210" : "12345");
    EXPECT_EQ(fs::exists(game / "steam_appid.txt"), declared);
    EXPECT_EQ(log().find("DEBUG FILL LOG LINE") != std::string::npos, c.finished);
}

INSTANTIATE_TEST_SUITE_P(
    App, AppEntrySetupSwitches,
    ::testing::Values(
        SwitchCase{"CrashMain", {"quelvar", "--debug-crash-main"}, true, false},
        SwitchCase{"CrashMessagebox", {"quelvar", "x", "--debug-crash-messagebox"}, true, false},
        SwitchCase{"CrashWinsOverFill", {"quelvar", "--debug-fill-log", "--debug-crash-main"}, true, false},
        SwitchCase{"OtherCaseIsNoSwitch", {"quelvar", "--Debug-Crash-Main"}, false, false},
        SwitchCase{
            "AttachedValueIsNoSwitch", {"quelvar", "--debug-crash-main=1", "--debug-fill-log=yes"}, false, false},
        SwitchCase{"ProgramPathIsNoSwitch", {"--debug-crash-main"}, false, false},
        SwitchCase{"ForceMessageboxAloneIsNoCrash", {"quelvar", "--force-messagebox"}, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppEntrySetup, FillLineHasItsNumberAndFiveHundredLetters) {
    EXPECT_EQ(app::debug_fill_log_line(17), "DEBUG FILL LOG LINE 17: " + std::string(500, 'A'));
}

TEST_F(AppEntrySetup, MissingGameFolderStillDeclaresTheEnvironment) {
    auto in = box.inputs();
    in.env["QUELVAR_AC_PATH"] = (box.root / "nowhere/assettocorsa").string();
    const auto elsewhere = quelvar::config::Config::build(in);
    const app::StartupContext without_game{&elsewhere, box.home};
    EXPECT_EQ(app::run_module_setup({"quelvar"}, without_game), app::SetupOutcome::run_main);
    EXPECT_EQ(env_or("SteamGameId", "-"), "244210");
    EXPECT_FALSE(fs::exists(box.root / "nowhere"));
}

struct AppIdFileCase {
    const char* name;
    const char* file_name;  // the existing file's name; nullptr for none
    const char* existing;
    bool rewritten;
};

void PrintTo(const AppIdFileCase& c, std::ostream* os) { *os << c.name; }

class AppEntrySteamAppIdFile : public ::testing::TestWithParam<AppIdFileCase> {
protected:
    void SetUp() override {
        logging::setup_logging(quelvar::config::VERSION, false,
                               {[this] { return dir / "quelvar.log"; }, dir / "fallback.log"});
    }
    void TearDown() override { logging::close_logging(); }
    TempDir dir;
};

TEST_P(AppEntrySteamAppIdFile, HoldsExactlyTheIdWithoutALineEnd) {
    const auto& c = GetParam();
    const fs::path game = make_dir(dir / "assettocorsa");
    const fs::path file = game / (c.file_name ? c.file_name : "steam_appid.txt");
    if (c.file_name) write_file(file, c.existing);
    struct stat before {};
    ::stat(file.c_str(), &before);

    EXPECT_TRUE(app::ensure_steam_appid_file(game));
    EXPECT_EQ(read_file(file), c.rewritten ? std::string("244210") : std::string(c.existing));
    // One file, under whatever case it already had.
    EXPECT_EQ(std::distance(fs::directory_iterator(game), fs::directory_iterator()), 1);
    struct stat after {};
    ::stat(file.c_str(), &after);
    if (!c.rewritten) {
        EXPECT_EQ(before.st_ino, after.st_ino);
    }
    const std::string text = read_file(dir / "quelvar.log");
    EXPECT_EQ(text.find("[INFO] [quelvar]: [STEAM SERVICE] Ensured steam_appid.txt in ") != std::string::npos,
              c.rewritten);
}

INSTANTIATE_TEST_SUITE_P(App, AppEntrySteamAppIdFile,
                         ::testing::Values(AppIdFileCase{"Missing", nullptr, "", true},
                                           AppIdFileCase{"AlreadyRight", "steam_appid.txt", "244210", false},
                                           AppIdFileCase{"RightWithLineEnd", "steam_appid.txt", "244210\r\n", false},
                                           AppIdFileCase{"RightWithBlanks", "steam_appid.txt", "  244210 ", false},
                                           AppIdFileCase{"OtherId", "steam_appid.txt", "480", true},
                                           AppIdFileCase{"Empty", "steam_appid.txt", "", true},
                                           AppIdFileCase{"NotText", "steam_appid.txt",
                                                         "\xff\xfe"
                                                         "2",
                                                         true},
                                           AppIdFileCase{"OtherCaseOtherId", "Steam_AppID.txt", "480", true},
                                           AppIdFileCase{"OtherCaseRight", "STEAM_APPID.TXT", "244210", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppEntrySetup, SteamAppIdFileFailuresAreLoggedAndReportedNeverThrown) {
    logging::setup_logging(quelvar::config::VERSION, false,
                           {[this] { return box.root / "steam.log"; }, box.root / "fallback.log"});
    EXPECT_FALSE(app::ensure_steam_appid_file(box.root / "no-such-game"));
    EXPECT_FALSE(app::ensure_steam_appid_file(""));
    // A folder where the file should be: it can neither be read nor replaced.
    make_dir(game / "steam_appid.txt");
    EXPECT_FALSE(app::ensure_steam_appid_file(game));
    const std::string text = read_file(box.root / "steam.log");
    EXPECT_NE(text.find("[DEBUG] [quelvar]: [STEAM SERVICE] Cannot ensure steam_appid.txt: invalid AC_PATH '" +
                        (box.root / "no-such-game").string() + "'"),
              std::string::npos);
    EXPECT_NE(text.find("invalid AC_PATH ''"), std::string::npos);
    EXPECT_NE(text.find("[WARNING] [quelvar]: [STEAM SERVICE] Failed to write steam_appid.txt: "), std::string::npos);
}

}  // namespace
