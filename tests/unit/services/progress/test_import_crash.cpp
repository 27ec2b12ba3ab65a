// An import of a portable bundle replaces seven files. Killed at any instant, refused a rename,
// or faced at the next start with a journal it did not write, it must leave every file from the
// same side: all old, or all new.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/atomic_file_seam.h"
#include "fixtures/import_generations.h"
#include "fixtures/looping_program.h"
#include "fixtures/temp_dir.h"
#include "fixtures/test_paths.h"

namespace {

namespace fs = std::filesystem;
namespace progress = quelvar::progress;
using namespace std::chrono_literals;
using quelvar::testing::ImportedSet;
using quelvar::testing::LoopingProgram;
using quelvar::testing::read_file;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;
using Outcome = progress::InterruptedImport::Outcome;

const char* outcome_word(Outcome outcome) {
    switch (outcome) {
        case Outcome::none: return "none";
        case Outcome::completed: return "completed";
        case Outcome::undone: return "undone";
        case Outcome::refused: return "refused";
        case Outcome::failed: return "failed";
    }
    return "?";
}

std::string describe(const std::vector<std::optional<long long>>& generations) {
    std::string text;
    for (const auto& g : generations) text += g ? " " + std::to_string(*g) : std::string(" -");
    return text;
}

// Everything an import leaves beside the files when it is not through: staged files, set-aside
// old files, the journal.
std::vector<std::string> import_leftovers(const fs::path& root) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(".tmp") || name.ends_with(".import-old") || name == "progress_import.journal") {
            found.push_back(entry.path().string());
        }
    }
    return found;
}

// 100 kills by default, a few seconds; QUELVAR_IMPORT_KILLS=1000 for the long run.
int kill_count() {
    const char* asked = std::getenv("QUELVAR_IMPORT_KILLS");
    const int count = asked ? std::atoi(asked) : 0;
    return count > 0 ? count : 100;
}

// The installation after its first import: generation 1 everywhere, and a setting of the player's
// own in the application settings, which every import must keep.
void first_import(const ImportedSet& set) {
    write_file(set.settings, R"({"locale": "de"})");
    ASSERT_TRUE(set.import(quelvar::testing::generation_bundle(1)).ok);
}

enum class Imports { committed, rolled_back_first };

// Kills the import loop again and again, each time at a random instant, lets the next start's
// replay run and counts the kills after which the files do not all hold one generation.
void kill_imports_again_and_again(Imports imports) {
    const int kills_wanted = kill_count();
    TempDir dir;
    const fs::path user = quelvar::testing::make_dir(dir / "user");
    const fs::path roaming = quelvar::testing::make_dir(dir / "roaming");
    const ImportedSet set(user, roaming);
    first_import(set);

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // An import takes about 10 ms here, its renames a small part of it: the kills land anywhere in
    // the first few imports of a run. A slower machine only moves them to earlier steps.
    std::uniform_int_distribution<int> delay_us(0, 30000);

    long long loaded = 1;
    int mixed = 0;
    std::map<std::string, int> outcomes;
    for (int kill = 1; kill <= kills_wanted; ++kill) {
        std::vector<std::string> arguments = {user.string(), roaming.string(), std::to_string(loaded + 1)};
        if (imports == Imports::rolled_back_first) arguments.emplace_back("refused");
        LoopingProgram loop(quelvar::test_paths::import_loop(), arguments);
        ASSERT_TRUE(loop.started());
        ASSERT_NE(loop.read_output("ready\n", 10s).find("ready\n"), std::string::npos) << "the import loop did not start";
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
        ASSERT_TRUE(loop.kill()) << "the import loop ended on its own: " << loop.read_output("", 0ms);

        const long long last = quelvar::testing::last_reported_number(loop.read_output("\xff", 1s)).value_or(loaded);
        const progress::InterruptedImport finished = progress::finish_interrupted_import(set.journal(), set.all());
        ++outcomes[outcome_word(finished.outcome)];
        const auto generations = set.generations();
        const std::optional<long long> first = generations.front();
        bool whole = first && (*first == last || *first == last + 1);
        for (const auto& g : generations) whole = whole && g == first;
        if (!whole) {
            ++mixed;
            ADD_FAILURE() << "kill " << kill << " after import " << last << " (" << outcome_word(finished.outcome)
                          << "): list, settings, profile, career, leaderboard, channels, grants, shadow hold"
                          << describe(generations);
        }
        EXPECT_FALSE(fs::exists(set.journal())) << finished.log_line;
        loaded = first.value_or(loaded);
    }
    EXPECT_EQ(mixed, 0);
    std::string seen;
    for (const auto& [word, count] : outcomes) seen += " " + word + " " + std::to_string(count);
    std::cout << "[          ] " << kills_wanted << " kills, " << mixed << " mixed, " << loaded - 1
              << " imports; at the next start:" << seen << "\n";
}

TEST(HostileImport, EveryKillLeavesEveryOldFileOrEveryNewOne) { kill_imports_again_and_again(Imports::committed); }

// Here every import is first refused a rename and puts back what went in: kills land while it does.
TEST(HostileImport, EveryKillDuringARollbackLeavesEveryOldFileOrEveryNewOne) {
    kill_imports_again_and_again(Imports::rolled_back_first);
}

// Where the import puts each file's old content while the new one goes in.
fs::path set_aside(const ImportedSet& set, const fs::path& target) {
    return progress::backup_path_of({target, target == set.list});
}

// A journal as the import writes it, naming `targets`, every one of which had an old file.
std::string journal_naming(const ImportedSet& set, const std::vector<fs::path>& targets) {
    nlohmann::ordered_json listed = nlohmann::ordered_json::array();
    for (const auto& target : targets) {
        listed.push_back({{"path", target.string()}, {"keep_backup", target == set.list}, {"had_old", true}});
    }
    return nlohmann::ordered_json{{"version", 1}, {"files", listed}}.dump(2);
}

// The journal a rollback writes before it puts the first file back: the first `went_in` went in.
std::string journal_going_back(const ImportedSet& set, std::size_t went_in) {
    auto journal = nlohmann::ordered_json::parse(journal_naming(set, set.all()));
    nlohmann::ordered_json turned = {{"version", 1}, {"direction", "back"}, {"files", journal["files"]}};
    for (std::size_t i = 0; i < turned["files"].size(); ++i) turned["files"][i]["went_in"] = i < went_in;
    return turned.dump(2);
}

TEST(HostileImport, TheNextStartFinishesOrUndoesWhatAKillLeft) {
    enum class Expect { old_files, new_files };
    struct Case {
        const char* name;
        // Turns a fully staged import (journal written, nothing renamed) into the state a kill left.
        std::function<void(const ImportedSet&)> kill_here;
        Outcome outcome;
        Expect files;
    };
    const auto renamed_first = [](int count) {
        return [count](const ImportedSet& set) {
            const auto all = set.all();
            for (int i = 0; i < count; ++i) {
                fs::rename(all[i], set_aside(set, all[i]));
                fs::rename(progress::staged_path_of(all[i]), all[i]);
            }
        };
    };
    // Five files went in, a rename was refused, the journal turned back; the rollback dropped the
    // later staged files and put back the last `put_back` of the five before the kill.
    const auto rolled_back = [renamed_first](std::size_t put_back) {
        return [renamed_first, put_back](const ImportedSet& set) {
            renamed_first(5)(set);
            write_file(set.journal(), journal_going_back(set, 5));
            const auto all = set.all();
            for (std::size_t i = 5; i < all.size(); ++i) fs::remove(progress::staged_path_of(all[i]));
            for (std::size_t i = 5 - put_back; i < 5; ++i) fs::rename(set_aside(set, all[i]), all[i]);
        };
    };
    const std::vector<Case> cases = {
        {"killed right after the journal", [](const ImportedSet&) {}, Outcome::completed, Expect::new_files},
        {"killed after four files went in", renamed_first(4), Outcome::completed, Expect::new_files},
        {"killed with the leaderboard set aside",
         [renamed_first](const ImportedSet& set) {
             renamed_first(4)(set);
             fs::rename(set.leaderboard, set_aside(set, set.leaderboard));
         },
         Outcome::completed, Expect::new_files},
        {"killed with the list in and its mode not yet", renamed_first(1), Outcome::completed, Expect::new_files},
        {"killed after every file went in", renamed_first(8), Outcome::completed, Expect::new_files},
        {"the staged leaderboard is gone while it is set aside",
         [renamed_first](const ImportedSet& set) {
             renamed_first(4)(set);
             fs::rename(set.leaderboard, set_aside(set, set.leaderboard));
             fs::remove(progress::staged_path_of(set.leaderboard));
         },
         Outcome::undone, Expect::old_files},
        {"a staged file is gone before anything went in",
         [](const ImportedSet& set) { fs::remove(progress::staged_path_of(set.grants)); }, Outcome::undone,
         Expect::old_files},
        {"killed in a rollback before any file went back",
         [renamed_first](const ImportedSet& set) {
             renamed_first(5)(set);
             write_file(set.journal(), journal_going_back(set, 5));
         },
         Outcome::undone, Expect::old_files},
        {"killed in a rollback with the later staged files gone and two files back", rolled_back(2), Outcome::undone,
         Expect::old_files},
        {"killed in a rollback with every file back but the journal", rolled_back(5), Outcome::undone,
         Expect::old_files},
        {"a journal going back without saying which files went in",
         [](const ImportedSet& set) {
             std::string text = journal_going_back(set, 5);
             for (std::size_t at; (at = text.find("\"went_in\"")) != std::string::npos;)
                 text.replace(at, 9, "\"gone\"");
             write_file(set.journal(), text);
         },
         Outcome::refused, Expect::old_files},
        {"a journal going some other way",
         [](const ImportedSet& set) {
             std::string text = journal_going_back(set, 0);
             text.replace(text.find("\"back\""), 6, "\"sideways\"");
             write_file(set.journal(), text);
         },
         Outcome::refused, Expect::old_files},
        {"the journal is cut short",
         [](const ImportedSet& set) { write_file(set.journal(), read_file(set.journal()).substr(0, 40)); },
         Outcome::refused, Expect::old_files},
        {"the journal names a file outside the import",
         [](const ImportedSet& set) {
             write_file(set.journal(),
                        journal_naming(set, {set.profile, set.profile.parent_path() / "weather_settings.json"}));
         },
         Outcome::refused, Expect::old_files},
        {"the journal names a file twice",
         [](const ImportedSet& set) {
             write_file(set.journal(), journal_naming(set, {set.career, set.career}));
         },
         Outcome::refused, Expect::old_files},
        {"a folder stands at the journal",
         [](const ImportedSet& set) {
             fs::remove(set.journal());
             quelvar::testing::make_dir(set.journal() / "inner");
         },
         Outcome::refused, Expect::old_files},
        {"no journal, only stale staged files", [](const ImportedSet& set) { fs::remove(set.journal()); },
         Outcome::none, Expect::old_files},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const ImportedSet set(dir / "user", dir / "roaming");
        first_import(set);
        const fs::path outside = set.profile.parent_path() / "weather_settings.json";
        write_file(outside, "{\"generation\": 1}");
        // Generation 2, staged and journaled as the import does it, the commit not begun.
        {
            const quelvar::testing::ImportedSet staged(dir / "user", dir / "roaming");
            const auto bundle = quelvar::testing::generation_bundle(2);
            write_file(progress::staged_path_of(set.list), ImportedSet::list_bytes(2));
            write_file(progress::staged_path_of(set.settings), ImportedSet::settings_text(2));
            write_file(progress::staged_path_of(set.profile), bundle["local_profile"].dump(2));
            write_file(progress::staged_path_of(set.career), *progress::encode_protected_json(bundle["tournament_progress"]).bytes);
            write_file(progress::staged_path_of(set.leaderboard), bundle["leaderboard"].dump(2));
            write_file(progress::staged_path_of(set.trusted), bundle["trusted_channels"].dump(2));
            write_file(progress::staged_path_of(set.grants), *progress::encode_protected_json(bundle["local_grants"]).bytes);
            write_file(progress::staged_path_of(set.shadow), *progress::encode_protected_json(bundle["tournament_progress"]).bytes);
            write_file(set.journal(), journal_naming(set, set.all()));
        }
        c.kill_here(set);

        const progress::InterruptedImport finished = progress::finish_interrupted_import(set.journal(), set.all());
        EXPECT_STREQ(outcome_word(finished.outcome), outcome_word(c.outcome)) << finished.log_line;
        const long long expected = c.files == Expect::new_files ? 2 : 1;
        EXPECT_EQ(describe(set.generations()),
                  describe(std::vector<std::optional<long long>>(set.all().size(), expected)));
        EXPECT_EQ(read_file(outside), "{\"generation\": 1}") << "a file outside the import is never renamed";
        if (c.outcome == Outcome::none) continue;  // stale staged files stay, as a killed save leaves them
        EXPECT_FALSE(fs::exists(set.journal()) && !fs::is_directory(set.journal()));
        if (c.files == Expect::new_files) {
            EXPECT_EQ(import_leftovers(dir.path()), std::vector<std::string>{});
            EXPECT_EQ(read_file(set.list.string() + ".bak"), ImportedSet::list_bytes(1)) << "the list's backup is kept";
        }
    }
}

TEST(HostileImport, ARefusedRenamePutsEveryFileBack) {
    using Files = std::function<fs::path(const ImportedSet&)>;
    struct Case {
        const char* name;
        Files refused;
        bool import_ok;       // only the list and the shadow may fail alone
        long long list_after;  // the generation the list holds afterwards
        long long rest_after;  // ... and every other file
    };
    const std::vector<Case> cases = {
        {"the profile, the first after the list", [](const ImportedSet& s) { return s.profile; }, false, 1, 1},
        {"the career", [](const ImportedSet& s) { return s.career; }, false, 1, 1},
        {"the leaderboard", [](const ImportedSet& s) { return s.leaderboard; }, false, 1, 1},
        {"the grants, the last before the shadow", [](const ImportedSet& s) { return s.grants; }, false, 1, 1},
        {"the settings holding the list mode", [](const ImportedSet& s) { return s.settings; }, false, 1, 1},
        {"the custom list, with its mode", [](const ImportedSet& s) { return s.list; }, true, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const ImportedSet set(dir / "user", dir / "roaming");
        first_import(set);
        progress::BundleRestore restored;
        {
            const quelvar::files::testing::ScopedWriteFailure refuse(
                quelvar::files::testing::FailurePlan::rename_refused().only_for(c.refused(set)));
            restored = set.import(quelvar::testing::generation_bundle(2));
        }
        EXPECT_EQ(restored.ok, c.import_ok) << restored.error;
        if (!c.import_ok) {
            EXPECT_NE(restored.error.find("Permission denied"), std::string::npos) << restored.error;
        }
        std::vector<std::optional<long long>> expected(set.all().size(), c.rest_after);
        expected[0] = expected[1] = c.list_after;  // the list mode stays with the list
        EXPECT_EQ(describe(set.generations()), describe(expected));
        EXPECT_EQ(import_leftovers(dir.path()), std::vector<std::string>{});
    }
}

}  // namespace
