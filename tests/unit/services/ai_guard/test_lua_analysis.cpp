/*
 * Pins down how Lua apps are judged from their source text, in layers that build on each other.
 * Comment stripping comes first, then the findings for one text or file, then the rule for which
 * folders count as a mod, and last the verdict for a whole folder. The text cases are tables of
 * strings; the folder cases build small mods in a temporary directory. Findings are mostly reduced
 * to Hit values before they are compared, with the path checked apart. Their order is part of what
 * is checked, except where a test sorts them first.
 */
#include "services/ai_guard/lua_analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/lua_mods.h"
#include "fixtures/temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace ag = quelvar::ai_guard;
using quelvar::testing::add_lua_mod;
using quelvar::testing::build_lua_mods;
using quelvar::testing::lua_apps_dir;
using quelvar::testing::make_dir;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;

// Starts with a space because it is appended straight to the reason text.
const std::string GUARD_SUFFIX = " (session guard detected: manual review recommended)";

// A finding as a test expects it; the file path is checked separately.
struct Hit {
    std::string api_name;
    int level;
    int line_number;
    std::string line_content;
    bool is_player_only = false;
    // Compares every member, which lets whole vectors of hits be checked in one EXPECT_EQ, order
    // included.
    bool operator==(const Hit&) const = default;
};

// GoogleTest uses this operator to print both vectors when they differ; without it a mismatch
// would show as raw bytes.
std::ostream& operator<<(std::ostream& out, const Hit& hit) {
    return out << "{" << hit.api_name << ", level " << hit.level << ", line " << hit.line_number << ", '"
               << hit.line_content << "'" << (hit.is_player_only ? ", player only" : "") << "}";
}

std::vector<Hit> hits(const std::vector<ag::ModScanFinding>& findings) {
    std::vector<Hit> out;
    for (const auto& f : findings)
        out.push_back({f.api_name, f.level, f.line_number, f.line_content, f.is_player_only});
    return out;
}

std::size_t line_feeds(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(LuaAnalysis, OnlyTheOverlaysOwnFolderIsExempt) {
    struct Case {
        const char* name;
        bool own;
    };
    // The whole name is compared and letter case is ignored. Nothing is trimmed, so a trailing
    // space already makes another name. A shared beginning or ending does not exempt a folder;
    // otherwise QuelvarTools would escape the scan.
    const std::vector<Case> cases = {
        {"Quelvar", true},    {"quelvar", true},       {"QUELVAR", true},
        {"qUeLvAr", true},    {"QuelvarTools", false}, {"quelvar_backup", false},
        {"MyQuelvar", false}, {"Quelvar ", false},     {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ag::is_quelvar_mod(c.name), c.own) << "'" << c.name << "'";
}

TEST(LuaAnalysis, StripsCommentsAndKeepsEveryLineFeed) {
    struct Case {
        const char* name;
        std::string code;
        std::string stripped;
    };
    // Block comments go before line comments. In "---[[x]]y" the block starts at the second dash,
    // so "-y" is left; with line comments first the whole line would vanish. A block without a
    // closer of its own level falls to the line rule, which removes just the rest of that line.
    // Quotes and long-bracket strings are not recognised, so comment marks inside them count.
    const std::vector<Case> cases = {
        {"line comment to the line's end", "a = 1 -- note\nb = 2", "a = 1 \nb = 2"},
        {"block over two lines keeps its line feed", "x --[[ one\ntwo ]] y\nz", "x \n y\nz"},
        {"carriage returns inside a block are dropped", "--[[a\r\nb]]c", "\nc"},
        {"a line comment stops before a carriage return", "a--b\r\nc", "a\r\nc"},
        {"a level-two block ignores a plain closer", "--[==[ a ]] b ]==]c", "c"},
        {"a closer of another level does not end a block", "--[=[ x ]==] y", ""},
        {"an unclosed opener is removed to its line's end only", "--[[ open\ncall()", "\ncall()"},
        {"three dashes leave one", "---[[x]]y", "-y"},
        {"a dash run leaves nothing", "a ----- b\nc", "a \nc"},
        {"a quoted \"--\" starts a comment all the same", "s = \"--\" call()\nt", "s = \"\nt"},
        {"a long-bracket string is no shelter", "s = [[ --[[ x ]] ]] call()", "s = [[  ]] call()"},
        {"two blocks on one line", "a--[[1]]b--[[2]]c", "abc"},
        {"nothing to strip", "plain()\n", "plain()\n"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string stripped = ag::strip_lua_comments(c.code);
        EXPECT_EQ(stripped, c.stripped);
        // Findings take their line number from the stripped text and their content from the raw
        // one. One lost line feed would shift the findings below it to the wrong line.
        EXPECT_EQ(line_feeds(stripped), line_feeds(c.code));
    }
}

TEST(LuaAnalysis, FindsEachCallWithItsLevelLineAndRawLine) {
    struct Case {
        const char* name;
        std::string code;
        std::vector<Hit> expected;
        // A session guard is reported beside the findings, not as one, so the rows that hold
        // nothing but a guard expect true here and no hit.
        bool guard = false;
    };
    // Rows append a write to this for the direct form, or assign it to a variable for the tracked
    // form. The direct form ignores letter case; the variable and its set call do not. A tracked
    // write counts once for each earlier assignment, so two assignments and one write give 2 hits.
    const std::string nb = "ac.INIConfig.cspModule(ac.CSPModuleID.NewBehaviour)";
    // For level 2 calls the first argument decides the player flag. It is matched as text, not
    // evaluated: 0 and 0x0 set the flag, while 00, 0X0 and 0+i do not, and an empty argument list
    // makes no hit at all. Blanks and line breaks around the argument do not matter, and the hit
    // is placed on the line where the call begins.
    const std::vector<Case> cases = {
        {"level 1 call",
         "physics.teleportCarTo(1, ac.SpawnSet.Pits)",
         {{"physics.teleportCarTo", 1, 1, "physics.teleportCarTo(1, ac.SpawnSet.Pits)"}}},
        {"white space before the parenthesis",
         "  physics.setCarVelocity  (2, v)  \n",
         {{"physics.setCarVelocity", 1, 1, "physics.setCarVelocity  (2, v)"}}},
        {"a mention without a call", "local f = physics.teleportCarTo\nlocal g = physics.setAILevel", {}},
        {"a definition is no call",
         "function physics.setAITopSpeed(carIndex, speed) end\n"
         "function   physics.teleportCarTo(...)\nend",
         {}},
        {"a call beside a definition counts",
         "function physics.setAILevel(c, l) end\nphysics.setAILevel(2, 1)\nmyfunction physics.teleportCarTo(1)",
         {{"physics.teleportCarTo", 1, 3, "myfunction physics.teleportCarTo(1)"},
          {"physics.setAILevel", 2, 2, "physics.setAILevel(2, 1)"}}},
        {"a longer name is not a shorter one", "x.physics.teleportCarToX(1)\nmyphysics.setAILevel(2)", {}},
        {"behind a block comment that ends on line 2",
         "--[[ one\ntwo ]] physics.teleportCarTo(1)\n",
         {{"physics.teleportCarTo", 1, 2, "two ]] physics.teleportCarTo(1)"}}},
        {"inside a block comment", "--[[\nphysics.teleportCarTo(1)\n]]", {}},
        {"behind a line comment", "x = 1 -- physics.teleportCarTo(1)", {}},
        {"inside a level-two block that holds a plain closer", "--[==[ ]] physics.setAILevel(1, 2) ]==]", {}},
        {"after a level-two block",
         "--[==[ ]] ]==] physics.setAILevel(1, 2)",
         {{"physics.setAILevel", 2, 1, "--[==[ ]] ]==] physics.setAILevel(1, 2)"}}},
        {"behind a quoted string holding --", "print(\"--\") physics.teleportCarTo(1)", {}},
        {"level 2 on car 0",
         "physics.setAILevel(0, 1)",
         {{"physics.setAILevel", 2, 1, "physics.setAILevel(0, 1)", true}}},
        {"level 2 on car 0x0 with blanks",
         "physics.setAITopSpeed( 0x0 , 90)",
         {{"physics.setAITopSpeed", 2, 1, "physics.setAITopSpeed( 0x0 , 90)", true}}},
        {"level 2 with its argument on the next line",
         "physics.setAICaution(\n  0\n)",
         {{"physics.setAICaution", 2, 1, "physics.setAICaution(", true}}},
        {"0X0 is another car",
         "physics.setAILevel(0X0, 1)",
         {{"physics.setAILevel", 2, 1, "physics.setAILevel(0X0, 1)"}}},
        {"00 is another car", "physics.setAILevel(00, 1)", {{"physics.setAILevel", 2, 1, "physics.setAILevel(00, 1)"}}},
        {"an expression is another car",
         "physics.setAILevel(0+i, 1)",
         {{"physics.setAILevel", 2, 1, "physics.setAILevel(0+i, 1)"}}},
        {"an empty argument list", "physics.setAILevel()\nphysics.setAILevel( )", {}},
        {"the offset call is not the spline call",
         "physics.setAISplineOffset(2, 1)",
         {{"physics.setAISplineOffset", 2, 1, "physics.setAISplineOffset(2, 1)"}}},
        {"the same call three times",
         "physics.setAIAggression(1, 0)\nphysics.setAIAggression(2, 0)\n"
         "physics.setAIAggression(3, 0)",
         {{"physics.setAIAggression", 2, 1, "physics.setAIAggression(1, 0)"},
          {"physics.setAIAggression", 2, 2, "physics.setAIAggression(2, 0)"},
          {"physics.setAIAggression", 2, 3, "physics.setAIAggression(3, 0)"}}},
        {"level 1 before level 2, names in code-point order",
         "physics.setAILevel(2, 1)\nphysics.teleportCarTo(1)\nphysics.disableCarCollisions(true)",
         {{"physics.disableCarCollisions", 1, 3, "physics.disableCarCollisions(true)"},
          {"physics.teleportCarTo", 1, 2, "physics.teleportCarTo(1)"},
          {"physics.setAILevel", 2, 1, "physics.setAILevel(2, 1)"}}},
        {"direct write, letter case ignored",
         "AC.iniconfig.CSPMODULE('NEW_BEHAVIOUR'):SetAndSave('AI', 'X', 0)",
         {{"cspModule:NewBehaviour", 3, 1, "AC.iniconfig.CSPMODULE('NEW_BEHAVIOUR'):SetAndSave('AI', 'X', 0)"}}},
        {"direct write with blanks around the colon",
         nb + " : set ('AI', 'X', 0)",
         {{"cspModule:NewBehaviour", 3, 1, nb + " : set ('AI', 'X', 0)"}}},
        {"another module is not written", "ac.INIConfig.cspModule(ac.CSPModuleID.WeatherFX):set('A', 'B', 1)", {}},
        {"reading the module writes nothing", nb + ":get('AI', 'X', 0)", {}},
        {"written through a variable on a later line",
         "local cfg = " + nb + "\n\ncfg:set('AI', 'ENABLED', 0)",
         {{"cspModule:NewBehaviour", 3, 3, "cfg:set('AI', 'ENABLED', 0)"}}},
        {"the variable in another letter case", "local cfg = " + nb + "\nCfg:set('AI', 'ENABLED', 0)", {}},
        {"set in another letter case", "local cfg = " + nb + "\ncfg:SET('AI', 'ENABLED', 0)", {}},
        {"a write right behind the assignment's parenthesis", "c = " + nb + "c:set('A', 'B', 0)", {}},
        {"a write before the assignment", "cfg:set('AI', 'ENABLED', 0)\nlocal cfg = " + nb, {}},
        {"assigned twice, a later write counts twice",
         "a = " + nb + "\na = " + nb + "\na:setAndSave('X', 'Y', 1)",
         {{"cspModule:NewBehaviour", 3, 3, "a:setAndSave('X', 'Y', 1)"},
          {"cspModule:NewBehaviour", 3, 3, "a:setAndSave('X', 'Y', 1)"}}},
        {"direct writes come before tracked ones",
         "local c = " + nb + "\nc:set('A', 'B', 0)\n" + nb + ":set('A', 'B', 0)",
         {{"cspModule:NewBehaviour", 3, 3, nb + ":set('A', 'B', 0)"},
          {"cspModule:NewBehaviour", 3, 2, "c:set('A', 'B', 0)"}}},
        {"CR LF lines show without their CR",
         "a = 1\r\nphysics.teleportCarTo(1)\r\n",
         {{"physics.teleportCarTo", 1, 2, "physics.teleportCarTo(1)"}}},
        {"every listed break splits the raw lines",
         "a\xE2\x80\xA8"
         "b\nphysics.teleportCarTo(1)",
         {{"physics.teleportCarTo", 1, 2, "b"}}},
        {"undecodable bytes become U+FFFD",
         "\xFF physics.teleportCarTo(1)",
         {{"physics.teleportCarTo", 1, 1, "\xEF\xBF\xBD physics.teleportCarTo(1)"}}},
        {"a byte-order mark stays in the line",
         "\xEF\xBB\xBFphysics.teleportCarTo(1)",
         {{"physics.teleportCarTo", 1, 1, "\xEF\xBB\xBFphysics.teleportCarTo(1)"}}},
        {"a session guard makes no finding", "if sim.raceSessionType == ac.SessionType.Race then end", {}, true},
        {"the race session test", "if sim.isRaceSession then end", {}, true},
        {"the track day test", "if s == ac.SessionType.TrackDay then end", {}, true},
        {"the practice test", "if s == ac.SessionType.Practice then end", {}, true},
        {"a guard only in a comment", "-- if sim.raceSessionType == 3\n--[[ ac.SessionType.Practice ]]", {}, false},
        {"a guard is a whole name",
         "x = sim.raceSessionTypes + mysim.isRaceSession + ac.SessionType.PracticeX",
         {},
         false},
        {"guard letter case matters", "x = SIM.raceSessionType", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The path need not exist, because the text is passed along; it comes back unchanged in
        // each finding.
        const auto answer = ag::analyze_lua_file("mods/x/init.lua", c.code);
        EXPECT_EQ(hits(answer.findings), c.expected);
        EXPECT_EQ(answer.has_session_guard, c.guard);
        for (const auto& finding : answer.findings) EXPECT_EQ(finding.file_path, "mods/x/init.lua");
    }
}

TEST(LuaAnalysis, EveryCallNameIsFoundAndDescribed) {
    // Holds both setAISpline and setAISplineOffset. A search for the shorter name that also
    // matched the longer one would produce a finding too many.
    const std::vector<std::string> names = {
        "physics.preventAIFromRetiring", "physics.teleportCarTo",        "physics.setAICarPosition",
        "physics.setAIPitStopRequest",   "physics.disableCarCollisions", "physics.setCarCollisions",
        "physics.setCarVelocity",        "physics.setAICaution",         "physics.setAITopSpeed",
        "physics.setAIThrottleLimit",    "physics.setExtraAIGrip",       "physics.setAILevel",
        "physics.setAIAggression",       "physics.setAIStopCounter",     "physics.setAISplineOffset",
        "physics.setAISpline",           "physics.setAIBrakeHint",       "physics.setAIAeroHint",
        "physics.setAITyresHint",        "physics.setAILookaheadBase",   "physics.setAILookaheadGasBrake",
    };
    std::string code;
    // Car 5 is not 0, so none of these is a player-only call. The list gives 21 findings, and the
    // settings write below makes 22.
    for (const auto& name : names) code += name + "(5, 1)\n";
    code += "ac.INIConfig.cspModule('new_behaviour'):set('AI', 'X', 0)\n";
    const auto answer = ag::analyze_lua_file("all.lua", code);
    ASSERT_EQ(answer.findings.size(), names.size() + 1);
    std::vector<std::string> found;
    for (const auto& finding : answer.findings) found.push_back(finding.api_name);
    std::vector<std::string> expected = names;
    expected.push_back("cspModule:NewBehaviour");
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    // Every name a finding can carry has its own description: no reason falls back to the
    // generic text, and no two names share one.
    EXPECT_EQ(ag::conflict_apis().size(), expected.size());
    const std::string reason = ag::synthesize_conflict_reason(expected);
    EXPECT_EQ(reason.find("Third-party"), std::string::npos);
    // Descriptions are joined with semicolons and repeats are dropped, so 22 names with 22
    // different texts give 21 semicolons. Two names sharing a text would give fewer, and a
    // description with a semicolon of its own would give more. The cast avoids comparing the
    // signed result of std::count with an unsigned size.
    EXPECT_EQ(static_cast<std::size_t>(std::count(reason.begin(), reason.end(), ';')), expected.size() - 1);
}

TEST(LuaAnalysis, ReasonsJoinDistinctDescriptions) {
    struct Case {
        const char* name;
        std::vector<std::string> apis;
        bool guard;
        std::string reason;
    };
    const std::string teleport = "Teleports cars to pit/spawn sets, corrupting spline position and lap counters";
    const std::string level = "Alters bot skill level dynamically";
    // The text follows the order of the names given, not their levels: setAILevel before
    // teleportCarTo stays that way. Unknown names are left out, and the generic text appears when
    // nothing known remains. The guard note is added in either case.
    const std::vector<Case> cases = {
        {"nothing matched", {}, false, "Third-party AI behavior overrides"},
        {"nothing matched, guarded", {}, true, "Third-party AI behavior overrides" + GUARD_SUFFIX},
        {"one name", {"physics.teleportCarTo"}, false, teleport},
        {"in the given order", {"physics.setAILevel", "physics.teleportCarTo"}, false, level + "; " + teleport},
        {"a repeated name once", {"physics.setAILevel", "physics.setAILevel"}, false, level},
        {"unknown names skipped", {"physics.nothing", "physics.setAILevel"}, true, level + GUARD_SUFFIX},
        {"only unknown names", {"physics.nothing"}, false, "Third-party AI behavior overrides"},
        {"level 3",
         {"cspModule:NewBehaviour"},
         false,
         "Rewrites CSP NewBehaviour extension configuration live via Lua script (:set / :setAndSave)"},
    };
    for (const auto& c : cases) EXPECT_EQ(ag::synthesize_conflict_reason(c.apis, c.guard), c.reason) << c.name;
}

TEST(LuaAnalysis, ReadsFilesWithLineBreaksUnifiedAndSkipsUnreadableOnes) {
    TempDir dir;
    struct Case {
        const char* name;
        std::optional<std::string> bytes;  // nothing: no file at all
        std::vector<Hit> expected;
    };
    const std::vector<Case> cases = {
        {"CR LF line ends",
         "a = 1\r\nphysics.teleportCarTo(1) \r\n",
         {{"physics.teleportCarTo", 1, 2, "physics.teleportCarTo(1)"}}},
        {"lone CR line ends",
         "a = 1\rb = 2\rphysics.teleportCarTo(1)",
         {{"physics.teleportCarTo", 1, 3, "physics.teleportCarTo(1)"}}},
        {"invalid UTF-8",
         "-- caf\xE9\n\xC3\x28 physics.teleportCarTo(1)\n",
         {{"physics.teleportCarTo", 1, 2, "\xEF\xBF\xBD( physics.teleportCarTo(1)"}}},
        {"missing file", std::nullopt, {}},
    };
    int k = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = dir / ("f" + std::to_string(k++) + ".lua");
        if (c.bytes) write_file(path, *c.bytes);
        const auto answer = ag::analyze_lua_file(path.string());
        EXPECT_EQ(hits(answer.findings), c.expected);
        for (const auto& finding : answer.findings) EXPECT_EQ(finding.file_path, path.string());
    }
    // A folder named like a Lua file, and a text handed in that differs from the file on disk.
    const fs::path folder = make_dir(dir / "folder.lua");
    EXPECT_TRUE(ag::analyze_lua_file(folder.string()).findings.empty());
    write_file(dir / "guarded.lua", "if sim.isRaceSession then physics.teleportCarTo(1) end");
    // A text handed in replaces the file, which is then not read. The file holds a guard and a
    // call, and neither shows until the last line asks without a text.
    const auto given = ag::analyze_lua_file((dir / "guarded.lua").string(), std::string());
    EXPECT_TRUE(given.findings.empty());
    EXPECT_FALSE(given.has_session_guard);
    EXPECT_TRUE(ag::analyze_lua_file((dir / "guarded.lua").string()).has_session_guard);
}

TEST(LuaAnalysis, QualifiesFoldersThatHoldALuaFileOrAManifest) {
    TempDir dir;
    const fs::path apps = lua_apps_dir(dir.path());
    add_lua_mod(dir.path(), "Deep", {{"a/b/c/Script.LUA", "x()"}});
    add_lua_mod(dir.path(), "ManifestCaps", {{"MaNiFeSt.InI", "[ABOUT]"}});
    make_dir(apps / "FolderNamedLua" / "scripts.lua");
    // Near misses: the manifest must match by its whole name, and a file called "lua" has no
    // ending at all.
    add_lua_mod(dir.path(), "ReadmeOnly", {{"readme.txt", "x"}, {"manifest.ini.bak", "x"}, {"lua", "x"}});
    add_lua_mod(dir.path(), "Quelvar", {{"Quelvar.lua", "x()"}});
    add_lua_mod(dir.path(), "QUELVAR_BACKUP", {{"Quelvar.lua", "x()"}});
    add_lua_mod(dir.path(), "MyQuelvar", {{"m.lua", "x()"}});
    add_lua_mod(dir.path(), "Target", {{"t.lua", "x()"}});
    // Linked holds nothing except a link to a folder that does qualify, so a walk that followed
    // links would accept it. Asked about directly, the link is accepted, since it is then the
    // starting folder and leads to t.lua.
    make_dir(apps / "Linked");
    fs::create_directory_symlink(apps / "Target", apps / "Linked" / "inner");
    write_file(apps / "loose.lua", "x()");

    struct Case {
        const char* name;
        fs::path path;
        bool valid;
    };
    // The trailing separator has its own row because std::filesystem gives such a path an empty
    // file name, and a simple name check would then miss the exempt folder.
    const std::vector<Case> cases = {
        {"a Lua file three folders deep with a capital ending", apps / "Deep", true},
        {"only a manifest in mixed case", apps / "ManifestCaps", true},
        {"only a folder named like a Lua file", apps / "FolderNamedLua", false},
        {"no Lua file and no manifest", apps / "ReadmeOnly", false},
        {"the overlay's own folder", apps / "Quelvar", false},
        {"the overlay's own folder, trailing separator", (apps / "Quelvar").string() + "/", false},
        {"a name that begins with the overlay's", apps / "QUELVAR_BACKUP", true},
        {"a name that holds the overlay's", apps / "MyQuelvar", true},
        {"a link to a folder is not followed", apps / "Linked", false},
        {"the link itself, named as a folder", apps / "Linked" / "inner", true},
        {"a file, not a folder", apps / "loose.lua", false},
        {"a missing folder", apps / "Missing", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ag::is_valid_lua_mod_dir(c.path), c.valid) << c.name;
}

TEST(LuaAnalysis, ScansTheFixtureModsToTheirVerdicts) {
    TempDir dir;
    const auto verdicts = build_lua_mods(dir.path());
    const fs::path apps = lua_apps_dir(dir.path());
    for (const auto& verdict : verdicts) {
        SCOPED_TRACE(verdict.name);
        const fs::path folder = apps / verdict.name;
        EXPECT_TRUE(ag::is_valid_lua_mod_dir(folder));
        const ag::ModScanResult result = ag::scan_mod_directory(folder);
        EXPECT_EQ(result.mod_name, verdict.name);
        EXPECT_EQ(result.mod_dir, folder.string());
        EXPECT_EQ(result.status, verdict.status);
        EXPECT_EQ(result.matched_apis, verdict.matched_apis);
        // A clean mod has no reason at all. For the rest, the reason must be the one built from
        // the matched names and the guard flag, which ties the scan to the function tested above.
        EXPECT_EQ(result.reason, verdict.status == "CLEAN"
                                     ? ""
                                     : ag::synthesize_conflict_reason(verdict.matched_apis, result.has_session_guard));
        // Among these fixtures the guard flag and this status go together. A guard alone does not
        // lead to the status, as the folder cases of the next test show.
        EXPECT_EQ(result.has_session_guard, verdict.status == "POSSIBLE_GUARD");
    }
    // The overlay's own folder holds a conflicting call that must never be read.
    EXPECT_FALSE(ag::is_valid_lua_mod_dir(apps / "Quelvar"));
    // Compares the entire result, so a finding or a guard flag left over from reading the files
    // would fail here as well as a wrong status.
    EXPECT_EQ(ag::scan_mod_directory(apps / "Quelvar"),
              (ag::ModScanResult{"Quelvar", (apps / "Quelvar").string(), "CLEAN", {}, false, {}, ""}));
    EXPECT_FALSE(ag::is_valid_lua_mod_dir(apps / "ReadmeOnly"));

    // What the verdicts rest on, as a user reviewing a mod would see it.
    const auto autopilot = ag::scan_mod_directory(apps / "PlayerAutopilot");
    EXPECT_EQ(hits(autopilot.findings),
              (std::vector<Hit>{{"physics.setAILevel", 2, 3, "physics.setAILevel( 0x0 , 1)", true},
                                {"physics.setAITopSpeed", 2, 2, "physics.setAITopSpeed(0, 200)", true}}));
    const auto slider = ag::scan_mod_directory(apps / "AiSkillSlider");
    EXPECT_EQ(hits(slider.findings), (std::vector<Hit>{{"physics.setAILevel", 2, 3, "physics.setAILevel(3, level)"}}));
    const auto mixed = ag::scan_mod_directory(apps / "MixedCase_Mod");
    ASSERT_EQ(mixed.findings.size(), 1u);
    EXPECT_EQ(mixed.findings[0].file_path, (apps / "MixedCase_Mod" / "Scripts" / "Deep" / "Main.LUA").string());
    EXPECT_TRUE(ag::scan_mod_directory(apps / "CommentedCalls").findings.empty());
    EXPECT_EQ(ag::scan_mod_directory(apps / "RaceOnlyTraffic").reason,
              "Alters bot aggression level dynamically" + GUARD_SUFFIX);
}

TEST(LuaAnalysis, JudgesTheFolderAsAWholeInFileOrder) {
    TempDir dir;
    const fs::path apps = lua_apps_dir(dir.path());
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        std::string status;
        std::vector<std::string> matched;
        std::vector<std::string> finding_files;  // relative to the mod folder, in finding order
    };
    // Names sort by code point, so A.lua (65) comes before b.lua (98), and a folder's own files
    // come before those of its subfolders, so z.lua precedes a/a.lua. In the player-only case one
    // setAILevel on car 2 makes the folder a conflict; the matched names then hold just that call,
    // while the two calls on car 0 stay in the findings.
    const std::vector<Case> cases = {
        {"capital names sort first",
         {{"b.lua", "physics.teleportCarTo(1)"}, {"A.lua", "physics.setAILevel(3, 1)"}},
         "CONFLICT",
         {"physics.setAILevel", "physics.teleportCarTo"},
         {"A.lua", "b.lua"}},
        {"a folder's own files before its subfolder's",
         {{"a/a.lua", "physics.teleportCarTo(1)"}, {"z.lua", "physics.setCarVelocity(1, v)"}},
         "CONFLICT",
         {"physics.setCarVelocity", "physics.teleportCarTo"},
         {"z.lua", "a/a.lua"}},
        {"one call on another car outweighs player-only ones",
         {{"a.lua", "physics.setAILevel(0, 1)"}, {"b.lua", "physics.setAITopSpeed(0, 1)\nphysics.setAILevel(2, 1)"}},
         "CONFLICT",
         {"physics.setAILevel"},
         {"a.lua", "b.lua", "b.lua"}},
        {"a guard in another file",
         {{"a.lua", "physics.setAILevel(2, 1)"}, {"b.lua", "if sim.isRaceSession then end"}},
         "POSSIBLE_GUARD",
         {"physics.setAILevel"},
         {"a.lua"}},
        {"a guard alone", {{"a.lua", "if sim.isRaceSession then end"}}, "CLEAN", {}, {}},
        {"only .lua files are read",
         {{"notes.txt", "physics.teleportCarTo(1)"},
          {"manifest.ini", "physics.teleportCarTo(1)"},
          {"x.lua.bak", "physics.teleportCarTo(1)"}},
         "CLEAN",
         {},
         {}},
        {"a folder named like a Lua file is walked, not read",
         {{"dir.lua/inner.lua", "physics.setAISpline(1, s)"}},
         "CONFLICT",
         {"physics.setAISpline"},
         {"dir.lua/inner.lua"}},
    };
    int k = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "mod" + std::to_string(k++);
        const fs::path folder = add_lua_mod(dir.path(), name, c.files);
        // The verdict is formed over all files together: a guard in b.lua softens the status
        // earned by a call in a.lua.
        const auto result = ag::scan_mod_directory(folder);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.matched_apis, c.matched);
        std::vector<std::string> files;
        for (const auto& finding : result.findings)
            files.push_back(fs::path(finding.file_path).lexically_relative(folder).string());
        // There is one entry for each finding, so b.lua appears twice in the player-only case.
        // This checks the order of the files and also that no finding was dropped.
        EXPECT_EQ(files, c.finding_files);
    }
}

TEST(LuaAnalysis, ScanSkipsWhatItCannotReadAndNamesTheFolderFromItsPath) {
    TempDir dir;
    const fs::path apps = lua_apps_dir(dir.path());
    const fs::path target = add_lua_mod(dir.path(), "Target", {{"t.lua", "physics.teleportCarTo(1)"}});
    const fs::path mod = add_lua_mod(dir.path(), "Linker", {{"main.lua", "physics.setAILevel(0, 1)"}});
    // The link leads to a call that would make this mod a conflict, so the clean verdict shows
    // that links to folders are not followed.
    fs::create_directory_symlink(target, mod / "shared");
    // The target does not exist. The name ends in .lua, so it looks like a file to read, and it
    // has to be skipped without ending the scan.
    fs::create_symlink(mod / "vanished.lua", mod / "gone.lua");

    const auto result = ag::scan_mod_directory(mod);
    EXPECT_EQ(result.status, "CLEAN");
    // A call on the player's own car is still listed as a finding even though it leaves the mod
    // clean.
    EXPECT_EQ(hits(result.findings),
              (std::vector<Hit>{{"physics.setAILevel", 2, 1, "physics.setAILevel(0, 1)", true}}));

    struct Case {
        std::string path;
        std::string name;
    };
    // The name is the last part of the path after trailing separators are dropped, and backslashes
    // count as separators too, as in the last row. The path itself comes back as it was given,
    // separators included, and a missing folder is reported as clean, not as an error.
    const std::vector<Case> cases = {
        {(apps / "Missing").string(), "Missing"},
        {(apps / "Missing").string() + "/", "Missing"},
        {(apps / "Missing").string() + "\\/", "Missing"},
        {"C:\\Games\\AC\\apps\\lua\\WinMod", "WinMod"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ag::scan_mod_directory(c.path), (ag::ModScanResult{c.name, c.path, "CLEAN", {}, false, {}, ""}))
            << c.path;
    }
    // A trailing separator still finds the files, and the paths they are reported under are
    // joined without doubling it.
    const auto slashed = ag::scan_mod_directory(target.string() + "/");
    EXPECT_EQ(slashed.mod_name, "Target");
    ASSERT_EQ(slashed.findings.size(), 1u);
    EXPECT_EQ(slashed.findings[0].file_path, (target / "t.lua").string());
}

}  // namespace
