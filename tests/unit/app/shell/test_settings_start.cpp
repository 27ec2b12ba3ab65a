// The settings file and the local profile over real starts of the program: the settings file is
// read once per start, whatever the start then reads and saves, and a file near its reader's
// size limit is written back in a form that reader still takes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/shell/app_settings.h"
#include "config/constants.h"
#include "fixtures/program_runs.h"
#include "fixtures/temp_dir.h"
#include "fixtures/test_paths.h"
#include "services/progress/import_journal.h"

namespace settings_start_test {

namespace fs = std::filesystem;
using namespace quelvar::testing::entry;
using nlohmann::ordered_json;
using quelvar::testing::TempDir;
using quelvar::testing::write_file;

struct Opens {
    int reads = 0;
    int writes = 0;
    std::string report;  // every open with the stack that made it
};

// What the preloaded counter noted: one "read <path>" or "write <path>" line per open.
Opens opens_in(const fs::path& report) {
    Opens opens;
    opens.report = slurp(report);
    std::istringstream lines(opens.report);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("read ")) ++opens.reads;
        if (line.starts_with("write ")) ++opens.writes;
    }
    return opens;
}

// A start as the player makes it, up to the window idle with its start-up cover gone, with every
// open of the settings file noted.
Opens start_counting_settings_opens(const TempDir& home, const std::string& name) {
    const fs::path report = home / ("opens_" + name + ".txt");
    std::vector<std::string> env = program_env(
        home.path(), {"QUELVAR_EXIT_WHEN_IDLE=cover", "QUELVAR_AC_PATH=" + (home / "games/assettocorsa").string(),
                      "QUELVAR_COUNT_OPENS_OF=" + std::string(quelvar::config::APP_SETTINGS_FILE),
                      "QUELVAR_COUNT_OPENS_INTO=" + report.string(),
                      std::string("LD_PRELOAD=") + quelvar::test_paths::open_counter()});
    // A sanitizer build's runtime must otherwise come first of all the libraries loaded.
    for (std::string& entry : env)
        if (entry.starts_with("ASAN_OPTIONS=")) entry += ":verify_asan_link_order=0";
    Child program = start({quelvar::test_paths::executable()}, env, home / ("output_" + name + ".txt"));
    EXPECT_EQ(program.wait(180s), 0) << name << ":\n" << program.output();
    return opens_in(report);
}

// The game with its overlay folder, and the game's configuration folder in the documents, which
// the start finds and saves into the settings file.
void give_home_a_game(const TempDir& home) {
    fs::create_directories(home / "games/assettocorsa/apps/lua/Quelvar");
    write_file(home / "Documents/Assetto Corsa/cfg/race.ini", "[RACE]\r\nTRACK=monza\r\n");
}

TEST(SettingsFault, EachStartReadsTheSettingsFileOnceAndLaterReadersSeeItsSaves) {
    if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
    TempDir home;
    give_home_a_game(home);
    const fs::path settings_file = program_config(home.path()).USER_DATA_DIR / quelvar::config::APP_SETTINGS_FILE;

    // The first start finds no file (it looks without opening it), and its saves are not read back.
    const Opens first = start_counting_settings_opens(home, "first");
    EXPECT_EQ(first.reads, 0) << first.report;
    EXPECT_EQ(first.writes, 0) << first.report;
    ASSERT_TRUE(fs::exists(settings_file));
    const ordered_json saved = ordered_json::parse(slurp(settings_file));
    EXPECT_EQ(saved.value("assetto_corsa_cfg_dir", ""), (home / "Documents/Assetto Corsa/cfg").string());
    // The start looks for the folder several times; after the first save each look sees the path.
    const std::string log = slurp(program_log(home.path()));
    std::size_t saved_lines = 0;
    for (std::size_t at = log.find("Saved Assetto Corsa cfg path"); at != std::string::npos;
         at = log.find("Saved Assetto Corsa cfg path", at + 1))
        ++saved_lines;
    EXPECT_EQ(saved_lines, 1u) << log;

    // A returning player's start, with a hand edit that the start's own saves must carry along.
    ordered_json edited = saved;
    edited["sound_volume"] = 35;
    edited.erase("weather_mode_snapshot");
    write_file(settings_file, edited.dump(2));
    const Opens returning = start_counting_settings_opens(home, "returning");
    EXPECT_EQ(returning.reads, 1) << "addr2line -e " << quelvar::test_paths::executable() << "\n" << returning.report;
    EXPECT_EQ(returning.writes, 0) << returning.report;
    const ordered_json after = ordered_json::parse(slurp(settings_file));
    EXPECT_EQ(after.value("sound_volume", 0), 35);
    EXPECT_TRUE(after.contains("weather_mode_snapshot")) << "the start saved nothing: " << after.dump(2);
}

// Killed between the content list and the settings naming its mode, an import is finished by the
// next start before anything reads those files: the start takes the mode the import put in (the
// settings read before it was finished are not used) and keeps it through its own saves.
TEST(SettingsFault, AStartThatFinishesAKilledImportUsesTheSettingsItPutIn) {
    if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
    TempDir home;
    give_home_a_game(home);
    const quelvar::config::Config cfg = program_config(home.path());
    const fs::path list = cfg.get_custom_whitelist_file_path();
    const fs::path settings = cfg.USER_DATA_DIR / quelvar::config::APP_SETTINGS_FILE;
    write_file(list, "Type,ID,Name\ncar,bundle_car,B\ntrack,bundle_track,B\nweather,3_clear,Clear\n");
    write_file(list.string() + ".bak", "Type,ID,Name\ncar,own_car,O\ntrack,own_track,O\nweather,3_clear,Clear\n");
    write_file(settings, R"({"locale": "en", "whitelist_mode": "default"})");
    write_file(quelvar::progress::staged_path_of(settings), R"({"locale": "en", "whitelist_mode": "custom"})");
    const ordered_json listed =
        ordered_json::array({{{"path", list.string()}, {"keep_backup", true}, {"had_old", true}},
                             {{"path", settings.string()}, {"keep_backup", false}, {"had_old", true}}});
    const fs::path journal = quelvar::progress::import_journal_path(cfg.get_local_profile_path());
    write_file(journal, ordered_json{{"version", 1}, {"files", listed}}.dump(2));

    std::ignore = start_counting_settings_opens(home, "after the kill");
    EXPECT_FALSE(fs::exists(journal));
    const std::string log = slurp(program_log(home.path()));
    EXPECT_NE(log.find("load_whitelist_pool: loaded " + list.string()), std::string::npos) << log;
    EXPECT_EQ(ordered_json::parse(slurp(settings)).value("whitelist_mode", ""), "custom");
}

// A record of `size` bytes as compact JSON, holding `members` first and then a list of texts
// that fills it; the indented text of the same record is about a tenth larger.
std::string compact_record_of_size(const ordered_json& members, std::size_t size) {
    ordered_json record = members;
    record["history"] = ordered_json::array();
    const std::string entry(40, 'h');
    const std::size_t base = record.dump().size();
    const std::size_t per_entry = entry.size() + 3;  // the quotes and the comma
    for (std::size_t i = 0; base + (i + 1) * per_entry <= size; ++i) record["history"].push_back(entry);
    return record.dump();
}

TEST(SettingsFault, ASettingsFileAndAProfileJustUnderTheirLimitsSurviveTwoStartsWithTheirValues) {
    if (!QUELVAR_TEST_HOOKS) GTEST_SKIP() << "built without the test switches";
    TempDir home;
    give_home_a_game(home);
    const quelvar::config::Config cfg = program_config(home.path());
    const fs::path settings_file = cfg.USER_DATA_DIR / quelvar::config::APP_SETTINGS_FILE;
    const fs::path profile_file = cfg.get_local_profile_path();
    struct Stored {
        const char* what;
        fs::path file;
        std::uintmax_t limit;
        ordered_json values;
    };
    const std::vector<Stored> stored = {
        {"settings",
         settings_file,
         quelvar::app::settings::APP_SETTINGS_MAX_BYTES,
         {{"locale", "de"}, {"sound_volume", 35}, {"ui_scale", 1.25}}},
        {"profile",
         profile_file,
         quelvar::config::MAX_LOCAL_PROFILE_BYTES,
         {{"local_nickname", "Cap Rider"}, {"overlay_setup_completed", true}}},
    };
    std::vector<std::size_t> history_sizes;
    for (const Stored& file : stored) {
        const std::string text = compact_record_of_size(file.values, file.limit - 64 * 1024);
        const ordered_json record = ordered_json::parse(text);
        // Written back indented, it would be more than its reader takes.
        ASSERT_GT(record.dump(2).size(), file.limit) << file.what;
        write_file(file.file, text);
        history_sizes.push_back(record["history"].size());
    }

    for (const char* start_name : {"first", "second"}) {
        SCOPED_TRACE(std::string("after the ") + start_name + " start");
        std::ignore = start_counting_settings_opens(home, start_name);
        const std::string log = slurp(program_log(home.path()));
        EXPECT_EQ(log.find("Failed to load app settings"), std::string::npos) << log;
        EXPECT_EQ(log.find("Failed to load local profile"), std::string::npos) << log;
        for (std::size_t i = 0; i < stored.size(); ++i) {
            const Stored& file = stored[i];
            SCOPED_TRACE(file.what);
            ASSERT_LE(fs::file_size(file.file), file.limit);
            const ordered_json on_disk = ordered_json::parse(slurp(file.file));
            for (const auto& [key, value] : file.values.items())
                EXPECT_EQ(on_disk.value(key, ordered_json()), value) << key;
            EXPECT_EQ(on_disk["history"].size(), history_sizes[i]);
        }
    }
}

}  // namespace settings_start_test
