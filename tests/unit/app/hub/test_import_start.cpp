// The start of a program whose last run was killed in the middle of an import: the files must
// be made whole before the first of them is read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/app_sandbox.h"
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

}  // namespace
