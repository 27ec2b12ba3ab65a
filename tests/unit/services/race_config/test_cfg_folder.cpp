/*
 * Checks how the game's configuration folder is found: the ordered list of candidate folders, the
 * choice of the one with the newest race.ini, and the turning of a saved or hand-picked path into
 * a cfg folder. The tests build real folders under a temporary home, and the fixture points HOME
 * there, so a result rests on the folders and variables a test sets up itself. Larger tests run
 * tables of cases over one folder tree, and some change that tree after the table, so the order of
 * the steps matters there.
 */
#include "services/race_config/cfg_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fixtures/scoped_env.h"
#include "fixtures/temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace rc = quelvar::race_config;
using quelvar::testing::make_dir;
using quelvar::testing::ScopedEnv;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;
using Paths = std::vector<std::string>;

// Plain strings compare by exact spelling, while fs::path would treat doubled separators as equal
// and hide a path that was not cleaned up.
Paths texts(const std::vector<fs::path>& paths) {
    Paths out;
    for (const auto& path : paths) out.push_back(path.string());
    return out;
}

// The marker keeps a lookup without an answer apart from one that answered with an empty path.
std::string text(const std::optional<fs::path>& path) { return path ? path->string() : "<nothing>"; }

// A home folder of its own, with none of the variables that add documents folders.
class CfgFolder : public ::testing::Test {
protected:
    // The order of these members matters: home is built from dir and env from home, and members
    // are initialized in the order they are declared.
    TempDir dir;
    const fs::path home = make_dir(dir / "home");
    ScopedEnv env{{"HOME", home.string()},
                  {"XDG_DOCUMENTS_DIR", std::nullopt},
                  {"OneDrive", std::nullopt},
                  {"OneDriveConsumer", std::nullopt},
                  {"OneDriveCommercial", std::nullopt}};

    // Taken once per test, so that two files given the same age get exactly the same time, which
    // the tie cases need.
    const fs::file_time_type now = fs::file_time_type::clock::now();

    // A game configuration folder, with its race.ini written `age` seconds before the test began.
    fs::path cfg(const fs::path& folder, int age = 100) {
        write_file(folder / "race.ini", "[CAR_0]\n");
        // Has to follow the write, which would set the time to the present again.
        fs::last_write_time(folder / "race.ini", now - std::chrono::seconds(age));
        return folder;
    }
    // Puts the expected text together without looking at the disk; base may hold several parts, as
    // in "OneDrive/Documents".
    std::string ac(const std::string& base) const { return (home / base / "Assetto Corsa" / "cfg").string(); }
};

TEST_F(CfgFolder, ListsEveryExistingCandidateOnceInItsOrder) {
    cfg(home / "Documents" / "Assetto Corsa" / "cfg");
    cfg(home / "OneDrive" / "Documents" / "Assetto Corsa" / "cfg");
    // No race.ini in this folder or the next two: to be listed, a candidate has to exist as a
    // folder and nothing more.
    make_dir(home / "Elsewhere" / "Assetto Corsa" / "cfg");
    make_dir(home / "Work" / "Documents" / "Assetto Corsa" / "cfg");
    // Differs from the folder two lines up in letter case alone, so this tree needs a file system
    // that tells the cases apart.
    make_dir(home / "Elsewhere" / "assetto CORSA" / "cfg");

    struct Case {
        const char* name;
        // A name paired with nothing is unset for the case, which is not the same as being set to
        // an empty text.
        std::vector<std::pair<std::string, std::optional<std::string>>> variables;
        std::optional<std::string> saved;
        Paths expected;
    };
    const std::string documents = ac("Documents");
    const std::string onedrive = ac("OneDrive/Documents");
    const std::string elsewhere = ac("Elsewhere");
    const std::string work = ac("Work/Documents");
    // A saved folder leads the list, then the documents variable, then the OneDrive places, then
    // Documents under home. In the second case the variable gives Documents, and the home bases
    // give OneDrive and Documents again; the repeated text is dropped, which leaves Documents,
    // OneDrive. In the OneDrive case the consumer folder comes before the commercial one although
    // it is set later, so the order is that of the lookup, not of the environment.
    const std::vector<Case> cases = {
        {"home bases alone", {}, std::nullopt, {onedrive, documents}},
        {"documents folder first, equal texts once", {{"XDG_DOCUMENTS_DIR", (home / "Documents").string()}},
         std::nullopt, {documents, onedrive}},
        {"an empty documents variable counts as unset", {{"XDG_DOCUMENTS_DIR", ""}}, std::nullopt, {onedrive, documents}},
        {"a documents folder that does not exist", {{"XDG_DOCUMENTS_DIR", (home / "Dokumente").string()}}, std::nullopt,
         {onedrive, documents}},
        {"OneDrive variables in their order, empty ones skipped",
         {{"OneDriveCommercial", (home / "Work").string()}, {"OneDrive", ""},
          {"OneDriveConsumer", (home / "OneDrive").string()}},
         std::nullopt, {onedrive, work, documents}},
        {"saved cfg folder first", {}, elsewhere, {elsewhere, onedrive, documents}},
        {"saved Assetto Corsa folder gives its cfg and itself", {}, (home / "Elsewhere" / "assetto CORSA").string(),
         {(home / "Elsewhere" / "assetto CORSA" / "cfg").string(), (home / "Elsewhere" / "assetto CORSA").string(),
          onedrive, documents}},
        {"saved documents folder", {}, (home / "Elsewhere").string(), {elsewhere, onedrive, documents}},
        {"saved with a tilde", {}, "~/Elsewhere/Assetto Corsa/cfg", {elsewhere, onedrive, documents}},
        {"saved with %NAME%", {{"QV_TEST_PLACE", (home / "Elsewhere").string()}}, "%QV_TEST_PLACE%\\Assetto Corsa\\cfg\\",
         {elsewhere, onedrive, documents}},
        {"saved with $NAME and ${NAME}", {{"QV_TEST_PLACE", "Elsewhere"}}, "$HOME/${QV_TEST_PLACE}",
         {elsewhere, onedrive, documents}},
        {"saved with dots and doubled separators", {}, (home / "Work/./x/../..//Elsewhere/Assetto Corsa/cfg/").string(),
         {elsewhere, onedrive, documents}},
        {"an unset variable stays as written", {{"QV_TEST_PLACE", std::nullopt}}, "$QV_TEST_PLACE/Assetto Corsa/cfg",
         {onedrive, documents}},
        {"blank saved folder", {}, "  \t ", {onedrive, documents}},
        {"saved folder that does not exist", {}, (home / "Gone" / "cfg").string(), {onedrive, documents}},
    };
    for (const auto& c : cases) {
        // Built anew in each pass, so the variables of one case do not reach the next.
        ScopedEnv variables;
        for (const auto& [name, value] : c.variables) variables.set(name, value);
        EXPECT_EQ(texts(rc::get_assetto_corsa_cfg_candidates(c.saved)), c.expected) << c.name;
    }
}

TEST_F(CfgFolder, OneFolderReachedInTwoSpellingsIsListedTwice) {
    cfg(home / "Documents" / "Assetto Corsa" / "cfg");
    // The link spells the same folder with a small d. Duplicates are dropped by their text, not by
    // the folder they lead to, so both spellings stay in the list, the one from the variable
    // first.
    fs::create_directory_symlink(home / "Documents", home / "documents");
    ScopedEnv variables{{"XDG_DOCUMENTS_DIR", (home / "documents").string()}};
    EXPECT_EQ(texts(rc::get_assetto_corsa_cfg_candidates()), (Paths{ac("documents"), ac("Documents")}));
}

TEST_F(CfgFolder, ProtonPrefixOfTheGamesLibraryComesLast) {
    cfg(home / "Documents" / "Assetto Corsa" / "cfg");
    const fs::path library = dir / "games";
    // The prefix lies in the same steamapps folder as the game, so it can be worked out from the
    // game folder by going up past common.
    const fs::path prefix_cfg = library / "steamapps" / "compatdata" / "244210" / "pfx" / "drive_c" / "users" /
                                "steamuser" / "Documents" / "Assetto Corsa" / "cfg";
    cfg(prefix_cfg);
    make_dir(library / "steamapps" / "common" / "assettocorsa");
    // This library has no compatdata yet; the table relies on that, and the prefix is added
    // further down.
    const fs::path other_library = make_dir(dir / "other" / "SteamApps" / "Common" / "assettocorsa");

    struct Case {
        const char* name;
        fs::path game_folder;
        Paths expected;
    };
    // An empty game folder, one whose library has no prefix and one that is not below
    // steamapps/common each leave the list as it would be without a game.
    const std::vector<Case> cases = {
        {"no game folder", {}, {ac("Documents")}},
        {"game in the library", library / "steamapps" / "common" / "assettocorsa", {ac("Documents"), prefix_cfg.string()}},
        {"trailing separator", (library / "steamapps" / "common" / "assettocorsa").string() + "/",
         {ac("Documents"), prefix_cfg.string()}},
        {"library without the prefix", other_library, {ac("Documents")}},
        {"game folder outside a library", dir / "games" / "assettocorsa", {ac("Documents")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(texts(rc::get_assetto_corsa_cfg_candidates(std::nullopt, c.game_folder)), c.expected) << c.name;

    // A library folder written with other letter cases still counts as one.
    const fs::path mixed_cfg = dir / "other" / "SteamApps" / "compatdata" / "244210" / "pfx" / "drive_c" / "users" /
                               "steamuser" / "Documents" / "Assetto Corsa" / "cfg";
    // Must stay below the table, where the same library is expected to give no prefix.
    cfg(mixed_cfg);
    EXPECT_EQ(texts(rc::get_assetto_corsa_cfg_candidates(std::nullopt, other_library)),
              (Paths{ac("Documents"), mixed_cfg.string()}));
    // The newest race.ini decides between the home folder and the prefix.
    cfg(prefix_cfg, 10);
    // The race.ini in Documents is 100 seconds old and the one in the prefix now 10, so the prefix
    // wins although it comes last in the list.
    EXPECT_EQ(text(rc::find_assetto_corsa_cfg_dir(std::nullopt, library / "steamapps" / "common" / "assettocorsa")),
              prefix_cfg.string());
}

TEST_F(CfgFolder, NewestRaceIniWinsAndTiesGoToThePathSortingLast) {
    const fs::path documents = home / "Documents" / "Assetto Corsa" / "cfg";
    const fs::path onedrive = home / "OneDrive" / "Documents" / "Assetto Corsa" / "cfg";
    // "Saved" sorts after "OneDrive", and that after "Documents"; the expected winners of the ties
    // below depend on these names.
    const fs::path saved = home / "Saved" / "Assetto Corsa" / "cfg";
    make_dir(documents);
    make_dir(onedrive);
    make_dir(saved);

    struct Case {
        const char* name;
        // Ages in seconds before the test began, so the smaller number is the newer file.
        std::optional<int> documents_age, onedrive_age, saved_age;  // nothing: no race.ini
        std::string expected;
    };
    // In the first tie Documents and OneDrive are both 20 seconds old and the saved folder 90; the
    // saved one is out, and OneDrive wins because its path sorts after Documents. With all three
    // at 20 the saved folder sorts last and wins.
    const std::vector<Case> cases = {
        {"only one race.ini", std::nullopt, 50, std::nullopt, onedrive.string()},
        {"newest wins over list order", 10, 50, 90, documents.string()},
        {"saved folder newest", 50, 40, 5, saved.string()},
        {"tie goes to the path sorting last", 20, 20, 90, onedrive.string()},
        {"three-way tie", 20, 20, 20, saved.string()},
        {"no race.ini anywhere", std::nullopt, std::nullopt, std::nullopt, "<nothing>"},
    };
    // Removing first clears what the case before left behind, so an age of nothing really means no
    // race.ini. Removing a file that is not there is no error.
    const auto place = [&](const fs::path& folder, std::optional<int> age) {
        fs::remove(folder / "race.ini");
        if (age) cfg(folder, *age);
    };
    for (const auto& c : cases) {
        place(documents, c.documents_age);
        place(onedrive, c.onedrive_age);
        place(saved, c.saved_age);
        EXPECT_EQ(text(rc::find_assetto_corsa_cfg_dir(saved.string())), c.expected) << c.name;
    }

    // A saved Assetto Corsa folder is answered itself only when race.ini lies directly in it.
    const fs::path game_docs = home / "Saved" / "Assetto Corsa";
    // With 30 seconds against 60 the cfg folder inside the saved one wins. Once a race.ini one
    // second old lies in the saved folder itself, that folder is the answer.
    place(saved, 30);
    place(documents, 60);
    place(onedrive, std::nullopt);
    EXPECT_EQ(text(rc::find_assetto_corsa_cfg_dir(game_docs.string())), saved.string());
    cfg(game_docs, 1);
    EXPECT_EQ(text(rc::find_assetto_corsa_cfg_dir(game_docs.string())), game_docs.string());
    fs::remove(game_docs / "race.ini");

    // A race.ini that is a folder proves nothing here.
    for (const auto& folder : {documents, onedrive, saved}) fs::remove(folder / "race.ini");
    make_dir(saved / "race.ini");
    // The folder named race.ini was made just now and is far newer than this file, so it would win
    // if it counted.
    cfg(documents, 500);
    EXPECT_EQ(text(rc::find_assetto_corsa_cfg_dir(saved.string())), documents.string());
}

TEST_F(CfgFolder, NormalizesADesignatedFolder) {
    const fs::path documents = home / "Documents";
    cfg(documents / "Assetto Corsa" / "cfg");
    // Three odd folders: one with a cfg but no race.ini, which is refused; one whose race.ini is a
    // folder, which is enough here, unlike in the search for the newest; and a CFG in capitals
    // that holds a race.ini but has no game folder above it, which is accepted.
    make_dir(home / "NoRace" / "Assetto Corsa" / "cfg");
    make_dir(home / "Odd" / "ASSETTO CORSA" / "cfg" / "race.ini");  // a folder named race.ini
    cfg(home / "Upper" / "CFG");
    const std::string cfg_text = (documents / "Assetto Corsa" / "cfg").string();

    struct Case {
        std::string path;
        std::string expected;
    };
    // The cfg folder, the game's folder above it and the documents folder above that all lead to
    // the same cfg. A path to race.ini itself is refused, because a folder is expected.
    const std::vector<Case> cases = {
        {cfg_text, cfg_text},
        {(documents / "Assetto Corsa").string(), cfg_text},
        {documents.string(), cfg_text},
        {"~/Documents/", cfg_text},
        {"$HOME\\Documents\\Assetto Corsa", cfg_text},
        {(home / "Odd" / "ASSETTO CORSA").string(), (home / "Odd" / "ASSETTO CORSA" / "cfg").string()},
        {(home / "Odd" / "ASSETTO CORSA" / "cfg").string(), (home / "Odd" / "ASSETTO CORSA" / "cfg").string()},
        {(home / "Upper" / "CFG").string(), (home / "Upper" / "CFG").string()},
        {(home / "NoRace").string(), "<nothing>"},
        {(documents / "Assetto Corsa" / "cfg" / "race.ini").string(), "<nothing>"},
        {(home / "Gone").string(), "<nothing>"},
        {"   ", "<nothing>"},
        {"", "<nothing>"},
    };
    for (const auto& c : cases) EXPECT_EQ(text(rc::normalize_assetto_corsa_cfg_dir(c.path)), c.expected) << c.path;
}

// Stricter than the normalizing above: the chosen folder must itself bear the game's name, in any
// letter case, and the answer is the cfg inside it.
TEST_F(CfgFolder, AcceptsOnlyAnAssettoCorsaFolderChosenByHand) {
    const fs::path chosen = home / "Games" / "ASSETTO CORSA";
    cfg(chosen / "cfg");
    cfg(home / "Documents" / "Assetto Corsa" / "cfg");

    struct Case {
        std::string path;
        std::string expected;
    };
    // The documents folder and the cfg folder are refused here even though the other function
    // takes both, and even though a valid cfg with a race.ini is there.
    const std::vector<Case> cases = {
        {chosen.string(), (chosen / "cfg").string()},
        {chosen.string() + "/", (chosen / "cfg").string()},
        {"~/Documents/Assetto Corsa", ac("Documents")},
        {(home / "Documents").string(), "<nothing>"},
        {ac("Documents"), "<nothing>"},
        {(home / "Missing" / "Assetto Corsa").string(), "<nothing>"},
        {" ", "<nothing>"},
    };
    for (const auto& c : cases) EXPECT_EQ(text(rc::normalize_manual_assetto_corsa_dir(c.path)), c.expected) << c.path;
}

TEST_F(CfgFolder, DocumentsFolderComesFromTheEnvironment) {
    EXPECT_EQ(text(rc::get_documents_folder()), "<nothing>");
    {
        // An empty variable has to count as unset, or the empty text would pass for a folder.
        ScopedEnv variables{{"XDG_DOCUMENTS_DIR", ""}};
        EXPECT_EQ(text(rc::get_documents_folder()), "<nothing>");
    }
    // The test does not create this folder: the value comes back as it is set, without a check
    // that it exists.
    ScopedEnv variables{{"XDG_DOCUMENTS_DIR", "/srv/docs"}};
    EXPECT_EQ(text(rc::get_documents_folder()), "/srv/docs");
}

}  // namespace
