// The start of a program whose last run was killed in the middle of an import: the files must
// be made whole before the first of them is read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/app_sandbox.h"
#include "fixtures/log_capture.h"
#include "services/progress/import_journal.h"
#include "services/progress/storage.h"

namespace {

namespace fs = std::filesystem;
namespace progress = quelvar::progress;
using nlohmann::ordered_json;
using quelvar::testing::read_file;
using quelvar::testing::write_file;
using namespace quelvar::testing::app;

class HostileImportStart : public HubTest {};

TEST_F(HostileImportStart, TheProgramFinishesAKilledImportBeforeItLoadsTheCareer) {
    const auto& cfg = sandbox.cfg;
    write_file(sandbox.settings_file(), R"({"locale": "en"})");
    const fs::path profile = cfg.get_local_profile_path();
    const fs::path career = cfg.get_progress_file_path();
    const fs::path shadow = cfg.get_pipeline_state_file_path();
    const ordered_json old_career = {{"save_seq", 5}, {"tombstone_seq", 0}, {"name", "Old Hand"}};
    const ordered_json new_career = {{"save_seq", 9}, {"tombstone_seq", 0}, {"name", "Imported"}};
    ASSERT_TRUE(progress::write_protected_json(career, old_career).ok);
    ASSERT_TRUE(progress::write_pipeline_shadow(shadow, old_career).ok);
    // The kill came after the profile went in and before the career did.
    write_file(profile, R"({"local_nickname": "Imported"})");
    write_file(profile.string() + ".import-old", R"({"local_nickname": "Old Hand"})");
    write_file(progress::staged_path_of(career), *progress::encode_protected_json(new_career).bytes);
    write_file(progress::staged_path_of(shadow), *progress::encode_protected_json(new_career).bytes);
    ordered_json listed = ordered_json::array();
    for (const auto& target : {profile, career, shadow}) {
        listed.push_back({{"path", target.string()}, {"keep_backup", false}, {"had_old", true}});
    }
    const fs::path journal = progress::import_journal_path(profile);
    write_file(journal, ordered_json{{"version", 1}, {"files", listed}}.dump(2));

    HubHarness hub(cfg);
    auto& app = hub.app();
    EXPECT_EQ(app.data.local_profile["local_nickname"], "Imported");
    EXPECT_EQ(app.progress.save_seq, 9) << "the career of the same import as the profile";
    EXPECT_EQ(progress::read_pipeline_shadow(shadow).data.value_or(ordered_json())["save_seq"], 9);
    EXPECT_FALSE(fs::exists(journal));
    EXPECT_FALSE(fs::exists(profile.string() + ".import-old"));
    EXPECT_FALSE(fs::exists(progress::staged_path_of(career)));
}

// The list mode is one of the files an import puts in: killed with the list in and the settings
// that name its mode still staged, the next start puts those in too, before it reads them.
TEST_F(HostileImportStart, AKillBetweenTheListAndItsModeStartsWithBoth) {
    const auto& cfg = sandbox.cfg;
    const std::string list = "Type,ID,Name\ncar,bundle_car,B\ntrack,bundle_track,B\nweather,3_clear,Clear\n";
    const fs::path list_path = cfg.get_custom_whitelist_file_path();
    const fs::path settings = sandbox.settings_file();
    write_file(list_path, list);
    write_file(list_path.string() + ".bak", "Type,ID,Name\ncar,own_car,O\ntrack,own_track,O\nweather,3_clear,Clear\n");
    write_file(settings, R"({"locale": "en", "whitelist_mode": "default", "slot_animation_durations": {"Car": 400}})");
    write_file(progress::staged_path_of(settings),
               R"({"locale": "en", "whitelist_mode": "custom", "slot_animation_durations": {"Car": 400}})");
    const ordered_json listed =
        ordered_json::array({{{"path", list_path.string()}, {"keep_backup", true}, {"had_old", true}},
                             {{"path", settings.string()}, {"keep_backup", false}, {"had_old", true}}});
    const fs::path journal = progress::import_journal_path(cfg.get_local_profile_path());
    write_file(journal, ordered_json{{"version", 1}, {"files", listed}}.dump(2));

    HubHarness hub(cfg);
    auto& app = hub.app();
    EXPECT_EQ(app.settings.app_settings["whitelist_mode"], "custom");
    EXPECT_EQ(app.settings.app_settings["slot_animation_durations"]["Car"], 400);
    EXPECT_EQ(read_file(list_path), list);
    std::vector<std::string> cars;
    for (const auto& row : app.tournament.pool.json().at("car")) cars.push_back(row.at("ID").get<std::string>());
    EXPECT_EQ(cars, std::vector<std::string>{"bundle_car"});
    EXPECT_FALSE(fs::exists(journal));
    EXPECT_FALSE(fs::exists(progress::staged_path_of(settings)));
}

class ImportJournalFault : public HubTest {};

namespace import_journal_fault_test {

// The journal an import writes before its first rename, beside the profile: each target with
// whether a file stood there before. Answers its path.
fs::path write_journal(const fs::path& profile, const std::vector<std::pair<fs::path, bool>>& targets) {
    ordered_json listed = ordered_json::array();
    for (const auto& [target, had_old] : targets) {
        listed.push_back({{"path", target.string()}, {"keep_backup", false}, {"had_old", had_old}});
    }
    const fs::path journal = progress::import_journal_path(profile);
    write_file(journal, ordered_json{{"version", 1}, {"files", listed}}.dump(2));
    return journal;
}

// The imported profile is in, the player's old one set aside.
void profile_went_in_over_an_old_one(const fs::path& profile) {
    write_file(profile, R"({"local_nickname": "Imported"})");
    write_file(profile.string() + ".import-old", R"({"local_nickname": "Old Hand"})");
}

}  // namespace import_journal_fault_test

// A kill left an import that cannot go on (a staged file is gone): the start undoes it, and its
// log line says what became of each file, one of which the import had put in where none was
// before and which the undo removed again.
TEST_F(ImportJournalFault, TheUndoLogsWhatItDidFileByFile) {
    const auto& cfg = sandbox.cfg;
    write_file(sandbox.settings_file(), R"({"locale": "en"})");
    const fs::path profile = cfg.get_local_profile_path();
    const fs::path leaderboard = cfg.get_leaderboard_file_path();
    const fs::path trusted = cfg.get_trusted_channels_file_path();
    const fs::path grants = cfg.get_local_grants_file_path();
    // The profile went in over an old one; the leaderboard went in where there was none; the
    // trusted channels' old file still waits for its staged one; the grants' staged file is gone.
    import_journal_fault_test::profile_went_in_over_an_old_one(profile);
    fs::remove(leaderboard);
    write_file(leaderboard, R"({"imported": true})");
    write_file(trusted, R"(["old_channel"])");
    write_file(progress::staged_path_of(trusted), R"(["imported_channel"])");
    fs::remove(grants);
    const fs::path journal = import_journal_fault_test::write_journal(
        profile, {{profile, true}, {leaderboard, false}, {trusted, true}, {grants, false}});

    quelvar::testing::LogCapture log;
    {
        HubHarness hub(cfg);
        EXPECT_EQ(hub.app().data.local_profile["local_nickname"], "Old Hand");
        EXPECT_FALSE(fs::exists(leaderboard) && read_file(leaderboard).find("imported") != std::string::npos)
            << read_file(leaderboard);
    }
    EXPECT_EQ(ordered_json::parse(read_file(profile)).value("local_nickname", ""), "Old Hand");
    EXPECT_EQ(read_file(trusted), R"(["old_channel"])");
    EXPECT_FALSE(fs::exists(journal));
    EXPECT_FALSE(fs::exists(progress::staged_path_of(trusted)));

    const std::string undone = "Undid the interrupted progress import: put back the previous " + profile.string() +
                               "; removed " + leaderboard.string() +
                               ", which the import had put in where none was before; kept the previous " +
                               trusted.string() + "; left out " + grants.string() + ", which was not there before";
    EXPECT_EQ(log.count(undone), 1u) << log.text();
    EXPECT_FALSE(log.contains("the previous progress files are kept")) << log.text();
}

// A file the import put in where none was before that cannot be removed again (a folder stands
// there): the undo is not through, says so file by file and keeps the journal for the next start.
TEST_F(ImportJournalFault, AnUndoThatCannotRemoveAFileSaysSoAndKeepsTheJournal) {
    const auto& cfg = sandbox.cfg;
    const fs::path profile = cfg.get_local_profile_path();
    const fs::path leaderboard = cfg.get_leaderboard_file_path();
    const fs::path grants = cfg.get_local_grants_file_path();
    import_journal_fault_test::profile_went_in_over_an_old_one(profile);
    fs::remove(leaderboard);
    write_file(leaderboard / "inner", "not the import's");
    fs::remove(grants);
    const fs::path journal =
        import_journal_fault_test::write_journal(profile, {{profile, true}, {leaderboard, false}, {grants, false}});
    const std::vector<fs::path> targets = {profile, leaderboard, grants};

    const progress::InterruptedImport finished = progress::finish_interrupted_import(journal, targets);
    EXPECT_EQ(finished.outcome, progress::InterruptedImport::Outcome::failed);
    EXPECT_EQ(finished.log_line, "Could not undo the interrupted progress import: put back the previous " +
                                     profile.string() + "; cannot remove " + leaderboard.string() +
                                     ": Is a directory; left out " + grants.string() + ", which was not there before");
    EXPECT_TRUE(fs::exists(journal));
    EXPECT_EQ(read_file(profile), R"({"local_nickname": "Old Hand"})");
}

}  // namespace
