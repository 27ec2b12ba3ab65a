// The start-up scan over a game folder with real script apps: which folders it judges, what it
// logs and records, and that a recorded mod is judged again only when its Lua text changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fixtures/log_capture.h"
#include "fixtures/temp_dir.h"
#include "services/ai_guard/registry.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using quelvar::ai_guard::lua_digest;
using quelvar::ai_guard::ModScanResult;
using quelvar::ai_guard::RegistryPaths;
using quelvar::ai_guard::scan_unclassified_mods;
using quelvar::testing::LogCapture;
using quelvar::testing::make_dir;
using quelvar::testing::read_file;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;

// Runs the start-up scan against temporary game folders and compares three outcomes: the returned
// results, the captured log lines and the user registry file left on disk. Game writes script apps
// under apps/lua and holds the two registry paths; the scan is then called with both, and the
// registry is read back and parsed. Tests that scan twice depend on what the first scan recorded,
// so the order of writing, scanning and editing matters. The last test checks the digest on its
// own, because a stored digest is what lets a later scan notice a change.
const char* kCleanLua = "function script.update(dt)\n  ac.debug('lap', ac.getSim().lapCount)\nend\n";
// Calls setAITopSpeed before teleportCarTo, while the expected logs and records name teleportCarTo
// first. The reported order is therefore not the order of the calls in the script.
const char* kConflictLua =
    "-- keeps the field close\n"
    "function script.update(dt)\n"
    "  for i = 1, ac.getSim().carsCount - 1 do\n"
    "    physics.setAITopSpeed(i, 120)\n"
    "  end\n"
    "  physics.teleportCarTo(3, ac.SpawnSet.Pits)\n"
    "end\n";
// The single AI call sits behind a session check. The scan gives this the status POSSIBLE_GUARD
// but still records the mod as conflicting.
const char* kGuardedLua =
    "local sim = ac.getSim()\n"
    "if sim.raceSessionType == ac.SessionType.Practice then\n"
    "  physics.setAILevel(2, 0.8)\n"
    "end\n";

// The temporary folder is declared first because members are initialised in declaration order and
// the others build their paths from it. Nothing here writes a registry, so a first scan starts
// without one unless the test adds it.
struct Game {
    TempDir dir;
    fs::path root = make_dir(dir / "game");
    fs::path lua = make_dir(root / "apps" / "lua");
    RegistryPaths paths{dir / "install" / "assets" / "ai_mod_registry.json",
                        dir / "appdata" / "user" / "user_ai_mod_registry.json"};

    // Writing the same folder and file again replaces the text, which is how the tests play a mod
    // update. The file may carry subfolders, as in nested/deep/g.lua.
    void mod(const std::string& folder, const std::string& file, const std::string& text) const {
        write_file(lua / folder / file, text);
    }
    // Parses the file anew on each call, so a copy taken before a scan does not follow later
    // changes. A missing or malformed file makes the parse throw, so call it after a scan that has
    // written the registry.
    ordered_json user_registry() const { return ordered_json::parse(read_file(paths.user_registry_path)); }
};

// Keeps the order of the results, so comparing the names also checks the order in which the scan
// returned them.
std::vector<std::string> names(const std::vector<ModScanResult>& results) {
    std::vector<std::string> out;
    for (const auto& r : results) out.push_back(r.mod_name);
    return out;
}

TEST(StartupScan, NoGameFolderReadsNoRegistry) {
    TempDir dir;
    const fs::path no_lua = make_dir(dir / "game_without_apps");
    const RegistryPaths paths{dir / "base.json", dir / "user.json"};
    // Broken on purpose: reading this file would log a warning, so an empty log shows that the
    // scan stopped before it opened the registry.
    write_file(paths.user_registry_path, "{not json");
    // An empty path, a folder that does not exist, and a game folder without apps/lua.
    for (const fs::path& root : {fs::path(), dir / "missing", no_lua}) {
        SCOPED_TRACE(root.string());
        LogCapture log;
        EXPECT_TRUE(scan_unclassified_mods(root, paths).empty());
        EXPECT_TRUE(log.texts().empty()) << log.text();
    }
    EXPECT_EQ(read_file(paths.user_registry_path), "{not json");
}

TEST(StartupScan, JudgesEachNewFolderOnceInNameOrderAndRecordsIt) {
    Game game;
    game.mod("zeta_hud", "zeta.lua", kCleanLua);
    game.mod("Alpha_Pack", "main.lua", kConflictLua);
    // The script lies two folders down, so it is found only if the scan searches below the mod's
    // top folder.
    game.mod("guarded", "nested/deep/g.lua", kGuardedLua);
    game.mod("Quelvar", "quelvar.lua", kConflictLua);     // the overlay itself
    game.mod("quelvar_tools", "tools.lua", kCleanLua);    // someone else's, despite the name
    // A manifest without any Lua still makes the folder a candidate. With no AI calls to find, it
    // is recorded as safe.
    game.mod("manifest_only", "MANIFEST.INI", "[ABOUT]\nNAME = M\n");
    // Its text would count as conflicting, but the shipped registry lists the name as safe in
    // lower case. The match ignores case, and a listed mod is not judged.
    game.mod("KnownByShip", "k.lua", kConflictLua);
    game.mod("docs", "readme.txt", "no script here");
    // A script lying directly in apps/lua belongs to no mod folder and yields no result.
    write_file(game.lua / "loose.lua", kConflictLua);
    write_file(game.paths.base_registry_path, R"({"conflicting": {}, "safe": ["knownbyship"]})");
    LogCapture log;

    const auto results = scan_unclassified_mods(game.root, game.paths);

    // Five of the eight folders remain: the overlay, the shipped name and the folder with neither
    // Lua nor manifest drop out.
    EXPECT_EQ(names(results),
              (std::vector<std::string>{"Alpha_Pack", "guarded", "manifest_only", "quelvar_tools", "zeta_hud"}));
    EXPECT_EQ(log.texts(),
              (std::vector<std::string>{
                  "[AI SCANNER] Detected new conflicting AI mod: Alpha_Pack (apis: physics.teleportCarTo, "
                  "physics.setAITopSpeed)",
                  "[AI SCANNER] Detected new conflicting AI mod: guarded (apis: physics.setAILevel)",
                  "[AI SCANNER] Detected new safe Lua mod: manifest_only",
                  "[AI SCANNER] Detected new safe Lua mod: quelvar_tools",
                  "[AI SCANNER] Detected new safe Lua mod: zeta_hud",
              }));
    for (const auto& line : log.lines()) EXPECT_EQ(line.level, spdlog::level::info);
    // Index 1 is "guarded", which holds only because the order of names was checked above.
    EXPECT_EQ(results[1].status, "POSSIBLE_GUARD");

    const auto doc = game.user_registry();
    std::vector<std::string> top;
    // ordered_json keeps the keys as they stand in the file, so this checks the written order; the
    // plain json type would sort them.
    for (const auto& [key, value] : doc.items()) top.push_back(key);
    EXPECT_EQ(top, (std::vector<std::string>{"version", "last_updated", "conflicting", "safe", "lua_digests"}));
    EXPECT_EQ(doc["version"], 1);
    // The record stores the bare function names, while the log line puts "physics." before each.
    EXPECT_EQ(doc["conflicting"]["Alpha_Pack"]["matched_apis"],
              ordered_json::parse(R"(["teleportCarTo", "setAITopSpeed"])"));
    EXPECT_EQ(doc["conflicting"]["guarded"]["matched_apis"], ordered_json::parse(R"(["setAILevel"])"));
    EXPECT_EQ(doc["conflicting"]["Alpha_Pack"]["reason"], results[0].reason);
    EXPECT_EQ(doc["safe"], ordered_json::parse(R"(["manifest_only", "quelvar_tools", "zeta_hud"])"));
    // The stored digest must equal one computed directly from the folder, or the next start would
    // take an untouched mod for a changed one.
    EXPECT_EQ(doc["lua_digests"]["zeta_hud"], *lua_digest(game.lua / "zeta_hud"));
    // One digest for each mod judged here, including manifest_only, which has no Lua text.
    // KnownByShip gets none.
    EXPECT_EQ(doc["lua_digests"].size(), 5u);
}

TEST(StartupScan, ASecondStartWithNothingNewTouchesNothing) {
    Game game;
    game.mod("Alpha_Pack", "main.lua", kConflictLua);
    game.mod("zeta_hud", "zeta.lua", kCleanLua);
    ASSERT_EQ(scan_unclassified_mods(game.root, game.paths).size(), 2u);
    // The whole file is kept for the comparison, last_updated included, so a rewrite with a new
    // time would show as well.
    const std::string recorded = read_file(game.paths.user_registry_path);
    // Renamed on disk in another case: still the folder the registry knows.
    fs::rename(game.lua / "zeta_hud", game.lua / "ZETA_HUD");
    LogCapture log;

    EXPECT_TRUE(scan_unclassified_mods(game.root, game.paths).empty());

    EXPECT_TRUE(log.texts().empty()) << log.text();
    EXPECT_EQ(read_file(game.paths.user_registry_path), recorded);
}

TEST(StartupScan, AChangedModIsJudgedAgainAndAHandWrittenEntryIsNot) {
    Game game;
    game.mod("Drifter", "drift.lua", kCleanLua);
    game.mod("Steady", "steady.lua", kCleanLua);
    game.mod("ByHand", "hand.lua", kCleanLua);
    game.mod("Shipped", "ship.lua", kCleanLua);
    write_file(game.paths.base_registry_path, R"({"safe": ["Shipped"]})");
    // Shipped is missing from the first results because the shipped registry already answers for
    // it. The other three get a verdict and a digest.
    ASSERT_EQ(names(scan_unclassified_mods(game.root, game.paths)),
              (std::vector<std::string>{"ByHand", "Drifter", "Steady"}));
    // The user takes the verdict on ByHand into their own hands: no digest, no second look.
    auto doc = game.user_registry();
    // ByHand stays in the safe list and loses only its digest. Without one the scan has nothing to
    // compare and leaves the entry as it is.
    doc["lua_digests"].erase("ByHand");
    write_file(game.paths.user_registry_path, doc.dump(2));

    // Updates that add AI calls to three of them, one in a new subfolder file.
    game.mod("Drifter", "drift.lua", kConflictLua);
    game.mod("ByHand", "hand.lua", kConflictLua);
    game.mod("Shipped", "ship.lua", kConflictLua);
    game.mod("Steady", "steady.lua", kCleanLua);  // rewritten with the same text
    LogCapture log;

    const auto results = scan_unclassified_mods(game.root, game.paths);

    // Steady has an equal digest, ByHand has none, and Shipped is settled by the shipped registry,
    // which leaves Drifter as the one mod to judge.
    EXPECT_EQ(names(results), std::vector<std::string>{"Drifter"});
    // The notice of the change comes before the new verdict, and the verdict line reads the same
    // as for a mod seen for the first time.
    EXPECT_EQ(log.texts(),
              (std::vector<std::string>{
                  "[AI SCANNER] Lua mod changed since it was classified, scanning it again: Drifter",
                  "[AI SCANNER] Detected new conflicting AI mod: Drifter (apis: physics.teleportCarTo, "
                  "physics.setAITopSpeed)",
              }));
    doc = game.user_registry();
    EXPECT_TRUE(doc["conflicting"].contains("Drifter"));
    // Drifter has left the safe list; a name kept in both lists would be read as safe by the
    // combined view.
    EXPECT_EQ(doc["safe"], ordered_json::parse(R"(["ByHand", "Steady"])"));
    // The digest is renewed together with the verdict, otherwise the next start would find the
    // same change again.
    EXPECT_EQ(doc["lua_digests"]["Drifter"], *lua_digest(game.lua / "Drifter"));

    // A later change that removes the calls makes it safe again; a new file alone is a change.
    game.mod("Drifter", "drift.lua", kCleanLua);
    // The added file has no AI calls, so Steady is judged again only because its set of Lua files
    // grew.
    game.mod("Steady", "extra/more.lua", kCleanLua);
    const auto again = scan_unclassified_mods(game.root, game.paths);
    EXPECT_EQ(names(again), (std::vector<std::string>{"Drifter", "Steady"}));
    doc = game.user_registry();
    EXPECT_FALSE(doc["conflicting"].contains("Drifter"));
    // Steady was judged a second time with the same verdict and still appears once.
    EXPECT_EQ(doc["safe"], ordered_json::parse(R"(["ByHand", "Drifter", "Steady"])"));
}

TEST(StartupScan, ARecordedModIsRecordedUnderItsRegistrySpelling) {
    Game game;
    game.mod("Drifter", "drift.lua", kCleanLua);
    ASSERT_EQ(scan_unclassified_mods(game.root, game.paths).size(), 1u);
    fs::rename(game.lua / "Drifter", game.lua / "DRIFTER");
    // The folder now has another case and another text, so the scan must match the name without
    // regard to case and still notice the change.
    game.mod("DRIFTER", "drift.lua", kConflictLua);

    // The result carries the spelling found on disk, while the registry below keeps the spelling
    // it recorded first.
    EXPECT_EQ(names(scan_unclassified_mods(game.root, game.paths)), std::vector<std::string>{"DRIFTER"});

    const auto doc = game.user_registry();
    // Exactly one entry: a second one under DRIFTER would leave two records for the same folder.
    EXPECT_EQ(doc["conflicting"].size(), 1u);
    EXPECT_TRUE(doc["conflicting"].contains("Drifter"));
    // The last safe name is gone, yet the section stays in the file as an empty array.
    EXPECT_EQ(doc["safe"], ordered_json::array());
}

TEST(StartupScan, AnUnusableUserRegistryIsReportedAndNeverReplaced) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // A truncated object, a valid object behind a byte-order mark, and valid JSON of the wrong
    // type. The nlohmann parser would skip the mark by itself, so the refusal has to come from the
    // registry code.
    const std::vector<Case> cases = {
        {"not JSON", "{\"safe\": [\"Alpha_Pack\""},
        {"byte-order mark", "\xEF\xBB\xBF{\"safe\": [\"Alpha_Pack\"]}"},
        {"not an object", "[\"Alpha_Pack\"]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Game game;
        game.mod("Alpha_Pack", "main.lua", kConflictLua);
        write_file(game.paths.user_registry_path, c.bytes);
        // The verdict cannot be recorded, so the second start judges Alpha_Pack again and must
        // report the same as the first.
        for (int start = 0; start < 2; ++start) {
            LogCapture log;
            EXPECT_EQ(names(scan_unclassified_mods(game.root, game.paths)), std::vector<std::string>{"Alpha_Pack"});
            const auto lines = log.lines();
            // The warning about reading comes first and the error about updating last. The
            // assertion stops the test before a shorter list is indexed.
            ASSERT_EQ(lines.size(), 3u) << log.text();
            const std::string path = game.paths.user_registry_path.string();
            EXPECT_EQ(lines[0].level, spdlog::level::warn);
            // Only the start of the line is compared, because the text after the colon depends on
            // what is wrong with the file.
            EXPECT_TRUE(lines[0].text.starts_with("[AI SCANNER] Error reading user registry " + path + ": "))
                << lines[0].text;
            EXPECT_EQ(lines[2].level, spdlog::level::err);
            EXPECT_TRUE(lines[2].text.starts_with("[AI SCANNER] Failed to update user registry " + path + ": "))
                << lines[2].text;
            // The user's bytes stay as they were; overwriting them would lose the names the file
            // still holds.
            EXPECT_EQ(read_file(game.paths.user_registry_path), c.bytes);
        }
    }
}

TEST(StartupScan, UserRegistryThatIsAFolderIsReportedAndTheScanStillAnswers) {
    Game game;
    game.mod("zeta_hud", "zeta.lua", kCleanLua);
    // A folder stands where the file belongs, so the registry can be neither read nor replaced,
    // even with intact permissions.
    make_dir(game.paths.user_registry_path);
    LogCapture log;

    EXPECT_EQ(names(scan_unclassified_mods(game.root, game.paths)), std::vector<std::string>{"zeta_hud"});

    EXPECT_TRUE(log.contains("[AI SCANNER] Failed to update user registry " + game.paths.user_registry_path.string()))
        << log.text();
    // The folder must not be cleared away to make room for the file.
    EXPECT_TRUE(fs::is_directory(game.paths.user_registry_path));
}

TEST(StartupScan, LuaDigestFollowsTheLuaTextOnly) {
    TempDir dir;
    const fs::path mod = dir / "Mod";
    write_file(mod / "a.lua", "x = 1\n");
    // The upper-case extension counts as Lua too: the first change below edits just this file and
    // must alter the digest.
    write_file(mod / "sub" / "b.LUA", "y = 2\n");
    write_file(mod / "readme.txt", "docs");
    const auto first = lua_digest(mod);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), 64u);

    write_file(mod / "readme.txt", "other docs");
    EXPECT_EQ(lua_digest(mod), first) << "a file that is not Lua is no change";
    // A plain function pointer is enough, since the lambdas below capture nothing and receive the
    // mod folder as an argument.
    struct Change {
        const char* name;
        void (*apply)(const fs::path&);
    };
    // The changes build on each other. The move keeps the bytes and the added file is empty, so
    // the digest must cover the files' places and names as well as their contents.
    const std::vector<Change> changes = {
        {"bytes of a file", [](const fs::path& m) { write_file(m / "sub" / "b.LUA", "y = 3\n"); }},
        {"a file moved", [](const fs::path& m) { fs::rename(m / "sub" / "b.LUA", m / "b.LUA"); }},
        {"a file added", [](const fs::path& m) { write_file(m / "c.lua", ""); }},
        {"a file removed", [](const fs::path& m) { fs::remove(m / "a.lua"); }},
    };
    auto previous = first;
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        change.apply(mod);
        const auto now = lua_digest(mod);
        ASSERT_TRUE(now);
        // Compared with the state just before, not with the first digest, so each change has to
        // show by itself.
        EXPECT_NE(now, previous);
        previous = now;
    }
    // A missing folder gives no digest at all, which keeps it apart from a folder that has no Lua
    // text.
    EXPECT_FALSE(lua_digest(dir / "missing"));
}

}  // namespace
