// Isolating conflicting script apps and settings for a race against a real game folder: every
// change undone to the byte by the restore, all of it undone when one step fails, nothing done
// outside the apps folder whatever the marker says, and a late restore that leaves the next
// race's isolation alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/atomic_file_seam.h"
#include "fixtures/log_capture.h"
#include "guard_sandbox.h"
#include "services/ai_guard/conflicts.h"
#include "services/ai_guard/isolation.h"

namespace {

namespace fs = std::filesystem;
namespace guard = quelvar::ai_guard;
using quelvar::testing::LogCapture;
using quelvar::testing::read_file;
using quelvar::testing::write_file;
using quelvar::testing::ai_guard::GuardSandbox;
using quelvar::testing::ai_guard::tree;
using Names = std::vector<std::string>;

// Two conflicting mods of the known list, one under another name, our own overlay, an app whose
// name only begins like ours, and switched-on extension settings.
void install_mods(const GuardSandbox& box) {
    // SmartAI has a manifest and a Lua file of its own name in another letter case. The isolation
    // renames just those two, so extra.lua is here to show that such a mod keeps its other files.
    box.add_mod("SmartAI",
                {{"manifest.ini", "[ABOUT]\nNAME=Smart\n"}, {"SMARTAI.lua", "ac.setAI()\n"}, {"extra.lua", "x\n"}});
    // Verve has neither a manifest nor a Lua file of its own name, so both Lua files must go,
    // whatever the letter case of their ending. readme.txt must keep its name.
    box.add_mod("Verve", {{"main.LUA", "a\n"}, {"helper.lua", "b\n"}, {"readme.txt", "c\n"}});
    box.add_mod("Quelvar", {{"manifest.ini", "own\n"}, {"Quelvar.lua", "own\n"}});
    box.add_mod("QuelvarFan", {{"manifest.ini", "fan\n"}, {"QuelvarFan.lua", "fan\n"}});
    // The bare line feeds matter: the sanitizer writes this file back with CR LF, so setting
    // ENABLED to 1 again would not bring back the same bytes. That takes a copy of the original.
    write_file(box.user_ini(), "[CUSTOM_AI]\nENABLED=1\n");
}

// Runs one full cycle: snapshot, isolate, look at the folder as the race sees it, restore with the
// generation the isolation returned, compare with the snapshot. The checks in the middle matter,
// because an isolation that did nothing would pass the final comparison as well.
TEST(AiIsolation, IsolationThenRestoreLeavesEveryFileAsItWas) {
    GuardSandbox box;
    install_mods(box);
    // The tree maps relative paths to file contents, so a comparison catches a renamed, missing or
    // added file as well as a changed byte. Both snapshots have to be taken before the isolation.
    const auto game_before = tree(box.game);
    const auto cfg_before = tree(box.cfg);

    LogCapture log;
    const auto result = guard::isolate_conflicting_ai_mods(box.game, box.cfg.string(), box.context);
    // Stops the test here, since the checks below read the marker and the generation of a
    // successful run. The streamed text is evaluated only on failure, so the optional is not
    // dereferenced when the isolation succeeded.
    ASSERT_TRUE(result.success()) << *result.rollback_error();
    EXPECT_EQ(result.conflicting_mods().size(), 2u);
    EXPECT_EQ(result.csp_conflicts(), Names{"Custom AI"});
    EXPECT_TRUE(result.csp_sanitized());
    EXPECT_FALSE(result.generation().empty());

    // What the game sees during the race.
    EXPECT_TRUE(fs::exists(box.lua / "SmartAI/manifest.ini.quelvar_disabled"));
    EXPECT_TRUE(fs::exists(box.lua / "SmartAI/SMARTAI.lua.quelvar_disabled"));
    EXPECT_TRUE(fs::exists(box.lua / "SmartAI/extra.lua"));
    EXPECT_TRUE(fs::exists(box.lua / "Verve/main.LUA.quelvar_disabled"));
    EXPECT_TRUE(fs::exists(box.lua / "Verve/helper.lua.quelvar_disabled"));
    EXPECT_EQ(tree(box.lua / "Quelvar"),
              (std::map<std::string, std::string>{{"manifest.ini", "own\n"}, {"Quelvar.lua", "own\n"}}));
    EXPECT_EQ(read_file(box.user_ini()), "[CUSTOM_AI]\r\nENABLED=0\r\n");
    const auto marker = nlohmann::ordered_json::parse(read_file(box.context.marker_path));
    EXPECT_EQ(marker["version"], 2);
    EXPECT_EQ(marker["generation"], result.generation());
    EXPECT_EQ(marker["disabled_records"][0]["renamed_files"][0]["original"],
              (box.lua / "SmartAI/manifest.ini").string());
    // Counted once because only Verve falls back to renaming every Lua file in its root. Its 2 are
    // main.LUA and helper.lua; readme.txt is not one of them, and SmartAI's two renames do not
    // take this path.
    EXPECT_EQ(log.count("isolating all 2 root Lua file(s)."), 1u) << log.text();

    EXPECT_EQ(guard::restore_conflicting_ai_mods(box.game, box.cfg.string(), box.context, result.generation()),
              (Names{"SmartAI", "Verve"}));
    EXPECT_EQ(tree(box.game), game_before);
    EXPECT_EQ(tree(box.cfg), cfg_before);
    EXPECT_FALSE(fs::exists(box.context.marker_path));
    // Nothing left to do the second time.
    EXPECT_EQ(guard::restore_conflicting_ai_mods(box.game, box.cfg.string(), box.context), Names{});
}

// Registry matching ignores letter case, so the entry "quelvar" does name the overlay's folder,
// and only the exemption keeps it out of the result. QuelvarFan is not detected by default but is
// found once the registry lists it, which shows that the exemption compares whole names.
TEST(AiIsolation, OnlyTheOverlaysOwnFolderIsExempt) {
    GuardSandbox box;
    install_mods(box);
    // The registry names both; only the overlay's own folder is spared.
    write_file(
        box.context.registry.user_registry_path,
        R"({"version": 1, "conflicting": {"QuelvarFan": {"reason": "x"}, "quelvar": {"reason": "x"}}, "safe": []})");
    const auto found = guard::detect_conflicting_ai_mods(box.game, box.context.registry);
    EXPECT_NE(std::find(found.begin(), found.end(), "QuelvarFan"), found.end());
    EXPECT_EQ(std::find(found.begin(), found.end(), "Quelvar"), found.end());
}

// One way to make an isolation fail. Either function may be null, and an empty std::function tests
// as false, so the test can skip it: a case uses a real file in the way or an injected write
// failure.
struct FailureCase {
    const char* name;
    std::function<void(const GuardSandbox&)> prepare;  // a file in the way, when the case needs one
    std::function<quelvar::files::testing::FailurePlan(const GuardSandbox&)> plan;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in its messages
// instead of the raw bytes of the struct. It has to stay in the namespace of the type.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class AiIsolationFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(AiIsolationFailure, AFailureHalfwayPutsEverythingBack) {
    const auto& c = GetParam();
    GuardSandbox box;
    install_mods(box);
    // An earlier marker is removed by the rollback as well.
    write_file(box.context.marker_path, "{}");
    if (c.prepare) c.prepare(box);
    // Taken after prepare, so that a file put in the way counts as part of the state to return to.
    // In the DisabledNameAlreadyTaken case this also proves that the older file survives.
    const auto game_before = tree(box.game);
    const auto cfg_before = tree(box.cfg);

    LogCapture log;
    std::optional<guard::IsolationResult> result;
    {
        // The failure stays in force for the whole isolation call, the rollback included, and ends
        // with the block, before the checks read the disk. It is an optional so that a case
        // without a plan runs with plain file access.
        std::optional<quelvar::files::testing::ScopedWriteFailure> failure;
        if (c.plan) failure.emplace(c.plan(box));
        result = guard::isolate_conflicting_ai_mods(box.game, box.cfg.string(), box.context);
    }
    EXPECT_FALSE(result->success());
    EXPECT_EQ(result->isolated_mods(), Names{});
    // The rollback does not undo the detection: the two mods are still reported as conflicting,
    // while the isolated list is empty.
    EXPECT_EQ(result->conflicting_mods().size(), 2u);
    EXPECT_FALSE(result->csp_sanitized());
    EXPECT_EQ(tree(box.game), game_before);
    EXPECT_EQ(tree(box.cfg), cfg_before);
    EXPECT_FALSE(fs::exists(box.context.marker_path));
    EXPECT_EQ(log.count("Executing all-or-nothing rollback."), 1u) << log.text();
}

INSTANTIATE_TEST_SUITE_P(
    Guard, AiIsolationFailure,
    ::testing::Values(FailureCase{"SecondModRenameRefused", nullptr,
                                  [](const GuardSandbox& box) {
                                      // The refusal is tied to Verve's helper.lua. SmartAI is
                                      // handled before Verve, so its files are already renamed and
                                      // have to be put back when this step fails; refusing all
                                      // renames would also stop that undo.
                                      return quelvar::files::testing::FailurePlan::rename_refused().only_for(
                                          box.lua / "Verve/helper.lua");
                                  }},
                      // Renaming over it would lose the only copy of that file.
                      FailureCase{"DisabledNameAlreadyTaken",
                                  [](const GuardSandbox& box) {
                                      write_file(box.lua / "Verve/helper.lua.quelvar_disabled", "older\n");
                                  },
                                  nullptr},
                      FailureCase{"MarkerCannotBeWritten", nullptr,
                                  [](const GuardSandbox& box) {
                                      // The limit applies to the marker alone, so the renames and
                                      // their undo work normally. An isolation whose marker cannot
                                      // be stored counts as failed, even if nothing else went
                                      // wrong.
                                      return quelvar::files::testing::FailurePlan::disk_full_after(0).only_for(
                                          box.context.marker_path);
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// The restore works in two stages: first the entries of the marker, then a sweep over the apps
// folder that takes the suffix off files it finds. Here every marker entry must be refused, so the
// one rename left, a.lua in SmartAI, comes from the sweep.
TEST(AiRestore, AMarkerNamingPathsOutsideTheAppsFolderChangesNothingThere) {
    GuardSandbox box;
    const fs::path outside = quelvar::testing::make_dir(box.dir / "outside");
    // These names carry the right suffixes, so nothing but their location protects them.
    // letter.txt stands beside a note that names it, which makes a restore acting on the note
    // visible in the tree.
    write_file(outside / "notes.txt.quelvar_disabled", "mine\n");
    write_file(outside / "letter.txt", "keep\n");
    write_file(outside / "letter.txt.quelvar_created", "");
    box.add_mod("SmartAI", {{"a.lua.quelvar_disabled", "a\n"}});
    box.add_mod("Quelvar", {{"own.lua.quelvar_disabled", "own\n"}});
    const auto entry = [](const fs::path& original, const fs::path& disabled) {
        return nlohmann::ordered_json{{"original", original.string()}, {"disabled", disabled.string()}};
    };
    nlohmann::ordered_json files = nlohmann::ordered_json::array();
    files.push_back(entry(outside / "notes.txt", outside / "notes.txt.quelvar_disabled"));
    // Begins with the path of the apps folder, so a plain comparison of prefixes would accept it.
    // Once the dot-dot parts are resolved, it turns out to lie in the outside folder.
    files.push_back(entry(box.lua / "SmartAI/../../../../outside/notes.txt",
                          box.lua / "SmartAI/../../../../outside/notes.txt.quelvar_disabled"));
    // Both paths lie in the mod, but a.lua.quelvar_disabled without its suffix is a.lua, not
    // b.lua. Accepting the pair would bring the file back under a wrong name; the next entry would
    // move it into another folder.
    files.push_back(entry(box.lua / "SmartAI/b.lua", box.lua / "SmartAI/a.lua.quelvar_disabled"));
    files.push_back(entry(box.lua / "SmartAI/sub/a.lua", box.lua / "SmartAI/a.lua.quelvar_disabled"));
    // Here just one side is wrong: the original lies in the apps folder and the disabled name
    // above it. Both sides need the check.
    files.push_back(entry(box.lua / "notes.txt", box.lua / "../notes.txt.quelvar_disabled"));
    files.push_back(entry(box.lua / "Quelvar/own.lua", box.lua / "Quelvar/own.lua.quelvar_disabled"));
    write_file(box.context.marker_path,
               nlohmann::ordered_json{{"version", 2},
                                      {"ac_root", box.game.string()},
                                      {"csp_backup_path", (outside / "letter.txt.quelvar_created").string()},
                                      {"disabled_records", {{{"mod_name", "Evil"}, {"renamed_files", files}}}}}
                   .dump(2));
    const auto outside_before = tree(outside);

    LogCapture log;
    // Only the sweep's own rename inside the apps folder happens.
    EXPECT_EQ(guard::restore_conflicting_ai_mods(box.game, box.cfg.string(), box.context), Names{"SmartAI"});
    EXPECT_EQ(tree(outside), outside_before);
    EXPECT_EQ(tree(box.lua / "SmartAI"), (std::map<std::string, std::string>{{"a.lua", "a\n"}}));
    EXPECT_TRUE(fs::exists(box.lua / "Quelvar/own.lua.quelvar_disabled"));
    // The marker goes away although all its file entries were refused, so a later restore does not
    // meet them again.
    EXPECT_FALSE(fs::exists(box.context.marker_path));
}

// Marker entries and the sweep against a mod folder that is a link to somewhere else: the files
// there keep their names, and the log says why.
TEST(AiRestore, ALinkedModFolderIsNeverRestoredThrough) {
    GuardSandbox box;
    const fs::path elsewhere = quelvar::testing::make_dir(box.dir / "elsewhere");
    // The marker names a.lua and leaves out b.lua, so the first tests the marker stage and the
    // second the sweep.
    write_file(elsewhere / "a.lua.quelvar_disabled", "a\n");
    write_file(elsewhere / "b.lua.quelvar_disabled", "b\n");
    fs::create_directory_symlink(elsewhere, box.lua / "Linked");
    box.add_mod("SmartAI", {{"s.lua.quelvar_disabled", "s\n"}});
    nlohmann::ordered_json files = nlohmann::ordered_json::array();
    // Judged by its text, this pair is in order: inside the apps folder and with matching names.
    // It takes a look at the disk to see that Linked is a link, so comparing paths is not enough.
    files.push_back({{"original", (box.lua / "Linked/a.lua").string()},
                     {"disabled", (box.lua / "Linked/a.lua.quelvar_disabled").string()}});
    write_file(box.context.marker_path,
               nlohmann::ordered_json{{"version", 2},
                                      {"ac_root", box.game.string()},
                                      {"disabled_records", {{{"mod_name", "Linked"}, {"renamed_files", files}}}}}
                   .dump(2));
    const auto elsewhere_before = tree(elsewhere);

    LogCapture log;
    EXPECT_EQ(guard::restore_conflicting_ai_mods(box.game, box.cfg.string(), box.context), Names{"SmartAI"});
    EXPECT_EQ(tree(elsewhere), elsewhere_before);
    EXPECT_EQ(read_file(box.lua / "SmartAI/s.lua"), "s\n");
    EXPECT_TRUE(log.contains("linked folder " + (box.lua / "Linked").string())) << log.text();
}

TEST(AiRestore, ALinkedAppsFolderIsNeverRestoredThrough) {
    GuardSandbox box;
    const fs::path other_game = quelvar::testing::make_dir(box.dir / "other");
    // The path leaves out "apps" because the link will stand in its place: apps/lua/SmartAI then
    // leads here. No marker is written, so this exercises the sweep alone.
    write_file(other_game / "lua/SmartAI/a.lua.quelvar_disabled", "a\n");
    fs::remove_all(box.game / "apps");
    fs::create_directory_symlink(other_game, box.game / "apps");
    const auto other_before = tree(other_game);

    LogCapture log;
    EXPECT_EQ(guard::restore_conflicting_ai_mods(box.game, box.cfg.string(), box.context), Names{});
    EXPECT_EQ(tree(other_game), other_before);
    EXPECT_TRUE(log.contains("linked folder")) << log.text();
}

// With no game folder given or configured, the marker's own "ac_root" is not taken for one: the
// files it names stay as they are and the marker waits for a start that knows the game.
TEST(AiRestore, TheMarkersGameFolderIsNeverTrusted) {
    GuardSandbox box;
    const fs::path other_game = quelvar::testing::make_dir(box.dir / "other");
    write_file(other_game / "apps/lua/SmartAI/a.lua.quelvar_disabled", "a\n");
    // The root and the file entries agree with each other, so the marker looks consistent. What is
    // wrong is that nothing but the marker names this game folder.
    nlohmann::ordered_json files = nlohmann::ordered_json::array();
    files.push_back({{"original", (other_game / "apps/lua/SmartAI/a.lua").string()},
                     {"disabled", (other_game / "apps/lua/SmartAI/a.lua.quelvar_disabled").string()}});
    const std::string marker =
        nlohmann::ordered_json{{"version", 2},
                               {"ac_root", other_game.string()},
                               {"disabled_records", {{{"mod_name", "SmartAI"}, {"renamed_files", files}}}}}
            .dump(2);
    write_file(box.context.marker_path, marker);
    // The next restore gets neither a game folder argument nor a configured path. Clearing a copy
    // leaves box.context intact for the second restore.
    auto unconfigured = box.context;
    unconfigured.ac_path.clear();
    const auto other_before = tree(other_game);

    LogCapture log;
    EXPECT_EQ(guard::restore_conflicting_ai_mods({}, box.cfg.string(), unconfigured), Names{});
    EXPECT_EQ(tree(other_game), other_before);
    EXPECT_EQ(read_file(box.context.marker_path), marker);
    EXPECT_TRUE(log.contains("no game folder is configured")) << log.text();

    // The configured game is the one restored, whatever the marker says.
    EXPECT_EQ(guard::restore_conflicting_ai_mods({}, box.cfg.string(), box.context), Names{});
    EXPECT_EQ(tree(other_game), other_before);
    // With a game folder known, the marker has served its purpose and is removed, even though none
    // of its entries could be used.
    EXPECT_FALSE(fs::exists(box.context.marker_path));
}

// The marker's backup path may name only the sanitizer's own note beside the extension settings
// of the game's configuration folder; any other new_behaviour.ini on the disk stays as it is.
TEST(AiRestore, ABackupPathOutsideTheConfigurationFolderIsIgnored) {
    GuardSandbox box;
    // The file names and the folder name "extension" are exactly those the sanitizer uses; just
    // the parent folder is a different one. A check on names alone would let a restore touch these
    // settings.
    const fs::path other = box.dir / "someone" / "extension";
    write_file(other / "new_behaviour.ini", "[THEIRS]\nKEEP=1\n");
    write_file(other / "new_behaviour.ini.quelvar_backup", "[OLD]\n");
    write_file(other / "new_behaviour.ini.quelvar_created", "");
    for (const char* note : {"new_behaviour.ini.quelvar_backup", "new_behaviour.ini.quelvar_created"}) {
        SCOPED_TRACE(note);
        const auto before = tree(other.parent_path());
        write_file(box.context.marker_path,
                   nlohmann::ordered_json{{"version", 2}, {"csp_backup_path", (other / note).string()}}.dump(2));
        LogCapture log;
        std::ignore = guard::restore_conflicting_ai_mods(box.game, box.cfg.string(), box.context);
        EXPECT_EQ(tree(other.parent_path()), before);
        EXPECT_TRUE(log.contains("Ignoring a backup path outside")) << log.text();
    }

    // The note the sanitizer itself wrote is still put back from the marker.
    write_file(box.user_ini(), "[CUSTOM_AI]\nENABLED=0\n");
    write_file(box.user_ini().string() + ".quelvar_backup", "[CUSTOM_AI]\nENABLED=1\n");
    // "extension/../extension" leads back to the same folder, so the path has to be normalised
    // before it is compared with the configuration folder. A comparison of raw text would refuse
    // this valid note and leave ENABLED at 0.
    write_file(box.context.marker_path,
               nlohmann::ordered_json{
                   {"version", 2},
                   {"csp_backup_path", (box.cfg / "extension/../extension/new_behaviour.ini.quelvar_backup").string()}}
                   .dump(2));
    LogCapture log;
    std::ignore = guard::restore_conflicting_ai_mods(box.game, box.cfg.string(), box.context);
    EXPECT_EQ(read_file(box.user_ini()), "[CUSTOM_AI]\nENABLED=1\n");
    EXPECT_TRUE(log.contains("Restored original CSP settings from")) << log.text();
}

// The two flags choose what has to hold the late restore back: a launch under way, a generation
// that no longer matches, or both. The fourth combination is absent, since a restore with no
// generation and no launch may undo an isolation, as OutcomesWithoutAModToRename shows.
struct LateRestoreCase {
    const char* name;
    bool launch_under_way;
    bool pass_first_generation;  // the restore of the earlier race, arriving late
};

void PrintTo(const LateRestoreCase& c, std::ostream* os) { *os << c.name; }

class AiLateRestore : public ::testing::TestWithParam<LateRestoreCase> {};

TEST_P(AiLateRestore, LeavesTheNextRacesIsolationInPlace) {
    const auto& c = GetParam();
    GuardSandbox box;
    install_mods(box);
    const auto first = guard::isolate_conflicting_ai_mods(box.game, box.cfg.string(), box.context);
    ASSERT_TRUE(first.success());
    ASSERT_FALSE(
        guard::restore_conflicting_ai_mods(box.game, box.cfg.string(), box.context, first.generation()).empty());

    // Lasts until the test ends, so it is still in force during the final restore. That one must
    // get through because it carries the current generation.
    std::optional<guard::LaunchInProgress> launch;
    if (c.launch_under_way) launch.emplace();
    const auto second = guard::isolate_conflicting_ai_mods(box.game, box.cfg.string(), box.context);
    ASSERT_TRUE(second.success());
    // The same folders and the same changes still get a new generation; without that, the older
    // restore could not be told apart from the current one.
    ASSERT_NE(second.generation(), first.generation());
    const auto game_isolated = tree(box.game);
    const auto cfg_isolated = tree(box.cfg);
    const auto marker = read_file(box.context.marker_path);

    const auto late = c.pass_first_generation ? std::optional<std::string>(first.generation()) : std::nullopt;
    EXPECT_EQ(guard::restore_conflicting_ai_mods(box.game, box.cfg.string(), box.context, late), Names{});
    EXPECT_EQ(tree(box.game), game_isolated);
    EXPECT_EQ(tree(box.cfg), cfg_isolated);
    EXPECT_EQ(read_file(box.context.marker_path), marker);

    // The race's own restore still works while its launch is under way.
    EXPECT_EQ(guard::restore_conflicting_ai_mods(box.game, box.cfg.string(), box.context, second.generation()),
              (Names{"SmartAI", "Verve"}));
    EXPECT_FALSE(fs::exists(box.context.marker_path));
}

INSTANTIATE_TEST_SUITE_P(Guard, AiLateRestore,
                         ::testing::Values(LateRestoreCase{"OlderGenerationAfterTheNextIsolation", false, true},
                                           LateRestoreCase{"OlderGenerationDuringTheNextLaunch", true, true},
                                           LateRestoreCase{"AnyRestoreDuringTheNextLaunch", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct DetectModsCase {
    const char* name;
    std::vector<std::pair<std::string, std::vector<std::string>>> folders;  // folder -> file names
    const char* registry;                                                   // user registry text, or none
    // Written in code-point order, because the test sorts what it found before comparing.
    Names expected;
};

void PrintTo(const DetectModsCase& c, std::ostream* os) { *os << c.name; }

class AiModDetection : public ::testing::TestWithParam<DetectModsCase> {};

TEST_P(AiModDetection, FindsTheInstalledConflictingMods) {
    const auto& c = GetParam();
    GuardSandbox box;
    for (const auto& [folder, names] : c.folders) {
        std::vector<std::pair<std::string, std::string>> files;
        for (const auto& name : names) files.emplace_back(name, "x\n");
        box.add_mod(folder, files);
    }
    write_file(box.lua / "SmartAI.lua", "a plain file is never a mod\n");
    if (c.registry) write_file(box.context.registry.user_registry_path, c.registry);
    auto found = guard::detect_conflicting_ai_mods(box.game, box.context.registry);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, c.expected);
}

// In the first case SmartAI is left out because readme.txt is neither Lua nor a manifest, and
// BrokenCarKicker because the disabled suffix, unlike the Lua ending, must match in letter case.
// In the second, a registry that lists just verve leaves out SmartAI although the fixed list has
// it. In the third, an empty conflicting list lets the fixed one apply, minus the name under
// "safe".
INSTANTIATE_TEST_SUITE_P(Guard, AiModDetection,
                         ::testing::Values(DetectModsCase{"WhatMakesAnInstalledMod",
                                                          {{"SmartAI", {"readme.txt"}},
                                                           {"Verve", {"Init.LUA"}},
                                                           {"AIWhisperer", {"MANIFEST.INI"}},
                                                           {"GhostCollisions", {"main.lua.quelvar_disabled"}},
                                                           {"BrokenCarKicker", {"main.lua.QUELVAR_DISABLED"}}},
                                                          nullptr,
                                                          {"AIWhisperer", "GhostCollisions", "Verve"}},
                                           DetectModsCase{"RegistryNamesMatchWithoutCase",
                                                          {{"Verve", {"Verve.lua"}}, {"SmartAI", {"smartai.lua"}}},
                                                          R"({"conflicting": {"verve": {}}, "safe": []})",
                                                          {"Verve"}},
                                           DetectModsCase{"SafeNameTakesAModOffTheFixedList",
                                                          {{"Verve", {"Verve.lua"}}, {"SmartAI", {"smartai.lua"}}},
                                                          R"({"conflicting": {}, "safe": ["smartai"]})",
                                                          {"Verve"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AiIsolation, OutcomesWithoutAModToRename) {
    // A missing game folder: nothing found, nothing written.
    {
        GuardSandbox box;
        const auto result = guard::isolate_conflicting_ai_mods(box.dir / "nowhere", box.cfg.string(), box.context);
        EXPECT_TRUE(result.success());
        EXPECT_TRUE(result.conflicting_mods().empty());
        EXPECT_FALSE(fs::exists(box.context.marker_path));
    }
    // Files left disabled by an isolation that was never undone are listed again, not renamed.
    {
        GuardSandbox box;
        box.add_mod("SmartAI", {{"manifest.ini.quelvar_disabled", "m\n"}, {"smartai.lua.quelvar_disabled", "s\n"}});
        const auto before = tree(box.game);
        // The mod is reported as isolated although no rename takes place. The restore below then
        // gives the files their names back, so a leftover from an earlier run is cleared by the
        // next full cycle.
        const auto result = guard::isolate_conflicting_ai_mods(box.game, box.cfg.string(), box.context);
        EXPECT_TRUE(result.success());
        EXPECT_EQ(result.isolated_mods(), Names{"SmartAI"});
        EXPECT_EQ(tree(box.game), before);
        EXPECT_EQ(guard::restore_conflicting_ai_mods(box.game, box.cfg.string(), box.context), Names{"SmartAI"});
        EXPECT_TRUE(fs::exists(box.lua / "SmartAI/smartai.lua"));
    }
    // Only the settings changed: the marker holds the backup and no mod record.
    {
        GuardSandbox box;
        write_file(box.user_ini(), "[CUSTOM_AI]\nENABLED=1\n");
        LogCapture log;
        const auto result = guard::isolate_conflicting_ai_mods(box.game, box.cfg.string(), box.context);
        EXPECT_TRUE(result.csp_sanitized());
        EXPECT_TRUE(result.isolated_mods().empty());
        const auto marker = nlohmann::ordered_json::parse(read_file(box.context.marker_path));
        // An empty array, not a missing key, so a reader can loop over it without a special case.
        EXPECT_EQ(marker["disabled_records"], nlohmann::ordered_json::array());
        EXPECT_EQ(marker["csp_backup_path"], box.user_ini().string() + ".quelvar_backup");
        EXPECT_EQ(log.count("conflicting AI mod(s)"), 0u) << log.text();
    }
    // Settings on through the template while no configuration folder exists: reported, untouched.
    {
        GuardSandbox box;
        // Together with passing no configuration path below, this leaves no configuration folder
        // to write a user file into. The conflict then comes from the template and can only be
        // reported.
        fs::remove_all(box.home / "Documents");
        write_file(box.template_ini(), "[CUSTOM_AI]\nENABLED=1\n");
        const auto result = guard::isolate_conflicting_ai_mods(box.game, std::nullopt, box.context);
        EXPECT_TRUE(result.success());
        EXPECT_EQ(result.csp_conflicts(), Names{"Custom AI"});
        EXPECT_FALSE(result.csp_sanitized());
        EXPECT_FALSE(fs::exists(box.context.marker_path));
    }
}

}  // namespace
