// Where the game, the overlay and the user's files are found, from a sandboxed environment.
#include <gtest/gtest.h>

#include "config/config.h"
#include "fixtures/config_fixture.h"

namespace fs = std::filesystem;
using quelvar::config::Config;
using quelvar::testing::ConfigSandbox;
using quelvar::testing::make_dir;
using quelvar::testing::write_file;

namespace {

// Replaces each placeholder ("{root}", "{home}") of `text` by its value.
std::string expand(std::string text, const std::vector<std::pair<std::string, std::string>>& values) {
    // Searching goes on behind the inserted value, so a value that contains its own placeholder
    // cannot loop forever. Pairs are applied in order, and a later key is also replaced inside
    // values inserted earlier.
    for (const auto& [key, value] : values) {
        for (auto pos = text.find(key); pos != std::string::npos; pos = text.find(key, pos + value.size()))
            text.replace(pos, key.size(), value);
    }
    return text;
}

// What QUELVAR_AC_PATH names, laid out under the sandbox root.
struct GameFolderCase {
    // Only names the case in failure output; the folder under test is made from the files and dirs
    // below.
    std::string name;
    std::vector<std::string> files;  // relative to the sandbox root
    std::vector<std::string> dirs;
    std::string env;       // "{root}" is replaced by the sandbox root
    std::string expected;  // "{root}" likewise; "{default}" for the Steam default
};

// A folder counts as the game if it is called assettocorsa in any letter case, even when empty, or
// if it holds both a file acs.exe and a folder content. A value that leads to no such folder is
// ignored in favour of the default.
TEST(ConfigFolders, GameFolderFromEnvironmentOrDefault) {
    // The value is trimmed and folded before use, so "{root}/games/x/../ASSETTOCORSA" becomes
    // "{root}/games/ASSETTOCORSA". In the row where content is a file, both names exist but the
    // second is of the wrong kind, so the default applies. A relative value is taken from the
    // sandbox's working folder, cwd.
    const std::vector<GameFolderCase> cases = {
        {"named assettocorsa, empty",
         {},
         {"games/AssettoCorsa"},
         "{root}/games/AssettoCorsa",
         "{root}/games/AssettoCorsa"},
        {"trailing separator dropped",
         {},
         {"games/assettocorsa"},
         "{root}/games/assettocorsa/",
         "{root}/games/assettocorsa"},
        {"dot segments folded",
         {},
         {"games/ASSETTOCORSA", "games/x"},
         "{root}/games/x/../ASSETTOCORSA",
         "{root}/games/ASSETTOCORSA"},
        {"other name with acs.exe and content", {"ac/acs.exe"}, {"ac/content"}, "{root}/ac", "{root}/ac"},
        {"letter case of acs.exe and content ignored", {"ac/ACS.EXE"}, {"ac/Content"}, "{root}/ac", "{root}/ac"},
        {"acs.exe alone is not enough", {"ac/acs.exe"}, {}, "{root}/ac", "{default}"},
        {"content as a file is not enough", {"ac/acs.exe", "ac/content"}, {}, "{root}/ac", "{default}"},
        {"missing folder ignored", {}, {}, "{root}/nowhere/assettocorsa", "{default}"},
        {"blank value ignored", {}, {}, "   ", "{default}"},
        {"relative to the working folder",
         {},
         {"cwd/rel/assettocorsa"},
         "rel/assettocorsa",
         "{root}/cwd/rel/assettocorsa"},
        {"blanks around the value",
         {},
         {"games/assettocorsa"},
         "  {root}/games/assettocorsa  ",
         "{root}/games/assettocorsa"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigSandbox box;
        // The expected text has to be expanded with the same root as the variable, since the
        // sandbox gets a new one in each case.
        const std::vector<std::pair<std::string, std::string>> vars = {{"{root}", box.root.path().string()}};
        for (const auto& f : c.files) write_file(box.root / f, "");
        for (const auto& d : c.dirs) make_dir(box.root / d);
        auto in = box.inputs();
        in.env["QUELVAR_AC_PATH"] = expand(c.env, vars);
        const Config cfg = Config::build(in);
        // For "{default}" the configuration's own default is used; where that lies is checked by
        // the next test.
        const fs::path expected = c.expected == "{default}" ? cfg.DEFAULT_AC_PATH : fs::path(expand(c.expected, vars));
        EXPECT_EQ(cfg.AC_PATH, expected);
    }
}

// The default is computed, not searched for: no Steam folder is made here, and the path is still
// given. Setting XDG_DATA_HOME moves the whole library path along with it.
TEST(ConfigFolders, DefaultGameFolderIsSteamLibraryUnderDataHome) {
    ConfigSandbox box;
    EXPECT_EQ(box.build().DEFAULT_AC_PATH, box.home / ".local/share/Steam/steamapps/common/assettocorsa");
    auto in = box.inputs();
    in.env["XDG_DATA_HOME"] = (box.root / "data").string();
    EXPECT_EQ(Config::build(in).DEFAULT_AC_PATH, box.root / "data/Steam/steamapps/common/assettocorsa");
}

// With no variable set, the game is found from the program's own place: from apps/lua/Quelvar
// upwards until a folder passes as the game.
TEST(ConfigFolders, InstalledInsideOverlayFolderFindsGameRootByWalkingUp) {
    ConfigSandbox box;
    // The name ac_root says nothing about the game on purpose, so only acs.exe and content can
    // identify the folder.
    const fs::path game = make_dir(box.root / "steam/ac_root");
    write_file(game / "acs.exe", "");
    make_dir(game / "content");
    const fs::path app = make_dir(game / "apps/lua/Quelvar");
    // This file marks the install folder as an overlay folder, which makes it MOD_DIR.
    write_file(app / "settings.ini", "");
    auto in = box.inputs();
    in.app_base_dir = app;
    const Config cfg = Config::build(in);
    EXPECT_EQ(cfg.AC_PATH, game);
    EXPECT_EQ(cfg.MOD_DIR, app);
    EXPECT_EQ(cfg.MOD_SETTINGS, app / "settings.ini");
    // No results file was written, so the path is where one is expected and not proof that it
    // exists.
    EXPECT_EQ(cfg.RESULTS_FILE, app / "results.txt");
}

// Both outer and inner pass by name alone. The walk starts at the install folder, so the nearer
// one has to win, and going on to the top would wrongly give outer.
TEST(ConfigFolders, WalkStopsAtFirstGameFolderAboveInstall) {
    ConfigSandbox box;
    const fs::path outer = make_dir(box.root / "assettocorsa");
    const fs::path inner = make_dir(outer / "mods/AssettoCorsa");
    const fs::path app = make_dir(inner / "tools/quelvar");
    auto in = box.inputs();
    in.app_base_dir = app;
    EXPECT_EQ(Config::build(in).AC_PATH, inner);
}

TEST(ConfigFolders, OverlayFolderInsideGameIsUsedWhenInstallIsElsewhere) {
    ConfigSandbox box;
    const fs::path game = make_dir(box.root / "assettocorsa");
    // The overlay folder is left empty: inside a known game folder its place apps/lua/Quelvar is
    // enough, without a marker file.
    const fs::path overlay = make_dir(game / "apps/lua/Quelvar");
    auto in = box.inputs();
    in.env["QUELVAR_AC_PATH"] = game.string();
    const Config cfg = Config::build(in);
    EXPECT_EQ(cfg.MOD_DIR, overlay);
    EXPECT_EQ(cfg.RESULTS_FILE, overlay / "results.txt");
}

// With nothing found, the game path still names the default folder although it is missing, so code
// that uses AC_PATH has to check that it exists.
TEST(ConfigFolders, NoGameAndNoOverlayPointsOverlayFilesIntoInstallFolder) {
    ConfigSandbox box;
    const Config cfg = box.build();
    // Guards the setup: if the sandbox held this folder, the checks below would pass without
    // testing the fallback.
    EXPECT_FALSE(fs::exists(cfg.DEFAULT_AC_PATH));
    EXPECT_EQ(cfg.AC_PATH, cfg.DEFAULT_AC_PATH);
    EXPECT_EQ(cfg.MOD_DIR, box.install);
    EXPECT_EQ(cfg.MOD_SETTINGS, box.install / "settings.ini");
    EXPECT_EQ(cfg.RESULTS_FILE, box.install / "results.txt");
    EXPECT_EQ(cfg.APP_ASSETS_DIR, box.install / "assets");
    EXPECT_EQ(cfg.APP_SOUNDS_DIR, box.install / "sounds");
}

// Any one of the three files is enough, and each is tried alone in a new sandbox so that one
// cannot stand in for another.
TEST(ConfigFolders, OverlayMarkersTellAnOverlayFolder) {
    for (const char* marker : {"Quelvar.lua", "manifest.ini", "settings.ini"}) {
        SCOPED_TRACE(marker);
        ConfigSandbox box;
        write_file(box.install / marker, "");
        EXPECT_TRUE(quelvar::config::is_lua_app_dir(box.install));
    }
    // A file that is no marker must not qualify the folder, and an empty path counts as neither an
    // overlay nor a game folder.
    ConfigSandbox box;
    write_file(box.install / "readme.txt", "");
    EXPECT_FALSE(quelvar::config::is_lua_app_dir(box.install));
    EXPECT_FALSE(quelvar::config::is_lua_app_dir(""));
    EXPECT_FALSE(quelvar::config::is_assetto_corsa_dir(""));
}

// The two flags are independent: IS_FROZEN_BUILD follows the argument, DEV_TOOLS_ENABLED the
// option the tests were compiled with.
TEST(ConfigFolders, PackagedBuildFlags) {
    ConfigSandbox box;
    EXPECT_FALSE(box.build(false).IS_FROZEN_BUILD);
    EXPECT_TRUE(box.build(true).IS_FROZEN_BUILD);
    // Packaged or not, the developer controls follow the build option alone: a player who
    // builds from source gets none of them.
    for (const bool packaged : {false, true}) {
        EXPECT_EQ(box.build(packaged).DEV_TOOLS_ENABLED, static_cast<bool>(QUELVAR_DEV_TOOLS_ENABLED))
            << "packaged=" << packaged;
    }
    // A Config that never went through build must have the controls off, whatever the build option
    // says, so the member's default has to be false.
    EXPECT_FALSE(quelvar::config::Config{}.DEV_TOOLS_ENABLED) << "a configuration made by hand is a player's";
}

// All folders but the roaming one hang below APPDATA_DIR, so moving the local base moves them
// together.
TEST(ConfigFolders, UserFoldersUnderLocalDataHome) {
    ConfigSandbox box;
    Config cfg = box.build();
    EXPECT_EQ(cfg.LOCAL_APPDATA_DIR, box.home / ".local/share");
    EXPECT_EQ(cfg.APPDATA_DIR, box.home / ".local/share/Quelvar");
    EXPECT_EQ(cfg.USER_DATA_DIR, box.home / ".local/share/Quelvar/user");
    EXPECT_EQ(cfg.USER_CONTENT_DIR, cfg.APPDATA_DIR / "user_content");
    EXPECT_EQ(cfg.MANAGED_DATA_DIR, cfg.APPDATA_DIR / "managed");
    EXPECT_EQ(cfg.CACHE_DIR, cfg.APPDATA_DIR / "cache");
    EXPECT_EQ(cfg.LOGS_DIR, cfg.APPDATA_DIR / "logs");
    EXPECT_EQ(cfg.ROAMING_DATA_DIR, box.home / ".config/Quelvar");
    // Deriving the folders creates nothing.
    EXPECT_FALSE(fs::exists(cfg.APPDATA_DIR));
    // The getters create folders when they are asked, so a configuration can be built just to look
    // at its paths without leaving traces on disk.
    EXPECT_FALSE(fs::exists(cfg.ROAMING_DATA_DIR));

    auto in = box.inputs();
    // LOCALAPPDATA takes the place of .local/share, and the application's name and the user folder
    // are added below it as before.
    in.env["LOCALAPPDATA"] = (box.root / "portable").string();
    cfg = Config::build(in);
    EXPECT_EQ(cfg.USER_DATA_DIR, box.root / "portable/Quelvar/user");
}

// An absent optional leaves the variable unset, which is not the same input as a blank text. The
// trailing underscore is there because explicit is a C++ keyword.
struct RoamingCase {
    std::string name;
    std::optional<std::string> local;      // LOCALAPPDATA
    std::optional<std::string> roaming;    // APPDATA
    std::optional<std::string> explicit_;  // QUELVAR_ROAMING_APPDATA
    std::string expected;
};

// When only the local folder is moved, roaming data must move with it, or a separate copy of the
// program would still write to the user's real .config. A roaming value that only repeats the
// default counts as not moved.
TEST(ConfigFolders, RoamingFolderFollowsTheSandboxRule) {
    // {home} and {root} are expanded; the default local folder is {home}/.local/share and the
    // default roaming folder {home}/.config.
    const std::vector<RoamingCase> cases = {
        {"nothing redirected", {}, {}, {}, "{home}/.config"},
        {"local redirected, roaming default", "{root}/box/Local", {}, {}, "{root}/box/Local/Roaming"},
        {"local redirected, roaming given as its default",
         "{root}/box/Local",
         "{home}/.config/",
         {},
         "{root}/box/Local/Roaming"},
        {"local redirected, roaming default written loosely",
         "{root}/box/Local",
         "{home}//.config/./",
         {},
         "{root}/box/Local/Roaming"},
        {"both redirected", "{root}/box/Local", "{root}/box/Roaming", {}, "{root}/box/Roaming"},
        {"only roaming redirected", {}, "{root}/other", {}, "{root}/other"},
        {"local given as its default", "{home}/.local/share/", {}, {}, "{home}/.config"},
        {"explicit wins, trimmed, need not exist", "{root}/box/Local", {}, "  {root}/missing  ", "{root}/missing"},
        {"blank explicit counts as unset", {}, {}, "   ", "{home}/.config"},
    };
    // To trace one row: with local at {root}/box/Local and roaming written as
    // "{home}//.config/./", the second folds to the default {home}/.config. Only the local folder
    // is then seen as moved, and the answer is {root}/box/Local/Roaming.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigSandbox box;
        const std::vector<std::pair<std::string, std::string>> vars = {{"{home}", box.home.string()},
                                                                       {"{root}", box.root.path().string()}};
        auto in = box.inputs();
        if (c.local) in.env["LOCALAPPDATA"] = expand(*c.local, vars);
        if (c.roaming) in.env["APPDATA"] = expand(*c.roaming, vars);
        // This variable outranks both others and is taken as given after trimming, even if the
        // folder does not exist.
        if (c.explicit_) in.env["QUELVAR_ROAMING_APPDATA"] = expand(*c.explicit_, vars);
        const Config cfg = Config::build(in);
        EXPECT_EQ(cfg.ROAMING_APPDATA_DIR, fs::path(expand(c.expected, vars)));
        // The application's name is added below whichever base was chosen, the explicit one
        // included.
        EXPECT_EQ(cfg.ROAMING_DATA_DIR, fs::path(expand(c.expected, vars)) / "Quelvar");
    }
}

// The name read from these files becomes a folder name, which is why the cases below are strict
// about its content. The flag warns is set only for names that were found and refused.
struct AppdataNameCase {
    std::string name;
    std::optional<std::string> install_file;  // public_build_config.json in the install folder
    std::optional<std::string> assets_file;   // ... in its assets folder
    std::string expected;
    bool warns = false;
};

// The install folder's file is read first, then the one in assets. A file without a usable name is
// passed over quietly, and Quelvar is the last resort.
TEST(ConfigFolders, AppdataNameFromPublicBuildConfiguration) {
    // A name has to be a single folder name of at most 64 characters: 64 are accepted, 65 refused.
    // Dot names, separators of both kinds, a drive and control characters are refused with a
    // warning. In the raw strings the escapes belong to JSON, so "a\\b" arrives as one backslash
    // between the letters. A number is turned into text, but false counts as no name.
    const std::vector<AppdataNameCase> cases = {
        {"no file", {}, {}, "Quelvar"},
        {"install file wins, trimmed", R"({"build": {"appdata_name": "  QuelvarBeta "}})",
         R"({"build": {"appdata_name": "FromAssets"}})", "QuelvarBeta"},
        {"invalid JSON skipped", "{not json", R"({"build": {"appdata_name": "FromAssets"}})", "FromAssets"},
        {"build as a list skipped", R"({"build": ["x"]})", R"({"build": {"appdata_name": "FromAssets"}})",
         "FromAssets"},
        {"blank name skipped", R"({"build": {"appdata_name": "   "}})", R"({"build": {"appdata_name": "FromAssets"}})",
         "FromAssets"},
        {"false skipped", R"({"build": {"appdata_name": false}})", {}, "Quelvar"},
        {"number becomes its text", R"({"build": {"appdata_name": 5}})", {}, "5"},
        {"byte-order mark allowed", "\xEF\xBB\xBF{\"build\": {\"appdata_name\": \"Bom\"}}", {}, "Bom"},
        {"all candidates fail", "[]", "{broken", "Quelvar"},
        {"non-ASCII name kept", R"({"build": {"appdata_name": "Квелвар"}})", {}, "Квелвар"},
        {"parent folder refused", R"({"build": {"appdata_name": ".."}})", {}, "Quelvar", true},
        {"current folder refused", R"({"build": {"appdata_name": "."}})", {}, "Quelvar", true},
        {"separator refused", R"({"build": {"appdata_name": "../../etc"}})", {}, "Quelvar", true},
        {"absolute path refused", R"({"build": {"appdata_name": "/tmp/x"}})", {}, "Quelvar", true},
        {"backslash refused", R"({"build": {"appdata_name": "a\\b"}})", {}, "Quelvar", true},
        {"drive refused", R"({"build": {"appdata_name": "C:"}})", {}, "Quelvar", true},
        {"control character refused", R"({"build": {"appdata_name": "a\u0001b"}})", {}, "Quelvar", true},
        {"overlong refused", R"({"build": {"appdata_name": ")" + std::string(65, 'q') + R"("}})", {}, "Quelvar", true},
        {"64 characters accepted",
         R"({"build": {"appdata_name": ")" + std::string(64, 'q') + R"("}})",
         {},
         std::string(64, 'q')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigSandbox box;
        if (c.install_file) write_file(box.install / "public_build_config.json", *c.install_file);
        if (c.assets_file) write_file(box.install / "assets/public_build_config.json", *c.assets_file);
        const Config cfg = box.build();
        EXPECT_EQ(cfg.APPDATA_NAME, c.expected);
        // The same name has to end both the local and the roaming path, so the two parts of the
        // user's data belong together.
        EXPECT_EQ(cfg.APPDATA_DIR.filename(), c.expected);
        EXPECT_EQ(cfg.ROAMING_DATA_DIR.filename(), c.expected);
        // The name must add exactly one level; one that climbed up or held a separator would give
        // a different parent.
        EXPECT_EQ(cfg.APPDATA_DIR.parent_path(), cfg.LOCAL_APPDATA_DIR);
        // A refused name must leave a startup warning, while a missing or unusable file leaves
        // none.
        EXPECT_EQ(!cfg.startup_warnings.empty(), c.warns);
    }
}

// The override is trimmed and, being relative, taken from the install folder. If it names a
// missing file, the normal search goes on, so the installed name is used again.
TEST(ConfigFolders, AppdataNameOverrideFileComesFirst) {
    ConfigSandbox box;
    write_file(box.install / "public_build_config.json", R"({"build": {"appdata_name": "Installed"}})");
    write_file(box.install / "builds/beta.json", R"({"build": {"appdata_name": "Beta"}})");
    auto in = box.inputs();
    in.env["QUELVAR_PUBLIC_BUILD_CONFIG"] = " builds/beta.json ";
    EXPECT_EQ(Config::build(in).APPDATA_NAME, "Beta");
    in.env["QUELVAR_PUBLIC_BUILD_CONFIG"] = "builds/missing.json";
    EXPECT_EQ(Config::build(in).APPDATA_NAME, "Installed");
}

// An unset variable leaves the feature on, but a variable set to empty text turns it off. Of the
// values tried, only yes, true and 1 switch it on, trimmed and in any letter case; "on" does not.
TEST(ConfigFolders, CustomWhitelistFeatureFlag) {
    const std::vector<std::pair<std::optional<std::string>, bool>> cases = {
        {std::nullopt, true}, {"", false},   {" Yes ", true}, {"TRUE", true},
        {"1", true},          {"on", false}, {"0", false},    {"no", false},
    };
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value.value_or("<unset>"));
        ConfigSandbox box;
        auto in = box.inputs();
        // Leaves the key out entirely when there is no value, because an empty entry would test
        // the other case.
        if (value) in.env["ENABLE_CUSTOM_WHITELIST_FEATURE"] = *value;
        EXPECT_EQ(Config::build(in).ENABLE_CUSTOM_WHITELIST_FEATURE, expected);
    }
}

TEST(ConfigFolders, ProcessWideConfigurationIsInstalledOnce) {
    // The test binary installs nothing else; the first install wins and a second is refused.
    ConfigSandbox box;
    // The installed configuration lasts as long as the process, so when the tests are repeated in
    // one run it is already there and must not be installed again.
    if (!quelvar::config::is_installed()) {
        quelvar::config::install(std::make_shared<const Config>(box.build()));
    }
    // A copy of the path, not a reference, so it can show that the refused install changed
    // nothing.
    const fs::path installed = quelvar::config::current().APP_INSTALL_DIR;
    EXPECT_THROW(quelvar::config::install(std::make_shared<const Config>(box.build())), std::logic_error);
    EXPECT_EQ(quelvar::config::current().APP_INSTALL_DIR, installed);
}

}  // namespace
