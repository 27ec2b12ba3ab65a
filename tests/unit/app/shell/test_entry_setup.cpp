// The module set-up in process: the log first, the debugging switches exactly as spelled, the
// Steam app id in our environment and in the game folder's steam_appid.txt.
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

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
using Args = std::vector<std::string>;

namespace {

// An unset variable gives `otherwise`, so "-" in a check means unset; one that is set but empty
// gives an empty string.
std::string env_or(const char* name, const char* otherwise) {
    const char* value = std::getenv(name);
    return value ? value : otherwise;
}

// SteamAppId starts as 12345 and SteamGameId unset, so a test can tell an app id that was declared
// from one left alone. The context points at cfg in this fixture, which is built from the
// sandbox's inputs with the game folder made here.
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
        // The log and the two variables belong to the process, so they would reach the next test
        // if they stayed.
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
    // The first ']' closes the first bracketed field of the first line, and the match has to begin
    // two characters further on, past the bracket and the blank. Had another line been logged
    // earlier, the two positions would differ.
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

// GoogleTest finds this by argument-dependent lookup and shows the case's name in place of the
// struct's bytes.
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
    // The app id is declared only on the way to the window: CrashMain must leave SteamAppId at
    // 12345 and write no steam_appid.txt.
    const bool declared = !c.crashes && !c.finished;
    EXPECT_EQ(env_or("SteamAppId", "-"), declared ? "244210" : "12345");
    EXPECT_EQ(fs::exists(game / "steam_appid.txt"), declared);
    // CrashWinsOverFill passes both switches and still expects no fill line, so the crash switches
    // must be handled first.
    EXPECT_EQ(log().find("DEBUG FILL LOG LINE") != std::string::npos, c.finished);
}

// ProgramPathIsNoSwitch puts the switch at position 0, which is the program's path and is not
// searched. The names end up in the test names, where GoogleTest takes only letters, digits and
// underscores.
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

// For 17 the line has 24 characters before the A's and 524 in all; the switch test looks for the
// same opening words.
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
    // Checks the parent too: no part of the missing path may be created just to hold
    // steam_appid.txt.
    EXPECT_FALSE(fs::exists(box.root / "nowhere"));
}

}  // namespace
